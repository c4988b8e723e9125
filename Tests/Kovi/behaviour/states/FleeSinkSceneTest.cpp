// Our cat, built from our content as its breed module builds it, with a pet file's record and its own goal search,
// in a scene run headless: shown a run target it takes fright and runs from it; told of the sink on the shelf it
// jumps up onto the shelf and stays there for its drink.
#include "ScenarioSupport.h"
#include "Kovi/behaviour/engine/BehaviorTrace.h"
#include "Kovi/behaviour/goals/FleeGoals.h"
#include "Kovi/heredity/PetFixtures.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/Ledge.h"
#include "Platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

class FleeSinkSceneOurCat : public scenariotest::OurBreed<CatSprite> {
public:
    void NewState(int state) override
    {
        states.insert(state);
        PetSprite::NewState(state);
    }
    std::set<int> states;
};

// The sink, a toy of the scene standing on a shelf.
class SinkOnShelf : public ToySprite {
public:
    void StandOn(Ledge* shelf) { mCurrentLedge = shelf; }
};

class FleeSinkSceneTest : public scenariotest::ScenarioWorldTest {
protected:
    void SetUp() override
    {
        ScenarioWorldTest::SetUp();
        if (HasFatalFailure()) return;
        MakeEmptyPlaceholder();
        Get_ShlGlobals()->mShlRect = XRect(0, 0, 1280, 1024);
        mArea = &MakeArea("Family Room", true);
        VrelSprite::s_CursorSprite = &MakeSprite<CursorSprite>("Cursor", 100, XRect(0, 0, 4, 4));
        BehaviorTrace::SetSink([this](const std::string& line) { mTrace.push_back(line); });
    }
    void TearDown() override
    {
        BehaviorTrace::Close();
        if (mCat) {
            mCat->NewState(eState);
            mCat->DetachSprites(-1, 666);
            scenariotest::RemovePet(*mCat);
            mCat.reset();
        }
        for (auto& ledge : mLedges) mArea->RemoveLedge(ledge.get());
        mLedges.clear();
        VrelSprite::s_CursorSprite = nullptr;
        ScenarioWorldTest::TearDown();
    }

    // Our cat on the floor, its goals on, with the record of a pet file the content tool made.
    FleeSinkSceneOurCat& MakeCat(XPoint at)
    {
        pet_test::Read read = pet_test::ReadBytes(pet_test::Fixture("adult"));
        EXPECT_EQ(read.status, PetFileStatus::Ok);
        mRecord = std::move(read.record);
        mCat = std::make_unique<FleeSinkSceneOurCat>();
        LoadInfo info(int16_t(201), "Tansy");
        info.guid.bytes[0] = 1;
        mCat->SetUpBreed(info, false);
        mCat->SetKoviInfo(mRecord.get());
        scenariotest::StandAt(*mCat, at);
        g_Oberon.MoveVrelToHere(*mCat, -1);
        mCat->GetGoalManager()->SetGoalProcessing(true);
        return *mCat;
    }
    // One frame of the cat as the world runs it: its events, its goals, then its state.
    void Frame()
    {
        ++Get_ShlGlobals()->mFrameCount;
        mClock.Advance(50);
        mCat->RunUpdate();
    }
    bool Traced(const std::string& part) const
    {
        return std::any_of(mTrace.begin(), mTrace.end(),
                           [&part](const std::string& line) { return line.find(part) != std::string::npos; });
    }
    // A goal line of the cat, whatever slot the goal is in.
    bool TracedGoal(const char* verb, int goal, int priority) const
    {
        const std::string head = " goal " + std::string(verb) + " ";
        const std::string tail = " " + std::to_string(goal) + " " + std::to_string(priority) + " #";
        return std::any_of(mTrace.begin(), mTrace.end(), [&](const std::string& line) {
            const size_t at = line.find(head);
            return at != std::string::npos && line.find(tail, at + head.size()) != std::string::npos;
        });
    }
    std::string TraceText() const
    {
        std::string all;
        for (const std::string& line : mTrace) all += line + "\n";
        return all;
    }

    worldtest::TestArea* mArea = nullptr;
    std::unique_ptr<KoviInfo> mRecord;
    std::unique_ptr<FleeSinkSceneOurCat> mCat;
    std::vector<std::unique_ptr<Ledge>> mLedges;
    std::vector<std::string> mTrace;
};

TEST_F(FleeSinkSceneTest, ACatShownARunTargetTakesFrightAtOnceAndRunsFromIt)
{
    platform::GlobalRandom().Seed(5);
    FleeSinkSceneOurCat& cat = MakeCat(XPoint(500, 600));
    // No catnip in its record: a cat under catnip may stop in any step of a walk to roll about on the floor.
    mRecord->biorhythms[4].SetVal(0);
    auto& target = MakeSprite<ToySprite>("Run Target", 300, XRect(560, 600, 600, 640));
    target.SetAdjValue(eAdjToyz, flee::kRunTarget);
    g_Oberon.MoveVrelToHere(target, -1);
    const int startX = cat.GetSpriteLocation1(nullptr).x;
    const int targetX = cat.GetSpriteLocation1(&target).x;

    cat.PushEvent(EventName(14), &target, Get_EmptySprite());
    int farthest = std::abs(startX - targetX);
    for (int frame = 0; frame < 300; ++frame) {
        Frame();
        farthest = std::max(farthest, std::abs(cat.GetSpriteLocation1(nullptr).x - targetX));
    }
    // To a cat a run target applied to it is also water: it shakes itself off first (at 100), then flees at 99.
    EXPECT_TRUE(TracedGoal("add", eGoalRunAwayFromSprite, 99)) << TraceText();
    EXPECT_TRUE(TracedGoal("start", eGoalRunAwayFromSprite, 99)) << TraceText();
    EXPECT_TRUE(Traced(" plan " + std::to_string(ePlanRunAwayFromSprite) + " ")) << TraceText();
    // The run takes it well away from where the target stood.
    EXPECT_GT(farthest, std::abs(startX - targetX) + 150) << TraceText();
}

TEST_F(FleeSinkSceneTest, ACatToldOfTheSinkOnTheShelfJumpsUpAndStaysOnTheShelfForItsDrink)
{
    platform::GlobalRandom().Seed(5);
    mLedges.push_back(std::make_unique<Ledge>(XRect(640, 420, 900, 430), true, false));
    Ledge* shelf = mLedges.back().get();
    mArea->AddLedge(shelf);
    FleeSinkSceneOurCat& cat = MakeCat(XPoint(500, 600));
    auto& sink = MakeSprite<SinkOnShelf>("Sink", 310, XRect(760, 360, 840, 420));
    sink.StandOn(shelf);
    g_Oberon.MoveVrelToHere(sink, -1);
    // The cat has lived with the sink (a pet does not act on news of things it has never met), is rested and fed
    // (a tired or hungry one may not be up to anything) and stands turned towards the shelf's near end, where it
    // jumps up without turning first.
    cat.GetPersonality()->LearnAboutSprite(&sink);
    cat.SetPetBiorhythm3(&cat, eBioEnergy, 100);
    cat.SetPetBiorhythm3(&cat, eBioFullness, 90);
    cat.SetPetBiorhythm3(&cat, eBioSickness, 0);
    cat.GetFudger(kFudgerRotation).SetAimTarget(-64);
    cat.GetFudger(kFudgerRotation).SetFudgerNow(-64);

    cat.PushEvent(EventName(17), &sink, Get_EmptySprite());
    for (int frame = 0; frame < 600 && !cat.states.count(eStateBeOnLedge); ++frame) Frame();
    EXPECT_TRUE(Traced(" goal start 0 " + std::to_string(eGoalSinkDrink) + " ")) << TraceText();
    EXPECT_TRUE(Traced(" plan " + std::to_string(ePlanBeOnLedge) + " ")) << TraceText();
    EXPECT_TRUE(cat.states.count(eStateBeOnLedge)) << TraceText();
    EXPECT_EQ(cat.GetCurrentLedge(), shelf) << "up on the sink's shelf";
}

} // namespace
