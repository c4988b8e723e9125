// Our own pets on their real scripts drink from a bottle that the user's hand holds to their mouth: the hand's
// press, moves and release come from a headless input file and reach the bottle through the world's own hand
// code. Each pet runs a test goal whose test plan (under a test owner tag) starts the suckling once the bottle is
// in the hand and moves the pet on at the step's report. Every run ends with exactly one report, the bottle free
// and the pet's mouth drawn again; the same seed gives the same run.
#include "Support/BuiltGoalsAside.h"
#include "ScenarioSupport.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/engine/Plan.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/HeadlessInput.h"
#include "Kovi/toys/ToySprite3D.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/Oberon.h"
#include "Model/balls/XGlomz.h"
#include "Platform/Clock.h"
#include "Platform/Random.h"
#include "Support/InputPlayer.h"
#include "Support/TestBreed.h"

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kMouthUBall = 19;
constexpr int kGrown = 40;

VrelSprite* theBottle = nullptr;
std::vector<int>* theReports = nullptr;

// The test plan's number, which the test goal runs.
int theSucklePlanNumber = -1;

template <class Species>
class SuckleScenarioOurPet : public scenariotest::OurBreed<Species> {
public:
    void NewState(int state) override
    {
        if (trace) trace->push_back(std::to_string(frame) + " state " + std::to_string(state));
        PetSprite::NewState(state);
    }
    void PushUAction(int u) override
    {
        if (trace) trace->push_back(std::to_string(frame) + " action " + std::to_string(u));
        PetSprite::PushUAction(u);
    }
    // Without goal generation an idle pet stands.
    void GenerateNewGoal() override {}
    std::vector<std::string>* trace = nullptr;
    long frame = 0;
};

class SuckleScenarioTest : public scenariotest::ScenarioWorldTest {
protected:
    void SetUp() override
    {
        ScenarioWorldTest::SetUp();
        if (HasFatalFailure()) return;
        // The pets here do only what the test gives them to do.
        SetBuiltGoalsAside();
        // The step offers the bottle; its report ends the plan and sends the pet back to standing.
        scenariotest::OneStepPlan plan(
            "testSucklePlan",
            [](PetSprite& pet, PlanToken& token) {
                pet.SuckleSprite1(theBottle);
                token.status = ePlanRunning;
            },
            [](PlanStatus report) { theReports->push_back(report); });
        theSucklePlanNumber = SBehaviorRegistry::RegisterPlan(plan, nullptr);
        mGoal =
            SBehaviorRegistry::RegisterGoal(scenariotest::RunPlanOnceGoal(30102, "testSuckle", &theSucklePlanNumber), nullptr);
        theReports = &mReports;
        MakeArea("Family Room", true);
        mCursor = &MakeSprite<CursorSprite>("Cursor", 1000, XRect());
        mCursor->InitCursorSprite(1000);
        g_Oberon.MoveVrelToHost(*mCursor, *g_Oberon.GetCurrentArea(), -1);
    }
    void TearDown() override
    {
        if (mPet) scenariotest::RemovePet(*mPet);
        mOwnedPet.reset();
        theReports = nullptr;
        theBottle = nullptr;
        ScenarioWorldTest::TearDown();
    }

    template <class Species>
    SuckleScenarioOurPet<Species>& Make(XPoint at)
    {
        auto pet = std::make_unique<SuckleScenarioOurPet<Species>>();
        SuckleScenarioOurPet<Species>& p = *pet;
        LoadInfo info(int16_t(200), "Pet");
        info.guid.bytes[0] = 1;
        p.SetUpBreed(info, false);
        p.SetDrawPoint(at);
        p.SetBehindPetDoor(false);
        p.trace = &mTrace;
        p.NewState(0);
        p.GetGoalManager()->SetGoalProcessing(true);
        mPet = &p;
        mOwnedPet = std::move(pet);
        return p;
    }
    // The bottle stands at the pet's mouth, where the hand will take it.
    ToySprite3D& PutBottleAtMouth(PetSprite& pet)
    {
        const XPoint mouth = pet.GetBallPoint(pet.MapFromUBall(UBall(3)));
        ToySprite3D& bottle = MakeSprite<ToySprite3D>("Bottle", 400,
                                                      XRect(mouth.x - 8, mouth.y - 8, mouth.x + 8, mouth.y + 8));
        g_Oberon.MoveVrelToHost(bottle, *g_Oberon.GetCurrentArea(), -1);
        theBottle = &bottle;
        return bottle;
    }
    // The hand goes to the bottle, presses on it, wiggles it a little at the mouth and lets go at `release`
    // (never when 0).
    static std::string HoldBottle(XPoint at, int release)
    {
        std::ostringstream text;
        text << "0 move " << at.x << " " << at.y << "\n1 press left\n";
        for (int f = 4; f < 40; f += 4) text << f << " move " << at.x + (f % 8 ? 3 : 0) << " " << at.y << "\n";
        if (release) text << release << " release left\n";
        return text.str();
    }

    // Frames as the frame driver runs them: the hand's input into the shell's history, the world (where the hand
    // takes, drags and lets go of the bottle), then the pet's goals and state. The test goal is given once the
    // hand holds the bottle. Answers the frame the goal finished at (or -1). Checks, every frame, that the pet's
    // lips are hidden exactly while it suckles and that no step is reported twice.
    int Run(SuckleScenarioOurPet<CatSprite>* cat, PetSprite& pet, const std::string& inputText, int most)
    {
        HeadlessInput input;
        std::string error;
        EXPECT_TRUE(input.Parse(inputText, &error)) << error;
        CShlGlobals* g = Get_ShlGlobals();
        int finished = -1;
        bool ordered = false;
        const int lips = pet.MapFromUBall(UBall(kMouthUBall));
        PlayInput(input, most, [&](int frame, const InputFrame& now) {
            if (finished >= 0) return;
            if (cat) cat->frame = frame;
            if (auto* dog = dynamic_cast<SuckleScenarioOurPet<DogSprite>*>(&pet)) dog->frame = frame;
            scenariotest::PushHand(now.at, now.left);
            mCursor->SetDrawPointForSpriteOnly(now.at);
            g_Oberon.Run();
            if (!ordered && theBottle->GetGrabbing() == mCursor) {
                ordered = true;
                pet.GetGoalManager()->AddGoal(GoalToken(mGoal, 90, nullptr, nullptr, -1, -1, -1));
            }
            pet.GetGoalManager()->UpdateGoals();
            pet.UpdateState();
            ++g->mFrameCount;
            const int state = pet.GetCurrentState();
            const bool suckling = state == eStateSucklingStand || state == eStateSucklingOnBack;
            ASSERT_EQ(pet.GetGlomz()->IsBallHidden(lips), suckling) << "frame " << frame;
            ASSERT_LE(mReports.size(), 1u) << "frame " << frame;
            if (ordered && pet.GetGoalManager()->GetActiveGoalToken()->kind == -1) finished = frame;
        });
        return finished;
    }
    // One report, the pet standing again and holding nothing, and the bottle nobody's.
    void ExpectCleanEnd(PetSprite& pet, ToySprite3D& bottle, int report)
    {
        EXPECT_EQ(mReports, std::vector<int>{report});
        EXPECT_EQ(pet.GetCurrentState(), 0);
        EXPECT_EQ(pet.GetControlSprite(), nullptr);
        EXPECT_EQ(bottle.GetTuggingPet(), nullptr);
        EXPECT_EQ(bottle.GetTugMode(), 0);
        // A cat that held the bottle puts it down beside itself; otherwise it is placed against nothing.
        EXPECT_NE(bottle.GetTargetRelation(), 2) << "still drawn as the drinker's bottle";
    }
    void ExpectToStopWhenLetGo(PetSprite& pet, SuckleScenarioOurPet<CatSprite>* cat, const char* sip)
    {
        mTrace.clear();
        mReports.clear();
        ToySprite3D& bottle = PutBottleAtMouth(pet);
        const XPoint mouth = pet.GetBallPoint(pet.MapFromUBall(UBall(3)));
        const int end = Run(cat, pet, HoldBottle(mouth, 30), 200);
        EXPECT_GE(end, 30) << "it drank while the hand held the bottle";
        EXPECT_LT(end, 35) << "and stopped as soon as the hand let go";
        EXPECT_TRUE(Entered(eStateSucklingStand));
        EXPECT_FALSE(Entered(eStateSucklingOnBack));
        EXPECT_GT(Count(sip), 1);
        ExpectCleanEnd(pet, bottle, ePlanStepFailed);
        EXPECT_EQ(bottle.GetTarget(), nullptr);
        g_Oberon.GetCurrentArea()->RemVrel(bottle);
    }
    // The pet made last leaves the world.
    void Forget(PetSprite& pet)
    {
        scenariotest::RemovePet(pet);
        mOwnedPet.reset();
        mPet = nullptr;
    }
    bool Entered(int state) const
    {
        return std::any_of(mTrace.begin(), mTrace.end(),
                           [&](const std::string& line) { return line.ends_with(" state " + std::to_string(state)); });
    }
    int Count(const std::string& what) const
    {
        return int(std::count_if(mTrace.begin(), mTrace.end(),
                                 [&](const std::string& line) { return line.ends_with(what); }));
    }

    std::vector<std::string> mTrace;
    std::vector<int> mReports;
    CursorSprite* mCursor = nullptr;
    PetSprite* mPet = nullptr;
    std::unique_ptr<PetSprite> mOwnedPet;
    int mGoal = -1;
};

// The hand holds the bottle to a full grown cat and then lets go: the cat takes it, lies on its back and drinks
// until it has had enough.
TEST_F(SuckleScenarioTest, AGrownCatLeftWithTheBottleDrinksOnItsBackUntilFull)
{
    std::vector<std::vector<std::string>> runs;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        platform::GlobalRandom().Seed(21);
        mTrace.clear();
        mReports.clear();
        auto& cat = Make<CatSprite>(XPoint(400, 400));
        PetSprite::SetPetBiorhythm3(&cat, eBioAge, kGrown);
        PetSprite::SetPetBiorhythm3(&cat, eBioFullness, 100);
        ToySprite3D& bottle = PutBottleAtMouth(cat);
        const XPoint mouth = cat.GetBallPoint(cat.MapFromUBall(UBall(3)));
        const int end = Run(&cat, cat, HoldBottle(mouth, 20), 1000);
        EXPECT_GT(end, 20) << "the goal never finished";
        EXPECT_TRUE(Entered(eStateSucklingStand));
        EXPECT_TRUE(Entered(eStateSucklingOnBack));
        EXPECT_GT(Count(" action 282"), 10) << "more than ten sips on its back";
        ExpectCleanEnd(cat, bottle, ePlanStepSucceeded);
        runs.push_back(mTrace);
        Forget(cat);
        g_Oberon.GetCurrentArea()->RemVrel(bottle);
    }
    EXPECT_EQ(runs[0], runs[1]) << "same seed, same run";
}

// A grown dog, or a newborn kitten, drinks while the hand holds the bottle and stops when the hand lets go.
TEST_F(SuckleScenarioTest, ADogOrANewbornDrinksWhileTheHandHoldsTheBottleAndStopsWhenItLetsGo)
{
    platform::GlobalRandom().Seed(22);
    {
        SCOPED_TRACE("grown dog");
        auto& dog = Make<DogSprite>(XPoint(400, 400));
        PetSprite::SetPetBiorhythm3(&dog, eBioAge, kGrown);
        ExpectToStopWhenLetGo(dog, nullptr, " action 280");
        Forget(dog);
    }
    {
        SCOPED_TRACE("newborn cat");
        auto& kitten = Make<CatSprite>(XPoint(400, 400));
        ASSERT_TRUE(kitten.GetIsNewborn());
        ExpectToStopWhenLetGo(kitten, &kitten, " action 431");
        EXPECT_EQ(Count(" action 280"), 0);
        EXPECT_EQ(Count(" action 281"), 0) << "a newborn never pulls after the bottle";
    }
}

// A full dog whose bottle the hand keeps at its mouth drinks until it has had enough.
TEST_F(SuckleScenarioTest, AFullDogDrinksFromTheHeldBottleUntilItHasHadEnough)
{
    platform::GlobalRandom().Seed(23);
    auto& dog = Make<DogSprite>(XPoint(400, 400));
    PetSprite::SetPetBiorhythm3(&dog, eBioAge, kGrown);
    PetSprite::SetPetBiorhythm3(&dog, eBioFullness, 100);
    ToySprite3D& bottle = PutBottleAtMouth(dog);
    const XPoint mouth = dog.GetBallPoint(dog.MapFromUBall(UBall(3)));
    const int end = Run(nullptr, dog, HoldBottle(mouth, 0), 1000);
    EXPECT_GT(end, 0) << "the goal never finished";
    EXPECT_GT(Count(" action 280"), 10);
    ExpectCleanEnd(dog, bottle, ePlanStepSucceeded);
}

} // namespace
