// Compiled animation scripts: loading base and child files, downloaded actions, transition search, and
// damaged files refused before anything reads past them.
#include "Engine/core/XApex.h"
#include "Model/script/ScriptFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>

namespace {

// Appends one action whose scripts are the given frame lists.
void AddAction(ScriptFileData& f, int32_t number, int32_t start, int32_t end, bool transition,
               std::initializer_list<std::initializer_list<int32_t>> scripts)
{
    ActionRecord r;
    r.action = number;
    r.startPos = start;
    r.endPos = end;
    r.transition = transition;
    r.dialogMode = 3;
    // Taken before any script is appended, so the record points at its own first length word. In
    // BaseFile action 0 fills 5 + 4 words, so action 1 starts at offset 9.
    r.poolOffset = static_cast<int32_t>(f.pool.size());
    for (auto& s : scripts) {
        // The length word counts itself and the two position verbs as well as the frames: {1, 2}
        // is stored as 5, eVerbStartPos, 1, 2, eVerbEndPos.
        f.pool.push_back(static_cast<int32_t>(s.size() + 3));
        f.pool.push_back(eVerbStartPos);
        f.pool.insert(f.pool.end(), s.begin(), s.end());
        f.pool.push_back(eVerbEndPos);
        ++r.scriptCount;
    }
    f.actions.push_back(r);
}

// Positions 0..3; neutral 0; no-change -1. Action 0 stands; 1: 1->2, 2: 2->3, 3: 3->1, 4: 1->3 (the later one
// of two for the same pair is the duplicate), 5: 2->2 flagged, never a transition.
ScriptFileData BaseFile()
{
    ScriptFileData f;
    f.header = {4, 0, -1, 0};
    AddAction(f, 0, 0, 0, false, {{1, 2}, {3}});
    AddAction(f, 1, 1, 2, true, {{10}});
    AddAction(f, 2, 2, 3, true, {{20}});
    AddAction(f, 3, 3, 1, true, {{30}});
    AddAction(f, 4, 1, 2, true, {{40}});
    AddAction(f, 5, 2, 2, true, {{50}});
    return f;
}

ScriptTables LoadTables(const ScriptFileData& base, const ScriptFileData* child = nullptr)
{
    // Both byte buffers die on return while the callers go on reading frames, so these tests hold
    // only if Load leaves nothing pointing into them.
    const std::vector<uint8_t> b = WriteScriptFile(base);
    std::vector<uint8_t> c;
    if (child) c = WriteScriptFile(*child);
    ScriptTables t;
    t.Load(b.data(), b.size(), "base.scp", child ? c.data() : nullptr, c.size(), "child.scp");
    return t;
}

// Tells scripts apart by their first frame; -1 means the tables have no such action.
int32_t FirstFrame(const ScriptTables& t, int32_t action, int script = 0)
{
    const ActionRecord* r = t.GetAction(action);
    // The 2 steps over the length word and eVerbStartPos. The script offset counts from the pool
    // that PoolOf gives for this record, so the two belong together.
    return r ? t.PoolOf(*r)[t.ScriptOffset(*r, script) + 2] : -1;
}

TEST(ScriptFile, BaseLoadsWithTransitionsAndDuplicatesKeepTheFirst)
{
    const ScriptTables t = LoadTables(BaseFile());
    EXPECT_EQ(t.GetActionCount(), 6);
    EXPECT_EQ(FirstFrame(t, 0, 1), 3);
    EXPECT_EQ(t.GetTransition(1, 2), 1);
    // 0 stands for no transition. Positions outside the table must get the same answer as a pair
    // without one.
    EXPECT_EQ(t.GetTransition(2, 2), 0);
    EXPECT_EQ(t.GetTransition(-1, 2), 0);
    EXPECT_EQ(t.GetTransition(1, 20000), 0);
    EXPECT_EQ(t.GetLastScriptIndex(3), -1);

    int32_t chain[kMaxTransitionChain];
    // A chain lists action numbers and ends with -1: action 1 goes 1->2, then action 2 goes 2->3.
    ASSERT_TRUE(t.BuildTransition(chain, 1, 3));
    EXPECT_EQ(chain[0], 1);
    EXPECT_EQ(chain[1], 2);
    EXPECT_EQ(chain[2], -1);
    // Equal ends ask for a round trip, not for an empty chain.
    ASSERT_TRUE(t.BuildTransition(chain, 2, 2 + 0)); // 2->3->1->2
    EXPECT_EQ((std::vector<int32_t>{chain[0], chain[1], chain[2], chain[3]}), (std::vector<int32_t>{2, 3, 1, -1}));
    // No transition leaves position 0, since action 0 is not flagged as one. A failed search must
    // still leave the chain ended at its first entry.
    EXPECT_FALSE(t.BuildTransition(chain, 0, 1));
    EXPECT_EQ(chain[0], -1);
}

TEST(ScriptFile, ChildReplacesAndAddsWithShiftedPool)
{
    ScriptFileData child;
    child.header = {4, 1, -1, 0};
    AddAction(child, 2, 2, 3, true, {{200}});
    AddAction(child, 99, 0, 0, false, {{900}, {901}});
    const ScriptTables t = LoadTables(BaseFile(), &child);
    EXPECT_EQ(t.GetHeader().neutral, 1);
    // Action 2 is replaced in place; 99 is new and takes the next index, 6, by which it is looked
    // up below.
    EXPECT_EQ(t.GetActionCount(), 7);
    EXPECT_EQ(FirstFrame(t, 2), 200);
    // Right only if the pool offset was moved past the base pool: in the child's own pool this
    // action starts at word 4, which in the base pool is the end of action 0's first script.
    EXPECT_EQ(FirstFrame(t, 6, 1), 901);
    EXPECT_EQ(FirstFrame(t, 1), 10);
}

TEST(ScriptFile, DownloadedActionsReplaceAddAndUnload)
{
    ScriptTables t = LoadTables(BaseFile());
    ScriptFileData d;
    d.header = {4, 0, -1, 2};
    AddAction(d, 500, 0, 20001, true, {{700}});
    AddAction(d, 3, 3, 1, true, {{730}}); // replaces a transition
    AddAction(d, 600, 20001, 2, true, {{710}});
    const std::vector<uint8_t> bytes = WriteScriptFile(d);
    for (int round = 0; round < 2; ++round) { // a second load replaces the first one's actions
        ASSERT_TRUE(t.LoadDownloaded(bytes.data(), bytes.size(), "dl.scp"));
        // Actions 500 and 600 are the two added ones, numbered 100000 and 100001 in file order.
        // Action 3 stands between them but replaces a base action, so it uses up no number.
        EXPECT_EQ(t.GetDownloadedCount(), 2);
        EXPECT_EQ(FirstFrame(t, 100000), 700);
        EXPECT_EQ(FirstFrame(t, 100001), 710);
        EXPECT_EQ(FirstFrame(t, 3), 730);
        EXPECT_EQ(t.GetTransition(0, 20001), 100000);
        EXPECT_EQ(t.GetTransition(20001, 2), 100001);
        EXPECT_EQ(t.GetTransition(3, 1), 3);
    }
    int32_t chain[kMaxTransitionChain];
    // The path crosses both sets: 0->20001 and 20001->2 are downloaded, 2->3 is from the base
    // file.
    ASSERT_TRUE(t.BuildTransition(chain, 0, 3));
    EXPECT_EQ((std::vector<int32_t>{chain[0], chain[1], chain[2]}), (std::vector<int32_t>{100000, 100001, 2}));

    t.UnloadDownloaded();
    EXPECT_EQ(t.GetActionCount(), 6);
    // The replaced base action has to come back, so loading a download must not destroy it.
    EXPECT_EQ(FirstFrame(t, 3), 30);
    EXPECT_EQ(t.GetAction(100000), nullptr);
    EXPECT_EQ(t.GetTransition(0, 20001), 0);
    EXPECT_FALSE(t.BuildTransition(chain, 0, 3));
    // Numbers between the table and the downloaded base, or past it, name nothing.
    EXPECT_EQ(t.GetAction(6), nullptr);
    EXPECT_EQ(t.GetAction(99999), nullptr);
    EXPECT_EQ(t.GetAction(-1), nullptr);
}

// One way to spoil a good file: apply edits the bytes in place, and error is what Load must then
// throw.
struct Damage {
    const char* what;
    ErrorType error;
    std::function<void(std::vector<uint8_t>&)> apply;
};

// Byte offsets into a written file: the leading signature, four 32-bit header fields, the action
// count, then the action records.
constexpr size_t kSig = sizeof(kScriptSignature);
constexpr size_t kHeaderEnd = kSig + 16;
constexpr size_t kActions = kHeaderEnd + 4;

void Set32(std::vector<uint8_t>& b, size_t at, int32_t v)
{
    // Low byte first. The cast to unsigned makes the shift well defined for negative values: -2 is
    // stored as FE FF FF FF.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

TEST(ScriptFile, DamagedFilesAreRefused)
{
    const std::vector<uint8_t> good = WriteScriptFile(BaseFile());
    // The pool's length follows six records of 32 bytes, and the pool starts 4 bytes later. Action
    // 0's first script thus has its length word at +4, eVerbStartPos at +8 and, after frames 1 and
    // 2, eVerbEndPos at +20.
    const size_t poolCountAt = kActions + 6 * 32;
    // A file cut inside the header has lost its trailing signature too, yet data corruption is
    // expected for it, not an incompatible version.
    const Damage damages[] = {
        {"empty", kErrIncompatibleVersion, [](auto& b) { b.clear(); }},
        {"other leading signature", kErrIncompatibleVersion, [](auto& b) { b[0] ^= 1; }},
        {"trailing signature cut short", kErrIncompatibleVersion, [](auto& b) { b.resize(b.size() - 3); }},
        {"trailing signature changed", kErrIncompatibleVersion, [](auto& b) { b[b.size() - 5] ^= 1; }},
        {"header cut", kErrDataCorruption, [](auto& b) { b.resize(kSig + 6); }},
        {"negative positions", kErrDataCorruption, [](auto& b) { Set32(b, kSig, -1); }},
        {"huge positions", kErrDataCorruption, [](auto& b) { Set32(b, kSig, 1 << 20); }},
        {"action count past the data", kErrDataCorruption, [](auto& b) { Set32(b, kHeaderEnd, 1000000); }},
        {"negative action count", kErrDataCorruption, [](auto& b) { Set32(b, kHeaderEnd, -2); }},
        {"pool length past the data", kErrDataCorruption, [&](auto& b) { Set32(b, poolCountAt, 1 << 28); }},
        {"script count 0", kErrDataCorruption, [](auto& b) { Set32(b, kActions + 4, 0); }},
        {"script count huge", kErrDataCorruption, [](auto& b) { Set32(b, kActions + 4, 1 << 30); }},
        {"pool offset negative", kErrDataCorruption, [](auto& b) { Set32(b, kActions + 32 + 28, -4); }},
        {"pool offset past the pool", kErrDataCorruption, [](auto& b) { Set32(b, kActions + 32 + 28, 4000); }},
        {"length word 0", kErrDataCorruption, [&](auto& b) { Set32(b, poolCountAt + 4, 0); }},
        {"length past the pool", kErrDataCorruption, [&](auto& b) { Set32(b, poolCountAt + 4, 9999); }},
        {"no startPos", kErrDataCorruption, [&](auto& b) { Set32(b, poolCountAt + 8, 7); }},
        {"no endPos", kErrDataCorruption, [&](auto& b) { Set32(b, poolCountAt + 4 * 5, 7); }},
    };
    for (const Damage& d : damages) {
        std::vector<uint8_t> bytes = good;
        d.apply(bytes);
        ScriptTables t;
        ErrorType got = kErrNone;
        try {
            t.Load(bytes.data(), bytes.size(), "bad.scp", nullptr, 0, nullptr);
        } catch (ErrorType e) {
            got = e;
        }
        EXPECT_EQ(got, d.error) << d.what;
        EXPECT_FALSE(t.IsLoaded()) << d.what;
        // The error string is global and keeps the name from an earlier case, so it proves
        // something only when this load threw.
        if (got != kErrNone) {
            EXPECT_STREQ(XApex::theirErrorParamString1, "bad.scp") << d.what;
        }
    }
}

TEST(ScriptFile, DamagedChildOrDownloadNamesItsFileAndKeepsTables)
{
    ScriptFileData child;
    child.header = {4, 0, -1, 0};
    AddAction(child, 1, 1, 2, true, {{11}});
    // Word 0 is the script's length, so word 1 is where eVerbStartPos was.
    child.pool[1] = 5; // no startPos
    EXPECT_THROW(LoadTables(BaseFile(), &child), ErrorType);
    EXPECT_STREQ(XApex::theirErrorParamString1, "child.scp");

    ScriptTables t = LoadTables(BaseFile());
    ScriptFileData d;
    d.header = {4, 0, -1, 1};
    // A negative action number must be refused, and the checks after the throw show the base
    // tables still whole.
    AddAction(d, -3, 0, 0, false, {{1}});
    std::vector<uint8_t> bytes = WriteScriptFile(d);
    EXPECT_THROW(t.LoadDownloaded(bytes.data(), bytes.size(), "dl.scp"), ErrorType);
    EXPECT_EQ(t.GetActionCount(), 6);
    EXPECT_EQ(FirstFrame(t, 1), 10);
}

} // namespace
