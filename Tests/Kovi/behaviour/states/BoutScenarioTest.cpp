// Bouts between two of our own pets on their real scripts in a world area: the plan's part (the flag, the
// command, moving on when the step is reported) is played by the test. Each bout ends with both pets' steps
// reported once and nothing left held, and the same seed gives the same run.
#include "../../world/WorldFixture.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/CursorSprite.h"
#include "Platform/Clock.h"
#include "Platform/PathResolver.h"
#include "Support/ProgramResources.h"
#include "Support/TestBreed.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The goals of a test plan: the step reports are recorded and the pet is moved on at once, as a plan would.
class PlanGoals : public GoalManager {
public:
    void UpdateGoals() override {}
    void SetPlanStepStatus(PlanStatus status) override
    {
        reports.push_back(status);
        if (onReport) onReport();
    }
    std::vector<int> reports;
    std::function<void()> onReport;
};

template <class Species>
class OurPet : public TestBreed<Species> {
public:
    void SetUpBreed(const LoadInfo& info, bool) override
    {
        if constexpr (std::is_same_v<Species, DogSprite>)
            this->InitPetSprite(info, eChrzDog, "\\KviFiles\\Dog\\Dapple\\Dapple.lnz", "\\KviFiles\\Dog\\Dog.scp",
                                nullptr, true, -1);
        else
            this->InitPetSprite(info, eChrzCat, "\\KviFiles\\Cat\\Tansy\\Tansy.lnz", "\\KviFiles\\Cat\\Cat.scp",
                                nullptr, true, -1);
    }
    void NewState(int state) override
    {
        if (trace) trace->push_back(std::to_string(frame ? *frame : 0) + " " + role + " " + std::to_string(state));
        PetSprite::NewState(state);
    }
    void PushUAction(int u) override
    {
        pushed.push_back(u);
        PetSprite::PushUAction(u);
    }
    std::vector<std::string>* trace = nullptr;
    const uint32_t* frame = nullptr;
    char role = '?';
    std::vector<int> pushed;
};

class BoutScenarioTest : public worldtest::WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        platform::PathResolver& resolver = platform::ThePathResolver();
        mSavedContent = resolver.ContentRoot();
        mSavedUser = resolver.UserRoot();
        std::filesystem::create_directories(m_temp / "user" / "Adopted Kovi");
        resolver.SetRoots(KOVI_BUILD_ROOT, m_temp / "user");
        mPreviousClock = platform::SetClockSource(&mClock);
        mProgram = std::make_unique<ProgramResources>();
        ASSERT_TRUE(mProgram->Loaded());
        SBehaviorRegistry::Initialize();
        MakeArea("Family Room", true);
        VrelSprite::s_CursorSprite = &MakeSprite<CursorSprite>("Cursor", 100, XRect(0, 0, 4, 4));
    }
    void TearDown() override
    {
        for (PetSprite* pet : mPets) {
            pet->mPetFlags |= PetSprite::kDontSaveInDestructor;
            g_Oberon.RemVrel(*pet);
        }
        mOwned.clear();
        mPets.clear();
        SBehaviorRegistry::Finalize();
        mProgram.reset();
        WorldTest::TearDown();
        platform::SetClockSource(mPreviousClock);
        platform::ThePathResolver().SetRoots(mSavedContent, mSavedUser);
    }

    template <class Species>
    OurPet<Species>& Make(XPoint at, char role)
    {
        auto pet = std::make_unique<OurPet<Species>>();
        OurPet<Species>& p = *pet;
        LoadInfo info(int16_t(200 + mPets.size()), "Pet");
        info.guid.bytes[0] = uint8_t(mPets.size() + 1);
        p.SetUpBreed(info, false);
        p.SetDrawPoint(at);
        p.SetBehindPetDoor(false);
        p.trace = &trace;
        p.role = role;
        p.frame = &frame;
        auto* goals = new PlanGoals;
        p.SetGoalManager(goals);
        goals->onReport = [&p] { p.NewState(0); };
        mGoals.push_back(goals);
        p.NewState(0);
        mPets.push_back(&p);
        mOwned.push_back(std::move(pet));
        return p;
    }
    PlanGoals& Goals(PetSprite& pet) { return *static_cast<PlanGoals*>(pet.GetGoalManager()); }

    // Frames of both pets until both are back in state 0; answers the frames it took (or -1). A tug reports
    // nothing: the plan moves a pet on when its goals come back on.
    int RunUntilBothDone(PetSprite& a, PetSprite& b, int most)
    {
        for (int i = 1; i <= most; ++i) {
            Get_ShlGlobals()->mFrameCount = ++frame;
            for (PetSprite* p : {&a, &b}) {
                p->UpdateState();
                const int state = p->GetCurrentState();
                if (state >= eStateTuggingToSnagging && state <= eStateUserTugToyTugging &&
                    p->GetGoalManager()->GetGoalProcessing()) {
                    EXPECT_FALSE(p->mBouts.tugging);
                    p->NewState(0);
                }
            }
            if (a.GetCurrentState() == 0 && b.GetCurrentState() == 0) return i;
        }
        return -1;
    }
    void ExpectCleanEnd(PetSprite& a, PetSprite& b)
    {
        for (PetSprite* p : {&a, &b}) {
            EXPECT_EQ(Goals(*p).reports, std::vector<int>{ePlanStepSucceeded}) << "pet " << p->GetSessionID();
            EXPECT_EQ(p->GetControlSprite(), nullptr) << "pet " << p->GetSessionID() << " still holds something";
            EXPECT_FALSE(p->mBouts.wrestling || p->mBouts.nipping || p->mBouts.catFighting || p->mBouts.tugging);
        }
    }

    std::vector<std::string> trace;
    uint32_t frame = 0;
    std::vector<PlanGoals*> mGoals;
    std::vector<PetSprite*> mPets;
    std::vector<std::unique_ptr<PetSprite>> mOwned;

private:
    std::filesystem::path mSavedContent, mSavedUser;
    platform::ClockSource* mPreviousClock = nullptr;
    std::unique_ptr<ProgramResources> mProgram;
    platform::VirtualClock mClock{0, 1'700'000'000};
};

TEST_F(BoutScenarioTest, TwoDogsWrestleOnTheirOwnScriptsUntilTheBoutEndsForBoth)
{
    std::vector<std::vector<std::string>> runs;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        platform::GlobalRandom().Seed(11);
        trace.clear();
        frame = 0;
        auto& a = Make<DogSprite>(XPoint(300, 300), 'a');
        auto& b = Make<DogSprite>(XPoint(360, 300), 'b');
        a.mBouts.wrestling = b.mBouts.wrestling = true;
        a.WrestlePet2(&b, true);
        b.WrestlePet2(&a, false);
        EXPECT_GT(RunUntilBothDone(a, b, 4000), 0);
        ExpectCleanEnd(a, b);
        const std::vector<int> masterActions = {230, 232, 236, 243, 241, 242, 238, 240, 253};
        int chosen = 0;
        for (PetSprite* p : {static_cast<PetSprite*>(&a), static_cast<PetSprite*>(&b)})
            for (int u : static_cast<OurPet<DogSprite>*>(p)->pushed)
                chosen += std::count(masterActions.begin(), masterActions.end(), u);
        EXPECT_GT(chosen, 0) << "the master picks actions from its real poses";
        runs.push_back(trace);
    }
    EXPECT_EQ(runs[0], runs[1]) << "same seed, same run";
}

TEST_F(BoutScenarioTest, NippingThatTurnsIntoWrestlingEndsForBoth)
{
    auto& a = Make<DogSprite>(XPoint(300, 300), 'a');
    auto& b = Make<DogSprite>(XPoint(360, 300), 'b');
    bool turned = false;
    for (uint32_t seed = 1; seed <= 40 && !turned; ++seed) {
        SCOPED_TRACE(seed);
        platform::GlobalRandom().Seed(seed);
        trace.clear();
        Goals(a).reports.clear();
        Goals(b).reports.clear();
        a.mBouts.nipping = b.mBouts.nipping = true;
        a.NipAtPet2(&b, true);
        b.NipAtPet2(&a, false);
        EXPECT_GT(RunUntilBothDone(a, b, 4000), 0);
        ExpectCleanEnd(a, b);
        for (const std::string& line : trace) turned |= line.ends_with(" 78");
    }
    EXPECT_TRUE(turned) << "no bout turned into wrestling";
}

TEST_F(BoutScenarioTest, TwoCatsFightUntilBothPlayTheEnd)
{
    auto& a = Make<CatSprite>(XPoint(300, 300), 'a');
    auto& b = Make<CatSprite>(XPoint(360, 300), 'b');
    for (uint32_t seed : {2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        platform::GlobalRandom().Seed(seed);
        Goals(a).reports.clear();
        Goals(b).reports.clear();
        a.mBouts.catFighting = b.mBouts.catFighting = true;
        a.CatFight2(&b, true);
        b.CatFight2(&a, false);
        EXPECT_GT(RunUntilBothDone(a, b, 4000), 0);
        ExpectCleanEnd(a, b);
    }
}

TEST_F(BoutScenarioTest, TwoDogsTossAToyUntilACatchEndsTheGame)
{
    auto& a = Make<DogSprite>(XPoint(300, 300), 'a');
    auto& b = Make<DogSprite>(XPoint(420, 300), 'b');
    auto& toy = MakeSprite<ToySprite>("Ball", 300, XRect(295, 295, 305, 305));
    g_Oberon.GetCurrentArea()->AddVrel(toy, -1);
    for (uint32_t seed : {5u, 6u}) {
        SCOPED_TRACE(seed);
        platform::GlobalRandom().Seed(seed);
        Goals(a).reports.clear();
        Goals(b).reports.clear();
        b.DetachSprites(-1, 666);
        a.AttachSprite(&toy, a.MapFromUBall(UBall(20)), 0, -1, nullptr, true, eStackModePlain);
        ASSERT_TRUE(a.AmIAttachedToSprite1(&toy));
        a.TossSpriteWithPet2(&toy, &b);
        b.TossSpriteWithPet2(&toy, &a);
        ASSERT_EQ(a.GetCurrentState(), eStateTosser);
        ASSERT_EQ(b.GetCurrentState(), eStateTossee);
        EXPECT_GT(RunUntilBothDone(a, b, 4000), 0);
        for (PetSprite* p : {static_cast<PetSprite*>(&a), static_cast<PetSprite*>(&b)}) {
            ASSERT_EQ(Goals(*p).reports.size(), 1u);
            EXPECT_EQ(Goals(*p).reports[0], ePlanStepSucceeded) << "the game ends with a catch";
        }
        // The catcher keeps the toy; nobody else holds anything.
        EXPECT_TRUE((a.GetControlSprite() == &toy) != (b.GetControlSprite() == &toy));
    }
    g_Oberon.GetCurrentArea()->RemVrel(toy);
}

TEST_F(BoutScenarioTest, TwoDogsTugAToyUntilTheTugEndsWithGoalsBackOn)
{
    auto& a = Make<DogSprite>(XPoint(300, 300), 'a');
    auto& b = Make<DogSprite>(XPoint(380, 300), 'b');
    auto& toy = MakeSprite<ToySprite>("Rope", 301, XRect(335, 295, 345, 305));
    g_Oberon.GetCurrentArea()->AddVrel(toy, -1);
    for (uint32_t seed : {7u, 8u, 9u}) {
        SCOPED_TRACE(seed);
        platform::GlobalRandom().Seed(seed);
        b.DetachSprites(-1, 666);
        a.AttachSprite(&toy, a.MapFromUBall(UBall(3)), 1, -1, nullptr, true, eStackModePlain);
        a.Perception().target = &b;
        a.NewState(eStateTugger);
        b.TugOfWarWithSprite1(&a);
        ASSERT_EQ(b.GetCurrentState(), eStateTuggee);
        EXPECT_FALSE(a.GetGoalManager()->GetGoalProcessing());
        EXPECT_GT(RunUntilBothDone(a, b, 4000), 0);
        for (PetSprite* p : {static_cast<PetSprite*>(&a), static_cast<PetSprite*>(&b)}) {
            EXPECT_TRUE(p->GetGoalManager()->GetGoalProcessing());
            EXPECT_FALSE(p->mBouts.tugging);
        }
        EXPECT_FALSE(a.GetControlSprite() == &toy && b.GetControlSprite() == &toy) << "one holder at most";
    }
    a.DetachSprites(-1, 666);
    b.DetachSprites(-1, 666);
    g_Oberon.GetCurrentArea()->RemVrel(toy);
}

} // namespace
