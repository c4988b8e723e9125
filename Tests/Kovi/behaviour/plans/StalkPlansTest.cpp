// The predator's plans stepped in the harness: a stalk that starts with the catch in the mouth, a missed pounce,
// a creep that never gets there, a dangled toy let go, and a theft whose dock keeps failing.
#include "../PlanHarness.h"

#include "Kovi/behaviour/plans/StalkPlans.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/CursorSprite.h"

#include <algorithm>

namespace behaviourtest {
namespace {

class StalkPlansHunter : public GoalPet {
public:
    explicit StalkPlansHunter(int16_t id = 7, int kind = 0) : GoalPet(id)
    {
        InitPetSprite_SetUtilitySprites();
        SetAdjValue(eAdjChrz, kind);
    }
    bool AmIAttachedToSprite1(VrelSprite* sprite) const override { return sprite && sprite == holding; }
    bool IsSpriteBeingHeldByCursor1(VrelSprite* sprite) const override { return sprite && sprite == inHand; }
    bool IsLocomotionTargetReached(VrelSprite*) override { return false; }
    int GetDistanceToSprite1(VrelSprite*) const override { return 1000; }

    VrelSprite* holding = nullptr;
    VrelSprite* inHand = nullptr;
};

class StalkPlansTest : public GoalTest, protected PlanRunner {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        cursor.InitCursorSprite(900);
    }
    void RunPlan(StalkPlansHunter& pet, int plan, VrelSprite* target1, VrelSprite* target2, int frames = 400,
                 std::function<void(int)> each = {})
    {
        RunPlanOn(pet, plan, target1, target2, {-1, -1, -1}, frames, {}, each);
    }
    // Commands are counted by their start.
    long Count(StalkPlansHunter& pet, const std::string& prefix) { return CountPrefix(pet, prefix); }
    void TearDown() override
    {
        commands.reset();
        GoalTest::TearDown();
    }

    CursorSprite cursor;
};

TEST_F(StalkPlansTest, ACatchAlreadyInTheMouthIsCarriedOffWithoutAHunt)
{
    StalkPlansHunter cat;
    GoalToy mouse(300, "mouse");
    cat.holding = &mouse;
    cat.mAttachBall = cat.MapFromUBall(UBall(3));
    RunPlan(cat, ePlanStalkAttackSprite, &mouse, nullptr);
    ASSERT_FALSE(Said(cat).empty());
    EXPECT_EQ(Said(cat)[0].rfind("Loco(", 0), 0u) << Said(cat)[0];
    EXPECT_EQ(Count(cat, "CatStalk"), 0);
    EXPECT_EQ(Count(cat, "Pounc"), 0);
    EXPECT_EQ(ended, eGoalPlanSucceeded);
}

TEST_F(StalkPlansTest, AMissedPounceEndsTheStalkOfATiredCat)
{
    StalkPlansHunter cat;
    GoalToy toy(300, "toy");
    PetSprite::SetPetBiorhythm3(&cat, PetBiorhythm(0), 40);
    scripts["Pouncing"] = {1, ePlanStepFailed};
    RunPlan(cat, ePlanStalkAttackSprite, &toy, nullptr);
    EXPECT_EQ(ended, eGoalPlanFailed);
    EXPECT_EQ(Count(cat, "Pouncing"), 1);
}

// Prey that never comes within pounce reach (another pet walking off, a sprite outside the play area) keeps the
// creep going: the stalk gives up after its time, well before the step limit every plan has.
TEST_F(StalkPlansTest, ACreepThatNeverReachesItsPreyIsGivenUp)
{
    constexpr int kFps = 20;
    StalkPlansHunter cat, dog(8, 1);
    scripts["CatStalking"] = {Plan::kStepTickLimit * 2, ePlanStepSucceeded};
    RunPlan(cat, ePlanStalkAttackSprite, &dog, nullptr, Plan::kStepTickLimit + 100);
    EXPECT_EQ(ended, eGoalPlanFailed);
    EXPECT_EQ(Count(cat, "CatStalking"), 1);
    EXPECT_EQ(Count(cat, "Pouncing"), 0);
    EXPECT_GE(took, PlanStalkAttackSprite::kMostStalkSeconds * kFps);
    // The walk to a corner first may take a few frames.
    EXPECT_LE(took, (PlanStalkAttackSprite::kMostStalkSeconds + 2) * kFps);
}

TEST_F(StalkPlansTest, ASnagEndsWhenTheUserLetsTheToyGo)
{
    StalkPlansHunter cat;
    GoalToy toy(300, "toy");
    cat.inHand = &toy;
    scripts["Loco"] = {50, ePlanStepSucceeded};
    RunPlan(cat, ePlanSnagHangFromSprite, &toy, nullptr, 400, [&](int frame) {
        if (frame == 10) cat.inHand = nullptr;
    });
    EXPECT_EQ(ended, eGoalPlanFailed);
    EXPECT_EQ(Count(cat, "SnagPouncing"), 0);
}

TEST_F(StalkPlansTest, ATheftWhoseDockKeepsFailingIsGivenUpAfterFiveDocks)
{
    StalkPlansHunter dog(7, 1), holder(8, 1);
    GoalToy bone(300, "bone");
    scripts["Dock"] = {1, ePlanStepFailed};
    RunPlan(dog, ePlanStealToy, &bone, &holder, 2000);
    EXPECT_EQ(ended, eGoalPlanFailed);
    EXPECT_EQ(Count(dog, "Dock"), PlanStealToy::kMostDocks);
    EXPECT_TRUE(Traced("toy theft given up after 5 docks"));
}

} // namespace
} // namespace behaviourtest
