// Our cat, built from our content as its breed module builds it, in a scene run headless: it creeps up on a toy,
// pounces on it and holds it; and it jumps into a basket, peeks out, ducks back in and jumps out again, on our
// scripts' cues.
#include "ScenarioSupport.h"
#include "Kovi/behaviour/BehaviourTestSupport.h"
#include "Kovi/toys/Sprite_Bask.h"
#include "Kovi/world/CursorSprite.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"
#include "Support/ProgramResources.h"
#include "Support/TestBreed.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace {

using behaviourtest::RecordingGoalManager;

class StalkBasketSceneOurCat : public scenariotest::OurBreed<CatSprite> {
public:
    void NewState(int state) override
    {
        states.insert(state);
        PetSprite::NewState(state);
    }
    std::set<int> states;
};

class StalkBasketSceneTest : public worldtest::OurContentWorldTest {
protected:
    void SetUp() override
    {
        OurContentWorldTest::SetUp();
        if (HasFatalFailure()) return;
        MakeArea("Family Room", true);
        VrelSprite::s_CursorSprite = &MakeSprite<CursorSprite>("Cursor", 100, XRect(0, 0, 4, 4));
        SBehaviorRegistry::Initialize();
        platform::GlobalRandom().Seed(7);
    }
    void TearDown() override
    {
        Dismiss(mCat.get());
        Dismiss(mDog.get());
        mCat.reset();
        mDog.reset();
        SBehaviorRegistry::Finalize();
        OurContentWorldTest::TearDown();
        VrelSprite::s_CursorSprite = nullptr;
    }

    // Our cat standing in the scene with its goals off; its goal manager records what the states report.
    RecordingGoalManager& MakeCat(XPoint at)
    {
        mCat = std::make_unique<StalkBasketSceneOurCat>();
        return Stand(*mCat, "Tansy", at);
    }
    // Our dog the same way.
    RecordingGoalManager& MakeDog(XPoint at)
    {
        mDog = std::make_unique<scenariotest::OurBreed<DogSprite>>();
        return Stand(*mDog, "Dapple", at);
    }
    // Frames of the pet's state (the cat's unless another is named, and the world's physics for the toy) until it
    // reports, at most `most`.
    void RunUntilReported(RecordingGoalManager& goals, int most, VrelSprite* toy = nullptr, PetSprite* pet = nullptr)
    {
        if (!pet) pet = mCat.get();
        goals.calls.clear();
        for (int frame = 0; frame < most && goals.calls.empty(); ++frame) {
            ++Get_ShlGlobals()->mFrameCount;
            if (toy) toy->DoPhysics();
            pet->UpdateState();
        }
    }

    std::unique_ptr<StalkBasketSceneOurCat> mCat;
    std::unique_ptr<scenariotest::OurBreed<DogSprite>> mDog;

    // Takes a pet out of the scene before it goes.
    static void Dismiss(PetSprite* pet)
    {
        if (!pet) return;
        pet->mPetFlags |= PetSprite::kDontSaveInDestructor;
        pet->NewState(eState);
        pet->DetachSprites(-1, 666);
        if (Host* host = pet->GetInHost()) host->RemVrel(*pet);
    }

private:
    RecordingGoalManager& Stand(PetSprite& pet, const char* name, XPoint at)
    {
        LoadInfo info(int16_t(201), name);
        info.guid.bytes[0] = 1;
        pet.SetUpBreed(info, false);
        scenariotest::StandAt(pet, at);
        g_Oberon.MoveVrelToHere(pet, -1);
        auto* goals = new RecordingGoalManager(&pet);
        pet.SetGoalManager(goals);
        return *goals;
    }
};

TEST_F(StalkBasketSceneTest, TheCatCreepsUpOnAToyPouncesAndHoldsIt)
{
    RecordingGoalManager& goals = MakeCat(XPoint(400, 300));
    auto& toy = MakeSprite<VrelSprite>("Ball", 300, XRect(390, 440, 410, 460));
    g_Oberon.MoveVrelToHere(toy, -1);

    ASSERT_TRUE(mCat->PreStalkSprite1(&toy));
    RunUntilReported(goals, 400, &toy);
    EXPECT_EQ(goals.calls, std::vector<std::string>{"step 3"});

    ASSERT_TRUE(mCat->CatStalkSprite1(&toy));
    RunUntilReported(goals, 400, &toy);
    EXPECT_EQ(goals.calls, std::vector<std::string>{"step 3"}) << "near and on the ground: ready to pounce";

    ASSERT_TRUE(mCat->PounceOnSprite1(&toy));
    RunUntilReported(goals, 400, &toy);
    EXPECT_EQ(goals.calls, std::vector<std::string>{"step 3"});
    EXPECT_EQ(mCat->GetControlSprite(), &toy);
}

// A ball lying on the floor by the back wall: its bottom rests below the horizon, its middle a little above it.
// The dog pounces on it and holds it; a ball wholly above the horizon (up in the air) is not pounced on.
TEST_F(StalkBasketSceneTest, TheDogPouncesOnABallLyingByTheBackWallButNotOnOneUpInTheAir)
{
    struct Row {
        int bottomBelowHorizon;
        bool takes;
    };
    for (const Row& row : {Row{20, true}, Row{-10, false}}) {
        const int horizon = g_Oberon.GetCurrentArea()->GetHorizonAt(XPoint(349, 400));
        RecordingGoalManager& goals = MakeDog(XPoint(352, horizon + 65));
        const int bottom = horizon + row.bottomBelowHorizon;
        auto& ball = MakeSprite<VrelSprite>("Ball", int16_t(300 + row.takes), XRect(330, bottom - 46, 368, bottom));
        g_Oberon.MoveVrelToHere(ball, -1);
        ASSERT_TRUE(mDog->IsSpriteAboveHorizon1(&ball)) << "its middle is above the horizon";

        ASSERT_TRUE(mDog->PounceOnSprite1(&ball));
        RunUntilReported(goals, 400, nullptr, mDog.get());
        EXPECT_EQ(goals.calls, std::vector<std::string>{row.takes ? "step 3" : "step 4"}) << row.bottomBelowHorizon;
        EXPECT_EQ(mDog->GetControlSprite() == &ball, row.takes) << row.bottomBelowHorizon;
        Dismiss(mDog.get());
        mDog.reset();
        g_Oberon.RemVrel(ball);
    }
}

// The dock a pick-up or a meal starts with: our pet nuzzles the toy on its real frames, turning to it, and the dock
// counts only when the forepaw that landed at the nuzzle's cue is still there at its end. Toys on either side and
// in front of the pet, for the dog and the cat.
TEST_F(StalkBasketSceneTest, OurPetsNuzzleAToyBesideThemAndTheDockCounts)
{
    const XPoint toys[] = {XPoint(520, 560), XPoint(280, 560), XPoint(400, 640)};
    for (bool cat : {false, true}) {
        for (const XPoint& at : toys) {
            SCOPED_TRACE(std::string(cat ? "cat" : "dog") + " toy at " + std::to_string(at.x) + "," +
                         std::to_string(at.y));
            RecordingGoalManager& goals = cat ? MakeCat(XPoint(400, 500)) : MakeDog(XPoint(400, 500));
            PetSprite& pet = cat ? static_cast<PetSprite&>(*mCat) : *mDog;
            auto& toy = MakeSprite<VrelSprite>("Ball", int16_t(at.x + at.y), XRect(at.x - 10, at.y - 10, at.x + 10, at.y + 10));
            g_Oberon.MoveVrelToHere(toy, -1);
            ASSERT_TRUE(pet.BounceDockToSprite2(&toy, -1));
            ASSERT_EQ(pet.GetCurrentState(), eStateBounceDock);
            RunUntilReported(goals, 200, nullptr, &pet);
            EXPECT_EQ(goals.calls, std::vector<std::string>{"step 3"});
            Dismiss(&pet);
            if (cat) mCat.reset();
            else mDog.reset();
            g_Oberon.RemVrel(toy);
        }
    }
}

TEST_F(StalkBasketSceneTest, TheCatJumpsIntoABasketPeeksDucksAndJumpsOut)
{
    RecordingGoalManager& goals = MakeCat(XPoint(300, 460));
    // Seeded once the cat is made, so the draws of its making do not decide which way its visit goes.
    platform::GlobalRandom().Seed(2);
    auto& basket = MakeSprite<Sprite_Bask>("Basket", 400, XRect(250, 300, 350, 360));
    g_Oberon.MoveVrelToHere(basket, -1);

    ASSERT_TRUE(mCat->InBasket3(&basket, true, false));
    RunUntilReported(goals, 6000);
    EXPECT_EQ(goals.calls, std::vector<std::string>{"step 3"});
    for (int state : {eStateJumpIntoBasket, eStatePeekFromBasket, eStateEndPeekFromBasket, eStateJumpOutOfBasket})
        EXPECT_TRUE(mCat->states.count(state)) << state;
    EXPECT_EQ(mCat->GetInHost(), static_cast<Host*>(g_Oberon.GetCurrentArea())) << "out again";
    EXPECT_EQ(mCat->Perception().ledges.carrier.get(), &basket);
}

TEST_F(StalkBasketSceneTest, AGrownCatComingFromAboveSitsOnTheRimWithItsRimBallOnTheLipAndLeaves)
{
    RecordingGoalManager& goals = MakeCat(XPoint(300, 200));
    (*mCat->GetBiorhythms())[eBioAge].SetVal(KoviInfo::GetAdultAge() + 1);
    auto& basket = MakeSprite<Sprite_Bask>("Basket", 400, XRect(250, 300, 350, 360));
    g_Oberon.MoveVrelToHere(basket, -1);
    ASSERT_TRUE(mCat->InBasket3(&basket, true, false));
    for (int frame = 0; frame < 400 && !mCat->states.count(eStatePeekFromBasket); ++frame) {
        ++Get_ShlGlobals()->mFrameCount;
        mCat->UpdateState();
    }
    ASSERT_EQ(mCat->Perception().basketPeekType, 1);
    ASSERT_TRUE(mCat->states.count(eStatePeekFromBasket));
    EXPECT_EQ(mCat->GetBallPoint(mCat->MapFromUBall(UBall(27))), basket.GetCenterLipPoint());
    RunUntilReported(goals, 6000);
    EXPECT_EQ(goals.calls, std::vector<std::string>{"step 3"});
    EXPECT_FALSE(mCat->states.count(eStateEndPeekFromBasket)) << "a pet on the rim never ducks";
}

} // namespace
