// What the scripted runs of our real pets share: our cat and dog on their real scripts, a goal that runs one test
// plan under the test owner tag, a goal manager that tells the test of every step report, the hand as the frame
// driver records it, and a world fixture on a virtual clock with the behaviour registry up.
#pragma once
#include "../../world/OurContentWorld.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/engine/Plan.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Clock.h"
#include "Support/TestBreed.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace scenariotest {

constexpr uint32_t kTestOwnerTag = 0x54455354; // 'TEST'

// Our dog or cat as its breed module builds it: its description, its real scripts and its door flag.
template <class Species>
class OurBreed : public TestBreed<Species> {
    static_assert(std::is_same_v<Species, DogSprite> || std::is_same_v<Species, CatSprite>);

public:
    void SetUpBreed(const LoadInfo& info, bool) override
    {
        if constexpr (std::is_same_v<Species, DogSprite>)
            this->InitPetSprite(info, eChrzDog, "\\KviFiles\\Dog\\Dapple\\Dapple.lnz", "\\KviFiles\\Dog\\Dog.scp",
                                nullptr, true, -1);
        else
            this->InitPetSprite(info, eChrzCat, "\\KviFiles\\Cat\\Tansy\\Tansy.lnz", "\\KviFiles\\Cat\\Cat.scp",
                                nullptr, true, -1);
    }
};

// Runs the plan numbered *plan once and finishes. The number is read when the goal runs, so the plan may be
// registered after the goal.
class RunPlanOnceGoal : public Goal {
public:
    RunPlanOnceGoal(short classID, const char* name, const int* plan)
        : Goal(classID, name, true, kTestOwnerTag), mPlan(plan)
    {
    }
    Goal* Clone() const override { return new RunPlanOnceGoal(*this); }
    void Execute(CharacterSprite&, GoalToken& token) override
    {
        if (token.status == eGoalNew) {
            token.plan.kind = *mPlan;
            token.status = eGoalRunning;
        } else {
            token.status = eGoalFinished;
        }
    }

private:
    const int* mPlan;
};

// At a step's report (step index 2 it succeeded, 3 it failed) the pet stands and the plan ends the same way.
inline void EndPlanAtReport(PetSprite& pet, int stepIndex)
{
    pet.NewState(0);
    if (stepIndex == 2)
        pet.GetGoalManager()->PlanSuccess();
    else
        pet.GetGoalManager()->PlanFailure();
}

// A plan of one step: its entry runs `enter` (which says when the step runs), and its report is told to `heard`
// before the pet stands and the plan ends the same way.
class OneStepPlan : public Plan {
public:
    using Enter = std::function<void(PetSprite&, PlanToken&)>;
    using Heard = std::function<void(PlanStatus)>;
    OneStepPlan(const char* name, Enter enter, Heard heard = {})
        : Plan(PetPlanName(-1), name, kTestOwnerTag), mEnter(std::move(enter)), mHeard(std::move(heard))
    {
    }
    Plan* Clone() const override { return new OneStepPlan(*this); }
    void Execute(CharacterSprite& character, PlanToken& token) override
    {
        auto& pet = static_cast<PetSprite&>(character);
        switch (token.stepIndex) {
        case 0: mEnter(pet, token); break;
        case 2:
        case 3:
            if (mHeard) mHeard(token.stepIndex == 2 ? ePlanStepSucceeded : ePlanStepFailed);
            EndPlanAtReport(pet, token.stepIndex);
            break;
        default: break;
        }
    }

private:
    Enter mEnter;
    Heard mHeard;
};

// The real manager, telling the test of every step report before acting on it.
class ReportingGoalManager : public GoalManager {
public:
    ReportingGoalManager(CharacterSprite* owner, std::function<void(PlanStatus)> heard)
        : GoalManager(owner), mHeard(std::move(heard))
    {
    }
    void SetPlanStepStatus(PlanStatus status) override
    {
        mHeard(status);
        GoalManager::SetPlanStepStatus(status);
    }

private:
    std::function<void(PlanStatus)> mHeard;
};

// A pet set up on its body, standing at `at` in its first pose and out from behind the pet door.
inline void StandAt(PetSprite& pet, XPoint at)
{
    pet.SetDrawPoint(at);
    pet.PushUAction(1);
    pet.PopScript();
    pet.AdvanceToNextBallState(true);
    pet.SetBehindPetDoor(false);
}

// The hand into the shell's input history as the frame driver records it: the newest of ten frames first.
inline void PushHand(XPoint at, bool left)
{
    CShlGlobals* g = Get_ShlGlobals();
    std::copy_backward(g->mCursorHistory, g->mCursorHistory + 9, g->mCursorHistory + 10);
    std::copy_backward(g->mLeftButtonHistory, g->mLeftButtonHistory + 9, g->mLeftButtonHistory + 10);
    g->mCursorHistory[0] = at;
    g->mLeftButtonHistory[0] = left;
}
inline void PushHand(XPoint at, bool left, bool right)
{
    CShlGlobals* g = Get_ShlGlobals();
    std::copy_backward(g->mRightButtonHistory, g->mRightButtonHistory + 9, g->mRightButtonHistory + 10);
    g->mRightButtonHistory[0] = right;
    PushHand(at, left);
}

// Takes a pet out of the world without writing it to its file.
inline void RemovePet(PetSprite& pet)
{
    pet.mPetFlags |= PetSprite::kDontSaveInDestructor;
    g_Oberon.RemVrel(pet);
}

// Our content's world on a virtual clock, with the behaviour registry up for the test's own goals and plans. Without
// the world's empty placeholder, events that name it as "no sprite" are dropped.
class ScenarioWorldTest : public worldtest::OurContentWorldTest {
protected:
    explicit ScenarioWorldTest(uint32_t startMilliseconds = 0) : mClock(startMilliseconds, 1'700'000'000) {}
    void SetUp() override
    {
        OurContentWorldTest::SetUp();
        if (HasFatalFailure()) return;
        mPreviousClock = platform::SetClockSource(&mClock);
        SBehaviorRegistry::Initialize();
    }
    // The world's empty placeholder as the program makes it, for scenes whose pets must hear events that name it.
    // The test owns it in place of the program's crib; it goes (and the placeholder with it) as the test ends.
    void MakeEmptyPlaceholder() { MakeSprite<Sprite_Util>("Empty", -1, XRect()).InitUtil(GetNewSessionID(1000), "Empty"); }
    // A new `Room` as the current scene of a 1024x768 play area, with the hand and an empty placeholder of the
    // test's own (events name it where they name no sprite; without it they are dropped).
    template <class Room>
    Room& EnterRoom()
    {
        Get_ShlGlobals()->mShlRect = XRect(0, 0, 1024, 768);
        Get_ShlGlobals()->mShlMode = eShlNormal;
        m_areas.push_back(std::make_unique<Room>());
        auto& room = static_cast<Room&>(*m_areas.back());
        g_Oberon.AddArea(room);
        room.InitHost(eOpenAll, false, 0);
        g_Oberon.SetNextArea(room.GetName());
        g_Oberon.RunTransitions();
        VrelSprite::s_CursorSprite = &MakeSprite<CursorSprite>("Cursor", 100, XRect(0, 0, 4, 4));
        MakeSprite<Sprite_Util>("Empty", 99).InitUtil(99, "Empty");
        return room;
    }
    void TearDown() override
    {
        SBehaviorRegistry::Finalize();
        OurContentWorldTest::TearDown();
        platform::SetClockSource(mPreviousClock);
    }

    platform::VirtualClock mClock;

private:
    platform::ClockSource* mPreviousClock = nullptr;
};

} // namespace scenariotest
