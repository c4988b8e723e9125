// Getting clear of another pet after a landing, a cat's idle moment and looking from toy to toy; and when two
// sprites stand too close.
#include "Kovi/behaviour/states/SpaceStates.h"
#include "ScriptStateTestSupport.h"

namespace statetest {
namespace {

// Drives three states straight through Execute on a staged pet and reads back what the pet
// recorded: actions, step reports, events and resumes. A test opens a state with the first flag
// set, then sets pet.ended so that the following frames find the script over, and steps on with
// Run, where both flags are clear. What a state must remember between frames shows in the pet's
// mScriptStates, and moving the pet between runs changes what the next frame decides. The first
// two tests ask the pet's own closeness check without running a state.
class SpaceStatesTest : public StateWorldTest {
protected:
    // The frame count goes up before each Execute, so no two calls share a frame.
    void Run(State& state, StagePet& pet, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            ++Get_ShlGlobals()->mFrameCount;
            state.Execute(pet, false, false);
        }
    }
    StateGimmeSpace m_space;
    StateCatMoment m_moment;
    StateLookAroundAtToys m_toys;
};

TEST_F(SpaceStatesTest, TooCloseNeedsMoreThanFiftyPixelsOfOverlapAndACentreOnTheStage)
{
    struct Row {
        const char* what;
        XRect mine, other;
        bool tooClose;
    };
    // The depth runs from the other's bottom to my top: 350 - 300 = 50 is still allowed, 351 - 300
    // = 51 is not. One centre on the stage is enough, as with 745 against 810 across, while a
    // centre at exactly 800 counts as off it.
    const Row rows[] = {
        {"overlap of exactly 50 from its bottom to my top", XRect(300, 300, 400, 400), XRect(300, 250, 400, 350),
         false},
        {"overlap of 51", XRect(300, 300, 400, 400), XRect(300, 251, 400, 351), true},
        {"side by side, touching", XRect(300, 300, 400, 400), XRect(400, 300, 500, 400), false},
        {"both off the stage", XRect(900, 300, 1000, 400), XRect(900, 300, 1000, 400), false},
        {"only the other's centre on the stage", XRect(760, 300, 860, 400), XRect(700, 300, 790, 400), true},
        {"the stage's right edge is outside it", XRect(750, 300, 850, 400), XRect(750, 300, 850, 400), false},
    };
    for (const Row& row : rows) {
        StagePet& pet = Pet(row.mine);
        VrelSprite& other = Put(row.other, "Other");
        EXPECT_EQ(pet.AmITooCloseToSprite(&other), row.tooClose) << row.what;
        // Both go before the next row, so each pair is judged alone.
        Kill(&pet);
        Kill(&other);
    }
}

TEST_F(SpaceStatesTest, ASpriteHeldByAnotherSpriteIsNeverTooClose)
{
    StagePet& pet = Pet(XRect(300, 300, 400, 400));
    VrelSprite& holder = Put(XRect(0, 0, 10, 10), "Holder");
    holder.InitHost(eOpenAll, false, 0);
    VrelSprite& other = Put(XRect(300, 300, 400, 400), "Other");
    // The other's box matches the pet's exactly, so being held is what makes the answer false.
    g_Oberon.MoveVrelToHost(other, holder, -1);
    EXPECT_FALSE(pet.AmITooCloseToSprite(&other));
}

TEST_F(SpaceStatesTest, APetOnTopOfAnotherWalksClearThenResumes)
{
    StagePet& pet = Pet(XRect(300, 300, 400, 400));
    StagePet& other = Pet(XRect(300, 300, 400, 400), "Other");
    m_space.Execute(pet, true, false);
    EXPECT_EQ(pet.mScriptStates.tooClose.get(), &other);
    EXPECT_TRUE(pet.Tracks(&other));
    pet.ended = true;
    Run(m_space, pet, 2);
    EXPECT_EQ(pet.actions, (std::vector<int>{19, 19}));
    EXPECT_TRUE(pet.resumed.empty()) << "still on top of the other";
    // At x 500 the pet is past the other's right edge of 400, so the next frame drops the tooClose
    // link and resumes the pet.
    pet.SetDrawRect(XRect(500, 300, 600, 400));
    Run(m_space, pet, 1);
    EXPECT_FALSE(pet.mScriptStates.tooClose);
    EXPECT_EQ(pet.resumed.size(), 1u);
    Run(m_space, pet, 3);
    EXPECT_EQ(pet.resumed.size(), 1u) << "resumed once";
}

TEST_F(SpaceStatesTest, APetThatCannotGetClearGivesUpAfterTenWalks)
{
    StagePet& pet = Pet(XRect(300, 300, 400, 400));
    Pet(XRect(300, 300, 400, 400), "Other");
    m_space.Execute(pet, true, false);
    pet.ended = true;
    // Nothing moves the pet's box here, so thirty frames leave room for far more than ten walks;
    // the limit is what ends them.
    Run(m_space, pet, 30);
    EXPECT_EQ(pet.actions, std::vector<int>(10, 19));
    EXPECT_EQ(pet.resumed.size(), 1u);
}

TEST_F(SpaceStatesTest, ALandedPetOnAPillowGoesToSleepAtPriority98)
{
    StagePet& pet = Pet(XRect(300, 300, 400, 400));
    VrelSprite& pillow = Put(XRect(280, 380, 420, 420), "Pillow");
    // The pillow reaches the state through mHeld.pillow. The opening call alone must use it up: it
    // pushes the goal with the pillow as target, resumes the pet with true and clears the field,
    // with no frame run.
    pet.mHeld.pillow = &pillow;
    pet.GetGoalManager()->SetGoalProcessing(false);
    m_space.Execute(pet, true, false);
    const GoalToken* top = pet.GetGoalManager()->GetActiveGoalToken();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->kind, 86);
    EXPECT_EQ(top->priority, 98);
    EXPECT_EQ(top->target1.get(), &pillow);
    EXPECT_EQ(pet.resumed, std::vector<bool>{true});
    EXPECT_FALSE(pet.mHeld.pillow);
}

TEST_F(SpaceStatesTest, ACatMomentTakesAtLeastTwoLooksAndEndsStanding)
{
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        platform::GlobalRandom().Seed(seed);
        StagePet& pet = Pet(XRect(300, 300, 400, 400));
        m_moment.Execute(pet, true, false);
        pet.ended = true;
        int frames = 0;
        // The length of the moment depends on the seed, so the loop waits for the step 3 report;
        // the cap ends it when none comes.
        while (Steps(pet, 3) == 0 && frames < 2000) {
            Run(m_moment, pet, 1);
            ++frames;
        }
        EXPECT_EQ(Steps(pet, 3), 1) << seed;
        EXPECT_GE(pet.mScriptStates.counter, 2) << seed;
        ASSERT_FALSE(pet.actions.empty());
        EXPECT_EQ(pet.actions.back(), 1) << seed;
        // The last flag closes the state while its pet still exists, since the same m_moment
        // serves the next seed's pet.
        m_moment.Execute(pet, false, true);
        Kill(&pet);
    }
}

TEST_F(SpaceStatesTest, WithNoToysThePetLooksAtARandomPointAndEndsWithoutAnEvent)
{
    StagePet& pet = Pet(XRect(300, 300, 400, 400));
    // The state plays the action set here, which is why the recorded action below is 2.
    pet.Perception().action = 2;
    m_toys.Execute(pet, true, false);
    EXPECT_EQ(pet.randomLooks, 1);
    EXPECT_EQ(pet.actions, std::vector<int>{2});
    pet.ended = true;
    Run(m_toys, pet, 1);
    EXPECT_EQ(Steps(pet, 3), 1);
    EXPECT_TRUE(pet.events.empty());
}

TEST_F(SpaceStatesTest, LookingAtToysEndsByNoticingOneOfThem)
{
    StagePet& pet = Pet(XRect(300, 300, 400, 400));
    VrelSprite& ball = Put(XRect(100, 500, 120, 520), "Ball");
    VrelSprite& bone = Put(XRect(600, 500, 620, 520), "Bone");
    pet.toys = {&ball, &bone};
    pet.Perception().action = 2;
    m_toys.Execute(pet, true, false);
    EXPECT_TRUE(pet.Tracks(&ball));
    pet.ended = true;
    for (int frame = 0; frame < 500 && Steps(pet, 3) == 0; ++frame) Run(m_toys, pet, 1);
    ASSERT_EQ(Steps(pet, 3), 1);
    ASSERT_EQ(pet.events.size(), 1u);
    EXPECT_EQ(pet.events[0].event, 21);
    // Which toy is noticed is left open, so either passes.
    EXPECT_TRUE(pet.events[0].subject == &ball || pet.events[0].subject == &bone);
}

} // namespace
} // namespace statetest
