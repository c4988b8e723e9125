// A pet in a basket: who may get in and where it sits, jumping or being dropped in, peeking out, ducking back in
// and jumping out, with the end of each action and each cue raised by the test.
#include "../../world/WorldFixture.h"
#include "StateTestPet.h"
#include "Kovi/behaviour/states/BasketStates.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/toys/Sprite_Bask.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"

#include <memory>

namespace behaviourtest {
namespace {

// A pet whose age, whose basket companion and whose adoption the test sets.
class BasketStatesBasketPet : public JumpPet {
public:
    // The default age of 50 is set here, so a test that says nothing about age works with a pet of
    // 50.
    BasketStatesBasketPet()
    {
        SetKoviInfo(&record);
        SetAge(50);
    }
    void SetAge(int age) { record.biorhythms[KoviInfoPOD::kAge].SetVal(age); }
    // The basket asked about is ignored. A null companion, the default, means the pet would be
    // alone in it.
    PetSprite* GetOtherPetInBasket(VrelSprite*) override { return other; }
    int GetMyAdoptedPetIndex(bool) const override { return adopted ? 0 : -1; }
    // The state is noted before the base class enters it, so when entering one state leads
    // straight into another, the list still holds them in the order they were asked for.
    void NewState(int state) override
    {
        switches.push_back(state);
        JumpPet::NewState(state);
    }
    // The pet's own weighing of goals is not what these tests look at.
    void FilterGoal(int, int*, VrelSprite*, VrelSprite*) override {}
    std::vector<int> switches;
    KoviInfo record;
    PetSprite* other = nullptr;
    bool adopted = false;
};

// Sets up one area with a basket and a fresh pet in it. A test picks the pet's age, place and
// companion, puts it into a state with Enter, then drives it with Frame and looks at the state,
// the host and the recorded goal manager calls.
class BasketStatesTest : public worldtest::WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        SBehaviorRegistry::Initialize();
        // The stay in the basket goes on for as long as the test looks.
        InstallPlan(ePlanInBasket, {});
        InstallGoal(eGoalInBasket, [](CharacterSprite&, GoalToken& token) {
            token.status = eGoalRunning;
            token.plan.kind = ePlanInBasket;
        });
        // The basket states draw random numbers, so the seed is fixed before any pet is made.
        // Tests that try many outcomes seed again for each run.
        platform::GlobalRandom().Seed(3);
        MakeArea("Family Room", true);
        basket = &MakeSprite<Sprite_Bask>("Basket", 40, XRect(600, 300, 700, 360));
        g_Oberon.MoveVrelToHere(*basket, -1);
        NewPet(0);
    }
    // The pets go first, while the area and the basket that may hold them still exist and the
    // goals and plans are still registered.
    void TearDown() override
    {
        LetGo(pet);
        LetGo(companion);
        SBehaviorRegistry::Finalize();
        WorldTest::TearDown();
    }
    // A pet is taken out of its host before it is destroyed, or the area or basket would go on
    // listing a dead pet. An empty pointer is accepted, as most tests have no companion.
    static void LetGo(std::unique_ptr<BasketStatesBasketPet>& p)
    {
        if (p && p->GetInHost()) p->GetInHost()->RemVrel(*p);
        p.reset();
    }
    void NewPet(int chrz)
    {
        LetGo(pet);
        pet = std::make_unique<BasketStatesBasketPet>();
        pet->SetAdjValue(eAdjChrz, chrz);
        g_Oberon.MoveVrelToHere(*pet, -1);
    }
    // One frame: the cue and the answer about the finished action are set first, because
    // UpdateState reads them. A cue of -1 means none is raised. The frame count goes on rising
    // across NewPet, so time never runs backwards within a test.
    void Frame(int cue = -1, bool finished = false)
    {
        pet->Cue(cue);
        pet->finished = finished;
        Get_ShlGlobals()->mFrameCount = ++frame;
        pet->UpdateState();
    }
    // Puts the pet into a basket state as the basket verb would.
    void Enter(int state, int peekType)
    {
        // The basket and the peek type must be in place before NewState, since the entry runs
        // inside that call and may act on them at once: a jump into an occupied basket has already
        // failed when Enter returns.
        pet->Perception().target = basket;
        pet->Perception().basketPeekType = peekType;
        pet->finished = false;
        pet->NewState(state);
    }
    std::vector<std::string> Calls() const { return pet->goals->calls; }

    std::unique_ptr<BasketStatesBasketPet> pet;
    std::unique_ptr<BasketStatesBasketPet> companion;
    Sprite_Bask* basket = nullptr;
    uint32_t frame = 1;
};

TEST_F(BasketStatesTest, TwoAdultsNeverShareABasketAndALoneAdultSitsAtTheRimUnlessItComesFromBelow)
{
    struct Row {
        int age;
        int otherAge; // -1: alone
        // Screen y grows downwards, so -100 puts the pet above the basket and 100 below it.
        int below;    // the pet's location relative to the basket's
        std::vector<int> types;
    };
    const int adult = KoviInfo::GetAdultAge();
    // The limit is strict: a pet of exactly the adult age may still share and gets 2, while one
    // year more in either of the two gives 0. Only a lone young pet from above has two allowed
    // answers.
    const Row rows[] = {
        {adult + 1, adult + 1, -100, {0}}, {adult, adult + 1, -100, {0}}, {adult + 1, adult, 100, {0}},
        {adult, adult, -100, {2}},         {10, 20, 100, {2}},            {adult + 1, -1, -100, {1}},
        {adult + 1, -1, 100, {2}},         {10, -1, 100, {2}},            {10, -1, -100, {1, 2}},
    };
    for (const Row& row : rows) {
        // The new pet comes before the new companion, so no pet still points to the companion
        // being replaced. In the rows with -1 the companion exists but is not handed to the pet.
        NewPet(0);
        companion = std::make_unique<BasketStatesBasketPet>();
        companion->SetAge(row.otherAge);
        pet->other = row.otherAge < 0 ? nullptr : companion.get();
        pet->SetAge(row.age);
        pet->SetDrawPoint(basket->GetDrawPoint() + XPoint(-50, row.below));
        // The type may be drawn at random, so each row is asked 20 times. Every answer must be
        // allowed, but the row with two types need not show both.
        for (int i = 0; i < 20; ++i) {
            const int type = pet->GetInitialBasketPeekType(basket);
            EXPECT_NE(std::find(row.types.begin(), row.types.end(), type), row.types.end())
                << row.age << " " << row.otherAge << " " << row.below << " gave " << type;
        }
    }
}

TEST_F(BasketStatesTest, AJumpIntoAnOccupiedBasketByAnAdultFailsAtOnce)
{
    companion = std::make_unique<BasketStatesBasketPet>();
    pet->other = companion.get();
    Enter(eStateJumpIntoBasket, 0);
    EXPECT_EQ(Calls(), std::vector<std::string>{"step 4"});
    EXPECT_EQ(pet->GetCurrentState(), eState);
    EXPECT_TRUE(pet->log.empty());
}

TEST_F(BasketStatesTest, AJumpInLandsSettlesAfterItsCountdownAndGoesOnToPeek)
{
    // The countdown starts at the landing cue. With 3 settle frames, the cue frame and two more
    // leave the flag clear and the fourth frame sets it; with 1, the frame right after the cue
    // does.
    struct Row {
        int chrz;
        int below;
        int settleFrames;
        const char* action;
    };
    // An adult coming from above sits at the rim; from below it goes inside.
    for (const Row& row : {Row{0, -100, 3, "U292"}, Row{0, 100, 1, "U287"}, Row{1, -100, 6, "U292"},
                           Row{1, 100, 3, "U287"}}) {
        NewPet(row.chrz);
        pet->SetDrawPoint(basket->GetDrawPoint() + XPoint(-50, row.below));
        Enter(eStateJumpIntoBasket, 0);
        EXPECT_TRUE(pet->Logged(row.action)) << row.chrz << " " << row.below;
        Frame(0);
        for (int i = 1; i < row.settleFrames; ++i) Frame();
        EXPECT_FALSE(pet->mBasket.flag) << row.chrz << " " << row.below;
        Frame();
        EXPECT_TRUE(pet->mBasket.flag) << row.chrz << " " << row.below;
        EXPECT_EQ(pet->GetInHost(), basket);
        EXPECT_TRUE(pet->GetNextBallState().clip);
        // The seat decides which ball is lined up: ball 27 lies on the lip point for a pet at the
        // rim, ball 15 on the inner point for one inside.
        const XPoint seat = row.below < 0 ? basket->GetCenterLipPoint() : basket->GetInBasketPoint();
        EXPECT_EQ(pet->GetBallPoint(pet->MapFromUBall(UBall(row.below < 0 ? 27 : 15))), seat);
        Frame(-1, true);
        EXPECT_EQ(pet->GetCurrentState(), eStatePeekFromBasket);
    }
}

TEST_F(BasketStatesTest, ABasketThatMovedDuringTheJumpEndsItAtTheLanding)
{
    Enter(eStateJumpIntoBasket, 0);
    // The basket shifts 50 to the right after the jump has begun. The landing cue then ends the
    // jump with an ordinary step 3, not a failure, and the pet is not taken into the basket.
    basket->SetDrawRect(XRect(650, 300, 750, 360));
    Frame(0);
    EXPECT_EQ(Calls(), std::vector<std::string>{"step 3"});
    EXPECT_EQ(pet->GetCurrentState(), eState);
    EXPECT_NE(pet->GetInHost(), basket);
}

TEST_F(BasketStatesTest, AGoneBasketFailsTheStepAndLeavesThePetInTheScene)
{
    for (int state : {eStateJumpIntoBasket, eStateDroppedInBasket, eStatePeekFromBasket, eStateEndPeekFromBasket,
                      eStateJumpOutOfBasket}) {
        NewPet(0);
        // Enter would set the basket as target, so the state is entered directly with none.
        pet->Perception().target = nullptr;
        pet->NewState(state);
        Frame(-1, true);
        EXPECT_EQ(Calls(), (std::vector<std::string>{"goals on", "step 4"})) << state;
        EXPECT_EQ(pet->GetCurrentState(), eState);
        EXPECT_FALSE(pet->GetNextBallState().clip);
    }
}

TEST_F(BasketStatesTest, AnAdoptedPetLeavesAfterItsFirstPeekAndAnotherStaysUntilTheChanceComes)
{
    Get_ShlGlobals()->mShlMode = eShlNormal;
    struct Row {
        bool adopted;
        // 0 stands for no exact count: the pet must then outlast two finished actions under each
        // of the ten seeds.
        int leavesAfter; // finished actions; 0: more than two
    };
    for (const Row& row : {Row{true, 1}, Row{false, 0}}) {
        for (int seed = 1; seed <= 10; ++seed) {
            platform::GlobalRandom().Seed(seed);
            NewPet(0);
            pet->adopted = row.adopted;
            Enter(eStatePeekFromBasket, 1);
            int finished = 0;
            // The limit of 500 ends the loop for a pet that never leaves, and the state check
            // below then fails instead of the test hanging.
            while (pet->GetCurrentState() == eStatePeekFromBasket && finished < 500) {
                Frame(-1, true);
                ++finished;
            }
            EXPECT_EQ(pet->GetCurrentState(), eStateJumpOutOfBasket) << "a rim pet never ducks";
            if (row.leavesAfter) EXPECT_EQ(finished, row.leavesAfter);
            else EXPECT_GT(finished, 2);
        }
    }
}

TEST_F(BasketStatesTest, EndPeekWithItsFlagClearReturnsOnlyAfterTenFinishedActions)
{
    int entered = 0;
    for (int seed = 1; seed <= 40; ++seed) {
        platform::GlobalRandom().Seed(seed);
        NewPet(0);
        Enter(eStateEndPeekFromBasket, 2);
        // Entry decides the flag by chance, so it is read before any frame can change it. The list
        // is then emptied, because Enter itself has just recorded the end peek state.
        const bool flag = pet->mBasket.flag;
        pet->switches.clear();
        int finished = 0;
        while (pet->switches.empty() && finished < 500) {
            Frame(-1, true);
            ++finished;
        }
        ASSERT_FALSE(pet->switches.empty());
        EXPECT_EQ(pet->switches.front(), eStatePeekFromBasket);
        if (flag) {
            EXPECT_EQ(finished, 1);
        } else {
            ++entered;
            EXPECT_GE(finished, 10);
            // The chance to return comes up only at every tenth finished action, so a pet may
            // leave after 10, 20 or 30 but not after 13.
            EXPECT_EQ(finished % 10, 0) << "the count restarts after each failed chance " << finished;
        }
    }
    // Without at least one run with a clear flag, the checks on the count of ten would have passed
    // unused.
    EXPECT_GT(entered, 0);
}

TEST_F(BasketStatesTest, ADroppedPetTurnsItsGoalsOnThroughTheGoalManagerAndQueuesItsStay)
{
    pet->SetDrawPoint(basket->GetDrawPoint() + XPoint(-50, 100));
    Enter(eStateDroppedInBasket, 0);
    EXPECT_TRUE(pet->Logged("U290"));
    EXPECT_TRUE(pet->Logged("U288"));
    // A dropped pet belongs to the basket from the entry on, whereas a jumping pet joins it only
    // later. Cue 7 sets the flag, and the finished action turns the goals on and queues the stay.
    EXPECT_EQ(pet->GetInHost(), basket);
    Frame(7);
    EXPECT_TRUE(pet->mBasket.flag);
    Frame(-1, true);
    EXPECT_EQ(Calls(), std::vector<std::string>{"goals on"});
    EXPECT_TRUE(pet->goals->GetGoalProcessing());
    EXPECT_EQ(Slots(*pet->goals), (std::vector<std::pair<int, int>>{{eGoalInBasket, 100}}));
}

TEST_F(BasketStatesTest, AnAdultDroppedOnAnOccupiedBasketStaysOutAndGoesOnWithItsGoals)
{
    companion = std::make_unique<BasketStatesBasketPet>();
    pet->other = companion.get();
    Enter(eStateDroppedInBasket, 0);
    // Unlike the refused jump, a refused drop turns the goals on before it reports the failure.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"goals on", "step 4"}));
    EXPECT_NE(pet->GetInHost(), basket);
    EXPECT_EQ(pet->GetCurrentState(), eState);
}

TEST_F(BasketStatesTest, ForcingAPetInPutsItInsideWithItsStayQueued)
{
    // No state is entered and no frame runs: the place, the peek type and the queued stay are all
    // there when the call returns.
    pet->ForcePetInBasket(basket);
    EXPECT_EQ(pet->GetInHost(), basket);
    EXPECT_EQ(pet->GetDrawPoint(), basket->GetInBasketPoint());
    EXPECT_EQ(pet->Perception().basketPeekType, 2);
    EXPECT_EQ(Calls(), std::vector<std::string>{"goals on"});
    EXPECT_EQ(Slots(*pet->goals), (std::vector<std::pair<int, int>>{{eGoalInBasket, 100}}));
}

TEST_F(BasketStatesTest, AJumpOutLeavesTheBasketAtItsCueAndSucceeds)
{
    // The pet must be inside the basket first, so that the jump has a host to leave.
    basket->MoveVrelInside(*pet, pet.get());
    Enter(eStateJumpOutOfBasket, 2);
    EXPECT_TRUE(pet->Logged("U294"));
    EXPECT_TRUE(pet->GetNextBallState().clip);
    Frame();
    EXPECT_EQ(pet->GetInHost(), basket);
    // Cue 0 is the moment of leaving: the frame before it keeps the pet in the basket and clipped.
    // From then on the basket is the ledge carrier, until the pet enters another state.
    Frame(0);
    EXPECT_NE(pet->GetInHost(), basket);
    EXPECT_FALSE(pet->GetNextBallState().clip);
    EXPECT_EQ(pet->Perception().ledges.carrier.get(), basket);
    Frame(-1, true);
    EXPECT_EQ(Calls(), std::vector<std::string>{"step 3"});
    pet->NewState(eState);
    EXPECT_EQ(pet->Perception().ledges.carrier.get(), nullptr);
}

TEST_F(BasketStatesTest, TheClipHidesWhatIsBelowTheBasketFrontAndIsWorkedOutAfresh)
{
    pet->Perception().target = basket;
    pet->DoBasketClipping(true);
    // The clip reaches 300 beyond the basket's left, top and right edges and ends 10 below its
    // top: 600 - 300 = 300, 300 - 300 = 0, 700 + 300 = 1000 and 300 + 10 = 310. The moved basket
    // must give new numbers by the same sums.
    EXPECT_EQ(pet->GetNextBallState().clipRect, XRect(300, 0, 1000, 310));
    pet->DoBasketClipping(false);
    EXPECT_FALSE(pet->GetNextBallState().clip);
    basket->SetDrawRect(XRect(100, 200, 150, 260));
    pet->DoBasketClipping(true);
    EXPECT_TRUE(pet->GetNextBallState().clip);
    EXPECT_EQ(pet->GetNextBallState().clipRect, XRect(-200, -100, 450, 210));
}

} // namespace
} // namespace behaviourtest
