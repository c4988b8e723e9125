// A cat and the sink: when it wants to drink there, and the ledge plan that takes it up (onto the ledge the sink
// stands on) and lets the ledge behaviour run; the drink itself at the sink.
#include "../PlanHarness.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/goals/SinkGoals.h"
#include "Kovi/behaviour/plans/LedgePlans.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/Ledge.h"

#include <cstdio>

namespace behaviourtest {
namespace {

// The tests put a cat and a sink together and look at the drinking goal from two sides. Ask calls
// the goal's filter directly and hands back its weight, priority and second target. RunGoal puts a
// token on the cat's goal stack and steps frames until the stack is empty or the frames run out.
// Commands given to the cat meet a scripted outcome and are recorded as text, and the tests
// compare those records.
class LedgeCat : public GoalPet {
public:
    explicit LedgeCat(int kind = 0) : GoalPet(1)
    {
        InitPetSprite_SetUtilitySprites();
        record.biorhythms[KoviInfoPOD::kAge].SetVal(40);
        // GetIsMauk reads this value back, so 0 makes a cat and LedgeCat(1) is the dog of the
        // first test.
        SetAdjValue(eAdjChrz, kind);
        // The cat starts below and to the left of the ledges used here, which span x 700 to 1000
        // at y 300. The expected edge depends on this place.
        SetDrawRect(XRect(400, 600, 480, 660));
    }
    bool GetIsMauk() const override { return GetAdjValue(eAdjChrz) == 0; }
    bool GetIsNewborn() const override { return false; }
    bool GetIsInfant() const override { return false; }
    bool AmIOKToDoStuff() override { return true; }
    bool IFeelOKAbout(VrelSprite*) override { return true; }
    bool IFeelFinickyAbout(VrelSprite*) override { return false; }
    // Sets the ledge directly, with no jump run and nothing recorded.
    void StandOn(Ledge* ledge) { mCurrentLedge = ledge; }
    // Asks this cat's own personality, so an expected weight follows the cat instead of being a
    // fixed number.
    int Attitude(int c, int r, int n) { return GetPersonality()->MatchAttitude(DataValue(c, r), n); }
};

class Sink : public GoalToy {
public:
    // The name counts: the filter test builds a second one named "sink", alike in all else, and
    // expects weight 0 for it.
    explicit Sink(const char* name = "Sink") : GoalToy(310, name) { SetAdjValue(eAdjType, 5); }
    bool GetActive() const override { return active; }
    void StandOn(Ledge* ledge) { mCurrentLedge = ledge; }
    bool active = true;
};

class LedgePlansTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        Get_ShlGlobals()->mShlRect = XRect(0, 0, 1280, 1024);
    }
    // The second target starts null, so whatever comes back through t2out was put there by the
    // filter. The three parameters are passed only because the call needs them, and are dropped.
    int Ask(LedgeCat& cat, VrelSprite* t1, int event, GoalSearchContext context = eSearchEvent, int* priority = nullptr,
            VrelSprite** t2out = nullptr)
    {
        int pr = 0, p1 = -1, p2 = -1, p3 = -1;
        XTSmartPtr<VrelSprite> a = t1, b = nullptr;
        const int w = SBehaviorRegistry::GetGoal(eGoalSinkDrink)->Filter(cat, context, EventName(event), pr, a, b, p1, p2, p3);
        if (priority) *priority = pr;
        if (t2out) *t2out = b.get();
        return w;
    }
    // Returns without saying whether the goal ended, so a caller that cares must check that the
    // kind at the top of the stack is -1.
    void RunGoal(LedgeCat& cat, int goal, VrelSprite* t1, int frames = 200)
    {
        cat.Goals().SetGoalProcessingFlag(true);
        SetFrame(mFrame);
        cat.Goals().AddGoal(GoalToken(goal, 99, t1, Get_EmptySprite(), 0, -1, -1));
        RunFrames({&cat}, commands, frames, mFrame + 1, [&cat] { return cat.Goals().GetGoal(0).kind == -1; });
        // Moves on by the full allowance even after an early end, so a later run in the same test
        // starts past any frame this one could use: with 200 frames, 1 becomes 203.
        mFrame += uint32_t(frames) + 2;
    }
    std::vector<std::string>& Said(PetSprite& pet) { return commands.records[&pet]; }

    ScriptedCommands commands;
    uint32_t mFrame = 1;
};

TEST_F(LedgePlansTest, OnlyACatThatNoticesTheSinkWantsToDrinkThere)
{
    LedgeCat cat;
    Sink sink;
    Personality* p = cat.GetPersonality();
    // Each third is cut to a whole number before the sum. Attitudes of 50, 20 and 10, for example,
    // would give 16 + 20 + 3 = 39.
    const int expected = p->MatchAttitude(DataValue(100, 100), &sink) / 3 + cat.Attitude(100, 75, 15) +
                         cat.Attitude(100, 50, 5) / 3;
    int priority = 0;
    VrelSprite* second = nullptr;
    EXPECT_EQ(Ask(cat, &sink, 17, eSearchEvent, &priority, &second), expected);
    // Either value is accepted; the test does not fix which one a call yields.
    EXPECT_TRUE(priority == 98 || priority == 99);
    EXPECT_EQ(second, Get_EmptySprite());

    LedgeCat dog(1);
    EXPECT_EQ(Ask(dog, &sink, 17), 0) << "a dog";
    Sink lower("sink");
    EXPECT_EQ(Ask(cat, &lower, 17), 0) << "not the Sink";
    EXPECT_EQ(Ask(cat, &sink, 16), 0) << "another event";
    EXPECT_EQ(Ask(cat, &sink, 17, eSearchPersonality), 0) << "another search";
    EXPECT_EQ(Ask(cat, &sink, 17, eSearchIdling), expected) << "idling, the sink running";
    sink.active = false;
    EXPECT_EQ(Ask(cat, &sink, 17, eSearchIdling), 0) << "idling, the sink off";
    EXPECT_EQ(Ask(cat, &sink, 17), expected) << "noticed: the sink's state does not matter";
    Get_ShlGlobals()->mShlMode = eShlScreenSaver;
    EXPECT_EQ(Ask(cat, &sink, 17), 0) << "the screen saver";
    // The mode is global, so it is put back as soon as the screen saver question has been asked.
    Get_ShlGlobals()->mShlMode = eShlNormal;
    EXPECT_NE(SBehaviorRegistry::GetGoal(eGoalSinkDrink)->GetFlagMask() & Goal::kBlocksSearch, 0u);
}

TEST_F(LedgePlansTest, ACatGoingToTheSinkJumpsOntoTheLedgeUnderItAndStaysForTheLedgeBehaviour)
{
    Ledge counter(XRect(700, 300, 1000, 320));
    Sink sink;
    sink.StandOn(&counter);
    LedgeCat cat;
    // The stay reports success after 5 frames, well inside the 200 that RunGoal allows.
    commands.Script("BeOnLedge", {5, ePlanStepSucceeded});
    RunGoal(cat, eGoalSinkDrink, &sink);
    ASSERT_EQ(Said(cat).size(), 2u) << ::testing::PrintToString(Said(cat));
    // rfind with position 0 tests only the start of the text, so the command's arguments may be
    // anything.
    EXPECT_EQ(Said(cat)[0].rfind("PrepareForJump", 0), 0u);
    EXPECT_EQ(Said(cat)[1].rfind("BeOnLedge", 0), 0u);
    EXPECT_EQ(cat.Perception().ledge.get(), &counter);
    // From the cat's middle at x 440 the left end at 700 is 260 away and the right end at 1000 is
    // 560 away.
    EXPECT_EQ(cat.Perception().edge, 6) << "the end nearer the cat";
    EXPECT_EQ(cat.Goals().GetGoal(0).kind, -1);

    // Already up there: no jump.
    commands.records.clear();
    // Set by hand, so the second run does not depend on where the first one left the cat.
    cat.StandOn(&counter);
    RunGoal(cat, eGoalSinkDrink, &sink);
    ASSERT_EQ(Said(cat).size(), 1u);
    EXPECT_EQ(Said(cat)[0].rfind("BeOnLedge", 0), 0u);
}

TEST_F(LedgePlansTest, AStayOnTheLedgeEndsAfterAMinuteAtMost)
{
    Ledge counter(XRect(700, 300, 1000, 320));
    Sink sink;
    sink.StandOn(&counter);
    LedgeCat cat;
    cat.StandOn(&counter);
    // Outlasts the 2000 frames of the run, so only the plan's own limit can end the stay.
    commands.Script("BeOnLedge", {100000, ePlanStepSucceeded});
    cat.Goals().SetGoalProcessingFlag(true);
    cat.Goals().AddGoal(GoalToken(eGoalSinkDrink, 99, &sink, Get_EmptySprite(), 0, -1, -1));
    int frames = 0;
    // Seconds of a plan step are counted in updates, twenty to the second.
    RunFrames({&cat}, commands, 2000, 2, [&] {
        ++frames;
        return cat.Goals().GetGoal(0).kind == -1;
    });
    EXPECT_EQ(cat.Goals().GetGoal(0).kind, -1);
    // The bounds allow a few updates for starting and ending. With a limit of 60 seconds, 1198 to
    // 1203 frames would pass.
    EXPECT_GE(frames, PlanBeOnLedge::kMostSecondsOnLedge * 20 - 2);
    EXPECT_LE(frames, PlanBeOnLedge::kMostSecondsOnLedge * 20 + 3);
}

TEST_F(LedgePlansTest, WithNoLedgeAnywhereTheClimbEndsAtOnceWithoutRetries)
{
    LedgeCat cat;
    // The ball stands on no ledge and the test creates none. The empty record shows that not even
    // one jump was tried.
    GoalToy ball(300, "ball");
    RunGoal(cat, eGoalBeOnLedge, &ball);
    EXPECT_TRUE(Said(cat).empty());
    EXPECT_EQ(cat.Goals().GetGoal(0).kind, -1);
}

TEST_F(LedgePlansTest, TheDrinkAtTheSinkDocksThenPlaysTheDrinkAndTheFinish)
{
    struct Case {
        const char* what;
        PlanStatus dock;
        std::vector<std::string> said;
    } const cases[] = {
        {"docked", ePlanStepSucceeded, {"Dock(Sink,-1)", "CatAct(1632)", "CatAct(329)"}},
        {"missed the sink", ePlanStepFailed, {"Dock(Sink,-1)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        commands.records.clear();
        // Scripted anew for each case, since the commands object is shared by both rounds.
        commands.Script("Dock", {1, c.dock});
        Sink sink;
        LedgeCat cat;
        // The play goal is borrowed only to carry the drink plan, so the plan runs alone, without
        // the climb that the sink goal puts first.
        InstallGoal(eGoalPlayFetch, [&](CharacterSprite&, GoalToken& token) {
            if (token.status == eGoalNew) {
                token.plan.kind = ePlanSinkDrink;
                token.plan.target1 = token.target1;
            } else {
                // Finishes whatever the plan's result was, so the stack empties after a missed
                // dock too.
                token.status = eGoalFinished;
            }
        });
        RunGoal(cat, eGoalPlayFetch, &sink);
        EXPECT_EQ(Said(cat), c.said);
        EXPECT_EQ(cat.Goals().GetGoal(0).kind, -1);
    }
}

} // namespace
} // namespace behaviourtest
