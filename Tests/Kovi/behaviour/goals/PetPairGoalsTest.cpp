// The goals of one pet with another: which relationships each accepts, the cat fight's filter and its three
// stages, the roles of batting eyes, and the pairs of actions a grown-up and a young pet play. Plans are stood
// in for by recorders.
#include "../MeetingTestSupport.h"

#include "Kovi/behaviour/goals/ChaseGoals.h"
#include "Kovi/behaviour/goals/PetPairGoals.h"
#include "Kovi/toys/EmptySprite.h"

#include <set>

namespace behaviourtest {
namespace {

// Exercises pair goals from both ends: a goal's filter is asked directly what it would propose,
// and a goal token is put on a pet's stack and stepped through frames until the stack is empty.
// The stubbed plans log themselves and report success or failure in the same call, so a goal moves
// through its stages without real animation. Kind 0 stands for a cat and 1 for a dog, and neither
// pet is newborn or infant. The log is cleared at the start of a run, while the chosen failures,
// the plan hook and the frame counter carry over between runs of one test.
class PetPairGoalsPairPet : public MeetPet {
public:
    explicit PetPairGoalsPairPet(int16_t id, int kind = 0) : MeetPet(id) { SetAdjValue(eAdjChrz, kind); }
    bool GetIsNewborn() const override { return false; }
    bool GetIsInfant() const override { return false; }
};

class PetPairGoalsTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        // A goal under test may start just these plans. A goal that starts a further plan needs it
        // added here, or its run is not recorded.
        for (int plan : {ePlanAdoptionKitFaceoff, ePlanAmbushPet, ePlanBattEyes, ePlanCarryPet, ePlanCatFight,
                         ePlanMetascript, ePlanGetFaceToFace, ePlanMaltoscript})
            InstallPlan(plan, [this](CharacterSprite& character, PlanToken& token) {
                runs.push_back(token.kind);
                // The token is copied before the hook runs, so the log keeps the parameters as the
                // goal passed them, not as the hook changed them.
                plans.push_back(token);
                if (onPlan) onPlan(token);
                GoalManager* goals = dynamic_cast<PetSprite&>(character).GetGoalManager();
                // The outcome is reported from inside the plan itself, which lets the goal choose
                // its next stage without waiting for actions to finish.
                if (failing.count(token.kind)) goals->PlanFailure();
                else goals->PlanSuccess();
            });
    }

    struct Proposal {
        int weight;
        int p1;
    };
    // Asks the goal's filter as an event search with no first target. The parameters start at -1,
    // so a p1 other than -1 was written by the filter. The priority is dropped, as no test here
    // reads it.
    Proposal Ask(int goal, PetSprite& pet, VrelSprite* t2, int event)
    {
        int priority = 0, p1 = -1, p2 = -1, p3 = -1;
        XTSmartPtr<VrelSprite> a = nullptr, b = t2;
        const int weight =
            SBehaviorRegistry::GetGoal(goal)->Filter(pet, eSearchEvent, EventName(event), priority, a, b, p1, p2, p3);
        return {weight, p1};
    }

    // Puts one goal at priority 75 on the pet and steps frames until the top slot holds kind -1,
    // the empty slot, or the frame budget is spent. A test that needs the goal to have ended must
    // check the slot itself.
    void RunGoal(int goal, PetPairGoalsPairPet& pet, VrelSprite* t2, int p1 = -1, int p2 = -1, int frames = 60)
    {
        runs.clear();
        plans.clear();
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(mFrame);
        pet.Goals().AddGoal(GoalToken(goal, 75, Get_EmptySprite(), t2, p1, p2, -1));
        RunFrames({&pet}, commands, frames, mFrame + 1, [&pet] { return pet.Goals().GetGoal(0).kind == -1; });
        // Moves on by the whole budget even when the run stopped early, so the next run starts on
        // later frames. From frame 1 with 60 frames, the next run starts at 63.
        mFrame += uint32_t(frames) + 2;
    }

    ScriptedCommands commands;
    std::vector<int> runs;
    std::vector<PlanToken> plans;
    // Plan kinds that report failure. A run does not clear it, so a kind put here fails for the
    // rest of the test.
    std::set<int> failing;
    // Gets the goal's live token, so a value written to it is what the goal reads once the plan
    // ends.
    std::function<void(PlanToken&)> onPlan;
    uint32_t mFrame = 1;
};

TEST_F(PetPairGoalsTest, EachPairGoalAcceptsItsOwnRangeOfRelationships)
{
    struct Case {
        int goal;
        RelationshipRange range;
        int lowType, lowLevel, highType, highLevel, adultRule;
    };
    // Bonding accepts exactly type 2 level 0, while batting eyes starts at level 1 of the same
    // type, so the two never accept the same relationship. Flirting stops one level below batting
    // eyes.
    const Case cases[] = {
        {eGoalAdultAndChildTogether, petpair::AdultAndChildRange(), 1, 0, 1, 0, 2},
        {eGoalBattEyes, petpair::BattEyesRange(), 2, 1, 2, 3, 0},
        {eGoalBondWithBuddy, petpair::BondRange(), 2, 0, 2, 0, 1},
        {eGoalCatFight, petpair::CatFightRange(), 0, 0, 0, 0, 0},
        {eGoalChaseFlirt, chase::SniffRange(), 2, 1, 2, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goal);
        EXPECT_EQ(c.range.low.affinityType, c.lowType);
        EXPECT_EQ(c.range.low.affinityModifier, c.lowLevel);
        EXPECT_EQ(c.range.high.affinityType, c.highType);
        EXPECT_EQ(c.range.high.affinityModifier, c.highLevel);
        EXPECT_EQ(c.range.adultRule, c.adultRule);
    }
    // The ranges reach the meeting filter: a buddy (kind 2, level 0) is bonded with, not batted at.
    PetPairGoalsPairPet pet(1), other(2);
    // The relationship is set in both directions, so the filter sees the same level whichever pet
    // it asks.
    pet.Know(other, 2, 0);
    other.Know(pet, 2, 0);
    EXPECT_GT(Ask(eGoalBondWithBuddy, pet, &other, 19).weight, 0);
    EXPECT_EQ(Ask(eGoalBattEyes, pet, &other, 19).weight, 0);
    // Level 2 lies within 1 to 3 and outside 0 to 0, so the two answers swap.
    pet.Know(other, 2, 2);
    other.Know(pet, 2, 2);
    EXPECT_GT(Ask(eGoalBattEyes, pet, &other, 19).weight, 0);
    EXPECT_EQ(Ask(eGoalBondWithBuddy, pet, &other, 19).weight, 0);
}

TEST_F(PetPairGoalsTest, OnlyACatStartsACatFightAndOnlyWithACatNeverAsAnAnswer)
{
    struct Case {
        const char* what;
        int mine, theirs;
        int event;
        bool wanted;
    };
    // Only the first row differs from the others in nothing but what is being tested: each refusal
    // changes one kind or the event and keeps the rest.
    const Case cases[] = {
        {"two cats, one noticed", 0, 0, 19, true},
        {"a dog", 1, 0, 19, false},
        {"at a dog", 0, 1, 19, false},
        {"an invitation", 0, 0, 24, false},
        {"the last invitation", 0, 0, 37, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PetPairGoalsPairPet pet(1, c.mine), other(2, c.theirs);
        // Type 0 level 0 is the relationship a cat fight accepts, so a refusal below comes from
        // the kinds or the event.
        pet.Know(other, 0);
        other.Know(pet, 0);
        const Proposal p = Ask(eGoalCatFight, pet, &other, c.event);
        EXPECT_EQ(p.weight > 0, c.wanted);
        if (c.wanted) {
            EXPECT_EQ(p.p1, 1) << "the cat that starts attacks";
        }
    }
    PetPairGoalsPairPet pet(1);
    GoalToy toy(300);
    EXPECT_EQ(Ask(eGoalCatFight, pet, &toy, 19).weight, 0) << "not a pet";
    EXPECT_EQ(Ask(eGoalCatFight, pet, nullptr, 19).weight, 0) << "nobody";
}

TEST_F(PetPairGoalsTest, ACatFightAmbushesThenFightsAtTopPriorityThenShakesOffClearingTheGoalsBelow)
{
    struct Case {
        const char* what;
        int p1, p2;
        int ambushEnds; // what the ambush writes: 1 fight on, 0 leave it
        std::vector<int> runs;
    };
    const Case cases[] = {
        {"the attacker, a fight follows", 1, -1, 1, {ePlanAmbushPet, ePlanCatFight, ePlanMetascript}},
        {"the attacker, the ambush is all", 1, -1, 0, {ePlanAmbushPet}},
        {"the ambushed cat", 0, 1, 1, {ePlanCatFight, ePlanMetascript}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PetPairGoalsPairPet pet(1), other(2);
        std::vector<int> priorities;
        // The first parameter tells attacker (1) from ambushed (0), and it must reach the fight
        // plan unchanged. The priority is read while the plan runs because the goal changes it
        // between stages.
        onPlan = [&](PlanToken& token) {
            // This write alone separates the first two rows: with 1 the fight and the shake-off
            // follow, with 0 the goal ends after the ambush.
            if (token.kind == ePlanAmbushPet) token.parameters[1] = c.ambushEnds;
            priorities.push_back(pet.Goals().GetGoal(0).priority);
            if (token.kind == ePlanMetascript) {
                EXPECT_EQ(token.parameters[0], 404);
                EXPECT_EQ(Slots(pet.Goals()).size(), 1u) << "the goals below were cleared";
            }
            if (token.kind == ePlanCatFight) {
                EXPECT_EQ(token.parameters[0], c.p1);
            }
        };
        pet.Goals().SetGoalProcessingFlag(true);
        // A goal waiting below, which the shake-off clears.
        InstallGoal(eGoalPause, FinishesAtOnce());
        // Added before the fight and at a lower priority, so it lies underneath when the fight
        // starts.
        pet.Goals().AddGoal(GoalToken(eGoalPause, 25, nullptr, nullptr, -1, -1, -1));
        RunGoal(eGoalCatFight, pet, &other, c.p1, c.p2);
        EXPECT_EQ(runs, c.runs);
        for (size_t i = 0; i < runs.size(); ++i)
            EXPECT_EQ(priorities[i], runs[i] == ePlanCatFight ? 100 : runs[i] == ePlanMetascript ? 98 : 75) << i;
        // The hook holds references to this round's pet and priority list, which are destroyed
        // here, so it must not outlive the round.
        onPlan = {};
    }
}

TEST_F(PetPairGoalsTest, OfTwoCatsAboutToAmbushEachOtherTheSecondGivesUp)
{
    PetPairGoalsPairPet pet(1), other(2);
    // Processing is off so that the other cat's goal stays on its stack, unplayed, for this pet's
    // goal to find.
    other.Goals().SetGoalProcessingFlag(false);
    // The other cat is already the attacker (role 1) with this pet as its target. Two attackers
    // would both wait to pounce, so the one that starts later ends without running a plan.
    other.Goals().AddGoal(GoalToken(eGoalCatFight, 75, Get_EmptySprite(), &pet, 1, -1, -1));
    RunGoal(eGoalCatFight, pet, &other, 1, -1);
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
    // One that was ambushed (role 0) still fights.
    RunGoal(eGoalCatFight, pet, &other, 0, 1);
    EXPECT_EQ(runs.front(), ePlanCatFight);
}

TEST_F(PetPairGoalsTest, BattingEyesTakesTheOtherRoleThanThePartnerAndPassesItsParameters)
{
    struct Case {
        int theirs; // -1: the partner bats no eyes
        int mine; // -1: a token the search made, which has no side yet
        int role;
    };
    // Where both sides are equal the pet flips: 1 against 1 gives 0, and 0 against 0 gives 1. A
    // side of -1 takes the opposite of the partner's, or 1 when the partner bats no eyes. Any
    // other value is kept, as 5 against 1 stays 5.
    for (const Case& c : {Case{-1, 1, 1}, Case{-1, 0, 0}, Case{1, 1, 0}, Case{0, 0, 1}, Case{0, 1, 1}, Case{1, 5, 5},
                          Case{-1, -1, 1}, Case{1, -1, 0}, Case{0, -1, 1}}) {
        SCOPED_TRACE(std::to_string(c.theirs) + "/" + std::to_string(c.mine));
        PetPairGoalsPairPet pet(1), other(2);
        other.Goals().SetGoalProcessingFlag(false);
        if (c.theirs >= 0) other.Goals().AddGoal(GoalToken(eGoalBattEyes, 75, Get_EmptySprite(), &pet, 1, c.theirs, 0));
        const GoalToken& top = other.Goals().GetGoal(0);
        // Copied to text before the run, since the reference follows the live slot and a failure
        // message should show what the partner held at the start.
        const std::string before = std::to_string(top.kind) + " " + std::to_string(top.parameters[1]);
        RunGoal(eGoalBattEyes, pet, &other, 1, c.mine);
        ASSERT_EQ(runs, std::vector<int>{ePlanBattEyes}) << before;
        EXPECT_EQ(plans[0].parameters[0], 1);
        EXPECT_EQ(plans[0].parameters[1], c.role) << before;
    }
}

TEST_F(PetPairGoalsTest, AGrownUpPlaysTheFirstActionOfItsGameAndAYoungPetTheSecond)
{
    // In each pair the first number is the grown-up's action and the second the young pet's.
    const std::set<std::pair<int, int>> games{{325, 326}, {327, 328}, {343, 344}, {345, 346}, {347, 348}};
    struct Case {
        const char* what;
        bool adult;
        int kind;
    };
    for (const Case& c : {Case{"a grown-up dog", true, 1}, Case{"a young dog", false, 1},
                          Case{"a grown-up cat", true, 0}}) {
        SCOPED_TRACE(c.what);
        std::set<int> seen;
        // The game is drawn at random. Fixed seeds make the draws repeatable, and thirty of them
        // give the different games a chance to turn up.
        for (int seed = 0; seed < 30; ++seed) {
            platform::GlobalRandom().Seed(uint32_t(seed));
            PetPairGoalsPairPet pet(1, c.kind), other(2, c.kind);
            if (c.adult) pet.adultTo.insert(&other);
            RunGoal(eGoalAdultAndChildTogether, pet, &other, 1);
            ASSERT_EQ(runs, (std::vector<int>{ePlanGetFaceToFace, ePlanMaltoscript}));
            const int first = plans[1].parameters[0], second = plans[1].parameters[1];
            // The plan gets the pet's own action first. A young pet passing 326 and 325 is swapped
            // back to 325 and 326 so that both ages are looked up in one table.
            const std::pair<int, int> pair = c.adult ? std::make_pair(first, second) : std::make_pair(second, first);
            EXPECT_TRUE(games.count(pair)) << first << "," << second;
            seen.insert(pair.first);
        }
        // Games 3 and 4 are played only by two dogs.
        const bool dogGames = seen.count(343) || seen.count(345);
        // Checks both directions: dogs must draw at least one of the two games within the thirty
        // seeds, and cats must draw neither.
        EXPECT_EQ(dogGames, c.kind == 1);
    }
}

TEST_F(PetPairGoalsTest, CarryingAndTheFaceOffRunTheirPlansOnce)
{
    PetPairGoalsPairPet pet(1), other(2);
    RunGoal(eGoalCarryPet, pet, &other, 1, 1);
    ASSERT_EQ(runs, std::vector<int>{ePlanCarryPet});
    EXPECT_EQ(plans[0].parameters[0], 1);
    EXPECT_EQ(plans[0].parameters[1], 1);
    // The goal's own third parameter was -1, so this 0 is supplied by the goal and not passed
    // through.
    EXPECT_EQ(plans[0].parameters[2], 0);
    // Even a failed face-off is not tried again: one run is logged and the goal leaves the stack.
    failing = {ePlanAdoptionKitFaceoff};
    RunGoal(eGoalAdoptionKitFaceoff, pet, &other);
    EXPECT_EQ(runs, std::vector<int>{ePlanAdoptionKitFaceoff});
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
    EXPECT_FALSE(SBehaviorRegistry::GetGoal(eGoalAdoptionKitFaceoff)->GetKeepWhenInterrupted());
    EXPECT_TRUE(SBehaviorRegistry::GetGoal(eGoalCarryPet)->GetBlocksGoalSearch());
}

TEST_F(PetPairGoalsTest, BondingPlaysItsPairOfActions)
{
    PetPairGoalsPairPet pet(1), other(2);
    RunGoal(eGoalBondWithBuddy, pet, &other, 1);
    ASSERT_EQ(runs, (std::vector<int>{ePlanGetFaceToFace, ePlanMaltoscript}));
    // The distance is set on the approach plan, before the paired actions begin.
    EXPECT_EQ(plans[0].parameters[2], 20) << "meets close";
    EXPECT_EQ(plans[1].parameters[0], 362);
    EXPECT_EQ(plans[1].parameters[1], 363);
}

} // namespace
} // namespace behaviourtest
