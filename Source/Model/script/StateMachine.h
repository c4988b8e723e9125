// The state-number machine under every autonomous character: current and next state, the last ten states,
// the entry time, and a Dispatch call when a state is left, entered, and once per update while it runs.
#pragma once
#include "Engine/core/XApex.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class StateMachine {
public:
    static constexpr int kHistory = 10;
    // Switches started from inside an entry that themselves switch again; past this the chain is cut.
    static constexpr int kMaxSwitchDepth = 16;

    StateMachine() = default;
    virtual ~StateMachine();
    virtual void Dispatch(bool entering, bool leaving);
    virtual int32_t GetCurState() const { return mCurState; }
    virtual int32_t GetNextState() const { return mNextState; }
    virtual void UpdateState();
    virtual void BaseNewState(int32_t state);
    // Loads the "STBL" resource of that number from the program's resources; a missing one raises its error.
    virtual void LoadStateNames(int resource, int count);
    virtual void ClearTransitioningFlags() { mEntering = mLeaving = false; }

    const int32_t* GetHistory() const { return mHistory; }
    uint32_t GetEntryTime() const { return mEntryTime; }
    // Fills table with the offsets of the first count names of a run of zero-terminated names; the filling
    // stops after an empty name or at the end of the run, and the rest stays -1. A run that does not end with its
    // terminator is damaged (kErrDataCorruption) and leaves table empty.
    static ErrorType ParseStateNames(const uint8_t* bytes, size_t size, int count, std::vector<int32_t>& table);
    // The name of a state from the loaded table, or null.
    const char* GetStateName(int32_t state) const;
    bool IsEntering() const { return mEntering; }
    bool IsLeaving() const { return mLeaving; }

private:
    int32_t mCurState = 0;
    int32_t mNextState = 0;
    int32_t mHistory[kHistory] = {};
    uint32_t mEntryTime = 0;
    std::vector<char> mNames;
    std::vector<int32_t> mNameTable;
    bool mEntering = false;
    bool mLeaving = false;
    int mSwitchDepth = 0;
};
