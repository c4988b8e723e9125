// The hand and carrying plans stepped in the harness: acting neglected (turning round only when facing away,
// ending as soon as the neglect is gone), showing the hand affection (a moving hand, failing nuzzles, the time
// limit), bringing a toy back in shame and carrying something where it goes.
#include "../MeetingTestSupport.h"

#include "Kovi/behaviour/plans/CursorPlans.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/world/CursorSprite.h"

#include <algorithm>

namespace behaviourtest {
namespace {

// Answers the plan's questions about the world from plain fields, so a test can move the hand or
// put a toy away between two frames by setting a field.
class CursorPlansHandPet : public MeetPet {
public:
    explicit CursorPlansHandPet(int16_t id = 1) : MeetPet(id) {}
    bool IsSpriteInContainer1(VrelSprite* sprite) const override { return boxed.count(sprite) != 0; }
    ScriptSprite* GetControlSprite() override { return holding; }
    // The null test matters because holding starts null: without it, a pet with an empty mouth
    // would count as attached to a null sprite.
    bool AmIAttachedToSprite1(VrelSprite* sprite) const override { return sprite && sprite == holding; }
    // Only the hand's position is replaced; other sprites keep the base answer. hand is null until
    // RunPlan sets it, so the null test keeps a null sprite from matching it.
    XPoint GetSpriteLocation1(VrelSprite* sprite) override
    {
        return sprite && sprite == hand ? handAt : MeetPet::GetSpriteLocation1(sprite);
    }
    // Only the pet's own rotation follows facing; any other sprite reads as 0.
    int GetSpriteRotation1(VrelSprite* sprite) const override { return sprite == this ? facing : 0; }
    // The toy is in the mouth as the pick-up reports.
    bool PickUpSprite4(VrelSprite* sprite, UAction action, VrelSprite* from, bool flag) override
    {
        // Set before the base call, so that GetControlSprite and AmIAttachedToSprite1 already
        // report the sprite as held while the base class handles the pick-up.
        holding = sprite;
        return MeetPet::PickUpSprite4(sprite, action, from, flag);
    }

    std::set<const VrelSprite*> boxed;
    VrelSprite* holding = nullptr;
    VrelSprite* hand = nullptr;
    XPoint handAt{500, 300};
    int facing = 0;
};

class CursorPlansTest : public MeetingTest {
protected:
    void SetUp() override
    {
        MeetingTest::SetUp();
        cursor.InitCursorSprite(900);
        // The recorded commands carry the target's name, so this one-letter name is what makes a
        // walk to the hand read "Loco(H)" in the expected lists.
        cursor.GetLoadInfo().name[0] = 'H';
        cursor.GetLoadInfo().name[1] = '\0';
    }
    void TearDown() override
    {
        commands.reset();
        MeetingTest::TearDown();
    }
    // Goal 44 stood in by a goal that runs the plan; `during` is called after every frame with its number.
    int RunPlan(CursorPlansHandPet& pet, int plan, VrelSprite* t1, VrelSprite* t2, int p1 = 0, int frames = 3000,
                const std::function<void(int)>& during = {})
    {
        // Reset to a status that is neither success nor failure, so a run cut off by its frame
        // limit cannot pass on the result of the run before it.
        ended = eGoalNew;
        commands.reset();
        commands = std::make_unique<MeetCommands>();
        commands->contactUntilPairPlays = false;
        // Each run gets a fresh MeetCommands, so the outcomes are copied in again here. A test
        // must fill scripts before RunPlan, and an entry stays in force for later runs until it is
        // cleared or overwritten.
        for (const auto& [command, outcome] : scripts) commands->Script(command, outcome);
        // The goal is called twice in a normal run: with status eGoalNew it only fills in the
        // plan, and when the plan is over it comes back with the plan's result, which is kept in
        // ended before the goal finishes itself.
        InstallGoal(eGoalIdleWithPet, [this, plan, p1](CharacterSprite&, GoalToken& token) {
            if (token.status == eGoalNew) {
                token.plan.kind = plan;
                token.plan.parameters[0] = p1;
            } else {
                ended = token.status;
                token.status = eGoalFinished;
            }
        });
        pet.hand = &cursor;
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(1);
        pet.Goals().AddGoal(GoalToken(eGoalIdleWithPet, 80, t1, t2, -1, -1, -1));
        int frame = 0;
        // Stops early once the pet has no goal left, which shows as kind -1 at index 0. The
        // counter is raised before during is called, so the first frame seen there is 1.
        return RunMeeting({&pet}, *commands, frames, 2, [&] {
            if (during) during(++frame);
            return pet.Goals().GetGoal(0).kind == -1;
        });
    }
    // The reference points into commands, which the next RunPlan replaces, so read it before
    // running another plan.
    std::vector<std::string>& Said(CursorPlansHandPet& pet) { return commands->records[&pet]; }

    CursorSprite cursor;
    std::unique_ptr<MeetCommands> commands;
    std::map<std::string, MeetCommands::Outcome> scripts;
    int ended = eGoalNew;
};

constexpr int kUpdatesPerSecond = 20;

TEST_F(CursorPlansTest, ANeglectedPetTurnsToTheUserOnlyWhenFacingAway)
{
    // The limit lies between 95 and 96 on either side: 95 and -95 still count as facing the user,
    // while 96 and -128 need a turn first.
    struct Row {
        int facing;
        bool turns;
    } const rows[] = {{0, false}, {95, false}, {-95, false}, {96, true}, {-128, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.facing);
        CursorPlansHandPet pet;
        pet.facing = r.facing;
        RunPlan(pet, ePlanActNeglected, &cursor, &cursor);
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        const std::vector<std::string>& said = Said(pet);
        ASSERT_EQ(said.size(), r.turns ? 2u : 1u);
        if (r.turns) {
            // Either of two turning actions may be played, so the test accepts both and does not
            // depend on which one comes up.
            EXPECT_TRUE(said[0] == "Act(66)" || said[0] == "Act(67)") << said[0];
        }
        EXPECT_EQ(said.back(), "Act(501)");
    }
}

TEST_F(CursorPlansTest, ANeglectedPetWhoseNeglectFallsBelowItsLimitStopsAtOnceWithItsReward)
{
    // A long action, so that a run ending in under 10 frames can only mean the plan broke off
    // without waiting for it.
    scripts["Act"] = {200, ePlanStepSucceeded};
    for (const bool over : {true, false}) {
        SCOPED_TRACE(over ? "neglect below the limit" : "still neglected");
        CursorPlansHandPet pet;
        pet.facing = 128;
        // The limit of 50 lies between the two values tried: 40 is below it and ends the plan, 60
        // is above it and lets the plan run on.
        pet.record.header[KoviInfoPOD::kPlayNeglectLimit] = 50;
        PetSprite::SetPetBiorhythm3(&pet, PetBiorhythm(7), over ? 40 : 60);
        const int frames = RunPlan(pet, ePlanActNeglected, &cursor, &cursor);
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        // With facing at 128 both pets begin with a turn. The one whose neglect is gone stops
        // there with one command; the other goes on to the neglected action and has two.
        EXPECT_EQ(Said(pet).size(), over ? 1u : 2u);
        if (over) {
            EXPECT_LT(frames, 10);
        }
    }
}

TEST_F(CursorPlansTest, AHandThatMovesAwayGetsTheGoodbyeAndTheAffectionEnds)
{
    scripts["Loco"] = {5, ePlanStepSucceeded};
    scripts["Dock"] = {30, ePlanStepSucceeded};
    CursorPlansHandPet pet;
    RunPlan(pet, ePlanAffectionToCursor, &cursor, nullptr, 0, 3000, [&](int frame) {
        // The short walk is over by now and the longer dock is still running, so the move
        // interrupts the dock. The hand jumps 200 across and 100 up from its start at (500, 300).
        if (frame == 15) pet.handAt = XPoint(700, 200);
    });
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    const std::vector<std::string> expected = {"Loco(H)", "Dock(H,-1)", "Act(385)"};
    EXPECT_EQ(Said(pet), expected);
}

TEST_F(CursorPlansTest, TheAffectionPlaysForTheHandAtMostTwiceThenCloses)
{
    scripts["Loco"] = {5, ePlanStepSucceeded};
    scripts["Act"] = {5, ePlanStepSucceeded};
    CursorPlansHandPet pet;
    RunPlan(pet, ePlanAffectionToCursor, &cursor, nullptr);
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    const std::vector<std::string>& said = Said(pet);
    ASSERT_GE(said.size(), 3u);
    EXPECT_EQ(said.back(), "Act(479)");
    // Counted over the whole list, because other actions may come between two plays of 384.
    EXPECT_LE(std::count(said.begin(), said.end(), "Act(384)"), 2);
}

TEST_F(CursorPlansTest, NuzzlesThatKeepFailingAreTriedFiveTimesMoreAndTheAffectionNeverLasts31Seconds)
{
    {
        SCOPED_TRACE("failing nuzzles");
        scripts["Loco"] = {2, ePlanStepSucceeded};
        scripts["Dock"] = {1, ePlanStepFailed};
        CursorPlansHandPet pet;
        RunPlan(pet, ePlanAffectionToCursor, &cursor, nullptr);
        EXPECT_EQ(ended, eGoalPlanFailed);
        // One first try and five more make six docks before the plan fails.
        EXPECT_EQ(std::count(Said(pet).begin(), Said(pet).end(), "Dock(H,-1)"), 6);
    }
    {
        SCOPED_TRACE("a walk that never arrives");
        // Drops the failing dock of the first block, so that only the endless walk can make this
        // plan fail.
        scripts.clear();
        scripts["Loco"] = {5000, ePlanStepSucceeded};
        CursorPlansHandPet pet;
        const int frames = RunPlan(pet, ePlanAffectionToCursor, &cursor, nullptr);
        EXPECT_EQ(ended, eGoalPlanFailed);
        // 31 * 20 + 2 = 622 frames, far below the run's own limit of 3000. The failed status shows
        // that the plan gave up by itself, since a run that was merely cut off would leave ended
        // at eGoalNew.
        EXPECT_LE(frames, 31 * kUpdatesPerSecond + 2);
    }
}

TEST_F(CursorPlansTest, AShameToyPutAwayOnTheWayFailsAndADroppedOneResumesAtTheAshamedLook)
{
    GoalToy toy(300, "toy");
    {
        SCOPED_TRACE("put away");
        scripts["Loco"] = {40, ePlanStepSucceeded};
        CursorPlansHandPet pet;
        pet.holding = &toy;
        RunPlan(pet, ePlanBringToyInShame, &toy, nullptr, 0, 3000, [&](int frame) {
            // Frame 10 falls within the walk, which is scripted to last 40, so the toy vanishes
            // before the pet reaches the hand and no drop may follow.
            if (frame == 10) pet.boxed.insert(&toy);
        });
        EXPECT_EQ(ended, eGoalPlanFailed);
        EXPECT_EQ(Said(pet), std::vector<std::string>{"Loco(H)"});
    }
    {
        SCOPED_TRACE("brought back");
        scripts["Loco"] = {5, ePlanStepSucceeded};
        scripts["DropSprite"] = {5, ePlanStepSucceeded};
        CursorPlansHandPet pet;
        pet.holding = &toy;
        // A value that no step index uses, so the check below also fails if step 1 was never seen.
        int resumeAfterDrop = -2;
        RunPlan(pet, ePlanBringToyInShame, &toy, nullptr, 0, 3000, [&](int) {
            const GoalToken& top = pet.Goals().GetGoal(0);
            // A step takes four indices, one for each phase, so indices 4 to 7 belong to step 1
            // and 8 = 2 * 4 + 0 is the first phase of step 2. The last value seen during step 1 is
            // the one kept.
            if (top.kind != -1 && top.plan.stepIndex / 4 == 1) resumeAfterDrop = top.plan.goToStep;
        });
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        EXPECT_EQ(resumeAfterDrop, 8) << "step 2's enter phase";
        ASSERT_EQ(Said(pet).size(), 3u);
        EXPECT_EQ(Said(pet)[2], "Act(500)");
    }
}

TEST_F(CursorPlansTest, ACarriedObjectIsTakenStraightToItsPlaceAndWatchedThere)
{
    GoalToy toy(300, "toy"), place(301, "place");
    scripts["Loco"] = {5, ePlanStepSucceeded};
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "already in the mouth" : "picked up first");
        CursorPlansHandPet pet;
        if (held) pet.holding = &toy;
        // The carried object is the first target and its destination the second; swapping them
        // would send the pet to the toy.
        RunPlan(pet, ePlanBringSpriteToSprite, &toy, &place, 1);
        const std::vector<std::string>& said = Said(pet);
        EXPECT_EQ(ended, eGoalPlanSucceeded) << testing::PrintToString(said);
        ASSERT_FALSE(said.empty());
        if (held) {
            EXPECT_EQ(said.front(), "Loco(place)");
        } else {
            // Only the start of the command is compared, since its arguments follow in brackets.
            EXPECT_EQ(said.front().rfind("PickUp", 0), 0u);
        }
        EXPECT_EQ(said.back(), "Act(1)") << "the watch at the place";
    }
}

} // namespace
} // namespace behaviourtest
