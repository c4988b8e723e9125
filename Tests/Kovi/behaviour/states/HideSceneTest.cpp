// Our dog, built from our content as its breed module builds it, in a room with the carrying case, running from a
// toy by hiding behind the case: it gets in behind the case and watches from there until its hiding time is up.
#include "ScenarioSupport.h"
#include "Kovi/behaviour/GoalTestSupport.h"
#include "Kovi/behaviour/engine/BehaviorTrace.h"
#include "Kovi/behaviour/plans/HoardPlans.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/CursorSprite.h"
#include "Platform/Random.h"
#include "Support/AudioBackendChoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using behaviourtest::InstallGoal;

class HideSceneRoom : public worldtest::TestArea {
public:
    static constexpr int kHorizon = 380;
    HideSceneRoom() : TestArea("Family Room") {}
    int GetHorizonAt(const XPoint&) const override { return kHorizon; }
    int GetLowestHorizonAt(int, int) const override { return kHorizon; }
};

// Only the test's goal runs.
class HidingDog : public scenariotest::OurBreed<DogSprite> {
public:
    void GenerateNewGoal() override {}
};

class HideSceneTest : public scenariotest::ScenarioWorldTest {
protected:
    void SetUp() override
    {
        ScenarioWorldTest::SetUp();
        if (HasFatalFailure()) return;
        mArea = &EnterRoom<HideSceneRoom>();
        BehaviorTrace::SetSink([this](const std::string& line) { mTrace.push_back(line); });
    }
    void TearDown() override
    {
        if (HasFailure())
            for (const std::string& line : mTrace) std::printf("%s\n", line.c_str());
        BehaviorTrace::Close();
        if (mDog) {
            mDog->NewState(eState);
            scenariotest::RemovePet(*mDog);
            mDog.reset();
        }
        for (const auto& sprite : m_sprites) g_Oberon.RemVrel(*sprite);
        Set_g_Case(nullptr);
        VrelSprite::s_CursorSprite = nullptr;
        ScenarioWorldTest::TearDown();
    }

    Sprite_Case& MakeCase(const XRect& rect)
    {
        auto& carryingCase = MakeSprite<Sprite_Case>("Case", 400, rect);
        carryingCase.InitHost(eOpenAll, false, 0);
        Set_g_Case(&carryingCase);
        Place(carryingCase);
        return carryingCase;
    }
    // Into the world's list as the program's sprites enter it (the walk aims by it), and into the room.
    void Place(VrelSprite& sprite)
    {
        g_Oberon.AddVrel(sprite);
        g_Oberon.MoveVrelToHere(sprite, -1);
    }
    HidingDog& MakeDog(XPoint at)
    {
        mDog = std::make_unique<HidingDog>();
        LoadInfo info(int16_t(201), "Rex");
        info.guid.bytes[0] = 1;
        mDog->SetUpBreed(info, false);
        scenariotest::StandAt(*mDog, at);
        g_Oberon.MoveVrelToHere(*mDog, -1);
        mDog->GetGoalManager()->SetGoalProcessing(true);
        return *mDog;
    }
    // The dog hides from `from` under a goal that runs the hiding plan; frames run as the world runs them until the
    // goal ends (at most `most`), `eachFrame` after each. Answers how the plan ended, -1 when it had not.
    int Hide(VrelSprite& from, int most, const std::function<void()>& eachFrame)
    {
        int ended = -1;
        InstallGoal(eGoalRunAwayFromSprite, [&ended](CharacterSprite&, GoalToken& token) {
            if (token.status == eGoalNew) {
                token.plan.kind = ePlanHideBehindSprite;
                token.plan.parameters[0] = 0;
            } else {
                ended = token.status;
                token.status = eGoalFinished;
            }
        });
        platform::GlobalRandom().Seed(7);
        mDog->GetGoalManager()->AddGoal(GoalToken(eGoalRunAwayFromSprite, 98, &from, nullptr, 0, -1, -1));
        for (mFrames = 0; mFrames < most && ended == -1; ++mFrames) {
            ++Get_ShlGlobals()->mFrameCount;
            mClock.Advance(50);
            mArea->RunAlways();
            mArea->RunUpdate();
            if (eachFrame) eachFrame();
        }
        return ended;
    }
    int Walks() const
    {
        return int(std::count_if(mTrace.begin(), mTrace.end(),
                                 [](const std::string& line) { return line.find(" cmd Loco Case") != std::string::npos; }));
    }
    bool Watching() const
    {
        const GoalToken& top = mDog->GetGoalManager()->GetGoal(0);
        return top.kind == eGoalRunAwayFromSprite && top.plan.kind == ePlanHideBehindSprite &&
               top.plan.stepIndex / 4 == 1;
    }

    worldtest::TestArea* mArea = nullptr;
    std::unique_ptr<HidingDog> mDog;
    std::vector<std::string> mTrace;
    int mFrames = 0;

private:
    AudioBackendChoice mAudio;
};

// The dog starts to the right of the case: a walk there that ends within the walk's reach leaves it beside the case.
TEST_F(HideSceneTest, ADogBesideTheCaseGetsBehindItAndWatchesFromThereUntilItsHidingTimeIsUp)
{
    Sprite_Case& carryingCase = MakeCase(XRect(40, 638, 200, 728));
    auto& toy = MakeSprite<Sprite_Util>("Ball", 300, XRect(900, 560, 930, 590));
    Place(toy);
    HidingDog& dog = MakeDog(XPoint(520, 600));
    ASSERT_FALSE(dog.AmIOverlappingWithSprite1(&carryingCase));
    int watchingFrames = 0, watchingOutside = 0;
    const int ended = Hide(toy, 2000, [&] {
        if (!Watching()) return;
        ++watchingFrames;
        watchingOutside += !dog.AmIOverlappingWithSprite1(&carryingCase);
    });
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    // It hides for 15 to 30 seconds of the plan, the walk there included.
    EXPECT_GE(mFrames, 20 * PlanHideBehindSprite::kLeastHidingSeconds);
    EXPECT_LE(mFrames, 20 * (PlanHideBehindSprite::kMostHidingSeconds + 1));
    EXPECT_GT(watchingFrames, 20 * (PlanHideBehindSprite::kLeastHidingSeconds - PlanHideBehindSprite::kMostWalkSeconds));
    // Sent back from beside the case, it would watch from outside it for a frame at a time.
    EXPECT_LE(watchingOutside, 1);
    EXPECT_TRUE(dog.AmIOverlappingWithSprite1(&carryingCase));
    EXPECT_LE(Walks(), 2);
}

} // namespace
