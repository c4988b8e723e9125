// The play goals of two at one toy: when a dog proposes a tug (with a dog or the hand) or a toss, and how each
// goal gets the toy and ends. Plans are stood in for by recorders.
#include "../MeetingTestSupport.h"

#include "Kovi/behaviour/goals/AcquireObject.h"
#include "Kovi/behaviour/goals/TugGoals.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/CursorSprite.h"

#include <map>
#include <set>

namespace behaviourtest {
namespace {

// A pet whose surroundings are plain fields: what is boxed, who holds what, what it carries and
// which toy a search finds. Tests set these directly, and the recorders change them in mid-goal to
// imitate what a real plan would have done.
class TugGoalsTugPet : public MeetPet {
public:
    explicit TugGoalsTugPet(int16_t id, int kind = 1) : MeetPet(id) { SetAdjValue(eAdjChrz, kind); }
    bool GetIsNewborn() const override { return false; }
    bool GetIsInfant() const override { return false; }
    // Kind 1 is the dog of these tests and the default; a test makes a cat by setting eAdjChrz to
    // 0.
    bool GetIsRuvo() const override { return GetAdjValue(eAdjChrz) == 1; }
    bool IsSpriteInStrongContainer1(VrelSprite* sprite) const override { return sprite && sprite == strongBox; }
    // A sprite in the strong box also counts as being in an ordinary container, so setting
    // strongBox alone answers yes to both questions.
    bool IsSpriteInContainer1(VrelSprite* sprite) const override { return sprite && (sprite == box || sprite == strongBox); }
    VrelSprite* GetSpriteHoldingSprite1(VrelSprite* sprite) const override
    {
        const auto it = holders.find(sprite);
        return it == holders.end() ? nullptr : it->second;
    }
    ScriptSprite* GetControlSprite() override { return carried; }
    VrelSprite* FindTugToy() override { return found; }
    VrelSprite* FindTossToy() override { return found; }
    // Both overloads ask the pet's own personality, so tests build their expected weights from the
    // same parts as the goal and not from fixed numbers.
    int Attitude(int c, int r, int n) { return GetPersonality()->MatchAttitude(DataValue(c, r), n); }
    int Attitude(VrelSprite* s) { return GetPersonality()->MatchAttitude(DataValue(100, 100), s); }

    VrelSprite* strongBox = nullptr;
    VrelSprite* box = nullptr;
    VrelSprite* carried = nullptr;
    VrelSprite* found = nullptr;
    std::map<const VrelSprite*, VrelSprite*> holders;
};

class TugGoalsTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        cursor.InitCursorSprite(900);
        for (int plan : {ePlanSwatSprite, ePlanSnagHangFromSprite, ePlanPickUpSprite, ePlanTugOnSprite,
                         ePlanTossSpriteWithPet})
            InstallPlan(plan, [this](CharacterSprite& character, PlanToken& token) {
                runs.push_back(token.kind);
                // The token is copied before onPlan can alter it, so plans holds the parameters as
                // the goal set them.
                plans.push_back(token);
                // Changes to the surroundings must come before the outcome is reported, because
                // the goal looks at them when it chooses its next step.
                if (onPlan) onPlan(token);
                GoalManager* goals = dynamic_cast<PetSprite&>(character).GetGoalManager();
                if (failing.count(token.kind)) goals->PlanFailure();
                else goals->PlanSuccess();
            });
        // Friends both ways, neither an adult to the other.
        pet.Know(other, 1);
        other.Know(pet, 1);
    }

    // What a filter answers: its return value as weight, and the values it wrote through its
    // references.
    struct Proposal {
        int weight, priority, p1;
        VrelSprite* target1;
    };
    Proposal Ask(int goal, TugGoalsTugPet& who, VrelSprite* t1, VrelSprite* t2, int event,
                 GoalSearchContext context = eSearchEvent)
    {
        // The starting values show whether the filter wrote anything: a p1 still at -1 was left
        // alone.
        int priority = 0, p1 = -1, p2 = -1, p3 = -1;
        // The targets go in as local smart pointers, so a filter can put in a toy it found itself
        // without touching the caller's arguments.
        XTSmartPtr<VrelSprite> a = t1, b = t2;
        const int weight =
            SBehaviorRegistry::GetGoal(goal)->Filter(who, context, EventName(event), priority, a, b, p1, p2, p3);
        return {weight, priority, p1, a.get()};
    }

    // Adds the goal directly, without asking its filter, so the pets need not be friends or
    // allowed to play. It stops when the first goal slot is empty or the frames run out.
    void RunGoal(int goal, TugGoalsTugPet& who, VrelSprite* t1, VrelSprite* t2, int p1 = -1, int frames = 120)
    {
        runs.clear();
        plans.clear();
        who.Goals().SetGoalProcessingFlag(true);
        SetFrame(mFrame);
        who.Goals().AddGoal(GoalToken(goal, 75, t1, t2, p1, -1, -1));
        RunFrames({&who}, commands, frames, mFrame + 1, [&who] { return who.Goals().GetGoal(0).kind == -1; });
        mFrame += uint32_t(frames) + 2;
    }

    CursorSprite cursor;
    TugGoalsTugPet pet{1}, other{2};
    GoalToy rope{300, "rope"};
    ScriptedCommands commands;
    std::vector<int> runs;
    std::vector<PlanToken> plans;
    std::set<int> failing;
    // Called for each recorded plan before its outcome is reported; when empty, plans leave the
    // surroundings as they were.
    std::function<void(PlanToken&)> onPlan;
    uint32_t mFrame = 1;
};

// ---- Filters ----

TEST_F(TugGoalsTest, ADogProposesATugWithANearbyDogAndFindsTheToyItself)
{
    pet.found = &rope;
    const int mood = (pet.Attitude(100, 100, 1) + pet.Attitude(100, 100, 0)) / 2;
    const Proposal p = Ask(eGoalTugOnSprite, pet, nullptr, &other, 19);
    // Each third is cut to a whole number by itself, so the terms must not be merged: attitudes of
    // 50 and 40 give 16 + 13 = 29, while 90 / 3 would give 30.
    EXPECT_EQ(p.weight, mood + pet.Attitude(&other) / 3 + pet.Attitude(&rope) / 3);
    EXPECT_EQ(p.priority, 98);
    EXPECT_EQ(p.target1, &rope);

    // Each row spoils one condition of a proposal that is otherwise accepted, so a weight of 0 can
    // be put down to that condition.
    struct Case {
        const char* what;
        std::function<void(TugGoalsTugPet& me, TugGoalsTugPet& them)> set;
    } const refusals[] = {
        {"a cat partner", [](TugGoalsTugPet&, TugGoalsTugPet& them) { them.SetAdjValue(eAdjChrz, 0); }},
        {"a cat proposing", [](TugGoalsTugPet& me, TugGoalsTugPet&) { me.SetAdjValue(eAdjChrz, 0); }},
        {"the draw above the chance", [](TugGoalsTugPet& me, TugGoalsTugPet&) { me.chance = 0; }},
        {"already involved", [](TugGoalsTugPet& me, TugGoalsTugPet&) { me.involved = true; }},
        {"not ok to do stuff", [](TugGoalsTugPet& me, TugGoalsTugPet&) { me.okToDoStuff = false; }},
        {"no tug toy", [](TugGoalsTugPet& me, TugGoalsTugPet&) { me.found = nullptr; }},
        {"finicky", [](TugGoalsTugPet& me, TugGoalsTugPet&) { me.finicky = true; }},
        {"strangers", [](TugGoalsTugPet& me, TugGoalsTugPet& them) {
             me.Know(them, 0);
             them.Know(me, 0);
         }},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.what);
        // Fresh dogs for every row keep one row's change from leaking into the next.
        TugGoalsTugPet me(3), them(4);
        me.Know(them, 1);
        them.Know(me, 1);
        me.found = &rope;
        c.set(me, them);
        EXPECT_EQ(Ask(eGoalTugOnSprite, me, nullptr, &them, 19).weight, 0);
    }
    EXPECT_EQ(Ask(eGoalTugOnSprite, pet, &rope, &other, 19).weight, 0) << "a toy already named";
    EXPECT_EQ(Ask(eGoalTugOnSprite, pet, nullptr, &other, 19, eSearchIdling).weight, 0) << "not an event search";
    EXPECT_EQ(Ask(eGoalTugOnSprite, pet, nullptr, &other, 21).weight, 0) << "another event";
}

TEST_F(TugGoalsTest, ATugToyOfferedFromTheHandIsTuggedWithABaseOfFiveHundred)
{
    // 35 is the lowest value accepted here, as the same offer is refused at 34 further down.
    rope.SetAdjValue(eAdjToyz, 35);
    const int mood = (pet.Attitude(100, 50, 0) + pet.Attitude(100, 50, 1)) / 2;
    const Proposal p = Ask(eGoalTugOnSprite, pet, &rope, &cursor, 20);
    EXPECT_EQ(p.weight, mood + pet.Attitude(&cursor) / 3 + pet.Attitude(&rope) / 3 + 500);
    EXPECT_EQ(p.priority, 98);
    EXPECT_EQ(Ask(eGoalTugOnSprite, pet, &rope, &other, 20).weight, 0) << "offered by a pet";
    EXPECT_EQ(Ask(eGoalTugOnSprite, pet, nullptr, &cursor, 20).weight, 0) << "nothing offered";
    pet.strongBox = &rope;
    EXPECT_EQ(Ask(eGoalTugOnSprite, pet, &rope, &cursor, 20).weight, 0) << "in a strong box";
    // The box is emptied again so that the last refusal can only come from the toy's value.
    pet.strongBox = nullptr;
    rope.SetAdjValue(eAdjToyz, 34);
    EXPECT_EQ(Ask(eGoalTugOnSprite, pet, &rope, &cursor, 20).weight, 0) << "not a tug toy";
}

// The toy in the hand is reported again every few seconds; each proposal of the same tug would start it over.
TEST_F(TugGoalsTest, ADogAlreadyTuggingAToyIsNotOfferedTheSameTugAgain)
{
    rope.SetAdjValue(eAdjToyz, 35);
    GoalToy knot(301, "knot");
    knot.SetAdjValue(eAdjToyz, 35);
    // The goal under way is a tug with the hand, yet the rope is also refused below with the other
    // dog as partner. The toy decides whether it is the same tug, not the partner.
    pet.Goals().AddGoal(GoalToken(eGoalTugOnSprite, 98, &rope, &cursor, 1, -1, -1));
    EXPECT_EQ(Ask(eGoalTugOnSprite, pet, &rope, &cursor, 20).weight, 0) << "the hand's rope reported again";
    pet.found = &rope;
    EXPECT_EQ(Ask(eGoalTugOnSprite, pet, nullptr, &other, 19).weight, 0) << "the same rope found near a dog";
    EXPECT_GT(Ask(eGoalTugOnSprite, pet, &knot, &cursor, 20).weight, 0) << "another toy in the hand";
    pet.found = &knot;
    EXPECT_GT(Ask(eGoalTugOnSprite, pet, nullptr, &other, 19).weight, 0) << "another toy near a dog";
}

TEST_F(TugGoalsTest, ATossIsProposedToANearbyDogOrAnsweredWhenThatDogInvitesWhileTossing)
{
    pet.found = &rope;
    // The plain weight of a toss. A nearby dog or an answered invitation multiplies it by ten, and
    // a proposal without an event leaves it as it is.
    const int base = pet.Attitude(&other) / 3 + pet.Attitude(100, 50, 5);
    Proposal p = Ask(eGoalTossSpriteWithPet, pet, nullptr, &other, 19);
    EXPECT_EQ(p.weight, base * 10);
    EXPECT_EQ(p.p1, 1) << "leads";
    EXPECT_EQ(p.priority, 98);
    EXPECT_EQ(p.target1, &rope);

    p = Ask(eGoalTossSpriteWithPet, pet, &rope, &other, -1);
    EXPECT_EQ(p.weight, base);
    EXPECT_EQ(p.p1, -1) << "untouched";

    EXPECT_EQ(Ask(eGoalTossSpriteWithPet, pet, &rope, &other, 29).weight, 0) << "an invitation from a dog not tossing";
    // The same invitation that was refused above counts once the other dog has a toss goal of its
    // own. That dog leads with 1, so this one is given 0.
    other.Goals().AddGoal(GoalToken(eGoalTossSpriteWithPet, 98, &rope, &pet, 1, -1, -1));
    p = Ask(eGoalTossSpriteWithPet, pet, &rope, &other, 29);
    EXPECT_EQ(p.weight, base * 10);
    EXPECT_EQ(p.p1, 0) << "answers";
    EXPECT_EQ(Ask(eGoalTossSpriteWithPet, pet, &rope, &other, 38).weight, 0) << "past the invitations";

    GoalToy fluffy(301, "fluffy");
    // Both values must be above 50 for the weight to grow by half; with bounce at 50 the plain
    // weight returns. The result is cut to a whole number, so a base of 33 would give 49.
    fluffy.SetAdjValue(eAdjRound, 51);
    fluffy.SetAdjValue(eAdjBounce, 51);
    EXPECT_EQ(Ask(eGoalTossSpriteWithPet, pet, &fluffy, &other, -1).weight, int(base * 1.5));
    fluffy.SetAdjValue(eAdjBounce, 50);
    EXPECT_EQ(Ask(eGoalTossSpriteWithPet, pet, &fluffy, &other, -1).weight, base);

    GoalToy big(302, "big");
    big.SetAdjValue(eAdjSize, 50);
    EXPECT_EQ(Ask(eGoalTossSpriteWithPet, pet, &big, &other, -1).weight, 0) << "too big";
    EXPECT_EQ(Ask(eGoalTossSpriteWithPet, pet, &cursor, &other, -1).weight, 0) << "the hand";
    EXPECT_EQ(Ask(eGoalTossSpriteWithPet, pet, &rope, &cursor, -1).weight, 0) << "no pet partner";
    // The strong box comes last because it stays set: the rope would be refused in any check added
    // after it.
    pet.strongBox = &rope;
    EXPECT_EQ(Ask(eGoalTossSpriteWithPet, pet, &rope, &other, -1).weight, 0) << "in a strong box";
}

// ---- Execute ----

TEST_F(TugGoalsTest, TheTugGetsTheToyFreeAndIntoTheMouthFirst)
{
    struct Case {
        const char* what;
        std::function<void(TugGoalsTugPet&)> set;
        std::vector<int> plans;
        int leads;
    } const cases[] = {
        {"in a strong box: ends", [this](TugGoalsTugPet& p) { p.strongBox = &rope; }, {}, -1},
        {"held by the partner: tugs", [this](TugGoalsTugPet& p) { p.holders[&rope] = &other; }, {ePlanTugOnSprite}, 0},
        {"in its own mouth: tugs", [this](TugGoalsTugPet& p) { p.holders[&rope] = &p; }, {ePlanTugOnSprite}, 1},
        {"loose: picks it up, then tugs", [](TugGoalsTugPet&) {}, {ePlanPickUpSprite, ePlanTugOnSprite}, 1},
        {"in a box: swats, picks up, tugs", [this](TugGoalsTugPet& p) { p.box = &rope; },
         {ePlanSwatSprite, ePlanPickUpSprite, ePlanTugOnSprite}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TugGoalsTugPet dog(5);
        c.set(dog);
        // The recorders do what the plans are for: a swat takes the toy out of the box and a
        // pick-up puts it in the dog's mouth. Without the first, the goal would go on swatting up
        // to its limit.
        onPlan = [&dog](PlanToken& token) {
            if (token.kind == ePlanSwatSprite) dog.box = nullptr;
            if (token.kind == ePlanPickUpSprite) dog.holders[token.target1.get()] = &dog;
        };
        RunGoal(eGoalTugOnSprite, dog, &rope, &other);
        EXPECT_EQ(runs, c.plans);
        EXPECT_EQ(dog.Goals().GetGoal(0).kind, -1);
        // The strong box row runs no plans, so the list must be checked before its last entry is
        // read.
        if (!plans.empty() && plans.back().kind == ePlanTugOnSprite) {
            EXPECT_EQ(plans.back().target1.get(), &rope);
            EXPECT_EQ(plans.back().target2.get(), &other);
        }
        for (const PlanToken& plan : plans) {
            if (plan.kind == ePlanPickUpSprite) {
                EXPECT_EQ(plan.parameters[0], 1);
            }
        }
    }
}

TEST_F(TugGoalsTest, ATugTheHandTakesBackStartsAgainAFewTimesAnyOtherFailureEndsIt)
{
    pet.holders[&rope] = &cursor;
    failing = {ePlanTugOnSprite};
    // This is the only thing that differs between the two runs: with the rope in held, a failed
    // tug starts again, and without it the same failure ends the goal.
    pet.held.insert(&rope);
    RunGoal(eGoalTugOnSprite, pet, &rope, &cursor);
    // One first attempt plus the restarts allowed. Every attempt fails, so only the limit can end
    // the goal.
    EXPECT_EQ(runs, std::vector<int>(1 + GoalTugOnSprite::kMostRestarts, ePlanTugOnSprite));
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);

    pet.held.clear();
    RunGoal(eGoalTugOnSprite, pet, &rope, &cursor);
    EXPECT_EQ(runs, std::vector<int>{ePlanTugOnSprite});
}

TEST_F(TugGoalsTest, AToyThatNeverComesOutOfItsBoxIsSwattedAFewTimesThenLeft)
{
    for (int goal : {eGoalTugOnSprite, eGoalTossSpriteWithPet}) {
        SCOPED_TRACE(goal);
        TugGoalsTugPet dog(5);
        // No onPlan is set, so each swat succeeds and still leaves the toy in the box.
        dog.box = &rope;
        // The 1 makes the dog the leader of the toss, since an answering dog would not go for the
        // toy at all. The longer run leaves room for all the swats.
        RunGoal(goal, dog, &rope, &other, 1, 300);
        EXPECT_EQ(runs, std::vector<int>(acquire::kMostSwats, ePlanSwatSprite));
        EXPECT_EQ(dog.Goals().GetGoal(0).kind, -1);
    }
}

TEST_F(TugGoalsTest, TheTossLeaderFetchesTheToyTheAnswererGoesStraightToTheCatch)
{
    struct Case {
        const char* what;
        int p1;
        std::function<void(TugGoalsTugPet&)> set;
        std::vector<int> plans;
    } const cases[] = {
        {"answers", 0, [](TugGoalsTugPet&) {}, {ePlanTossSpriteWithPet}},
        {"carries it", 1, [this](TugGoalsTugPet& p) { p.carried = &rope; }, {ePlanTossSpriteWithPet}},
        {"loose", 1, [](TugGoalsTugPet&) {}, {ePlanPickUpSprite, ePlanTossSpriteWithPet}},
        {"in the hand", 1, [this](TugGoalsTugPet& p) { p.held.insert(&rope); },
         {ePlanSnagHangFromSprite, ePlanTossSpriteWithPet}},
        {"in a strong box", 1, [this](TugGoalsTugPet& p) { p.strongBox = &rope; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TugGoalsTugPet dog(5);
        c.set(dog);
        // Either way of getting the toy, picking it up or snatching it from the hand, ends with
        // the dog carrying it, which is what lets the toss follow.
        onPlan = [&dog, this](PlanToken& token) {
            if (token.kind != ePlanTossSpriteWithPet) dog.carried = &rope;
        };
        RunGoal(eGoalTossSpriteWithPet, dog, &rope, &other, c.p1);
        EXPECT_EQ(runs, c.plans);
        if (!plans.empty()) {
            // The role given to the goal is handed on to the toss plan unchanged.
            EXPECT_EQ(plans.back().parameters[0], c.p1);
            EXPECT_EQ(plans.back().target2.get(), &other);
        }
        EXPECT_EQ(dog.Goals().GetGoal(0).kind, -1);
    }
    // A failed toss ends the goal.
    failing = {ePlanTossSpriteWithPet};
    // Already carrying the rope, the dog needs no fetching plan, so the failing toss is the first
    // and only plan run.
    pet.carried = &rope;
    RunGoal(eGoalTossSpriteWithPet, pet, &rope, &other, 1);
    EXPECT_EQ(runs, std::vector<int>{ePlanTossSpriteWithPet});
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
}

} // namespace
} // namespace behaviourtest
