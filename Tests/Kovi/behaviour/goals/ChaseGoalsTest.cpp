// The chase, two-role chase, chew and dig goals: when a pet wants them (their filters) and which plans each runs
// and how it ends. Plans are stood in for by recorders.
#include "../MeetingTestSupport.h"

#include "Kovi/behaviour/goals/ChaseGoals.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/CursorSprite.h"

#include <set>

namespace behaviourtest {
namespace {

// A pet whose world is set by fields: what it carries, which toy or hole it would find, and what
// stands in its way. The attitude helpers let a test work out the weight a filter should give from
// this pet's own personality, instead of fixing numbers.
class ChasePet : public MeetPet {
public:
    // Starts as a dog, which is 1 in eAdjChrz; the cases about cats set it to 0.
    explicit ChasePet(int16_t id) : MeetPet(id) { SetAdjValue(eAdjChrz, 1); }
    bool GetIsNewborn() const override { return false; }
    bool GetIsInfant() const override { return false; }
    bool IsSpriteInStrongContainer1(VrelSprite*) const override { return strongBox; }
    bool IsSpriteAboveHorizon1(VrelSprite*) const override { return aboveHorizon; }
    bool CanIPounce() const override { return pounces; }
    ScriptSprite* GetControlSprite() override { return carried; }
    VrelSprite* FindChewToy() override { return found; }
    VrelSprite* GetHoleToDigUp() override { return hole; }
    // Counts the call and then passes it on, so the base class still does its part.
    void DetachSprites(int speed, int angle) override
    {
        ++detached;
        MeetPet::DetachSprites(speed, angle);
    }
    int Attitude(int c, int r, int n) { return GetPersonality()->MatchAttitude(DataValue(c, r), n); }
    // The overload for a sprite fixes both data values at 100, while the other takes them from the
    // caller, as the filters weigh each attitude differently.
    int Attitude(VrelSprite* s) { return GetPersonality()->MatchAttitude(DataValue(100, 100), s); }

    bool strongBox = false;
    bool aboveHorizon = false;
    bool pounces = false;
    ScriptSprite* carried = nullptr;
    VrelSprite* found = nullptr;
    VrelSprite* hole = nullptr;
    int detached = 0;
};

class ChaseGoalsTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        cursor.InitCursorSprite(900);
        // All plans these goals can start in the tests are swapped for one recorder, which ends at
        // once with the outcome the test chose.
        for (int plan : {ePlanChaseSprite, ePlanChaseFlirt, ePlanChewOnSprite, ePlanSwatSprite,
                         ePlanSnagHangFromSprite, ePlanPickUpSprite, ePlanDig})
            InstallPlan(plan, [this](CharacterSprite& character, PlanToken& token) {
                runs.push_back(token.kind);
                // The three lists grow together, so one index names the same plan run in each of
                // them.
                params.push_back(token.parameters[0]);
                planTargets.emplace_back(token.target1.get(), token.target2.get());
                // Called before the plan reports success or failure, so a hook can put a toy in
                // the mouth in time for the goal's next look.
                if (onPlan) onPlan(token);
                GoalManager* goals = dynamic_cast<PetSprite&>(character).GetGoalManager();
                if (failing.count(token.kind)) goals->PlanFailure();
                else goals->PlanSuccess();
            });
    }

    // What a filter answered: the weight, 0 meaning not proposed, and the values it wrote into its
    // reference arguments.
    struct Proposal {
        int weight;
        int priority;
        VrelSprite* target1;
        VrelSprite* target2;
        int p1;
    };
    Proposal Ask(int goal, PetSprite& pet, VrelSprite* t1, VrelSprite* t2, GoalSearchContext context, int event)
    {
        // Parameters start at -1 and the priority at 0, so a value the filter sets stands out from
        // one it left alone. The second and third parameters are dropped.
        int priority = 0, p1 = -1, p2 = -1, p3 = -1;
        XTSmartPtr<VrelSprite> a = t1, b = t2;
        const int weight =
            SBehaviorRegistry::GetGoal(goal)->Filter(pet, context, EventName(event), priority, a, b, p1, p2, p3);
        return {weight, priority, a.get(), b.get(), p1};
    }

    // Runs one goal until slot 0 is empty or the frame limit is reached. The records are cleared
    // first, so they describe this run alone.
    void RunGoal(int goal, ChasePet& pet, VrelSprite* t1, VrelSprite* t2, int p1 = -1, int frames = 60)
    {
        runs.clear();
        params.clear();
        planTargets.clear();
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(mFrame);
        pet.Goals().AddGoal(GoalToken(goal, 75, t1, t2, p1, -1, -1));
        RunFrames({&pet}, commands, frames, mFrame + 1, [&pet] { return pet.Goals().GetGoal(0).kind == -1; });
        // Skips the whole frame limit, so a later run in the same test starts at a higher frame:
        // 1, then 63 with the default 60.
        mFrame += uint32_t(frames) + 2;
    }

    CursorSprite cursor;
    ScriptedCommands commands;
    std::vector<int> runs, params;
    std::vector<std::pair<VrelSprite*, VrelSprite*>> planTargets;
    std::set<int> failing;
    std::function<void(PlanToken&)> onPlan;
    uint32_t mFrame = 1;
};

// ---- Chasing ----

TEST_F(ChaseGoalsTest, AChaseIsProposedAfterTheChaseInvitationToADogOrANearbyPetByChanceAlwaysUrgent)
{
    // The first parameter tells the two ways in apart: 0 after the invitation, event 35, and 1
    // after a nearby pet, event 19. The invitation needs no luck but a dog; the nearby pet needs
    // the chance, and a cat will do.
    struct Case {
        const char* what;
        bool cat;
        int event;
        int chance;
        int p1; // -1: not proposed
    };
    const Case cases[] = {
        {"invited, a dog", false, 35, 0, 0},
        {"invited, a cat", true, 35, 100, -1},
        {"a pet nearby, the chance taken", false, 19, 100, 1},
        {"a pet nearby, a cat, the chance taken", true, 19, 100, 1},
        {"a pet nearby, no chance", false, 19, 0, -1},
        {"another event", false, 24, 100, -1},
        {"no event", false, 0, 100, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChasePet pet(1), other(2);
        pet.SetAdjValue(eAdjChrz, c.cat ? 0 : 1);
        pet.chance = c.chance;
        // Both sides know each other with affinity kind 1, which suits pets of any age, so the
        // relationship does not decide these cases.
        pet.Know(other, 1);
        other.Know(pet, 1);
        const Proposal p = Ask(eGoalChaseSprite, pet, nullptr, &other, eSearchEvent, c.event);
        if (c.p1 < 0) {
            EXPECT_EQ(p.weight, 0);
            continue;
        }
        EXPECT_EQ(p.priority, 98);
        EXPECT_EQ(p.p1, c.p1);
        EXPECT_EQ(p.target1, Get_EmptySprite());
        // The division is a whole-number one and comes before the sum: attitudes of 50 and 40 give
        // 16 + 40 = 56.
        EXPECT_EQ(p.weight, pet.Attitude(&other) / 3 + pet.Attitude(100, 100, 2));
    }
}

TEST_F(ChaseGoalsTest, AChaseWantsAPetItIsNotBusyWithInTheRelationshipsItsAgesAllow)
{
    ChasePet pet(1), other(2);
    GoalToy toy(300);
    pet.Know(other, 1);
    other.Know(pet, 1);
    // The accepted case comes first; the refusals below each differ from it in one point.
    EXPECT_GT(Ask(eGoalChaseSprite, pet, nullptr, &other, eSearchEvent, 35).weight, 0);
    EXPECT_EQ(Ask(eGoalChaseSprite, pet, nullptr, &toy, eSearchEvent, 35).weight, 0) << "not a pet";
    EXPECT_EQ(Ask(eGoalChaseSprite, pet, &toy, &other, eSearchEvent, 35).weight, 0) << "a first target";
    EXPECT_EQ(Ask(eGoalChaseSprite, pet, nullptr, &other, eSearchIdling, 35).weight, 0) << "not an event";
    pet.involved = true;
    EXPECT_EQ(Ask(eGoalChaseSprite, pet, nullptr, &other, eSearchEvent, 35).weight, 0) << "already involved";
    // Put back, so that the next refusal has only one possible cause.
    pet.involved = false;
    pet.okToDoStuff = false;
    EXPECT_EQ(Ask(eGoalChaseSprite, pet, nullptr, &other, eSearchEvent, 35).weight, 0) << "not up to it";

    // Affinity kinds 0..1 pass for a young pair (the initiator's alone); a grown pair needs 1 on both sides.
    struct Case {
        const char* what;
        bool adults;
        // Affinity kinds, the asking pet's first. The row with 0 and 2 passes because among young
        // pets the partner's side is not looked at.
        int mine, theirs;
        bool wanted;
    };
    const Case cases[] = {
        {"young, friends", false, 1, 1, true},        {"young, neutral", false, 0, 2, true},
        {"young, my kind 2", false, 2, 1, false},     {"grown, both 1", true, 1, 1, true},
        {"grown, theirs 2", true, 1, 2, false},       {"grown, mine 0", true, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChasePet a(3), b(4);
        if (c.adults) {
            // Each pet must count the other as grown, so both sets are filled.
            a.adultTo.insert(&b);
            b.adultTo.insert(&a);
        }
        a.Know(b, c.mine);
        b.Know(a, c.theirs);
        EXPECT_EQ(Ask(eGoalChaseSprite, a, nullptr, &b, eSearchEvent, 19).weight > 0, c.wanted);
    }
}

TEST_F(ChaseGoalsTest, AChaseRunsThePlanAfterThePartnerAndRestartsAtMostThreeTimesWhileItCanBeReached)
{
    ChasePet pet(1), other(2);
    GoalToy toy(300);
    // The partner stands in the second place and the first is the empty sprite, as the filter
    // proposes it.
    RunGoal(eGoalChaseSprite, pet, Get_EmptySprite(), &other);
    ASSERT_EQ(runs, std::vector<int>{ePlanChaseSprite});
    EXPECT_EQ(planTargets[0].first, &other) << "the partner becomes the chased sprite";
    EXPECT_EQ(params[0], 1) << "a pet is invited";

    // With a real first target and no partner, the goal keeps that target.
    RunGoal(eGoalChaseSprite, pet, &toy, Get_EmptySprite());
    ASSERT_EQ(runs, std::vector<int>{ePlanChaseSprite});
    EXPECT_EQ(planTargets[0].first, &toy);
    EXPECT_EQ(params[0], 0) << "a toy is chased at once";

    // Every chase now fails, so the number of runs counts the tries: the first and three restarts
    // make 4. A partner in a box or above the horizon stops it after the first.
    failing = {ePlanChaseSprite};
    struct Case {
        const char* what;
        bool inBox, high;
        size_t runs;
    };
    for (const Case& c : {Case{"reachable", false, false, 4}, Case{"put in a box", true, false, 1},
                          Case{"above the horizon", false, true, 1}}) {
        SCOPED_TRACE(c.what);
        ChasePet a(3), b(4);
        a.inContainer = c.inBox;
        a.aboveHorizon = c.high;
        // More frames than the default, so that the goal's own limit and not the frame count ends
        // the retries.
        RunGoal(eGoalChaseSprite, a, Get_EmptySprite(), &b, -1, 200);
        EXPECT_EQ(runs.size(), c.runs);
        EXPECT_EQ(a.Goals().GetGoal(0).kind, -1);
    }
}

TEST_F(ChaseGoalsTest, TheTwoRoleChaseGivesThePetTheOtherRoleThanItsPartnerAndTheChaserSendsThePartnerOff)
{
    // Role 1 chases and role 0 runs. The pet keeps its role unless the partner already has the
    // same one, in which case it takes the other: both 1 makes it 0, both 0 makes it 1.
    struct Case {
        const char* what;
        int theirs; // -1: the partner runs no chase
        int mine;
        int role;
    };
    const Case cases[] = {
        {"partner idle, role 1 kept", -1, 1, 1}, {"partner idle, role 0 kept", -1, 0, 0},
        {"both 1: flipped", 1, 1, 0},             {"both 0: flipped", 0, 0, 1},
        {"partner 0, mine 1", 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChasePet pet(1), other(2);
        // The partner's goals wait in its stack, unrun.
        other.Goals().SetGoalProcessingFlag(false);
        // The partner's chase names this pet as its second target, which ties the two chases
        // together. Its first parameter is the partner's role.
        if (c.theirs >= 0) other.Goals().AddGoal(GoalToken(eGoalChaseFlirt, 75, Get_EmptySprite(), &pet, c.theirs, -1, -1));
        // 1 if the partner has a chase waiting, otherwise 0; the goal sent to it must come on top
        // of that.
        const int before = int(Slots(other.Goals()).size());
        // What the partner was handed by the time the plan starts.
        std::vector<GoalToken> handed;
        // The partner's slots are copied when the plan starts, because what the goal handed over
        // has to be there by then and later frames could change it.
        onPlan = [&](PlanToken&) {
            for (int i = 0; i < GoalManager::kSlots; ++i)
                if (other.Goals().GetGoal(i).kind != -1) handed.push_back(other.Goals().GetGoal(i));
        };
        RunGoal(eGoalChaseFlirt, pet, Get_EmptySprite(), &other, c.mine);
        // Cleared inside the loop, as the hook refers to locals of this pass.
        onPlan = {};
        ASSERT_EQ(runs, std::vector<int>{ePlanChaseFlirt});
        EXPECT_EQ(params[0], c.role);
        if (c.role == 1) {
            ASSERT_EQ(int(handed.size()), before + 1);
            // With its own chase waiting, the partner holds two goals, and the order of the slots
            // is not part of the rule, so either place is accepted.
            const GoalToken& sent = handed[0].kind == eGoalRunAwayFlirt ? handed[0] : handed[1];
            EXPECT_EQ(sent.kind, eGoalRunAwayFlirt);
            EXPECT_EQ(sent.parameters[0], 0);
            EXPECT_EQ(sent.priority, 75);
            // The runaway is told whom to flee from through its second target.
            EXPECT_EQ(sent.target2.get(), &pet);
        } else {
            EXPECT_EQ(int(handed.size()), before) << "the runner sends nobody off";
        }
    }
}

TEST_F(ChaseGoalsTest, TheTwoRoleChaseIsProposedAsTheSniffingMeetingIs)
{
    // The range spans affinity kind 2 with modifiers 1 to 2. The pair below has 2 and 1, its lower
    // edge, and kind 1 afterwards falls just under it.
    const RelationshipRange range = chase::SniffRange();
    EXPECT_EQ(range.low.affinityType, 2);
    EXPECT_EQ(range.low.affinityModifier, 1);
    EXPECT_EQ(range.high.affinityType, 2);
    EXPECT_EQ(range.high.affinityModifier, 2);
    EXPECT_EQ(range.adultRule, 0);
    ChasePet pet(1), other(2);
    pet.Know(other, 2, 1);
    other.Know(pet, 2, 1);
    const Proposal p = Ask(eGoalChaseFlirt, pet, nullptr, &other, eSearchEvent, 19);
    EXPECT_GT(p.weight, 0);
    EXPECT_EQ(p.p1, 1) << "the pet that proposes leads";
    pet.Know(other, 1);
    EXPECT_EQ(Ask(eGoalChaseFlirt, pet, nullptr, &other, eSearchEvent, 19).weight, 0) << "not that close";
}

// ---- Chewing ----

TEST_F(ChaseGoalsTest, ChewingIsKeenerForChewyToysHalfAsKeenFromTheHandAndUrgentForTheCursor)
{
    // Two factors multiply: a chew value of 50 or more doubles the weight, and an offer from the
    // hand halves it. The last row has both, 2.0 * 0.5 = 1.0. Only the calm event search, with
    // event 0, has the low priority of 25.
    struct Case {
        const char* what;
        int chew;
        bool toyIsCursor;
        bool fromHand;
        int context, event;
        double factor;
        int priority;
    };
    const Case cases[] = {
        {"a plain toy, calm", 0, false, false, eSearchEvent, 0, 1.0, 25},
        {"a chewy toy", 50, false, false, eSearchEvent, 0, 2.0, 25},
        {"just not chewy", 49, false, false, eSearchEvent, 0, 1.0, 25},
        {"after event 5", 0, false, false, eSearchEvent, 5, 1.0, 75},
        {"personality search", 0, false, false, eSearchPersonality, 0, 1.0, 75},
        {"idling", 0, false, false, eSearchIdling, 0, 1.0, 75},
        {"offered from the hand", 50, false, true, eSearchEvent, 4, 1.0, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChasePet pet(1);
        GoalToy toy(300);
        VrelSprite* target = c.toyIsCursor ? static_cast<VrelSprite*>(&cursor) : &toy;
        target->SetAdjValue(eAdjChew, c.chew);
        // The cursor as second target stands for the hand holding out the toy.
        const Proposal p = Ask(eGoalChewOnSprite, pet, target, c.fromHand ? &cursor : nullptr,
                               GoalSearchContext(c.context), c.event);
        EXPECT_EQ(p.priority, c.priority);
        // The hand is dropped from the proposal, so the goal starts with the toy alone.
        EXPECT_EQ(p.target2, Get_EmptySprite());
        // The factor applies to the whole sum and the result is cut to a whole number: attitudes
        // of 70 and 40 give 23 + 40 = 63, and 126 for a chewy toy.
        EXPECT_EQ(p.weight, int((pet.Attitude(target) / 3 + pet.Attitude(30, 50, 0)) * c.factor));
    }
}

TEST_F(ChaseGoalsTest, ChewingIsNotProposedForToysThePetCannotOrWillNotHave)
{
    ChasePet pet(1);
    GoalToy toy(300), other(301);
    EXPECT_EQ(Ask(eGoalChewOnSprite, pet, nullptr, nullptr, eSearchIdling, 0).weight, 0) << "nothing to chew";
    // With no target given, the filter asks the pet for a toy and proposes what it finds.
    pet.found = &toy;
    EXPECT_EQ(Ask(eGoalChewOnSprite, pet, nullptr, nullptr, eSearchIdling, 0).target1, &toy);
    EXPECT_EQ(Ask(eGoalChewOnSprite, pet, &toy, nullptr, GoalSearchContext(1), 0).weight, 0) << "wrong context";
    EXPECT_EQ(Ask(eGoalChewOnSprite, pet, &toy, &other, eSearchIdling, 0).weight, 0) << "a second sprite";
    // The size is set back to 10 below, so the later refusals are not due to it.
    toy.SetAdjValue(eAdjSize, 100);
    EXPECT_EQ(Ask(eGoalChewOnSprite, pet, &toy, nullptr, eSearchIdling, 0).weight, 0) << "too big";
    toy.SetAdjValue(eAdjSize, 10);
    // Pets, their parts and the hand are never chewed.
    for (int kind : {4, 5}) {
        GoalToy part(302);
        part.SetAdjValue(eAdjType, kind);
        EXPECT_EQ(Ask(eGoalChewOnSprite, pet, &part, nullptr, eSearchIdling, 0).weight, 0) << kind;
    }
    // Event 4 is the one under which a toy from the hand was accepted, so it is the hand as the
    // thing to chew that is refused.
    EXPECT_EQ(Ask(eGoalChewOnSprite, pet, &cursor, nullptr, eSearchEvent, 4).weight, 0) << "the hand";
    pet.strongBox = true;
    EXPECT_EQ(Ask(eGoalChewOnSprite, pet, &toy, nullptr, eSearchIdling, 0).weight, 0) << "strong box";
    // Lifted again before the finicky check, which would otherwise pass for the wrong reason.
    pet.strongBox = false;
    pet.finicky = true;
    EXPECT_EQ(Ask(eGoalChewOnSprite, pet, &toy, nullptr, eSearchIdling, 0).weight, 0) << "finicky";
}

TEST_F(ChaseGoalsTest, ChewingFetchesALooseToyOrKnocksItOutThenChewsItInTheMouth)
{
    struct Case {
        const char* what;
        bool inBox, carried, inHand, pounces;
        // A toy already in the mouth needs no fetch. One in the hand is snagged by a pet that can
        // pounce and picked up by one that cannot.
        std::vector<int> runs;
    };
    const Case cases[] = {
        {"carried", false, true, false, false, {ePlanChewOnSprite}},
        {"loose", false, false, false, false, {ePlanPickUpSprite, ePlanChewOnSprite}},
        {"in the hand, a pouncer", false, false, true, true, {ePlanSnagHangFromSprite, ePlanChewOnSprite}},
        {"in the hand, no pouncer", false, false, true, false, {ePlanPickUpSprite, ePlanChewOnSprite}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChasePet pet(1);
        GoalToy toy(300);
        pet.carried = c.carried ? &toy : nullptr;
        pet.pounces = c.pounces;
        if (c.inHand) pet.held.insert(&toy);
        // The fetch puts the toy in the mouth.
        onPlan = [&](PlanToken& token) {
            if (token.kind == ePlanPickUpSprite || token.kind == ePlanSnagHangFromSprite) {
                EXPECT_EQ(token.parameters[0], 0);
                EXPECT_EQ(token.parameters[1], 0);
                // Stands in for the real fetch. The goal looks at what the pet carries before it
                // chews, so without this line no chew would follow.
                pet.carried = &toy;
            }
        };
        RunGoal(eGoalChewOnSprite, pet, &toy, Get_EmptySprite());
        EXPECT_EQ(runs, c.runs);
        // One release for the whole goal; the pet is new in each case, so the count starts at 0.
        EXPECT_EQ(pet.detached, 1) << "lets go after chewing";
        EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
    }
    onPlan = {};
}

TEST_F(ChaseGoalsTest, AFetchThatEndsWithoutTheToyInTheMouthEndsTheChewInsteadOfFetchingAgain)
{
    // The fetch reports success, yet nothing is in the pet's mouth (a pet cannot be carried off, say).
    ChasePet pet(1);
    GoalToy toy(300);
    // No hook is set, so the pick-up succeeds with an empty mouth. The raised frame limit leaves
    // room for a second fetch to show up if one were started.
    RunGoal(eGoalChewOnSprite, pet, &toy, Get_EmptySprite(), -1, 200);
    EXPECT_EQ(runs, std::vector<int>{ePlanPickUpSprite});
    // Nothing was chewed, so there is nothing to let go of.
    EXPECT_EQ(pet.detached, 0);
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
}

TEST_F(ChaseGoalsTest, AToyThatNeverComesOutOfItsBoxIsSwattedAtMostFourTimes)
{
    ChasePet pet(1);
    GoalToy toy(300);
    // Nothing takes the toy out, so each swat succeeds without effect. The goal gives up after the
    // fourth, and no fetch or chew follows.
    pet.inContainer = true;
    RunGoal(eGoalChewOnSprite, pet, &toy, Get_EmptySprite(), -1, 200);
    // Round brackets on purpose: they make four equal entries, where braces would make a list of
    // the two numbers.
    EXPECT_EQ(runs, std::vector<int>(4, ePlanSwatSprite));
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);

    // A chew that keeps failing on the floor is tried again three times.
    ChasePet other(2);
    // Already in the mouth, so the goal goes straight to the chew, and failures are counted for
    // that plan alone: one try and three more.
    other.carried = &toy;
    failing = {ePlanChewOnSprite};
    RunGoal(eGoalChewOnSprite, other, &toy, Get_EmptySprite(), -1, 200);
    EXPECT_EQ(runs, std::vector<int>(4, ePlanChewOnSprite));
}

// ---- Digging ----

TEST_F(ChaseGoalsTest, OnlyADogDigsAndOnlyAtAHole)
{
    GoalToy hole(207), toy(300);
    // The value 16 in eAdjToyz is what marks a hole for the goal; the toy's 12 is there to be
    // refused.
    hole.SetAdjValue(eAdjToyz, 16);
    toy.SetAdjValue(eAdjToyz, 12);
    struct Case {
        const char* what;
        bool cat;
        VrelSprite* t1;
        VrelSprite* t2;
        // What the pet's own search would turn up. It counts only when no target is proposed: a
        // toy proposed in either place is refused even though a hole could be found.
        VrelSprite* found;
        bool wanted;
    };
    const Case cases[] = {
        {"a dog, a hole found", false, nullptr, nullptr, &hole, true},
        {"a cat", true, nullptr, nullptr, &hole, false},
        {"no hole", false, nullptr, nullptr, nullptr, false},
        {"a hole proposed first", false, &hole, nullptr, nullptr, true},
        {"a toy proposed first", false, &toy, nullptr, &hole, false},
        {"a hole proposed second", false, nullptr, &hole, nullptr, true},
        {"a toy proposed second", false, nullptr, &toy, &hole, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChasePet pet(1);
        pet.SetAdjValue(eAdjChrz, c.cat ? 0 : 1);
        pet.hole = c.found;
        const Proposal p = Ask(eGoalDigUpSprite, pet, c.t1, c.t2, eSearchIdling, 0);
        EXPECT_EQ(p.weight > 0, c.wanted);
        if (!c.wanted) continue;
        // The hole ends up as the second target whichever way it came in, and the first is the
        // empty sprite.
        EXPECT_EQ(p.target1, Get_EmptySprite());
        EXPECT_EQ(p.target2, &hole);
        const int a = pet.Attitude(100, 50, 1), b = pet.Attitude(75, 50, 0), cc = pet.Attitude(100, 50, 4),
                  d = pet.Attitude(100, 50, 10);
        // The two halves are rounded down separately: with cc 50, d 45, a 60 and b 55 this is 95 /
        // 6 + 115 / 2 = 15 + 57 = 72.
        EXPECT_EQ(p.weight, (cc + d) / 6 + (a + b) / 2);
    }
    ChasePet pet(1);
    pet.hole = &hole;
    // The calm case; the listed events and the personality search raise the priority to 75, and
    // context 1 gives no proposal.
    EXPECT_EQ(Ask(eGoalDigUpSprite, pet, nullptr, nullptr, eSearchEvent, 0).priority, 25);
    for (int event : {4, 5, 6, 20, 21})
        EXPECT_EQ(Ask(eGoalDigUpSprite, pet, nullptr, nullptr, eSearchEvent, event).priority, 75);
    EXPECT_EQ(Ask(eGoalDigUpSprite, pet, nullptr, nullptr, eSearchPersonality, 0).priority, 75);
    EXPECT_EQ(Ask(eGoalDigUpSprite, pet, nullptr, nullptr, GoalSearchContext(1), 0).weight, 0);

    // The targets are laid out as the filter proposes them, and the plan must receive the hole in
    // the same second place.
    RunGoal(eGoalDigUpSprite, pet, Get_EmptySprite(), &hole);
    EXPECT_EQ(runs, std::vector<int>{ePlanDig});
    EXPECT_EQ(params[0], 0) << "digs up, buries nothing";
    EXPECT_EQ(planTargets[0].second, &hole);
}

} // namespace
} // namespace behaviourtest
