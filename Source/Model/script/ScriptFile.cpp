/*
 * Reads and writes binary script files and keeps the action tables built from them. A file holds a
 * signature, a header, action records, a pool of script words and the signature again. Load merges
 * a base file with an optional child and indexes the actions that lead from one position to
 * another; LoadDownloaded then lays one further file over that, and UnloadDownloaded takes its
 * actions out again. BuildTransition searches the index for a chain of actions between two
 * positions. New tables are built in a local copy and moved in only after the checks have passed.
 */
#include "Model/script/ScriptFile.h"

#include "Engine/core/XApex.h"
#include "Platform/Trace.h"

#include <cstring>

namespace {

constexpr size_t kSignatureSize = sizeof(kScriptSignature); // with its zero byte

// A cursor over little-endian data that it does not own. Reads check what is left before they move
// mPos, so mPos stays within mSize and Left cannot wrap below 0.
class Reader {
public:
    Reader(const uint8_t* data, size_t size, const char* name) : mData(data), mSize(size), mName(name) {}
    size_t Left() const { return mSize - mPos; }
    bool Signature()
    {
        if (Left() < kSignatureSize || std::memcmp(mData + mPos, kScriptSignature, kSignatureSize) != 0) return false;
        mPos += kSignatureSize;
        return true;
    }
    int32_t Int32()
    {
        Need(4);
        uint32_t v = 0;
        // Built from the highest byte down, so 01 02 00 00 gives 513 whatever the machine's byte
        // order; unsigned, so the shifts stay defined.
        for (int i = 3; i >= 0; --i) v = (v << 8) | mData[mPos + i];
        mPos += 4;
        return static_cast<int32_t>(v);
    }
    int16_t Int16()
    {
        Need(2);
        const uint16_t v = static_cast<uint16_t>(mData[mPos] | (mData[mPos + 1] << 8));
        mPos += 2;
        return static_cast<int16_t>(v);
    }
    // A count of items of itemSize bytes that must all lie in the data.
    int32_t Count(size_t itemSize)
    {
        const int32_t n = Int32();
        // Dividing what is left avoids an overflowing product and stops a false count before the
        // caller allocates for it: 20 bytes left allow at most 5 words.
        if (n < 0 || static_cast<size_t>(n) > Left() / itemSize) Corrupt();
        return n;
    }
    void Need(size_t n)
    {
        if (Left() < n) Corrupt();
    }
    [[noreturn]] void Corrupt() { KoviRaiseText(kErrDataCorruption, mName); }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
    const char* mName;
};

void Put32(std::vector<uint8_t>& out, int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void Put16(std::vector<uint8_t>& out, int32_t v)
{
    const uint16_t u = static_cast<uint16_t>(v);
    out.push_back(static_cast<uint8_t>(u));
    out.push_back(static_cast<uint8_t>(u >> 8));
}

void PutSignature(std::vector<uint8_t>& out)
{
    // Byte by byte: a range insert into an empty vector trips a false overflow warning in GCC 12.
    for (size_t i = 0; i < kSignatureSize; ++i) out.push_back(static_cast<uint8_t>(kScriptSignature[i]));
}

bool IsTransition(const ActionRecord& r) { return r.transition != 0 && r.startPos != r.endPos; }

// Every script of the actions from `first` that take their scripts from pool must lie inside it, start with
// startPos and end with endPos; otherwise the file is damaged.
void CheckScripts(const std::vector<ActionRecord>& actions, size_t first, const std::vector<int32_t>& pool,
                  bool downloaded, const char* name)
{
    const int64_t poolSize = static_cast<int64_t>(pool.size());
    for (size_t a = first; a < actions.size(); ++a) {
        const ActionRecord& r = actions[a];
        // After a download the actions mix records of both pools, and an offset means nothing in
        // the other pool.
        if ((r.downloaded != 0) != downloaded) continue;
        // Each script takes at least three words, so a count past that is damage too.
        if (r.scriptCount < 1 || r.scriptCount > poolSize / 3) {
            platform::Trace(1, "###WARNING corruption (action = %d script count = %d)", static_cast<int>(a),
                            r.scriptCount);
            KoviRaiseText(kErrDataCorruption, name);
        }
        int64_t at = r.poolOffset;
        for (int32_t s = 0; s < r.scriptCount; ++s) {
            // A script is its length, counting that word itself, then eVerbStartPos and so on up
            // to eVerbEndPos: length 5 at offset 10 fills words 10 to 14, and the next script
            // starts at 15. This test comes first because it guards the reads of pool[at] and
            // pool[at + 1].
            const bool inside = at >= 0 && at + 3 <= poolSize;
            const int64_t length = inside ? pool[at] : 0;
            if (!inside || length < 3 || at + length > poolSize || pool[at + 1] != eVerbStartPos ||
                pool[at + length - 1] != eVerbEndPos) {
                platform::Trace(1, "###WARNING corruption (action = %d script = %d)", static_cast<int>(a), s);
                KoviRaiseText(kErrDataCorruption, name);
            }
            at += length;
        }
    }
}

} // namespace

ScriptFileData ParseScriptFile(const uint8_t* data, size_t size, const char* name)
{
    Reader in(data, size, name);
    if (!in.Signature()) KoviRaiseText(kErrIncompatibleVersion, name);
    ScriptFileData file;
    file.header.positions = in.Int32();
    file.header.neutral = in.Int32();
    file.header.noChange = in.Int32();
    file.header.extraPositions = in.Int32();
    // SizeTables multiplies these counts to size its tables, so they must be bounded before use.
    if (file.header.positions < 0 || file.header.positions > kMaxScriptPositions || file.header.extraPositions < 0 ||
        file.header.extraPositions > kMaxScriptPositions)
        in.Corrupt();
    // A record takes 32 bytes in the file. Count measures with sizeof(ActionRecord), so if the
    // struct grew past that, good files could be refused.
    const int32_t n = in.Count(sizeof(ActionRecord));
    file.actions.resize(n);
    for (ActionRecord& r : file.actions) {
        r.action = in.Int32();
        r.scriptCount = in.Int32();
        r.startPos = in.Int32();
        r.endPos = in.Int32();
        r.glueBall = in.Int16();
        r.reserved = in.Int16();
        r.transition = static_cast<uint16_t>(in.Int16());
        r.dialogMode = static_cast<uint16_t>(in.Int16());
        r.dialogElements = static_cast<uint16_t>(in.Int16());
        in.Int16(); // the downloaded mark is set at load
        r.poolOffset = in.Int32();
    }
    const int32_t m = in.Count(4);
    file.pool.resize(m);
    for (int32_t& w : file.pool) w = in.Int32();
    if (!in.Signature()) KoviRaiseText(kErrIncompatibleVersion, name);
    return file;
}

// Must keep the order and widths that ParseScriptFile reads. The reserved and downloaded fields go
// out as 0 whatever the records hold.
std::vector<uint8_t> WriteScriptFile(const ScriptFileData& data)
{
    std::vector<uint8_t> out;
    PutSignature(out);
    Put32(out, data.header.positions);
    Put32(out, data.header.neutral);
    Put32(out, data.header.noChange);
    Put32(out, data.header.extraPositions);
    Put32(out, static_cast<int32_t>(data.actions.size()));
    for (const ActionRecord& r : data.actions) {
        Put32(out, r.action);
        Put32(out, r.scriptCount);
        Put32(out, r.startPos);
        Put32(out, r.endPos);
        Put16(out, r.glueBall);
        Put16(out, 0);
        Put16(out, r.transition);
        Put16(out, r.dialogMode);
        Put16(out, r.dialogElements);
        Put16(out, 0);
        Put32(out, r.poolOffset);
    }
    Put32(out, static_cast<int32_t>(data.pool.size()));
    for (int32_t w : data.pool) Put32(out, w);
    PutSignature(out);
    return out;
}

void ScriptTables::Clear()
{
    *this = ScriptTables();
}

// Table A leads between ordinary positions, B from ordinary to extra ones, and C from extra ones
// to either kind. With 3 ordinary and 2 extra positions they hold 9, 6 and 10 entries. Keeping A
// is only valid while the count of ordinary positions is unchanged.
void ScriptTables::SizeTables(bool keepA)
{
    const size_t p = static_cast<size_t>(mHeader.positions), q = static_cast<size_t>(mHeader.extraPositions);
    if (!keepA) mTableA.assign(p * p, 0);
    mTableB.assign(p * q, 0);
    mTableC.assign(q * (p + q), 0);
}

int32_t* ScriptTables::Entry(int32_t a, int32_t b)
{
    return const_cast<int32_t*>(static_cast<const ScriptTables*>(this)->Entry(a, b));
}

// Extra positions follow the ordinary ones as rows and columns: with 3 ordinary and 2 extra,
// kExtraPositionBase + 1 is column 4, and from row 0 that is entry 1 of table B. A position in
// neither range gives null.
const int32_t* ScriptTables::Entry(int32_t a, int32_t b) const
{
    const int32_t p = mHeader.positions, q = mHeader.extraPositions;
    auto column = [&](int32_t pos) -> int32_t {
        if (pos >= 0 && pos < p) return pos;
        if (pos >= kExtraPositionBase && pos - kExtraPositionBase < q) return p + (pos - kExtraPositionBase);
        return -1;
    };
    const int32_t row = column(a), col = column(b);
    if (row < 0 || col < 0) return nullptr;
    if (row < p) {
        if (col < p) return &mTableA[static_cast<size_t>(row) * p + col];
        return &mTableB[static_cast<size_t>(row) * q + (col - p)];
    }
    return &mTableC[static_cast<size_t>(row - p) * (p + q) + col];
}

// 0 stands for no action, both for an empty entry and for a position outside the tables.
int32_t ScriptTables::GetTransition(int32_t a, int32_t b) const
{
    const int32_t* e = Entry(a, b);
    return e ? *e : 0;
}

void ScriptTables::Load(const uint8_t* base, size_t baseSize, const char* baseName, const uint8_t* child,
                        size_t childSize, const char* childName)
{
    Clear();
    ScriptFileData file = ParseScriptFile(base, baseSize, baseName);
    ScriptFileData kid;
    const bool hasChild = child != nullptr;
    if (hasChild) kid = ParseScriptFile(child, childSize, childName);

    // Each file's scripts are checked in its own pool, so a fault names the file that holds it.
    for (ActionRecord& r : file.actions) r.downloaded = 0;
    for (ActionRecord& r : kid.actions) {
        r.downloaded = 0;
        // The number is used as an index into the merged actions below, so a negative one must
        // stop here.
        if (r.action < 0) KoviRaiseText(kErrDataCorruption, childName);
    }
    CheckScripts(file.actions, 0, file.pool, false, baseName);
    CheckScripts(kid.actions, 0, kid.pool, false, childName);

    ScriptTables t;
    t.mHeader = hasChild ? kid.header : file.header;
    t.mActions = file.actions;
    const int32_t baseCount = static_cast<int32_t>(file.actions.size());
    const int32_t m = static_cast<int32_t>(file.pool.size());
    for (ActionRecord r : kid.actions) {
        // The child's pool is appended to the base's, so its offsets move up by the base pool's
        // size: 20 becomes 5020 behind 5000 words.
        r.poolOffset = r.poolOffset + m;
        // A number the base already has replaces that action; a higher one takes the next free
        // index, in file order.
        if (r.action >= baseCount) t.mActions.push_back(r);
        else t.mActions[r.action] = r;
    }
    t.mPool = std::move(file.pool);
    t.mPool.insert(t.mPool.end(), kid.pool.begin(), kid.pool.end());
    t.SizeTables(false);
    for (size_t i = 0; i < t.mActions.size(); ++i) {
        const ActionRecord& r = t.mActions[i];
        if (!IsTransition(r)) continue;
        // The first action found for a pair of positions keeps the entry. LoadDownloaded does the
        // opposite and overwrites it.
        int32_t* e = t.Entry(r.startPos, r.endPos);
        if (!e) {
            platform::Trace(1, "action %d leads between positions %d and %d outside the tables", static_cast<int>(i),
                            r.startPos, r.endPos);
        } else if (*e == 0) {
            *e = static_cast<int32_t>(i);
        } else {
            platform::Trace(1, "action %d is the duplicate", static_cast<int>(i));
        }
    }
    t.mLastScript.assign(t.mActions.size(), -1);
    t.mRestore = t.mActions;
    t.mLoaded = true;
    *this = std::move(t);
}

bool ScriptTables::LoadDownloaded(const uint8_t* data, size_t size, const char* name)
{
    // The previous download goes first, even if the new file is then refused.
    UnloadDownloaded();
    if (!mLoaded) return false;
    ScriptFileData file = ParseScriptFile(data, size, name);
    ScriptTables t = *this;
    // Only the extra positions come from this file; the ordinary ones stay, which lets table A be
    // kept.
    t.mHeader.extraPositions = file.header.extraPositions;
    t.SizeTables(true);
    for (ActionRecord r : file.actions) {
        if (r.action < 0) KoviRaiseText(kErrDataCorruption, name);
        r.downloaded = 1;
        int32_t number;
        if (r.action < t.GetActionCount()) {
            number = r.action;
            // Below the action count but past the table lies an action this file added earlier.
            if (number < t.GetTableSize()) t.mActions[number] = r;
            else t.mDownloaded[number - t.GetTableSize()] = r;
            // Added actions are numbered from kDownloadedActionBase, apart from the table's own,
            // and GetAction turns such a number back into an index.
            if (number >= t.GetTableSize()) number = kDownloadedActionBase + (number - t.GetTableSize());
        } else {
            number = kDownloadedActionBase + t.GetDownloadedCount();
            t.mDownloaded.push_back(r);
        }
        if (IsTransition(r)) {
            if (int32_t* e = t.Entry(r.startPos, r.endPos)) *e = number;
        }
    }
    t.mDownloadedPool = std::move(file.pool);
    // Replaced actions sit in mActions and added ones in mDownloaded, so both lists are checked
    // against the new pool.
    CheckScripts(t.mActions, 0, t.mDownloadedPool, true, name);
    CheckScripts(t.mDownloaded, 0, t.mDownloadedPool, true, name);
    *this = std::move(t);
    return GetDownloadedCount() > 0;
}

void ScriptTables::UnloadDownloaded()
{
    mDownloadedPool.clear();
    mHeader.extraPositions = 0;
    if (!mLoaded) return;
    mActions = mRestore;
    mDownloaded.clear();
    SizeTables(true);
    // Entries naming added actions would lead nowhere now.
    for (int32_t& e : mTableA)
        if (e >= GetTableSize()) e = 0;
}

// Numbers between the table's end and kDownloadedActionBase give null. The pointer leads into a
// vector, so it must not be kept across a load or unload.
const ActionRecord* ScriptTables::GetAction(int32_t action) const
{
    if (action < 0) return nullptr;
    if (action < GetTableSize()) return &mActions[action];
    const int64_t i = static_cast<int64_t>(action) - kDownloadedActionBase;
    if (i >= 0 && i < GetDownloadedCount()) return &mDownloaded[i];
    return nullptr;
}

// Scripts lie back to back, each starting with its length, so script i is found by adding up the i
// lengths before it: from offset 10, lengths 5 and 4 put script 2 at 19.
int32_t ScriptTables::ScriptOffset(const ActionRecord& r, int i) const
{
    const std::vector<int32_t>& pool = PoolOf(r);
    int32_t at = r.poolOffset;
    // The scripts were checked at load; stay inside the pool all the same.
    for (int s = 0; s < i && at >= 0 && at < static_cast<int32_t>(pool.size()); ++s) at += pool[at];
    return at;
}

// Depth-first search for a chain of exactly the given number of steps, where the last one must end
// at the wanted position. A failed branch sets its slot back to -1 before the next position is
// tried.
bool ScriptTables::ChainFrom(int32_t chain[], int depth, int steps, int32_t from, int32_t to) const
{
    const int count = PositionCount();
    for (int i = 0; i < count; ++i) {
        const int32_t next = PositionAt(i);
        if (depth + 1 == steps && next != to) continue;
        const int32_t action = GetTransition(from, next);
        if (action == 0) continue;
        const ActionRecord* r = GetAction(action);
        // An entry is only a number, and the action behind it may have been replaced by one
        // between other positions.
        if (!r || r->startPos != from || r->endPos != next) continue;
        chain[depth] = action;
        if (depth + 1 == steps || ChainFrom(chain, depth + 1, steps, next, to)) return true;
        chain[depth] = -1;
    }
    return false;
}

bool ScriptTables::BuildTransition(int32_t chain[kMaxTransitionChain], int32_t from, int32_t to) const
{
    for (int i = 0; i < kMaxTransitionChain; ++i) chain[i] = -1;
    if (!mLoaded) return false;
    // Trying one step first, then two and so on, makes the first chain found a shortest one. Equal
    // positions are not taken as already joined: the search then looks for a way out and back.
    // Unused slots stay -1.
    for (int steps = 1; steps <= kMaxTransitionChain; ++steps) {
        if (ChainFrom(chain, 0, steps, from, to)) return true;
    }
    return false;
}

int32_t ScriptTables::GetLastScriptIndex(int32_t action) const
{
    return action >= 0 && action < static_cast<int32_t>(mLastScript.size()) ? mLastScript[action] : -1;
}

void ScriptTables::SetLastScriptIndex(int32_t action, int32_t index)
{
    // Numbers outside the table built by Load are ignored, and reading them back gives -1.
    if (action >= 0 && action < static_cast<int32_t>(mLastScript.size())) mLastScript[action] = index;
}
