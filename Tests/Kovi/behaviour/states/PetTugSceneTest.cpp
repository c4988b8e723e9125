// Two of our dogs, built from our content as their breed module builds them, with pet files' records and their
// goals on, in a scene run headless frame by frame: the dog with the rope in its mouth invites the other to a tug;
// the invited dog answers by taking the rope from it, they tug, and the game ends for both.
#include "ScenarioSupport.h"
#include "Kovi/behaviour/engine/BehaviorTrace.h"
#include "Kovi/heredity/PetFixtures.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/CursorSprite.h"
#include "Platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

class PetTugSceneOurDog : public scenariotest::OurBreed<DogSprite> {
public:
    void NewState(int state) override
    {
        states.push_back(state);
        PetSprite::NewState(state);
    }
    // Only what it is given and what events bring it: no goal search of its own.
    void GenerateNewGoal() override {}
    std::vector<int> states;
};

class PetTugSceneTest : public scenariotest::ScenarioWorldTest {
protected:
    void SetUp() override
    {
        ScenarioWorldTest::SetUp();
        if (HasFatalFailure()) return;
        MakeEmptyPlaceholder();
        Get_ShlGlobals()->mShlRect = XRect(0, 0, 1280, 1024);
        MakeArea("Family Room", true);
        VrelSprite::s_CursorSprite = &MakeSprite<CursorSprite>("Cursor", 100, XRect(0, 0, 4, 4));
        BehaviorTrace::SetSink([this](const std::string& line) { mTrace.push_back(line); });
    }
    void TearDown() override
    {
        BehaviorTrace::Close();
        for (auto& dog : mDogs) {
            dog->DetachSprites(-1, 666);
            scenariotest::RemovePet(*dog);
        }
        mDogs.clear();
        mRecords.clear();
        ScenarioWorldTest::TearDown();
    }

    PetTugSceneOurDog& MakeDog(int16_t id, XPoint at)
    {
        pet_test::Read read = pet_test::ReadBytes(pet_test::Fixture("adult"));
        EXPECT_EQ(read.status, PetFileStatus::Ok);
        mRecords.push_back(std::move(read.record));
        mDogs.push_back(std::make_unique<PetTugSceneOurDog>());
        PetTugSceneOurDog& dog = *mDogs.back();
        LoadInfo info(id, "Dapple");
        info.guid.bytes[0] = uint8_t(id);
        dog.SetUpBreed(info, false);
        dog.SetKoviInfo(mRecords.back().get());
        scenariotest::StandAt(dog, at);
        g_Oberon.MoveVrelToHere(dog, -1);
        dog.GetGoalManager()->SetGoalProcessing(true);
        // Rested and fed: a tired or hungry dog may not be up to a game.
        dog.SetPetBiorhythm3(&dog, eBioEnergy, 100);
        dog.SetPetBiorhythm3(&dog, eBioFullness, 90);
        dog.SetPetBiorhythm3(&dog, eBioSickness, 0);
        return dog;
    }
    void Frame()
    {
        ++Get_ShlGlobals()->mFrameCount;
        mClock.Advance(50);
        for (auto& dog : mDogs) dog->RunUpdate();
    }
    // The frame of the first trace line of `pet` that reads `what` after its pet number (and `then` further on),
    // or -1.
    long FirstLine(const PetTugSceneOurDog& pet, const std::string& what, const std::string& then = "") const
    {
        const std::string tag = " " + std::to_string(pet.GetSessionID()) + " " + what;
        for (const std::string& line : mTrace) {
            const size_t at = line.find(tag);
            if (at != std::string::npos && line.find(then, at + tag.size()) != std::string::npos)
                return std::stol(line);
        }
        return -1;
    }
    std::string TraceText() const
    {
        std::ostringstream all;
        for (const std::string& line : mTrace) all << line << "\n";
        return all.str();
    }

    std::vector<std::unique_ptr<KoviInfo>> mRecords;
    std::vector<std::unique_ptr<PetTugSceneOurDog>> mDogs;
    std::vector<std::string> mTrace;
};

// The inviter defends the rope from the steal, so it tugs under another goal while its invitation waits below.
TEST_F(PetTugSceneTest, AnInvitedDogTakesTheRopeAndTheTugEndsTheInvitersGameForBoth)
{
    platform::GlobalRandom().Seed(7);
    PetTugSceneOurDog& inviter = MakeDog(201, XPoint(400, 600));
    PetTugSceneOurDog& invited = MakeDog(202, XPoint(700, 600));
    auto& rope = MakeSprite<ToySprite>("Rope", 301, XRect(395, 595, 405, 605));
    rope.SetAdjValue(eAdjToyz, 35);
    g_Oberon.MoveVrelToHere(rope, -1);
    // Dogs of one household: each knows the other (strangers would greet first) and the rope.
    for (PetTugSceneOurDog* dog : {&inviter, &invited}) {
        dog->GetPersonality()->LearnAboutSprite(dog == &inviter ? &invited : &inviter);
        dog->GetPersonality()->LearnAboutSprite(&rope);
    }
    // The game comes straight from a goal decision, so the new goal keeps the rope in the mouth.
    inviter.Perception().decisionCountdown = 200;
    inviter.AttachSprite(&rope, inviter.MapFromUBall(UBall(3)), 1, -1, nullptr, true, eStackModePlain);
    inviter.GetGoalManager()->AddGoal(GoalToken(eGoalTugOnSprite, 98, &rope, &invited, -1, -1, -1));

    int frames = 0;
    for (; frames < 3000; ++frames) {
        Frame();
        if (FirstLine(inviter, "plan " + std::to_string(ePlanTugOnSprite) + " 56 ") >= 0 &&
            !inviter.mBouts.tugging && !invited.mBouts.tugging && inviter.GetGoalManager()->GetGoalProcessing() &&
            invited.GetGoalManager()->GetGoalProcessing())
            break;
    }
    SCOPED_TRACE(TraceText());
    // The invitation reaches the other dog, which answers by going for the rope.
    const long invited13 = FirstLine(inviter, "plan " + std::to_string(ePlanTugOnSprite) + " 52 ");
    ASSERT_GT(invited13, 0) << "the inviter never got to its invitation";
    const long steal = FirstLine(invited, "goal add ", " " + std::to_string(eGoalStealToy) + " 98 #");
    EXPECT_GE(steal, invited13) << "the reply: the steal goal at 98";
    // Both dogs tug: the one that took the rope pulls, the other pulls against it.
    const auto entered = [](const PetTugSceneOurDog& dog, int state) {
        return std::find(dog.states.begin(), dog.states.end(), state) != dog.states.end();
    };
    EXPECT_TRUE(entered(invited, eStateTugger));
    EXPECT_TRUE(entered(inviter, eStateTuggee) || entered(inviter, eStateTugger));
    // The tug over, the inviter's game is complete, and both are free again in bounded time.
    EXPECT_LT(frames, 3000) << "the game never ended";
    EXPECT_GT(FirstLine(inviter, "plan " + std::to_string(ePlanTugOnSprite) + " 56 "), steal);
    for (PetTugSceneOurDog* dog : {&inviter, &invited}) {
        EXPECT_FALSE(dog->mBouts.tugging) << dog->GetSessionID();
        EXPECT_TRUE(dog->GetGoalManager()->GetGoalProcessing()) << dog->GetSessionID();
    }
}

} // namespace
