// The eating goal: when a pet wants to eat and how much (its filter), how it gets at the food (the routing that
// eating, play and fetch share), and how it ends, retries and gives up. Plans are stood in for by recorders that
// end as told.
#include "../PlanHarness.h"

#include "Kovi/behaviour/goals/AcquireObject.h"
#include "Kovi/behaviour/goals/EatingGoals.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/CursorSprite.h"

#include <set>

namespace behaviourtest {
namespace {

// A pet whose view of the food the test sets.
class HungryPet : public GoalPet {
public:
    // The pet starts out fed. At fullness 50 the filter proposes no food that merely lies on the
    // floor, so a test that needs hunger must call Drives with less than 20 first.
    explicit HungryPet(int16_t id = 7) : GoalPet(id)
    {
        InitPetSprite_SetUtilitySprites();
        record.biorhythms[KoviInfoPOD::kAge].SetVal(40);
        Drives(50, 50);
    }
    void Drives(int fullness, int energy)
    {
        PetSprite::SetPetBiorhythm3(this, eBioFullness, fullness);
        PetSprite::SetPetBiorhythm3(this, eBioEnergy, energy);
    }
    bool GetIsNewborn() const override { return false; }
    bool GetIsInfant() const override { return false; }
    // This and the other flag-backed answers ignore which sprite is asked about, so one flag holds
    // for every piece of food in the test. Only the questions about the hand compare sprites.
    bool IFeelOKAbout(VrelSprite*) override { return feelOK; }
    bool IFeelFinickyAbout(VrelSprite*) override { return finicky; }
    bool MeetFoodFinickinessRequirement(VrelSprite*) override { return meetsFinickiness; }
    bool IsSpriteInStrongContainer1(VrelSprite*) const override { return strongBox; }
    // The null check matters because inHand is null by default: without it, asking about no sprite
    // would compare null with null and report it as held.
    bool IsSpriteBeingHeldByCursor1(VrelSprite* sprite) const override { return sprite && sprite == inHand; }
    // Has to agree with IsSpriteBeingHeldByCursor1, so both read inHand: whatever counts as held
    // by the cursor also names the cursor as its holder.
    VrelSprite* GetSpriteHoldingSprite1(VrelSprite* sprite) const override
    {
        return sprite && sprite == inHand ? Get_g_CursorSprite() : nullptr;
    }
    bool CanIPounce() const override { return pounces; }
    ScriptSprite* GetControlSprite() override { return carried; }
    VrelSprite* FindSomethingToEat() override { return found; }

    bool feelOK = true;
    bool finicky = false;
    bool meetsFinickiness = true;
    bool strongBox = false;
    bool pounces = false;
    VrelSprite* inHand = nullptr;
    VrelSprite* carried = nullptr;
    VrelSprite* found = nullptr;
};

class Food : public GoalToy {
public:
    // The default of 80 is edible enough to be proposed. The tests pass 50 for food that is
    // refused and 100 for treats, which also get a high eAdjTasty.
    explicit Food(const char* name = "food", int edible = 80) : GoalToy(300, name)
    {
        SetAdjValue(eAdjEdible, edible);
    }
    bool GetRooted() override { return rooted; }
    bool rooted = false;
};

// A copy of the plan kind and its three parameters, so that whole sequences of plans can be
// compared with ==. The target is kept apart in the fixture's targets, at the same index.
struct EatingPlanRun {
    int plan;
    int p1, p2, p3;
    bool operator==(const EatingPlanRun& o) const { return plan == o.plan && p1 == o.p1 && p2 == o.p2 && p3 == o.p3; }
};

// Lets gtest print a readable plan and its parameters when a comparison of runs fails, instead of
// raw bytes.
std::ostream& operator<<(std::ostream& out, const EatingPlanRun& r)
{
    return out << "plan " << r.plan << " (" << r.p1 << ", " << r.p2 << ", " << r.p3 << ")";
}

// Tests use this fixture in two ways: Ask calls the goal's filter alone and starts nothing, while
// RunGoal puts the goal on the pet's stack and lets it choose plans, which the recorders note and
// end at once.
class EatingGoalTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        cursor.InitCursorSprite(900);
        // All the plans that these tests expect the goal to reach get the same recorder, so a
        // wrong route shows up as a wrong entry in runs rather than as a real plan starting.
        for (int plan : {ePlanSwatSprite, ePlanSnagHangFromSprite, ePlanPickUpSprite, ePlanStalkAttackSprite,
                         ePlanEatCapturedSprite, ePlanEatDrinkFromBowl, ePlanSnubSprite, ePlanMetascript})
            InstallPlan(plan, [this](CharacterSprite& character, PlanToken& token) {
                // The token is copied before the plan is reported as ended, so the record does not
                // depend on what the goal manager does with the token afterwards.
                runs.push_back({token.kind, token.parameters[0], token.parameters[1], token.parameters[2]});
                targets.push_back(token.target1.get());
                GoalManager* goals = dynamic_cast<PetSprite&>(character).GetGoalManager();
                // Success or failure is decided by plan kind, so each attempt at a kind listed in
                // failing fails, including retries.
                if (failing.count(token.kind)) goals->PlanFailure();
                else goals->PlanSuccess();
            });
    }

    // Runs one eating goal until the top of the stack is empty or the frames are used up, and
    // answers what RunFrames returns. It clears runs and targets first, so they describe only the
    // latest call. The goal is added directly at priority 99, so the filter has no say in whether
    // it starts.
    int RunGoal(HungryPet& pet, VrelSprite* food, int frames = 60)
    {
        runs.clear();
        targets.clear();
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(mFrame);
        pet.Goals().AddGoal(GoalToken(eGoalEat, 99, food, nullptr, -1, -1, -1));
        const int took =
            RunFrames({&pet}, commands, frames, mFrame + 1, [&pet] { return pet.Goals().GetGoal(0).kind == -1; });
        // Steps past the whole frame budget even if the goal ended early, so a second call in the
        // same test starts on a later frame. From frame 1 with 60 frames, the next run starts at
        // 63.
        mFrame += uint32_t(frames) + 2;
        return took;
    }

    struct Proposal {
        int weight;
        int priority;
        VrelSprite* target1;
    };
    // Asks the registered goal's filter directly. The filter takes the priority and targets by
    // reference, so target1 in the answer is what the filter left there: the food offered, or the
    // food it found when none was offered. A weight of 0 means no proposal.
    Proposal Ask(HungryPet& pet, VrelSprite* food, GoalSearchContext context = eSearchBiorhythm,
                 EventName event = EventName(0))
    {
        Goal& eat = *SBehaviorRegistry::GetGoal(eGoalEat);
        int priority = 0, p1 = -1, p2 = -1, p3 = -1;
        XTSmartPtr<VrelSprite> t1 = food, t2;
        const int weight = eat.Filter(pet, context, event, priority, t1, t2, p1, p2, p3);
        return {weight, priority, t1.get()};
    }
    // The same personality match the expected weights are built from, asked afresh of each pet, so
    // the tests need not fix an attitude value of their own.
    static int Attitude(HungryPet& pet, VrelSprite* food)
    {
        return pet.GetPersonality()->MatchAttitude(DataValue(100, 100), food);
    }

    CursorSprite cursor;
    ScriptedCommands commands;
    std::vector<EatingPlanRun> runs;
    std::vector<VrelSprite*> targets;
    std::set<int> failing;
    uint32_t mFrame = 1;
};

// ---- The filter ----

TEST_F(EatingGoalTest, HungerEnergyAndTheKindOfFoodSetPriorityAndWeight)
{
    // The three kinds differ only in adjectives: flavor 14 makes the drink, and edible 100 with
    // tasty 95 makes the treat. The names play no part in the expectations.
    Food food("food"), drink("water"), treat("treat", 100);
    drink.SetAdjValue(eAdjFlavor, 14);
    treat.SetAdjValue(eAdjTasty, 95);
    // Several rows sit on either side of a limit: fullness 19 is proposed and 20 is not for food
    // on the floor, and 94 is proposed and 95 is not for food in the hand. Events 3 and 21 count
    // as an offer of the treat, 1 and 4 do not.
    struct Case {
        const char* what;
        int fullness, energy;
        VrelSprite* food;
        bool inHand;
        int event;
        int priority; // 0: not proposed
        double factor;
    } const cases[] = {
        {"starving and lively: urgent", 5, 50, &food, false, 0, 99, 10.0},
        {"starving but worn out: the later rules", 5, 10, &food, false, 0, 75, 1.0},
        {"starving, a drink: never urgent", 5, 50, &drink, false, 0, 75, 1.0},
        {"fed, food in the hand", 50, 50, &food, true, 0, 98, 10.0},
        {"nearly full, food in the hand", 94, 50, &food, true, 0, 98, 10.0},
        {"full, food in the hand", 95, 50, &food, true, 0, 0, 0},
        {"fed, a drink in the hand", 50, 50, &drink, true, 0, 0, 0},
        {"fed, food on the floor", 50, 50, &food, false, 0, 0, 0},
        {"peckish", 19, 50, &food, false, 0, 75, 1.0},
        {"not peckish", 20, 50, &food, false, 0, 0, 0},
        {"fed, a treat offered (event 3)", 50, 50, &treat, false, 3, 99, 10.0},
        {"fed, a treat offered (event 21)", 50, 50, &treat, false, 21, 99, 10.0},
        {"fed, a treat with no offer", 50, 50, &treat, false, 1, 0, 0},
        {"peckish, a treat with no offer", 10, 50, &treat, false, 4, 0, 0},
    };
    // Each row gets a new pet, so no goal or drive is carried over from the row before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HungryPet pet;
        pet.Drives(c.fullness, c.energy);
        pet.inHand = c.inHand ? c.food : nullptr;
        const Proposal p = Ask(pet, c.food, eSearchEvent, EventName(c.event));
        if (c.priority == 0) {
            EXPECT_EQ(p.weight, 0);
            continue;
        }
        EXPECT_EQ(p.priority, c.priority);
        // A third of the attitude, in whole numbers, is added to 50 and then scaled. An attitude
        // of 31 gives 10 + 50 = 60, which is 600 for an urgent meal with factor 10 and 60 for an
        // ordinary one with factor 1.
        EXPECT_EQ(p.weight, int((Attitude(pet, c.food) / 3 + 50) * c.factor));
    }
}

TEST_F(EatingGoalTest, AFinickyPetsTreatOrOneBeingBroughtIsNotUrgent)
{
    Food treat("treat", 100);
    treat.SetAdjValue(eAdjTasty, 95);
    {
        HungryPet pet;
        // The treat is still proposed although the pet is fed at 50, because event 5 offers it.
        // Only the urgency drops, from 99 to 75.
        pet.meetsFinickiness = false;
        EXPECT_EQ(Ask(pet, &treat, eSearchEvent, EventName(5)).priority, 75);
    }
    {
        // The pet is bringing this treat somewhere: eating it is not urgent.
        HungryPet pet;
        // The bringing goal gets an empty body, so it does nothing and simply stays on the stack
        // for the filter to find.
        InstallGoal(eGoalBringSpriteToSprite, [](CharacterSprite&, GoalToken&) {});
        pet.Goals().AddGoal(GoalToken(eGoalBringSpriteToSprite, 75, &treat, nullptr, -1, -1, -1));
        EXPECT_EQ(Ask(pet, &treat, eSearchEvent, EventName(6)).priority, 75);
        // A second treat with the same adjectives shows that only the one being brought loses its
        // urgency, not treats in general.
        Food other("other", 100);
        other.SetAdjValue(eAdjTasty, 95);
        EXPECT_EQ(Ask(pet, &other, eSearchEvent, EventName(6)).priority, 99);
    }
}

TEST_F(EatingGoalTest, FoodThePetCannotOrWillNotHaveIsNotProposed)
{
    Food food;
    Food poor("poor", 50);
    // Each row changes one thing about a meal that would otherwise be proposed. The finicky rows
    // mark the limit: at fullness 11 the pet refuses, at 10 it eats anyway.
    struct Case {
        const char* what;
        std::function<void(HungryPet&, Food&)> set;
        VrelSprite* offered;
        bool proposed;
    } const cases[] = {
        {"ordinary", [](HungryPet&, Food&) {}, &food, true},
        {"shut in a strong box", [](HungryPet& p, Food&) { p.strongBox = true; }, &food, false},
        {"a rooted plant in a strong box", [](HungryPet& p, Food& f) { p.strongBox = f.rooted = true; }, &food, true},
        {"hardly edible", [](HungryPet&, Food&) {}, &poor, false},
        {"the hand itself", [](HungryPet&, Food&) {}, nullptr, false},
        {"feels bad about it", [](HungryPet& p, Food&) { p.feelOK = false; }, &food, false},
        {"finicky and fullness 11", [](HungryPet& p, Food&) { p.finicky = true; p.Drives(11, 50); }, &food, false},
        {"finicky but starving (fullness 10)", [](HungryPet& p, Food&) { p.finicky = true; p.Drives(10, 50); },
         &food, true},
        {"finicky, but from the hand", [](HungryPet& p, Food& f) { p.finicky = true; p.inHand = &f; }, &food, true},
        {"a pet (adjective 0 = 4)", [](HungryPet&, Food& f) { f.SetAdjValue(eAdjType, 4); }, &food, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HungryPet pet;
        pet.Drives(15, 50);
        // The food is shared by all rows, and some of them root it or change its type, so both are
        // put back before the row's own change is applied.
        food.rooted = false;
        food.SetAdjValue(eAdjType, 0);
        c.set(pet, food);
        // A row without food offers the cursor itself, since a null offer would make the filter
        // search for food instead.
        VrelSprite* offered = c.offered ? c.offered : static_cast<VrelSprite*>(&cursor);
        EXPECT_EQ(Ask(pet, offered).weight > 0, c.proposed);
    }
}

TEST_F(EatingGoalTest, WithNothingOfferedThePetLooksForFoodAndOnlyInItsOwnContexts)
{
    Food found;
    HungryPet pet;
    pet.Drives(5, 50);
    EXPECT_EQ(Ask(pet, nullptr).weight, 0) << "nothing found";
    pet.found = &found;
    const Proposal p = Ask(pet, nullptr);
    EXPECT_EQ(p.target1, &found);
    EXPECT_EQ(p.priority, 99);
    // With no attitude counted, the weight is (0 + 50) * 10.
    EXPECT_EQ(p.weight, 500) << "no attitude for food it found itself";
    // The empty sprite counts as nothing offered, just like null, so the search for food still
    // takes place.
    EXPECT_EQ(Ask(pet, Get_EmptySprite(), eSearchIdling).target1, &found);
    EXPECT_EQ(Ask(pet, nullptr, eSearchPersonality).weight, 0);
}

TEST_F(EatingGoalTest, FoodThePetIsAlreadyAfterIsNotProposedAgainUnlessItGrewMoreUrgent)
{
    // A proposal of the same meal would replace the stacked goal with a new one and start its plan over.
    Food food, other;
    HungryPet pet;
    pet.Drives(5, 50);
    pet.found = &food;
    pet.Goals().AddGoal(GoalToken(eGoalEat, 99, &food, nullptr, -1, -1, -1));
    EXPECT_EQ(Ask(pet, nullptr).weight, 0) << "found again by the search";
    EXPECT_EQ(Ask(pet, &food, eSearchEvent).weight, 0) << "named by an event";
    EXPECT_GT(Ask(pet, &other).weight, 0) << "other food is still wanted";

    // The stacked meal has priority 75, the same as the filter gives at fullness 15, so it is not
    // proposed again. At fullness 5 the filter reaches 99, which beats the stacked 75 and lets the
    // proposal through.
    HungryPet peckish;
    peckish.Drives(15, 50);
    peckish.found = &food;
    peckish.Goals().AddGoal(GoalToken(eGoalEat, 75, &food, nullptr, -1, -1, -1));
    ASSERT_EQ(Ask(peckish, nullptr).weight, 0) << "the same urgency";
    peckish.Drives(5, 50);
    const Proposal hungry = Ask(peckish, nullptr);
    EXPECT_EQ(hungry.priority, 99);
    EXPECT_GT(hungry.weight, 0) << "now starving, the pet wants it more urgently";
}

// ---- Getting at the food ----

TEST_F(EatingGoalTest, TheRouteToTheFoodDecidesThePlan)
{
    const EatingPlanRun swat{ePlanSwatSprite, -1, -1, -1}, snag{ePlanSnagHangFromSprite, 0, 1, -1},
        pickUp{ePlanPickUpSprite, 0, 1, -1}, stalk{ePlanStalkAttackSprite, 0, 1, -1},
        eatCatch{ePlanEatCapturedSprite, -1, -1, -1}, bowl{ePlanEatDrinkFromBowl, -1, -1, -1};
    struct Case {
        const char* what;
        std::function<void(HungryPet&, Food&)> set;
        std::vector<EatingPlanRun> expected;
    } const cases[] = {
        {"strong box: ends", [](HungryPet& p, Food&) { p.strongBox = true; }, {}},
        {"in the case: swatted out", [](HungryPet& p, Food&) { p.inContainer = true; }, {swat}},
        {"rooted in the case: a dog picks it up", [](HungryPet& p, Food& f) { p.inContainer = f.rooted = true; },
         {pickUp}},
        {"loose, a dog picks it up", [](HungryPet&, Food&) {}, {pickUp}},
        {"loose, a cat stalks it", [](HungryPet& p, Food&) { p.SetAdjValue(eAdjChrz, 0); }, {stalk}},
        {"in the hand, a pouncer snags it", [](HungryPet& p, Food& f) { p.inHand = &f; p.pounces = true; }, {snag}},
        {"in the hand, no pouncer: picked up", [](HungryPet& p, Food& f) { p.inHand = &f; }, {pickUp}},
        {"carried: the catch is eaten", [](HungryPet& p, Food& f) { p.carried = &f; }, {eatCatch}},
        {"a bowl", [](HungryPet&, Food& f) { f.SetAdjValue(eAdjToyz, 5); }, {bowl}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HungryPet pet;
        // Kind 1 makes the pet a dog and 0 a cat. It is set before the row's own change, so that
        // the cat row can override it.
        pet.SetAdjValue(eAdjChrz, 1);
        Food food;
        c.set(pet, food);
        RunGoal(pet, &food);
        // The first plan is the route's; a swat, stalk or snag that succeeds starts the goal over to look again.
        ASSERT_EQ(runs.size() > 0, !c.expected.empty());
        // Guards front() on an empty list: in the strong box row no plan runs at all.
        if (!runs.empty()) {
            EXPECT_EQ(runs.front(), c.expected.front());
        }
        for (VrelSprite* t : targets) EXPECT_EQ(t, &food);
        // Routes that start over must also come to an end by themselves within the 60 frames.
        EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
    }
}

TEST_F(EatingGoalTest, AFinickyPetSwatsFoodInItsFirstHalfMinuteAndSnubsItAfterwards)
{
    const int out = int(clock.Seconds());
    for (const auto& [secondsOut, plan] : {std::pair{29, int(ePlanSwatSprite)}, {30, int(ePlanSnubSprite)}}) {
        SCOPED_TRACE(secondsOut);
        HungryPet pet;
        pet.meetsFinickiness = false;
        // The pet's time out is measured from initTimes[0], so moving that back sets it: 29
        // seconds still gives a swat, 30 already a snub.
        pet.record.initTimes[0] = out - secondsOut;
        Food food;
        RunGoal(pet, &food);
        // One run only: this swat ends the goal, unlike the swat at food in the case, which is
        // followed by another look.
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].plan, plan);
    }
}

TEST_F(EatingGoalTest, FoodThatNeverComesOutOfItsBoxIsSwattedFourTimesThenLeft)
{
    // Each swat succeeds but the food stays in the case.
    HungryPet pet;
    pet.inContainer = true;
    Food food;
    // 200 frames leave plenty of room, so it is the limit on swats that stops the goal and not the
    // end of the run.
    RunGoal(pet, &food, 200);
    EXPECT_EQ(runs, std::vector<EatingPlanRun>(acquire::kMostSwats, EatingPlanRun{ePlanSwatSprite, -1, -1, -1}));
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
    EXPECT_TRUE(Traced("gives up after 4 swats"));
}

TEST_F(EatingGoalTest, FailedAttemptsTurnIntoTheGiveUpActionAndEndAfterEightRestarts)
{
    HungryPet pet;
    pet.SetAdjValue(eAdjChrz, 1);
    // The give-up action fails as well. If it succeeded, the goal could end there and the limit on
    // restarts would not be reached.
    failing = {ePlanPickUpSprite, ePlanMetascript};
    Food food;
    const int took = RunGoal(pet, &food, 200);
    const EatingPlanRun pickUp{ePlanPickUpSprite, 0, 1, -1}, giveUp{ePlanMetascript, 499, 1, 0};
    // Three failed pick-ups and six failed give-up actions make nine starts: the first one and
    // eight restarts.
    std::vector<EatingPlanRun> expected(3, pickUp);
    expected.insert(expected.end(), 6, giveUp);
    EXPECT_EQ(runs, expected);
    EXPECT_GE(took, 8) << "one start a frame";
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
    EXPECT_TRUE(Traced("eating given up after 8 restarts"));
}

TEST_F(EatingGoalTest, APickUpEndsTheGoalAndAStalkStartsItOver)
{
    {
        HungryPet dog;
        dog.SetAdjValue(eAdjChrz, 1);
        Food food;
        RunGoal(dog, &food);
        EXPECT_EQ(runs.size(), 1u);
    }
    {
        // The stalk caught the food but the pet does not hold it: the goal looks again and the cat stalks again.
        HungryPet cat;
        cat.SetAdjValue(eAdjChrz, 0);
        Food food;
        // Five frames are enough to see at least three stalks, since the goal starts over once a
        // frame.
        RunGoal(cat, &food, 5);
        EXPECT_GE(runs.size(), 3u);
        for (const EatingPlanRun& r : runs) EXPECT_EQ(r.plan, ePlanStalkAttackSprite);
    }
}

TEST_F(EatingGoalTest, AFailureWhileTheUserTrainsWithTheFoodEndsTheGoal)
{
    HungryPet pet;
    pet.SetAdjValue(eAdjChrz, 1);
    // Only the pick-up fails, so any retry or give-up action would add a second entry to runs.
    failing = {ePlanPickUpSprite};
    Food food;
    pet.inHand = &food;
    // The training goal has an empty body and stays on the stack below the eating goal. It names
    // the same food that is in the hand, and this is what turns the first failure into the end of
    // the goal.
    InstallGoal(eGoalTrainTricks, [](CharacterSprite&, GoalToken&) {});
    pet.Goals().AddGoal(GoalToken(eGoalTrainTricks, 25, &food, nullptr, -1, -1, -1));
    RunGoal(pet, &food);
    EXPECT_EQ(runs.size(), 1u) << "not tried again";
}

} // namespace
} // namespace behaviourtest
