// The naughty plans stepped in the harness over a small scene of our own: toys on the case's shelf or on the
// floor. A swat knocks a toy off the shelf unless the test glues it there.
#include "../PlanHarness.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/behaviour/plans/NaughtyPlans.h"
#include "Kovi/toys/EmptySprite.h"

#include <algorithm>
#include <memory>
#include <set>

namespace behaviourtest {
namespace {

class MessyPet : public GoalPet {
public:
    MessyPet() : GoalPet(1) { GetInternals().edgeMarginX = 40; }

    // With deep false and wider true only toys on the shelf are added; any other pair of these
    // flags takes every toy. They come in the order of `toys`, which the expected command lists
    // rely on.
    int GetAllToys(bool deep, VrelSprite*, tlvector<XTSmartPtr<VrelSprite>>& out, bool wider, bool append) override
    {
        if (!append) out.Clear();
        // The shallow, narrow gather stands for the case's shelf; the others for the whole scene.
        for (GoalToy* toy : toys)
            if (deep || !wider || shelf.count(toy)) out.Append() = toy;
        return out.GetCount();
    }
    bool IsShelfHere0() const override { return shelfHere; }
    bool IsSpriteInShelf1(VrelSprite* sprite) const override { return shelf.count(sprite) != 0; }
    int GetSpriteSpeed1(VrelSprite* sprite) const override { return rolling.count(sprite) ? 3 : 0; }
    int GetDistanceToSprite1(VrelSprite*) const override { return 0; }
    VrelSprite* GetSpriteHoldingSprite1(VrelSprite* sprite) const override
    {
        return sprite == takenToy ? taker : nullptr;
    }
    int GetSpriteRotation1(VrelSprite*) const override { return rotation; }
    void HandleRewarded(VrelSprite*, VrelSprite*, bool, bool) override { ++rewards; }
    void LookAtUser() override { ++lookedAtUser; }
    // The toy leaves the shelf before the base class handles the swat, so the plan finds it gone
    // when it looks again. A glued toy is swatted just the same but stays where it is.
    bool SwatSprite1(VrelSprite* sprite) override
    {
        if (!glued.count(sprite)) shelf.erase(sprite);
        return GoalPet::SwatSprite1(sprite);
    }

    std::vector<GoalToy*> toys;
    // These sets are only searched by address; the toys themselves belong to the fixture.
    std::set<const VrelSprite*> shelf, glued, rolling;
    bool shelfHere = true;
    VrelSprite* takenToy = nullptr;
    VrelSprite* taker = nullptr;
    int rotation = 0;
    int rewards = 0;
    int lookedAtUser = 0;
};

class NaughtyPlansTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        Get_ShlGlobals()->mShlMode = eShlNormal;
        Get_ShlGlobals()->mShlRect = XRect(0, 0, 800, 600);
    }
    void TearDown() override
    {
        // Some tests leave the mode at adoption or screen saver, so it is put back here for
        // whatever runs next.
        Get_ShlGlobals()->mShlMode = eShlNormal;
        GoalTest::TearDown();
    }

    // `count` toys named t0, t1, ...; the first `onShelf` of them on the case's shelf.
    void Scene(MessyPet& pet, int count, int onShelf)
    {
        for (int i = 0; i < count; ++i) {
            names.push_back("t" + std::to_string(i));
            toys.push_back(std::make_unique<GoalToy>(uint16_t(300 + i), names.back().c_str()));
            pet.toys.push_back(toys.back().get());
            if (i < onShelf) pet.shelf.insert(toys.back().get());
        }
    }

    // Returns a copy of the pet's record and leaves the plan's result in `outcome`, which stays -1
    // if the plan never ends. `during` is called with a frame count starting at 1, before the
    // check for an empty stack, so a test can change the scene while the plan runs.
    std::vector<std::string> RunPlan(MessyPet& pet, int plan, int p1, int frames = 3000,
                                     const std::function<void(int)>& during = {})
    {
        outcome = -1;
        InstallGoal(eGoalIdleWithPet, [this, plan, p1](CharacterSprite&, GoalToken& token) {
            if (token.status == eGoalNew) {
                token.plan.kind = plan;
                token.plan.parameters[0] = p1;
            } else {
                outcome = token.status;
                token.status = eGoalFinished;
            }
        });
        commands.records.clear();
        pet.Goals().SetGoalProcessingFlag(true);
        pet.Goals().AddGoal(GoalToken(eGoalIdleWithPet, 80, Get_EmptySprite(), Get_EmptySprite(), -1, -1, -1));
        int frame = 0;
        RunFrames({&pet}, commands, frames, mFrame + 1, [&] {
            if (during) during(++frame);
            return pet.Goals().GetGoal(0).kind == -1;
        });
        mFrame += uint32_t(frames) + 2;
        // Reports still due go to this pet while it lives.
        mFrame += 100000;
        // With the default 3000 frames a first run takes mFrame from 10 to 3012 and then to
        // 103012, far past the frames just stepped.
        commands.BeginFrame(mFrame);
        return commands.records[&pet];
    }

    static std::vector<std::string> KnockOff(const std::string& toy)
    {
        return {"Loco(" + toy + ")", "Dock(" + toy + ",-1)", "Swatting(" + toy + ")"};
    }
    // The same three commands as KnockOff; the two names keep apart the swat that clears the shelf
    // and the one that follows on the floor.
    static std::vector<std::string> SwatAbout(const std::string& toy)
    {
        return {"Loco(" + toy + ")", "Dock(" + toy + ",-1)", "Swatting(" + toy + ")"};
    }

    ScriptedCommands commands;
    std::vector<std::string> names;
    std::vector<std::unique_ptr<GoalToy>> toys;
    int outcome = -1;
    uint32_t mFrame = 10;
};

TEST_F(NaughtyPlansTest, ThePetKnocksEachToyOutOfTheCaseAndSwatsItAbout)
{
    MessyPet pet;
    // Only t0 and t1 are on the shelf. Each costs six commands, twelve in all, and t2 and t3 on
    // the floor are left alone.
    Scene(pet, 4, 2);
    const auto said = RunPlan(pet, ePlanNaughtyMakeAMess, -1);
    EXPECT_EQ(outcome, eGoalPlanSucceeded);
    std::vector<std::string> expected;
    for (const char* toy : {"t0", "t1"}) {
        for (const auto& s : KnockOff(toy)) expected.push_back(s);
        for (const auto& s : SwatAbout(toy)) expected.push_back(s);
    }
    EXPECT_EQ(said, expected);
    EXPECT_TRUE(pet.shelf.empty());
    // One reward for the whole mess, not one for each toy.
    EXPECT_EQ(pet.rewards, 1);
}

TEST_F(NaughtyPlansTest, AnEmptyCaseIsNoMessAtAll)
{
    MessyPet pet;
    // Three toys on the floor do not set the pet swatting, unlike the twelve of the next test. The
    // plan still succeeds and is rewarded.
    Scene(pet, 3, 0);
    EXPECT_TRUE(RunPlan(pet, ePlanNaughtyMakeAMess, -1).empty());
    EXPECT_EQ(outcome, eGoalPlanSucceeded);
    EXPECT_EQ(pet.rewards, 1);
}

TEST_F(NaughtyPlansTest, WithTheToysStrewnAboutThePetSwatsEveryOneOfThemAndSkipsARollingOne)
{
    MessyPet pet;
    Scene(pet, 12, 0);
    pet.rolling.insert(toys[3].get());
    const auto said = RunPlan(pet, ePlanNaughtyMakeAMess, -1);
    EXPECT_EQ(outcome, eGoalPlanSucceeded);
    std::vector<std::string> expected;
    for (int i = 0; i < 12; ++i) {
        if (i == 3) {
            // The pet still walks up to the rolling toy, then drops it before docking. The list
            // comes to 11 times 3 commands plus this one, 34.
            expected.push_back("Loco(t3)");
            continue;
        }
        for (const auto& s : SwatAbout(names[std::size_t(i)])) expected.push_back(s);
    }
    EXPECT_EQ(said, expected);
}

TEST_F(NaughtyPlansTest, TheAdoptionScreenAlwaysMakesTheWholeSceneMess)
{
    Get_ShlGlobals()->mShlMode = eShlAdoption;
    MessyPet pet;
    Scene(pet, 3, 3);
    const auto said = RunPlan(pet, ePlanNaughtyMakeAMess, -1);
    EXPECT_EQ(outcome, eGoalPlanSucceeded);
    // Straight at the toys where they are, shelf or not.
    ASSERT_EQ(said.size(), 9u);
    EXPECT_EQ(said[0], "Loco(t0)");
    EXPECT_EQ(pet.shelf.size(), 0u);
}

TEST_F(NaughtyPlansTest, AToyThatWillNotComeOffTheShelfIsGivenUpAfterTenTries)
{
    MessyPet pet;
    Scene(pet, 2, 2);
    pet.glued.insert(toys[0].get());
    const auto said = RunPlan(pet, ePlanNaughtyMakeAMess, -1);
    EXPECT_EQ(outcome, eGoalPlanSucceeded);
    // Each try ends in a swat that is recorded though the toy does not move, so the count equals
    // the limit.
    EXPECT_EQ(std::count(said.begin(), said.end(), "Swatting(t0)"), naughty::kMostTries);
    // One swat takes t1 off the shelf and one follows on the floor, so giving up t0 does not stop
    // the rest of the mess.
    EXPECT_EQ(std::count(said.begin(), said.end(), "Swatting(t1)"), 2);
    EXPECT_EQ(pet.shelf, std::set<const VrelSprite*>{toys[0].get()});
}

TEST_F(NaughtyPlansTest, AToyTakenByAnotherIsSkipped)
{
    MessyPet pet, other;
    Scene(pet, 12, 0);
    // The pet names `other` as the holder of t0 and reports no holder for the other toys.
    pet.takenToy = toys[0].get();
    pet.taker = &other;
    const auto said = RunPlan(pet, ePlanNaughtyMakeAMess, -1);
    EXPECT_EQ(outcome, eGoalPlanSucceeded);
    EXPECT_EQ(std::count(said.begin(), said.end(), "Swatting(t0)"), 0);
    EXPECT_EQ(std::count(said.begin(), said.end(), "Swatting(t11)"), 1);
}

TEST_F(NaughtyPlansTest, ADestroyedToyOrAFewerToysGatheredMeanwhileEndTheMessSafely)
{
    {
        SCOPED_TRACE("destroyed");
        MessyPet pet;
        Scene(pet, 12, 0);
        const auto said = RunPlan(pet, ePlanNaughtyMakeAMess, -1, 3000, [&](int frame) {
            if (frame == 2) {
                // The pointer leaves the pet's list before the toy is destroyed, so a later gather
                // cannot meet it. The plan gathered its toys earlier and still has t5 to come.
                pet.toys.erase(pet.toys.begin() + 5);
                toys[5].reset();
            }
        });
        EXPECT_EQ(outcome, eGoalPlanFailed);
        EXPECT_TRUE(Traced("DESTROYED TOY IN PlanNaughtyMakeAMess"));
        // The toys ahead of the destroyed one were still dealt with; the plan fails only on
        // reaching the gap.
        EXPECT_EQ(std::count(said.begin(), said.end(), "Swatting(t4)"), 1);
    }
    {
        SCOPED_TRACE("another gather");
        MessyPet pet;
        Scene(pet, 12, 0);
        // Something else of the pet's gathers toys while the mess goes on: the mess keeps its own list.
        const auto said = RunPlan(pet, ePlanNaughtyMakeAMess, -1, 3000, [&](int frame) {
            if (frame == 3) {
                tlvector<XTSmartPtr<VrelSprite>> mine;
                // The pet's list shrinks to two toys and is gathered again into a separate vector.
                // Reaching t11 afterwards shows that the plan works from what it gathered at its
                // start.
                pet.toys.resize(2);
                pet.GetAllToys(false, nullptr, mine, false, false);
            }
        });
        EXPECT_EQ(outcome, eGoalPlanSucceeded);
        EXPECT_EQ(std::count(said.begin(), said.end(), "Swatting(t11)"), 1);
    }
}

TEST_F(NaughtyPlansTest, NoShelfOrTheScreenSaverFailsTheMess)
{
    {
        MessyPet pet;
        Scene(pet, 2, 2);
        pet.shelfHere = false;
        EXPECT_TRUE(RunPlan(pet, ePlanNaughtyMakeAMess, -1).empty());
        EXPECT_EQ(outcome, eGoalPlanFailed);
    }
    {
        Get_ShlGlobals()->mShlMode = eShlScreenSaver;
        MessyPet pet;
        Scene(pet, 2, 2);
        EXPECT_TRUE(RunPlan(pet, ePlanNaughtyMakeAMess, -1).empty());
        EXPECT_EQ(outcome, eGoalPlanFailed);
        // The same pet runs both plans in turn; RunPlan clears the record and the result each
        // time.
        EXPECT_TRUE(RunPlan(pet, ePlanNaughtyHideAllToys, -1).empty());
        EXPECT_EQ(outcome, eGoalPlanFailed);
    }
}

TEST_F(NaughtyPlansTest, HidingToysWhenThereAreNoneSucceedsAtOnce)
{
    MessyPet pet;
    EXPECT_TRUE(RunPlan(pet, ePlanNaughtyHideAllToys, -1).empty());
    EXPECT_EQ(outcome, eGoalPlanSucceeded);
    EXPECT_EQ(pet.rewards, 1);
}

TEST_F(NaughtyPlansTest, TheNaughtyActionTurnsToItsFacingFirstWhenItHasOne)
{
    // Action 577 plays at once at 40 but turns first at 0 and 51, and 578 plays at once from -32
    // to 32, both ends included. 575 and 576 play without a turn even at 100 and -100.
    struct Case {
        int action, rotation;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {575, 100, {"Act(575)"}},
        {576, -100, {"Act(576)"}},
        {577, 40, {"Act(577)"}},
        {577, 0, {"BounceToRotation(-)", "Act(577)"}},
        {577, 51, {"BounceToRotation(-)", "Act(577)"}},
        {578, -32, {"Act(578)"}},
        {578, 32, {"Act(578)"}},
        {578, 33, {"BounceToRotation(-)", "Act(578)"}},
        {578, -128, {"BounceToRotation(-)", "Act(578)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.action) + " at " + std::to_string(c.rotation));
        MessyPet pet;
        pet.rotation = c.rotation;
        EXPECT_EQ(RunPlan(pet, ePlanNaughtyMetascript, c.action), c.said);
        EXPECT_EQ(outcome, eGoalPlanSucceeded);
        // Two commands mean that the pet turned first, and only then does it look at the user.
        EXPECT_EQ(pet.lookedAtUser, c.said.size() == 2 ? 1 : 0);
    }
    MessyPet pet;
    // An action number the plan does not take fails it before any command is given.
    EXPECT_TRUE(RunPlan(pet, ePlanNaughtyMetascript, 401).empty());
    EXPECT_EQ(outcome, eGoalPlanFailed);
}

TEST_F(NaughtyPlansTest, TheTurnAimsAtTheNearerEndOfTheFacing)
{
    struct Case {
        int action, rotation, aim;
    };
    // From 0 the nearer end for 577 is 30, and from 90 it is 50. For 578, 100 is 68 from 32 but
    // 132 from -32, and -50 is 18 from -32 but 82 from 32.
    for (const Case& c : {Case{577, 0, 30}, Case{577, 90, 50}, Case{578, 100, 32}, Case{578, -50, -32}}) {
        SCOPED_TRACE(std::to_string(c.action) + " at " + std::to_string(c.rotation));
        MessyPet pet;
        pet.rotation = c.rotation;
        RunPlan(pet, ePlanNaughtyMetascript, c.action, 50);
        // Read after the run, since the target stays in the pet's perception once the turn is
        // over.
        const int aimed = pet.Perception().rotationTarget;
        EXPECT_EQ(aimed, c.aim);
    }
}

} // namespace
} // namespace behaviourtest
