// The state machine: what each switch dispatches, the history, a switch asked for during an entry, and the
// bound on switches that keep switching.
#include "Engine/StateMachine.h"
#include "Engine/XApex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Logs each dispatch as text, the current state before the arrow and the next one after it, so
// tests can compare whole call sequences. On entering a chosen state it can also ask for another
// switch from inside the dispatch.
class Recorder : public StateMachine {
public:
    void Dispatch(bool entering, bool leaving) override
    {
        calls.push_back(std::string(leaving ? "leave " : entering ? "enter " : "run ") +
                        std::to_string(leaving ? GetCurState() : GetCurState()) + ">" + std::to_string(GetNextState()));
        if (entering && GetCurState() == chainFrom) BaseNewState(chainTo);
        if (entering && GetCurState() == loopState) BaseNewState(loopState);
    }
    std::vector<std::string> calls;
    // No test uses state -1, so a hook left at this value stays off.
    int32_t chainFrom = -1, chainTo = -1, loopState = -1;
};

TEST(StateMachine, SwitchesDispatchLeaveThenEnterAndKeepTenStates)
{
    Recorder m;
    m.BaseNewState(4);
    m.BaseNewState(4);
    // Switching to the state already current is still a full leave and enter.
    EXPECT_EQ(m.calls, (std::vector<std::string>{"leave 0>4", "enter 4>4", "leave 4>4", "enter 4>4"}));
    m.UpdateState();
    EXPECT_EQ(m.calls.back(), "run 4>4");
    // Ten further switches fill the ten history places, newest first, which pushes out everything
    // older.
    for (int s = 10; s < 20; ++s) m.BaseNewState(s);
    EXPECT_EQ(m.GetHistory()[0], 19);
    EXPECT_EQ(m.GetHistory()[9], 10); // both 4s have left the history
}

TEST(StateMachine, SwitchDuringEntryLeavesTheIntermediateState)
{
    Recorder m;
    m.chainFrom = 2;
    m.chainTo = 3;
    m.BaseNewState(2);
    // The entry into 2 is logged before its own request takes effect, so 2 is left like any other
    // state and keeps its place in the history.
    EXPECT_EQ(m.calls, (std::vector<std::string>{"leave 0>2", "enter 2>2", "leave 2>3", "enter 3>3"}));
    EXPECT_EQ(m.GetCurState(), 3);
    EXPECT_EQ(m.GetHistory()[0], 3);
    EXPECT_EQ(m.GetHistory()[1], 2);
    EXPECT_FALSE(m.IsEntering());
    EXPECT_FALSE(m.IsLeaving());
}

TEST(StateMachine, EndlessSwitchingFromEntriesIsCut)
{
    Recorder m;
    m.loopState = 7;
    m.BaseNewState(7);
    EXPECT_EQ(m.GetCurState(), 7);
    // Each switch logs two calls, a leave and an enter, so this count means exactly
    // kMaxSwitchDepth switches ran.
    EXPECT_EQ(static_cast<int>(m.calls.size()), 2 * StateMachine::kMaxSwitchDepth);
    // With the loop off, a new request must go through: the cut must not leave the machine stuck
    // at its limit.
    m.loopState = -1;
    m.BaseNewState(8);
    EXPECT_EQ(m.GetCurState(), 8);
}

TEST(StateMachine, MissingNameTableRaises)
{
    StateMachine m;
    EXPECT_THROW(m.LoadStateNames(31999, 4), ErrorType);
    EXPECT_EQ(m.GetStateName(0), nullptr);
}

} // namespace
