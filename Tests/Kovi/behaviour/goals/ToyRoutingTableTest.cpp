// How eating, fetch, play and spraying get at their object, side by side: for each way the object can lie (in a
// strong box, rooted or not; in a box; loose; in the hand, for a pet that pounces or not; carried by the pet) the
// first plan each goal starts, and how many times a goal swats at an object that never leaves its box.
#include "../PlanHarness.h"

#include "Kovi/behaviour/goals/AcquireObject.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/CursorSprite.h"

#include <set>

namespace behaviourtest {
namespace {

class RoutePet : public GoalPet {
public:
    explicit RoutePet(bool dog) : GoalPet(7)
    {
        InitPetSprite_SetUtilitySprites();
        record.biorhythms[KoviInfoPOD::kAge].SetVal(40);
        SetAdjValue(eAdjChrz, dog ? 1 : 0);
    }
    bool GetIsNewborn() const override { return false; }
    bool GetIsInfant() const override { return false; }
    bool IFeelOKAbout(VrelSprite*) override { return true; }
    bool IFeelFinickyAbout(VrelSprite*) override { return false; }
    bool MeetFoodFinickinessRequirement(VrelSprite*) override { return true; }
    bool IsSpriteInStrongContainer1(VrelSprite*) const override { return strongBox; }
    bool IsSpriteInContainer1(VrelSprite*) const override { return strongBox || inContainer; }
    bool IsSpriteBeingHeldByCursor1(VrelSprite* sprite) const override { return sprite && sprite == inHand; }
    VrelSprite* GetSpriteHoldingSprite1(VrelSprite* sprite) const override
    {
        return sprite && sprite == inHand ? Get_g_CursorSprite() : nullptr;
    }
    bool CanIPounce() const override { return pounces; }
    ScriptSprite* GetControlSprite() override { return carried; }
    bool AmIAttachedToSprite1(VrelSprite* sprite) const override { return sprite && sprite == carried; }

    bool strongBox = false;
    bool pounces = false;
    VrelSprite* inHand = nullptr;
    ScriptSprite* carried = nullptr;
};

// A toy that is also food and may be sprayed; rooted as the row says.
class ToyRoutingTableThing : public GoalToy {
public:
    ToyRoutingTableThing() : GoalToy(300, "thing")
    {
        SetAdjValue(eAdjEdible, 80);
        SetAdjValue(eAdjToyz, 27);
    }
    bool GetRooted() override { return rooted; }
    bool rooted = false;
};

enum Lies { kStrongBox, kStrongBoxRooted, kBox, kRooted, kLoose, kInHandPouncer, kInHandNoPouncer, kCarried };

struct Situation {
    Lies lies;
    bool dog;
};

void Place(RoutePet& pet, ToyRoutingTableThing& thing, Lies lies)
{
    pet.strongBox = lies == kStrongBox || lies == kStrongBoxRooted;
    pet.inContainer = lies == kBox;
    thing.rooted = lies == kStrongBoxRooted || lies == kRooted;
    pet.inHand = lies == kInHandPouncer || lies == kInHandNoPouncer ? &thing : nullptr;
    pet.pounces = lies == kInHandPouncer;
    pet.carried = lies == kCarried ? &thing : nullptr;
}

class ToyRoutingTableTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        cursor.InitCursorSprite(900);
    }

    // The plan the goal's first call starts for the thing lying so; eNoPlan when the goal ends at once.
    int FirstPlan(int goal, const Situation& s)
    {
        RoutePet pet(s.dog);
        ToyRoutingTableThing thing;
        Place(pet, thing, s.lies);
        VrelSprite* partner = goal == eGoalPlayFetch ? static_cast<VrelSprite*>(&cursor) : Get_EmptySprite();
        pet.Goals().AddGoal(GoalToken(goal, 80, &thing, partner, -1, -1, -1));
        GoalToken& top = const_cast<GoalToken&>(pet.Goals().GetGoal(0));
        SBehaviorRegistry::DispatchGoal(pet, top, goal);
        if (top.status == eGoalFinished) return eNoPlan;
        // Eating a catch works on what the pet holds; every other route names the thing.
        if (top.plan.kind != ePlanEatCapturedSprite) { EXPECT_EQ(top.plan.target1.get(), &thing) << "goal " << goal; }
        return top.plan.kind;
    }

    CursorSprite cursor;
};

TEST_F(ToyRoutingTableTest, EachGoalGetsAtItsObjectTheWayItLies)
{
    const int eat = eGoalEat, fetch = eGoalPlayFetch, play = eGoalPlayWithSprite, spray = eGoalSpraySprite;
    struct Row {
        const char* what;
        Situation situation;
        // The first plan of each goal; play draws among several.
        std::set<int> eatPlans, fetchPlans, playPlans, sprayPlans;
    } const rows[] = {
        {"in a strong box", {kStrongBox, true}, {eNoPlan}, {eNoPlan}, {eNoPlan}, {eNoPlan}},
        // Eating and play reach a rooted thing in a strong box; fetch and spraying do not.
        {"rooted in a strong box", {kStrongBoxRooted, true}, {ePlanPickUpSprite}, {eNoPlan}, {ePlanSwatSprite},
         {eNoPlan}},
        {"in a box", {kBox, true}, {ePlanSwatSprite}, {ePlanSwatSprite}, {ePlanSwatSprite}, {ePlanSwatSprite}},
        {"rooted, out of any box", {kRooted, true}, {ePlanPickUpSprite}, {ePlanPlayFetch}, {ePlanSwatSprite},
         {ePlanPickUpSprite}},
        {"loose, a dog", {kLoose, true}, {ePlanPickUpSprite}, {ePlanPlayFetch},
         {ePlanCaptureSprite, ePlanSwatSprite}, {ePlanPickUpSprite}},
        {"loose, a cat", {kLoose, false}, {ePlanStalkAttackSprite}, {ePlanPlayFetch},
         {ePlanSwatSprite, ePlanStalkAttackSprite}, {ePlanPickUpSprite}},
        {"in the hand, a dog that pounces", {kInHandPouncer, true}, {ePlanSnagHangFromSprite}, {ePlanPlayFetch},
         {ePlanSnagHangFromSprite}, {ePlanSnagHangFromSprite}},
        {"in the hand, a dog that does not pounce", {kInHandNoPouncer, true}, {ePlanPickUpSprite},
         {ePlanPlayFetch}, {ePlanSnagHangFromSprite}, {ePlanPickUpSprite}},
        {"in the hand, a cat that pounces", {kInHandPouncer, false}, {ePlanSnagHangFromSprite}, {ePlanPlayFetch},
         {ePlanSwatSprite, ePlanSnagHangFromSprite}, {ePlanSnagHangFromSprite}},
        {"in the hand, a cat that does not pounce", {kInHandNoPouncer, false}, {ePlanStalkAttackSprite},
         {ePlanPlayFetch}, {ePlanSwatSprite, ePlanSnagHangFromSprite}, {ePlanPickUpSprite}},
        {"carried by the pet", {kCarried, true}, {ePlanEatCapturedSprite}, {ePlanPlayFetch},
         {ePlanPlayWithCapturedSprite, ePlanBringSpriteToSprite}, {ePlanSpraySprite}},
    };
    for (const Row& r : rows) {
        for (const auto& [goal, plans] : {std::pair{eat, r.eatPlans}, std::pair{fetch, r.fetchPlans},
                                          std::pair{play, r.playPlans}, std::pair{spray, r.sprayPlans}}) {
            SCOPED_TRACE(testing::Message() << r.what << ", goal " << goal);
            // Play draws its plan: enough tries to meet each choice the row allows.
            std::set<int> seen;
            for (int i = 0; i < (plans.size() > 1 ? 40 : 1); ++i) seen.insert(FirstPlan(goal, r.situation));
            EXPECT_EQ(seen, plans);
        }
    }
}

// A thing that stays in its box however often it is swatted: every goal gives up after the same number of swats.
TEST_F(ToyRoutingTableTest, EveryGoalSwatsAtABoxThatNeverOpensTheSameNumberOfTimes)
{
    std::vector<int> swats;
    InstallPlan(ePlanSwatSprite, [&swats](CharacterSprite& character, PlanToken& token) {
        swats.push_back(token.kind);
        dynamic_cast<PetSprite&>(character).GetGoalManager()->PlanSuccess();
    });
    uint32_t frame = 1;
    for (const int goal : {int(eGoalEat), int(eGoalPlayFetch), int(eGoalPlayWithSprite), int(eGoalSpraySprite)}) {
        SCOPED_TRACE(goal);
        swats.clear();
        traced.clear();
        RoutePet pet(true);
        ToyRoutingTableThing thing;
        Place(pet, thing, kBox);
        VrelSprite* partner = goal == eGoalPlayFetch ? static_cast<VrelSprite*>(&cursor) : Get_EmptySprite();
        ScriptedCommands commands;
        pet.Goals().SetGoalProcessingFlag(true);
        Get_ShlGlobals()->mFrameCount = frame;
        pet.Goals().AddGoal(GoalToken(goal, 80, &thing, partner, -1, -1, -1));
        RunFrames({&pet}, commands, 100, frame + 1, [&pet] { return pet.Goals().GetGoal(0).kind == -1; });
        frame += 102;
        EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1) << "the goal gave up";
        EXPECT_EQ(swats.size(), size_t(acquire::kMostSwats));
        EXPECT_TRUE(Traced("gives up after 4 swats"));
    }
}

} // namespace
} // namespace behaviourtest
