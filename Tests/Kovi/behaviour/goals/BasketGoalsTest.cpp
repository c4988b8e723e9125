// Getting into a basket: which baskets a pet is offered after an event (the filter), and how the goal frees a
// boxed basket before the pet gets in. Plans are stood in for by recorders that end as told.
#include "../PlanHarness.h"

#include "Kovi/behaviour/goals/AcquireObject.h"
#include "Kovi/behaviour/goals/BasketGoals.h"
#include "Kovi/toys/EmptySprite.h"

#include <set>

namespace behaviourtest {
namespace {

// A pet whose answers to the goal's questions are plain fields. The defaults describe one that
// accepts a basket, so a test has to change only the answer it is about.
class BasketGoalsBasketPet : public GoalPet {
public:
    BasketGoalsBasketPet() { record.biorhythms[KoviInfoPOD::kAge].SetVal(40); }
    bool GetIsNewborn() const override { return false; }
    bool GetIsInfant() const override { return false; }
    bool AmIOKToDoStuff() override { return ok; }
    bool IFeelOKAbout(VrelSprite*) override { return feelOK; }
    bool IFeelFinickyAbout(VrelSprite*) override { return finicky; }
    bool IsSpriteInStrongContainer1(VrelSprite*) const override { return strongBox; }
    bool IsSpriteInContainer1(VrelSprite*) const override { return inBox; }

    bool ok = true;
    bool feelOK = true;
    bool finicky = false;
    bool strongBox = false;
    bool inBox = false;
};

// The kind goes into eAdjType, where the tests use 4 for a pet and 5 for a pet's part. It is
// independent of the basket-like answer, so either can rule a sprite out alone.
class BasketGoalsBasket : public GoalToy {
public:
    explicit BasketGoalsBasket(bool basketLike = true, int kind = 2) : GoalToy(310, "basket"), mBasketLike(basketLike)
    {
        SetAdjValue(eAdjType, kind);
    }
    bool IsBasketLike() override { return mBasketLike; }

private:
    bool mBasketLike;
};

class BasketGoalsTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        // Both plans the goal can start are replaced by a recorder that finishes in its first
        // call, so a run shows the goal's own choices and no movement.
        for (int plan : {ePlanSwatSprite, ePlanInBasket})
            InstallPlan(plan, [this](CharacterSprite& character, PlanToken& token) {
                runs.emplace_back(token.kind, token.parameters[0]);
                targets.push_back(token.target1.get());
                // The hook runs before the plan reports its end, so whatever it changes in the pet
                // is already in place when the goal chooses its next step.
                if (onRun) onRun(token.kind);
                GoalManager* goals = dynamic_cast<PetSprite&>(character).GetGoalManager();
                // The outcome depends on the plan's kind, so one plan can fail while the other
                // succeeds.
                if (failing.count(token.kind)) goals->PlanFailure();
                else goals->PlanSuccess();
            });
    }
    int Ask(BasketGoalsBasketPet& pet, VrelSprite* t1, VrelSprite* t2, GoalSearchContext context, int* priority = nullptr,
            VrelSprite** target2 = nullptr)
    {
        int p = 0, p1 = -1, p2 = -1, p3 = -1;
        // The filter may replace both targets, so it works on local smart pointers, and the second
        // one is handed back on request to show what it became.
        XTSmartPtr<VrelSprite> a = t1, b = t2;
        const int weight = SBehaviorRegistry::GetGoal(eGoalInBasket)->Filter(pet, context, EventName(0), p, a, b, p1,
                                                                              p2, p3);
        if (priority) *priority = p;
        if (target2) *target2 = b.get();
        return weight;
    }
    void RunGoal(BasketGoalsBasketPet& pet, VrelSprite* basket, int parameter1 = -1, int frames = 200)
    {
        runs.clear();
        targets.clear();
        // Goal processing is switched on before the goal is added, and the run stops early once
        // slot 0 is empty again, which a kind of -1 marks.
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(mFrame);
        pet.Goals().AddGoal(GoalToken(eGoalInBasket, 98, basket, nullptr, parameter1, -1, -1));
        RunFrames({&pet}, commands, frames, mFrame + 1, [&pet] { return pet.Goals().GetGoal(0).kind == -1; });
        // Moves on by the full frame limit even after an early stop, so frame numbers keep rising:
        // with the default 200, a run started at frame 1 is followed by one at 203.
        mFrame += uint32_t(frames) + 2;
    }

    ScriptedCommands commands;
    std::vector<std::pair<int, int>> runs;
    std::vector<VrelSprite*> targets;
    std::set<int> failing;
    // Optional hook, called with the kind of the plan just recorded. It often captures locals of a
    // test, so it has to be cleared before they are gone.
    std::function<void(int)> onRun;
    uint32_t mFrame = 1;
};

TEST_F(BasketGoalsTest, APetIsOfferedOnlyABasketItLikesThatItCanGetAtAfterAnEvent)
{
    // The pet and the part claim to be basket-like, so only their kind can get them turned down.
    BasketGoalsBasket basket, notABasket(false), aPet(true, 4), aPart(true, 5);
    GoalToy other(301, "other");
    // The first row is the accepted case, and each later row departs from it in a single point. A
    // row that fails therefore names the condition that broke.
    struct Row {
        const char* what;
        std::function<void(BasketGoalsBasketPet&)> setUp;
        VrelSprite* target1;
        VrelSprite* target2;
        GoalSearchContext context;
        bool offered;
    };
    const Row rows[] = {
        {"a basket it likes", [](BasketGoalsBasketPet&) {}, &basket, nullptr, eSearchEvent, true},
        {"no target", [](BasketGoalsBasketPet&) {}, nullptr, nullptr, eSearchEvent, false},
        {"the empty sprite", [](BasketGoalsBasketPet&) {}, Get_EmptySprite(), nullptr, eSearchEvent, false},
        {"when idle", [](BasketGoalsBasketPet&) {}, &basket, nullptr, eSearchIdling, false},
        {"not a basket", [](BasketGoalsBasketPet&) {}, &notABasket, nullptr, eSearchEvent, false},
        {"a pet", [](BasketGoalsBasketPet&) {}, &aPet, nullptr, eSearchEvent, false},
        {"a pet's part", [](BasketGoalsBasketPet&) {}, &aPart, nullptr, eSearchEvent, false},
        {"in a strong box", [](BasketGoalsBasketPet& p) { p.strongBox = true; }, &basket, nullptr, eSearchEvent, false},
        {"not fit to act", [](BasketGoalsBasketPet& p) { p.ok = false; }, &basket, nullptr, eSearchEvent, false},
        {"not fine about it", [](BasketGoalsBasketPet& p) { p.feelOK = false; }, &basket, nullptr, eSearchEvent, false},
        {"finicky about it", [](BasketGoalsBasketPet& p) { p.finicky = true; }, &basket, nullptr, eSearchEvent, false},
        {"with a second target", [](BasketGoalsBasketPet&) {}, &basket, &other, eSearchEvent, false},
        {"a paired pet", [](BasketGoalsBasketPet& p) { p.SetDependentID(4242); }, &basket, nullptr, eSearchEvent, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A new pet for each row, so the flags set by one do not carry over.
        BasketGoalsBasketPet pet;
        r.setUp(pet);
        int priority = 0;
        VrelSprite* target2 = nullptr;
        const int weight = Ask(pet, r.target1, r.target2, r.context, &priority, &target2);
        EXPECT_EQ(weight > 0, r.offered) << weight;
        if (r.offered) {
            EXPECT_EQ(priority, 98);
            // The caller passed no second target, yet an accepted goal comes back with the empty
            // sprite there instead of null.
            EXPECT_EQ(target2, Get_EmptySprite());
        }
    }
}

TEST_F(BasketGoalsTest, ABoxedBasketIsSwattedOutFirstThenEnteredWithTheStayFlagPassedOn)
{
    struct Row {
        const char* what;
        bool boxed;
        int parameter1;
        // Expected plans in order, each with its first parameter. For the boxed basket that is a
        // swat, then entering with 1.
        std::vector<std::pair<int, int>> plans;
    } const rows[] = {
        {"a loose basket", false, -1, {{ePlanInBasket, -1}}},
        {"a loose basket, to stay in", false, 1, {{ePlanInBasket, 1}}},
        {"a boxed basket", true, 1, {{ePlanSwatSprite, 0}, {ePlanInBasket, 1}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        BasketGoalsBasketPet pet;
        pet.inBox = r.boxed;
        BasketGoalsBasket basket;
        // The first swat knocks the basket out of its box.
        onRun = [&pet](int plan) {
            // Clearing the flag is what lets the goal move on; while it stays set, the goal swats
            // again, as the next test shows.
            if (plan == ePlanSwatSprite) pet.inBox = false;
        };
        RunGoal(pet, &basket, r.parameter1);
        // An ASSERT, because the loop below uses the same index for the recorded and the expected
        // plans.
        ASSERT_EQ(runs.size(), r.plans.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].first, r.plans[i].first);
            // The parameter is compared only for entering; the 0 listed beside the swat is a
            // filler.
            if (runs[i].first == ePlanInBasket) {
                EXPECT_EQ(runs[i].second, r.plans[i].second);
            }
            EXPECT_EQ(targets[i], &basket);
        }
        EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
    }
    // The hook holds a reference to a pet that died with the last loop pass.
    onRun = {};
}

TEST_F(BasketGoalsTest, AShutBasketEndsTheGoalAtOnceAndABasketThatNeverComesOutAfterFourSwats)
{
    BasketGoalsBasket basket;
    BasketGoalsBasketPet shut;
    shut.strongBox = true;
    RunGoal(shut, &basket);
    // The goal looks at the strong box before it starts any plan, so not even a swat is tried.
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(shut.Goals().GetGoal(0).kind, -1);

    BasketGoalsBasketPet stuck;
    // No hook frees this basket, so each successful swat leaves it boxed. The limit ends the goal,
    // and the basket is not entered.
    stuck.inBox = true;
    RunGoal(stuck, &basket);
    EXPECT_EQ(runs.size(), size_t(acquire::kMostSwats));
    for (const auto& run : runs) EXPECT_EQ(run.first, ePlanSwatSprite);
    EXPECT_EQ(stuck.Goals().GetGoal(0).kind, -1);

    // A failed plan ends the goal too.
    failing = {ePlanInBasket};
    BasketGoalsBasketPet clumsy;
    RunGoal(clumsy, &basket);
    // One run only: a failed entry is not tried again.
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_EQ(clumsy.Goals().GetGoal(0).kind, -1);
}

} // namespace
} // namespace behaviourtest
