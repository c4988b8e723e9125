// Sleep-walking and suckling: which stages a sleep-walk runs, and when a young pet wants to suckle from a toy.
// Plans are stood in for by recorders.
#include "../MeetingTestSupport.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/goals/SleepTogetherGoals.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/CursorSprite.h"

#include <set>

namespace behaviourtest {
namespace {

// Pet whose toy search and first three traits are set by the test. It is neither newborn nor
// infant, so a goal that looks at those two answers treats it as old enough.
class SleepTogetherGoalsRestPet : public MeetPet {
public:
    // The kind goes into eAdjChrz: 0 makes the cat of these tests, the default 1 a dog.
    explicit SleepTogetherGoalsRestPet(int16_t id, int kind = 1) : MeetPet(id) { SetAdjValue(eAdjChrz, kind); }
    bool GetIsNewborn() const override { return false; }
    bool GetIsInfant() const override { return false; }
    // Hands back the same toy whatever sprite is passed in, and counts the call, so a test can
    // tell how often a goal looked. While close is null the answer is that nothing is near.
    VrelSprite* GetCloseToy(VrelSprite*) override
    {
        ++toySearches;
        return close;
    }
    // Traits 0 to 2 answer 31, just enough not to halve the suckling weight, and the one named by
    // lowTrait answers 30. With lowTrait at 1, trait 1 gives 30 while 0 and 2 give 31. Other
    // traits come from MeetPet.
    int GetTraitValue2(const CharacterSprite* c, BehaviorTrait trait) const override
    {
        return trait == lowTrait ? 30 : trait < 3 ? 31 : MeetPet::GetTraitValue2(c, trait);
    }
    int Attitude(int c, int r, int n) { return GetPersonality()->MatchAttitude(DataValue(c, r), n); }

    VrelSprite* close = nullptr;
    int toySearches = 0;
    int lowTrait = -1;
};

// What a recorder keeps of a plan. The fields p1 to p3 hold parameters 0 to 2, so p2 is
// parameters[1]. The target is a bare pointer, good for comparing while the test's own sprites
// live.
struct Ran {
    int plan, p1, p2, p3;
    VrelSprite* target1;
};

class SleepTogetherGoalsTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        // The screen size fixes the middle that a carried toy is taken to: 1280 / 2 = 640 and 1024
        // / 2 = 512.
        Get_ShlGlobals()->mShlRect = XRect(0, 0, 1280, 1024);
        // Each recorder notes its token and then reports success at once, so a goal steps to its
        // next stage without any real plan being played.
        for (int plan : {ePlanMetascript, ePlanPickUpSprite, ePlanDropZone, ePlanSuckleSprite})
            InstallPlan(plan, [this](CharacterSprite& character, PlanToken& token) {
                ran.push_back({token.kind, token.parameters[0], token.parameters[1], token.parameters[2],
                               token.target1.get()});
                dynamic_cast<PetSprite&>(character).GetGoalManager()->PlanSuccess();
            });
    }
    // Runs one goal from its start until slot 0 is free again (kind -1) or the frames run out. The
    // clock then moves on by the whole allowance plus 2, even after an early end, so runs never
    // share a frame: with 100 frames a first run starts at 1 and the next at 103.
    void RunGoal(int goal, SleepTogetherGoalsRestPet& pet, VrelSprite* t1, int frames = 100)
    {
        ran.clear();
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(mFrame);
        pet.Goals().AddGoal(GoalToken(goal, 75, t1, Get_EmptySprite(), -1, -1, -1));
        RunFrames({&pet}, commands, frames, mFrame + 1, [&pet] { return pet.Goals().GetGoal(0).kind == -1; });
        mFrame += uint32_t(frames) + 2;
    }
    // Folds each recorded plan into one number: a metascript gives its action, another plan its
    // negated kind, so that a pick-up in the list cannot pass for an action.
    std::vector<int> Actions() const
    {
        std::vector<int> actions;
        for (const Ran& r : ran) actions.push_back(r.plan == ePlanMetascript ? r.p1 : -r.plan);
        return actions;
    }

    ScriptedCommands commands;
    std::vector<Ran> ran;
    uint32_t mFrame = 1;
};

TEST_F(SleepTogetherGoalsTest, OnlyADogSleepWalks)
{
    SleepTogetherGoalsRestPet cat(1, 0);
    RunGoal(eGoalSleepWalk, cat, Get_EmptySprite());
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(cat.Goals().GetGoal(0).kind, -1);
}

TEST_F(SleepTogetherGoalsTest, ASleepWalkerWithNoToyNearStirsWandersAndGoesBackToSleep)
{
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        // Seeding before each walk makes its random draws repeatable, and the trace names the seed
        // that failed.
        platform::GlobalRandom().Seed(seed);
        SleepTogetherGoalsRestPet dog(1);
        RunGoal(eGoalSleepWalk, dog, Get_EmptySprite());
        const std::vector<int> actions = Actions();
        ASSERT_GE(actions.size(), 3u);
        // Only the first three stages are fixed. The size check above must come first, as the
        // range would otherwise run past the end.
        EXPECT_EQ(std::vector<int>(actions.begin(), actions.begin() + 3),
                  (std::vector<int>{GoalSleepWalk::kStirAction, GoalSleepWalk::kWanderAction,
                                    GoalSleepWalk::kBackToSleepAction}));
        EXPECT_EQ(dog.toySearches, GoalSleepWalk::kMostToySearches);
        EXPECT_EQ(dog.Goals().GetGoal(0).kind, -1) << "ends in bounded time";
        // After going back to sleep it may wander once more, always from 450 back to 452.
        for (size_t i = 3; i < actions.size(); ++i)
            EXPECT_EQ(actions[i], i % 2 ? GoalSleepWalk::kWanderAction : GoalSleepWalk::kBackToSleepAction);
    }
}

TEST_F(SleepTogetherGoalsTest, ASleepWalkerSometimesCarriesANearbyToyToTheMiddleOfTheScreen)
{
    GoalToy slipper(300, "slipper");
    int carried = 0;
    // Whether the toy is fetched is a random draw, so twenty seeds are tried and the checks after
    // the loop demand that both outcomes turn up.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        platform::GlobalRandom().Seed(seed);
        SleepTogetherGoalsRestPet dog(1);
        dog.close = &slipper;
        RunGoal(eGoalSleepWalk, dog, Get_EmptySprite());
        ASSERT_GE(ran.size(), 2u);
        // Entry 0 is the stirring, so entry 1 shows which way the draw went.
        if (ran[1].plan != ePlanPickUpSprite) {
            EXPECT_EQ(ran[1].p1, GoalSleepWalk::kWanderAction) << "the draw said no: wanders";
            continue;
        }
        ++carried;
        EXPECT_EQ(ran[1].target1, &slipper);
        EXPECT_EQ(ran[1].p2, 0);
        ASSERT_GE(ran.size(), 3u);
        EXPECT_EQ(ran[2].plan, ePlanDropZone);
        EXPECT_EQ(ran[2].target1, &slipper);
        // For the drop plan, parameters 1 and 2 are the place to drop, allowed to lie up to 30
        // from the middle on each axis.
        EXPECT_NEAR(ran[2].p2, 640, 30);
        EXPECT_NEAR(ran[2].p3, 512, 30);
    }
    EXPECT_GT(carried, 0);
    EXPECT_LT(carried, 20);
}

TEST_F(SleepTogetherGoalsTest, AYoungPetWantsToSuckleFromABottleButNotInTheScreenSaver)
{
    SleepTogetherGoalsRestPet pup(1);
    pup.record.biorhythms[KoviInfoPOD::kAge].SetVal(10);
    GoalToy bottle(300, "bottle");
    bottle.SetAdjValue(eAdjToyz, 18);
    // Asks the goal's filter directly, without running it. Every call starts from fresh outputs,
    // since the filter writes into them, and the priority is copied out only if the caller wants
    // it.
    const auto ask = [&](VrelSprite* toy, int* priority = nullptr) {
        int pr = 0, p1 = -1, p2 = -1, p3 = -1;
        XTSmartPtr<VrelSprite> a = toy, b = nullptr;
        const int w = SBehaviorRegistry::GetGoal(eGoalSuckleSprite)
                          ->Filter(pup, eSearchEvent, EventName(14), pr, a, b, p1, p2, p3);
        if (priority) *priority = pr;
        return w;
    };
    DataValue sucking;
    pup.GetPersonality()->GetSpriteAttitude(7, sucking);
    // Each part is divided on its own, and integer division makes that matter: three parts of 100
    // give 33 + 33 + 33 = 99, not 100. The last part falls with age, and here is (100 - 10) / 2 =
    // 45.
    const int expected = pup.GetPersonality()->MatchAttitude(DataValue(100, 100), &bottle) / 3 +
                         sucking.Center() / 3 +
                         (pup.Attitude(0, 25, 0) + pup.Attitude(100, 25, 1) + pup.Attitude(0, 25, 2)) / 3 +
                         (100 - 10) / 2;
    int priority = 0;
    EXPECT_EQ(ask(&bottle, &priority), expected);
    EXPECT_EQ(priority, 98);
    // One low trait is enough to halve the weight, whichever of the three it is.
    for (int low : {0, 1, 2}) {
        pup.lowTrait = low;
        EXPECT_EQ(ask(&bottle), expected / 2) << "trait " << low << " below 31";
    }
    pup.lowTrait = 3;
    EXPECT_EQ(ask(&bottle), expected) << "a later trait does not count";
    Get_ShlGlobals()->mShlMode = eShlScreenSaver;
    EXPECT_EQ(ask(&bottle), 0);
    // Back to normal mode before the next checks, or their zeroes would come from the screen saver
    // and say nothing about the toy.
    Get_ShlGlobals()->mShlMode = eShlNormal;
    bottle.SetAdjValue(eAdjToyz, 17);
    EXPECT_EQ(ask(&bottle), 0) << "not a bottle";
    EXPECT_EQ(ask(Get_EmptySprite()), 0);
}

} // namespace
} // namespace behaviourtest
