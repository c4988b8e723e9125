// Whether two pets may meet: the relationship a two-pet goal accepts, the adult rule, and the filter that proposes
// a meeting towards a pet nearby or answers another pet's invitation, with its weight.
#include "../MeetingTestSupport.h"

#include "Kovi/behaviour/goals/GoalFilterSupport.h"
#include "Kovi/heredity/Allele.h"

namespace behaviourtest {
namespace {

// Drives the meeting decision of a two-pet goal from its parts up to the whole. MatchRelationships
// judges what the pets feel about each other, MatchRelationshipRangeCheck applies the adult rule,
// and MCIFilter uses both to turn a search into a weight, a priority and a role. The last test
// then asks the registered greeting and idle goals through Filter. The two larger tables build
// fresh pets for each row, so relationships and running goals don't leak between rows, while the
// last test keeps one pair of pets and depends on the order of its steps.
RelationshipRange Range(int lowType, int highType, int lowModifier = 0, int highModifier = 0, int adultRule = 1)
{
    // The bounds are regrouped here: tests give kinds first and levels second, while
    // goalfilter::Range wants each kind beside its level. Range(2, 3, 1, 4) thus means kinds 2 to
    // 3 and levels 1 to 4. The default adult rule 1 accepts both sorts of pair.
    return goalfilter::Range(lowType, lowModifier, highType, highModifier, adultRule);
}

using MeetingFilterTest = MeetingTest;

TEST_F(MeetingFilterTest, TheRelationshipIsMatchedAgainstTheRangeToTheDepthItsLowKindAsks)
{
    struct Row {
        const char* what;
        RelationshipRange range;
        bool initiating;
        // The -5 has a meaning only in this table: the loop then skips Know and leaves the pet
        // without a relationship, which is not the same as knowing the other with kind 0.
        int mine, theirs;         // affinity kinds; -5: the pet does not know the other
        int mineLevel, theirLevel; // affinity levels
        bool feelOK, finicky;
        bool expected;
    };
    // The low kind is a bound and also sets how much is tested: -1 nothing, 0 the own kind and
    // only when initiating, 1 both kinds and the feelings, 2 both levels as well. So levels 0 and
    // 9 pass Range(1, 1, 5, 5), because low kind 1 stops before levels, while levels 4 and 5 fail
    // Range(2, 3, 1, 4), because 5 is above 4.
    const Row rows[] = {
        {"low kind -1: no test at all", Range(-1, -1), true, 0, 0, 0, 0, false, true, true},
        {"one-sided test, answering: no look at the relationship", Range(0, 0), false, 2, 2, 0, 0, true, false, true},
        {"one-sided test, initiating, own kind inside", Range(0, 1), true, 1, 2, 0, 0, true, false, true},
        {"one-sided test, initiating, own kind outside", Range(0, 0), true, 2, 0, 0, 0, true, false, false},
        {"one-sided test, initiating, an unknown pet counts as kind 1", Range(1 - 1, 1), true, -5, 0, 0, 0, true, false,
         true},
        {"kinds: both inside", Range(1, 1), true, 1, 1, 0, 0, true, false, true},
        {"kinds: the other pet's outside", Range(1, 1), false, 1, 2, 0, 0, true, false, false},
        {"kinds: mine outside", Range(1, 2), true, 0, 1, 0, 0, true, false, false},
        {"kinds: not feeling fine about the other", Range(1, 1), true, 1, 1, 0, 0, false, false, false},
        {"kinds: finicky about the other", Range(1, 1), true, 1, 1, 0, 0, true, true, false},
        {"kinds: levels are not read below depth 2", Range(1, 1, 5, 5), true, 1, 1, 0, 9, true, false, true},
        {"kinds and levels: both inside", Range(2, 3, 1, 4), true, 2, 3, 1, 4, true, false, true},
        {"kinds and levels: my level outside", Range(2, 3, 1, 4), true, 2, 3, 0, 4, true, false, false},
        {"kinds and levels: their level outside", Range(2, 3, 1, 4), true, 3, 2, 4, 5, true, false, false},
        {"kinds and levels: their kind outside", Range(2, 3, 1, 4), true, 3, 1, 4, 4, true, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        MeetPet a(11), b(12);
        if (r.mine != -5) a.Know(b, r.mine, r.mineLevel);
        b.Know(a, r.theirs, r.theirLevel);
        a.feelOK = r.feelOK;
        a.finicky = r.finicky;
        // Declared after both pets, the smart pointer is destroyed before them, so it doesn't
        // outlive the stack object it points to.
        XTSmartPtr<VrelSprite> target = &b;
        EXPECT_EQ(a.MatchRelationships(target, r.range, r.initiating), r.expected);
    }
    // No pet at all: nothing to match, unless nothing is asked.
    MeetPet me(1);
    // A default pointer names no pet. Low kind 0 needs one when initiating and fails, while low
    // kind -1 succeeds before the target matters.
    XTSmartPtr<VrelSprite> gone;
    EXPECT_FALSE(me.MatchRelationships(gone, Range(0, 1), true));
    EXPECT_TRUE(me.MatchRelationships(gone, Range(-1, 0), true));
}

TEST_F(MeetingFilterTest, TheAdultRuleLetsAdultAndOtherPairsThrough)
{
    struct Row {
        int rule;
        bool adultPair, expected;
    } const rows[] = {{0, false, true}, {0, true, false}, {1, false, true}, {1, true, true},
                      {2, false, false}, {2, true, true},  {7, false, true}, {7, true, true}};
    MeetPet me(1);
    for (const Row& r : rows)
        EXPECT_EQ(me.MatchRelationshipRangeCheck(Range(-1, 0, 0, 0, r.rule), r.adultPair), r.expected)
            << "rule " << r.rule << (r.adultPair ? " adult pair" : " pair of equals");
}

// Every test of the filter in its order, one row each; weights are from the pet's own attitudes.
TEST_F(MeetingFilterTest, TheFilterProposesOrAnswersAMeetingStepByStep)
{
    GoalToy bowl(300, "bowl");
    bowl.SetAdjValue(eAdjType, 4);
    // The ball has two uses: as a first target without the bowl's adjective, and as the second
    // target of the row that has no pet.
    GoalToy ball(301, "ball");
    struct Row {
        const char* what;
        GoalSearchContext context;
        int event;
        // An extra event that this goal answers besides the invitations; -1 names none. Event 5 is
        // accepted only in the row that also gives 5 here.
        int answerEvent;
        // Runs once both pets exist and before the filter is asked, so a row can change either pet
        // or the relation between them.
        std::function<void(MeetPet& me, MeetPet& other)> setUp;
        VrelSprite* target1;
        bool otherIsPet;
        RelationshipRange range;
        // The role the filter writes: 1 when this pet leads the meeting, 0 when it answers. The
        // marker -2 is not a filter result; it tells the loop to expect weight 0.
        int expectedParam1; // -2: refused (weight 0)
    };
    const auto none = [](MeetPet&, MeetPet&) {};
    // The token has the same goal kind that the loop passes to MCIFilter, which is what makes an
    // invitation count. Its targets are null, so the answer doesn't depend on the inviting goal
    // naming this pet.
    const auto otherRunsGoal = [](MeetPet&, MeetPet& o) {
        o.Goals().SetGoalProcessingFlag(false);
        o.Goals().AddGoal(GoalToken(eGoalIdleWithPet, 98, nullptr, nullptr, 1, -1, -1));
    };
    const auto otherRunsAnother = [](MeetPet&, MeetPet& o) {
        o.Goals().AddGoal(GoalToken(eGoalGreetPet, 98, nullptr, nullptr, 1, -1, -1));
    };
    // Most rows use Range(-1, 0), which switches the relationship test off and leaves the result
    // to the step the row is named after. Events 23 and 38 lie just outside the invitations 24 and
    // 37, and use the same running goal to show that the event number alone decides.
    const Row rows[] = {
        {"a pet near: proposed, this pet leads", eSearchEvent, 19, -1, none, nullptr, true, Range(-1, 0), 1},
        {"not an event search", eSearchIdling, 19, -1, none, nullptr, true, Range(-1, 0), -2},
        {"not OK to do stuff", eSearchEvent, 19, -1, [](MeetPet& m, MeetPet&) { m.okToDoStuff = false; }, nullptr,
         true, Range(-1, 0), -2},
        {"target1 of adjective 0 value 4", eSearchEvent, 19, -1, none, &bowl, true, Range(-1, 0), -2},
        {"target1 set to anything else", eSearchEvent, 19, -1, none, &ball, true, Range(-1, 0), -2},
        {"no pet", eSearchEvent, 19, -1, none, nullptr, false, Range(-1, 0), -2},
        {"already involved with it", eSearchEvent, 19, -1, [](MeetPet& m, MeetPet&) { m.involved = true; }, nullptr,
         true, Range(-1, 0), -2},
        {"adult pair under rule 0", eSearchEvent, 19, -1, [](MeetPet& m, MeetPet& o) { o.adultTo.insert(&m); },
         nullptr, true, Range(-1, 0, 0, 0, 0), -2},
        {"invitation 24 while the other pet runs this goal: answered", eSearchEvent, 24, -1, otherRunsGoal, nullptr,
         true, Range(-1, 0), 0},
        {"invitation 37 while the other pet runs this goal: answered", eSearchEvent, 37, -1, otherRunsGoal, nullptr,
         true, Range(-1, 0), 0},
        {"invitation 24 while the other pet runs another goal", eSearchEvent, 24, -1, otherRunsAnother, nullptr,
         true, Range(-1, 0), -2},
        {"invitation without the partner on any goal", eSearchEvent, 26, -1, none, nullptr, true, Range(-1, 0), -2},
        {"event 23 is no invitation", eSearchEvent, 23, -1, otherRunsGoal, nullptr, true, Range(-1, 0), -2},
        {"event 38 is no invitation", eSearchEvent, 38, -1, otherRunsGoal, nullptr, true, Range(-1, 0), -2},
        {"the named answer event is answered", eSearchEvent, 5, 5, none, nullptr, true, Range(-1, 0), 0},
        {"event 19 lost to the chance of interacting", eSearchEvent, 19, -1,
         [](MeetPet& m, MeetPet&) { m.chance = 0; }, nullptr, true, Range(-1, 0), -2},
        {"relationship refused", eSearchEvent, 19, -1, [](MeetPet& m, MeetPet& o) { m.Know(o, 2); }, nullptr, true,
         Range(1, 1), -2},
        {"relationship accepted, partner weighed", eSearchEvent, 19, -1,
         [](MeetPet& m, MeetPet& o) {
             // Both directions are needed, since low kind 1 reads the kind on each side.
             m.Know(o, 1);
             o.Know(m, 1);
         },
         nullptr, true, Range(1, 1), 1},
        {"an adult pair skips the relationship", eSearchEvent, 19, -1,
         [](MeetPet& m, MeetPet& o) {
             // Kind 2 is outside Range(1, 1) and would be refused between equals. The adult mark
             // sits on the asking pet here and on the other pet in the rule 0 row, so either side
             // is enough to make an adult pair.
             m.Know(o, 2);
             m.adultTo.insert(&o);
         },
         nullptr, true, Range(1, 1, 0, 0, 2), 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        MeetPet a(21), b(22);
        // Must come before setUp, because otherRunsAnother adds its goal without switching
        // processing off itself.
        b.Goals().SetGoalProcessingFlag(false);
        r.setUp(a, b);
        // The starting values differ from what an accepted meeting reports in priority and p1, so
        // a filter that left them alone would be noticed. The untouched p2 and p3 are checked
        // against the same -1.
        int priority = 0, p1 = -1, p2 = -1, p3 = -1;
        XTSmartPtr<VrelSprite> t1 = r.target1, t2;
        if (r.otherIsPet) t2 = &b;
        else t2 = &ball;
        const int weight = a.MCIFilter(eGoalIdleWithPet, a, r.context, EventName(r.event), priority, t1, t2, p1, p2,
                                       p3, r.range, EventName(r.answerEvent));
        // A refusal is judged by its weight alone; nothing is required of the priority, targets or
        // parameters it leaves behind.
        if (r.expectedParam1 == -2) {
            EXPECT_EQ(weight, 0);
            continue;
        }
        EXPECT_EQ(p1, r.expectedParam1);
        EXPECT_EQ(priority, 98);
        // The row passed a null first target, and an accepted meeting hands back the empty sprite
        // in its place.
        EXPECT_EQ(t1.get(), Get_EmptySprite());
        EXPECT_EQ(p2, -1);
        EXPECT_EQ(p3, -1);
        // The partner is weighed with 100 when the range reads both relationships, and with 0 when
        // the low kind is below 1.
        const int x = r.range.low.affinityType >= 1 ? 100 : 0;
        const int partner = a.GetPersonality()->MatchAttitude(DataValue(x, 100), &b);
        const int general = a.GetPersonality()->MatchAttitude(DataValue(100, 100), 2);
        // The division is on integers and comes before the scaling. With a partner attitude of 50
        // and a general one of 60 the weight is (16 + 60) * 10 = 760.
        EXPECT_EQ(weight, (partner / 3 + general) * 10);
        EXPECT_GT(weight, 0);
    }
}

TEST_F(MeetingFilterTest, TheGreetingAnswersOnlyInvitationsAndTheIdleTogetherWantsFriendsOnBothSides)
{
    MeetPet me(1), other(2);
    Goal* greet = SBehaviorRegistry::GetGoal(eGoalGreetPet);
    Goal* idle = SBehaviorRegistry::GetGoal(eGoalIdleWithPet);
    ASSERT_NE(greet, nullptr);
    ASSERT_NE(idle, nullptr);
    other.Goals().SetGoalProcessingFlag(false);
    // Gives the role when the goal is offered and -2 when it is not, with fresh outputs and
    // targets for every question. The relationships and goals of the two pets carry over from one
    // question to the next.
    const auto ask = [&](Goal* goal, int event) {
        int priority = 0, p1 = -1, p2 = -1, p3 = -1;
        XTSmartPtr<VrelSprite> t1, t2 = &other;
        const int weight =
            goal->Filter(me, eSearchEvent, EventName(event), priority, t1, t2, p1, p2, p3);
        return weight > 0 ? p1 : -2;
    };
    // A pet near never makes a greeting wanted; an invitation does while the inviting pet greets.
    EXPECT_EQ(ask(greet, 19), -2);
    EXPECT_EQ(ask(greet, 26), -2);
    // This added goal is the only change between the refused and the answered event 26, so the
    // refusal has to be asked for first. It stays on the other pet for the rest of the test.
    other.Goals().AddGoal(GoalToken(eGoalGreetPet, 98, nullptr, &me, 1, -1, -1));
    EXPECT_EQ(ask(greet, 26), 0);
    // Idle together: kind 1 both ways, or nothing.
    me.Know(other, 1);
    // Liking on one side is not enough: kind 2 coming back refuses the goal although this pet's
    // own kind is 1. Event 19 is no invitation, so the greeting still running on the other pet
    // plays no part.
    other.Know(me, 2);
    EXPECT_EQ(ask(idle, 19), -2);
    other.Know(me, 1);
    EXPECT_EQ(ask(idle, 19), 1);
    // A newborn is never offered the greeting; an infant and a paired pet are (their gates let them through).
    EXPECT_FALSE(greet->PassesFilterGates(false, true, false));
    // The second argument stands for the newborn. The other two, infant and paired, are both set
    // here and still don't close the gate.
    EXPECT_TRUE(greet->PassesFilterGates(true, false, true));
}

} // namespace
} // namespace behaviourtest
