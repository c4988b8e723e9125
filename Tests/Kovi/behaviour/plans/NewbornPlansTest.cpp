// A newborn's crawl kept clear of the edges it faces, and a mother and her newborn nursing in lockstep.
#include "../MeetingTestSupport.h"

#include "Kovi/behaviour/plans/NewbornPlans.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"

#include <algorithm>
#include <map>
#include <optional>

namespace behaviourtest {
namespace {

// Runs a newborn's crawl plan alone, and the nursing plan of a mother and her newborn, against
// scripted commands whose records are checked afterwards. A test may fill scripts with how long a
// command lasts and how it ends. Begin hands these to a new ScriptedCommands, so they must be set
// before Crawl or RunPair is called. Those helpers put a goal on a stack, step the pets until the
// stacks are empty or the frames run out, then move the shared frame counter on. Nursing tests can
// also look in on every frame through the during hook.
class NewbornPlansFamilyPet : public MeetPet {
public:
    NewbornPlansFamilyPet(int16_t id, bool isNewborn) : MeetPet(id), newborn(isNewborn) {}
    bool GetIsNewborn() const override { return newborn; }
    // False for mother and newborn alike, so the newborn flag is the only difference in age these
    // overrides report.
    bool GetIsInfant() const override { return false; }
    bool newborn;
};

// Turns seconds into frames for run lengths and expected bounds: fifteen seconds are 15 * 20 = 300
// frames.
constexpr int kNewbornFps = 20;

class NewbornPlansTest : public MeetingTest {
protected:
    // Gives a run an empty set of records. They are keyed by the pet's address, and a pet built
    // anew in a loop can land on the address of the one before it, so records kept from an earlier
    // run could be counted as its own.
    void Begin()
    {
        // The seam goes with its owner: the old one first, so it does not take the new one away.
        commands.reset();
        commands = std::make_unique<ScriptedCommands>();
        for (const auto& [command, outcome] : scripts) commands->Script(command, outcome);
    }
    // Counts the commands that start with the prefix, since rfind from position 0 can only match
    // at the start. "Act(3" therefore takes in Act(32), Act(33) and Act(34) together, while
    // "Act(32)" with its bracket matches that action alone.
    long Count(PetSprite& pet, const std::string& prefix)
    {
        const std::vector<std::string>& said = commands->records[&pet];
        return std::count_if(said.begin(), said.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    }
    std::string Said(PetSprite& pet) { return ::testing::PrintToString(commands->records[&pet]); }

    // Keyed by command name, with the frames a command lasts and the way it ends. Entries stay for
    // later runs in the same test until they are cleared or overwritten.
    std::map<std::string, ScriptedCommands::Outcome> scripts;
    // Kept after a run ends, so the records can still be read until the next Begin.
    std::unique_ptr<ScriptedCommands> commands;
    // The first frame of the next run. It only grows within a test, so the clock never steps back
    // between one run and the next.
    uint32_t frame = 1;
};

// ---- Crawling ----

class CrawlTest : public NewbornPlansTest {
protected:
    void SetUp() override
    {
        NewbornPlansTest::SetUp();
        // The handler stands in for the real goal. Its first call, with the token still new,
        // chooses the crawl plan; the next call brings the plan's outcome, which is kept in ended
        // before the goal is finished and leaves the stack.
        InstallGoal(eGoalNewbornWriggle, [this](CharacterSprite&, GoalToken& token) {
            if (token.status == eGoalNew) {
                token.plan.kind = ePlanNewbornCrawl;
            } else {
                ended = token.status;
                token.status = eGoalFinished;
            }
        });
    }
    // One crawl plan run to its end; answers how the plan ended.
    GoalStatus Crawl(NewbornPlansFamilyPet& baby)
    {
        Begin();
        // Cleared before each run, so a plan that never ends answers eGoalNew, which matches
        // neither the success nor the failure the tests expect, instead of repeating the last
        // run's outcome.
        ended = eGoalNew;
        baby.Goals().SetGoalProcessingFlag(true);
        SetFrame(frame);
        commands->BeginFrame(frame);
        baby.Goals().AddGoal(GoalToken(eGoalNewbornWriggle, 99, nullptr, nullptr, -1, -1, -1));
        // A kind of -1 marks an empty stack, so the run stops as soon as the goal is gone, or
        // after 1200 frames at the latest.
        RunFrames({&baby}, *commands, 60 * kNewbornFps, frame + 1, [&] { return baby.Goals().GetGoal(0).kind == -1; });
        // Steps past the whole frame allowance even when the crawl ended early: 60 * 20 + 2 =
        // 1202.
        frame += 60 * kNewbornFps + 2;
        return ended;
    }
    GoalStatus ended = eGoalNew;
};

// Each pair of rows sits one pixel either side of the limit. Facing the bottom at y 507 leaves 768
// - 507 = 261, which is enough, and y 508 leaves 260, which is not. Facing right, x 763 leaves
// 1024 - 763 = 261 and x 764 leaves 260. The turned rows stand close to one edge only, which shows
// which edge a slanting heading counts as facing: at -32 and y 600 the bottom is 168 away while
// the right edge is 524 away.
TEST_F(CrawlTest, ANewbornNeverCrawlsTowardsAnEdgeWithinTwoCloseDistances)
{
    // The play area is 1024 x 768 and a close distance 130: the edge it faces must be more than 260 away. Facing
    // away from the user it keeps that far below the floor line at the play area's top left (the top, with no
    // scene here).
    struct Row {
        const char* what;
        int rotation;
        XPoint at;
        bool crawls;
    } const rows[] = {
        {"facing the bottom, room left", 0, {500, 507}, true},
        {"facing the bottom, at the margin", 0, {500, 508}, false},
        {"facing the bottom, turned a little", -32, {500, 600}, false},
        {"facing left, room left", 64, {261, 300}, true},
        {"facing left, at the margin", 64, {260, 300}, false},
        {"facing left, turned down", 32, {100, 300}, false},
        {"facing right, room left", -64, {763, 300}, true},
        {"facing right, at the margin", -64, {764, 300}, false},
        {"facing right, turned up", -96, {900, 300}, false},
        {"facing away, room left", 128, {500, 261}, true},
        {"facing away, at the margin", -128, {500, 260}, false},
        {"facing away, turned a little", 96, {500, 100}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        scripts.clear();
        int crawls = 0, failures = 0;
        // The plan picks crawling or turning by chance, so each row is started thirty times to
        // meet both.
        for (int i = 0; i < 30; ++i) {
            NewbornPlansFamilyPet baby(1, true);
            baby.rotation = r.rotation;
            baby.SetDrawPoint(r.at);
            const GoalStatus end = Crawl(baby);
            crawls += int(Count(baby, "Act(32)"));
            // Whatever the crawl did, the newborn turns by itself again afterwards.
            EXPECT_TRUE(baby.Perception().ledges.autoTurn);
            // Tells the variants apart by their records. A crawl that was refused leaves no action
            // at all, so a run without any turn counts as the crawling variant too.
            if (Count(baby, "Act(32)") > 0 || Count(baby, "Act(3") == 0) {
                // The crawling variant ends in failure when it stops.
                EXPECT_EQ(end, eGoalPlanFailed) << Said(baby);
                ++failures;
            } else {
                // The turning variants end with a reward.
                EXPECT_EQ(end, eGoalPlanSucceeded) << Said(baby);
            }
        }
        // Without this a row that expects no crawls would also pass if the crawling variant had
        // never been chosen.
        EXPECT_GT(failures, 0) << "a crawl is chosen in some of thirty starts";
        if (r.crawls) {
            EXPECT_GT(crawls, 0);
        } else {
            EXPECT_EQ(crawls, 0);
        }
    }
}

// Two hundred starts make the longest runs likely to turn up. The upper bounds cap a run at 11
// turns or 5 crawls, and the lower bounds make sure runs of several actions were really seen, so
// the caps are not met merely by short runs.
TEST_F(CrawlTest, TurnsAndCrawlsComeInShortRuns)
{
    int longestTurn = 0, longestCrawl = 0;
    for (int i = 0; i < 200; ++i) {
        NewbornPlansFamilyPet baby(1, true);
        baby.SetDrawPoint(XPoint(500, 300));
        Crawl(baby);
        const long turns = Count(baby, "Act(33)") + Count(baby, "Act(34)");
        EXPECT_TRUE(Count(baby, "Act(33)") == 0 || Count(baby, "Act(34)") == 0) << "one way only: " << Said(baby);
        EXPECT_TRUE(turns == 0 || Count(baby, "Act(32)") == 0) << "turns or crawls: " << Said(baby);
        longestTurn = std::max(longestTurn, int(turns));
        longestCrawl = std::max(longestCrawl, int(Count(baby, "Act(32)")));
    }
    EXPECT_LE(longestTurn, 11);
    EXPECT_LE(longestCrawl, 5);
    EXPECT_GT(longestTurn, 3);
    EXPECT_GT(longestCrawl, 1);
}

TEST_F(CrawlTest, ANewbornWithoutItsMotherOutKeepsItsHeadingAndAFailedActionStillGivesBackItsTurning)
{
    // Every action fails after one frame, which takes the plan out through its failure path.
    scripts["Act"] = {1, ePlanStepFailed};
    for (int i = 0; i < 10; ++i) {
        NewbornPlansFamilyPet baby(1, true);
        baby.rotation = 37;
        baby.SetCarerID(4242); // no such pet out
        baby.SetDrawPoint(XPoint(500, 300));
        const GoalStatus end = Crawl(baby);
        // The first state variable holds the heading the crawl works with. With no carer to be
        // found it must stay the rotation the newborn started with.
        EXPECT_EQ(baby.mStateVariables[0], 37);
        // Only a run that issued an action can have met the scripted failure, so only then is the
        // outcome checked.
        if (Count(baby, "Act") > 0) {
            EXPECT_EQ(end, eGoalPlanFailed);
        }
        EXPECT_TRUE(baby.Perception().ledges.autoTurn);
    }
}

// ---- Nursing ----

class NurseTest : public NewbornPlansTest {
protected:
    // The mother starts; both step together until both stacks are empty (or the frames run out).
    int RunPair(NewbornPlansFamilyPet& mother, NewbornPlansFamilyPet& baby, int frames = 90 * kNewbornFps)
    {
        Begin();
        mother.Goals().SetGoalProcessingFlag(true);
        baby.Goals().SetGoalProcessingFlag(true);
        SetFrame(frame);
        commands->BeginFrame(frame);
        mother.Goals().AddGoal(GoalToken(eGoalNurse, 98, nullptr, &baby, 1, -1, -1));
        const int took = RunFrames({&mother, &baby}, *commands, frames, frame + 1, [&] {
            if (during) during();
            return mother.Goals().GetGoal(0).kind == -1 && baby.Goals().GetGoal(0).kind == -1;
        });
        frame += uint32_t(frames) + 2;
        return took;
    }
    // Must be emptied after each run, because the lambdas hold references to locals of the test
    // while this member outlives them.
    std::function<void()> during;
};

TEST_F(NurseTest, TheMotherLiesDownTheNewbornCrawlsToHerAndBothNurseWithTheSameAction)
{
    scripts["Act"] = {5, ePlanStepSucceeded};
    scripts["Maltoscript"] = {10, ePlanStepSucceeded};
    // The side she lies on can differ between runs, so the checks below work out the side from her
    // records and hold for either.
    for (int run = 0; run < 8; ++run) {
        SCOPED_TRACE(run);
        NewbornPlansFamilyPet mother(1, false), baby(2, true);
        int malto[2] = {0, 0};
        int babyStepWhileSheWaits = -1;
        std::vector<int> results[2];
        during = [&] {
            NewbornPlansFamilyPet* pets[2] = {&mother, &baby};
            for (int i = 0; i < 2; ++i) {
                const std::vector<std::string>& said = commands->records[pets[i]];
                // The action is read while the Maltoscript is the latest command, so the value
                // belongs to the nursing itself.
                if (!said.empty() && said.back().rfind("Maltoscript", 0) == 0)
                    malto[i] = pets[i]->Perception().maltoActions[0];
            }
            const GoalToken& hers = mother.Goals().GetGoal(0);
            const GoalToken& his = baby.Goals().GetGoal(0);
            // Her step 5 is the wait on her side. The furthest step index the newborn reaches
            // meanwhile is kept raw, not passed through StepOf. The pair plan tests store a step
            // as four times its number, which makes the 32 expected below step 8.
            if (hers.plan.kind == ePlanNurse && SteppedPlan::StepOf(hers.plan.stepIndex) == 5 &&
                his.plan.kind == ePlanNurse)
                babyStepWhileSheWaits = std::max(babyStepWhileSheWaits, int(his.plan.stepIndex));
        };
        const int took = RunPair(mother, baby);
        during = {};
        SCOPED_TRACE(Said(mother) + "\n" + Said(baby));
        // The run may take 90 seconds, so ending within 60 shows that both finished and were not
        // just cut off.
        EXPECT_LT(took, 60 * kNewbornFps) << "both end";
        // Her side: to the newborn, lie beside it, settle, lie down on one side and call.
        EXPECT_EQ(Count(mother, "Loco"), 1);
        EXPECT_EQ(Count(mother, "Dock"), 1);
        EXPECT_EQ(Count(mother, "Act(434)"), 1);
        // Four actions can lay her down, and exactly one of them may be played.
        const long lying = Count(mother, "Act(437)") + Count(mother, "Act(438)") + Count(mother, "Act(439)") +
                           Count(mother, "Act(440)");
        EXPECT_EQ(lying, 1);
        EXPECT_GE(Count(mother, "Act(435)") + Count(mother, "Act(436)"), 1);
        // His side: wait for her, nuzzle, crawl to her and suckle.
        EXPECT_GE(Count(baby, "Act(430)"), 1);
        EXPECT_GE(Count(baby, "Act(427)"), 2);
        EXPECT_GE(Count(baby, "NewbornCrawl"), 1);
        EXPECT_GE(babyStepWhileSheWaits, 32) << "the newborn comes to her while she waits";
        // Both nurse, with the action that goes with the side she lies on.
        EXPECT_EQ(Count(mother, "Maltoscript"), 1);
        EXPECT_EQ(Count(baby, "Maltoscript"), 1);
        EXPECT_TRUE(malto[0] == 357 || malto[0] == 358) << malto[0];
        EXPECT_EQ(malto[1], malto[0]);
        // Actions 438 and 440 are one side, 437 and 439 the other. After Act(440), for example,
        // both must nurse with 358, her calls must be Act(436) with no Act(435), and her first
        // state variable must be -5.
        const bool otherSide = Count(mother, "Act(438)") + Count(mother, "Act(440)") > 0;
        EXPECT_EQ(malto[0], otherSide ? 358 : 357);
        EXPECT_EQ(Count(mother, otherSide ? "Act(435)" : "Act(436)"), 0) << "she calls with her side's action";
        EXPECT_EQ(mother.mStateVariables[0], otherSide ? -5 : -6) << "the heading her newborn's crawl reads";
    }
}

TEST_F(NurseTest, TheMotherDocksOntoHerSpotWithNoToleranceWhateverAnEarlierDockLeft)
{
    scripts["Act"] = {5, ePlanStepSucceeded};
    NewbornPlansFamilyPet mother(1, false), baby(2, true);
    // What a dock elsewhere left behind, and nothing in the nursing resets.
    mother.Perception().docking.phase = 20;
    int tolerance = -1;
    during = [&] {
        const std::vector<std::string>& said = commands->records[&mother];
        // Taken once, on the first frame the dock is the latest command. If she never docks it
        // stays -1 and the check fails.
        if (tolerance < 0 && !said.empty() && said.back().rfind("Dock", 0) == 0)
            tolerance = mother.Perception().docking.phase;
    };
    RunPair(mother, baby, 10 * kNewbornFps);
    during = {};
    EXPECT_EQ(tolerance, 0) << Said(mother);
}

// A room whose floor begins at y 400.
class NurseTestRoom : public Area {
public:
    NurseTestRoom() : Area("Nursery Test Room") {}
    void RealInitArea() override {}
    void AdjustNormalOrigin() const override {}
    Sprite_Hole* MakeHoleHere(const XPoint&) const override { return nullptr; }
    int GetHorizonAt(const XPoint&) const override { return 400; }
};

TEST_F(NurseTest, TheMotherLiesOnTheFloorNearestHerSpotWhenItLiesAboveTheHorizon)
{
    NurseTestRoom room;
    g_Oberon.AddArea(room);
    // Takes the room out of the global world even when an assertion leaves the test early. It is
    // declared after the room and so is destroyed first, while the room still exists.
    struct Leave {
        Area& room;
        ~Leave() { g_Oberon.RemArea(room); }
    } leave{room};
    room.InitHost(eOpenAll, false, 0);
    // Looks the room up by the name given in its constructor, so the two strings must match. The
    // move takes effect in RunTransitions.
    g_Oberon.SetNextArea("Nursery Test Room");
    g_Oberon.RunTransitions();
    ASSERT_EQ(g_Oberon.GetCurrentArea(), &room);
    // 55 above the newborn, unless that lies above the floor.
    for (const int babyY : {500, 455, 420}) {
        SCOPED_TRACE(babyY);
        scripts["Act"] = {5, ePlanStepSucceeded};
        NewbornPlansFamilyPet mother(1, false), baby(2, true);
        baby.SetDrawPoint(XPoint(300, babyY));
        // Read before the run, since the newborn may move once its own plan starts.
        const XPoint newborn = mother.GetSpriteLocation1(&baby);
        std::optional<XPoint> spot;
        during = [&] {
            const std::vector<std::string>& said = commands->records[&mother];
            // Her utility sprite marks the spot she docks onto. It is read on the first frame of
            // the dock, and only if it exists.
            if (!spot && !said.empty() && said.back().rfind("Dock", 0) == 0 && mother.GetUtilitySprite(0))
                spot = mother.GetUtilitySprite(0)->GetDrawPoint();
        };
        RunPair(mother, baby, 10 * kNewbornFps);
        during = {};
        ASSERT_TRUE(spot.has_value()) << Said(mother);
        EXPECT_EQ(spot->x, newborn.x);
        // With newborn.y at 500 the spot is at 445; at 455 it falls exactly on the horizon at 400;
        // at 420 it would be 365 and is brought down to 400.
        EXPECT_EQ(spot->y, std::max(newborn.y - 55, 400));
    }
}

// Each row takes the nursing goal off one side at a chosen moment and measures how many frames the
// other still runs. A waiting newborn must stop by the next frame; the other two rows allow 20 *
// 20 + 1 = 401 frames.
TEST_F(NurseTest, EitherSideLeavingMakesTheOtherGiveUp)
{
    struct Row {
        const char* what;
        bool motherLeaves;
        // The leaving side's command count at which it leaves.
        size_t after;
        // Frames the staying side may still take.
        int within;
    } const rows[] = {
        {"the newborn leaves while she waits for it", false, 4, 20 * kNewbornFps + 1},
        {"the mother leaves while the newborn waits", true, 1, 1},
        {"the mother leaves as the newborn sets off towards her", true, 5, 20 * kNewbornFps + 1},
    };
    scripts["Act"] = {5, ePlanStepSucceeded};
    scripts["Maltoscript"] = {10, ePlanStepSucceeded};
    // The crawl takes long enough for the mother to be gone before it ends.
    scripts["NewbornCrawl"] = {100, ePlanStepSucceeded};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        NewbornPlansFamilyPet mother(1, false), baby(2, true);
        NewbornPlansFamilyPet& leaving = r.motherLeaves ? mother : baby;
        NewbornPlansFamilyPet& staying = r.motherLeaves ? baby : mother;
        int tick = 0, leftAt = -1, endedAt = -1;
        during = [&] {
            ++tick;
            // The staying side must already be on its nursing plan, or there would be nothing for
            // it to give up. The newborn, for one, only gets its goal from the mother.
            if (leftAt < 0 && commands->records[&leaving].size() >= r.after &&
                staying.Goals().GetGoal(0).plan.kind == ePlanNurse) {
                leaving.Goals().DeleteGoal(0, false);
                leftAt = tick;
            }
            if (leftAt >= 0 && endedAt < 0 && staying.Goals().GetGoal(0).kind == -1) endedAt = tick;
        };
        RunPair(mother, baby);
        during = {};
        SCOPED_TRACE(Said(mother) + "\n" + Said(baby));
        ASSERT_GE(leftAt, 0);
        ASSERT_GE(endedAt, leftAt);
        EXPECT_LE(endedAt, leftAt + r.within);
        EXPECT_EQ(Count(staying, "Maltoscript"), 0);
    }
}

// Lying on her side, the mother calls her newborn again and again; a newborn that never comes is waited for twenty
// seconds of the clock, whether each call is a short pose or a long one.
TEST_F(NurseTest, AMotherWaitsTwentySecondsForANewbornThatNeverComesWhateverHerCallsLast)
{
    // One call far shorter than a second and one of two seconds, so a wait that counted calls
    // instead of time would miss the bounds for at least one of them.
    for (int call : {3, 40}) {
        SCOPED_TRACE("each call lasts " + std::to_string(call) + " frames");
        scripts["Act"] = {call, ePlanStepSucceeded};
        NewbornPlansFamilyPet mother(1, false), baby(2, true);
        int tick = 0, waitFrom = -1, endedAt = -1;
        during = [&] {
            ++tick;
            const GoalToken& hers = mother.Goals().GetGoal(0);
            if (waitFrom < 0 && hers.plan.kind == ePlanNurse && SteppedPlan::StepOf(hers.plan.stepIndex) == 5) {
                waitFrom = tick;
                // Stops the newborn's goals from the moment she starts waiting, so it cannot reach
                // her.
                baby.Goals().SetGoalProcessingFlag(false);
            }
            if (waitFrom >= 0 && endedAt < 0 && hers.kind == -1) endedAt = tick;
        };
        RunPair(mother, baby, 60 * kNewbornFps);
        during = {};
        SCOPED_TRACE(Said(mother));
        ASSERT_GE(waitFrom, 0) << "she lies down and calls";
        ASSERT_GE(endedAt, 0) << "and gives up";
        EXPECT_GE(endedAt - waitFrom, newborn::kWaitSeconds * kNewbornFps);
        // Beyond the wait itself this leaves one more second, one call still playing and two
        // frames. With a wait of 20 seconds that is 425 frames for the short call and 462 for the
        // long one.
        EXPECT_LE(endedAt - waitFrom, (newborn::kWaitSeconds + 1) * kNewbornFps + call + 2);
        EXPECT_EQ(Count(mother, "Maltoscript"), 0);
    }
}

// The newborn is held by pointer so that it can be destroyed in the middle of the run. RunPair
// steps both pets for the whole run, so the frames are stepped by hand here.
TEST_F(NurseTest, ANewbornThatGoesAwayEndsTheMothersPlanWithoutTouchingIt)
{
    scripts["Act"] = {5, ePlanStepSucceeded};
    NewbornPlansFamilyPet mother(1, false);
    auto baby = std::make_unique<NewbornPlansFamilyPet>(2, true);
    int tick = 0, goneAt = -1, endedAt = -1;
    during = [&] {
        ++tick;
        // By her Act(434) she has already docked beside the newborn, so it vanishes in the middle
        // of the nursing.
        if (goneAt < 0 && Count(mother, "Act(434)") > 0) {
            baby.reset();
            goneAt = tick;
        }
        if (goneAt >= 0 && endedAt < 0 && mother.Goals().GetGoal(0).kind == -1) endedAt = tick;
    };
    Begin();
    mother.Goals().SetGoalProcessingFlag(true);
    baby->Goals().SetGoalProcessingFlag(true);
    SetFrame(frame);
    commands->BeginFrame(frame);
    mother.Goals().AddGoal(GoalToken(eGoalNurse, 98, nullptr, baby.get(), 1, -1, -1));
    for (int i = 0; i < 60 * kNewbornFps && (goneAt < 0 || endedAt < 0); ++i) {
        Get_ShlGlobals()->mFrameCount = frame + 1 + uint32_t(i);
        commands->BeginFrame(frame + 1 + i);
        mother.Goals().UpdateGoals();
        // The hook comes after both pets have stepped, so the newborn goes at the end of a frame
        // and the mother's next update is the first to find it missing. That is why her plan must
        // end at exactly goneAt + 1.
        if (baby) baby->Goals().UpdateGoals();
        during();
    }
    during = {};
    ASSERT_GE(goneAt, 0) << Said(mother);
    EXPECT_EQ(endedAt, goneAt + 1) << "on her next tick";
    EXPECT_EQ(Count(mother, "Maltoscript"), 0);
}

TEST_F(NurseTest, AMotherWhoCannotReachHerNewbornGivesUpAfterFifteenSecondsAndStopsItToo)
{
    // Far longer than the whole run, so her walk never completes by itself.
    scripts["Loco"] = {100000, ePlanStepSucceeded};
    NewbornPlansFamilyPet mother(1, false), baby(2, true);
    baby.SetDrawRect(XRect(900, 400, 980, 460));
    const int took = RunPair(mother, baby);
    SCOPED_TRACE(Said(mother) + "\n" + Said(baby));
    // The count runs until both stacks are empty, so the upper bound of 340 frames also limits how
    // long the newborn may go on after she gives up at 300.
    EXPECT_GE(took, 15 * kNewbornFps);
    EXPECT_LE(took, 17 * kNewbornFps);
    EXPECT_EQ(Count(mother, "Dock"), 0);
    EXPECT_EQ(Count(baby, "NewbornCrawl"), 0);
}

// Our walks end standing, where a blending walk no longer reports its arrival: a mother whose walk never reports
// goes on to lie beside her newborn once she is within the walk's reach of it, and both nurse.
TEST_F(NurseTest, AMotherWhoseWalkNeverReportsGoesOnOnceWithinReachOfHerNewborn)
{
    scripts["Act"] = {5, ePlanStepSucceeded};
    scripts["Maltoscript"] = {10, ePlanStepSucceeded};
    scripts["Loco"] = {100000, ePlanStepSucceeded};
    NewbornPlansFamilyPet mother(1, false), baby(2, true);
    baby.SetDrawRect(XRect(900, 400, 980, 460));
    constexpr int kClosesInAfter = 2 * kNewbornFps;
    int tick = 0, walkFrom = -1, closedAt = -1, wentOnAt = -1;
    during = [&] {
        ++tick;
        const GoalToken& hers = mother.Goals().GetGoal(0);
        const int step = hers.plan.kind == ePlanNurse ? SteppedPlan::StepOf(hers.plan.stepIndex) : -1;
        if (step == 0 && walkFrom < 0) walkFrom = tick;
        // The newborn is moved to her instead of her walking to it, as the scripted walk does not
        // end. If she sets off on tick 1, it is moved on tick 41 and she must have left step 0 by
        // tick 42.
        if (walkFrom >= 0 && closedAt < 0 && tick - walkFrom == kClosesInAfter) {
            baby.SetDrawRect(XRect(480, 400, 560, 460));
            closedAt = tick;
        }
        if (closedAt >= 0 && wentOnAt < 0 && step > 0) wentOnAt = tick;
    };
    const int took = RunPair(mother, baby);
    during = {};
    SCOPED_TRACE(Said(mother) + "\n" + Said(baby));
    ASSERT_GE(closedAt, 0) << "she set off towards the newborn";
    EXPECT_GE(wentOnAt, closedAt);
    EXPECT_LE(wentOnAt, closedAt + 1) << "the walk ends once she is within reach";
    EXPECT_EQ(Count(mother, "Dock"), 1);
    EXPECT_EQ(Count(mother, "Maltoscript"), 1);
    EXPECT_EQ(Count(baby, "Maltoscript"), 1);
    EXPECT_LT(took, 60 * kNewbornFps) << "both end";
}

} // namespace
} // namespace behaviourtest
