// Our dog, built from our content as its breed module builds it, eats from a least bowl in a scene run headless:
// our scripts' eat action looks and bites on its cues, every bite takes a bite of the bowl, each counted bite
// feeds the dog by its metabolism, and the meal ends when the bowl is empty.
#include "ScenarioSupport.h"
#include "Kovi/behaviour/BehaviourTestSupport.h"
#include "Kovi/behaviour/engine/XBrain.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/toys/Sprite_Food.h"
#include "Kovi/world/CursorSprite.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"
#include "Support/ProgramResources.h"
#include "Support/TestBreed.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using behaviourtest::RecordingGoalManager;

class EatingSceneHungryDog : public scenariotest::OurBreed<DogSprite> {
public:
    void PetJustAteSomething(VrelSprite* food) override
    {
        ++counted;
        PetSprite::PetJustAteSomething(food);
    }
    int counted = 0;
};

class EatingSceneTest : public worldtest::OurContentWorldTest {
protected:
    void SetUp() override
    {
        OurContentWorldTest::SetUp();
        if (HasFatalFailure()) return;
        MakeArea("Family Room", true);
        VrelSprite::s_CursorSprite = &MakeSprite<CursorSprite>("Cursor", 100, XRect(0, 0, 4, 4));
        SBehaviorRegistry::Initialize();
        platform::GlobalRandom().Seed(3);
    }
    void TearDown() override
    {
        if (mDog) {
            scenariotest::RemovePet(*mDog);
            mDog.reset();
        }
        SBehaviorRegistry::Finalize();
        OurContentWorldTest::TearDown();
        VrelSprite::s_CursorSprite = nullptr;
    }

    // Our dog standing on the floor with its goals off; its goal manager records what the states report.
    RecordingGoalManager& MakeDog()
    {
        mDog = std::make_unique<EatingSceneHungryDog>();
        LoadInfo info(int16_t(201), "Rex");
        info.guid.bytes[0] = 1;
        mDog->SetUpBreed(info, false);
        scenariotest::StandAt(*mDog, XPoint(300, 400));
        auto* goals = new RecordingGoalManager(mDog.get());
        mDog->SetGoalManager(goals);
        mDog->GetBiorhythms()->operator[](eBioFullness).SetVal(10);
        return *goals;
    }
    // Frames of the dog's state until it reports, at most `most`.
    void RunUntilReported(RecordingGoalManager& goals, int most)
    {
        for (int frame = 0; frame < most && goals.calls.empty(); ++frame) {
            ++Get_ShlGlobals()->mFrameCount;
            mDog->UpdateState();
        }
    }


    std::unique_ptr<EatingSceneHungryDog> mDog;
};

TEST_F(EatingSceneTest, EachCountedBiteFromTheBowlFeedsTheDogByItsMetabolism)
{
    RecordingGoalManager& goals = MakeDog();
    const XPoint mouth = mDog->GetBallPoint(mDog->MapFromUBall(UBall(3)));
    auto& bowl = MakeSprite<Sprite_Bowl>("Bowl", 300, XRect(mouth.x - 20, mouth.y - 10, mouth.x + 20, mouth.y + 60));
    bowl.SetPhysical(false);
    bowl.SetFillSteps(5);
    bowl.SetBites(5);
    ASSERT_TRUE(mDog->EatDrinkFromBowl1(&bowl));
    RunUntilReported(goals, 400);
    EXPECT_EQ(goals.calls, std::vector<std::string>{"step 3"});
    EXPECT_EQ(bowl.GetEatenSize(), 0) << "five bites on five cues";
    EXPECT_GT(mDog->counted, 0);
    EXPECT_EQ(mDog->GetBiorhythms()->operator[](eBioFullness).GetVal(),
              10 + mDog->counted * mDog->MapTraitToRange(eTraitMetabolism, 3, 6));
    mDog->NewState(eState);
    bowl.SetShouldIBeDeleted(true);
}

TEST_F(EatingSceneTest, TheDogSwallowsTheFoodInItsMouthOnItsScriptsCues)
{
    RecordingGoalManager& goals = MakeDog();
    const XPoint mouth = mDog->GetBallPoint(mDog->MapFromUBall(UBall(3)));
    auto& food = MakeSprite<Sprite_Food>("Treat", 301, XRect(mouth.x - 8, mouth.y - 8, mouth.x + 8, mouth.y + 8));
    food.SetPhysical(false);
    food.SetGrabable(true);
    mDog->AttachSprite(&food, mDog->MapFromUBall(UBall(3)), 0, -1, nullptr, true, eStackModePlain);
    ASSERT_EQ(mDog->GetControlSprite(), &food);
    mDog->Perception().target = &food;
    ASSERT_TRUE(mDog->EatCapturedSprite0());
    RunUntilReported(goals, 100);
    EXPECT_EQ(goals.calls, std::vector<std::string>{"step 3"});
    EXPECT_TRUE(mDog->mEating.swallowed);
    EXPECT_EQ(mDog->counted, 1);
    mDog->DetachSprites(-1, 666);
    mDog->NewState(eState);
    food.SetShouldIBeDeleted(true);
}

} // namespace
