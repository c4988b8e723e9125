// A pet getting into a basket: waiting while somebody holds it, walking up above it and jumping in, settling when
// it is in already, and giving up on a basket held too long or boxed.
#include "../MeetingTestSupport.h"

#include "Kovi/behaviour/plans/BasketPlans.h"

#include <algorithm>
#include <map>

namespace behaviourtest {
namespace {

class BasketPlansBasketPet : public MeetPet {
public:
    BasketPlansBasketPet() : MeetPet(1) {}
    bool GetIsNewborn() const override { return false; }
    bool GetIsInfant() const override { return false; }
    VrelSprite* GetSpriteHoldingSprite1(VrelSprite*) const override { return holder ? holder() : nullptr; }
    bool IsSpriteInThisContainer2(VrelSprite* sprite, VrelSprite*) const override { return sprite == this && inIt; }
    bool IsSpriteInContainer1(VrelSprite*) const override { return boxed; }

    std::function<VrelSprite*()> holder;
    bool inIt = false;
    bool boxed = false;
};

constexpr int kBasketFps = 20;

class BasketPlansTest : public MeetingTest {
protected:
    void SetUp() override
    {
        MeetingTest::SetUp();
        InstallGoal(eGoalInBasket, [this](CharacterSprite&, GoalToken& token) {
            if (token.status == eGoalNew) {
                token.plan.kind = ePlanInBasket;
                token.plan.parameters[0] = token.parameters[0];
            } else {
                ended = token.status;
                token.status = eGoalFinished;
            }
        });
        basket.SetDrawPoint(XPoint(300, 500));
    }
    // Runs the plan on the basket to its end; answers the frames it took.
    int Run(BasketPlansBasketPet& pet, int stay = 0)
    {
        // The seam goes with its owner: the old one first, so it does not take the new one away. A command given
        // leaves the state of the one before, which then reports nothing: a walk cut short by the basket being
        // picked up must not end the wait that follows it.
        commands.reset();
        commands = std::make_unique<MeetCommands>();
        for (const auto& [command, outcome] : scripts) commands->Script(command, {outcome.frames, outcome.status});
        ended = eGoalNew;
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(1);
        commands->BeginFrame(1);
        pet.Goals().AddGoal(GoalToken(eGoalInBasket, 98, &basket, nullptr, stay, -1, -1));
        return RunMeeting({&pet}, *commands, 60 * kBasketFps, 2, [&] {
            ++tick;
            if (during) during();
            return pet.Goals().GetGoal(0).kind == -1;
        });
    }
    std::vector<std::string>& Said(BasketPlansBasketPet& pet) { return commands->records[&pet]; }

    GoalToy basket{310, "basket"};
    GoalToy hand{311, "hand"};
    std::map<std::string, ScriptedCommands::Outcome> scripts;
    std::unique_ptr<MeetCommands> commands;
    std::function<void()> during;
    GoalStatus ended = eGoalNew;
    int tick = 0;
};

TEST_F(BasketPlansTest, APetWalksUpAboveAFreeBasketAndJumpsInOrSettlesInTheOneItIsIn)
{
    struct Row {
        const char* what;
        bool inIt;
        int stay;
        std::vector<std::string> said;
    } const rows[] = {
        // The wait for a free basket ends at once; the walk aims 200 above it.
        {"jumps in", false, 0, {"Act(1)", "Loco(300,300)", "JumpIntoBasket(basket)"}},
        {"jumps in to stay", false, 1, {"Act(1)", "Loco(300,300)", "EndPeekFromBasket(basket)"}},
        {"in it already", true, 0, {"EndPeekFromBasket(basket)"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        BasketPlansBasketPet pet;
        pet.inIt = r.inIt;
        Run(pet, r.stay);
        EXPECT_EQ(Said(pet), r.said);
        EXPECT_EQ(ended, eGoalPlanSucceeded);
    }
}

// The wait for a held basket is given again every half second: its repeats must not shorten the ten seconds.
TEST_F(BasketPlansTest, APetWaitsWhileTheBasketIsHeldAndGivesUpWhenItIsHeldTooLong)
{
    struct Row {
        const char* what;
        // Held from the start until this tick (-1 never held); picked up again at a tick (-1 never).
        int heldUntil;
        int pickedUpAt;
        GoalStatus end;
        int atLeastSeconds, atMostSeconds;
    } const rows[] = {
        {"let go after three seconds", 3 * kBasketFps, -1, eGoalPlanSucceeded, 5, 7},
        {"never let go", 100000, -1, eGoalPlanFailed, 11, 12},
        {"picked up on the way", -1, kBasketFps, eGoalPlanSucceeded, 4, 7},
    };
    scripts["Act"] = {kBasketFps / 2, ePlanStepSucceeded};
    scripts["Loco"] = {2 * kBasketFps, ePlanStepSucceeded};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        BasketPlansBasketPet pet;
        tick = 0;
        pet.holder = [&]() -> VrelSprite* {
            const bool held = tick < r.heldUntil || (r.pickedUpAt >= 0 && tick >= r.pickedUpAt && tick < r.pickedUpAt + 2 * kBasketFps);
            return held ? &hand : nullptr;
        };
        const int took = Run(pet);
        SCOPED_TRACE(testing::PrintToString(Said(pet)));
        EXPECT_EQ(ended, r.end);
        EXPECT_GE(took, r.atLeastSeconds * kBasketFps);
        EXPECT_LE(took, r.atMostSeconds * kBasketFps);
        const long jumps = std::count(Said(pet).begin(), Said(pet).end(), "JumpIntoBasket(basket)");
        EXPECT_EQ(jumps, r.end == eGoalPlanSucceeded ? 1 : 0);
        if (r.pickedUpAt >= 0) {
            EXPECT_EQ(std::count(Said(pet).begin(), Said(pet).end(), "Loco(300,300)"), 2) << "walks again";
        }
    }
}

TEST_F(BasketPlansTest, ABasketPutInABoxFailsThePlan)
{
    scripts["Loco"] = {2 * kBasketFps, ePlanStepSucceeded};
    BasketPlansBasketPet pet;
    during = [&] {
        if (tick == kBasketFps) pet.boxed = true;
    };
    const int took = Run(pet);
    during = {};
    EXPECT_EQ(ended, eGoalPlanFailed);
    EXPECT_LE(took, kBasketFps + 1);
    EXPECT_EQ(std::count(Said(pet).begin(), Said(pet).end(), "JumpIntoBasket(basket)"), 0);
}

} // namespace
} // namespace behaviourtest
