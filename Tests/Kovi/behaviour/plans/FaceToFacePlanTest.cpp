// The plans of meetings and quiet moments step by step in the harness: the approach to the partner's nose (both
// roles, the early stop, the side placement, the edge turn, the retries and their limits, a partner taken away),
// the one-action plan, moping for company and the plan with no steps.
#include "../MeetingTestSupport.h"

#include "Engine/core/XMath.h"
#include "Kovi/behaviour/plans/FaceToFacePlans.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/CursorSprite.h"

namespace behaviourtest {
namespace {

class FaceToFacePlanTest : public MeetingTest {
protected:
    // Goal 44 stood in by a goal that runs the plan with the parameters and notes how it ended.
    void RunsPlanWith(int plan, int p1, int p2, int p3)
    {
        // Set back for each run, so that a table row whose plan never ends is not judged by the
        // outcome of the row before it.
        ended = eGoalNew;
        InstallGoal(eGoalIdleWithPet, [this, plan, p1, p2, p3](CharacterSprite&, GoalToken& token) {
            if (token.status == eGoalNew) {
                token.plan.kind = plan;
                token.plan.parameters[0] = p1;
                token.plan.parameters[1] = p2;
                token.plan.parameters[2] = p3;
            } else {
                ended = token.status;
                token.status = eGoalFinished;
            }
        });
    }
    // Adds the goal at frame 1, so the frames stepped afterwards begin at 2. The partner goes in
    // as the second target and may be null for plans that need no other pet.
    void Start(MeetPet& pet, MeetPet* partner)
    {
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(1);
        pet.Goals().AddGoal(GoalToken(eGoalIdleWithPet, 98, nullptr, partner, -1, -1, -1));
    }
    // Counts whole records only: "Act(1)" does not match "DogAct(1)" or "Act(100)".
    static int Count(const std::vector<std::string>& records, const std::string& what)
    {
        return int(std::count(records.begin(), records.end(), what));
    }

    // Holds eGoalNew until the goal is called with an outcome, so a run that uses up its frames
    // fails the comparison with success or failure.
    GoalStatus ended = eGoalNew;
};

// The first parameter 1 makes this pet the leader and the third says where the meeting is to
// happen. Each row fixes the whole command list, so an extra retry shows as plainly as a missing
// one.
TEST_F(FaceToFacePlanTest, TheLeaderWalksUpWaitsForItsPartnerAndDocksAtItsNose)
{
    // The ball number inside the record is asked from a pet's own mapping of ball 29, so the
    // expected text follows the mapping and not a fixed number.
    const std::string dock = "Dock(Cy," + std::to_string(MeetPet(9).MapFromUBall(UBall(29))) + ")";
    struct Row {
        const char* what;
        int meetDistance;
        bool contacted;                                // the partner stands contacted
        MeetCommands::Outcome dockOutcome;
        std::vector<std::string> commands;
        GoalStatus ended;
    };
    // An empty outcome leaves the dock at its default, which must end well for the first row to
    // succeed. In the last row a retry repeats the walk to the marker as well as the dock: two
    // opening commands and five pairs make twelve records.
    const Row rows[] = {
        {"met at the nose", 50, true, {}, {"Loco(Cy)", "Act(1)", "Loco(Utility)", dock}, eGoalPlanSucceeded},
        {"stop early at 100: no nose, no dock", 100, true, {}, {"Loco(Cy)", "Act(1)"}, eGoalPlanSucceeded},
        {"the partner never stands ready: five watches", 50, false, {}, {"Loco(Cy)", "Act(1)", "Act(1)", "Act(1)",
                                                                          "Act(1)", "Act(1)"},
         eGoalPlanFailed},
        {"every dock fails: five docks, then the plan fails", 50, true, {1, ePlanStepFailed},
         {"Loco(Cy)", "Act(1)", "Loco(Utility)", dock, "Loco(Utility)", dock, "Loco(Utility)", dock, "Loco(Utility)",
          dock, "Loco(Utility)", dock},
         eGoalPlanFailed},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        RunsPlanWith(ePlanGetFaceToFace, 1, 50, r.meetDistance);
        MeetCommands commands;
        // Scripts are keyed by the word before the bracket, so this outcome holds for docks with
        // whatever arguments.
        commands.Script("Dock", r.dockOutcome);
        MeetPet pet(1), partner(2);
        const bool contacted = r.contacted;
        // Whichever sprite is asked about, the answer is the same. With 0 the leader keeps
        // watching for a partner that is not ready, which is what the third row needs.
        pet.stateOf = [contacted](VrelSprite*) { return contacted ? int(eStateContactee) : 0; };
        Start(pet, &partner);
        RunMeeting({&pet}, commands, 200, 2, [&] { return pet.Goals().GetGoal(0).kind == -1; });
        EXPECT_EQ(commands.records[&pet], r.commands);
        EXPECT_EQ(ended, r.ended);
    }
}

// The side placement is asked for with -2 as the third parameter. Both signs of the partner's
// rotation are run because the dock angle and the sideways shift follow that sign.
TEST_F(FaceToFacePlanTest, BesideThePartnerTheNoseIsTenAwayAndTheDockTurnsFortyToItsSide)
{
    for (int partnerRotation : {30, -30}) {
        SCOPED_TRACE(partnerRotation);
        RunsPlanWith(ePlanGetFaceToFace, 1, 50, -2);
        MeetCommands commands;
        MeetPet pet(1), partner(2);
        partner.SetDrawRect(XRect(600, 400, 680, 460));
        partner.rotation = partnerRotation;
        pet.stateOf = [](VrelSprite*) { return int(eStateContactee); };
        Start(pet, &partner);
        XPoint nosePoint;
        RunMeeting({&pet}, commands, 50, 2, [&] {
            const auto& done = commands.records[&pet];
            // Utility sprite 0 marks the nose for the walk and is then moved to the side for the
            // dock, so the nose has to be read while the walk is the third and newest command. The
            // comparison with an unset point keeps the first reading.
            if (done.size() == 3 && nosePoint == XPoint()) nosePoint = pet.GetUtilitySprite(0)->GetDrawPoint();
            return done.size() >= 4;
        });
        ASSERT_EQ(commands.records[&pet].size(), 4u);
        // The offset of 10 is turned with the partner: the point is reckoned from the nose as if
        // the partner faced forward, then projected with its rotation of 30 or -30.
        const XPoint expectedNose =
            pet.ProjectPointGivenRotation(partner.GetNosePointIfFacingForward(), partnerRotation, XPoint(0, 10), false);
        EXPECT_EQ(nosePoint, expectedNose);
        const PetPerception::Docking& d = pet.Perception().docking;
        EXPECT_EQ(d.marker, partnerRotation > 0 ? 40 : -40);
        EXPECT_EQ(d.mode, 3);
        const XPoint side = partner.GetBallPoint(partner.MapFromUBall(UBall(16)));
        // The shift is 15 sideways at the same height: for rotation 30 the marker stands at the
        // side ball's x plus 15, for -30 at x minus 15.
        EXPECT_EQ(pet.GetUtilitySprite(0)->GetDrawPoint(),
                  XPoint(side.x + (partnerRotation > 0 ? 15 : -15), side.y));
    }
}

// Both ways of losing the partner are tried in the middle of the walk, and one more frame must be
// enough to end the plan.
TEST_F(FaceToFacePlanTest, APartnerTakenUpOrGoneEndsTheMeetingAtTheNextTick)
{
    for (bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "the partner is gone" : "the user picks the partner up");
        RunsPlanWith(ePlanGetFaceToFace, 1, 50, 50);
        MeetCommands commands;
        // Thirty frames keep the walk unfinished at the moment the partner is lost, so the plan
        // can't have moved on by itself.
        commands.Script("Loco", {30, ePlanStepSucceeded});
        MeetPet pet(1);
        // Kept on the heap so that the test can destroy it while the goal still has it as a
        // target.
        auto partner = std::make_unique<MeetPet>(2);
        Start(pet, partner.get());
        RunMeeting({&pet}, commands, 3, 2);
        ASSERT_EQ(pet.Goals().GetGoal(0).kind, eGoalIdleWithPet);
        if (gone) partner.reset();
        else pet.held.insert(partner.get());
        // Frames 2 to 4 have been stepped, so this is frame 5 alone. The record list must still
        // hold just the first walk, which shows that no later step was begun.
        RunMeeting({&pet}, commands, 1, 5);
        EXPECT_EQ(ended, eGoalPlanFailed);
        EXPECT_EQ(commands.records[&pet], std::vector<std::string>{"Loco(Cy)"});
    }
}

// The first parameter 0 makes this pet the answering one. The rows vary where it stands, the
// contact kind and the placement, and compare the heading it turns to: contact kind 2 at the right
// edge gets the ordinary heading in place of 64.
TEST_F(FaceToFacePlanTest, TheAnsweringPetTurnsAwayFromANearEdgeUnlessToldNotTo)
{
    struct Row {
        const char* what;
        XRect where;
        int contactKind;
        int sidePlacement;
        int heading; // 999: towards the partner's side as the angle between them says
    } const rows[] = {
        {"near the right edge", XRect(950, 400, 1000, 460), 50, 50, 64},
        {"near the left edge", XRect(20, 400, 90, 460), 50, 50, -64},
        {"near the right edge with contact kind 2", XRect(950, 400, 1000, 460), 2, 50, 999},
        {"in the middle", XRect(500, 400, 580, 460), 50, 50, 999},
        {"beside the partner, left half", XRect(300, 400, 380, 460), 50, -2, -32},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        RunsPlanWith(ePlanGetFaceToFace, 0, r.contactKind, r.sidePlacement);
        MeetCommands commands;
        MeetPet pet(1), partner(2);
        pet.SetDrawRect(r.where);
        partner.SetDrawRect(XRect(200, 300, 280, 360));
        // For 999 the expected heading comes from the same angle function the pet offers, plus 128
        // and normalised, because it depends on where both rectangles lie.
        const int heading =
            r.heading == 999 ? NormalizeAngleFunc(pet.GetAngleBetweenSprites2(&pet, &partner) + 128) : r.heading;
        // Facing well away from the heading, so the turn is made.
        pet.rotation = NormalizeAngleFunc(heading + 100);
        Start(pet, &partner);
        RunMeeting({&pet}, commands, 4, 2);
        // Has to be fatal, since the next lines read the first two records by index.
        ASSERT_GE(commands.records[&pet].size(), 2u);
        EXPECT_EQ(commands.records[&pet][0], "Loco(Cy)");
        EXPECT_EQ(commands.records[&pet][1], "BounceToRotation(-)");
        EXPECT_EQ(pet.Perception().rotationTarget, heading);
    }
}

// The turn is tried again while it fails, for eleven seconds of the turning step in all (a retry of the same step
// keeps its clock), then the plan fails; a pet already within 24 of its heading does not turn at all.
TEST_F(FaceToFacePlanTest, AFailingTurnIsRetriedForElevenSecondsInAllAndANearHeadingIsNotTurnedTo)
{
    struct Row {
        const char* what;
        int offHeading;
        int turnFrames;
        int leastTurns, mostTurns;
        // With 220 updates of the step and ten frames a turn there is room for at most 22 turns;
        // with turns of one frame the upper bound is 221. The last row sits exactly on the limit,
        // so it proves that 24 itself still counts as near.
        GoalStatus ended;
    } const rows[] = {
        {"every turn fails after ten frames", 100, 10, 19, 22, eGoalPlanFailed},
        {"every turn fails at once", 100, 1, 50, 221, eGoalPlanFailed},
        {"24 off the heading: straight to the contact", 24, 10, 0, 0, eGoalPlanSucceeded},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        RunsPlanWith(ePlanGetFaceToFace, 0, 50, -1);
        MeetCommands commands;
        commands.Script("BounceToRotation", {r.turnFrames, ePlanStepFailed});
        // Lets the contact after the turn end well within two frames, which the third row needs in
        // order to reach success.
        commands.Script("Contactee", {2, ePlanStepSucceeded});
        MeetPet pet(1), partner(2);
        pet.SetDrawRect(XRect(500, 400, 580, 460));
        partner.SetDrawRect(XRect(200, 300, 280, 360));
        const int heading = NormalizeAngleFunc(pet.GetAngleBetweenSprites2(&pet, &partner) + 128);
        pet.rotation = NormalizeAngleFunc(heading + r.offHeading);
        Start(pet, &partner);
        const int frames = RunMeeting({&pet}, commands, 1000, 2, [&] { return pet.Goals().GetGoal(0).kind == -1; });
        const int turns = Count(commands.records[&pet], "BounceToRotation(-)");
        EXPECT_GE(turns, r.leastTurns);
        EXPECT_LE(turns, r.mostTurns);
        EXPECT_EQ(ended, r.ended);
        // Eleven seconds are 220 updates of the step, far short of the step watchdog.
        if (r.ended == eGoalPlanFailed) { EXPECT_LT(frames, 260); }
    }
}

// The contact is scripted to last 100 frames while only 20 are stepped, so a failure can come only
// from the plan giving up on the partner and not from the contact running out.
TEST_F(FaceToFacePlanTest, TheAnsweringPetStandsContactedAndGivesUpOnAPartnerThatLeftThePlan)
{
    RunsPlanWith(ePlanGetFaceToFace, 0, 50, -1);
    MeetCommands commands;
    commands.Script("Contactee", {100, ePlanStepSucceeded});
    MeetPet pet(1), partner(2);
    partner.SetDrawRect(XRect(200, 300, 280, 360));
    // Knowing the partner decides which action the contact is given, which the check for 266 below
    // relies on.
    pet.Know(partner, 1);
    Start(pet, &partner);
    // The partner runs no meeting at all: the contact is given up after more than five ticks.
    RunMeeting({&pet}, commands, 20, 2, [&] { return pet.Goals().GetGoal(0).kind == -1; });
    ASSERT_FALSE(commands.records[&pet].empty());
    EXPECT_EQ(commands.records[&pet].front(), "Loco(Cy)");
    EXPECT_EQ(commands.records[&pet].back(), "Contactee(Cy)");
    EXPECT_EQ(pet.Perception().action, 266) << "a known pet liked well enough";
    EXPECT_EQ(ended, eGoalPlanFailed);
}

// The plan's parameters are the action, a flag and whether to make room. The actions 99999 and
// 100000 lie on the two sides of the border between neutral and species actions, and the species
// value picks dog for 1 and cat for 0.
TEST_F(FaceToFacePlanTest, TheOneActionPlanPlaysNeutralOrSpeciesActionsAndMakesRoomWhenAsked)
{
    struct Row {
        const char* what;
        int action, flag, makeRoom, species;
        MeetCommands::Outcome act;
        std::vector<std::string> commands;
        GoalStatus ended;
    } const rows[] = {
        {"99999 is a neutral action", 99999, 0, 0, 1, {}, {"Act(99999)"}, eGoalPlanSucceeded},
        {"100000 is the dog's own", 100000, 0, 0, 1, {}, {"DogAct(100000)"}, eGoalPlanSucceeded},
        {"100000 is the cat's own", 100000, 0, 0, 0, {}, {"CatAct(100000)"}, eGoalPlanSucceeded},
        {"room made first", 398, 1, 1, 1, {}, {"GimmeSpace(-)", "Act(398)"}, eGoalPlanSucceeded},
        {"an action that fails", 390, 0, 0, 1, {1, ePlanStepFailed}, {"Act(390)"}, eGoalPlanFailed},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        RunsPlanWith(ePlanMetascript, r.action, r.flag, r.makeRoom);
        MeetCommands commands;
        commands.Script("Act", r.act);
        MeetPet pet(1);
        pet.SetAdjValue(eAdjChrz, r.species);
        Start(pet, nullptr);
        RunMeeting({&pet}, commands, 20, 2, [&] { return pet.Goals().GetGoal(0).kind == -1; });
        EXPECT_EQ(commands.records[&pet], r.commands);
        EXPECT_EQ(ended, r.ended);
        // The flag parameter reaches the pet's perception as a plain yes or no, also when the
        // action itself fails.
        EXPECT_EQ(pet.Perception().commandFlag, r.flag != 0);
    }
}

// The cursor's count of still frames steers the plan: at 500 the pet goes on moping, at 3 it stops
// and turns to the user. One cursor serves both rotations, so the count is set back to 500 at the
// start of each.
TEST_F(FaceToFacePlanTest, ALonelyPetMopesUntilTheHandMovesAndThenGreetsTheUser)
{
    CursorSprite cursor;
    cursor.InitCursorSprite(900);
    for (int rotation : {0, 100}) {
        SCOPED_TRACE(rotation);
        RunsPlanWith(ePlanLonely, -1, -1, -1);
        MeetCommands commands;
        // At five frames an action, the twelve frames stepped first are enough to begin the third
        // 502 but not a fourth.
        commands.Script("Act", {5, ePlanStepSucceeded});
        MeetPet pet(1);
        pet.rotation = rotation;
        cursor.mStillFrames = 500;
        Start(pet, nullptr);
        RunMeeting({&pet}, commands, 12, 2);
        // Within 24 of the front the turn is skipped.
        std::vector<std::string> moping = {"Act(502)", "Act(502)", "Act(502)"};
        if (rotation != 0) moping.insert(moping.begin(), "BounceToRotation(-)");
        EXPECT_EQ(commands.records[&pet], moping);
        cursor.mStillFrames = 3;
        // Goes on at frame 14, since the first call stepped 2 to 13; the frame numbers must run on
        // without a gap or a repeat.
        RunMeeting({&pet}, commands, 10, 14, [&] { return pet.Goals().GetGoal(0).kind == -1; });
        EXPECT_EQ(commands.records[&pet].back(), "Act(505)");
        EXPECT_EQ(pet.Perception().target.get(), static_cast<VrelSprite*>(&cursor));
        EXPECT_EQ(ended, eGoalPlanSucceeded);
    }
}

// No frame is stepped here: adding the goal runs it, the plan fails and the goal finishes, all
// inside Start. So the slot is already empty when it is checked.
TEST_F(FaceToFacePlanTest, LeaningOnALedgeHasNoStepsAndFailsAtOnce)
{
    RunsPlanWith(ePlanLeanOnLedge, -1, -1, -1);
    MeetCommands commands;
    MeetPet pet(1);
    Start(pet, nullptr);
    EXPECT_EQ(ended, eGoalPlanFailed);
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
    EXPECT_TRUE(commands.records[&pet].empty());
}

// The single record shows that the plan has no second step, and the action number is left in the
// perception by the look.
TEST_F(FaceToFacePlanTest, LookingAroundAtTheToysIsOneLookThenDone)
{
    RunsPlanWith(ePlanLookAroundAtToys, -1, -1, -1);
    MeetCommands commands;
    MeetPet pet(1);
    Start(pet, nullptr);
    RunMeeting({&pet}, commands, 5, 2, [&] { return pet.Goals().GetGoal(0).kind == -1; });
    EXPECT_EQ(commands.records[&pet], std::vector<std::string>{"LookAroundAtToys(-)"});
    EXPECT_EQ(pet.Perception().action, 1);
    EXPECT_EQ(ended, eGoalPlanSucceeded);
}

} // namespace
} // namespace behaviourtest
