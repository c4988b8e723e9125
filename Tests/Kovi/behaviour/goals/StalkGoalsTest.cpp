// Stalking and toy stealing: when a cat stalks and how keenly, when a dog takes a toy from another dog, and what
// a failed theft leads to. Plans are stood in for by recorders.
#include "../PlanHarness.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/goals/StalkGoals.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/CursorSprite.h"

namespace behaviourtest {
namespace {

// A pet for both roles: kind 0 is a cat and kind 1 a dog. What it sees of toys, hands and other
// pets comes from the fields below, whichever sprite is asked about, except for inHand, which
// names one toy.
class StalkGoalsHunter : public GoalPet {
public:
    explicit StalkGoalsHunter(int16_t id = 7, int kind = 0) : GoalPet(id)
    {
        InitPetSprite_SetUtilitySprites();
        record.biorhythms[KoviInfoPOD::kAge].SetVal(40);
        SetAdjValue(eAdjChrz, kind);
    }
    bool GetIsNewborn() const override { return false; }
    bool GetIsInfant() const override { return false; }
    // The species follows from the kind given to the constructor, so a test can pair a cat with a
    // dog through one class.
    bool GetIsRuvo() const override { return GetAdjValue(eAdjChrz) == 1; }
    bool IFeelOKAbout(VrelSprite*) override { return true; }
    bool IFeelFinickyAbout(VrelSprite*) override { return false; }
    bool IsSpriteInStrongContainer1(VrelSprite*) const override { return strongBox; }
    // Without the null test, a null sprite would count as held whenever inHand is unset.
    bool IsSpriteBeingHeldByCursor1(VrelSprite* sprite) const override { return sprite && sprite == inHand; }
    int GetSpriteSpeed1(VrelSprite*) const override { return speed; }
    VrelSprite* FindAttackableToy() override { return found; }
    // Gives the same toy for any holder; the theft tests use it to say what the other dog has in
    // its mouth.
    VrelSprite* GetWhatThisSpriteIsHolding1(VrelSprite*) const override { return chewed; }
    bool MatchRelationshipRangeCheck(RelationshipRange, bool) override { return true; }
    bool MatchRelationships(XTSmartPtr<VrelSprite>&, RelationshipRange, bool) override { return true; }
    // Only trait 4 is replaced; the others still come from the base pet. The theft cases use 50 as
    // not greedy and 51 as greedy.
    int GetTraitValue2(const CharacterSprite* c, BehaviorTrait trait) const override
    {
        return trait == 4 ? greedy : GoalPet::GetTraitValue2(c, trait);
    }
    int Attitude(int c, int r, int n) { return GetPersonality()->MatchAttitude(DataValue(c, r), n); }
    // The attitude to a particular sprite, where the form above takes a numbered one.
    int Attitude(VrelSprite* s) { return GetPersonality()->MatchAttitude(DataValue(100, 100), s); }

    bool strongBox = false;
    int speed = 0;
    int greedy = 50;
    VrelSprite* inHand = nullptr;
    VrelSprite* found = nullptr;
    VrelSprite* chewed = nullptr;
};

class StalkGoalsTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        cursor.InitCursorSprite(900);
    }
    struct Proposal {
        int weight;
        int priority;
        VrelSprite* target1;
        VrelSprite* target2;
    };
    // Asks the filter without adding a goal. The defaults are an idle search with event 0, so
    // tests name a context only where it matters. Both targets are returned because the filter may
    // rewrite either.
    Proposal Ask(int goal, StalkGoalsHunter& pet, VrelSprite* t1, VrelSprite* t2 = nullptr,
                 GoalSearchContext context = eSearchIdling, int event = 0)
    {
        int priority = 0, p1 = -1, p2 = -1, p3 = -1;
        XTSmartPtr<VrelSprite> a = t1, b = t2;
        const int weight =
            SBehaviorRegistry::GetGoal(goal)->Filter(pet, context, EventName(event), priority, a, b, p1, p2, p3);
        return {weight, priority, a.get(), b.get()};
    }
    CursorSprite cursor;
    ScriptedCommands commands;
};

TEST_F(StalkGoalsTest, ACatStalksKeenestForMouseLikeAndMovingToys)
{
    GoalToy other(300, "other");
    // A priority of 0 marks a case that must be refused. The factor multiplies the base weight
    // worked out in the loop.
    struct Case {
        const char* what;
        int mouseLike;
        int speed;
        bool inHand;
        VrelSprite* second;
        double factor;
        int priority;
    } const cases[] = {
        {"a still toy", 0, 0, false, nullptr, 1.0, 75},
        {"a rather mouse-like toy", 60, 0, false, nullptr, 1.5, 75},
        {"a moving toy", 60, 1, false, nullptr, 2.0, 75},
        {"a toy in the hand", 0, 0, true, nullptr, 2.0, 75},
        {"a very mouse-like toy: urgent", 91, 0, false, nullptr, 10.0, 99},
        {"offered with the hand as second target", 0, 0, false, &cursor, 0.75, 75},
        {"another second target", 0, 0, false, &other, 0.0, 0},
    };
    // The factors don't multiply together: the moving toy is also rather mouse-like, yet gets 2.0
    // and not 1.5 times 2.0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StalkGoalsHunter cat;
        GoalToy toy(300, "toy");
        toy.SetAdjValue(eAdjMouselike, c.mouseLike);
        cat.speed = c.speed;
        cat.inHand = c.inHand ? &toy : nullptr;
        const Proposal p = Ask(eGoalStalkAttackSprite, cat, &toy, c.second);
        // A refused proposal has no meaningful priority or targets, so only its weight is checked.
        if (c.priority == 0) {
            EXPECT_EQ(p.weight, 0);
            continue;
        }
        EXPECT_EQ(p.priority, c.priority);
        // An accepted stalk has the empty sprite as second target, even where the cursor was
        // passed in.
        EXPECT_EQ(p.target2, Get_EmptySprite());
        // Both divisions drop their remainder before the factor is applied. With attitudes of 50,
        // 60 and 41 the base is 50 / 3 + 101 / 2 = 16 + 50 = 66; a factor of 1.5 gives 99, and
        // 0.75 gives 49.5, cut to 49.
        const int base = cat.Attitude(&toy) / 3 + (cat.Attitude(0, 150, 1) + cat.Attitude(100, 150, 0)) / 2;
        EXPECT_EQ(p.weight, int(base * c.factor));
    }
}

TEST_F(StalkGoalsTest, StalkingIsForCatsInTheirContextsAndNotUrgentInTheScreenSaver)
{
    GoalToy toy(300, "toy"), big(300, "big");
    // Mouse-like enough to be urgent, which the screen saver checks at the end depend on.
    toy.SetAdjValue(eAdjMouselike, 95);
    big.SetAdjValue(eAdjSize, 100);
    StalkGoalsHunter cat, dog(8, 1);
    EXPECT_EQ(Ask(eGoalStalkAttackSprite, dog, &toy).weight, 0) << "a dog";
    EXPECT_EQ(Ask(eGoalStalkAttackSprite, cat, &toy, nullptr, eSearchBiorhythm).weight, 0);
    EXPECT_GT(Ask(eGoalStalkAttackSprite, cat, &toy, nullptr, eSearchPersonality).weight, 0);
    EXPECT_EQ(Ask(eGoalStalkAttackSprite, cat, &big).weight, 0) << "too big";
    EXPECT_EQ(Ask(eGoalStalkAttackSprite, cat, nullptr).weight, 0) << "nothing to stalk";
    // With no target passed in, the filter takes the toy the cat finds for itself.
    cat.found = &toy;
    EXPECT_EQ(Ask(eGoalStalkAttackSprite, cat, nullptr).target1, &toy);
    cat.strongBox = true;
    EXPECT_EQ(Ask(eGoalStalkAttackSprite, cat, &toy).weight, 0) << "strong box";
    // Cleared again, or the checks below would be refused for the box and not test the priority.
    cat.strongBox = false;
    EXPECT_EQ(Ask(eGoalStalkAttackSprite, cat, &toy, nullptr, eSearchEvent, 0).priority, 99);
    // The mode is global. Under it the very mouse-like toy loses its 99 and gets the event's
    // ordinary priority: 25 for event 0 and 75 for event 5.
    Get_ShlGlobals()->mShlMode = eShlScreenSaver;
    EXPECT_EQ(Ask(eGoalStalkAttackSprite, cat, &toy, nullptr, eSearchEvent, 0).priority, 25);
    EXPECT_EQ(Ask(eGoalStalkAttackSprite, cat, &toy, nullptr, eSearchEvent, 5).priority, 75);
    // Put back so that later tests don't run in screen saver mode. The expectations above don't
    // stop the test when they fail, so this line is still reached.
    Get_ShlGlobals()->mShlMode = eShlNormal;
}

// A mouse out of its hole is reported every few frames; each proposal of the same stalk would start it over.
TEST_F(StalkGoalsTest, ACatAlreadyStalkingAToyIsNotOfferedItAgainUnlessItGrewMoreUrgent)
{
    GoalToy toy(300, "toy"), other(301, "other");
    struct Case {
        const char* what;
        VrelSprite* stalked; // the toy of the stalk the cat already has
        int stalkedAt;
        int event;          // of the new proposal: 0 asks at 25, 5 at 75
        bool offered;
    } const cases[] = {
        {"the same toy at the same urgency", &toy, 25, 0, false},
        {"the same toy, asked less urgently", &toy, 75, 0, false},
        {"the same toy, now more urgent", &toy, 25, 5, true},
        {"another toy", &other, 75, 5, true},
    };
    // The same toy is offered again only at a higher priority than the running stalk: 25 against
    // 25 or 75 is refused, 75 against 25 is accepted. Another toy is accepted even at an equal 75.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StalkGoalsHunter cat;
        // Built like an accepted proposal, with the empty sprite as second target, so the filter
        // meets the stalk in its usual form.
        cat.Goals().AddGoal(GoalToken(eGoalStalkAttackSprite, c.stalkedAt, c.stalked, Get_EmptySprite(), -1, -1, -1));
        const Proposal p = Ask(eGoalStalkAttackSprite, cat, &toy, nullptr, eSearchEvent, c.event);
        EXPECT_EQ(p.weight > 0, c.offered);
    }
    // A very mouse-like toy, stalked urgently, is reported again.
    StalkGoalsHunter cat;
    // Set only after the loop. Earlier it would have lifted the proposals for event 0 from 25 to
    // 99, and the first two cases would no longer ask at an equal or lower urgency.
    toy.SetAdjValue(eAdjMouselike, 95);
    cat.Goals().AddGoal(GoalToken(eGoalStalkAttackSprite, 99, &toy, Get_EmptySprite(), -1, -1, -1));
    EXPECT_EQ(Ask(eGoalStalkAttackSprite, cat, &toy, nullptr, eSearchEvent, 20).weight, 0);
}

TEST_F(StalkGoalsTest, ADogTakesAToyFromADogThatChewsOrTugsOnIt)
{
    GoalToy bone(300, "bone");
    // These goals do nothing: no frame runs here, and the filter only needs to find them on the
    // holder.
    InstallGoal(eGoalChewOnSprite, [](CharacterSprite&, GoalToken&) {});
    InstallGoal(eGoalTugOnSprite, [](CharacterSprite&, GoalToken&) {});
    struct Case {
        const char* what;
        int holderGoal;
        int event;
        int greedy;
        int weight; // -1: the attitude, -10: ten times it
    } const cases[] = {
        {"chewing, event 19", eGoalChewOnSprite, 19, 50, -1},
        {"chewing, a greedy dog", eGoalChewOnSprite, 21, 51, -10},
        {"tugging, event 33", eGoalTugOnSprite, 33, 51, GoalStealToy::kTugWeight},
        {"chewing, event 33", eGoalChewOnSprite, 33, 80, GoalStealToy::kTugWeight},
        {"tugging, event 19", eGoalTugOnSprite, 19, 50, 0},
        {"chewing, another event", eGoalChewOnSprite, 5, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StalkGoalsHunter dog(7, 1), holder(8, 1);
        // The first target is passed as null below, so the bone in the proposal can only come from
        // what the holder is seen to have.
        dog.chewed = &bone;
        dog.greedy = c.greedy;
        holder.Goals().AddGoal(GoalToken(c.holderGoal, 75, &bone, nullptr, -1, -1, -1));
        const Proposal p = Ask(eGoalStealToy, dog, nullptr, &holder, eSearchEvent, c.event);
        const int attitude = dog.Attitude(100, 50, 4);
        // Turns the table's codes into a weight: -1 stands for the plain attitude and -10 for ten
        // times it; any other value is used as it is, including 0 for a refusal.
        const int expected = c.weight == -1 ? attitude : c.weight == -10 ? int(attitude * 10.0) : c.weight;
        EXPECT_EQ(p.weight, expected);
        if (expected != 0) {
            EXPECT_EQ(p.priority, 98);
            EXPECT_EQ(p.target1, &bone);
        }
    }
    // The last two checks repeat the accepted event 19 case with one species changed each time,
    // first the thief and then the holder.
    StalkGoalsHunter cat(7, 0), holder(8, 1);
    cat.chewed = &bone;
    holder.Goals().AddGoal(GoalToken(eGoalChewOnSprite, 75, &bone, nullptr, -1, -1, -1));
    EXPECT_EQ(Ask(eGoalStealToy, cat, nullptr, &holder, eSearchEvent, 19).weight, 0) << "a cat";
    StalkGoalsHunter dog(7, 1), catHolder(8, 0);
    dog.chewed = &bone;
    catHolder.Goals().AddGoal(GoalToken(eGoalChewOnSprite, 75, &bone, nullptr, -1, -1, -1));
    EXPECT_EQ(Ask(eGoalStealToy, dog, nullptr, &catHolder, eSearchEvent, 19).weight, 0) << "held by a cat";
}

// The inviter renews its invitation with every wait; the dog already going for the rope must not start over.
TEST_F(StalkGoalsTest, ADogAlreadyAnsweringAnInvitationToTugIgnoresItsRenewal)
{
    GoalToy rope(300, "rope"), other(301, "other");
    InstallGoal(eGoalTugOnSprite, [](CharacterSprite&, GoalToken&) {});
    InstallGoal(eGoalChewOnSprite, [](CharacterSprite&, GoalToken&) {});
    struct Case {
        const char* what;
        VrelSprite* answering; // the toy of the steal goal the dog already has, or none
        int weight;
    } const cases[] = {
        {"free", nullptr, GoalStealToy::kTugWeight},
        {"already answering", &rope, 0},
        {"going for another toy", &other, GoalStealToy::kTugWeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StalkGoalsHunter dog(7, 1), holder(8, 1);
        dog.chewed = &rope;
        // The holder's tug goal names the dog as its second target, which makes it an invitation
        // to this dog.
        holder.Goals().AddGoal(GoalToken(eGoalTugOnSprite, 98, &rope, &dog, -1, -1, -1));
        // A steal goal blocks the proposal only if it is for the same rope; one for another toy
        // leaves the full weight.
        if (c.answering) dog.Goals().AddGoal(GoalToken(eGoalStealToy, 98, c.answering, &holder, -1, -1, -1));
        EXPECT_EQ(Ask(eGoalStealToy, dog, nullptr, &holder, eSearchEvent, 33).weight, c.weight);
    }
}

TEST_F(StalkGoalsTest, AFailedTheftTurnsToChewingUnlessTheUserHasTheToy)
{
    // Toy and priority of each chew goal that ran, in order. The list is shared by both rounds, so
    // it is cleared at the start of each.
    std::vector<std::pair<VrelSprite*, int>> chews;
    // Finishes on its first call, so one chew goal leaves one entry although several frames run.
    InstallGoal(eGoalChewOnSprite, [&chews](CharacterSprite&, GoalToken& token) {
        chews.emplace_back(token.target1.get(), token.priority);
        token.status = eGoalFinished;
    });
    // Fails the theft as soon as it starts, so the test sees only what the goal does next. The
    // cast to a reference throws if the character is not a pet.
    InstallPlan(ePlanStealToy, [](CharacterSprite& c, PlanToken&) {
        dynamic_cast<PetSprite&>(c).GetGoalManager()->PlanFailure();
    });
    for (bool userHasIt : {false, true}) {
        SCOPED_TRACE(userHasIt ? "in the hand" : "loose");
        chews.clear();
        StalkGoalsHunter dog(7, 1), holder(8, 1);
        GoalToy bone(300, "bone");
        // The only difference between the rounds: whether the user's hand holds the bone when the
        // theft fails.
        dog.inHand = userHasIt ? &bone : nullptr;
        dog.Goals().SetGoalProcessingFlag(true);
        dog.Goals().AddGoal(GoalToken(eGoalStealToy, 98, &bone, &holder, -1, -1, -1));
        RunFrames({&dog}, commands, 5, 10);
        // A loose bone is chewed at the 98 of the failed theft, so the new goal takes over both
        // toy and priority. A bone in the hand leads to no chewing.
        if (userHasIt) EXPECT_TRUE(chews.empty());
        else EXPECT_EQ(chews, (std::vector<std::pair<VrelSprite*, int>>{{&bone, 98}}));
        // The steal goal must be gone in both rounds, so a failed theft is not left waiting to be
        // tried again.
        EXPECT_EQ(dog.Goals().GetCurrentGoalOf(eGoalStealToy, nullptr, nullptr, 0), nullptr);
    }
}

} // namespace
} // namespace behaviourtest
