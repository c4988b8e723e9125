// The per-frame handlers: blinking, age and fatness, the user's tug, catnip and over-discipline.
#include "PerceptionTestSupport.h"

#include "Kovi/toys/Sprite_Case.h"
#include "Platform/Random.h"

#include <functional>
#include <set>

namespace perceptiontest {
namespace {

using HandlersTest = PerceptionTest;

TEST_F(HandlersTest, ABlinkShutsTheEyesForTwoOrThreeFramesAndRestoresTheEyelids)
{
    // Collects the lengths over 20 seeds; the final comparison needs both 2 and 3 to turn up and
    // nothing else.
    std::set<int> lengths;
    for (int seed = 1; seed <= 20; ++seed) {
        platform::GlobalRandom().Seed(seed);
        OurPet& cat = Pet(true, int16_t(300 + seed));
        BallState& ball = cat.GetNextBallState();
        // The value 37 differs from the 100 of a shut eye, so the later check can tell a restored
        // lid from one merely opened to some default.
        ball.lid[0] = ball.lid[1] = 37;
        cat.HandleBlinking();
        ASSERT_TRUE(cat.Perception().eyesClosed);
        EXPECT_EQ(ball.lid[0], 100);
        EXPECT_EQ(ball.lid[1], 100);
        // Counts the calls from the one that shut the eyes to the one that opened them. If calls 2
        // and 3 keep them shut and call 4 opens them, the count is 4 and the recorded length is 2.
        int shut = 1;
        // The limit of 10 ends the loop if the eyes never open; the length would then not be 2 or
        // 3 and the test would fail.
        while (cat.Perception().eyesClosed && shut < 10) {
            cat.HandleBlinking();
            ++shut;
        }
        // The frames strictly between the one that shut the eyes and the one that opened them.
        lengths.insert(shut - 2);
        EXPECT_EQ(ball.lid[0], 37);
        EXPECT_EQ(ball.lid[1], 37);
        // The wait for the next blink, set when the eyes open, covers a span of 100 values from 30
        // to 129.
        EXPECT_GE(cat.Perception().blinkCountdown, 30);
        EXPECT_LE(cat.Perception().blinkCountdown, 129);
    }
    EXPECT_EQ(lengths, (std::set<int>{2, 3}));
}

TEST_F(HandlersTest, AgeRisesBySixAfterAnAgeStepOfFramesWithOneBodyRefresh)
{
    OurPet& dog = Pet(false);
    dog.HandleBiorhythms();
    EXPECT_EQ(dog.bodyRefreshes, 0) << "the first look only remembers the age";
    // Starts three frames short of a full step. Two calls leave the age at 60; the third completes
    // the step, adds 6 and sets the counter back to 0.
    dog.Perception().bioFrames = 1209600 - 3;
    for (int i = 0; i < 2; ++i) dog.HandleBiorhythms();
    EXPECT_EQ(GetPetBiorhythm(dog, eBioAge), 60);
    dog.HandleBiorhythms();
    EXPECT_EQ(GetPetBiorhythm(dog, eBioAge), 66);
    EXPECT_EQ(dog.Perception().bioFrames, 0);
    // Further calls with an unchanged age must not refresh the body again, so the total stays at
    // one.
    for (int i = 0; i < 5; ++i) dog.HandleBiorhythms();
    EXPECT_EQ(dog.bodyRefreshes, 1);
}

TEST_F(HandlersTest, FatnessFollowsFullnessAroundTheMetabolismThresholds)
{
    // Metabolism 50: the upper threshold is 75, the lower 20.
    struct Case {
        // Between the thresholds the result is a flat 50. Below 20 it falls in proportion, 10
        // giving 50 * 10 / 20 = 25. Above 75 it climbs to 100, 87 giving 50 + 50 * 12 / 25 = 74.
        int fullness, fatness;
    } cases[] = {{0, 0}, {10, 25}, {20, 50}, {50, 50}, {75, 50}, {87, 74}, {100, 100}};
    OurPet& cat = Pet(true);
    for (const Case& c : cases) {
        // The input is written to the eBioFatness biorhythm and the result is read from the
        // perception data. One cat serves for all rows because the result follows from the current
        // input, not from the previous result.
        cat.record.biorhythms[eBioFatness].SetVal(c.fullness);
        cat.HandleBiorhythms();
        EXPECT_EQ(cat.Perception().fatness, c.fatness) << "fullness " << c.fullness;
    }
}

TEST_F(HandlersTest, TheUsersTugStartsATugOfWarOnlyWithAWillingDog)
{
    struct Case {
        const char* name;
        bool cat, inBasket;
        int independence;
        bool tug;
    } cases[] = {
        {"dog", false, false, 100, true},
        {"cat", true, false, 100, false},
        {"dog in a basket", false, true, 100, false},
    };
    class Basket : public VrelSprite {
    public:
        bool IsBasketLike() override { return true; }
    };
    int16_t id = 300;
    // The newest entry of the button history stands for a button held now; without it no tug would
    // be considered.
    Get_ShlGlobals()->mLeftButtonHistory[0] = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OurPet& pet = Pet(c.cat, id++);
        pet.traits[eTraitIndependence] = c.independence;
        VrelSprite& rope = Thing(id++, {}, {505, 505});
        pet.held = pet.inMouth = &rope;
        auto basket = std::make_unique<Basket>();
        if (c.inBasket) {
            // The pet leaves the area before it enters the basket, so that it is never listed in
            // two hosts.
            area->RemVrel(pet);
            basket->AddVrel(pet, -1);
        }
        pet.HandleUserTugging();
        // The test for an empty list comes first because back() on an empty vector is undefined; a
        // pet that refuses may have entered no state.
        EXPECT_EQ(!pet.states.empty() && pet.states.back() == eStateTuggee, c.tug);
        EXPECT_EQ(pet.Perception().userTugging, c.tug);
        if (c.tug) {
            EXPECT_EQ(pet.Perception().target.get(), cursor);
            EXPECT_EQ(pet.resets.back(), eResetSoft);
        } else {
            EXPECT_EQ(pet.sounds, std::vector<int>{9});
            EXPECT_EQ(pet.detaches, std::vector<int>{-1});
        }
        // The basket is destroyed at the end of this pass while the pet lives on, so the pet has
        // to be taken out and returned to the area first.
        if (c.inBasket) {
            basket->RemVrel(pet);
            area->AddVrel(pet, -1);
        }
    }
    // Stubbornness comes with low independence and low naughtiness: such a dog often lets the hand have the toy
    // instead of pulling (a fully independent dog never does, above).
    std::set<bool> tugged;
    // Whether such a dog pulls is a matter of chance, so 30 seeds are tried and both outcomes must
    // appear at least once.
    for (int seed = 1; seed <= 30; ++seed) {
        platform::GlobalRandom().Seed(seed);
        OurPet& dog = Pet(false, id++);
        dog.traits[eTraitIndependence] = 0;
        dog.traits[eTraitNaughtiness] = 0;
        VrelSprite& rope = Thing(id++, {}, {505, 505});
        dog.held = dog.inMouth = &rope;
        dog.HandleUserTugging();
        tugged.insert(dog.Perception().userTugging);
        if (!dog.Perception().userTugging) {
            EXPECT_EQ(dog.sounds, std::vector<int>{9});
        }
    }
    EXPECT_EQ(tugged, (std::set<bool>{false, true}));

    // Nothing without the button held or with the hand off the toy; a running tug ends under a top goal.
    OurPet& dog = Pet(false, id++);
    dog.traits[eTraitIndependence] = 100;
    // The button still counts as held from above; what prevents the tug is the place of the rope,
    // (100, 100) instead of (505, 505).
    VrelSprite& rope = Thing(id++, {}, {100, 100});
    dog.held = dog.inMouth = &rope;
    dog.HandleUserTugging();
    EXPECT_FALSE(dog.Perception().userTugging);
    EXPECT_TRUE(dog.sounds.empty());
    // The running tug is set by hand, so the single clean-up counted below can only come from the
    // handler ending it under the goal at 100.
    dog.Perception().userTugging = true;
    dog.goals->passOn = true;
    dog.goals->SetGoalProcessing(false);
    dog.goals->AddGoal(GoalToken(eGoalSprayed, 100, Get_EmptySprite(), Get_EmptySprite(), 473, 1, -1));
    dog.HandleUserTugging();
    EXPECT_EQ(dog.tugCleanUps, 1);
}

TEST_F(HandlersTest, CatnipActsOnTheAttitudesPickedState)
{
    // Energy starts at 80 in each row, so 80 at the end means untouched; state 2 takes it to 0 and
    // state 3 to 25. State 1 appears twice to show that the quiet form asks for no goal.
    struct Case {
        int state;
        bool quiet;
        std::vector<int> goals;
        int energy;
    } cases[] = {
        {2, false, {eGoalSleep}, 0},       {3, false, {eGoalEmotional}, 25}, {4, false, {eGoalNaughty}, 80},
        {6, true, {eGoalInsanity}, 80},    {1, false, {eGoalEmotional}, 80}, {1, true, {}, 80},
        {5, false, {eGoalEmotional}, 80},
    };
    int16_t id = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << (c.quiet ? " quiet" : ""));
        OurPet& cat = Pet(true, id++);
        cat.record.biorhythms[eBioEnergy].SetVal(80);
        // The state is fixed here so that each row tests one known reaction.
        cat.attitudeState = c.state;
        cat.HandleCatnipped(c.quiet);
        EXPECT_EQ(cat.goals->Goals(), c.goals);
        EXPECT_EQ(GetPetBiorhythm(cat, eBioEnergy), c.energy);
        if (c.state == 2) {
            EXPECT_EQ(cat.goals->requests[0].priority, 99);
            EXPECT_EQ(std::vector<int>(cat.goals->requests[0].values, cat.goals->requests[0].values + 3),
                      (std::vector<int>{1, 1, 0}));
        }
        if (c.state == 1) {
            EXPECT_TRUE(cat.Perception().blinkSound);
        }
        // The episode goes into the medical history in every row, including the quiet one that
        // leads to no goal.
        EXPECT_GE(cat.record.vetHistory->FindDiagnosticInfo(0x4341544E), 0);
    }
}

TEST_F(HandlersTest, OverDisciplineIsReportedAsAnEventToThePetItself)
{
    OurPet& dog = Pet(false);
    dog.Perception().overDisciplined = true;
    // This step only clears the flag and reports an event; the goal arises when HandleEvents runs
    // after it, so the order of the two calls matters.
    dog.HandleMiscEnvironment();
    EXPECT_FALSE(dog.Perception().overDisciplined);
    dog.HandleEvents();
    EXPECT_EQ(dog.goals->Goals(), std::vector<int>{eGoalEmotional});
    EXPECT_EQ(dog.goals->requests[0].values[0], 503);
}

TEST_F(HandlersTest, APawPushingUpUnderTheCaseMovesItOneStepAndDrawsThePetInFront)
{
    // The case stands on the shelf of the scene; its bottom edge is at 200.
    Sprite_Case& shelf = MakeSprite<Sprite_Case>("Case", 350, XRect(400, 100, 500, 200));
    g_Case = &shelf;
    area->AddVrel(shelf, -1);
    Get_ShlGlobals()->mFrameCount = 1;
    struct Case {
        const char* name;
        int state;
        XPoint moved;
    } cases[] = {
        {"standing", eStateMetascript, {1, -1}},
        {"held", eStateHeld, {0, 0}},
    };
    int16_t id = 351;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous row may have moved the case, and the offsets below are measured from (400,
        // 100), so it is put back first.
        shelf.SetDrawRect(XRect(400, 100, 500, 200));
        OurPet& cat = Pet(true, id++);
        cat.SetCaseable(true);
        cat.NewState(c.state);
        // From (450, 203) to (452, 201) the paw moves by (2, -2). The push is limited to one step
        // in each direction, so the case moves by (1, -1).
        cat.Perception().lastHandBorder = XPoint(450, 203);
        cat.paw = XPoint(452, 201);
        cat.HandleCaseZSort();
        EXPECT_EQ(XPoint(shelf.GetDrawRect().left - 400, shelf.GetDrawRect().top - 100), c.moved);
        // The paw's position is remembered even when the pet is held and nothing moves, so the
        // next frame measures from the current place.
        EXPECT_EQ(cat.Perception().lastHandBorder, XPoint(452, 201));
        if (c.moved != XPoint(0, 0)) {
            EXPECT_EQ(cat.Perception().lastCasePush, c.moved) << "a push grows by at most one a frame";
            EXPECT_EQ(cat.GetTarget(), &shelf);
            EXPECT_EQ(cat.GetTargetRelation(), 3) << "pushing from below, the pet is in front";
        } else {
            EXPECT_EQ(cat.GetTarget(), nullptr);
        }
    }
    // The case leaves the area and the global pointer is cleared, so that no later test finds this
    // sprite through g_Case.
    area->RemVrel(shelf);
    g_Case = nullptr;
}

TEST_F(HandlersTest, TheHandOnAStrokedBallStartsPettingUnlessSomethingWeightierRuns)
{
    class Basket : public VrelSprite {
    public:
        bool IsBasketLike() override { return true; }
    };
    // One basket serves all rows and is captured by reference in the last one; it is declared
    // before the table so that it exists when the lambda runs.
    Basket basket;
    struct Case {
        const char* name;
        std::function<void(OurPet&)> setUp;
        bool started;
        std::vector<int> resets;
    } cases[] = {
        {"stroked", {}, true, {eResetSoft}},
        {"nothing stroked", [](OurPet& p) { p.strokedBall = -1; }, false, {}},
        {"goal processing off", [](OurPet& p) { p.goals->SetGoalProcessing(false); }, false, {}},
        {"under a top goal",
         [](OurPet& p) {
             p.goals->passOn = true;
             p.goals->AddGoal(GoalToken(eGoalSprayed, 100, Get_EmptySprite(), Get_EmptySprite(), 473, 1, -1));
             p.goals->holdPlans = true;
             p.goals->SetGoalProcessing(true);
         },
         false, {}},
        {"on a ledge", [](OurPet& p) { p.NewState(eStateBeOnLedge); }, false, {}},
        {"in a basket",
         [&](OurPet& p) {
             area->RemVrel(p);
             basket.AddVrel(p, -1);
         },
         false, {eResetFinish}},
    };
    int16_t id = 360;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OurPet& cat = Pet(true, id++);
        cat.strokedBall = 5;
        cat.goals->SetGoalProcessing(false);
        if (c.setUp) c.setUp(cat);
        // Goal processing is switched on for every row except the one picked out by its name, so
        // renaming that row would change what it tests. The std::string makes this a comparison of
        // text and not of pointers.
        if (c.name != std::string("goal processing off") && !cat.goals->GetGoalProcessing())
            cat.goals->SetGoalProcessing(true);
        // The preparation, such as entering a state, may have logged resets of its own; only those
        // caused by the petting handler are to be compared.
        cat.resets.clear();
        cat.HandlePetting();
        EXPECT_EQ(cat.rewarded, c.started ? 1 : 0);
        EXPECT_EQ(cat.regionSwitches, c.started ? 1 : 0);
        EXPECT_EQ(cat.played, c.started ? 1 : 0);
        EXPECT_EQ(cat.resets, c.resets);
        // The flag goes with the finishing reset, which only the basket row expects: there the
        // petting does not start, but the pet is reset.
        EXPECT_EQ(cat.Perception().pettingReset, c.resets == std::vector<int>{eResetFinish});
        // The basket ends with this function, so the cat is taken out rather than left with a host
        // that no longer exists.
        if (cat.GetInHost() == &basket) basket.RemVrel(cat);
    }
}

} // namespace
} // namespace perceptiontest
