// The running, rolling, fleeing, scaring, claw and riding goals: when a pet wants them (their filters), and which
// plans each runs and how it ends. Plans are stood in for by recorders.
#include "../MeetingTestSupport.h"

#include "Engine/core/XRegion.h"
#include "Kovi/behaviour/goals/FleeGoals.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/Oberon.h"

#include <set>

namespace behaviourtest {
namespace {

// A pet that answers the filters' questions from plain fields, so each test decides which toys are
// found, how fast they move and who holds them. The kind goes into eAdjChrz, where the tests use 0
// for a cat and 1 for a dog, and a pet built without arguments is a dog.
class FleeGoalPet : public MeetPet {
public:
    explicit FleeGoalPet(int16_t id = 1, int kind = 1) : MeetPet(id) { SetAdjValue(eAdjChrz, kind); }
    bool GetIsNewborn() const override { return false; }
    bool GetIsInfant() const override { return false; }
    bool GetIsMauk() const override { return true; }
    // Only trait 3, asked about this pet itself, comes from the courage field. Another trait, or
    // another character, still gets the answer of MeetPet, so changing courage disturbs no other
    // score.
    int GetTraitValue2(const CharacterSprite* character, BehaviorTrait trait) const override
    {
        return trait == 3 && character == this ? courage : MeetPet::GetTraitValue2(character, trait);
    }
    VrelSprite* FindRideableToy() override { return rideable; }
    VrelSprite* FindSharpenableToy() override { return sharpenable; }
    // The sprite asked about is ignored here and in the holder answer below: one value holds for
    // all sprites.
    int GetSpriteSpeed1(VrelSprite*) const override { return speed; }
    VrelSprite* GetSpriteHoldingSprite1(VrelSprite*) const override { return holder; }
    // Both overloads let the tests work out an expected weight from the pet's own personality
    // instead of fixing numbers. A literal 0 as last argument picks this one, since an exact int
    // match beats the conversion to a null pointer.
    int Attitude(int c, int r, int n) { return GetPersonality()->MatchAttitude(DataValue(c, r), n); }
    int Attitude(int c, int r, VrelSprite* s) { return GetPersonality()->MatchAttitude(DataValue(c, r), s); }

    int courage = 60;
    VrelSprite* rideable = nullptr;
    VrelSprite* sharpenable = nullptr;
    VrelSprite* holder = nullptr;
    int speed = 0;
};

// A scene with its hooks emptied, so what a filter can find in it is just the regions a test adds.
class FleeGoalsFleeRoom : public Area {
public:
    // EnterRoom asks for the scene by this same text, so the two strings must stay equal.
    FleeGoalsFleeRoom() : Area("Flee Goal Room") {}
    void RealInitArea() override {}
    void AdjustNormalOrigin() const override {}
    Sprite_Hole* MakeHoleHere(const XPoint&) const override { return nullptr; }
};

class FleeGoalsTest : public MeetingTest {
protected:
    // Each plan the goals may start is replaced by a recorder, so a test sees which plan was
    // chosen and with what, without any animation having to play.
    void SetUp() override
    {
        MeetingTest::SetUp();
        cursor.InitCursorSprite(900);
        for (int plan : {ePlanRollOnGround, ePlanRunAround, ePlanRunAwayFlirt, ePlanRunAwayFromSprite,
                         ePlanHideBehindSprite, ePlanScarePet, ePlanSharpenClawsOnSprite, ePlanRideOnSprite,
                         ePlanSwatSprite})
            InstallPlan(plan, [this](CharacterSprite& character, PlanToken& token) {
                // The three lists grow together: the same index in each describes the same plan
                // run. Only the first parameter and the first target are kept.
                runs.push_back(token.kind);
                params.push_back(token.parameters[0]);
                planTargets.push_back(token.target1.get());
                // The cast is to a reference, so a character that is not a PetSprite throws
                // instead of giving a null pointer.
                GoalManager* goals = dynamic_cast<PetSprite&>(character).GetGoalManager();
                // The outcome is reported from inside the plan's own call, so a plan is over as
                // soon as it has started. A kind listed in failing fails on each run until the
                // test changes the set.
                if (failing.count(token.kind)) goals->PlanFailure();
                else goals->PlanSuccess();
            });
    }
    // The room is taken out of g_Oberon while the object still exists, and only then destroyed.
    // With the two steps swapped, RemArea would be given an empty pointer's target.
    void TearDown() override
    {
        if (room) g_Oberon.RemArea(*room);
        room.reset();
        MeetingTest::TearDown();
    }
    // The regions go in before the room is handed over and set up, and the switch itself happens
    // in RunTransitions. Call it only with no room left from before, since the assignment below
    // destroys the old one without taking it out of g_Oberon.
    void EnterRoom(std::initializer_list<std::pair<int, XRect>> regions)
    {
        room = std::make_unique<FleeGoalsFleeRoom>();
        for (const auto& [adj, rect] : regions) room->AddAdjRegionRect(adj, rect);
        g_Oberon.AddArea(*room);
        room->InitHost(eOpenAll, false, 0);
        g_Oberon.SetNextArea("Flee Goal Room");
        g_Oberon.RunTransitions();
        ASSERT_EQ(g_Oberon.GetCurrentArea(), room.get());
    }

    // What a filter answers: its weight, plus the priority, targets and first parameter as it left
    // them. The sprites are plain pointers and are not owned.
    struct Proposal {
        int weight;
        int priority;
        VrelSprite* target1;
        VrelSprite* target2;
        int p1;
    };
    // Asks one filter directly, without adding a goal. The priority starts at 0 and the parameters
    // at -1, so a test can tell what the filter filled in.
    Proposal Ask(int goal, PetSprite& pet, VrelSprite* t1, VrelSprite* t2, GoalSearchContext context, int event = -1)
    {
        int priority = 0, p1 = -1, p2 = -1, p3 = -1;
        // The filter may replace both targets, so it gets local smart pointers and the caller's
        // own pointers stay as they were.
        XTSmartPtr<VrelSprite> a = t1, b = t2;
        const int weight =
            SBehaviorRegistry::GetGoal(goal)->Filter(pet, context, EventName(event), priority, a, b, p1, p2, p3);
        return {weight, priority, a.get(), b.get(), p1};
    }

    // Runs one goal from start to end and leaves its plans in the lists. The loop stops when slot
    // 0 is empty (kind -1) or the frames run out; running out is no failure by itself, so tests
    // that care check the slot afterwards.
    void RunGoal(int goal, FleeGoalPet& pet, VrelSprite* t1, VrelSprite* t2, int p1 = -1, int frames = 60)
    {
        // The lists are emptied first, so after several calls in one test they hold the plans of
        // the last one only.
        runs.clear();
        params.clear();
        planTargets.clear();
        pet.Goals().SetGoalProcessingFlag(true);
        pet.Goals().AddGoal(GoalToken(goal, 80, t1, t2, p1, -1, -1));
        for (int i = 0; i < frames && pet.Goals().GetGoal(0).kind != -1; ++i) {
            SetFrame(mFrame++);
            pet.Goals().UpdateGoals();
        }
    }

    CursorSprite cursor;
    std::unique_ptr<FleeGoalsFleeRoom> room;
    std::vector<int> runs, params;
    std::vector<VrelSprite*> planTargets;
    std::set<int> failing;
    // The frame number carries on from one RunGoal to the next within a test, so time never runs
    // backwards for a pet that is used twice.
    uint32_t mFrame = 10;
};

// ---- Rolling ----

TEST_F(FleeGoalsTest, APetRollsOnARollingSpotWhenIdleAndAnywhereWhenAskedTo)
{
    // The expected weight is (base + attitude) * factor. With an attitude of 40, a pet that is
    // asked scores (3000 + 40) * 1 = 3040, an idle one with spots (0 + 40) * 2 = 80, and the
    // personality search 40.
    GoalToy ball(300, "ball");
    struct Row {
        const char* what;
        bool spots;
        GoalSearchContext context;
        int event;
        VrelSprite* target1;
        int priority; // 0: not proposed
        int base;
        int factor;
    };
    const Row rows[] = {
        {"asked, no spots", false, eSearchEvent, 54, nullptr, 99, 3000, 1},
        {"asked, spots", true, eSearchEvent, 54, nullptr, 99, 3000, 1},
        {"idle with spots", true, eSearchIdling, -1, nullptr, 75, 0, 2},
        {"personality with spots", true, eSearchPersonality, -1, nullptr, 75, 0, 1},
        {"idle without spots", false, eSearchIdling, -1, nullptr, 0, 0, 0},
        {"another event", true, eSearchEvent, 20, nullptr, 0, 0, 0},
        {"biorhythms", true, eSearchBiorhythm, -1, nullptr, 0, 0, 0},
        {"a target of the caller's", true, eSearchIdling, -1, &ball, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row begins without a scene. Otherwise a row without spots would still find those of
        // the row before it.
        if (room) g_Oberon.RemArea(*room);
        room.reset();
        if (r.spots) EnterRoom({{8, XRect(100, 500, 200, 560)}});
        FleeGoalPet pet;
        const Proposal p = Ask(eGoalRollOnGround, pet, r.target1, nullptr, r.context, r.event);
        // A filter declines by answering weight 0, so nothing else in the proposal is looked at
        // for such a row.
        if (r.priority == 0) {
            EXPECT_EQ(p.weight, 0);
            continue;
        }
        EXPECT_EQ(p.priority, r.priority);
        EXPECT_EQ(p.weight, (r.base + pet.Attitude(100, 100, 0)) * r.factor);
        // Null targets went in, and the filter hands back the empty sprite for both.
        EXPECT_EQ(p.target1, Get_EmptySprite());
        EXPECT_EQ(p.target2, Get_EmptySprite());
    }
    // The mood comes first: event 54 proposes the goal even without spots, yet a pet with
    // okToDoStuff off declines it.
    FleeGoalPet busy;
    busy.okToDoStuff = false;
    EXPECT_EQ(Ask(eGoalRollOnGround, busy, nullptr, nullptr, eSearchEvent, 54).weight, 0);
}

// ---- Running about ----

TEST_F(FleeGoalsTest, ARunTargetMakesABravePetRaceAcrossThePlayArea)
{
    // Courage 50 is the lowest value that races and 49 is already too timid. The two values pin
    // the boundary.
    GoalToy target(300, "run target");
    target.SetAdjValue(eAdjToyz, flee::kRunTarget);
    for (int courage : {50, 49}) {
        SCOPED_TRACE(courage);
        FleeGoalPet pet;
        pet.courage = courage;
        const Proposal p = Ask(eGoalRunAround, pet, &target, nullptr, eSearchEvent, 14);
        if (courage < 50) {
            EXPECT_EQ(p.weight, 0);
            continue;
        }
        EXPECT_EQ(p.priority, 99);
        // The run target itself is not passed on. The goal gets 36 as its first parameter and the
        // empty sprite as its target, and the weight is the mean of two attitudes: 60 and 40 would
        // give 50.
        EXPECT_EQ(p.p1, 36);
        EXPECT_EQ(p.target1, Get_EmptySprite());
        EXPECT_EQ(p.weight, (pet.Attitude(100, 100, 3) + pet.Attitude(100, 100, 0)) / 2);
    }
}

TEST_F(FleeGoalsTest, WithoutARunTargetAPetRacesOnlyInASceneWithRunningBoxes)
{
    FleeGoalPet pet;
    // No scene has been entered yet, so there is no region of kind 4 to run in, and even an idle
    // pet declines.
    EXPECT_EQ(Ask(eGoalRunAround, pet, nullptr, nullptr, eSearchIdling).weight, 0);
    EnterRoom({{4, XRect(100, 500, 600, 600)}});
    Proposal p = Ask(eGoalRunAround, pet, nullptr, nullptr, eSearchIdling);
    EXPECT_EQ(p.priority, 75);
    // Idling counts the attitude twice and the personality search, asked next, counts it once.
    EXPECT_EQ(p.weight, 2 * pet.Attitude(100, 100, 0));
    p = Ask(eGoalRunAround, pet, nullptr, nullptr, eSearchPersonality);
    EXPECT_EQ(p.weight, pet.Attitude(100, 100, 0));
    // Event 14 needs a run target; the running boxes of the scene do not stand in for one.
    EXPECT_EQ(Ask(eGoalRunAround, pet, nullptr, nullptr, eSearchEvent, 14).weight, 0);
}

TEST_F(FleeGoalsTest, ARunThatRanRecentlyIsProposedAgainOnlyOnceInTwenty)
{
    EnterRoom({{4, XRect(100, 500, 600, 600)}});
    FleeGoalPet pet;
    // The goal has to run through once, so that the manager remembers it as recent.
    RunGoal(eGoalRunAround, pet, nullptr, nullptr);
    ASSERT_TRUE(pet.Goals().DidGoalRecently(eGoalRunAround, 180));
    int proposed = 0;
    // No frame passes while asking, so the run stays equally recent for all 2000 tries. One in
    // twenty would be 100 proposals; the limits below are 40 and 160, wide enough for chance.
    for (int i = 0; i < 2000; ++i) proposed += Ask(eGoalRunAround, pet, nullptr, nullptr, eSearchIdling).weight > 0;
    EXPECT_GT(proposed, 2000 * 2 / 100);
    EXPECT_LT(proposed, 2000 * 8 / 100);
}

TEST_F(FleeGoalsTest, TheRunGoalHandsThePlayAreaRunToItsPlan)
{
    FleeGoalPet pet;
    // The 36 that the filter gives for a run target goes in as the goal's first parameter and must
    // come out as the plan's.
    RunGoal(eGoalRunAround, pet, Get_EmptySprite(), nullptr, 36);
    ASSERT_EQ(runs, std::vector<int>{ePlanRunAround});
    EXPECT_EQ(params, std::vector<int>{36});
}

// ---- The flirting run-away and the scare ----

TEST_F(FleeGoalsTest, TwoPetsThatFlirtWithEqualRolesTakeOppositeOnes)
{
    for (int role : {0, 1}) {
        SCOPED_TRACE(role);
        FleeGoalPet pet(1), other(2);
        // The partner's goal is written straight into its slot 0 and marked as running, aimed back
        // at this pet. The partner itself is never updated, so its role cannot change during the
        // test.
        GoalToken& theirs = other.Goals().GetGoal(0);
        theirs = GoalToken(eGoalRunAwayFlirt, 80, Get_EmptySprite(), &pet, role, -1, -1);
        theirs.status = eGoalRunning;
        RunGoal(eGoalRunAwayFlirt, pet, Get_EmptySprite(), &other, role);
        // Stops the test before params[0] is read from an empty list.
        ASSERT_EQ(params.size(), 1u);
        // The pet gives way: with both at 0 it plays 1, and with both at 1 it plays 0.
        EXPECT_EQ(params[0], 1 - role);
    }
    // A new partner with no goal written into its slot, unlike the ones in the loop.
    FleeGoalPet pet(1), other(2);
    RunGoal(eGoalRunAwayFlirt, pet, Get_EmptySprite(), &other, 1);
    EXPECT_EQ(params, std::vector<int>{1}) << "a partner that is not flirting leaves the role as it is";
    RunGoal(eGoalScarePet, pet, Get_EmptySprite(), &other, 1);
    EXPECT_EQ(runs, std::vector<int>{ePlanScarePet});
    EXPECT_EQ(params, std::vector<int>{1});
}

// ---- Fleeing a sprite ----

TEST_F(FleeGoalsTest, ATimidPetFleesARunTargetOnEvent14)
{
    // Courage decides only for a dog: the cat flees at 10 and at 90, the dog at 10 but not at 50.
    GoalToy target(300, "run target");
    target.SetAdjValue(eAdjToyz, flee::kRunTarget);
    // The target needs a place of its own, so that the check on the marker's position below means
    // something.
    target.SetDrawRect(XRect(700, 500, 740, 540));
    struct Row {
        const char* what;
        int kind;
        int courage;
        bool flees;
    };
    const Row rows[] = {
        {"a timid cat", 0, 10, true},
        {"a brave cat", 0, 90, true},
        {"a timid dog", 1, 10, true},
        {"a brave dog", 1, 50, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        FleeGoalPet pet(1, r.kind);
        pet.courage = r.courage;
        const Proposal p = Ask(eGoalRunAwayFromSprite, pet, &target, nullptr, eSearchEvent, 14);
        if (!r.flees) {
            EXPECT_EQ(p.weight, 0);
            continue;
        }
        EXPECT_EQ(p.priority, 99);
        EXPECT_EQ(p.p1, 1);
        EXPECT_EQ(p.weight, 10000) << "no attitude is added for a run target";
        // The pet's utility sprite 0 is moved to the target's draw point and becomes the target in
        // its place.
        EXPECT_EQ(p.target1, pet.GetUtilitySprite(0)) << "the pet's spot marks where the run target is";
        EXPECT_EQ(p.target1->GetDrawPoint(), target.GetDrawPoint());
        EXPECT_EQ(p.target2, Get_EmptySprite());
    }
}

TEST_F(FleeGoalsTest, ARunTargetSeenFromHighUpOnlyMakesThePetGlanceOnEvent13)
{
    GoalToy target(300, "run target");
    target.SetAdjValue(eAdjToyz, flee::kRunTarget);
    // The limit is on the pet's bottom edge, and y grows downwards. At 449 the cat is still too
    // high up and declines; one pixel lower, at 450, it flees with the full 10000.
    for (int bottom : {449, 450}) {
        SCOPED_TRACE(bottom);
        FleeGoalPet cat(1, 0);
        cat.SetDrawRect(XRect(400, bottom - 60, 480, bottom));
        const Proposal p = Ask(eGoalRunAwayFromSprite, cat, &target, nullptr, eSearchEvent, 13);
        EXPECT_EQ(p.weight, bottom < 450 ? 0 : 10000);
    }
    // This dog is below the limit and timid enough, but on event 13 it gets its attitude as weight
    // where the cat gets a flat 10000.
    FleeGoalPet dog(1, 1);
    dog.courage = 10;
    dog.SetDrawRect(XRect(400, 600, 480, 660));
    const Proposal p = Ask(eGoalRunAwayFromSprite, dog, &target, nullptr, eSearchEvent, 13);
    EXPECT_EQ(p.weight, dog.Attitude(0, 50, 3)) << "a dog far down weighs it by its attitude";
    // Event 20 brings no flight even with the same run target given.
    EXPECT_EQ(Ask(eGoalRunAwayFromSprite, dog, &target, nullptr, eSearchEvent, 20).weight, 0);
}

TEST_F(FleeGoalsTest, APetFleesWhatItFearsWhenChased)
{
    GoalToy bear(300, "bear");
    // The chaser goes in as the second target, and the filter must move it to the first.
    FleeGoalPet chaser(2);
    struct Row {
        const char* what;
        int event;
        bool feelOK;
        int courage;
        int strength;
        int weightFactor; // 0: not proposed
        int priority;
    };
    const Row rows[] = {
        {"chased (event 34)", 34, true, 60, 0, 1, 98},
        {"a sprite it dislikes", 34, false, 60, 0, 2, 98},
        {"no event 34 and no run target", 20, false, 60, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        FleeGoalPet pet;
        pet.feelOK = r.feelOK;
        pet.courage = r.courage;
        const Proposal p = Ask(eGoalRunAwayFromSprite, pet, nullptr, &chaser, eSearchEvent, r.event);
        if (r.weightFactor == 0) {
            EXPECT_EQ(p.weight, 0);
            continue;
        }
        EXPECT_EQ(p.target1, &chaser) << "the chaser becomes what the pet flees";
        EXPECT_EQ(p.target2, Get_EmptySprite());
        EXPECT_EQ(p.priority, r.priority);
        // With attitudes of 40 and 30 the sum is 40 + 30 / 3 = 50. A pet that does not feel OK
        // doubles that to 100.
        EXPECT_EQ(p.weight,
                  r.weightFactor * (pet.Attitude(0, 50, 3) + pet.Attitude(0, 100, &chaser) / 3));
    }
    FleeGoalPet pet;
    EXPECT_EQ(Ask(eGoalRunAwayFromSprite, pet, nullptr, nullptr, eSearchEvent, 34).weight, 0) << "nothing to flee";
    // Event 34 counts only in a search made for an event, not in an idle one.
    EXPECT_EQ(Ask(eGoalRunAwayFromSprite, pet, nullptr, &chaser, eSearchIdling, 34).weight, 0);
}

TEST_F(FleeGoalsTest, AFailedFlightIsTriedFourTimesAtMostAndNotAtAllFromABoxedSprite)
{
    GoalToy bear(300, "bear");
    // Both ways of fleeing are made to fail, so whichever the goal picks, it has to decide whether
    // to try again.
    failing = {ePlanRunAwayFromSprite, ePlanHideBehindSprite};
    FleeGoalPet pet;
    RunGoal(eGoalRunAwayFromSprite, pet, &bear, Get_EmptySprite(), 0);
    EXPECT_EQ(runs.size(), size_t(flee::kMostFlights));
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);

    // With inContainer set, the first failure already ends the goal. The same pet can be used
    // again because its slot 0 was just seen to be empty.
    pet.inContainer = true;
    RunGoal(eGoalRunAwayFromSprite, pet, &bear, Get_EmptySprite(), 0);
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);

    pet.inContainer = false;
    failing.clear();
    RunGoal(eGoalRunAwayFromSprite, pet, &pet, Get_EmptySprite(), 0);
    // A recorder notes a plan before it reports the outcome, so an empty list means that no plan
    // was started.
    EXPECT_TRUE(runs.empty()) << "a pet does not flee itself";
}

// ---- Claws ----

TEST_F(FleeGoalsTest, OnlyACatWithAScratchingSpotOrToySharpensItsClaws)
{
    GoalToy post(300, "post");
    // Size 100 is enough for scratching. The ball further down has 99 and is refused even when it
    // is handed to the filter.
    post.SetAdjValue(eAdjSize, 100);
    FleeGoalPet dog(1, 1), cat(2, 0);
    dog.sharpenable = &post;
    // The dog has a toy and is the wrong kind; the cat after it is the right kind and has neither
    // toy nor spot. Each lacks just one condition.
    EXPECT_EQ(Ask(eGoalSharpenClawsOnSprite, dog, nullptr, nullptr, eSearchIdling).weight, 0);
    EXPECT_EQ(Ask(eGoalSharpenClawsOnSprite, cat, nullptr, nullptr, eSearchIdling).weight, 0);
    cat.sharpenable = &post;
    Proposal p = Ask(eGoalSharpenClawsOnSprite, cat, nullptr, nullptr, eSearchIdling);
    EXPECT_EQ(p.target1, &post);
    EXPECT_EQ(p.priority, 75);
    // Each attitude is divided by 3 on its own, so both round down before they are added. With 60
    // and 45 this gives 20 + 15 + 50 = 85, and the halved weight is 42.
    const int full = cat.Attitude(100, 100, 9) / 3 + cat.Attitude(100, 100, &post) / 3 + 50;
    EXPECT_EQ(p.weight, full);
    p = Ask(eGoalSharpenClawsOnSprite, cat, nullptr, &cursor, eSearchEvent, 3);
    EXPECT_EQ(p.weight, full / 2) << "the hand on the cat halves it";
    EXPECT_EQ(p.priority, 25);
    EXPECT_EQ(Ask(eGoalSharpenClawsOnSprite, cat, nullptr, nullptr, eSearchPersonality).weight, 0);
    GoalToy ball(301, "ball");
    ball.SetAdjValue(eAdjSize, 99);
    EXPECT_EQ(Ask(eGoalSharpenClawsOnSprite, cat, &ball, nullptr, eSearchEvent, 3).weight, 0);
}

TEST_F(FleeGoalsTest, WithBothAToyAndSpotsTheSpotIsChosenFortyTimesInAHundred)
{
    // Two spots are laid out, so that the test can accept either of them as the chosen one.
    EnterRoom({{9, XRect(100, 450, 140, 470)}, {9, XRect(800, 450, 840, 470)}});
    GoalToy post(300, "post");
    post.SetAdjValue(eAdjSize, 100);
    FleeGoalPet cat(2, 0);
    cat.sharpenable = &post;
    int spots = 0;
    for (int i = 0; i < 2000; ++i) {
        const Proposal p = Ask(eGoalSharpenClawsOnSprite, cat, nullptr, nullptr, eSearchIdling);
        // A proposal aimed at the post is left out of the count; one aimed at the pet's utility
        // sprite means a spot was chosen.
        if (p.target1 != cat.GetUtilitySprite(0)) continue;
        ++spots;
        const XPoint at = p.target1->GetDrawPoint();
        // The marker stands on the top left corner of one of the two regions.
        EXPECT_TRUE(at == XPoint(100, 450) || at == XPoint(800, 450));
        // A spot has no attitude of its own, so the toy's third is missing from the weight.
        EXPECT_EQ(p.weight, cat.Attitude(100, 100, 9) / 3 + 50);
    }
    // Forty in a hundred would be 800 of the 2000 tries; 700 and 900 are the limits.
    EXPECT_GT(spots, 2000 * 35 / 100);
    EXPECT_LT(spots, 2000 * 45 / 100);
    // With no toy to choose, the spot is taken without a draw.
    cat.sharpenable = nullptr;
    EXPECT_EQ(Ask(eGoalSharpenClawsOnSprite, cat, nullptr, nullptr, eSearchIdling).target1, cat.GetUtilitySprite(0));
}

// ---- Riding ----

TEST_F(FleeGoalsTest, AMovingRideableToyIsWantedFourTimesAsMuch)
{
    GoalToy car(300, "car"), other(301, "other");
    car.SetAdjValue(eAdjRideable, 100);
    struct Row {
        const char* what;
        int speed;
        VrelSprite* target2;
        int quarters; // of the base score; 0: not proposed
    };
    // A base score of 50 becomes 50 * 16 / 4 = 200 for a moving car and 50 * 8 / 4 = 100 for a
    // standing one. The hand on the pet halves the moving car's 200 to 100, and a second target
    // other than the hand rules the ride out.
    const Row rows[] = {
        {"moving", 3, nullptr, 16},
        {"standing", 0, nullptr, 8},
        {"moving, the hand on the pet", 3, &cursor, 8},
        {"another second target", 3, &other, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        FleeGoalPet pet;
        pet.speed = r.speed;
        const Proposal p = Ask(eGoalRideOnSprite, pet, &car, r.target2, eSearchEvent, 20);
        if (r.quarters == 0) {
            EXPECT_EQ(p.weight, 0);
            continue;
        }
        const int base = pet.Attitude(100, 100, &car) / 3 + (pet.Attitude(100, 100, 5) + pet.Attitude(100, 100, 0)) / 2;
        EXPECT_EQ(p.weight, base * r.quarters / 4);
        EXPECT_EQ(p.priority, 75);
        EXPECT_EQ(p.target2, Get_EmptySprite());
    }
    GoalToy kite(302, "kite");
    kite.SetAdjValue(eAdjRideable, 60);
    FleeGoalPet pet;
    EXPECT_EQ(Ask(eGoalRideOnSprite, pet, &kite, nullptr, eSearchEvent, 20).weight, 0) << "a given toy must be fully rideable";
    // The same kite is accepted once the pet finds it by itself, so the demand for 100 applies to
    // a toy passed in by the caller.
    pet.rideable = &kite;
    const Proposal p = Ask(eGoalRideOnSprite, pet, nullptr, nullptr, eSearchEvent, 3);
    EXPECT_EQ(p.target1, &kite);
    EXPECT_EQ(p.priority, 25);
}

TEST_F(FleeGoalsTest, AFailedRideTurnsIntoASwatHalfTheTimeAndAFailedSwatEndsTheGoal)
{
    GoalToy car(300, "car");
    // Both plans fail, so a run ends only through the goal's own decisions.
    failing = {ePlanRideOnSprite, ePlanSwatSprite};
    int swats = 0;
    for (int seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(seed);
        // Fixed seeds give the same forty runs each time, so the share of swats cannot vary
        // between test runs.
        platform::GlobalRandom().Seed(uint32_t(seed));
        FleeGoalPet pet;
        RunGoal(eGoalRideOnSprite, pet, &car, Get_EmptySprite(), -1, 400);
        EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1) << "the goal ends";
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs[0], ePlanRideOnSprite);
        // Each failed ride either tries again or swats, and the swat is last.
        for (size_t i = 0; i + 1 < runs.size(); ++i) EXPECT_EQ(runs[i], ePlanRideOnSprite);
        EXPECT_EQ(runs.back(), ePlanSwatSprite);
        // Exactly two plans means that the first failed ride led straight to the swat; a longer
        // list holds repeated rides.
        swats += runs.size() == 2;
    }
    // Half of forty is 20, and the limits are 12 and 28, both excluded.
    EXPECT_GT(swats, 40 * 30 / 100) << "half the failed first rides swat at once";
    EXPECT_LT(swats, 40 * 70 / 100);

    // Both plans still fail here. The toy now has a holder, so the failed ride is followed neither
    // by a swat nor by another ride.
    FleeGoalPet pet;
    pet.holder = &cursor;
    RunGoal(eGoalRideOnSprite, pet, &car, Get_EmptySprite(), -1, 100);
    EXPECT_EQ(runs, std::vector<int>{ePlanRideOnSprite}) << "a toy somebody holds is not swatted";
}

} // namespace
} // namespace behaviourtest
