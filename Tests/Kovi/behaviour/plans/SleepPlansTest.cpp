// The sleep plans stepped in the harness: a pet walking to a bed, jumping on, lying down and sleeping, waiting
// while somebody holds the bed and jumping off when it is taken; and a carrier and its newborn putting the newborn
// to bed in lockstep.
#include "../PlanHarness.h"

#include "Kovi/behaviour/plans/SleepPlans.h"
#include "Kovi/toys/EmptySprite.h"

#include <algorithm>

namespace behaviourtest {
namespace {

class BedPet : public GoalPet {
public:
    explicit BedPet(int16_t id = 7) : GoalPet(id) { InitPetSprite_SetUtilitySprites(); }
    VrelSprite* GetSpriteHoldingSprite1(VrelSprite*) const override { return holder; }
    PetSprite* GetPetIAmCarrying() const override { return carrying; }
    bool GetIsNewborn() const override { return newborn; }

    VrelSprite* holder = nullptr;
    PetSprite* carrying = nullptr;
    bool newborn = false;
};

class SleepPlansBed : public GoalToy {
public:
    SleepPlansBed() : GoalToy(300, "bed")
    {
        SetAdjValue(eAdjSize, 90);
        SetAdjValue(eAdjSoft, 90);
    }
};

bool SleepPlansHas(const std::vector<std::string>& said, const std::string& what)
{
    return std::find(said.begin(), said.end(), what) != said.end();
}

bool HasPrefix(const std::vector<std::string>& said, const std::string& start)
{
    return std::any_of(said.begin(), said.end(), [&](const std::string& s) { return s.rfind(start, 0) == 0; });
}

class SleepPlansTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        commands.reset(); // the old one clears the seam as it goes
        commands = std::make_unique<ScriptedCommands>();
    }
    void TearDown() override
    {
        commands.reset();
        GoalTest::TearDown();
    }
    // Runs plan 80 for the pet under a goal that ends with the plan; each frame `each` may change the scene.
    void RunSleep(BedPet& pet, VrelSprite* bed, int first, int second, int third, int frames,
                  std::function<void(int)> each = {})
    {
        ended = -1;
        InstallGoal(eGoalSleep, [this, first, second, third](CharacterSprite&, GoalToken& token) {
            if (token.status == eGoalNew) {
                token.plan.kind = ePlanSleepOnSprite;
                token.plan.parameters[0] = first;
                token.plan.parameters[1] = second;
                token.plan.parameters[2] = third;
            } else {
                ended = token.status;
                token.status = eGoalFinished;
            }
        });
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(mFrame);
        pet.Goals().AddGoal(GoalToken(eGoalSleep, 99, bed, nullptr, -1, -1, -1));
        int frame = 0;
        took = RunFrames({&pet}, *commands, frames, mFrame + 1, [&] {
            ++frame;
            if (each) each(frame);
            return pet.Goals().GetGoal(0).kind == -1;
        });
        mFrame += uint32_t(frames) + 2;
    }
    std::vector<std::string>& Said(BedPet& pet) { return commands->records[&pet]; }
    // The wait for a held bed is time, however long each watch lasts: a watch that ends every few frames updates
    // the plan twice in the frame it ends, and a wait counted in updates ended after eight seconds.
    void ExpectHeldBedWaitedEleven(int watch)
    {
        commands->Script("Act", {watch, ePlanStepSucceeded});
        commands->Script("Loco", {3, ePlanStepSucceeded});
        BedPet pet;
        SleepPlansBed bed;
        GoalToy hand(301, "hand");
        pet.holder = &hand;
        RunSleep(pet, &bed, 449, 0, 0, 400);
        const std::vector<std::string>& said = Said(pet);
        ASSERT_GE(said.size(), 2u);
        // Step 1's walk is started, and at its first run tick the pet goes back to wait.
        EXPECT_EQ(said[0], "Loco(bed)");
        EXPECT_EQ(said[1], "Act(1)");
        EXPECT_FALSE(HasPrefix(said, "Dock("));
        EXPECT_FALSE(SleepPlansHas(said, "Act(449)"));
        EXPECT_EQ(ended, eGoalPlanFailed);
        EXPECT_GE(took, 11 * 20);
        EXPECT_LE(took, 11 * 20 + watch + 4);
    }

    std::unique_ptr<ScriptedCommands> commands;
    int ended = -1;
    int took = 0;
    uint32_t mFrame = 1;
};

// ---- Sleeping on a bed ----

TEST_F(SleepPlansTest, APetWalksToTheBedJumpsOnLiesDownAndSleeps)
{
    BedPet pet;
    SleepPlansBed bed;
    RunSleep(pet, &bed, 449, 0, 0, 60);
    const std::vector<std::string>& said = Said(pet);
    ASSERT_GE(said.size(), 4u);
    // A look at the bed first (nobody holds it), then the walk and the jump.
    EXPECT_EQ(said[0], "Act(1)");
    EXPECT_EQ(said[1], "Loco(bed)");
    EXPECT_EQ(said[2].rfind("Dock(bed,", 0), 0u) << said[2];
    // The lying down is skipped half the time when the goal allows it; the sleep itself always comes last.
    EXPECT_EQ(said.back(), "Act(449)");
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    EXPECT_EQ(pet.Perception().docking.balls[0], pet.MapFromUBall(UBall(27)));

    // With the third int 1 the pet is on the bed already: no walk, no jump.
    BedPet onBed(8);
    RunSleep(onBed, &bed, 446, 0, 1, 60);
    EXPECT_FALSE(SleepPlansHas(Said(onBed), "Loco(bed)"));
    EXPECT_EQ(Said(onBed).back(), "Act(446)");
    EXPECT_EQ(ended, eGoalPlanSucceeded);

    // A pet whose bed is another pet never plays the lying-down action.
    BedPet partner(9), leaner(10);
    RunSleep(leaner, &partner, 449, -1, 1, 60);
    EXPECT_FALSE(SleepPlansHas(Said(leaner), "Act(441)"));
    EXPECT_EQ(Said(leaner).back(), "Act(449)");
}

TEST_F(SleepPlansTest, WithTheRewardStepThePetLiesDownAndIsDone)
{
    BedPet pet;
    SleepPlansBed bed;
    RunSleep(pet, &bed, 449, 1, 1, 60);
    EXPECT_EQ(Said(pet), (std::vector<std::string>{"Act(441)"}));
    EXPECT_EQ(ended, eGoalPlanSucceeded);
}

TEST_F(SleepPlansTest, ABedHeldBySomeoneIsWaitedForElevenSecondsThenThePlanFails)
{
    ExpectHeldBedWaitedEleven(20);
}

TEST_F(SleepPlansTest, ABedHeldBySomeoneIsWaitedForElevenSecondsWhenEachWatchLastsThreeFrames)
{
    ExpectHeldBedWaitedEleven(3);
}

TEST_F(SleepPlansTest, ASleepingPetWhoseBedIsTakenJumpsOffAndWaitsForItAgain)
{
    commands->Script("Act", {40, ePlanStepSucceeded});
    BedPet pet;
    SleepPlansBed bed;
    GoalToy hand(301, "hand");
    RunSleep(pet, &bed, 449, 0, 1, 400, [&](int frame) {
        if (frame == 10) pet.holder = &hand;
        if (frame == 150) pet.holder = nullptr;
    });
    const std::vector<std::string>& said = Said(pet);
    EXPECT_TRUE(SleepPlansHas(said, "Act(510)"));
    const auto jump = std::find(said.begin(), said.end(), "Act(510)");
    ASSERT_NE(jump, said.end());
    ASSERT_NE(jump + 1, said.end());
    EXPECT_EQ(jump[1], "Act(1)"); // watching the bed
    // Put back, the bed is walked to and slept on.
    EXPECT_EQ(said.back(), "Act(449)");
    EXPECT_EQ(ended, eGoalPlanSucceeded);
}

TEST_F(SleepPlansTest, APetIsDrawnInFrontOfTheBedOnlyWhileItIsOnIt)
{
    commands->Script("Act", {40, ePlanStepSucceeded});
    BedPet pet;
    SleepPlansBed bed;
    GoalToy hand(301, "hand");
    std::vector<bool> inFront;
    RunSleep(pet, &bed, 449, 0, 1, 400, [&](int frame) {
        if (frame == 10) pet.holder = &hand;
        if (frame == 150) pet.holder = nullptr;
        pet.LetGoOfTheBedOnceOffIt();
        inFront.push_back(pet.GetTarget() == &bed && pet.GetTargetRelation() == 3);
    });
    ASSERT_GT(inFront.size(), 160u);
    // Lying on it from the start; on the floor watching it while the hand holds it; on it again once it is back.
    EXPECT_TRUE(inFront[5]);
    EXPECT_FALSE(inFront[120]);
    EXPECT_NE(std::find(inFront.begin() + 150, inFront.end(), true), inFront.end());
    // Done sleeping, the pet leaves the bed and sorts by its feet again.
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    EXPECT_EQ(pet.GetTarget(), nullptr);

    // A sleep dropped for another goal while the pet lay there gets no step of its own: the pet lets go of the bed
    // at its next frame, or it would stay in front of that bed wherever it went.
    RunSleep(pet, &bed, 449, 0, 1, 3);
    ASSERT_EQ(pet.GetTarget(), &bed);
    pet.Goals().DeleteGoal(0, false);
    pet.LetGoOfTheBedOnceOffIt();
    EXPECT_EQ(pet.GetTarget(), nullptr);
}

TEST_F(SleepPlansTest, ABedPutAwayInThePetsBoxFailsThePlan)
{
    class BoxedPet : public BedPet {
    public:
        bool IsSpriteInContainer1(VrelSprite*) const override { return true; }
    } pet;
    SleepPlansBed bed;
    RunSleep(pet, &bed, 449, 0, 0, 20);
    EXPECT_EQ(ended, eGoalPlanFailed);
}

TEST_F(SleepPlansTest, ABedThePetNeverGetsOntoIsGivenUpAfterFiveFailedJumps)
{
    commands->Script("Dock", {1, ePlanStepFailed});
    BedPet pet;
    SleepPlansBed bed;
    RunSleep(pet, &bed, 449, 0, 0, 400);
    EXPECT_EQ(ended, eGoalPlanFailed) << "the pet does not walk up and jump for ever";
    const std::vector<std::string>& said = Said(pet);
    EXPECT_EQ(std::count_if(said.begin(), said.end(), [](const std::string& s) { return s.rfind("Dock(bed,", 0) == 0; }),
              PlanSleepOnSprite::kMostFailedDocks);
    EXPECT_FALSE(HasPrefix(said, "Act(449)"));
}

// ---- Putting a newborn to bed ----

class PutToBedTest : public SleepPlansTest {
protected:
    void Start(BedPet& carrier, BedPet& newborn, VrelSprite* bed)
    {
        carrier.carrying = &newborn;
        newborn.newborn = true;
        for (BedPet* p : {&carrier, &newborn}) p->Goals().SetGoalProcessingFlag(true);
        SetFrame(mFrame);
        carrier.Goals().AddGoal(GoalToken(eGoalPutToBed, 98, bed, &newborn, -1, -1, -1));
    }
    // More than ten whole seconds, counted in time whether a watch lasts a second or a few frames.
    void ExpectNewbornGivesUpInTheEleventhSecond(int watch)
    {
        commands->Script("Loco", {1000, ePlanStepSucceeded});
        commands->Script("Act", {watch, ePlanStepSucceeded});
        BedPet carrier, newborn(8);
        SleepPlansBed bed;
        Start(carrier, newborn, &bed);
        int newbornEnded = -1;
        Run({&carrier, &newborn}, 400, [&](int frame) {
            if (newbornEnded < 0 && frame > 5 && Idle(newborn)) newbornEnded = frame;
            return newbornEnded > 0;
        });
        EXPECT_GE(newbornEnded, 11 * 20);
        EXPECT_LE(newbornEnded, 11 * 20 + watch + 4);
    }
    int Run(std::vector<GoalPet*> pets, int frames, std::function<bool(int)> each = {})
    {
        int frame = 0;
        const int ran = RunFrames(pets, *commands, frames, mFrame + 1, [&] {
            ++frame;
            return each ? each(frame) : false;
        });
        mFrame += uint32_t(frames) + 2;
        return ran;
    }
    static bool Idle(BedPet& pet) { return pet.Goals().GetGoal(0).kind == -1; }
};

TEST_F(PutToBedTest, TheCarrierTakesTheNewbornToBedAndBothSettleThere)
{
    BedPet carrier, newborn(8);
    SleepPlansBed bed;
    Start(carrier, newborn, &bed);
    Run({&carrier, &newborn}, 300, [&](int) { return Idle(carrier) && Idle(newborn); });
    const std::vector<std::string>& c = Said(carrier);
    const std::vector<std::string>& n = Said(newborn);
    ASSERT_GE(c.size(), 4u);
    EXPECT_EQ(c[0], "Loco(bed)");
    EXPECT_EQ(c[1].rfind("Dock(bed,", 0), 0u) << c[1];
    EXPECT_EQ(c[2].rfind("DropSprite", 0), 0u) << c[2];
    EXPECT_EQ(c[3].rfind("Maltoscript", 0), 0u) << c[3];
    EXPECT_EQ(c.size(), 4u);
    // The newborn waits, then joins the settling script and falls asleep.
    ASSERT_GE(n.size(), 3u);
    EXPECT_EQ(n[n.size() - 2].rfind("Maltoscript", 0), 0u) << n[n.size() - 2];
    EXPECT_EQ(n.back(), "Act(455)");
    EXPECT_TRUE(Idle(carrier));
    EXPECT_TRUE(Idle(newborn));
}

// The goal the carrier queues on its newborn waits behind what the newborn is busy with at a higher priority (its
// writhing): the carrier goes on while the newborn has not yet taken its part, for as long as a newborn waits for its
// carrier (ten seconds). A newborn that joins in that time is put to bed; one that never does is given up, untouched.
TEST_F(PutToBedTest, ACarrierWaitsUpToTenSecondsForANewbornStillBusyWithSomethingElse)
{
    for (const bool joins : {true, false}) {
        SCOPED_TRACE(joins ? "joins" : "never joins");
        commands.reset();
        commands = std::make_unique<ScriptedCommands>();
        commands->Script("Loco", {joins ? 40 : 1000, ePlanStepSucceeded});
        BedPet carrier, newborn(8);
        SleepPlansBed bed;
        newborn.Goals().AddGoal(GoalToken(eGoalNewbornWriggle, 99, nullptr, nullptr, -1, -1, -1));
        Start(carrier, newborn, &bed);
        ASSERT_EQ(newborn.Goals().GetGoal(0).kind, eGoalNewbornWriggle);
        ASSERT_EQ(newborn.Goals().GetGoal(1).kind, eGoalPutToBed);
        // Only the carrier is stepped while the newborn is busy: its writhe stays on top.
        int carrierEnded = -1;
        Run({&carrier}, joins ? 30 : 400, [&](int frame) {
            if (carrierEnded < 0 && Idle(carrier)) carrierEnded = frame;
            return carrierEnded > 0;
        });
        if (!joins) {
            EXPECT_GE(carrierEnded, 10 * 20);
            EXPECT_LE(carrierEnded, 11 * 20 + 1);
            EXPECT_FALSE(HasPrefix(Said(carrier), "DropSprite"));
            EXPECT_EQ(newborn.Goals().GetGoal(0).kind, eGoalNewbornWriggle) << "the newborn is left as it was";
            continue;
        }
        ASSERT_EQ(carrierEnded, -1) << "the carrier waits for its newborn";
        newborn.Goals().DeleteGoal(0, false);
        Run({&carrier, &newborn}, 300, [&](int) { return Idle(carrier) && Idle(newborn); });
        EXPECT_TRUE(HasPrefix(Said(carrier), "DropSprite"));
        EXPECT_EQ(Said(newborn).back(), "Act(455)") << "the newborn falls asleep on the bed";
        EXPECT_TRUE(Idle(carrier));
        EXPECT_TRUE(Idle(newborn));
    }
}

TEST_F(PutToBedTest, ACarrierThatLosesHoldFailsAndTheNewbornFailsAtItsNextTick)
{
    commands->Script("Loco", {200, ePlanStepSucceeded});
    BedPet carrier, newborn(8);
    SleepPlansBed bed;
    Start(carrier, newborn, &bed);
    int carrierEnded = -1, newbornEnded = -1;
    Run({&carrier, &newborn}, 100, [&](int frame) {
        if (frame == 30) carrier.carrying = nullptr;
        if (carrierEnded < 0 && Idle(carrier)) carrierEnded = frame;
        if (newbornEnded < 0 && frame > 5 && Idle(newborn)) newbornEnded = frame;
        return carrierEnded > 0 && newbornEnded > 0;
    });
    EXPECT_EQ(carrierEnded, 31);
    EXPECT_GE(newbornEnded, carrierEnded);
    EXPECT_LE(newbornEnded, carrierEnded + 1);
    EXPECT_FALSE(SleepPlansHas(Said(carrier), "Act(455)"));
}

TEST_F(PutToBedTest, ANewbornLeftWaitingMoreThanTenSecondsFails)
{
    ExpectNewbornGivesUpInTheEleventhSecond(20);
}

TEST_F(PutToBedTest, ANewbornLeftWaitingMoreThanTenSecondsFailsWhenEachWatchLastsThreeFrames)
{
    ExpectNewbornGivesUpInTheEleventhSecond(3);
}

TEST_F(PutToBedTest, ACarrierStillWalkingAfterTwentySecondsDropsTheNewbornWhereItIs)
{
    commands->Script("Loco", {1000, ePlanStepSucceeded});
    BedPet carrier, newborn(8);
    SleepPlansBed bed;
    Start(carrier, newborn, &bed);
    // Only the carrier is stepped: the newborn keeps its queued goal and does not time out.
    int dropped = -1;
    Run({&carrier}, 500, [&](int frame) {
        const std::vector<std::string>& c = Said(carrier);
        if (dropped < 0 && !c.empty() && c.back().rfind("DropSprite", 0) == 0) dropped = frame;
        return dropped > 0;
    });
    EXPECT_GE(dropped, 19 * 20);
    EXPECT_LE(dropped, 21 * 20 + 1);
    EXPECT_FALSE(HasPrefix(Said(carrier), "Dock("));
}

TEST_F(PutToBedTest, ANewbornThatIsGoneEndsTheCarriersPlanWithoutTouchingIt)
{
    commands->Script("Loco", {200, ePlanStepSucceeded});
    BedPet carrier;
    SleepPlansBed bed;
    auto newborn = std::make_unique<BedPet>(8);
    Start(carrier, *newborn, &bed);
    Run({&carrier, newborn.get()}, 5);
    carrier.carrying = nullptr;
    newborn.reset();
    commands.reset(); // the newborn's pending reports went with it
    commands = std::make_unique<ScriptedCommands>();
    Run({&carrier}, 5, [&](int) { return Idle(carrier); });
    EXPECT_TRUE(Idle(carrier));
}

} // namespace
} // namespace behaviourtest
