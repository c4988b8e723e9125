// The plans two pets run together (a gaze, mating) stepped in lockstep, and a parent tending its young one.
#include "../MeetingTestSupport.h"

#include "Kovi/behaviour/goals/MotheringGoals.h"
#include "Kovi/behaviour/plans/MatingPlans.h"
#include "Kovi/behaviour/plans/MotheringPlans.h"

#include <algorithm>
#include <map>
#include <cstdlib>

namespace behaviourtest {
namespace {

class MatingPlansMatePet : public MeetPet {
public:
    explicit MatingPlansMatePet(int16_t id) : MeetPet(id) {}
    bool GetIsNewborn() const override { return false; }
    bool GetIsInfant() const override { return false; }
    bool GetIsMauk() const override { return true; }
};

constexpr int kMatingFps = 20;

class MatingPlansTest : public MeetingTest {
protected:
    // The first pet leads (or runs the plan given in its place); both step together until both stacks are empty.
    // The seam of the meeting tests: a command a pet is given leaves the state of the one before, which then
    // reports nothing (a wait cut short by the partner's step must not end the step that follows it).
    void RunPair(MatingPlansMatePet& leader, MatingPlansMatePet& partner, int goal, int frames)
    {
        commands.reset();
        commands = std::make_unique<MeetCommands>();
        for (const auto& [command, outcome] : scripts) commands->Script(command, {outcome.frames, outcome.status});
        commands->outcomeFor = outcomeFor;
        leader.Goals().SetGoalProcessingFlag(true);
        partner.Goals().SetGoalProcessingFlag(!partnerIdle);
        SetFrame(1);
        commands->BeginFrame(1);
        leader.Goals().AddGoal(GoalToken(goal, 98, nullptr, &partner, 1, 0, 0));
        took = RunMeeting({&leader, &partner}, *commands, frames, 2, [&] {
            if (during) during();
            return leader.Goals().GetGoal(0).kind == -1 && partner.Goals().GetGoal(0).kind == -1;
        });
    }
    long Count(PetSprite& pet, const std::string& prefix)
    {
        const std::vector<std::string>& said = commands->records[&pet];
        return std::count_if(said.begin(), said.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    }
    std::string Said(PetSprite& pet) { return ::testing::PrintToString(commands->records[&pet]); }
    bool PlanFailed(int plan) const
    {
        return Traced("plan " + std::to_string(plan)) && Traced("fail");
    }

    std::map<std::string, ScriptedCommands::Outcome> scripts;
    std::function<std::optional<MeetCommands::Outcome>(PetSprite&, const std::string&)> outcomeFor;
    std::unique_ptr<MeetCommands> commands;
    std::function<void()> during;
    // A partner that never runs what it is given.
    bool partnerIdle = false;
    int took = 0;
};

TEST_F(MatingPlansTest, TwoPetsMeetGreetTurnBackToBackAndBothConceive)
{
    MatingPlansMatePet leader(1), partner(2);
    scripts["Act"] = {5, ePlanStepSucceeded};
    // The greeting is played by both: it lasts long enough for the waiting leader to join in.
    scripts["Maltoscript"] = {10, ePlanStepSucceeded};
    // Each pet's heading and role as its plan last held them.
    struct Seen {
        int heading = 0;
        int role = -1;
    } seen[2];
    int dockTolerance = -1;
    during = [&] {
        if (!commands->records[&partner].empty() && commands->records[&partner].back().rfind("Dock", 0) == 0)
            dockTolerance = partner.Perception().docking.phase;
        MatingPlansMatePet* pets[2] = {&leader, &partner};
        for (int i = 0; i < 2; ++i) {
            GoalToken& top = pets[i]->Goals().GetGoal(0);
            if (top.kind != eGoalMate || top.plan.kind != ePlanMate) continue;
            seen[i].heading = mating::HeadingOf(top.plan);
            if (SteppedPlan::StepOf(top.plan.stepIndex) == 11) seen[i].role = mating::ConceiveRoleOf(top.plan);
        }
    };
    RunPair(leader, partner, eGoalMate, 60 * kMatingFps);
    during = {};
    SCOPED_TRACE(Said(leader) + "\n" + Said(partner));
    EXPECT_LT(took, 60 * kMatingFps) << "both end";
    EXPECT_EQ(Count(leader, "Conceive"), 1);
    EXPECT_EQ(Count(partner, "Conceive"), 1) << "the follower gets past the greeting";
    EXPECT_EQ(seen[0].role, 1);
    EXPECT_EQ(seen[1].role, 0);
    EXPECT_EQ(std::abs(seen[0].heading), mating::kHeading);
    EXPECT_EQ(seen[1].heading, -seen[0].heading) << "back to back";
    EXPECT_EQ(Count(partner, "Dock"), 1) << "the follower docks at the leader's nose";
    EXPECT_EQ(Count(leader, "Dock"), 0);
    EXPECT_EQ(dockTolerance, 20) << "the leader may stir by 20 while the follower docks";
    // Both walk to the middle of the play area after the greeting; the leader walked there first too.
    const XPoint middle = mating::MidPlayPoint();
    const std::string there = "Loco(" + std::to_string(middle.x) + "," + std::to_string(middle.y) + ")";
    EXPECT_EQ(Count(leader, there), 2);
    EXPECT_EQ(Count(partner, there), 1);
}

TEST_F(MatingPlansTest, TheWalkBackKeepsThePartnerToAvoidAndTheWalkToTheNoseKeepsItsStyle)
{
    MatingPlansMatePet leader(1), partner(2);
    scripts["Act"] = {5, ePlanStepSucceeded};
    scripts["Maltoscript"] = {10, ePlanStepSucceeded};
    // What each pet's walk settings held when its walk of that step began.
    std::map<int, VrelSprite*> avoided[2];
    struct Nose {
        int style = -1, arrival = -1;
        bool flag4 = false;
    } nose;
    size_t seen[2] = {0, 0};
    during = [&] {
        MatingPlansMatePet* pets[2] = {&leader, &partner};
        for (int i = 0; i < 2; ++i) {
            const std::vector<std::string>& said = commands->records[pets[i]];
            if (said.size() == seen[i]) continue;
            seen[i] = said.size();
            const GoalToken& top = pets[i]->Goals().GetGoal(0);
            if (said.back().rfind("Loco(", 0) != 0 || top.plan.kind != ePlanMate) continue;
            const int step = SteppedPlan::StepOf(top.plan.stepIndex);
            const PetPerception::Locomotion& l = pets[i]->Perception().locomotion;
            avoided[i][step] = l.avoidSprite.get();
            if (i == 1 && step == 17) nose = {l.mode, l.arrivalMode, l.moreFlags[4]};
        }
    };
    RunPair(leader, partner, eGoalMate, 60 * kMatingFps);
    during = {};
    SCOPED_TRACE(Said(leader) + "\n" + Said(partner));
    ASSERT_TRUE(avoided[0].count(6));
    ASSERT_TRUE(avoided[1].count(6));
    EXPECT_EQ(avoided[0][6], &partner);
    EXPECT_EQ(avoided[1][6], &leader);
    // The blending walk of a reset, with the arrival tested at every step.
    EXPECT_EQ(nose.style, 1);
    EXPECT_EQ(nose.arrival, 4);
    EXPECT_TRUE(nose.flag4);
}

// Our walks end standing, where a walk in the blending style never tests its arrival again: the follower's walk to
// the leader reports nothing however near it comes. It goes on (to the leader's nose, then docks) once it stands
// within the walk's reach of the leader, and the pair conceives; it used to wait out its 21 seconds and fail the pair.
TEST_F(MatingPlansTest, AFollowerWhoseWalkToTheLeaderNeverReportsGoesOnOnceWithinReach)
{
    MatingPlansMatePet leader(1), partner(2);
    partner.SetDrawRect(XRect(900, 400, 980, 460));
    scripts["Act"] = {5, ePlanStepSucceeded};
    scripts["Maltoscript"] = {10, ePlanStepSucceeded};
    outcomeFor = [](PetSprite& pet, const std::string& command) -> std::optional<MeetCommands::Outcome> {
        if (command == "Loco" && dynamic_cast<PetSprite*>(pet.Perception().locomotionTarget.get()))
            return MeetCommands::Outcome{100000, ePlanStepSucceeded};
        return std::nullopt;
    };
    constexpr int kClosesInAfter = 2 * kMatingFps;
    int frame = 0, approachFrom = -1, closedAt = -1, wentOnAt = -1;
    during = [&] {
        ++frame;
        const GoalToken& top = partner.Goals().GetGoal(0);
        const int step = top.plan.kind == ePlanMate ? SteppedPlan::StepOf(top.plan.stepIndex) : -1;
        if (step == 15 && approachFrom < 0) approachFrom = frame;
        if (approachFrom >= 0 && closedAt < 0 && frame - approachFrom == kClosesInAfter) {
            partner.SetDrawRect(XRect(480, 400, 560, 460));
            closedAt = frame;
        }
        if (closedAt >= 0 && wentOnAt < 0 && step > 15) wentOnAt = frame;
    };
    RunPair(leader, partner, eGoalMate, 60 * kMatingFps);
    during = {};
    outcomeFor = {};
    SCOPED_TRACE(Said(leader) + "\n" + Said(partner));
    ASSERT_GE(closedAt, 0) << "the follower set off towards the leader";
    EXPECT_GE(wentOnAt, closedAt);
    EXPECT_LE(wentOnAt, closedAt + 1) << "the approach ends once the follower is within reach";
    EXPECT_EQ(Count(partner, "Dock"), 1);
    EXPECT_EQ(Count(leader, "Conceive"), 1);
    EXPECT_EQ(Count(partner, "Conceive"), 1);
    EXPECT_LT(took, 60 * kMatingFps) << "both end";
}

// A follower whose dock at the leader's nose is refused walks back and docks again from where it stands; the third
// refusal ends the pair for both, long before the leader's wait would have run out.
TEST_F(MatingPlansTest, AFollowerWhoseDockIsRefusedThreeTimesEndsThePair)
{
    MatingPlansMatePet leader(1), partner(2);
    scripts["Act"] = {5, ePlanStepSucceeded};
    scripts["Maltoscript"] = {10, ePlanStepSucceeded};
    scripts["Dock"] = {5, ePlanStepFailed};
    RunPair(leader, partner, eGoalMate, 60 * kMatingFps);
    SCOPED_TRACE(Said(leader) + "\n" + Said(partner));
    EXPECT_EQ(Count(partner, "Dock"), mating::kMostDockMisses);
    EXPECT_LT(took, mating::kLeaderWaitSeconds * kMatingFps) << "both end";
    EXPECT_EQ(leader.Goals().GetGoal(0).kind, -1);
    EXPECT_EQ(partner.Goals().GetGoal(0).kind, -1);
    EXPECT_EQ(Count(leader, "Conceive") + Count(partner, "Conceive"), 0);
}

TEST_F(MatingPlansTest, EitherPetLeavingFailsTheOtherOnItsNextTick)
{
    for (bool leaderLeaves : {false, true}) {
        SCOPED_TRACE(leaderLeaves ? "the leader leaves" : "the follower leaves");
        MatingPlansMatePet leader(1), partner(2);
        MatingPlansMatePet& leaving = leaderLeaves ? leader : partner;
        MatingPlansMatePet& staying = leaderLeaves ? partner : leader;
        bool left = false;
        int leftAt = 0, frame = 0;
        int stayingEndedAt = -1;
        scripts["Act"] = {5, ePlanStepSucceeded};
        scripts["Maltoscript"] = {10, ePlanStepSucceeded};
        during = [&] {
            ++frame;
            if (!left && commands->records[&partner].size() >= 3) {
                leaving.Goals().DeleteGoal(0, false);
                left = true;
                leftAt = frame;
            }
            if (left && stayingEndedAt < 0 && staying.Goals().GetGoal(0).kind == -1) stayingEndedAt = frame;
        };
        RunPair(leader, partner, eGoalMate, 60 * kMatingFps);
        during = {};
        ASSERT_TRUE(left);
        EXPECT_GE(stayingEndedAt, leftAt);
        EXPECT_LE(stayingEndedAt, leftAt + 1) << "ends on its next tick";
        EXPECT_EQ(Count(staying, "Conceive"), 0);
    }
}

// A partner kept from taking the plan up (its goals off) leaves the leader waiting at its step 2 rather than
// failing it at its first tick: the leader gives up once it has waited more than 20 seconds there (its wait,
// ended and taken up again every frame, must not hasten that) and never greets or conceives.
TEST_F(MatingPlansTest, ALeaderWhosePartnerNeverTakesThePlanUpGivesUpAfterTwentySeconds)
{
    MatingPlansMatePet leader(1), partner(2);
    scripts["Act"] = {5, ePlanStepSucceeded};
    int waitedFrom = -1, frame = 0, endedAt = -1;
    during = [&] {
        ++frame;
        partner.Goals().SetGoalProcessingFlag(false);
        const GoalToken& top = leader.Goals().GetGoal(0);
        if (waitedFrom < 0 && top.kind == eGoalMate && SteppedPlan::StepOf(top.plan.stepIndex) == 2) waitedFrom = frame;
        if (endedAt < 0 && top.kind == -1) endedAt = frame;
    };
    RunPair(leader, partner, eGoalMate, 60 * kMatingFps);
    during = {};
    SCOPED_TRACE(Said(leader));
    ASSERT_GT(waitedFrom, 0) << "the leader reaches its wait";
    ASSERT_GT(endedAt, 0) << "and gives up";
    EXPECT_GT(endedAt - waitedFrom, mating::kLeaderWaitSeconds * kMatingFps) << "it waits its twenty seconds";
    EXPECT_LE(endedAt - waitedFrom, (mating::kLeaderWaitSeconds + 1) * kMatingFps + 1);
    EXPECT_EQ(Count(leader, "Maltoscript"), 0);
    EXPECT_EQ(Count(leader, "Conceive"), 0);
}

// The leader's turn to its heading at the middle holds only when it ends on the heading exactly: a turn that
// misses is taken again, and the pair goes on to conceive unless the turn misses three times.
TEST_F(MatingPlansTest, ALeaderWhoseFirstTurnMissesTurnsAgainUpToThreeTimes)
{
    struct Row {
        int misses;
        bool conceive;
    } const rows[] = {{1, true}, {2, true}, {3, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.misses);
        MatingPlansMatePet leader(1), partner(2);
        scripts["Act"] = {5, ePlanStepSucceeded};
        scripts["Maltoscript"] = {10, ePlanStepSucceeded};
        scripts["BounceToRotation"] = {3, ePlanStepFailed};
        during = [&] {
            if (Count(leader, "BounceToRotation") >= r.misses)
                commands->Script("BounceToRotation", {3, ePlanStepSucceeded});
        };
        RunPair(leader, partner, eGoalMate, 90 * kMatingFps);
        during = {};
        scripts.erase("BounceToRotation");
        SCOPED_TRACE(Said(leader) + "\n" + Said(partner));
        EXPECT_LT(took, 90 * kMatingFps) << "both end";
        EXPECT_GE(Count(leader, "BounceToRotation"), r.misses);
        EXPECT_EQ(Count(leader, "Conceive"), r.conceive ? 1 : 0);
        EXPECT_EQ(Count(partner, "Conceive"), r.conceive ? 1 : 0);
    }
}

TEST_F(MatingPlansTest, TheHostCharacterNeverMates)
{
    for (bool hostLeads : {true, false}) {
        SCOPED_TRACE(hostLeads ? "the host leads" : "the host is the partner");
        MatingPlansMatePet leader(1), partner(2);
        (hostLeads ? leader : partner).SetHostCharacter(true);
        RunPair(leader, partner, eGoalMate, 10 * kMatingFps);
        EXPECT_LT(took, kMatingFps) << "fails at once";
        EXPECT_EQ(Count(leader, "Loco"), 0);
        EXPECT_EQ(Count(partner, "Loco"), 0);
    }
}

TEST_F(MatingPlansTest, TheGazeIsMutual)
{
    {
        SCOPED_TRACE("both gaze");
        MatingPlansMatePet leader(1), partner(2);
        scripts["Act"] = {10, ePlanStepSucceeded};
        RunPair(leader, partner, eGoalLookAtLover, 30 * kMatingFps);
        EXPECT_EQ(Count(leader, "Act(470)"), 1) << Said(leader);
        EXPECT_EQ(Count(partner, "Act(470)"), 1) << Said(partner);
        EXPECT_LT(took, 5 * kMatingFps);
    }
}

// A gaze the lover does not return is held four seconds of the clock, whether each look is a short pose or a long
// one.
TEST_F(MatingPlansTest, AGazeNotReturnedIsHeldFourSecondsWhateverEachLookLasts)
{
    for (int look : {3, 30}) {
        SCOPED_TRACE("each look lasts " + std::to_string(look) + " frames");
        MatingPlansMatePet leader(1), partner(2);
        scripts["Act"] = {look, ePlanStepSucceeded};
        partnerIdle = true;
        int frame = 0, gazeFrom = -1, endedAt = -1;
        during = [&] {
            ++frame;
            const GoalToken& top = leader.Goals().GetGoal(0);
            if (gazeFrom < 0 && top.kind == eGoalLookAtLover && SteppedPlan::StepOf(top.plan.stepIndex) == 2)
                gazeFrom = frame;
            if (gazeFrom >= 0 && endedAt < 0 && top.kind == -1) endedAt = frame;
        };
        RunPair(leader, partner, eGoalLookAtLover, 30 * kMatingFps);
        during = {};
        partnerIdle = false;
        SCOPED_TRACE(Said(leader));
        ASSERT_GT(gazeFrom, 0) << "the leader gazes";
        ASSERT_GT(endedAt, 0) << "and ends its gaze";
        EXPECT_GT(endedAt - gazeFrom, mating::kGazeWaitSeconds * kMatingFps);
        EXPECT_LE(endedAt - gazeFrom, (mating::kGazeWaitSeconds + 1) * kMatingFps + look + 2);
        EXPECT_EQ(Count(leader, "Act(470)"), 0) << "no look back at a lover who does not look";
    }
}

// ---- Tending a young pet ----

class TendingTest : public MatingPlansTest {
protected:
    int RunTending(MatingPlansMatePet& mother, MatingPlansMatePet& young, int placement, int frames = 30 * kMatingFps)
    {
        ended = -1;
        InstallGoal(eGoalMothering, [this, placement](CharacterSprite&, GoalToken& token) {
            if (token.status == eGoalNew) {
                token.plan.kind = ePlanMothering;
                token.plan.parameters[0] = placement;
                token.plan.parameters[1] = mothering::kGroomAction;
            } else {
                ended = token.status;
                token.status = eGoalFinished;
            }
        });
        commands.reset();
        commands = std::make_unique<MeetCommands>();
        for (const auto& [command, outcome] : scripts) commands->Script(command, {outcome.frames, outcome.status});
        mother.Goals().SetGoalProcessingFlag(true);
        SetFrame(1);
        commands->BeginFrame(1);
        mother.Goals().AddGoal(GoalToken(eGoalMothering, 98, nullptr, &young, -1, -1, -1));
        return RunMeeting({&mother}, *commands, frames, 2, [&] {
            if (during) during();
            return mother.Goals().GetGoal(0).kind == -1;
        });
    }
    int RunTendingWatched(MatingPlansMatePet& mother, MatingPlansMatePet& young, int placement) { return RunTending(mother, young, placement); }
    int ended = -1;
};

TEST_F(TendingTest, TheParentWalksUpDocksAndTendsOrIsContentAfterTenSeconds)
{
    struct Row {
        const char* what;
        const char* stuck;
        PlanStatus outcome;
        int frames;
        int docks;
        bool tended;
        int atLeastSeconds, atMostSeconds;
    } const rows[] = {
        {"reaches the young one", nullptr, ePlanStepSucceeded, 0, 1, true, 0, 2},
        {"never gets there", "Loco", ePlanStepSucceeded, 100000, 0, false, 10, 12},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        MatingPlansMatePet mother(1), young(2);
        scripts.clear();
        if (r.stuck) scripts[r.stuck] = {r.frames, r.outcome};
        took = RunTending(mother, young, 0);
        SCOPED_TRACE(Said(mother));
        EXPECT_EQ(ended, eGoalPlanSucceeded) << "tending never fails";
        EXPECT_EQ(Count(mother, "Act(433)"), r.tended ? 1 : 0);
        if (r.docks > 1) {
            EXPECT_GE(Count(mother, "Dock"), 2);
        } else {
            EXPECT_EQ(Count(mother, "Dock"), r.docks);
        }
        EXPECT_GE(took, r.atLeastSeconds * kMatingFps);
        EXPECT_LE(took, r.atMostSeconds * kMatingFps);
    }
}

TEST_F(TendingTest, BesideTheFlankTheParentDocksOnTheSideTheYoungOneFaces)
{
    struct Row {
        int rotation;
        int slack;
    } const rows[] = {{0, -40}, {-64, -40}, {1, 40}, {64, 40}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.rotation);
        MatingPlansMatePet mother(1), young(2);
        young.rotation = r.rotation;
        scripts.clear();
        int turn = 0, tolerance = -1;
        during = [&] {
            if (!commands->records[&mother].empty() && commands->records[&mother].back().rfind("Dock", 0) == 0) {
                turn = mother.Perception().docking.marker;
                tolerance = mother.Perception().docking.phase;
            }
        };
        RunTendingWatched(mother, young, mothering::kBesideFlank);
        during = {};
        EXPECT_EQ(turn, r.slack);
        EXPECT_EQ(tolerance, 20) << "the young one may stir by 20 while she docks";
        EXPECT_EQ(Count(mother, "Act(433)"), 1);
    }
}

} // namespace
} // namespace behaviourtest
