// Luring the mouse and marking territory stepped in the harness: the hole missing or closed, the toy lost on the
// way, the back-off rounds, the wait and the watch ending, and where the pet marks.
#include "../PlanHarness.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/behaviour/plans/TerritoryPlans.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Util.h"

#include <algorithm>

namespace behaviourtest {
namespace {

class LurePet : public GoalPet {
public:
    LurePet() : GoalPet(1)
    {
        InitPetSprite_SetUtilitySprites();
        GetInternals().edgeMarginX = 60;
    }
    bool PutUtilityAtMouseHole() override
    {
        // Without a hole the utility sprite is left where it was and the caller learns it from the
        // result.
        if (!hasHole) return false;
        GetUtilitySprite(0)->SetDrawPoint(hole);
        return true;
    }
    // Measured from the utility sprite, so PutUtilityAtMouseHole has to come first. With the hole
    // at (100,400) this gives (250,450), the first walk the lure tests expect.
    bool GetPointNearMouseHole(XTPoint<int>* point) override
    {
        *point = XPoint(GetUtilitySprite(0)->GetDrawPoint().x + 150, GetUtilitySprite(0)->GetDrawPoint().y + 50);
        return true;
    }
    // With true, a mouse that only peeks counts as in; with false it counts as out.
    bool AreAnyMiceOut(bool peekingIsIn) override { return peekingIsIn ? mouseOut : mouseOut || mousePeeks; }
    // The answer is the same whichever sprite is asked about: the pet itself by default, another
    // pet for a lost toy, null for a dropped one.
    VrelSprite* GetSpriteHoldingSprite1(VrelSprite*) const override { return holder; }
    XRect GetSpriteDrawRect1(VrelSprite*) override { return XRect(left, 300, left + 80, 360); }
    XPoint GetSpriteLocation1(VrelSprite* sprite) override
    {
        return sprite == this ? standing : sprite->GetDrawPoint();
    }
    // The wait is recognised by its lower bound of 45 and replaced by waitSeconds. Other ranges
    // give their lower bound, so the biorhythm plays no part in the timing.
    int MapBiorhythmToRange(PetBiorhythm, int a, int) override { return a == 45 ? waitSeconds : a; }
    bool GetStrongestTerritoryMarking(XPoint* out) override
    {
        if (!marked) return false;
        *out = strongest;
        return true;
    }
    void SetTerritoryMarking(XPoint point, int strength) override { markings.emplace_back(point, strength); }
    void HandleRewarded(VrelSprite*, VrelSprite*, bool, bool) override { ++rewards; }

    bool hasHole = true;
    XPoint hole{100, 400};
    bool mouseOut = false, mousePeeks = false;
    VrelSprite* holder = this;
    int left = 500;
    // Differs from the strongest marking used below, so a test can tell where the pet stands from
    // where it was sent.
    XPoint standing{321, 456};
    int waitSeconds = 20;
    bool marked = false;
    XPoint strongest;
    std::vector<std::pair<XPoint, int>> markings;
    int rewards = 0;
};

class TerritoryPlansTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        Get_ShlGlobals()->mCoverMouseHole = false;
        Get_ShlGlobals()->mShlRect = XRect(0, 0, 800, 600);
    }
    void TearDown() override
    {
        // Both are globals, so they are put back for the tests of other fixtures.
        Get_ShlGlobals()->mCoverMouseHole = false;
        Get_ShlGlobals()->mShlRect = XRect(0, 0, 1024, 768);
        GoalTest::TearDown();
    }

    // Returns a copy of the commands the pet gave. `p1` becomes the plan's first parameter; for
    // the lure, 0 plays only the gesture and 1 carries the toy to the hole. `during` is called
    // after each frame with a count starting at 1.
    std::vector<std::string> RunPlan(LurePet& pet, int plan, int p1, int frames = 4000,
                                     const std::function<void(int)>& during = {})
    {
        outcome = -1;
        framesRun = 0;
        InstallGoal(eGoalIdleWithPet, [this, plan, p1](CharacterSprite&, GoalToken& token) {
            if (token.status == eGoalNew) {
                token.plan.kind = plan;
                token.plan.parameters[0] = p1;
            } else {
                outcome = token.status;
                token.status = eGoalFinished;
            }
        });
        // Records are keyed by the pet's address, and a pet made in a later pass of a loop may get
        // the same one, so old commands would be counted again.
        commands.records.clear();
        pet.Goals().SetGoalProcessingFlag(true);
        pet.Goals().AddGoal(GoalToken(eGoalIdleWithPet, 80, &toy, Get_EmptySprite(), -1, -1, -1));
        framesRun = RunFrames({&pet}, commands, frames, mFrame + 1, [&] {
            // Kept up to date during the run for the callback; the result of RunFrames replaces it
            // at the end.
            if (during) during(framesRun = framesRun + 1);
            return pet.Goals().GetGoal(0).kind == -1;
        });
        mFrame += uint32_t(frames) + 2;
        // Reports still due go to this pet while it lives.
        mFrame += 100000;
        // The jump is far longer than the longest scripted command, 2000 frames, so nothing is
        // left pending for a pet that is about to go out of scope.
        commands.BeginFrame(mFrame);
        return commands.records[&pet];
    }

    // One object serves the whole test, so a scripted outcome holds for later runs until it is
    // scripted again.
    ScriptedCommands commands;
    GoalToy toy{300, "mousetoy"};
    int outcome = -1;
    int framesRun = 0;
    uint32_t mFrame = 10;
};

TEST_F(TerritoryPlansTest, TheLureGestureFacesTheHoleAndASceneWithoutAHoleFailsAtOnce)
{
    {
        LurePet pet;
        EXPECT_EQ(RunPlan(pet, ePlanLureMouse, 0), std::vector<std::string>{"Act(146)"});
        EXPECT_EQ(outcome, eGoalPlanSucceeded);
        EXPECT_EQ(pet.rewards, 1);
    }
    for (int p1 : {0, 1}) {
        SCOPED_TRACE(p1);
        LurePet pet;
        pet.hasHole = false;
        EXPECT_TRUE(RunPlan(pet, ePlanLureMouse, p1).empty());
        EXPECT_EQ(outcome, eGoalPlanFailed);
    }
}

TEST_F(TerritoryPlansTest, TheCatCarriesTheToyToTheHoleBacksOffAtMostFourTimesAndWaits)
{
    LurePet pet;
    pet.waitSeconds = 5;
    // Puts the pet's right edge at -120.
    pet.left = -200;
    // Never far enough from the toy: it backs off four times, then waits; no mouse comes and the wait fails.
    const auto said = RunPlan(pet, ePlanLureMouse, 1);
    // The walk to the waiting point, a gesture, the walk to the hole, the drop, four back-offs as
    // Act(7), and the wait as Act(149).
    const std::vector<std::string> expected = {"Loco(250,450)", "Act(147)",  "Loco(Utility)", "DropSprite(mousetoy)", "Act(7)",
                                               "Act(7)",        "Act(7)",    "Act(7)",  "Act(149)"};
    // The shorter length keeps the iterators inside `said`; a run that said too little then fails
    // as a plain mismatch.
    EXPECT_EQ(std::vector<std::string>(said.begin(), said.begin() + std::min(said.size(), expected.size())), expected);
    EXPECT_EQ(outcome, eGoalPlanFailed);
    // The wait is played for as long as it lasts, not again on every tick.
    EXPECT_LE(std::count(said.begin(), said.end(), "Act(149)"), 5 * 20);
}

TEST_F(TerritoryPlansTest, ACatInPlaceBacksOffOnceAndAMouseComingOutEndsTheLureWithSuccess)
{
    LurePet pet;
    // The waiting point lies right of the hole: the pet is in place once its right edge reaches the hole.
    pet.left = 20;
    pet.waitSeconds = 30;
    const auto said = RunPlan(pet, ePlanLureMouse, 1, 4000, [&](int frame) {
        // Falls inside the wait, which would last 30 seconds or 600 frames, so only the mouse can
        // end it this early.
        if (frame == 200) pet.mouseOut = true;
    });
    EXPECT_EQ(std::count(said.begin(), said.end(), "Act(7)"), 1);
    EXPECT_EQ(outcome, eGoalPlanSucceeded);
    EXPECT_EQ(pet.rewards, 1);
}

TEST_F(TerritoryPlansTest, LosingTheToyOnTheWayFailsAndAMouseOutOnTheWaySucceeds)
{
    // The walk outlasts frame 10, so each change below lands while the cat is still on its way.
    commands.Script("Loco", {50, ePlanStepSucceeded});
    {
        SCOPED_TRACE("lost");
        LurePet pet, other;
        RunPlan(pet, ePlanLureMouse, 1, 400, [&](int frame) {
            if (frame == 10) pet.holder = &other;
        });
        EXPECT_EQ(outcome, eGoalPlanFailed);
    }
    {
        SCOPED_TRACE("dropped");
        LurePet pet;
        RunPlan(pet, ePlanLureMouse, 1, 400, [&](int frame) {
            if (frame == 10) pet.holder = nullptr;
        });
        EXPECT_EQ(outcome, eGoalPlanFailed);
    }
    {
        SCOPED_TRACE("a mouse");
        LurePet pet;
        const auto said = RunPlan(pet, ePlanLureMouse, 1, 400, [&](int frame) {
            if (frame == 10) pet.mouseOut = true;
        });
        EXPECT_EQ(outcome, eGoalPlanSucceeded);
        EXPECT_EQ(said.size(), 1u);
        // The walk would take 50 frames, so ending before 20 shows that the mouse is noticed
        // during it.
        EXPECT_LT(framesRun, 20);
    }
}

TEST_F(TerritoryPlansTest, AMousePeekingOutIsWatchedUntilItGoesBackIn)
{
    LurePet pet;
    pet.left = 20;
    pet.waitSeconds = 30;
    int peekFrom = 0;
    const auto said = RunPlan(pet, ePlanLureMouse, 1, 4000, [&](int frame) {
        // Six commands mean the wait has begun: walk, gesture, walk to the hole, drop, one
        // back-off, wait. Frames count from 1, so a zero peekFrom can mean not yet.
        if (!peekFrom && commands.records[&pet].size() >= 6) {
            peekFrom = frame;
            pet.mousePeeks = true;
        }
        if (peekFrom && frame == peekFrom + 100) pet.mousePeeks = false;
    });
    EXPECT_EQ(outcome, eGoalPlanSucceeded);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), "Act(28)");
    // The mouse goes back in 100 frames after it first peeks, and the watch must end within ten
    // frames of that.
    EXPECT_LT(framesRun, peekFrom + 110);
}

TEST_F(TerritoryPlansTest, WithTheHoleClosedTheCatPawsAtItAndGivesUp)
{
    Get_ShlGlobals()->mCoverMouseHole = true;
    LurePet pet;
    // The hole is still found, so the cat walks to it, but the toy is never dropped.
    EXPECT_EQ(RunPlan(pet, ePlanLureMouse, 1), (std::vector<std::string>{"Loco(Utility)", "Act(148)"}));
    EXPECT_EQ(outcome, eGoalPlanFailed);
    EXPECT_EQ(pet.GetUtilitySprite(0)->GetDrawPoint().x, 100);
}

TEST_F(TerritoryPlansTest, ThePetMarksWhereItStandsAfterLingeringOneToTenSeconds)
{
    commands.Script("Loco", {2000, ePlanStepSucceeded});
    std::set<int> lingered;
    for (int i = 0; i < 60; ++i) {
        LurePet pet;
        pet.marked = true;
        pet.strongest = XPoint(640, 500);
        // The first pass has a short walk and checks only the commands and the marking; the others
        // use a long one.
        commands.Script("Loco", {i == 0 ? 1 : 2000, ePlanStepSucceeded});
        int enteredStep1 = -1, marked = -1;
        const auto said = RunPlan(pet, ePlanMarkTerritory, -1, 4000, [&](int frame) {
            const std::vector<std::string>& so = commands.records[&pet];
            if (enteredStep1 < 0 && so.size() == 2) enteredStep1 = frame;
            if (marked < 0 && so.size() == 3) marked = frame;
        });
        ASSERT_EQ(outcome, eGoalPlanSucceeded);
        ASSERT_EQ(said.size(), 3u);
        EXPECT_EQ(said[0], "Loco(640,500)");
        EXPECT_EQ(said[2], "Act(417)");
        ASSERT_EQ(pet.markings.size(), 1u);
        // The mark goes where the pet stands, (321,456), not to the (640,500) it set out for.
        EXPECT_EQ(pet.markings[0].first, pet.standing);
        EXPECT_EQ(pet.markings[0].second, 100);
        if (i == 0) continue;
        // The first walk takes 2000 frames; the linger counts from its end (give or take the frame between).
        const double seconds = (marked - enteredStep1) / 20.0;
        EXPECT_GE(seconds, 0.95);
        EXPECT_LE(seconds, 10.2);
        lingered.insert(int(seconds));
    }
    // Lingers are cut to whole seconds, so 3.7 counts as 3. Eight different values over 59 passes
    // show that the time really varies across the range.
    EXPECT_GE(lingered.size(), 8u);
}

TEST_F(TerritoryPlansTest, WithNoMarkingThePetPicksASpotInsideThePlayArea)
{
    {
        SCOPED_TRACE("small");
        // At 190 wide there is no room for 100 on both sides, so the centre is expected: (300 +
        // 490) / 2 = 395 and (100 + 700) / 2 = 400.
        Get_ShlGlobals()->mShlRect = XRect(300, 100, 490, 700);
        LurePet pet;
        EXPECT_EQ(PlanMarkTerritory::ChooseSpot(pet), XPoint(395, 400));
    }
    {
        SCOPED_TRACE("large, away from the corner");
        // The corner is away from zero on purpose: a spot worked out from the size alone could
        // fall at x 100, while the right range is 300 + 100 to 1100 - 100.
        Get_ShlGlobals()->mShlRect = XRect(300, 200, 1100, 800);
        LurePet pet;
        // The spot is drawn at random, so many draws are needed to test the bounds.
        for (int i = 0; i < 200; ++i) {
            const XPoint spot = PlanMarkTerritory::ChooseSpot(pet);
            EXPECT_GE(spot.x, 400);
            EXPECT_LE(spot.x, 1000);
            EXPECT_GE(spot.y, 300);
            EXPECT_LE(spot.y, 700);
        }
    }
}

} // namespace
} // namespace behaviourtest
