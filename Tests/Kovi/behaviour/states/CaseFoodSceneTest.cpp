// Our hungry dog, built from our content as its breed module builds it, with a pet file's record, in a scene run
// headless with the carrying case open and a treat lying on the case's shelf: the dog swats the treat off the
// shelf and swallows it as it picks it up; a treat it carries it eats, and its health history keeps that one.
#include "ScenarioSupport.h"
#include "Kovi/behaviour/engine/BehaviorTrace.h"
#include "Kovi/heredity/PetFile.h"
#include "Kovi/heredity/VeterinaryHistory.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Engine/files/xdownload.h"
#include "Kovi/toys/Sprite_Food.h"
#include "Kovi/toys/Sprite_SBox.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/CursorSprite.h"
#include "Platform/Random.h"
#include "Support/AudioBackendChoice.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The dog wants only what its eating goal's filter proposes, so the draws of its other goals do not lead it away
// from the food.
class CaseFoodSceneHungryDog : public scenariotest::OurBreed<DogSprite> {
public:
    void GenerateNewGoal() override
    {
        if (!proposeEating) return;
        XTSmartPtr<VrelSprite> food, with;
        int priority = 0, a = -1, b = -1, c = -1;
        Goal* eat = SBehaviorRegistry::GetGoal(eGoalEat);
        if (eat && eat->Filter(*this, eSearchBiorhythm, eNoEvent, priority, food, with, a, b, c) > 0)
            GetGoalManager()->AddGoal(GoalToken(eGoalEat, priority, food.get(), with.get(), -1, -1, -1));
    }
    bool proposeEating = true;
};

// A room with a floor under a horizon, where what is knocked off the shelf lands.
class CaseFoodSceneRoom : public worldtest::TestArea {
public:
    static constexpr int kHorizon = 600;
    CaseFoodSceneRoom() : TestArea("Family Room") {}
    int GetHorizonAt(const XPoint&) const override { return kHorizon; }
    int GetLowestHorizonAt(int, int) const override { return kHorizon; }
};

// The frames at which each plan first started, in order ("frame pet plan kind stepIndex status").
std::vector<std::pair<long, int>> PlanStarts(const std::vector<std::string>& trace)
{
    std::vector<std::pair<long, int>> started;
    for (const std::string& line : trace) {
        std::istringstream in(line);
        long frame;
        int pet, kind, index, status;
        std::string word;
        if (!(in >> frame >> pet >> word) || word != "plan" || !(in >> kind >> index >> status)) continue;
        if (status == 0 && index == 0) started.emplace_back(frame, kind);
    }
    return started;
}

class CaseFoodSceneTest : public scenariotest::ScenarioWorldTest {
protected:
    void SetUp() override
    {
        ScenarioWorldTest::SetUp();
        if (HasFatalFailure()) return;
        mArea = &EnterRoom<CaseFoodSceneRoom>();
        BehaviorTrace::SetSink([this](const std::string& line) { mTrace.push_back(line); });
    }
    void TearDown() override
    {
        BehaviorTrace::Close();
        if (mDog) {
            mDog->NewState(eState);
            mDog->DetachSprites(-1, 666);
            scenariotest::RemovePet(*mDog);
            mDog.reset();
        }
        for (const auto& sprite : m_sprites) g_Oberon.RemVrel(*sprite);
        Set_g_Case(nullptr);
        VrelSprite::s_CursorSprite = nullptr;
        ScenarioWorldTest::TearDown();
    }

    // Our dog on the floor, its goals on, with the record of a pet file the content tool made hungry.
    CaseFoodSceneHungryDog& MakeDog(XPoint at)
    {
        const std::filesystem::path file = m_temp / "Rex.pet";
        EXPECT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "pet", "make", "adult", file.string(), "--dog", "--seed",
                                         "5", "--drive", "fullness=5", "--drive", "energy=50"}),
                  0);
        const std::vector<uint8_t> bytes = testfiles::ReadFile(file);
        LoadInfo info;
        mRecord = std::make_unique<KoviInfo>();
        EXPECT_EQ(ReadPetBytes(std::string(bytes.begin(), bytes.end()), info, *mRecord, PetReadOptions{}),
                  PetFileStatus::Ok);
        mDog = std::make_unique<CaseFoodSceneHungryDog>();
        mDog->SetUpBreed(info, false);
        mDog->SetKoviInfo(mRecord.get());
        scenariotest::StandAt(*mDog, at);
        g_Oberon.MoveVrelToHere(*mDog, -1);
        mDog->GetGoalManager()->SetGoalProcessing(true);
        return *mDog;
    }
    // One frame of the scene as the world runs it.
    void Frame()
    {
        ++Get_ShlGlobals()->mFrameCount;
        mClock.Advance(50);
        mArea->RunAlways();
        mArea->RunUpdate();
    }
    std::string Trace() const
    {
        std::string all;
        for (const std::string& line : mTrace) all += line + "\n";
        return all;
    }
    // How many eating goals have ended.
    int EatingFinished() const
    {
        int ended = 0;
        for (const std::string& line : mTrace) ended += line.find(" goal finish 0 23 ") != std::string::npos;
        return ended;
    }
    // The plans the dog started, in order, a plan started again straight after itself counted once; up to the
    // last end of an eating goal when asked (a pause may start in the same frame).
    std::vector<int> PlansStarted(bool untilEatingEnds = false) const
    {
        std::vector<std::string> trace = mTrace;
        if (untilEatingEnds) {
            const auto last = std::find_if(trace.rbegin(), trace.rend(), [](const std::string& line) {
                return line.find(" goal finish 0 23 ") != std::string::npos;
            });
            trace.erase(last.base(), trace.end());
        }
        std::vector<int> plans;
        for (const auto& [frame, plan] : PlanStarts(trace))
            if (plans.empty() || plans.back() != plan) plans.push_back(plan);
        return plans;
    }
    // A small treat a dog can pick up; it falls when knocked.
    Sprite_Food& Treat(int16_t id, const XRect& rect)
    {
        auto& treat = MakeSprite<Sprite_Food>("Treat", id, rect);
        treat.SetAdjValue(eAdjType, 6);
        treat.SetAdjValue(eAdjEdible, 100);
        treat.SetAdjValue(eAdjSize, 5);
        treat.SetAdjValue(eAdjDensity, 50);
        treat.SetGrabable(true);
        return treat;
    }

    // The carrying case open in the room, made ten minutes after the pet (the content tool made it then).
    Sprite_Case& OpenCase()
    {
        mClock.Advance(600'000);
        auto& shelf = MakeSprite<Sprite_Case>("Case", 400, XRect(40, 638, 200, 728));
        shelf.InitHost(eOpenAll, false, 0);
        Set_g_Case(&shelf);
        // In the world's list, as the program's sprites are: the walk aims by it.
        g_Oberon.AddVrel(shelf);
        g_Oberon.MoveVrelToHere(shelf, -1);
        return shelf;
    }
    Sprite_Food& TreatOnTheShelf(Sprite_Case& shelf)
    {
        Sprite_Food& treat = Treat(301, XRect(170, 650, 186, 666));
        g_Oberon.AddVrel(treat);
        shelf.AddVrel(treat, -1);
        return treat;
    }

    worldtest::TestArea* mArea = nullptr;
    std::unique_ptr<KoviInfo> mRecord;
    std::unique_ptr<CaseFoodSceneHungryDog> mDog;
    std::vector<std::string> mTrace;

private:
    // The dog's voice plays into memory.
    AudioBackendChoice mAudio;
};

// The eating goal's pick-up swallows loose food (the treat goes at the end of the frame). The swat has to land on
// the case under the treat: a dog that stopped short of the case swatted at the floor beside it for ever.
TEST_F(CaseFoodSceneTest, AHungryDogSwatsTheTreatOffTheCasesShelfAndSwallowsIt)
{
    platform::GlobalRandom().Seed(5);
    Sprite_Case& shelf = OpenCase();
    Sprite_Food& treat = TreatOnTheShelf(shelf);
    CaseFoodSceneHungryDog& dog = MakeDog(XPoint(560, 680));
    ASSERT_TRUE(dog.IsSpriteInShelf1(&treat));
    const int fullness = PetSprite::GetPetBiorhythm2(&dog, eBioFullness);

    bool leftTheShelf = false;
    for (int frame = 0; frame < 3000 && !treat.GetShouldIBeDeleted(); ++frame) {
        Frame();
        leftTheShelf = leftTheShelf || treat.GetInHost() != &shelf;
    }
    // The pick-up that swallowed it plays out and ends the goal.
    dog.proposeEating = false;
    const int ended = EatingFinished();
    for (int frame = 0; frame < 200 && EatingFinished() == ended; ++frame) Frame();
    EXPECT_GT(EatingFinished(), ended) << Trace();
    EXPECT_NE(Trace().find(" goal start 0 23 99 "), std::string::npos) << Trace();
    // Swatted off the shelf (as often as it takes), then picked up straight away; the treat flying off may catch
    // the dog's eye, but it is not swatted at again and the pick-up is what ends it.
    const std::vector<int> plans = PlansStarted(true);
    ASSERT_GE(plans.size(), 2u) << Trace();
    EXPECT_EQ(plans[0], ePlanSwatSprite) << Trace();
    EXPECT_EQ(plans[1], ePlanPickUpSprite) << Trace();
    EXPECT_EQ(std::count(plans.begin() + 1, plans.end(), ePlanSwatSprite), 0) << Trace();
    EXPECT_EQ(plans.back(), ePlanPickUpSprite) << Trace();
    EXPECT_TRUE(leftTheShelf);
    EXPECT_TRUE(treat.GetShouldIBeDeleted()) << "swallowed";
    EXPECT_GT(PetSprite::GetPetBiorhythm2(&dog, eBioFullness), fullness) << "and fed the dog";
}

// A treat the dog already carries is eaten by the catch plan, and its health history keeps that meal.
TEST_F(CaseFoodSceneTest, AHungryDogEatsATreatItCarriesAndItsHealthHistoryKeepsIt)
{
    platform::GlobalRandom().Seed(5);
    OpenCase();
    CaseFoodSceneHungryDog& dog = MakeDog(XPoint(560, 680));
    // The made pet's history may already hold treats: this meal adds one.
    const auto treats = [this] {
        const int series = mRecord->vetHistory->FindDiagnosticInfo(FourCharCode("TREA"));
        return series < 0 ? 0 : mRecord->vetHistory->series[series]->GetCount();
    };
    const int treatsBefore = treats();
    Sprite_Food& carried = Treat(302, XRect(0, 0, 16, 16));
    g_Oberon.MoveVrelToHere(carried, -1);
    dog.AttachSprite(&carried, dog.MapFromUBall(UBall(3)), 0, -1, nullptr, true, eStackModePlain);
    ASSERT_EQ(dog.GetControlSprite(), &carried);
    for (int frame = 0; frame < 1000 && treats() == treatsBefore; ++frame) Frame();
    EXPECT_NE(Trace().find(" goal start 0 23 99 "), std::string::npos) << Trace();
    EXPECT_EQ(PlansStarted(), std::vector<int>{ePlanEatCapturedSprite}) << Trace();
    EXPECT_EQ(treats(), treatsBefore + 1) << "the treat is in its health history";
    EXPECT_TRUE(carried.GetShouldIBeDeleted()) << "eaten";
}

// Cleaning up puts away what a pet carries as well: the dog lets go first, then its toy goes into the case with
// the one lying on the floor.
TEST_F(CaseFoodSceneTest, CleaningUpMakesTheDogLetGoAndPutsItsToyAwayWithTheOthers)
{
    platform::GlobalRandom().Seed(5);
    Sprite_Case& shelf = OpenCase();
    CaseFoodSceneHungryDog& dog = MakeDog(XPoint(560, 680));
    dog.proposeEating = false;
    const auto caseableToy = [this](int16_t id, const XRect& rect) -> Sprite_Food& {
        Sprite_Food& toy = Treat(id, rect);
        toy.SetCaseable(true);
        toy.GetLoadInfo().flags |= 2;
        g_Oberon.MoveVrelToHere(toy, -1);
        return toy;
    };
    Sprite_Food& carried = caseableToy(304, XRect(0, 0, 16, 16));
    Sprite_Food& lying = caseableToy(305, XRect(700, 650, 716, 666));
    dog.AttachSprite(&carried, dog.MapFromUBall(UBall(3)), 0, -1, nullptr, true, eStackModePlain);
    ASSERT_EQ(dog.GetControlSprite(), &carried);

    shelf.CleanUpPlaypen(false);
    EXPECT_EQ(dog.GetControlSprite(), nullptr) << "the dog let go";
    EXPECT_TRUE(carried.GetShouldIBeDeleted()) << "what it carried is in the case";
    EXPECT_TRUE(lying.GetShouldIBeDeleted()) << "and so is the toy on the floor";
}

// Food that no swat knocks loose (only toys are knocked off) is swatted at four times in one eating goal, and
// then the goal gives up instead of swatting on.
TEST_F(CaseFoodSceneTest, AHungryDogGivesUpOnFoodThatStaysOnTheShelfAfterFourSwats)
{
    platform::GlobalRandom().Seed(5);
    Sprite_Case& shelf = OpenCase();
    Sprite_Food& treat = TreatOnTheShelf(shelf);
    treat.SetAdjValue(eAdjType, 7);
    CaseFoodSceneHungryDog& dog = MakeDog(XPoint(560, 680));
    // One eating goal: the dog proposes it once.
    Frame();
    dog.proposeEating = false;
    ASSERT_NE(Trace().find(" goal start 0 23 99 "), std::string::npos) << Trace();
    for (int frame = 0; frame < 4000 && EatingFinished() == 0; ++frame) Frame();
    ASSERT_EQ(EatingFinished(), 1) << Trace();
    int swats = 0;
    for (const auto& [frame, plan] : PlanStarts(mTrace)) swats += plan == ePlanSwatSprite;
    EXPECT_EQ(swats, 4) << Trace();
    EXPECT_EQ(treat.GetInHost(), &shelf);
    EXPECT_EQ(Trace().find("SWATTED TARGET"), std::string::npos);
}

// What a new user has to feed and train with: the Kitchen Shelf's treat boxes and the drawer's treat box are boxes
// that deal out treats, and each treat, like our cheese, is food a dog offered it from the hand takes as the start
// of a training (tasty, fully edible, not a bowl).
TEST_F(CaseFoodSceneTest, OurTreatsAndCheeseAreTreatsADogIsTrainedWith)
{
    // The modules are found under the program's root, as the program's start sets it.
    std::snprintf(Get_ShlGlobals()->mRootPath, sizeof Get_ShlGlobals()->mRootPath, "%s", KOVI_BUILD_ROOT);
    CaseFoodSceneHungryDog& dog = MakeDog(XPoint(560, 680));
    struct Row {
        const char* module;
        bool box; // the module's item 0 deals out its item 1
        int food; // the item that is eaten
    } const rows[] = {
        {"\\Resource\\Toyz\\Kovi Food.toy", false, 2},
        {"\\Resource\\Toyz\\Fish Treat Box.toy", true, 1},
        {"\\Resource\\Toyz\\Chicken Treat Box.toy", true, 1},
        {"\\Resource\\Toyz\\Treat Box.toy", true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.module);
        // Listed in the catalogue as the start lists it: only listed items are built.
        XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedToyz, kLoadTypeToy, row.module);
        if (row.box) {
            std::unique_ptr<XDownload> box(XDownload::DLLNew(kLoadTypeToy, row.module, 0));
            EXPECT_NE(dynamic_cast<Sprite_TBox*>(box.get()), nullptr);
        }
        std::unique_ptr<XDownload> built(XDownload::DLLNew(kLoadTypeToy, row.module, row.food));
        auto* food = dynamic_cast<ToySprite*>(built.get());
        ASSERT_NE(food, nullptr);
        food->InitToy(true, nullptr);
        EXPECT_TRUE(dog.IsThisATrainableTreat(food));
        EXPECT_EQ(food->GetAdjValue(eAdjEdible), 100);
        g_Oberon.RemVrel(*food);
    }
    DownloadInfo::s_DownloadedToyz.Clear();
}

// The Kitchen Cupboard's plate of leftovers is a meal: a hungry dog with the plate on the floor before it goes and
// eats it up, and is fed.
TEST_F(CaseFoodSceneTest, AHungryDogEatsUpThePlateOfLeftovers)
{
    std::snprintf(Get_ShlGlobals()->mRootPath, sizeof Get_ShlGlobals()->mRootPath, "%s", KOVI_BUILD_ROOT);
    platform::GlobalRandom().Seed(5);
    const char* module = "\\Resource\\Toyz\\Plate of Leftovers.toy";
    XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedToyz, kLoadTypeToy, module);
    auto* plate = dynamic_cast<ToySprite*>(XDownload::DLLNew(kLoadTypeToy, module, 0));
    ASSERT_NE(plate, nullptr);
    plate->InitToy(true, nullptr);
    g_Oberon.MoveVrelToHere(*plate, -1);
    plate->SetDrawPoint(XPoint(300, 660));
    XTSmartPtr<VrelSprite> alive(plate);
    CaseFoodSceneHungryDog& dog = MakeDog(XPoint(700, 680));
    EXPECT_FALSE(dog.IsThisATrainableTreat(plate)) << "a meal, not a treat";
    const int fullness = PetSprite::GetPetBiorhythm2(&dog, eBioFullness);
    for (int frame = 0; frame < 3000 && alive && !alive->GetShouldIBeDeleted(); ++frame) Frame();
    EXPECT_NE(Trace().find(" goal start 0 23 99 "), std::string::npos) << Trace();
    EXPECT_TRUE(!alive || alive->GetShouldIBeDeleted()) << "eaten up\n" << Trace();
    EXPECT_GT(PetSprite::GetPetBiorhythm2(&dog, eBioFullness), fullness) << "and fed the dog";
    DownloadInfo::s_DownloadedToyz.Clear();
}

} // namespace
