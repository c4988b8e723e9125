// Giving gifts and hoarding: how the solo gift and the hoard get hold of their toy in each situation, how often a
// boxed toy is swatted, what a solo gift does once the toy is brought, when each goal is proposed and at what
// weight, who guards the hoard, and how two pets start giving each other gifts.
#include "../MeetingTestSupport.h"

#include <algorithm>

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/goals/GiftGoals.h"
#include "Kovi/behaviour/goals/HoardGoals.h"
#include "Kovi/heredity/BehaviorDescriptor.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/CursorSprite.h"

namespace behaviourtest {
namespace {

// A pet whose toy can be put in any situation by setting fields, without real boxes, hands or
// other pets. As it is built, it is a dog that pounces, holds nothing, finds no toy and likes
// everyone.
class Giver : public MeetPet {
public:
    explicit Giver(int16_t id = 1) : MeetPet(id) { SetAdjValue(eAdjChrz, 1); }
    bool IsSpriteInStrongContainer1(VrelSprite*) const override { return strongBox; }
    // A strong box counts as a box too, so the goals can tell the two apart only by also asking
    // about the strong one.
    bool IsSpriteInContainer1(VrelSprite*) const override { return box || strongBox; }
    bool IsSpriteBeingHeldByCursor1(VrelSprite*) const override { return inHand; }
    bool CanIPounce() const override { return pounces; }
    ScriptSprite* GetControlSprite() override { return holding; }
    VrelSprite* FindPlayToy() override { return playToy; }
    VrelSprite* GetHoardingSprite() override { return hoardToy; }
    // The number passed is ignored and the others come out in the order the test lists them. With
    // none listed, the answer is false.
    bool GetOtherPetSprites(tlvector<XTSmartPtr<CharacterSprite>>& out, int) const override
    {
        for (CharacterSprite* other : others) out.Append() = other;
        return out.GetCount() > 0;
    }
    // A pet feels OK about a sprite unless the test has put it in notOK.
    bool IFeelOKAbout(VrelSprite* sprite) override { return notOK.count(sprite) == 0; }
    // Gives the tests their expected weights from the same personality the filter uses.
    int AttitudeTo(VrelSprite* sprite) { return GetPersonality()->MatchAttitude(DataValue(100, 100), sprite); }

    bool strongBox = false, box = false, inHand = false, pounces = true;
    ScriptSprite* holding = nullptr;
    VrelSprite* playToy = nullptr;
    VrelSprite* hoardToy = nullptr;
    std::vector<CharacterSprite*> others;
    std::set<const VrelSprite*> notOK;
};

class GiftHoardGoalsTest : public MeetingTest {
protected:
    void SetUp() override
    {
        MeetingTest::SetUp();
        cursor.InitCursorSprite(900);
    }
    void TearDown() override
    {
        // The flag is global and outlives the fixture, so it is cleared here for the tests that
        // follow.
        Get_ShlGlobals()->mScreenSaverRunning = false;
        MeetingTest::TearDown();
    }
    struct Proposal {
        int weight;
        int priority;
        VrelSprite* target1;
        VrelSprite* target2;
        int parameter1;
    };
    // The event is fixed at -1, so even a search for an event carries no event of its own.
    Proposal Ask(int goal, PetSprite& pet, VrelSprite* t1, VrelSprite* t2, GoalSearchContext context)
    {
        int priority = 0, p1 = -1, p2 = -1, p3 = -1;
        XTSmartPtr<VrelSprite> a = t1, b = t2;
        const int weight = SBehaviorRegistry::GetGoal(goal)->Filter(pet, context, EventName(-1), priority, a, b, p1,
                                                                    p2, p3);
        return {weight, priority, a.get(), b.get(), p1};
    }
    // Runs the goal with stand-in plans that succeed at once (doing `effect` first); answers the plans run.
    std::vector<int> RunGoal(Giver& pet, const GoalToken& goal, const std::function<void(int)>& effect = {},
                             int frames = 200)
    {
        std::vector<int> plans;
        for (int plan : {int(ePlanSwatSprite), int(ePlanSnagHangFromSprite), int(ePlanPickUpSprite),
                         int(ePlanBringSpriteToSprite), int(ePlanPushWithNose), int(ePlanHoardSprites),
                         int(ePlanGuardSprites)})
            InstallPlan(plan, [&plans, &pet, effect](CharacterSprite&, PlanToken& token) {
                plans.push_back(token.kind);
                // The effect comes before the success is reported, so that the goal already sees
                // the changed pet when it chooses its next plan.
                if (effect) effect(token.kind);
                pet.Goals().PlanSuccess();
            });
        ScriptedCommands commands;
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(1);
        pet.Goals().AddGoal(goal);
        // Stops as soon as slot 0 is empty. A goal that never ends uses up its frames and then
        // fails the check below instead of hanging the test.
        RunFrames({&pet}, commands, frames, 2, [&] { return pet.Goals().GetGoal(0).kind == -1; });
        EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1) << "the goal ends";
        return plans;
    }

    CursorSprite cursor;
};

// The first plan each goal starts for a toy lying each way (eNoPlan: the goal ends at once).
TEST_F(GiftHoardGoalsTest, TheGiftAndTheHoardGetHoldOfTheirToyTheWayItLies)
{
    enum Where { kStrongBox, kBox, kHeldByPet, kInHandPounces, kInHandNoPounce, kLoose };
    struct Row {
        // The two goals differ in two rows. With the toy already in the mouth, one brings it and
        // the other hoards it; with the toy in the hand and a pet that does not pounce, the gift
        // picks it up while the hoard still snags it.
        const char* what;
        Where where;
        int gift, hoard;
    } const rows[] = {
        {"in a strong box", kStrongBox, eNoPlan, eNoPlan},
        {"in a box", kBox, ePlanSwatSprite, ePlanSwatSprite},
        {"in the pet's mouth", kHeldByPet, ePlanBringSpriteToSprite, ePlanHoardSprites},
        {"in the hand, a pet that pounces", kInHandPounces, ePlanSnagHangFromSprite, ePlanSnagHangFromSprite},
        {"in the hand, a pet that does not", kInHandNoPounce, ePlanPickUpSprite, ePlanSnagHangFromSprite},
        {"lying about", kLoose, ePlanPickUpSprite, ePlanPickUpSprite},
    };
    GoalToy bone(300, "bone"), friendPet(301, "friend");
    for (const Row& r : rows) {
        for (const auto& [goal, expected] :
             {std::pair{int(eGoalGiveGiftSolo), r.gift}, std::pair{int(eGoalHoardSprites), r.hoard}}) {
            SCOPED_TRACE(testing::Message() << r.what << ", goal " << goal);
            Giver pet;
            pet.strongBox = r.where == kStrongBox;
            pet.box = r.where == kBox;
            pet.holding = r.where == kHeldByPet ? &bone : nullptr;
            pet.inHand = r.where == kInHandPounces || r.where == kInHandNoPounce;
            // Pouncing stays on in the other situations, so only that one row depends on it.
            pet.pounces = r.where != kInHandNoPounce;
            // The hoard asks the pet for its toy, so the bone is offered here as well as in the
            // goal's first target.
            pet.hoardToy = &bone;
            pet.Goals().AddGoal(GoalToken(goal, 80, &bone, &friendPet, 1, -1, -1));
            GoalToken& top = const_cast<GoalToken&>(pet.Goals().GetGoal(0));
            // The goal is dispatched once by hand and no frames run, so the token still shows the
            // first plan as it was chosen. It refers to the manager's own slot, which is where the
            // choice is written.
            SBehaviorRegistry::DispatchGoal(pet, top, goal);
            if (expected == eNoPlan) {
                EXPECT_EQ(top.status, eGoalFinished);
                continue;
            }
            EXPECT_NE(top.status, eGoalFinished);
            EXPECT_EQ(top.plan.kind, expected);
            EXPECT_EQ(top.plan.target1.get(), &bone);
            // Both ways of taking the toy start with their first two parameters at 0.
            if (expected == ePlanPickUpSprite || expected == ePlanSnagHangFromSprite) {
                EXPECT_EQ(top.plan.parameters[0], 0);
                EXPECT_EQ(top.plan.parameters[1], 0);
            }
            if (expected == ePlanBringSpriteToSprite) {
                EXPECT_EQ(top.plan.target2.get(), &friendPet);
                EXPECT_EQ(top.plan.parameters[0], 1) << "the goal's first parameter goes to the bringing";
            }
        }
    }
}

TEST_F(GiftHoardGoalsTest, AToyThatStaysInItsBoxIsSwattedAtFourTimesAndThenLeft)
{
    // Nothing ever clears the box flag, so the toy is still boxed after each swat that succeeds.
    // Only the goal's own count can stop it.
    GoalToy bone(300, "bone"), friendPet(301, "friend");
    for (const int goal : {int(eGoalGiveGiftSolo), int(eGoalHoardSprites)}) {
        SCOPED_TRACE(goal);
        Giver pet;
        pet.box = true;
        pet.hoardToy = &bone;
        const std::vector<int> plans = RunGoal(pet, GoalToken(goal, 80, &bone, &friendPet, 0, -1, -1));
        EXPECT_EQ(plans, std::vector<int>(4, ePlanSwatSprite));
    }
}

TEST_F(GiftHoardGoalsTest, AGiftIsPickedUpAndBroughtAndHalfTheTimeNudgedWithTheNose)
{
    GoalToy bone(300, "bone"), friendPet(301, "friend");
    int nudged = 0;
    const int runs = 400;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(run);
        // A new pet for each run, so neither the held bone nor an earlier gift carries over.
        Giver pet;
        std::vector<std::pair<VrelSprite*, VrelSprite*>> pushTargets;
        const std::vector<int> plans = RunGoal(pet, GoalToken(eGoalGiveGiftSolo, 80, &bone, &friendPet, 0, -1, -1),
                                               [&](int plan) {
                                                   // Without this the bone would never count as held,
                                                   // and the goal would have no reason to go on from
                                                   // fetching to bringing.
                                                   if (plan == ePlanPickUpSprite) pet.holding = &bone;
                                                   if (plan == ePlanPushWithNose) {
                                                       // The nudge's targets are read while its plan is
                                                       // still the goal's current one; after the run the
                                                       // slot is empty.
                                                       const PlanToken& t = pet.Goals().GetGoal(0).plan;
                                                       pushTargets.emplace_back(t.target1.get(), t.target2.get());
                                                   }
                                               });
        // Guards the two index reads that follow.
        ASSERT_GE(plans.size(), 2u);
        EXPECT_EQ(plans[0], ePlanPickUpSprite);
        EXPECT_EQ(plans[1], ePlanBringSpriteToSprite);
        // Two plans mean that the gift was brought and then left alone.
        if (plans.size() == 2) continue;
        ASSERT_EQ(plans.size(), 3u);
        EXPECT_EQ(plans[2], ePlanPushWithNose);
        EXPECT_EQ(pushTargets.front(), (std::pair<VrelSprite*, VrelSprite*>(&bone, &friendPet)));
        ++nudged;
    }
    // Half of 400 is 200, so anything from 160 to 240 passes.
    EXPECT_NEAR(nudged, runs / 2, 40);
}

TEST_F(GiftHoardGoalsTest, AGiftGoesToAPetTheGiverLikesElseToTheHandAtHalfTheWish)
{
    GoalToy ball(300, "ball");
    Giver pet(1), friendPet(2), grumpy(3);
    pet.playToy = &ball;
    pet.notOK.insert(&grumpy);
    // The disliked pet is listed first, so a filter that simply took the first pet would fail
    // here.
    pet.others = {&grumpy, &friendPet};
    const Proposal toPet = Ask(eGoalGiveGiftSolo, pet, nullptr, nullptr, eSearchIdling);
    // The wish is the mean of the liking for the toy and for the receiver: 60 and 40 give 50. The
    // hand, tried next with the same likings, would get half of that, 25.
    EXPECT_EQ(toPet.weight, (pet.AttitudeTo(&ball) + pet.AttitudeTo(&friendPet)) / 2);
    EXPECT_EQ(toPet.priority, 75);
    EXPECT_EQ(toPet.target1, &ball);
    EXPECT_EQ(toPet.target2, &friendPet);
    EXPECT_EQ(toPet.parameter1, 0);

    pet.others = {&grumpy};
    const Proposal toHand = Ask(eGoalGiveGiftSolo, pet, nullptr, nullptr, eSearchPersonality);
    EXPECT_EQ(toHand.weight, (pet.AttitudeTo(&ball) + pet.AttitudeTo(&cursor)) / 2 / 2);
    EXPECT_EQ(toHand.target2, &cursor);
    // The first parameter tells the receivers apart: 0 for a pet, 1 for the hand.
    EXPECT_EQ(toHand.parameter1, 1);

    struct Row {
        const char* what;
        std::function<void()> change;
        GoalSearchContext context;
    };
    const Row rows[] = {
        {"after an event", [] {}, eSearchEvent},
        {"from the biorhythms", [] {}, eSearchBiorhythm},
        {"not in the mood", [&] { pet.okToDoStuff = false; }, eSearchIdling},
        {"no toy to give", [&] { pet.playToy = nullptr; }, eSearchIdling},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Mood and toy are put back before the row's change is made, so each row is refused for
        // its own reason and not for what an earlier row did.
        pet.okToDoStuff = true;
        pet.playToy = &ball;
        r.change();
        EXPECT_EQ(Ask(eGoalGiveGiftSolo, pet, nullptr, nullptr, r.context).weight, 0);
    }
}

TEST_F(GiftHoardGoalsTest, TheHoardIsWishedForFromThePersonalityAlone)
{
    Giver pet;
    // The goal attitudes have to be created before entry 12 can be set. The expected weight below
    // is then worked out from the same pair of numbers, 100 and 50.
    pet.record.goalAttitudes = std::make_unique<GoalDescriptor>();
    (*pet.record.goalAttitudes)[12] = DataValue(100, 50);
    const int weight = pet.GetPersonality()->MatchAttitude(DataValue(100, 50), 12);
    GoalToy ball(300, "ball");
    const Proposal p = Ask(eGoalHoardSprites, pet, nullptr, nullptr, eSearchPersonality);
    EXPECT_EQ(p.weight, weight);
    EXPECT_EQ(p.priority, 98);
    EXPECT_EQ(p.target1, Get_EmptySprite());
    EXPECT_EQ(p.target2, Get_EmptySprite());
    struct Row {
        const char* what;
        GoalSearchContext context;
        VrelSprite* target1;
        VrelSprite* target2;
        bool screenSaver;
        bool ok;
    } const rows[] = {
        {"idling", eSearchIdling, nullptr, nullptr, false, true},
        {"after an event", eSearchEvent, nullptr, nullptr, false, true},
        {"a toy named", eSearchPersonality, &ball, nullptr, false, true},
        {"a second target", eSearchPersonality, nullptr, &ball, false, true},
        {"in the screen saver", eSearchPersonality, nullptr, nullptr, true, true},
        {"not in the mood", eSearchPersonality, nullptr, nullptr, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Both settings are written for each row, so the screen saver is off again for the row
        // after it.
        Get_ShlGlobals()->mScreenSaverRunning = r.screenSaver;
        pet.okToDoStuff = r.ok;
        EXPECT_EQ(Ask(eGoalHoardSprites, pet, r.target1, r.target2, r.context).weight, 0);
    }
}

TEST_F(GiftHoardGoalsTest, ADogFetchesToyAfterToyUntilNoneIsLeftACatSometimesGuardsItsHoard)
{
    GoalToy a(300, "a"), b(301, "b"), c(302, "c");
    {
        SCOPED_TRACE("nothing to hoard");
        Giver dog;
        // No toy is offered, so the goal ends without starting a plan.
        EXPECT_TRUE(RunGoal(dog, GoalToken(eGoalHoardSprites, 98, nullptr, nullptr, -1, -1, -1)).empty());
    }
    {
        SCOPED_TRACE("a dog");
        Giver dog;
        // The toys are taken from the back: c first, then b, then a.
        std::vector<VrelSprite*> left = {&a, &b, &c};
        dog.hoardToy = left.back();
        const std::vector<int> plans =
            RunGoal(dog, GoalToken(eGoalHoardSprites, 98, nullptr, nullptr, -1, -1, -1), [&](int plan) {
                // The two effects keep the cycle going: picking up puts the toy in the mouth, and
                // hoarding empties the mouth and offers the next toy. After the last one hoardToy
                // is null, which ends the goal.
                if (plan == ePlanPickUpSprite) dog.holding = dog.hoardToy;
                if (plan == ePlanHoardSprites) {
                    dog.holding = nullptr;
                    left.pop_back();
                    dog.hoardToy = left.empty() ? nullptr : left.back();
                }
            });
        std::vector<int> expected;
        // Three toys with two plans each make six plans, strictly in turn.
        for (int i = 0; i < 3; ++i) expected.insert(expected.end(), {ePlanPickUpSprite, ePlanHoardSprites});
        EXPECT_EQ(plans, expected);
    }
    int guarded = 0;
    const int runs = 400;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(run);
        Giver cat;
        cat.SetAdjValue(eAdjChrz, 0);
        cat.hoardToy = &a;
        // This run is allowed 2000 frames instead of 200. With one chance in ten of ending per
        // pass, guarding takes ten passes on average and sometimes many more.
        const std::vector<int> plans =
            RunGoal(cat, GoalToken(eGoalHoardSprites, 98, nullptr, nullptr, -1, -1, -1), [&](int plan) {
                if (plan == ePlanPickUpSprite) cat.holding = &a;
                if (plan == ePlanHoardSprites) {
                    cat.holding = nullptr;
                    // One toy only: the next round finds nothing unless the cat stays to guard.
                    cat.hoardToy = nullptr;
                }
            }, 2000);
        ASSERT_GE(plans.size(), 2u);
        // Pick up and hoard, and nothing after: this cat did not stay to guard.
        if (plans.size() == 2) continue;
        ++guarded;
        // Guarding goes on until one pass in ten ends it.
        EXPECT_TRUE(std::all_of(plans.begin() + 2, plans.end(), [](int p) { return p == ePlanGuardSprites; }));
    }
    // A quarter of 400 is 100, so 60 to 140 guarding cats pass.
    EXPECT_NEAR(guarded, runs / 4, 40);
}

TEST_F(GiftHoardGoalsTest, TwoPetsMeetFaceToFaceAndThenGiveEachOtherGifts)
{
    Giver pet(1), other(2);
    // The tokens are stored by value, because the goal's own token is used again for the second
    // plan.
    std::vector<std::pair<int, PlanToken>> plans;
    for (int plan : {int(ePlanGetFaceToFace), int(ePlanGivingGifts)})
        InstallPlan(plan, [&](CharacterSprite&, PlanToken& token) {
            plans.emplace_back(token.kind, token);
            // Each plan succeeds at once, and only for this pet. The other is not among the pets
            // whose frames are run, so the test follows one side of the exchange.
            pet.Goals().PlanSuccess();
        });
    ScriptedCommands commands;
    pet.Goals().SetGoalProcessingFlag(true);
    SetFrame(1);
    // The partner is the second target, and the 1 is the parameter that must turn up again in the
    // gift plan.
    pet.Goals().AddGoal(GoalToken(eGoalGivingGiftsTogether, 80, nullptr, &other, 1, -1, -1));
    RunFrames({&pet}, commands, 50, 2, [&] { return pet.Goals().GetGoal(0).kind == -1; });
    ASSERT_EQ(plans.size(), 2u);
    EXPECT_EQ(plans[0].first, ePlanGetFaceToFace);
    EXPECT_EQ(plans[0].second.parameters[1], 31);
    EXPECT_EQ(plans[0].second.parameters[2], 20);
    // The list must hold something before its front is read.
    ASSERT_FALSE(other.pushed.empty());
    EXPECT_EQ(other.pushed.front(), std::make_pair(28, static_cast<VrelSprite*>(&pet))) << "the invitation";
    EXPECT_EQ(plans[1].first, ePlanGivingGifts);
    EXPECT_EQ(plans[1].second.parameters[0], 1);
    EXPECT_EQ(plans[1].second.target2.get(), &other);
}

} // namespace
} // namespace behaviourtest
