// The gesture wait stepped in the harness: walking up and facing the user, the waiting poses, giving up after four
// waits, the treat brought to the mouth, the user walking away and the hand let go.
#include "../PlanHarness.h"

#include "Kovi/behaviour/plans/TrickPlans.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/toys/EmptySprite.h"

#include <algorithm>

namespace behaviourtest {
namespace {

// A pet whose distances, angle and choice of trick are fixed by the test. What it is told to learn
// and which gestures it is asked about are only recorded.
class WaitingPet : public GoalPet {
public:
    WaitingPet() { InitPetSprite_SetUtilitySprites(); }
    int GetSpriteRotation1(VrelSprite*) const override { return rotation; }
    VrelSprite* GetWhatThisSpriteIsHolding1(VrelSprite*) const override { return inHand; }
    int GetDistanceFromPointToSprite2(XPoint, VrelSprite*) const override { return mouthDistance; }
    int GetDistanceToSprite1(VrelSprite*) const override { return distance; }
    void LearnTrick(bool rewarded) override { learned.push_back(rewarded); }
    // Gives the same trick whatever the gesture and always reports that one was found, so a test
    // can recognise these values in the goal's parameters afterwards.
    bool GetTrickToDo(VrelSprite*, GestureType gesture, VrelSprite*, PetPlanName* plan, int* parameter,
                      int* object) override
    {
        gestures.push_back(gesture);
        *plan = PetPlanName(ePlanTrickPerformMetascript);
        *parameter = 7;
        *object = -1;
        return true;
    }

    int rotation = 0;
    VrelSprite* inHand = nullptr;
    // Far enough at first that the treat is not taken for food; a test lowers it to bring the
    // treat to the mouth.
    int mouthDistance = 500;
    int distance = 0;
    std::vector<bool> learned;
    std::vector<int> gestures;
};

class TrickPlanTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        commands = std::make_unique<ScriptedCommands>();
    }
    void TearDown() override
    {
        commands.reset();
        GoalTest::TearDown();
    }
    // Runs the wait under a small goal of its own. On its first call the goal starts the plan with
    // the given cycle, and on the next it notes how the plan ended. `each` is called once a frame
    // and may change the pet while it waits.
    void RunWait(WaitingPet& pet, int cycle, int frames, std::function<void(int)> each = {})
    {
        ended = -1;
        // A fresh seam for each pet: reports still due belong to the pets of earlier runs.
        commands.reset(); // before the new one: a seam going away unhooks whichever is set
        commands = std::make_unique<ScriptedCommands>();
        // A fresh seam knows no outcomes, so the test's scripts are given to it again.
        for (const auto& [command, outcome] : scripts) commands->Script(command, outcome);
        this->cycle = cycle;
        InstallGoal(eGoalTrainTricks, [this](CharacterSprite&, GoalToken& token) {
            if (token.status == eGoalNew) {
                token.plan.kind = ePlanTrickPreWait;
                token.plan.parameters[0] = this->cycle;
            } else {
                ended = token.status;
                // The chosen trick is handed on through the goal's parameters, so they are copied
                // before the goal is finished.
                chosen = {token.parameters[0], token.parameters[1], token.parameters[2]};
                token.status = eGoalFinished;
            }
        });
        // The treat is put in the hand unless a test chose something else. A null set before the
        // run is therefore replaced, and a test that wants an empty hand has to clear it from
        // `each`.
        pet.inHand = pet.inHand ? pet.inHand : &treat;
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(mFrame);
        pet.Goals().AddGoal(GoalToken(eGoalTrainTricks, 99, &treat, &hand, -1, -1, -1));
        int frame = 0;
        RunFrames({&pet}, *commands, frames, mFrame + 1, [&] {
            ++frame;
            if (each) each(frame);
            return pet.Goals().GetGoal(0).kind == -1;
        });
        // The clock never goes back between runs: after 200 frames from frame 2 the last is 201,
        // and the next run begins with 203.
        mFrame += uint32_t(frames) + 2;
    }
    std::vector<std::string>& Said(WaitingPet& pet) { return commands->records[&pet]; }

    std::unique_ptr<ScriptedCommands> commands;
    std::map<std::string, ScriptedCommands::Outcome> scripts;
    GoalToy treat{300, "treat"};
    GoalToy hand{301, "hand"};
    int cycle = 0;
    int ended = -1;
    std::vector<int> chosen;
    uint32_t mFrame = 1;
};

// The cycle picks the pose and decides whether giving up counts against the trick: cycle 0 teaches
// nothing, cycle 2 calls LearnTrick(false) once. In both a trick is still chosen.
TEST_F(TrickPlanTest, FourWaitsWithoutAGestureChooseATrickForNoGestureAndOnlyLaterCyclesWeaken)
{
    struct Case {
        int cycle;
        int pose;
        std::vector<bool> learned;
    } const cases[] = {{0, 528, {}}, {2, 530, {false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cycle);
        WaitingPet pet;
        RunWait(pet, c.cycle, 200);
        const std::vector<std::string>& said = Said(pet);
        const std::string pose = "Act(" + std::to_string(c.pose) + ")";
        // The pose is struck once more than the limit, so the plan gives up only when the wait
        // after the last permitted one is over too.
        EXPECT_EQ(std::count(said.begin(), said.end(), pose), PlanTrickPreWait::kMostWaits + 1);
        EXPECT_EQ(pet.gestures, (std::vector<int>{0}));
        EXPECT_EQ(pet.learned, c.learned);
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        // The parameter, the object and the plan, in that order, just as GetTrickToDo gave them.
        EXPECT_EQ(chosen, (std::vector<int>{7, -1, ePlanTrickPerformMetascript}));
    }
}

TEST_F(TrickPlanTest, APetFacingWithinFortyOfTheUserSkipsTheTurn)
{
    for (const int rotation : {0, 39, -39, 40, 90}) {
        SCOPED_TRACE(rotation);
        WaitingPet pet;
        pet.rotation = rotation;
        RunWait(pet, 0, 200);
        const std::vector<std::string>& said = Said(pet);
        ASSERT_GE(said.size(), 2u);
        EXPECT_EQ(said[0], "Loco(hand)");
        // The command after the walk tells: the pose at once means no turn. An angle of 39 either
        // way skips it, and 40 itself turns.
        const bool turned = said[1] != "Act(528)";
        EXPECT_EQ(turned, std::abs(rotation) >= PlanTrickPreWait::kFacingTolerance) << said[1];
    }
}

TEST_F(TrickPlanTest, TheTreatAtTheMouthIsEatenAndRewardsOnlyATrickThatIsCurrent)
{
    for (const int alternative : {-1, 1}) {
        SCOPED_TRACE(alternative);
        // The pose lasts 10 frames, so the treat arrives at frame 5 while the pet is still posing
        // and must break into the wait.
        scripts["Act"] = {10, ePlanStepSucceeded};
        WaitingPet pet;
        // -1 means that no trick is current, so eating the treat has nothing to strengthen and
        // LearnTrick is not called.
        pet.mTricks.alternative = alternative;
        RunWait(pet, 1, 100, [&](int frame) {
            if (frame == 5) pet.mouthDistance = 9;
        });
        const std::vector<std::string>& said = Said(pet);
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said.back().rfind("EatFromHand", 0), 0u) << said.back();
        EXPECT_EQ(pet.learned, alternative == -1 ? std::vector<bool>{} : std::vector<bool>{true});
        // Eating ends the wait before a gesture is looked up.
        EXPECT_TRUE(pet.gestures.empty());
        EXPECT_EQ(ended, eGoalPlanSucceeded);
    }
}

TEST_F(TrickPlanTest, AnEmptyHandFailsTheWaitAndATreatTakenAwayIsFollowed)
{
    scripts["Act"] = {10, ePlanStepSucceeded};
    WaitingPet pet;
    int walksAtAway = 0;
    RunWait(pet, 1, 100, [&](int frame) {
        if (frame == 5) {
            // Just past three margins: with a margin of 40 that is 121, the first distance that
            // makes the pet follow.
            pet.distance = 3 * pet.GetInternals().edgeMarginX + 1;
            walksAtAway = int(std::count(Said(pet).begin(), Said(pet).end(), "Loco(hand)"));
        }
        // The hand is near again one frame later, so the pet follows once and does not set off
        // again and again.
        if (frame == 6) pet.distance = 0;
        if (frame == 10) pet.inHand = nullptr;
    });
    EXPECT_EQ(walksAtAway, 1);
    // The walk that opens the wait and the one that follows the hand.
    EXPECT_EQ(std::count(Said(pet).begin(), Said(pet).end(), "Loco(hand)"), 2);
    EXPECT_EQ(ended, eGoalPlanFailed);
}

} // namespace
} // namespace behaviourtest
