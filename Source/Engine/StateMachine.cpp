/*
 * Switches between numbered states by calling Dispatch twice: once to leave, while mCurState is
 * still the old state, and once to enter the new one. UpdateState dispatches with the flags as
 * they stand, both clear outside a switch. State names come from a resource and play no part in
 * switching.
 */
#include "Engine/StateMachine.h"

#include "Engine/XApex.h"
#include "Engine/XMemory.h"
#include "Platform/Clock.h"
#include "Platform/Trace.h"

#include <cstring>

StateMachine::~StateMachine() = default;

void StateMachine::Dispatch(bool, bool) {}

void StateMachine::UpdateState()
{
    Dispatch(mEntering, mLeaving);
}

void StateMachine::BaseNewState(int32_t state)
{
    // A Dispatch handler may itself switch state, so calls nest here; the cap ends a runaway
    // chain.
    if (mSwitchDepth >= kMaxSwitchDepth) {
        platform::Trace(1, "###ERROR: state %d switched to from inside %d nested entries; ignored", state,
                        mSwitchDepth);
        return;
    }
    ++mSwitchDepth;
    const bool duringEntry = mEntering;
    // A switch from inside an entry must leave that state with the entering flag down.
    if (duringEntry) mEntering = false;
    mLeaving = true;
    mNextState = state;
    Dispatch(false, true);
    mLeaving = false;
    // Shifts from the oldest end, so no entry is overwritten before it is copied.
    for (int i = kHistory - 1; i > 0; --i) mHistory[i] = mHistory[i - 1];
    mHistory[0] = state;
    // A switch during an entry keeps the entry time of the state just entered.
    if (!duringEntry) mEntryTime = platform::MillisecondClock() / 17;
    mCurState = state;
    mEntering = true;
    Dispatch(true, false);
    mEntering = false;
    --mSwitchDepth;
}

void StateMachine::LoadStateNames(int resource, int count)
{
    XMemory block;
    const ErrorType e = block.XLoadResource("STBL", resource, 0);
    if (e != kErrNone) KoviRaiseNumber(e, resource);
    const char* bytes = static_cast<const char*>(block.XLock());
    mNames.assign(bytes, bytes + (bytes ? block.size : 0));
    mNames.push_back('\0'); // a last name without its terminator stays inside the block
    block.XUnlock();
    mNameTable.assign(count > 0 ? count : 0, -1);
    int32_t at = 0;
    for (int i = 0; i < count; ++i) {
        if (at >= static_cast<int32_t>(mNames.size())) break;
        // Stores offsets, not pointers: "Idle" then "Run" gives 0 and 5. An empty name ends the
        // list, and later states keep -1.
        mNameTable[i] = at;
        const int32_t length = static_cast<int32_t>(std::strlen(mNames.data() + at));
        if (length == 0) break;
        at += length + 1;
    }
}

// The pointer goes into mNames, so the next LoadStateNames invalidates it.
const char* StateMachine::GetStateName(int32_t state) const
{
    if (state < 0 || state >= static_cast<int32_t>(mNameTable.size()) || mNameTable[state] < 0) return nullptr;
    return mNames.data() + mNameTable[state];
}
