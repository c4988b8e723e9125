// A dog walks to a bowl or a toy left lying at the room's edge (a dog carried its bowl there and dropped it): the
// walk ends within its reach of the toy, or of the nearest point where a dog stands wholly in the room. Walking
// right up to a toy at the front edge would leave the dog half out of the room, where its walk never ends: it
// went on walking at the bowl for minutes and never ate again.
#include "WalkTestSupport.h"

#include "Kovi/behaviour/plans/SwitchPlans.h"
#include "Kovi/pet/KoviInternals.h"

#include <algorithm>
#include <string>

namespace walktest {
namespace {

using WalkToTheEdgeTest = WalkTest;

// The toy swap with the new toy handed over by the test, put in the dog's mouth as the catalogue's would be.
class SwapWithToy : public PlanSwitchSprite {
public:
    Plan* Clone() const override { return new SwapWithToy(*this); }
    VrelSprite* GetNewToy(CharacterSprite& character) const override
    {
        auto& pet = dynamic_cast<PetSprite&>(character);
        pet.AttachSprite(newToy, pet.MapFromUBall(UBall(3)), 0, -1, nullptr, true, eStackModePlain);
        swappedFrom = pet.GetSpriteLocation1(nullptr);
        swapped = true;
        return newToy;
    }
    static inline VrelSprite* newToy = nullptr;
    static inline XPoint swappedFrom;
    static inline bool swapped = false;
};

// Picks up the toy it is given, as the swap goal's pick-up does, runs the swap and keeps how the plan ended.
class SwapGoal : public Goal {
public:
    SwapGoal() : Goal(30002, "TestSwapGoal", true, scenariotest::kTestOwnerTag) {}
    Goal* Clone() const override { return new SwapGoal(*this); }
    void Execute(CharacterSprite& character, GoalToken& token) override
    {
        if (token.status == eGoalNew) {
            auto& pet = dynamic_cast<PetSprite&>(character);
            pet.AttachSprite(token.target1.get(), pet.MapFromUBall(UBall(3)), 0, -1, nullptr, true, eStackModePlain);
            token.plan.kind = ePlanSwitchSprite;
            token.status = eGoalRunning;
        } else if (token.status == eGoalPlanSucceeded || token.status == eGoalPlanFailed) {
            ended = token.status;
            token.status = eGoalFinished;
        }
    }
    static inline int ended = -1;
};

TEST_F(WalkToTheEdgeTest, TheWalkToAToyLyingAtTheEdgeEndsWithTheDogInTheRoomAndWithinReach)
{
    area->horizon = 300;
    const XRect play = Get_ShlGlobals()->mShlRect;
    const int middleX = (play.left + play.right) / 2;
    struct Place {
        const char* name;
        XPoint toy; // the toy's draw point: its bottom middle
        XPoint start;
    };
    const Place places[] = {
        {"front edge", {middleX, play.bottom - 1}, {middleX - 200, play.bottom - 150}},
        {"front left corner", {play.left + 9, play.bottom - 1}, {play.left + 250, play.bottom - 150}},
        {"front right corner", {play.right - 10, play.bottom - 1}, {play.right - 250, play.bottom - 150}},
        {"left edge", {play.left + 9, play.bottom - 120}, {play.left + 250, play.bottom - 150}},
        {"right edge", {play.right - 10, play.bottom - 120}, {play.right - 250, play.bottom - 150}},
        {"open floor", {middleX + 150, play.bottom - 150}, {middleX - 150, play.bottom - 150}},
    };
    constexpr int kReach = 64;
    int16_t toyID = 600;
    for (const Place& place : places) {
        for (const int facing : {64, -64}) {
            SCOPED_TRACE(std::string(place.name) + (facing > 0 ? ", facing left" : ", facing right"));
            platform::GlobalRandom().Seed(5);
            trace.clear();
            WalkDog& dog = MakeGrownDog(place.start, facing);
            VrelSprite& toy = MakeToy(toyID++, place.toy);
            bool arrived = false;
            Drive(dog, {[&toy](PetSprite& p) {
                            p.ResetLocomoteVariables0();
                            p.Perception().locomotion.mode = 1;
                            p.Perception().locomotion.distance = kReach;
                            p.LocomoteToSprite1(&toy);
                        },
                        [&arrived](PetSprite&) { arrived = true; }});
            const int took = RunUntil([&] { return arrived; }, 600);
            EXPECT_LT(took, 600) << "the walk never ended\n" << TraceText();

            const XRect body = dog.GetDrawRect();
            EXPECT_TRUE(body.left >= play.left && body.right <= play.right && body.bottom <= play.bottom)
                << "the dog wholly in view: " << body.left << "," << body.top << " - " << body.right << ","
                << body.bottom;
            // Within reach of the toy, or of the nearest point to it no nearer the edge than half the dog's body.
            const int halfWidth = dog.GetInternals().edgeMarginX / 2, halfHeight = dog.GetInternals().edgeMarginY / 2;
            XPoint end = place.toy;
            end.x = std::clamp(end.x, play.left + halfWidth, play.right - halfWidth - 1);
            end.y = std::clamp(end.y, play.top + halfHeight, play.bottom - halfHeight - 1);
            const XPoint at = dog.GetDrawPoint();
            const int gap = CharacterSprite::GetRoundedDistance(at, end) - body.Width() / 2;
            EXPECT_LE(gap, kReach) << "ended at " << at.x << "," << at.y << " for " << end.x << "," << end.y;

            dog.GetGoalManager()->DeleteAllGoalsBeyondIndex(-1, true);
            area->RemVrel(toy);
            toys.clear();
            scenariotest::RemovePet(dog);
            pets.clear();
            KoviInfo::s_AdoptedPetLoadInfo.Free();
            KoviInfo::s_AdoptedPetKoviInfo.Free();
        }
    }
}

// The dog carries a toy off the side of the stage to swap it out of sight. Its gait stops once the point beyond
// the edge lies before it, its middle already past the edge: that is where the walk off ends. It stood there
// walking on the spot for good, as the walk waited for it to stand well inside the stage.
TEST_F(WalkToTheEdgeTest, ADogCarryingAToyOffTheStageArrivesBeyondTheEdgeSwapsItAndComesBack)
{
    area->horizon = 300;
    Plan* const switchPlan = SBehaviorRegistry::ReplacePlan(SwapWithToy(), ePlanSwitchSprite);
    struct Restore {
        Plan* plan;
        ~Restore()
        {
            delete SBehaviorRegistry::ReplacePlan(*plan, ePlanSwitchSprite);
            delete plan;
        }
    } restore{switchPlan};
    const int swapGoal = SBehaviorRegistry::RegisterGoal(SwapGoal(), nullptr);
    const XRect play = Get_ShlGlobals()->mShlRect;
    platform::GlobalRandom().Seed(5);
    WalkDog& dog = MakeGrownDog(XPoint(play.right - 300, 500), -64);
    dog.quiet = true;
    VrelSprite& old = MakeToy(600, XPoint(play.right - 300, 500));
    VrelSprite& fresh = MakeToy(601, XPoint(100, 600));
    old.SetGrabable(true);
    fresh.SetGrabable(true);
    SwapWithToy::newToy = &fresh;
    SwapWithToy::swapped = false;
    SwapGoal::ended = -1;
    dog.GetGoalManager()->AddGoal(GoalToken(swapGoal, 90, &old, nullptr, -1, -1, -1));
    ASSERT_EQ(dog.GetControlSprite(), &old);

    // The walk off the stage (the plan's step 11) starts; a walk of a few body lengths later, well within ten
    // seconds, the toy is swapped.
    const int setOff = RunUntil([&] { return Traced("plan 97 44"); }, 600);
    ASSERT_LT(setOff, 600) << TraceText();
    const int swapped = RunUntil([&] { return SwapWithToy::swapped; }, 200);
    EXPECT_LT(swapped, 200) << "the walk off the stage never ended\n" << TraceText();
    const int middle = SwapWithToy::swappedFrom.x;
    EXPECT_TRUE(middle >= play.right || middle < play.left) << "swapped with the dog's middle at " << middle;
    const int back = RunUntil([&] { return SwapGoal::ended != -1; }, 1200);
    EXPECT_LT(back, 1200) << TraceText();
    EXPECT_EQ(SwapGoal::ended, eGoalPlanSucceeded) << TraceText();
    EXPECT_TRUE(old.GetShouldIBeDeleted());
    EXPECT_TRUE(dog.GetDrawRect().Intersects(play)) << "back on the stage";
    dog.DetachSprites(-1, 666);
}

} // namespace
} // namespace walktest
