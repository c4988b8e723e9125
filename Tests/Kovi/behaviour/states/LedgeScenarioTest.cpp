// Our cat with its real scripts, driven by a test goal and plan through the goal manager: it jumps onto a ledge,
// stands on one and comes down, and docks with a toy, picks it up, drops it and throws it. Each step is reported
// once, and the same seed gives the same run.
#include "../GoalTestSupport.h"
#include "ScenarioSupport.h"
#include "Kovi/behaviour/engine/Plan.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/Ledge.h"
#include "Platform/PathResolver.h"
#include "Support/AudioBackendChoice.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>

namespace behaviourtest {
namespace {

constexpr int kGoal = eGoalIdle;
constexpr int kPlan = ePlanPlayFetch;

class ScenarioCat : public TestBreed<> {
public:
    explicit ScenarioCat(std::vector<std::string>* trace) : mTrace(trace)
    {
        SetSessionID(9);
        SetAdjValue(eAdjChrz, 0);
        InitScriptSprite(nullptr, 0, eScriptSpriteFull);
        LoadScripts("\\KviFiles\\Cat\\Cat.scp", nullptr);
        SetKoviInfo(&record);
        InitPetSprite_SetUtilitySprites();
        // Every step report written down.
        goals = new scenariotest::ReportingGoalManager(
            this, [trace](PlanStatus status) { trace->push_back("report " + std::to_string(status)); });
        SetGoalManager(goals);
        goals->SetGoalProcessing(true);
        SetDrawRect(XRect(300, 200, 400, 280));
    }
    void NewState(int state) override
    {
        mTrace->push_back("state " + std::to_string(state));
        PetSprite::NewState(state);
    }
    // The search of an idle pet is not under test.
    void GenerateNewGoal() override {}

    KoviInfo record;
    GoalManager* goals;

private:
    std::vector<std::string>* mTrace;
};

class LedgeScenarioTest : public BehaviourTest {
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        platform::PathResolver& resolver = platform::ThePathResolver();
        mSavedContent = resolver.ContentRoot();
        mSavedUser = resolver.UserRoot();
        resolver.SetRoots(KOVI_BUILD_ROOT, mSavedUser);
        mPreviousClock = platform::SetClockSource(&mClock);
    }
    void TearDown() override
    {
        platform::SetClockSource(mPreviousClock);
        platform::ThePathResolver().SetRoots(mSavedContent, mSavedUser);
        BehaviourTest::TearDown();
    }

    using Step = std::function<void(ScenarioCat&)>;
    // A goal that runs one plan of these steps, one command each, under the test's own tag.
    void InstallSteps(std::vector<Step> steps)
    {
        InstallGoal(kGoal, RunsPlan(kPlan));
        ScriptedPlan plan(eNoPlan, "steps", scenariotest::kTestOwnerTag);
        plan.execute = [steps](CharacterSprite& character, PlanToken& token) {
            auto& cat = dynamic_cast<ScenarioCat&>(character);
            const size_t step = size_t(token.stepIndex / 4);
            switch (token.stepIndex % 4) {
            case eStepEnter:
                token.status = ePlanRunning;
                steps[step](cat);
                break;
            case eStepSuccess:
                if (step + 1 < steps.size()) token.status = ePlanAdvance;
                else cat.goals->PlanSuccess();
                break;
            case eStepFailure: cat.goals->PlanFailure(); break;
            default: break;
            }
        };
        delete SBehaviorRegistry::ReplacePlan(plan, kPlan);
    }
    // Runs frames until the goal is done (or the limit); an observer sees the cat after each frame.
    void Run(ScenarioCat& cat, int limit, const std::function<void(ScenarioCat&)>& observe = {})
    {
        cat.goals->AddGoal(GoalToken(kGoal, 60, nullptr, nullptr, -1, -1, -1));
        for (int frame = 0; frame < limit && cat.goals->GetGoal(0).kind == kGoal; ++frame) {
            SetFrame(2 + frame);
            cat.goals->UpdateGoals();
            cat.UpdateState();
            if (observe) observe(cat);
        }
    }
    // The same, each frame the pet's whole update as the world runs it.
    void RunWhole(ScenarioCat& cat, int limit, const std::function<void(ScenarioCat&)>& observe = {})
    {
        cat.goals->AddGoal(GoalToken(kGoal, 60, nullptr, nullptr, -1, -1, -1));
        for (int frame = 0; frame < limit && cat.goals->GetGoal(0).kind == kGoal; ++frame) {
            SetFrame(2 + frame);
            cat.RunUpdate();
            if (observe) observe(cat);
        }
    }
    static int Count(const std::vector<std::string>& trace, const std::string& line)
    {
        return int(std::count(trace.begin(), trace.end(), line));
    }

    platform::VirtualClock mClock{1000, 1700000000};

private:
    std::filesystem::path mSavedContent, mSavedUser;
    platform::ClockSource* mPreviousClock = nullptr;
    // The pets' voices play into memory.
    AudioBackendChoice mAudio;
};

TEST_F(LedgeScenarioTest, JumpingOntoALedgePreparesJumpsAndSucceeds)
{
    Ledge ledge(XRect(100, 120, 400, 140));
    std::vector<std::string> trace;
    ScenarioCat cat(&trace);
    // Facing the ledge's left end: without a model the facing is a quarter turn on from the rotation.
    cat.GetFudger(kFudgerRotation).SetAimTarget(-128);
    cat.GetFudger(kFudgerRotation).SetFudgerNow(-128);
    InstallSteps({[&](ScenarioCat& c) { c.JumpToLedge2(&ledge, 6); }});
    Run(cat, 200);
    EXPECT_EQ(Count(trace, "state 43"), 1);
    EXPECT_EQ(Count(trace, "state 47"), 1);
    EXPECT_EQ(Count(trace, "report 3"), 1);
    EXPECT_EQ(Count(trace, "report 4"), 0);
    EXPECT_EQ(cat.goals->GetGoal(0).kind, -1) << "the goal ran to its end";
}

TEST_F(LedgeScenarioTest, OnALedgeTheCatStandsJumpsDownAndLeavesTheCountAsItFoundIt)
{
    auto once = [&](uint32_t seed) {
        platform::GlobalRandom().Seed(seed);
        Ledge ledge(XRect(100, 300, 600, 320));
        std::vector<std::string> trace;
        {
            ScenarioCat cat(&trace);
            cat.SetDrawRect(XRect(250, 250, 350, 320));
            int most = 0;
            // Once down, the cat turns where it faces: the next state takes it off the ledge.
            InstallSteps({[&](ScenarioCat& c) { c.BeOnLedge1(&ledge); },
                          [](ScenarioCat& c) { c.BounceToRotation1(c.GetSpriteRotation1(&c)); }});
            Run(cat, 2000, [&](ScenarioCat&) { most = std::max(most, ledge.GetOccupantCount()); });
            EXPECT_EQ(most, 1);
            EXPECT_EQ(ledge.GetOccupantCount(), 0);
            EXPECT_EQ(cat.goals->GetGoal(0).kind, -1) << "the cat came down within the frames";
            const bool jumpedDown = cat.Perception().commandFlag || cat.GetCurrentState() == eStateBounceToRotation;
            EXPECT_TRUE(jumpedDown);
        }
        return trace;
    };
    const std::vector<std::string> trace = once(3);
    EXPECT_EQ(Count(trace, "state 48"), 1);
    EXPECT_EQ(Count(trace, "state 23"), 1);
    ASSERT_FALSE(std::find(trace.begin(), trace.end(), "report 3") == trace.end());
    EXPECT_EQ(Count(trace, "report 4"), 0);
    EXPECT_EQ(trace, once(3)) << "the same seed, the same run";
}

TEST_F(LedgeScenarioTest, ACatStandsOnTheLedgeItJumpedOntoUntilItsFeetLeaveTheLedgeOrTheHandTakesIt)
{
    Ledge ledge(XRect(100, 120, 400, 140));
    std::vector<std::string> trace;
    ScenarioCat cat(&trace);
    cat.GetFudger(kFudgerRotation).SetAimTarget(-128);
    cat.GetFudger(kFudgerRotation).SetFudgerNow(-128);
    Ledge* afterJump = nullptr;
    InstallSteps({[&](ScenarioCat& c) { c.JumpToLedge2(&ledge, 6); },
                  [&](ScenarioCat& c) {
                      afterJump = c.GetCurrentLedge();
                      c.BeOnLedge1(&ledge);
                  }});
    EXPECT_EQ(cat.GetCurrentLedge(), nullptr) << "on the floor";
    Ledge* onLedge = nullptr;
    RunWhole(cat, 60, [&](ScenarioCat& c) {
        if (c.GetCurrentState() == eStateBeOnLedge) onLedge = c.GetCurrentLedge();
    });
    EXPECT_EQ(afterJump, &ledge) << "landed from the jump";
    ASSERT_EQ(onLedge, &ledge) << "standing on it";

    // Where the pet's feet are once it is no longer held there by the ledge state.
    struct Case {
        const char* what;
        XPoint shift;
        int state;
        bool still;
    };
    const XRect standing = cat.GetDrawRect();
    const Case cases[] = {
        {"turned where it stands", {0, 0}, eStateBounceToRotation, true},
        {"walked along it", {120, 0}, eStateLocomote, true},
        {"walked off its right end", {400 - (standing.left + standing.right) / 2, 0}, eStateLocomote, false},
        {"walked off its left end", {99 - (standing.left + standing.right) / 2, 0}, eStateLocomote, false},
        {"jumped down in front of it", {0, 120}, eStateMetascript, false},
        {"picked up by the hand", {0, 0}, eStateHeld, false},
    };
    for (const Case& c : cases) {
        cat.SetDrawRect(standing);
        cat.Perception().ledge = &ledge;
        cat.NewState(eStateBeOnLedge);
        cat.RunUpdate();
        ASSERT_EQ(cat.GetCurrentLedge(), &ledge) << c.what;
        cat.NewState(c.state);
        XRect moved = standing;
        moved.Offset(c.shift);
        cat.SetDrawRect(moved);
        cat.RunUpdate();
        EXPECT_EQ(cat.GetCurrentLedge() == &ledge, c.still) << c.what;
    }
}

TEST_F(LedgeScenarioTest, DockPickUpDropAndThrowHoldAtCue2LetGoAtCue3AndReportEachStepOnce)
{
    std::vector<std::string> trace;
    ScenarioCat cat(&trace);
    GoalToy toy(300);
    toy.SetDrawRect(XRect(330, 220, 370, 260)); // around the cat's balls, which sit at its centre without a model
    cat.ResetDockingVariables0();
    cat.ResetPickUpVariables0();
    InstallSteps({
        [&](ScenarioCat& c) { c.BlendDockToSprite1(&toy); },
        [&](ScenarioCat& c) { c.PickUpSprite4(&toy, UAction(76), nullptr, false); },
        [&](ScenarioCat& c) { c.DropSprite2(UAction(78), nullptr); },
        [&](ScenarioCat& c) { c.PickUpSprite4(&toy, UAction(76), nullptr, false); },
        [&](ScenarioCat& c) { c.ThrowSprite1(UAction(80)); },
    });
    int wrongHold = 0;
    Run(cat, 400, [&](ScenarioCat& c) {
        const bool held = c.GetControlSprite() == &toy;
        const int state = c.GetCurrentState();
        if (state == eStatePickUpSprite && c.IsCued(2) && !held) ++wrongHold;
        if ((state == eStateDropSprite || state == eStateThrowSprite) && c.IsCued(3) && held) ++wrongHold;
    });
    EXPECT_EQ(wrongHold, 0);
    EXPECT_EQ(Count(trace, "report 3"), 5);
    EXPECT_EQ(Count(trace, "report 4"), 0);
    EXPECT_EQ(cat.GetControlSprite(), nullptr);
    EXPECT_GT(std::hypot(toy.GetVelocity().x, toy.GetVelocity().y), 40) << "the throw tossed the toy";
}

} // namespace
} // namespace behaviourtest
