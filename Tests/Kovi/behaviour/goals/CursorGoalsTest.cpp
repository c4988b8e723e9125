// The hand, ledge and carrying goals: how the bring, shame and bury goals get hold of their object in each
// situation, who shows the hand affection and at what weight, how often a ledge is tried again, and burying.
#include "../PlanHarness.h"

#include "Engine/core/XRegion.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/heredity/BehaviorDescriptor.h"
#include "Kovi/behaviour/goals/CursorGoals.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/Oberon.h"

namespace behaviourtest {
namespace {

// A pet that answers the goals' questions about an object from plain fields, so a test can place
// the object in a box, a mouth or a hand without building the scene. The answers about its own
// wellbeing and likes are fixed to favourable ones, which keeps them from being the reason for a
// refusal.
class CursorGoalsCarrier : public GoalPet {
public:
    explicit CursorGoalsCarrier(int16_t id = 7) : GoalPet(id)
    {
        InitPetSprite_SetUtilitySprites();
        record.biorhythms[KoviInfoPOD::kAge].SetVal(40);
        // An eAdjChrz of 1 makes this pet a dog, as burying requires. A test that wants a cat sets
        // it back to 0 after construction.
        SetAdjValue(eAdjChrz, 1);
    }
    bool IsSpriteInStrongContainer1(VrelSprite*) const override { return strongBox; }
    // A strong box counts as a box too, so setting strongBox alone gives consistent answers
    // whichever of the two questions a goal asks first.
    bool IsSpriteInContainer1(VrelSprite*) const override { return box || strongBox; }
    bool IsSpriteBeingHeldByCursor1(VrelSprite*) const override { return inHand; }
    bool CanIPounce() const override { return pounces; }
    ScriptSprite* GetControlSprite() override { return holding; }
    bool AmIOKToDoStuff() override { return true; }
    bool IFeelOKAbout(VrelSprite*) override { return true; }
    bool IFeelFinickyAbout(VrelSprite*) override { return false; }
    bool AlreadyInvolvedWith(VrelSprite*, EventName, bool) override { return involved; }
    VrelSprite* FindBuryToy() override { return buryToy; }
    // Looks up the attitude in the pet's own personality, so the expected weights in the tests
    // follow from its data and need no fixed numbers.
    int Attitude(int c, int r, int n) { return GetPersonality()->MatchAttitude(DataValue(c, r), n); }

    bool strongBox = false, box = false, inHand = false, pounces = true, involved = false;
    ScriptSprite* holding = nullptr;
    VrelSprite* buryToy = nullptr;
};

// The least an area needs to become the current scene. Whether it has ground is decided from
// outside, by the region that EnterYard adds before the area is opened.
class CursorGoalsYard : public Area {
public:
    CursorGoalsYard() : Area("Yard") {}
    void RealInitArea() override {}
    void AdjustNormalOrigin() const override {}
    Sprite_Hole* MakeHoleHere(const XPoint&) const override { return nullptr; }
};

class CursorGoalsTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        cursor.InitCursorSprite(900);
    }
    void TearDown() override
    {
        // Oberon was handed this area by reference, so it must let go of it before the yard is
        // destroyed; the other way round it would be left with a dangling area.
        if (yard) g_Oberon.RemArea(*yard);
        yard.reset();
        GoalTest::TearDown();
    }
    // Makes a yard the current scene. The ground region goes in before InitHost, and the change of
    // scene takes effect in RunTransitions, not in SetNextArea. Any earlier yard has to be taken
    // out of Oberon by the caller first, since the assignment destroys it. A failed ASSERT here
    // leaves this helper alone; the calling test carries on.
    void EnterYard(bool ground)
    {
        yard = std::make_unique<CursorGoalsYard>();
        if (ground) yard->AddAdjRegionRect(0, XRect(0, 500, 1024, 768));
        g_Oberon.AddArea(*yard);
        yard->InitHost(eOpenAll, false, 0);
        g_Oberon.SetNextArea("Yard");
        g_Oberon.RunTransitions();
        ASSERT_EQ(g_Oberon.GetCurrentArea(), yard.get());
    }
    // What a goal's filter answered, with the targets as the filter left them, which may differ
    // from those it was asked about.
    struct Proposal {
        int weight;
        int priority;
        VrelSprite* target1;
        VrelSprite* target2;
    };
    // Puts one question to a goal's filter without queueing anything on the pet. Filter writes the
    // priority and both targets in place, so a null target going in can come back filled. A weight
    // of 0 means no proposal, and the other fields then say nothing. An event of -1 stands for a
    // search that no event set off.
    Proposal Ask(int goal, CursorGoalsCarrier& pet, VrelSprite* t1, VrelSprite* t2, GoalSearchContext context, int event = -1)
    {
        int priority = 0, p1 = -1, p2 = -1, p3 = -1;
        XTSmartPtr<VrelSprite> a = t1, b = t2;
        const int weight =
            SBehaviorRegistry::GetGoal(goal)->Filter(pet, context, EventName(event), priority, a, b, p1, p2, p3);
        return {weight, priority, a.get(), b.get()};
    }

    CursorSprite cursor;
    std::unique_ptr<CursorGoalsYard> yard;
};

// One table for the three goals that carry something: which plan each starts (eNoPlan: the goal ends at once).
TEST_F(CursorGoalsTest, TheCarryingGoalsGetHoldOfTheirObjectTheWayItLies)
{
    // The places exclude one another: each row switches on the fields for its own place, and
    // kLoose leaves all of them off.
    enum Where { kStrongBox, kBox, kHeldByPet, kInHandPounces, kInHandNoPounce, kLoose };
    struct Row {
        const char* what;
        Where where;
        int bring, shame, bury;
    } const rows[] = {
        {"in a strong box", kStrongBox, eNoPlan, eNoPlan, ePlanSwatSprite},
        {"in a box", kBox, ePlanSwatSprite, eNoPlan, ePlanSwatSprite},
        {"in the pet's mouth", kHeldByPet, ePlanBringSpriteToSprite, ePlanBringToyInShame, ePlanDig},
        {"in the hand, a pet that pounces", kInHandPounces, ePlanSnagHangFromSprite, eNoPlan, ePlanSnagHangFromSprite},
        {"in the hand, a pet that does not", kInHandNoPounce, ePlanPickUpSprite, eNoPlan, ePlanPickUpSprite},
        {"lying about", kLoose, ePlanPickUpSprite, ePlanPickUpSprite, ePlanPickUpSprite},
    };
    GoalToy bone(300, "bone"), place(301, "place");
    for (const Row& r : rows) {
        for (const auto& [goal, expected] : {std::pair{int(eGoalBringSpriteToSprite), r.bring},
                                              std::pair{int(eGoalBringToyInShame), r.shame},
                                              std::pair{int(eGoalBurySprite), r.bury}}) {
            SCOPED_TRACE(testing::Message() << r.what << ", goal " << goal);
            CursorGoalsCarrier pet;
            pet.strongBox = r.where == kStrongBox;
            pet.box = r.where == kBox;
            pet.holding = r.where == kHeldByPet ? &bone : nullptr;
            pet.inHand = r.where == kInHandPounces || r.where == kInHandNoPounce;
            pet.pounces = r.where != kInHandNoPounce;
            GoalToken token(goal, 80, &bone, &place, -1, -1, -1);
            pet.Goals().AddGoal(token);
            // The dispatch must work on the token that lies on the stack, because the checks below
            // read its status and plan. GetGoal hands it out as const, hence the cast; a copy
            // would leave the stacked goal untouched.
            GoalToken& top = const_cast<GoalToken&>(pet.Goals().GetGoal(0));
            // A single dispatch picks the plan without running it, so the test sees the goal's
            // first choice and nothing that follows from it.
            SBehaviorRegistry::DispatchGoal(pet, top, goal);
            if (expected == eNoPlan) {
                EXPECT_EQ(top.status, eGoalFinished);
                continue;
            }
            EXPECT_NE(top.status, eGoalFinished);
            EXPECT_EQ(top.plan.kind, expected);
            if (expected == ePlanPickUpSprite || expected == ePlanSnagHangFromSprite) {
                EXPECT_EQ(top.plan.parameters[0], 0);
                EXPECT_EQ(top.plan.parameters[1], 0);
            }
            if (expected == ePlanDig) {
                EXPECT_EQ(top.plan.parameters[0], 1);
                // The goal was queued with a place as second target, but digging does not take it
                // over.
                EXPECT_EQ(top.plan.target2.get(), nullptr);
            }
        }
    }
}

// The swat plan reports success while the box field stays true, so the goal finds the toy still
// boxed each time. A count has to end this: after four swats the goal leaves the stack, well
// before the 100 frames are used up. The shame goal is left out because it never swats.
TEST_F(CursorGoalsTest, AToyThatStaysInItsBoxIsSwattedAtFourTimesAndThenLeft)
{
    GoalToy bone(300, "bone");
    for (const int goal : {int(eGoalBringSpriteToSprite), int(eGoalBurySprite)}) {
        SCOPED_TRACE(goal);
        CursorGoalsCarrier pet;
        pet.box = true;
        int swats = 0;
        InstallPlan(ePlanSwatSprite, [&](CharacterSprite&, PlanToken&) {
            ++swats;
            pet.Goals().PlanSuccess();
        });
        ScriptedCommands commands;
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(1);
        pet.Goals().AddGoal(GoalToken(goal, 80, &bone, &bone, -1, -1, -1));
        RunFrames({&pet}, commands, 100, 2, [&] { return pet.Goals().GetGoal(0).kind == -1; });
        EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
        EXPECT_EQ(swats, 4);
    }
}

TEST_F(CursorGoalsTest, APickedUpObjectIsThenCarriedByTheGoalsOwnPlan)
{
    GoalToy bone(300, "bone"), place(301, "place");
    struct Row {
        int goal;
        int carry;
    } const rows[] = {{eGoalBringSpriteToSprite, ePlanBringSpriteToSprite},
                      {eGoalBringToyInShame, ePlanBringToyInShame},
                      {eGoalBurySprite, ePlanDig}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.goal);
        CursorGoalsCarrier pet;
        std::vector<int> plans;
        for (int plan : {int(ePlanPickUpSprite), r.carry})
            InstallPlan(plan, [&](CharacterSprite&, PlanToken& token) {
                plans.push_back(token.kind);
                // Picking up changes what the goal sees next: GetControlSprite now answers the
                // bone, so the following choice is the one for an object in the mouth. Without
                // this line the object would still be lying about and the goal would have no
                // reason to start carrying.
                if (token.kind == ePlanPickUpSprite) pet.holding = &bone;
                pet.Goals().PlanSuccess();
            });
        ScriptedCommands commands;
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(1);
        pet.Goals().AddGoal(GoalToken(r.goal, 80, &bone, &place, -1, -1, -1));
        RunFrames({&pet}, commands, 50, 2, [&] { return pet.Goals().GetGoal(0).kind == -1; });
        // The whole sequence is compared, so a second pick-up or a repeated carry would fail as
        // well.
        EXPECT_EQ(plans, (std::vector<int>{ePlanPickUpSprite, r.carry}));
        EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
    }
}

TEST_F(CursorGoalsTest, AFriendlyPetShowsTheHandAffection)
{
    CursorGoalsCarrier pet;
    // Both divisions are whole-number ones and are done separately, so merging them could shift
    // the result. The first pair enters as its average, the second as a third of its average: sums
    // of 101 and 100 give 50 + 16 = 66.
    const int weight = (pet.Attitude(0, 150, 2) + pet.Attitude(100, 75, 7)) / 2 +
                       (pet.Attitude(100, 50, 3) + pet.Attitude(100, 50, 9)) / 6;
    GoalToy ball(300, "ball");
    Get_ShlGlobals()->mShlRect = XRect(0, 0, 1024, 768);
    // The hand is placed inside the window before any question is put, as its position alone can
    // rule the goal out.
    cursor.SetDrawPointForSpriteOnly(XPoint(500, 400));
    struct Row {
        const char* what;
        GoalSearchContext context;
        VrelSprite* target1;
        VrelSprite* target2;
        bool proposed;
    };
    // The first target may be open or the hand itself, the second must be open. A search from the
    // biorhythms is refused even with both open.
    const Row rows[] = {
        {"after an event", eSearchEvent, nullptr, nullptr, true},
        {"from the personality", eSearchPersonality, nullptr, nullptr, true},
        {"idle, the hand named", eSearchIdling, &cursor, nullptr, true},
        {"from the biorhythms", eSearchBiorhythm, nullptr, nullptr, false},
        {"another first target", eSearchIdling, &ball, nullptr, false},
        {"a second target", eSearchIdling, nullptr, &ball, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const Proposal p = Ask(eGoalAffectionToCursor, pet, r.target1, r.target2, r.context);
        if (!r.proposed) {
            EXPECT_EQ(p.weight, 0);
            continue;
        }
        EXPECT_EQ(p.weight, weight);
        EXPECT_EQ(p.priority, 75);
        // An open first target comes back as the hand, and the open second one as the empty
        // sprite, not as null.
        EXPECT_EQ(p.target1, &cursor);
        EXPECT_EQ(p.target2, Get_EmptySprite());
    }
    Get_ShlGlobals()->mNoXCursor = true;
    EXPECT_EQ(Ask(eGoalAffectionToCursor, pet, nullptr, nullptr, eSearchIdling).weight, 0) << "plain cursor";
    // The setting is global, so it is put back at once; left on, it would make the refusals below
    // pass for the wrong reason.
    Get_ShlGlobals()->mNoXCursor = false;
    // The pointer off the window holds out no hand in the scene, on any side.
    for (const XPoint off : {XPoint(1500, 300), XPoint(1024, 300), XPoint(500, -1), XPoint(-40, 700), XPoint(500, 768)}) {
        SCOPED_TRACE(testing::Message() << "the pointer at " << off.x << "," << off.y);
        cursor.SetDrawPointForSpriteOnly(off);
        EXPECT_EQ(Ask(eGoalAffectionToCursor, pet, nullptr, nullptr, eSearchEvent).weight, 0);
        // Naming the hand as target does not get round the position check.
        EXPECT_EQ(Ask(eGoalAffectionToCursor, pet, &cursor, nullptr, eSearchIdling).weight, 0);
    }
    // The right and bottom edges of the window lie outside it: with a width of 1024 and a height
    // of 768, x = 1024 or y = 768 is off, and 1023, 767 is the last point inside.
    cursor.SetDrawPointForSpriteOnly(XPoint(1023, 767));
    EXPECT_EQ(Ask(eGoalAffectionToCursor, pet, nullptr, nullptr, eSearchEvent).weight, weight) << "in the last corner";
}

TEST_F(CursorGoalsTest, ALedgePlanThatFailsAtOnceEndsTheGoalALaterFailureIsTriedThreeTimesMore)
{
    for (const bool atOnce : {true, false}) {
        SCOPED_TRACE(atOnce ? "fails at its first step" : "fails later");
        CursorGoalsCarrier pet;
        int runs = 0;
        InstallPlan(ePlanBeOnLedge, [&](CharacterSprite&, PlanToken& token) {
            ++runs;
            EXPECT_EQ(token.parameters[1], 1);
            // The goal tells the two failures apart by the step recorded in the plan's token, so
            // the recorder writes it before reporting. Step 0 stands for a plan that never got
            // going, step 2 for one that broke off on the way.
            token.stepIndex = MakePlanStepIndex(atOnce ? 0 : 2, eStepFailure);
            pet.Goals().PlanFailure();
        });
        ScriptedCommands commands;
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(1);
        pet.Goals().AddGoal(GoalToken(eGoalBeOnLedge, 80, nullptr, nullptr, 0, -1, -1));
        RunFrames({&pet}, commands, 50, 2, [&] { return pet.Goals().GetGoal(0).kind == -1; });
        EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
        // Four runs are the first attempt plus three more. The plan fails each time, so the goal
        // ends because its tries are used up.
        EXPECT_EQ(runs, atOnce ? 1 : 4);
    }
}

// The questions share one dog, one bone and one hand, and most of them change a single thing.
// Whatever is changed has to be set back before the next question, or a later weight of 0 could
// come from the wrong cause.
TEST_F(CursorGoalsTest, ADogBuriesOnlyWhereThereIsGroundAndTheHandAtAQuarterOfTheWish)
{
    GoalToy bone(300, "bone");
    CursorGoalsCarrier dog;
    dog.buryToy = &bone;
    // A dog keen on burying, so that a quarter of its wish is still a wish.
    dog.record.goalAttitudes = std::make_unique<GoalDescriptor>();
    // Attitudes 0 and 1 are the two that make up the main part of the score, and they are set to
    // the same values that the score is matched against.
    for (int n : {0, 1}) (*dog.record.goalAttitudes)[n] = DataValue(100, 50);
    EXPECT_EQ(Ask(eGoalBurySprite, dog, nullptr, nullptr, eSearchIdling).weight, 0) << "no scene";
    EnterYard(true);
    const Proposal forBone = Ask(eGoalBurySprite, dog, nullptr, nullptr, eSearchIdling);
    // The average of attitudes 1 and 0 plus a third of attitude 4, each division rounding on its
    // own.
    const int score = (dog.Attitude(100, 50, 1) + dog.Attitude(100, 50, 0)) / 2 + dog.Attitude(0, 50, 4) / 3;
    EXPECT_EQ(forBone.weight, score);
    EXPECT_EQ(forBone.target1, &bone);
    EXPECT_EQ(forBone.priority, 75);
    EXPECT_EQ(Ask(eGoalBurySprite, dog, &cursor, nullptr, eSearchIdling).weight, 0)
        << "the hand's own kind (4) is screened out first";
    // With another type the hand gets past that first screening, so the next question reaches the
    // quartered weight.
    cursor.SetAdjValue(eAdjType, 0);
    const Proposal forHand = Ask(eGoalBurySprite, dog, &cursor, nullptr, eSearchIdling);
    // Whole-number division would turn a score of 4 or less into 1 or 0, and 0 reads as a refusal.
    // From 5 upwards the quarter is at least 1, so the comparison below concerns a real proposal.
    ASSERT_GT(score, 4);
    EXPECT_EQ(forHand.weight, score / 4);
    // The hand is not kept as the thing to bury: the proposal comes back with the empty sprite in
    // its place.
    EXPECT_EQ(forHand.target1, Get_EmptySprite());
    struct Row {
        const char* what;
        GoalSearchContext context;
        int event;
        // Event 53 lifts the priority to 99; events 20 and 4 keep the 75 that an idle search
        // gives, and an event without a rule of its own drops to 25. The weight is not compared
        // here.
        int priority;
    } const rows[] = {{"event 53", eSearchEvent, 53, 99},   {"event 20", eSearchEvent, 20, 75},
                      {"event 4", eSearchEvent, 4, 75},     {"another event", eSearchEvent, 7, 25},
                      {"personality", eSearchPersonality, -1, 75}};
    for (const Row& r : rows) EXPECT_EQ(Ask(eGoalBurySprite, dog, &bone, nullptr, r.context, r.event).priority, r.priority) << r.what;
    EXPECT_EQ(Ask(eGoalBurySprite, dog, nullptr, nullptr, eSearchBiorhythm).weight, 0) << "biorhythms";
    dog.involved = true;
    EXPECT_EQ(Ask(eGoalBurySprite, dog, &bone, nullptr, eSearchIdling).weight, 0) << "dealt with already";
    dog.involved = false;
    bone.SetAdjValue(eAdjSize, 100);
    EXPECT_EQ(Ask(eGoalBurySprite, dog, &bone, nullptr, eSearchIdling).weight, 0) << "too big";
    // Back to a small size, so that the refusals still to come are not due to the bone.
    bone.SetAdjValue(eAdjSize, 10);
    CursorGoalsCarrier cat(8);
    cat.SetAdjValue(eAdjChrz, 0);
    // The cat has a toy at hand, so a missing toy cannot be why it is refused.
    cat.buryToy = &bone;
    EXPECT_EQ(Ask(eGoalBurySprite, cat, nullptr, nullptr, eSearchIdling).weight, 0) << "a cat";
    // A scene without ground to dig in.
    g_Oberon.RemArea(*yard);
    yard.reset();
    // The second yard has the same name and differs from the first in lacking the ground region,
    // while the dog and its toy are as they were when burying was proposed.
    EnterYard(false);
    EXPECT_EQ(Ask(eGoalBurySprite, dog, nullptr, nullptr, eSearchIdling).weight, 0) << "no ground";
}

} // namespace
} // namespace behaviourtest
