// The state machine: what each switch dispatches, the history, a switch asked for during an entry, the
// bound on switches that keep switching, and the state-name tables.
#include "Engine/core/XApex.h"
#include "Engine/files/LoadedModule.h"
#include "Engine/files/ProgramModule.h"
#include "Engine/files/XPlatGlobals.h"
#include "Model/script/StateMachine.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Logs each dispatch as text such as "leave 0>4", the current state followed by the next one, and
// can ask for another switch from inside an entry. That makes the order of nested switches visible
// as a plain list of strings.
class Recorder : public StateMachine {
public:
    void Dispatch(bool entering, bool leaving) override
    {
        calls.push_back(std::string(leaving ? "leave " : entering ? "enter " : "run ") +
                        std::to_string(leaving ? GetCurState() : GetCurState()) + ">" + std::to_string(GetNextState()));
        // The log entry is pushed before the nested switch is asked for, so an entry is listed
        // ahead of whatever it sets off. BaseNewState is called here while the outer BaseNewState
        // is still running.
        if (entering && GetCurState() == chainFrom) BaseNewState(chainTo);
        if (entering && GetCurState() == loopState) BaseNewState(loopState);
    }
    std::vector<std::string> calls;
    // The tests use no negative states, so -1 leaves a hook switched off.
    int32_t chainFrom = -1, chainTo = -1, loopState = -1;
};

// A new machine stands in state 0. Switching to the state it is already in is still a full switch,
// with a leave and an enter, which is why the second call for 4 logs two more lines. On leaving,
// the old state is still current; on entering, the new one already is.
TEST(StateMachine, SwitchesDispatchLeaveThenEnterAndKeepTenStates)
{
    Recorder m;
    m.BaseNewState(4);
    m.BaseNewState(4);
    EXPECT_EQ(m.calls, (std::vector<std::string>{"leave 0>4", "enter 4>4", "leave 4>4", "enter 4>4"}));
    m.UpdateState();
    EXPECT_EQ(m.calls.back(), "run 4>4");
    // Ten switches fill the ten places exactly. The newest is at index 0, so 19 comes first and 10
    // last.
    for (int s = 10; s < 20; ++s) m.BaseNewState(s);
    EXPECT_EQ(m.GetHistory()[0], 19);
    EXPECT_EQ(m.GetHistory()[9], 10); // both 4s have left the history
}

// The entry into 2 asks for 3, and 2 gets its own leave before 3 is entered. State 2 was current
// only during that entry, yet it takes a place in the history.
TEST(StateMachine, SwitchDuringEntryLeavesTheIntermediateState)
{
    Recorder m;
    m.chainFrom = 2;
    m.chainTo = 3;
    m.BaseNewState(2);
    EXPECT_EQ(m.calls, (std::vector<std::string>{"leave 0>2", "enter 2>2", "leave 2>3", "enter 3>3"}));
    EXPECT_EQ(m.GetCurState(), 3);
    EXPECT_EQ(m.GetHistory()[0], 3);
    EXPECT_EQ(m.GetHistory()[1], 2);
    // Both flags must be down after nested switches as well, or a later dispatch would pass for an
    // entry or a leave.
    EXPECT_FALSE(m.IsEntering());
    EXPECT_FALSE(m.IsLeaving());
}

TEST(StateMachine, EndlessSwitchingFromEntriesIsCut)
{
    Recorder m;
    m.loopState = 7;
    m.BaseNewState(7);
    EXPECT_EQ(m.GetCurState(), 7);
    // With loopState 7 each entry into 7 asks for 7 again. Every switch let through logs one leave
    // and one enter, so the log holds twice the allowed depth.
    EXPECT_EQ(static_cast<int>(m.calls.size()), 2 * StateMachine::kMaxSwitchDepth);
    // With the hook off, an ordinary switch has to work again: reaching the bound cuts that one
    // chain and does not disable the machine.
    m.loopState = -1;
    m.BaseNewState(8);
    EXPECT_EQ(m.GetCurState(), 8);
}

TEST(StateMachine, MissingNameTableRaises)
{
    StateMachine m;
    EXPECT_THROW(m.LoadStateNames(31999, 4), ErrorType);
    // A machine with no names loaded answers nullptr for a state instead of reading a table.
    EXPECT_EQ(m.GetStateName(0), nullptr);
}

// ParseStateNames turns a block of zero-terminated names into the byte offset of each name, with
// -1 for a name the block does not hold. In "a\0b\0" the names start at 0 and 2, so asking for
// four gives 0, 2, -1, -1. The result has no more entries than the count asked for or the number
// of bytes, whichever is smaller.
TEST(StateMachine, NameTablesAreBoundedByTheirBytes)
{
    using Table = std::vector<int32_t>;
    struct Case {
        const char* what;
        std::string bytes;
        int count;
        ErrorType error;
        Table table;
    };
    // The strings are built with explicit lengths because the data contains zero bytes; from the
    // literal alone std::string would stop at the first one. A length must be corrected along with
    // its text.
    const Case cases[] = {
        {"stops after the first empty name", std::string("ab\0\0c\0", 6), 4, kErrNone, {0, 3, -1, -1}},
        {"more names asked for than held", std::string("a\0b\0", 4), 4, kErrNone, {0, 2, -1, -1}},
        {"fewer asked for", std::string("a\0b\0", 4), 1, kErrNone, {0}},
        {"a huge count takes no more room than the bytes", std::string("a\0", 2), 1 << 30, kErrNone, {0, -1}},
        {"a negative count", std::string("a\0", 2), -3, kErrNone, {}},
        {"the last name cut off", std::string("ab\0cd", 5), 2, kErrDataCorruption, {}},
        {"an empty table", std::string(), 3, kErrNone, {}},
    };
    for (const Case& c : cases) {
        // The table starts with a stray 7 so that a result left untouched shows up. Even the
        // damaged case has to hand back an empty table.
        Table table{7};
        EXPECT_EQ(StateMachine::ParseStateNames(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(),
                                                c.count, table),
                  c.error)
            << c.what;
        EXPECT_EQ(table, c.table) << c.what;
    }
}

// Our state lists, built by the content tool and packed as the program's resources, beside a damaged table.
TEST(StateMachine, NamesLoadFromTheProgramsTablesAndDamageRaises)
{
    testfiles::TempFolder dir;
    const auto source = dir / "resources";
    std::filesystem::create_directories(source);
    ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "stbl",
                                     std::string(KOVI_TEST_FIXTURES) + "/../Content/states/StateNames.txt",
                                     source.string()}),
              0);
    // Eight bytes: "eOne", its terminator and "eTw" with none. The file goes into the folder
    // before the pack step, so it ends up in the same package as the good tables.
    testfiles::WriteFile(source / "#77.STBL", std::string("eOne\0eTw", 8));
    std::filesystem::create_directories(dir / "mods");
    ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "pack", source.string(), (dir / "mods" / "P.pak").string()}),
              0);
    HINSTANCE program = LoadedModule::LoadData(platform::ModuleFolders({dir / "mods"}), dir / "mods" / "P.pak");
    ASSERT_NE(program, nullptr);
    NewGlobals();
    // LoadStateNames is given only a table number, so the package is made the program's instance
    // first. The globals must exist before this line.
    Get_ShlGlobals()->mInstance = program;

    StateMachine pet, mouse;
    // The count of 102 includes the closing empty name. Index 101 is therefore an empty string,
    // while 102 lies outside the table and gives nullptr.
    pet.LoadStateNames(1000, 102);
    EXPECT_STREQ(pet.GetStateName(0), "eCatState_NOTASTATE");
    EXPECT_STREQ(pet.GetStateName(2), "eCatState_stalking");
    EXPECT_STREQ(pet.GetStateName(85), "eCatState_failSafeState");
    EXPECT_STREQ(pet.GetStateName(101), ""); // the run's closing empty name
    EXPECT_EQ(pet.GetStateName(102), nullptr);
    mouse.LoadStateNames(2000, 13);
    EXPECT_STREQ(mouse.GetStateName(12), "==========eMouseState_enterGrubHole");
    // Loading again on the same machine replaces the earlier table, so `mouse` now answers from
    // 4000. The damaged load further down is checked against these names.
    mouse.LoadStateNames(4000, 7);
    EXPECT_STREQ(mouse.GetStateName(6), "==========eMouseGS_pulledFromJar");
    StateMachine global;
    global.LoadStateNames(3000, 2);
    EXPECT_STREQ(global.GetStateName(0), "++++++++++eCatGS_NOTASTATE");

    // A damaged table raises 9 and the names loaded before stay.
    try {
        mouse.LoadStateNames(77, 2);
        ADD_FAILURE() << "a table without its last terminator loaded";
    } catch (ErrorType e) {
        EXPECT_EQ(e, kErrDataCorruption);
        EXPECT_STREQ(XApex::theirErrorParamString1, "77");
        // Clears the error recorded by the raise, so that it is not left over for later tests in
        // the same process.
        XApex::ClearError();
    }
    EXPECT_STREQ(mouse.GetStateName(1), "==========eMouseGS_inGrubJar");

    // The order matters: the globals stop referring to the package, then they are deleted, and the
    // module is freed last, so that no step leaves the globals pointing at a freed module.
    Get_ShlGlobals()->mInstance = GetProgramModule();
    DeleteGlobals();
    LoadedModule::Free(program);
}

} // namespace
