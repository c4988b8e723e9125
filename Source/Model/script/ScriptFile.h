// Compiled animation scripts (.scp): the stored layout, and the action, pool and transition tables a sprite plays
// from. Every count, offset and position is checked at load, so playing never reads outside the tables.
#pragma once
#include "Model/script/ScriptVerbs.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Leads and ends every script file, zero byte included. Shared with the content tool.
inline constexpr char kScriptSignature[] = "Kovi 5 animation scripts, format 1";

// First number of the extra positions, and of the actions a downloaded file adds.
constexpr int32_t kExtraPositionBase = 20000;
constexpr int32_t kDownloadedActionBase = 100000;
// Larger position counts are taken for damage: the tables grow with their square.
constexpr int32_t kMaxScriptPositions = 1000;
constexpr int kMaxTransitionChain = 5;

// One stored action, 32 bytes, little-endian.
struct ActionRecord {
    int32_t action = 0;
    int32_t scriptCount = 0;
    int32_t startPos = 0;
    int32_t endPos = 0;
    int16_t glueBall = -1; // -1 the model's default; -2 may be cut off at once by a soft reset
    int16_t reserved = 0;
    uint16_t transition = 0;
    uint16_t dialogMode = 0;
    uint16_t dialogElements = 0;
    uint16_t downloaded = 0;
    int32_t poolOffset = 0;
};
static_assert(sizeof(ActionRecord) == 32);

struct ScriptHeader {
    int32_t positions = 0;
    int32_t neutral = -12;
    int32_t noChange = -11;
    int32_t extraPositions = 0;
};

// One file as stored, after its layout was checked (not yet its scripts).
struct ScriptFileData {
    ScriptHeader header;
    std::vector<ActionRecord> actions;
    std::vector<int32_t> pool;
};

// Reads one file; error 10 for a missing or different signature at either end, 9 for counts past the data.
ScriptFileData ParseScriptFile(const uint8_t* data, size_t size, const char* name);
// The stored form of data (for the content tool and tests).
std::vector<uint8_t> WriteScriptFile(const ScriptFileData& data);

class ScriptTables {
public:
    // Base file with an optional child (null data for none); raises 9 or 10 naming the bad file. On failure the
    // tables are left empty.
    void Load(const uint8_t* base, size_t baseSize, const char* baseName, const uint8_t* child, size_t childSize,
              const char* childName);
    // Replaces the earlier downloaded actions; true when at least one action was added. Raises 9 or 10; a bad
    // file leaves the tables as they were without downloads.
    bool LoadDownloaded(const uint8_t* data, size_t size, const char* name);
    void UnloadDownloaded();
    void Clear();

    bool IsLoaded() const { return mLoaded; }
    const ScriptHeader& GetHeader() const { return mHeader; }
    // Own and downloaded actions together.
    int32_t GetActionCount() const { return static_cast<int32_t>(mActions.size() + mDownloaded.size()); }
    int32_t GetTableSize() const { return static_cast<int32_t>(mActions.size()); }
    int32_t GetDownloadedCount() const { return static_cast<int32_t>(mDownloaded.size()); }
    // The action of a number, or null when there is none.
    const ActionRecord* GetAction(int32_t action) const;
    // The pool an action's scripts lie in.
    const std::vector<int32_t>& PoolOf(const ActionRecord& r) const { return r.downloaded ? mDownloadedPool : mPool; }
    // Index in the pool of script i (0..scriptCount-1) of an action.
    int32_t ScriptOffset(const ActionRecord& r, int i) const;

    // The transition from a to b, 0 for none (also for positions outside the tables).
    int32_t GetTransition(int32_t a, int32_t b) const;
    // Up to five transitions from `from` to `to`, the rest -1; false when there is no chain.
    bool BuildTransition(int32_t chain[kMaxTransitionChain], int32_t from, int32_t to) const;

    int32_t GetLastScriptIndex(int32_t action) const;
    void SetLastScriptIndex(int32_t action, int32_t index);

private:
    int32_t* Entry(int32_t a, int32_t b);
    const int32_t* Entry(int32_t a, int32_t b) const;
    void SizeTables(bool keepA);
    bool ChainFrom(int32_t chain[], int depth, int steps, int32_t from, int32_t to) const;
    int PositionCount() const { return mHeader.positions + mHeader.extraPositions; }
    int32_t PositionAt(int i) const { return i < mHeader.positions ? i : kExtraPositionBase + i - mHeader.positions; }

    bool mLoaded = false;
    ScriptHeader mHeader;
    std::vector<ActionRecord> mActions;
    std::vector<ActionRecord> mDownloaded;
    std::vector<ActionRecord> mRestore;
    std::vector<int32_t> mPool;
    std::vector<int32_t> mDownloadedPool;
    std::vector<int32_t> mTableA; // P x P
    std::vector<int32_t> mTableB; // P x Q
    std::vector<int32_t> mTableC; // Q x (P + Q)
    std::vector<int32_t> mLastScript;
};
