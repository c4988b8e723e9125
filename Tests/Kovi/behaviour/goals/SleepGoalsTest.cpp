// The sleep goals: when a tired pet wants to sleep and where (the filter), how one token carries it from settling
// through its sleep cycles to waking, and a parent putting its newborn to bed. Plans are stood in for by
// recorders that end as told.
#include "../PlanHarness.h"

#include "Kovi/behaviour/goals/AcquireObject.h"
#include "Kovi/behaviour/goals/SleepGoals.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/Area.h"

#include <set>

namespace behaviourtest {
namespace {

// The sleep goals are tested here at three depths. Ask calls a goal's filter directly and returns
// the proposal; After hands one plan result to a lone token and returns the stage it moves to,
// which lets random steps be counted over hundreds of tries; RunGoal sends a token through the
// goal manager and lists the plans run. The pet's feelings, containers, load and traits are plain
// fields that the tests set. The sleep's stage lives in the token, so a test can start it at any
// point.
class SleepyPet : public GoalPet {
public:
    explicit SleepyPet(int16_t id = 7) : GoalPet(id)
    {
        InitPetSprite_SetUtilitySprites();
        record.biorhythms[KoviInfoPOD::kAge].SetVal(40);
        // Energy 50 is neither tired, which starts below 30, nor rested, so a test that cares
        // about energy sets its own.
        Energy(50);
    }
    void Energy(int energy) { PetSprite::SetPetBiorhythm3(this, eBioEnergy, energy); }
    // The same adjective separates the species here: 1 for a dog, 0 for a cat.
    void Dog(bool dog) { SetAdjValue(eAdjChrz, dog ? 1 : 0); }
    bool GetIsNewborn() const override { return false; }
    bool GetIsInfant() const override { return false; }
    bool GetIsDependent() const override { return dependent; }
    // This and the stubs below answer the same whatever sprite is asked about, so one flag speaks
    // for the only bed or toy in a test.
    bool IFeelOKAbout(VrelSprite*) override { return feelOK; }
    bool IFeelFinickyAbout(VrelSprite*) override { return finicky; }
    bool IsSpriteInStrongContainer1(VrelSprite*) const override { return strongBox; }
    bool IsSpriteInContainer1(VrelSprite*) const override { return inBox; }
    VrelSprite* GetWhatThisSpriteIsHolding1(VrelSprite*) const override { return holding; }
    void DetachSprites(int, int) override
    {
        ++detached;
        // Letting go really empties the pet's hold, so a test that reuses the pet must set the
        // held sprite again.
        holding = nullptr;
    }
    void EyesNormal() override { ++eyesNormal; }
    PetSprite* GetPetIAmCarrying() const override { return carrying; }
    // Every trait maps onto the first end of its range, except the one the test sets.
    int MapTraitToRange(BehaviorTrait trait, int a, int) const override
    {
        return trait == 0 && mapped >= 0 ? mapped : a;
    }
    int GetTraitValue2(const CharacterSprite*, BehaviorTrait trait) const override
    {
        // Trait 1 is the sleepwalking trait the tests vary; the others sit at a neutral 50.
        return trait == 1 ? sleepwalker : 50;
    }

    bool dependent = false;
    bool feelOK = true;
    bool finicky = false;
    bool strongBox = false;
    bool inBox = false;
    // Negative means not set. Zero cannot serve for that, because it is a real setting: the bed
    // draw is then never won.
    int mapped = -1;
    int sleepwalker = 0;
    int detached = 0;
    int eyesNormal = 0;
    VrelSprite* holding = nullptr;
    PetSprite* carrying = nullptr;
};

class SleepGoalsBed : public GoalToy {
public:
    // The default of 80 passes as a bed in both size and softness; the tests use 74 in either one
    // to fail it.
    explicit SleepGoalsBed(int size = 80, int soft = 80) : GoalToy(300, "bed")
    {
        SetAdjValue(eAdjSize, size);
        SetAdjValue(eAdjSoft, soft);
    }
};

class SleepGoalsMouse : public GoalToy {
public:
    SleepGoalsMouse() : GoalToy(301, "mouse") {}
    bool GetIsMice() const override { return true; }
};

struct SleepPlanRun {
    int plan;
    int p1, p2, p3;
    bool operator==(const SleepPlanRun& o) const { return plan == o.plan && p1 == o.p1 && p2 == o.p2 && p3 == o.p3; }
};

std::ostream& operator<<(std::ostream& out, const SleepPlanRun& r)
{
    return out << "plan " << r.plan << " (" << r.p1 << ", " << r.p2 << ", " << r.p3 << ")";
}

class SleepGoalTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        for (int plan : {ePlanMetascript, ePlanSleepOnSprite, ePlanGoToSprite, ePlanSwatSprite, ePlanCarryPet,
                         ePlanPutToBed})
            InstallPlan(plan, [this](CharacterSprite& character, PlanToken& token) {
                // Records three parameters, because the sleep goals' runs are told apart by all of
                // them.
                runs.push_back({token.kind, token.parameters[0], token.parameters[1], token.parameters[2]});
                GoalManager* goals = dynamic_cast<PetSprite&>(character).GetGoalManager();
                if (failing.count(token.kind)) goals->PlanFailure();
                else goals->PlanSuccess();
            });
    }

    struct Proposal {
        int weight;
        int priority;
        int parameter1;
        VrelSprite* target1;
    };
    // Calls the filter without queuing anything, so the pet's goals are unchanged and the same
    // question can be put again.
    Proposal Ask(int goal, SleepyPet& pet, VrelSprite* target, GoalSearchContext context = eSearchBiorhythm,
                 int event = 0)
    {
        Goal& g = *SBehaviorRegistry::GetGoal(goal);
        int priority = 0, p1 = -1, p2 = -1, p3 = -1;
        // The filter may replace this target, as it does for a mouse, so the answer is read back
        // from the pointer and not from the argument.
        XTSmartPtr<VrelSprite> t1 = target, t2;
        const int weight = g.Filter(pet, context, EventName(event), priority, t1, t2, p1, p2, p3);
        return {weight, priority, p1, t1.get()};
    }

    // Runs the goal until it ends (or the frames run out); answers the plans it ran.
    std::vector<SleepPlanRun> RunGoal(SleepyPet& pet, const GoalToken& token, int frames = 200)
    {
        runs.clear();
        pet.Goals().SetGoalProcessingFlag(true);
        // The clock is set before the goal is queued, and the first update falls on the following
        // frame.
        SetFrame(mFrame);
        pet.Goals().AddGoal(token);
        RunFrames({&pet}, commands, frames, mFrame + 1, [&pet] { return pet.Goals().GetGoal(0).kind == -1; });
        mFrame += uint32_t(frames) + 2;
        return runs;
    }

    // One plan result handed to a lone token's Execute: the stage it leaves.
    int After(SleepyPet& pet, GoalToken& token, GoalStatus result)
    {
        // Plays the part of a finished plan: the goal's next Execute reads this status to decide
        // the stage.
        token.status = result;
        SBehaviorRegistry::GetGoal(eGoalSleep)->Execute(pet, token);
        // StageOf gives a reference into the token, so the same call serves to set a stage before
        // and to read it after.
        return GoalSleep::StageOf(token);
    }

    ScriptedCommands commands;
    std::vector<SleepPlanRun> runs;
    std::set<int> failing;
    uint32_t mFrame = 1;
};

// ---- The sleep filter ----

TEST_F(SleepGoalTest, TirednessABedAndThePartnerDecideWhetherAndHowUrgentlyThePetSleeps)
{
    struct Case {
        const char* what;
        int energy;
        bool bed;
        // The finicky, strong-box and disliked cases all have an exhausted pet, which would sleep
        // on the floor if no bed were offered. An unsuitable bed thus blocks the proposal and does
        // not fall back to the floor.
        int bedSize, bedSoft;
        bool finicky, strongBox, feelOK;
        int mapped; // the trait-0 bound of the bed draw (100: always, 0: never)
        GoalSearchContext context;
        int event;
        int priority; // 0: not proposed
        int parameter1;
    } const cases[] = {
        {"exhausted, no bed", 9, false, 0, 0, false, false, true, 100, eSearchBiorhythm, 0, 99, 1},
        {"tired, no bed", 10, false, 0, 0, false, false, true, 100, eSearchBiorhythm, 0, 75, 0},
        {"tired at 29", 29, false, 0, 0, false, false, true, 100, eSearchBiorhythm, 0, 75, 0},
        {"drowsy with a bed, below 40", 35, true, 80, 80, false, false, true, 100, eSearchBiorhythm, 0, 75, 1},
        {"drowsy with a bed, 40 or more", 60, true, 80, 80, false, false, true, 100, eSearchBiorhythm, 0, 75, 0},
        {"drowsy with a bed, on an ordinary event", 60, true, 80, 80, false, false, true, 100, eSearchEvent, 3,
         25, 0},
        {"drowsy with a bed, on event 20", 60, true, 80, 80, false, false, true, 100, eSearchEvent, 20, 75, 0},
        {"drowsy with a bed that loses the draw", 60, true, 80, 80, false, false, true, 0, eSearchBiorhythm, 0, 0,
         0},
        {"drowsy with a small bed", 60, true, 74, 80, false, false, true, 100, eSearchBiorhythm, 0, 0, 0},
        {"drowsy with a hard bed", 60, true, 80, 74, false, false, true, 100, eSearchBiorhythm, 0, 0, 0},
        {"drowsy without a bed", 50, false, 0, 0, false, false, true, 100, eSearchBiorhythm, 0, 0, 0},
        {"awake at 80, with a bed", 80, true, 80, 80, false, false, true, 100, eSearchBiorhythm, 0, 0, 0},
        {"a finicky bed", 9, true, 80, 80, true, false, true, 100, eSearchBiorhythm, 0, 0, 0},
        {"a bed shut in a strong box", 9, true, 80, 80, false, true, true, 100, eSearchBiorhythm, 0, 0, 0},
        {"a bed the pet does not like", 9, true, 80, 80, false, false, false, 100, eSearchBiorhythm, 0, 0, 0},
        {"exhausted, but in the idle search", 9, false, 0, 0, false, false, true, 100, eSearchIdling, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SleepyPet pet;
        // The energy bands meet at 10, 30 and 80. Exhausted (9) and tired (10 and 29) pets need no
        // bed, drowsy ones (35 to 60) need a good bed and a won draw, and at 80 even a bed is not
        // enough.
        pet.Energy(c.energy);
        pet.finicky = c.finicky;
        pet.strongBox = c.strongBox;
        pet.feelOK = c.feelOK;
        pet.mapped = c.mapped;
        SleepGoalsBed bed(c.bedSize, c.bedSoft);
        const Proposal p = Ask(eGoalSleep, pet, c.bed ? &bed : nullptr, c.context, c.event);
        // With a weight of 0 there is no proposal, so the priority and target that were passed in
        // mean nothing and are not compared.
        if (c.priority == 0) {
            EXPECT_EQ(p.weight, 0);
            continue;
        }
        // A third of the pet's liking for the bed is added to the weight; without a bed nothing
        // is.
        const int attitude = c.bed ? pet.GetPersonality()->MatchAttitude(DataValue(100, 100), &bed) / 3 : 0;
        // With no bed, energy 9 gives (25 + 0) * 10 = 250 and energy 10 gives 25. From 30 up the
        // base comes from the pet's personality, not from the fixed 25.
        const int expected = c.energy < 10   ? (25 + attitude) * 10
                             : c.energy < 30 ? 25 + attitude
                                             : pet.GetPersonality()->MatchAttitude(DataValue(0, 100), 0) + attitude;
        EXPECT_EQ(p.weight, expected);
        EXPECT_EQ(p.priority, c.priority);
        EXPECT_EQ(p.parameter1, c.parameter1);
        // A floor sleep names the empty sprite as its target, not null.
        EXPECT_EQ(p.target1, c.bed ? static_cast<VrelSprite*>(&bed) : Get_EmptySprite());
    }
    SleepyPet exhausted;
    exhausted.Energy(9);
    // States the number outright, so the formula in the loop is also held to a fixed value.
    EXPECT_EQ(Ask(eGoalSleep, exhausted, nullptr).weight, 250);
}

TEST_F(SleepGoalTest, ATiredPetShownAMouseSleepsWhereItIsNotOnTheMouse)
{
    // One energy from each band that sleeps without a bed: 5 is exhausted and 20 is tired.
    for (const int energy : {5, 20}) {
        SCOPED_TRACE(energy);
        SleepGoalsMouse mouse;
        SleepyPet pet;
        pet.Energy(energy);
        const Proposal p = Ask(eGoalSleep, pet, &mouse, eSearchEvent, 20);
        EXPECT_EQ(p.weight, energy < 10 ? 250 : 25);
        // The mouse prompted the search but must not become the bed, so the target is swapped for
        // the empty sprite while the weight stays that of a floor sleep.
        EXPECT_EQ(p.target1, Get_EmptySprite());
    }
}

TEST_F(SleepGoalTest, ASleepIsNotProposedWhileThePetIsAlreadyAfterOneUnlessItGrewMoreUrgent)
{
    // Every mouse out of its hole is reported every few frames; proposing the same sleep again would replace the
    // one under way with a fresh copy, and a tired pet would never settle.
    SleepGoalsMouse mouse, other;
    SleepyPet tired;
    tired.Energy(20);
    // Queued but never run, so this sleep at priority 75 stays under way for all the questions
    // that follow.
    tired.Goals().AddGoal(GoalToken(eGoalSleep, 75, &mouse, Get_EmptySprite(), 0, -1, -1));
    EXPECT_EQ(Ask(eGoalSleep, tired, &mouse, eSearchEvent, 20).weight, 0) << "the same mouse seen again";
    EXPECT_EQ(Ask(eGoalSleep, tired, &other, eSearchEvent, 20).weight, 0) << "another mouse";
    EXPECT_EQ(Ask(eGoalSleep, tired, nullptr).weight, 0) << "the drive, on the floor";
    tired.Energy(5);
    const Proposal exhausted = Ask(eGoalSleep, tired, &mouse, eSearchEvent, 20);
    // At energy 5 the proposal rises to priority 99, above the queued 75, and that is what lets it
    // through.
    EXPECT_EQ(exhausted.priority, 99);
    EXPECT_GT(exhausted.weight, 0) << "now exhausted, the pet wants it more urgently";

    SleepGoalsBed bed;
    SleepyPet drowsy;
    drowsy.Energy(60);
    // Makes the pet win the bed draw, so the zero below can only come from the sleep already
    // queued and not from a lost draw.
    drowsy.mapped = 100;
    drowsy.Goals().AddGoal(GoalToken(eGoalSleep, 75, &bed, Get_EmptySprite(), 0, -1, -1));
    EXPECT_EQ(Ask(eGoalSleep, drowsy, &bed).weight, 0) << "the same bed";
    SleepyPet awake;
    awake.Energy(20);
    // The counterpart to the zeros above: a tired pet with nothing queued does want this same bed.
    EXPECT_GT(Ask(eGoalSleep, awake, &bed).weight, 0) << "no sleep under way";
}

TEST_F(SleepGoalTest, APairedPetWhosePartnerIsOffTheStageSettlesWhereItIsAndSleeps)
{
    SleepyPet pet;
    pet.Energy(5);
    pet.SetDependentID(4242); // no pet of that number is on the stage
    const Proposal p = Ask(eGoalSleep, pet, nullptr);
    ASSERT_GT(p.weight, 0);
    // Null here, where an unpaired pet gets the empty sprite: the partner was looked for and not
    // found.
    EXPECT_EQ(p.target1, nullptr);

    // A pet with a carer who is off the stage does the same.
    SleepyPet young(8);
    young.dependent = true;
    young.SetCarerID(4243);
    for (SleepyPet* sleeper : {&pet, &young}) {
        sleeper->Energy(5);
        // Three frames are enough, as only the first plan and the absence of a walk matter; at
        // energy 5 the sleep would otherwise go on for many cycles.
        const std::vector<SleepPlanRun> ran =
            RunGoal(*sleeper, GoalToken(eGoalSleep, 99, nullptr, nullptr, 1, 0, 0), 3);
        ASSERT_FALSE(ran.empty());
        EXPECT_EQ(ran.front(), (SleepPlanRun{ePlanMetascript, GoalSleep::kSettleAction, 0, 0}));
        for (const SleepPlanRun& r : ran) EXPECT_NE(r.plan, ePlanGoToSprite);
    }
}

// ---- Sleeping in cycles ----

TEST_F(SleepGoalTest, AnUnpairedPetSettlesSleepsOnTheFloorInCyclesAndWakes)
{
    SleepyPet pet;
    // Above 90 waking is certain, so there is exactly one sleeping cycle and the end of the list
    // can be predicted.
    pet.Energy(95); // rested: the first cycle ends the sleep
    const std::vector<SleepPlanRun> ran = RunGoal(pet, GoalToken(eGoalSleep, 99, nullptr, nullptr, 1, 0, 0));
    // Settling, one sleeping cycle and waking are the fewest plans possible; settling may repeat.
    ASSERT_GE(ran.size(), 3u);
    EXPECT_EQ(ran.front(), (SleepPlanRun{ePlanMetascript, 442, 0, 0}));
    // Whether settling ends is drawn at random after each round, so the test skips however many
    // rounds there were.
    size_t i = 0;
    while (i < ran.size() && ran[i].p1 == 442) ++i;
    // The next two checks index i and i + 1, so the list must reach that far.
    ASSERT_LT(i + 1, ran.size());
    EXPECT_EQ(ran[i], (SleepPlanRun{ePlanMetascript, 448, 0, 0}));
    EXPECT_EQ(ran[i + 1], (SleepPlanRun{ePlanMetascript, GoalSleep::kWakeAction, 0, 0}));
    // The wake-up is the last plan: nothing runs after it.
    EXPECT_EQ(ran.size(), i + 2);
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);

    // Not exhausted: the floor sleep of the lighter kind.
    SleepyPet light;
    light.Energy(95);
    const std::vector<SleepPlanRun> lighter = RunGoal(light, GoalToken(eGoalSleep, 75, nullptr, nullptr, 0, 1, 0));
    ASSERT_GE(lighter.size(), 3u);
    EXPECT_EQ(lighter.front(), (SleepPlanRun{ePlanMetascript, 442, 0, 0}));
    // The wake-up is last, so the sleeping cycle is second from the end however often settling
    // ran. It is 445 for the lighter sleep against 448 for the deep one.
    EXPECT_EQ(lighter[lighter.size() - 2], (SleepPlanRun{ePlanMetascript, 445, 0, 0}));
}

// A paired pet sleeps on its partner; when it cannot get onto the partner it sleeps where it is, and never goes
// back to the partner in that sleep: ended, the sleep would be proposed again at once with the same partner.
TEST_F(SleepGoalTest, APetThatCannotGetOntoItsPartnerSleepsWhereItIsInstead)
{
    // A bare area with its hooks stubbed out. It exists to put the partner on the stage, which the
    // test above with the missing partner does without.
    class Nest : public Area {
    public:
        Nest() : Area("Nest") {}
        void RealInitArea() override {}
        void AdjustNormalOrigin() const override {}
        Sprite_Hole* MakeHoleHere(const XPoint&) const override { return nullptr; }
    } nest;
    nest.InitHost(eOpenAll, false, 0);
    SleepyPet pet, partner(8);
    // Without this the partner would count as off the stage, and the pet would settle where it is
    // without trying to climb on.
    nest.AddVrel(partner, -1);
    pet.Energy(95); // rested after a cycle: the floor sleep ends with the wake
    // Stays in force for the rest of the test, so the bed further down cannot be got onto either.
    failing = {ePlanSleepOnSprite};
    const std::vector<SleepPlanRun> ran = RunGoal(pet, GoalToken(eGoalSleep, 99, &partner, nullptr, 1, 0, 0));
    // Taken out before the first ASSERT, which returns from the test when it fails; the partner is
    // destroyed before the area, which must not still list it.
    nest.RemVrel(partner);
    ASSERT_EQ(ran.size(), 3u) << ran.back();
    EXPECT_EQ(ran[0].plan, ePlanSleepOnSprite) << "first onto the partner";
    EXPECT_EQ(ran[0].p1, 449);
    // No settling (442) comes between: after the failed climb the pet goes straight to the
    // sleeping cycle.
    EXPECT_EQ(ran[1], (SleepPlanRun{ePlanMetascript, 448, 0, 0})) << "then asleep on the floor";
    EXPECT_EQ(ran[2], (SleepPlanRun{ePlanMetascript, GoalSleep::kWakeAction, 0, 0}));
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);

    // A bed that is no pet and cannot be got onto ends the sleep, as before.
    SleepyPet other(9);
    SleepGoalsBed bed;
    nest.AddVrel(bed, -1);
    const std::vector<SleepPlanRun> onBed = RunGoal(other, GoalToken(eGoalSleep, 99, &bed, nullptr, 1, 0, 0));
    nest.RemVrel(bed);
    // One run and no floor sleep: only a partner that is a pet earns the second chance.
    ASSERT_EQ(onBed.size(), 1u);
    EXPECT_EQ(onBed[0].plan, ePlanSleepOnSprite);
    EXPECT_EQ(other.Goals().GetGoal(0).kind, -1);
}

TEST_F(SleepGoalTest, SettlingEndsNineTimesInTenForACatAndSixForADog)
{
    for (const bool dog : {false, true}) {
        SCOPED_TRACE(dog ? "dog" : "cat");
        SleepyPet pet;
        pet.Dog(dog);
        int asleep = 0;
        const int trials = 400;
        for (int i = 0; i < trials; ++i) {
            // A fresh token for each try, since Execute changes its stage and status.
            GoalToken token(eGoalSleep, 99, nullptr, nullptr, 1, 0, 0);
            GoalSleep::StageOf(token) = GoalSleep::kSettle;
            if (After(pet, token, eGoalPlanSucceeded) == GoalSleep::kAsleep) ++asleep;
            // Holds whether or not the pet fell asleep: either way the goal is marked to start
            // again, which runs the next round.
            EXPECT_EQ(token.status, eGoalNew);
        }
        const int expected = dog ? 60 : 90;
        // At 60 percent over 400 tries the standard deviation is about 2.4 points, so a margin of
        // 7 is nearly three of them. A tighter margin or fewer tries would make chance failures
        // common.
        EXPECT_NEAR(asleep * 100 / trials, expected, 7);
    }
}

TEST_F(SleepGoalTest, APetWakesBelowItsThresholdHalfTheTimeAndAlwaysAbove90)
{
    struct Case {
        const char* what;
        int energy;
        int parameter1;
        int lowest, highest; // percent of cycles that end in waking
    } const cases[] = {
        // Thresholds: 90 for a deep sleep (parameter 1), 75 otherwise (the trait at the first end of its range).
        {"deep sleep at 80: below 90", 80, 1, 35, 65},
        {"light sleep at 80: above 75", 80, 0, 0, 0},
        {"light sleep at 60: below 75", 60, 0, 35, 65},
        {"rested at 95", 95, 1, 100, 100},
        {"rested at 95, light", 95, 0, 100, 100},
    };
    // Energy 80 shows both sides: it is below the deep sleep's 90, so about half the cycles end in
    // waking, and above the light sleep's 75 without passing 90, so none do.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SleepyPet pet;
        pet.Energy(c.energy);
        int woke = 0;
        // 200 tries, so half the count is the percentage compared below.
        for (int i = 0; i < 200; ++i) {
            GoalToken token(eGoalSleep, 99, nullptr, nullptr, c.parameter1, 0, 0);
            GoalSleep::StageOf(token) = GoalSleep::kAsleep;
            if (After(pet, token, eGoalPlanSucceeded) == GoalSleep::kWake) ++woke;
        }
        // A rate of one half varies by about 3.5 points over 200 tries, so 35 to 65 leaves wide
        // room for chance.
        EXPECT_GE(woke / 2, c.lowest);
        EXPECT_LE(woke / 2, c.highest);
    }
    // The wake-up cycle ends the goal; a failed plan ends it at any stage.
    SleepyPet pet;
    GoalToken token(eGoalSleep, 99, nullptr, nullptr, 1, 0, 0);
    GoalSleep::StageOf(token) = GoalSleep::kWake;
    After(pet, token, eGoalPlanSucceeded);
    EXPECT_EQ(token.status, eGoalFinished);
    // The token has just finished, so it is put back to an earlier stage to show that a failure
    // ends the goal there too.
    GoalSleep::StageOf(token) = GoalSleep::kSettle;
    After(pet, token, eGoalPlanFailed);
    EXPECT_EQ(token.status, eGoalFinished);
}

TEST_F(SleepGoalTest, ASleepwalkingDogQueuesItsWalkAfterACycle)
{
    struct Case {
        const char* what;
        bool dog;
        int trait;
        bool ever;
    } const cases[] = {
        {"a dog with trait 70", true, 70, true},
        {"a dog with trait 69", true, 69, false},
        {"a cat with trait 90", false, 90, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SleepyPet pet;
        pet.Dog(c.dog);
        pet.sleepwalker = c.trait;
        // Energy 50 is below the waking threshold, so a cycle may also end in waking; the walk is
        // counted whichever way that goes.
        pet.Energy(50);
        int walks = 0;
        const int trials = 300;
        for (int i = 0; i < trials; ++i) {
            GoalToken token(eGoalSleep, 99, nullptr, nullptr, 1, 0, 0);
            GoalSleep::StageOf(token) = GoalSleep::kAsleep;
            // Presents the token as one whose sleeping cycle has just finished, the point at which
            // a walk can be queued.
            token.status = eGoalPlanSucceeded;
            SBehaviorRegistry::GetGoal(eGoalSleep)->Execute(pet, token);
            // The walk is a goal of its own in the pet's queue, so the token alone does not show
            // it.
            if (pet.Goals().GetCurrentGoalOf(eGoalSleepWalk, nullptr, nullptr, 0)) {
                ++walks;
                EXPECT_EQ(token.status, eGoalPlanSucceeded); // no restart: the walk takes over
            }
            // Empties every slot between tries; a walk left from an earlier try would be found and
            // counted again.
            for (int slot = 0; slot < GoalManager::kSlots; ++slot) pet.Goals().ClearGoal(slot);
        }
        // 30 percent over 300 tries varies by about 2.6 points, so 7 is a comfortable margin. The
        // dog at 69 and the cat must never walk, so they get an exact zero.
        if (c.ever) EXPECT_NEAR(walks * 100 / trials, 30, 7);
        else EXPECT_EQ(walks, 0);
    }
}

TEST_F(SleepGoalTest, APetHoldingAMouseLetsGoWhenItsSleepStarts)
{
    SleepyPet pet;
    SleepGoalsMouse mouse;
    GoalToy ball(302, "ball");
    // The casts give both entries one type, without which the braced list could not be deduced.
    for (VrelSprite* held : {static_cast<VrelSprite*>(&mouse), static_cast<VrelSprite*>(&ball)}) {
        // Set again on each pass, because letting go of the mouse clears it.
        pet.holding = held;
        pet.detached = 0;
        // A new token has no plan result yet, so this Execute is the start of the sleep, the
        // moment when a mouse is dropped and a ball is not.
        GoalToken token(eGoalSleep, 99, nullptr, nullptr, 1, 0, 0);
        SBehaviorRegistry::GetGoal(eGoalSleep)->Execute(pet, token);
        EXPECT_EQ(pet.detached, held == &mouse ? 1 : 0);
        EXPECT_TRUE(token.replace);
    }
}

// ---- Putting a newborn to bed ----

TEST_F(SleepGoalTest, PutToBedIsProposedOnlyInTheIdleSearchToAPairedPetWithItsNewbornOnStage)
{
    SleepyPet parent;
    SleepGoalsBed bed;
    // Not paired, another search, or a newborn who is not on the stage: never.
    EXPECT_EQ(Ask(eGoalPutToBed, parent, &bed, eSearchIdling).weight, 0);
    // Pairs the parent with a newborn that is not on the stage, so the idle search below still
    // proposes nothing.
    parent.SetDependentID(4242);
    EXPECT_EQ(Ask(eGoalPutToBed, parent, &bed, eSearchBiorhythm).weight, 0);
    EXPECT_EQ(Ask(eGoalPutToBed, parent, &bed, eSearchIdling).weight, 0);
    EXPECT_TRUE(GoalPutToBed::IsBed(&bed));
    // Each fails in one measure only, 74 in size or 74 in softness, so both must be checked for a
    // bed to count.
    SleepGoalsBed small(74, 90), hard(90, 74);
    EXPECT_FALSE(GoalPutToBed::IsBed(&small));
    EXPECT_FALSE(GoalPutToBed::IsBed(&hard));
}

TEST_F(SleepGoalTest, ACarrierWithItsNewbornGoesToBedAndOneWithoutPicksItUpFirst)
{
    SleepyPet parent, newborn(8);
    SleepGoalsBed bed;
    // Already carrying, the parent skips the pick-up, so the bed plan is the only one in the list.
    parent.carrying = &newborn;
    std::vector<SleepPlanRun> ran = RunGoal(parent, GoalToken(eGoalPutToBed, 98, &bed, &newborn, -1, -1, -1), 5);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0], (SleepPlanRun{ePlanPutToBed, -1, -1, -1}));
    EXPECT_EQ(parent.eyesNormal, 1);

    // The newborn's side goes to the bed plan at once.
    ran = RunGoal(newborn, GoalToken(eGoalPutToBed, 98, &parent, &parent, 0, 0, 0), 5);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0], (SleepPlanRun{ePlanPutToBed, 0, 0, 0}));

    // Not carrying yet: the pick-up runs first, then the carry to bed.
    SleepyPet other(9);
    other.carrying = nullptr;
    ran = RunGoal(other, GoalToken(eGoalPutToBed, 98, &bed, &newborn, -1, -1, -1), 5);
    ASSERT_GE(ran.size(), 1u);
    EXPECT_EQ(ran[0], (SleepPlanRun{ePlanCarryPet, 0, 1, 0}));

    // A failed pick-up ends the goal with normal eyes and nothing held.
    failing = {ePlanCarryPet};
    SleepyPet clumsy(10);
    // Gives the pet something to let go of, so the clean-up after the failure can be seen in the
    // detach count.
    clumsy.holding = &bed;
    ran = RunGoal(clumsy, GoalToken(eGoalPutToBed, 98, &bed, &newborn, -1, -1, -1), 5);
    EXPECT_EQ(ran.size(), 1u);
    EXPECT_GE(clumsy.detached, 1);
    EXPECT_EQ(clumsy.eyesNormal, 1);
    EXPECT_EQ(clumsy.Goals().GetGoal(0).kind, -1);
}

TEST_F(SleepGoalTest, ABedThatNeverComesOutOfItsBoxIsSwattedAtMostFourTimes)
{
    SleepyPet parent, newborn(8);
    // Nothing clears this: the swat recorder reports success but the bed stays in its box, so only
    // the goal's own limit can end the swatting.
    parent.inBox = true;
    SleepGoalsBed bed;
    const std::vector<SleepPlanRun> ran = RunGoal(parent, GoalToken(eGoalPutToBed, 98, &bed, &newborn, -1, -1, -1));
    int swats = 0;
    // Counts swats alone, as each comparison adds 1 or 0; other plans in the list do not disturb
    // the total.
    for (const SleepPlanRun& r : ran) swats += r.plan == ePlanSwatSprite;
    EXPECT_EQ(swats, acquire::kMostSwats);
    EXPECT_EQ(parent.Goals().GetGoal(0).kind, -1);

    // A bed in a strong box ends the goal before any swat; a failed swat ends it too.
    SleepyPet shut(9);
    shut.strongBox = true;
    // Not a single plan runs: the strong box is noticed before anything is tried.
    EXPECT_TRUE(RunGoal(shut, GoalToken(eGoalPutToBed, 98, &bed, &newborn, -1, -1, -1), 5).empty());
    failing = {ePlanSwatSprite};
    SleepyPet once(10);
    once.inBox = true;
    // Exactly one run within ten frames, so a failed swat is not tried again even though the limit
    // allows more.
    EXPECT_EQ(RunGoal(once, GoalToken(eGoalPutToBed, 98, &bed, &newborn, -1, -1, -1), 10).size(), 1u);
}

} // namespace
} // namespace behaviourtest
