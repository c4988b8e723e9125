// Our cat and dog swat on their real scripts in a world area, driven by a test goal whose test plan (under a test
// owner tag) gives the swat command and moves the pet on when the step is reported: at a toy, and at the hand
// moved by timed input through the headless window layer. Each run reports its step once, and the same seed gives
// the same run.
#include "ScenarioSupport.h"
#include "Engine/stage/XCursor.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/engine/Plan.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/HeadlessInput.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/Oberon.h"
#include "Support/AudioBackendChoice.h"
#include "Platform/Clock.h"
#include "Platform/HeadlessWindows.h"
#include "Support/TestBreed.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

VrelSprite* theTarget = nullptr;

// The test plan's number, which the test goal runs.
int theSwatPlanNumber = -1;

template <class Species>
class SwatScenarioSwatPet : public scenariotest::OurBreed<Species> {
public:
    void NewState(int state) override
    {
        trace.push_back(std::to_string(state));
        PetSprite::NewState(state);
    }
    // Without goal generation an idle pet stands.
    void GenerateNewGoal() override {}
    std::vector<std::string> trace;
    std::vector<int> reports;
};

class SwatScenarioTest : public scenariotest::ScenarioWorldTest {
protected:
    AudioBackendChoice mAudio;
    void SetUp() override
    {
        ScenarioWorldTest::SetUp();
        if (HasFatalFailure()) return;
        // The step swats at the target; its report stands the pet still and ends the plan.
        scenariotest::OneStepPlan plan("testSwatPlan", [](PetSprite& pet, PlanToken& token) {
            token.status = ePlanRunning;
            pet.SwatSprite1(theTarget);
        });
        theSwatPlanNumber = SBehaviorRegistry::RegisterPlan(plan, nullptr);
        mGoal = SBehaviorRegistry::RegisterGoal(scenariotest::RunPlanOnceGoal(30111, "testSwat", &theSwatPlanNumber), nullptr);
        MakeArea("Family Room", true);
        CShlGlobals& g = *Get_ShlGlobals();
        g.mActive = true;
        platform::WindowDesc desc;
        desc.rect = XRect(100, 50, 1124, 818);
        g.mHwndCurrent = mWindows.CreateWindow(desc);
        XCursor::theirCursor = &mPointer;
        mHand = &MakeSprite<CursorSprite>("Cursor", 100, XRect(0, 0, 4, 4));
        VrelSprite::s_CursorSprite = mHand;
    }
    void TearDown() override
    {
        if (mPet) scenariotest::RemovePet(*mPet);
        mOwned.reset();
        theTarget = nullptr;
        XCursor::theirCursor = nullptr;
        ScenarioWorldTest::TearDown();
    }

    template <class Species>
    SwatScenarioSwatPet<Species>& Make(XPoint at)
    {
        auto pet = std::make_unique<SwatScenarioSwatPet<Species>>();
        SwatScenarioSwatPet<Species>& p = *pet;
        LoadInfo info(200, "Pet");
        info.guid.bytes[0] = 1;
        p.SetUpBreed(info, false);
        p.SetGoalManager(new scenariotest::ReportingGoalManager(
            &p, [&reports = p.reports](PlanStatus status) { reports.push_back(status); }));
        p.SetDrawPoint(at);
        p.SetBehindPetDoor(false);
        p.NewState(0);
        p.GetGoalManager()->SetGoalProcessing(true);
        mPet = &p;
        mOwned = std::move(pet);
        return p;
    }
    ToySprite& Toy(XPoint at)
    {
        auto& toy = MakeSprite<ToySprite>("Ball", 300, XRect(at.x - 10, at.y - 10, at.x + 10, at.y + 10));
        toy.SetAdjValue(eAdjType, 6);
        g_Oberon.GetCurrentArea()->AddVrel(toy, -1);
        return toy;
    }
    XPoint PawPoint(PetSprite& pet) { return pet.GetBallPoint(pet.MapFromUBall(UBall(6))); }
    // The stage point of the pointer, as the frame driver reads it.
    XPoint PointerOnStage()
    {
        const CShlGlobals& g = *Get_ShlGlobals();
        const XPoint screen = mWindows.CursorPosition();
        const XPoint client = mWindows.ClientToScreen(g.mHwndCurrent, {0, 0});
        return XPoint(screen.x - client.x - g.mStageOrigin.x, screen.y - client.y - g.mStageOrigin.y);
    }
    // Frames of the pet until its test goal is done, then a few more; the hand follows the pointer each frame as
    // the frame driver has it. Answers the frames the goal took (or -1).
    int Run(PetSprite& pet, int most, HeadlessInput* input = nullptr)
    {
        pet.GetGoalManager()->AddGoal(GoalToken(mGoal, 90, nullptr, nullptr, -1, -1, -1));
        CShlGlobals& g = *Get_ShlGlobals();
        int took = -1;
        for (int i = 1; i <= most; ++i) {
            if (input) input->Feed(mWindows, i);
            g.mCursorHistory[1] = g.mCursorHistory[0];
            g.mCursorHistory[0] = PointerOnStage();
            mHand->SetDrawPointForSpriteOnly(g.mCursorHistory[0]);
            mHand->HandleCursorWiggling();
            g.mFrameCount = ++mFrame;
            pet.GetGoalManager()->UpdateGoals();
            pet.UpdateState();
            if (took < 0 && pet.GetGoalManager()->GetActiveGoalToken()->kind == -1) {
                took = i;
                most = i + 40;
            }
        }
        return took;
    }

    platform::HeadlessWindowSystem mWindows;
    XCursor mPointer;
    CursorSprite* mHand = nullptr;
    PetSprite* mPet = nullptr;
    std::unique_ptr<PetSprite> mOwned;
    int mGoal = -1;
    uint32_t mFrame = 0;
};

TEST_F(SwatScenarioTest, OurCatSwatsAtAToyUntilItsStepIsReportedOnce)
{
    std::vector<std::vector<std::string>> runs;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        platform::GlobalRandom().Seed(21);
        auto& cat = Make<CatSprite>(XPoint(400, 300));
        ToySprite& toy = Toy(PawPoint(cat));
        theTarget = &toy;
        EXPECT_GT(Run(cat, 3000), 0);
        EXPECT_EQ(cat.reports.size(), 1u);
        EXPECT_EQ(cat.GetCurrentState(), 0);
        EXPECT_NE(std::find(cat.trace.begin(), cat.trace.end(), "62"), cat.trace.end());
        runs.push_back(cat.trace);
        g_Oberon.GetCurrentArea()->RemVrel(toy);
        scenariotest::RemovePet(cat);
        mOwned.reset();
        mPet = nullptr;
    }
    EXPECT_EQ(runs[0], runs[1]) << "same seed, same run";
}

TEST_F(SwatScenarioTest, EverySwattingRunOfOurCatAndDogAtAToyReportsItsStepOnce)
{
    int hits = 0;
    for (int kind : {0, 1})
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE(std::to_string(kind) + " seed " + std::to_string(seed));
            platform::GlobalRandom().Seed(seed);
            PetSprite& pet = kind == 0 ? static_cast<PetSprite&>(Make<CatSprite>(XPoint(400, 300)))
                                       : static_cast<PetSprite&>(Make<DogSprite>(XPoint(400, 300)));
            // Near the paw, or out of reach above it.
            const XPoint paw = PawPoint(pet);
            ToySprite& toy = Toy(seed % 2 ? paw : XPoint(paw.x, paw.y - 200));
            theTarget = &toy;
            EXPECT_GT(Run(pet, 3000), 0);
            const std::vector<int>& reports = kind == 0 ? static_cast<SwatScenarioSwatPet<CatSprite>&>(pet).reports
                                                        : static_cast<SwatScenarioSwatPet<DogSprite>&>(pet).reports;
            EXPECT_EQ(reports.size(), 1u);
            hits += reports.size() == 1 && reports[0] == ePlanStepSucceeded;
            EXPECT_EQ(pet.GetCurrentState(), 0);
            g_Oberon.GetCurrentArea()->RemVrel(toy);
            scenariotest::RemovePet(pet);
            mOwned.reset();
            mPet = nullptr;
        }
    EXPECT_GT(hits, 0) << "no swat connected";
}

// The hand comes over to the cat and stays; a swat that connects knocks the pointer fifty away.
TEST_F(SwatScenarioTest, OurCatSwatsAtTheHandAndKnocksThePointer)
{
    int knocked = 0;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        platform::GlobalRandom().Seed(seed);
        auto& cat = Make<CatSprite>(XPoint(400, 300));
        const XPoint paw = PawPoint(cat);
        HeadlessInput input;
        std::string error;
        ASSERT_TRUE(input.Parse("1 move 700 500\n2 move " + std::to_string(paw.x + 30) + " " +
                                    std::to_string(paw.y + 20) + "\n3 move " + std::to_string(paw.x) + " " +
                                    std::to_string(paw.y) + "\n",
                                &error))
            << error;
        theTarget = mHand;
        const int took = Run(cat, 3000, &input);
        EXPECT_GT(took, 0);
        EXPECT_EQ(cat.reports.size(), 1u);
        EXPECT_EQ(cat.GetCurrentState(), 0);
        // After the input is over, any move of the hand is a knock.
        const XPoint end = mHand->GetDrawPoint();
        const double moved = std::hypot(end.x - paw.x, end.y - paw.y);
        knocked += moved > 0;
        scenariotest::RemovePet(cat);
        mOwned.reset();
        mPet = nullptr;
    }
    EXPECT_GT(knocked, 0) << "the hand was never knocked";
}

} // namespace
