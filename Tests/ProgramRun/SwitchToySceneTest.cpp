// Our dog, built from our content as its breed module builds it, with a pet file's record that makes it as playful
// as a dog gets and sets it against our ball, in a room whose toys come from the program's own catalogue. The
// switch goal, proposed by its own filter, has the dog pick the ball up, carry it off the screen and come back
// with a stick or a bone from the catalogue; the ball does not come back. It lives with the program runs: their
// test program lends the catalogue's modules the program's own code, as the program does.
#include "Kovi/behaviour/states/ScenarioSupport.h"
#include "Engine/files/XLibraryList.h"
#include "Engine/files/xdownload.h"
#include "Kovi/behaviour/engine/BehaviorTrace.h"
#include "Kovi/heredity/PetFile.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/DownloadInfo.h"
#include "Platform/Random.h"
#include "Support/AudioBackendChoice.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Our ball in the catalogue.
constexpr int kSwitchToySceneBallClass = 4101;

// The dog wants only what the switch goal's own filter proposes, so that no other goal of the search leads it off;
// it proposes it while asked to.
class PlayfulDog : public scenariotest::OurBreed<DogSprite> {
public:
    void GenerateNewGoal() override
    {
        if (!proposeSwitch) return;
        XTSmartPtr<VrelSprite> toy, with;
        int priority = 0, a = -1, b = -1, c = -1;
        Goal* swap = SBehaviorRegistry::GetGoal(eGoalSwitchSprite);
        if (swap && swap->Filter(*this, eSearchPersonality, eNoEvent, priority, toy, with, a, b, c) > 0) {
            GetGoalManager()->AddGoal(GoalToken(eGoalSwitchSprite, priority, toy.get(), with.get(), -1, -1, -1));
            proposed = toy.get();
        }
    }
    bool proposeSwitch = true;
    VrelSprite* proposed = nullptr;
};

class Room : public worldtest::TestArea {
public:
    static constexpr int kHorizon = 400;
    Room() : TestArea("Family Room") {}
    int GetHorizonAt(const XPoint&) const override { return kHorizon; }
    int GetLowestHorizonAt(int, int) const override { return kHorizon; }
};

class SwitchToySceneTest : public scenariotest::ScenarioWorldTest {
protected:
    void SetUp() override
    {
        ScenarioWorldTest::SetUp();
        if (HasFatalFailure()) return;
        // The modules' own art and sounds are found under the program's root.
        std::snprintf(Get_ShlGlobals()->mRootPath, sizeof Get_ShlGlobals()->mRootPath, "%s", KOVI_BUILD_ROOT);
        mArea = &EnterRoom<Room>();
        DownloadInfo::LoadAll();
        BehaviorTrace::SetSink([this](const std::string& line) { mTrace.push_back(line); });
    }
    void TearDown() override
    {
        if (HasFailure()) std::printf("%s", TraceText().c_str());
        BehaviorTrace::Close();
        if (mDog) {
            mDog->NewState(eState);
            mDog->DetachSprites(-1, 666);
            scenariotest::RemovePet(*mDog);
            mDog.reset();
        }
        // What the catalogue's modules made goes before the modules do.
        if (mArea) {
            std::vector<VrelSprite*> made;
            for (VrelSprite* sprite : mArea->GetHostSprites())
                if (sprite && dynamic_cast<ToySprite*>(sprite)) made.push_back(sprite);
            for (VrelSprite* sprite : made) {
                mArea->RemVrel(*sprite);
                delete sprite;
            }
        }
        DownloadInfo::s_DownloadedToyz.Clear();
        DownloadInfo::s_DownloadedKovi.Clear();
        DownloadInfo::s_DownloadedArea.Clear();
        XLibraryList::s_FreeDLLs();
        ScenarioWorldTest::TearDown();
    }

    // Our dog on the floor, its goals on, from a pet file the content tool made: playfulness (trait 10) at 99,
    // fond of switching toys (attitude 100), our ball known and disliked, fed and rested.
    PlayfulDog& MakeDog(XPoint at)
    {
        const std::filesystem::path file = m_temp / "Rex.pet";
        EXPECT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "pet", "make", "adult", file.string(), "--dog", "--seed",
                                         "5", "--trait", "10=99", "--attitude", "100=100", "--toy",
                                         std::to_string(kSwitchToySceneBallClass) + "=0", "--drive", "fullness=100", "--drive",
                                         "energy=100"}),
                  0);
        const std::vector<uint8_t> bytes = testfiles::ReadFile(file);
        LoadInfo info;
        mRecord = std::make_unique<KoviInfo>();
        EXPECT_EQ(ReadPetBytes(std::string(bytes.begin(), bytes.end()), info, *mRecord, PetReadOptions{}),
                  PetFileStatus::Ok);
        mDog = std::make_unique<PlayfulDog>();
        mDog->SetUpBreed(info, false);
        mDog->SetKoviInfo(mRecord.get());
        scenariotest::StandAt(*mDog, at);
        g_Oberon.MoveVrelToHere(*mDog, -1);
        mDog->GetGoalManager()->SetGoalProcessing(true);
        return *mDog;
    }
    // A toy of the catalogue, of that class, made as the program makes it and lying in the room at `at`.
    ToySprite* CatalogueToy(int classID, XPoint at)
    {
        const LoadInfo* info = DownloadInfo::FindLoadInfo(kLoadTypeToy, DownloadInfo::_MatchByClassID(int16_t(classID)));
        if (!info) return nullptr;
        XDownload* built = XDownload::DLLNew(kLoadTypeToy, info->DName, info->itemNumber);
        auto* toy = dynamic_cast<ToySprite*>(built);
        if (!toy) {
            delete built;
            return nullptr;
        }
        toy->InitToy(true, nullptr);
        toy->SetDrawPoint(at);
        g_Oberon.MoveVrelToHere(*toy, -1);
        return toy;
    }
    void Frame()
    {
        Get_ShlGlobals()->mFrameCount = ++mFrame;
        mClock.Advance(50);
        g_Oberon.Run();
    }
    std::string TraceText() const
    {
        std::string all;
        for (const std::string& line : mTrace) all += line + "\n";
        return all;
    }
    // The plans the dog started while its first switch goal ran, in order, a plan started again straight after
    // itself counted once.
    std::vector<int> PlansOfTheSwitch() const
    {
        std::vector<int> plans;
        bool running = false;
        for (const std::string& line : mTrace) {
            std::istringstream in(line);
            long frame;
            std::string pet, what, verb;
            if (!(in >> frame >> pet >> what)) continue;
            if (what == "goal") {
                int slot = 0, goal = 0;
                in >> verb >> slot >> goal;
                if (!running && verb == "start" && goal == eGoalSwitchSprite) running = true;
                else if (running && slot == 0 && goal == eGoalSwitchSprite &&
                         (verb == "finish" || verb == "delete" || verb == "interrupt"))
                    return plans;
            } else if (running && what == "plan") {
                int kind = -1, index = -1, status = -1;
                if (in >> kind >> index >> status && status == 0 && index == 0 &&
                    (plans.empty() || plans.back() != kind))
                    plans.push_back(kind);
            }
        }
        return plans;
    }
    bool SwitchFinished() const
    {
        for (const std::string& line : mTrace)
            if (line.find(" goal finish 0 " + std::to_string(eGoalSwitchSprite) + " ") != std::string::npos)
                return true;
        return false;
    }

    Room* mArea = nullptr;
    std::unique_ptr<KoviInfo> mRecord;
    std::unique_ptr<PlayfulDog> mDog;
    std::vector<std::string> mTrace;
    uint32_t mFrame = 0;

private:
    AudioBackendChoice mAudio;
};

TEST_F(SwitchToySceneTest, APlayfulDogTakesTheBallItDislikesOffTheScreenAndComesBackWithAStickOrABone)
{
    platform::GlobalRandom().Seed(5);
    ToySprite* made = CatalogueToy(kSwitchToySceneBallClass, XPoint(470, 600));
    ASSERT_NE(made, nullptr) << "our ball is in the catalogue";
    ASSERT_EQ(int(made->GetClassID()), kSwitchToySceneBallClass);
    XTSmartPtr<VrelSprite> ball(made);
    PlayfulDog& dog = MakeDog(XPoint(400, 600));

    // One switch: the dog proposes it until it has.
    int frames = 0;
    bool seenOffScreen = false;
    for (; frames < 4000 && !SwitchFinished(); ++frames) {
        Frame();
        if (dog.proposed) dog.proposeSwitch = false;
        seenOffScreen = seenOffScreen || !dog.GetDrawRect().Intersects(Get_ShlGlobals()->mShlRect);
    }
    ASSERT_EQ(dog.proposed, made) << "the filter offers the disliked ball";
    ASSERT_TRUE(SwitchFinished()) << "the switch never ended";
    // The ball lay free: picked up first, then carried off and back.
    EXPECT_EQ(PlansOfTheSwitch(), (std::vector<int>{ePlanPickUpSprite, ePlanSwitchSprite}));
    EXPECT_TRUE(seenOffScreen) << "the dog went off the screen";
    // A frame for the world to let go of what was left behind.
    Frame();
    EXPECT_EQ(ball.get(), nullptr) << "the ball is gone from the world";

    // What the dog came back with: a stick or a bone of the catalogue, in its mouth or dropped in the room.
    std::vector<ToySprite*> brought;
    for (VrelSprite* sprite : mArea->GetHostSprites())
        if (auto* toy = dynamic_cast<ToySprite*>(sprite)) brought.push_back(toy);
    ASSERT_EQ(brought.size(), 1u);
    const std::string name = brought[0]->GetLoadInfo().name;
    EXPECT_TRUE(name == "Stick" || name == "Bone") << name;
    const LoadInfo* listed = DownloadInfo::FindLoadInfo(kLoadTypeToy, DownloadInfo::_MatchByName(name.c_str()));
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(int16_t(brought[0]->GetClassID()), listed->id);
    EXPECT_TRUE(brought[0]->GetDrawRect().Intersects(Get_ShlGlobals()->mShlRect)) << "back in sight";
    EXPECT_TRUE(dog.GetDrawRect().Intersects(Get_ShlGlobals()->mShlRect)) << "the dog is back";
}

} // namespace
