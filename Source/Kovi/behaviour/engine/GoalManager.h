// A pet's goal manager: a stack of ten goals sorted by priority whose top slot is the running goal, the to-do list
// that the goal search fills and draws from by weight, the history of when each goal last began, and the plan
// step protocol by which the running goal's plan moves from step to step.
// Add-on modules build on this class: keep the virtual operations in their order. The manager calls its own
// operations through them, so a subclass that overrides one changes every path that uses it.
#pragma once
#include "Engine/core/XStruct.h"
#include "Engine/core/XTimestamp.h"
#include "Kovi/behaviour/engine/BehaviorTrace.h"
#include "Kovi/behaviour/engine/BehaviorTypes.h"
#include "Kovi/behaviour/engine/InteractionToken.h"

#include <cstdint>

class CharacterSprite;
class VrelSprite;

class GoalManager {
public:
    static constexpr int kSlots = 10;
    // Goals, plans and states call back into the manager within a frame. A goal that is regenerated as soon as it
    // finishes would recurse without end, so an update past either bound waits for the next frame.
    static constexpr int kMostNesting = 16;
    static constexpr int kMostCallsPerFrame = 64;
    // A plan left at status 0 enters its first step again on every update; this many in a row are traced.
    static constexpr int kStartRepeatsTraced = 100;

    // Which run of which plan a plan's Execute is stepping: taken when Execute begins, so that what it does after
    // a step (the common tail) acts only while that same run is still the running goal's. The plan number alone
    // is not enough: after PlanSuccess the next goal may run the same plan in the same slot.
    struct PlanRun {
        int32_t plan = -1;
        uint32_t goalSerial = 0;
        uint32_t planSerial = 0;
    };

    // The owner is usually attached later by InitGoalManager.
    explicit GoalManager(CharacterSprite* owner = nullptr);
    virtual ~GoalManager();
    GoalManager(const GoalManager&) = delete;
    GoalManager& operator=(const GoalManager&) = delete;

    virtual void InitGoalManager(CharacterSprite* owner);
    // The first slot whose goal, targets and priority match; goal -1 and a target that is null or the empty
    // sprite match anything. Null when none matches, and at once when nothing at all is asked for.
    virtual GoalToken* GetCurrentGoalOf(int goal, VrelSprite* target1, VrelSprite* target2, int minPriority);
    // Slot 0, used or not.
    virtual GoalToken* GetActiveGoalToken();
    // Places a copy of the goal by priority behind the goals of equal priority (in front of them from 98 up); a
    // new top goal starts within the call.
    virtual void AddGoal(const GoalToken& goal);
    // One frame: generates a goal for an empty stack, starts or resumes the top goal, runs its Execute when it
    // needs deciding, deletes it when finished and otherwise steps its plan. Nothing while goal processing is off.
    virtual void UpdateGoals();
    virtual void SetActiveGoalStatus(GoalStatus status);
    virtual void ClearGoal(int slot);
    // Moves a slot whole, the plan's ledge targets included.
    virtual void CopyGoal(int from, int to);
    // The later slots move up one place; slot 9 becomes empty.
    virtual void DeleteGoal(int slot, bool print);
    // Writes the stack into the owner's goal watch window when one is open.
    virtual void PrintOutGoals();
    virtual void SetGoalProcessing(bool on);
    // The flag alone, with no resume of the running step: for a state that reports its step at once itself.
    void SetGoalProcessingFlag(bool on);
    // Deletes every goal about the sprite (in its goal or plan targets); nothing while the pet is inside a
    // container unless forced.
    virtual void DeleteAllGoalsWithSprite(VrelSprite* sprite, bool force);
    // Deletes every goal below the slot (-1 empties the stack); nothing while the pet is inside a container
    // unless forced.
    virtual void DeleteAllGoalsBeyondIndex(int slot, bool force);
    // Keeps at most `keep` waiting goals of the priority below the top; the oldest go first.
    virtual void TrimGoals(int priority, int keep);
    virtual void SearchAndAddGoal(GoalSearchContext context, EventName event, VrelSprite* target1,
                                  VrelSprite* target2, bool force);
    // Asks every registered goal's filter and puts each wanted one on the to-do list, weighted by the pet's
    // attitude towards it.
    virtual void SearchGoals(GoalSearchContext context, EventName event, VrelSprite* target1, VrelSprite* target2);
    virtual bool NewAlreadyDoingSomethingOnToDoList();
    // Whether a stacked goal, running or waiting, is the goal about the same first target (none matching none)
    // at the priority or higher; the search leaves such a proposal out.
    bool IsAlreadyAfter(int goal, VrelSprite* target1, int priority) const;
    // Draws one entry by weight and adds it; the list stays as it is.
    virtual void NewAddGoalFromToDoList(bool unused);
    virtual void NewResetToDoList();

    // The plan step protocol.
    virtual void UpdatePlan(PlanToken& token);
    virtual void PlanSuccess();
    virtual void PlanFailure();
    // Reports to the plan of the goal in slot 0 and updates at once. States report with
    // ReportPlanStepStatus, which checks that their goal is still the running one.
    virtual void SetPlanStepStatus(PlanStatus status);
    virtual void AdvanceToNextStep(PlanToken& token);
    virtual void MoveToPhase(PlanToken& token, PlanStepIndex phase);
    // Jumps to the step index and runs the update at once, except a jump back to a step that failed in this frame
    // (or out of a step failing for the second time in this frame): that one waits for the next frame, so a
    // retry sees time pass.
    virtual void SetupGoToStep(PlanToken& token, PlanStepIndex target);

    // A goal that goes on to its next plan: the token goes back to status new and, when it is the running goal,
    // the manager updates at once so its Execute picks the plan in this frame. A goal starts at most once a
    // frame; a second restart in the same frame waits for the next. Goals call this rather than setting the
    // status themselves.
    void RestartGoal(GoalToken& token);
    PlanRun MarkPlanRun(const PlanToken& token) const;
    // The token is still the running goal's plan token, of the same goal, plan number and plan start, and the plan
    // has not ended since (a plan that succeeded or failed is over, even while its goal waits to start it again).
    bool IsSamePlanRun(const PlanToken& token, const PlanRun& run) const;

    bool GetGoalFromHistory(int goal, XTimestamp& time) const;
    void SetGoalHistory(int goal, const XTimestamp& time);
    bool DidGoalRecently(int goal, int seconds) const;

    // Every goal gets a serial when it is added; a command captures the running goal's serial so that the state
    // it starts reports only to that goal. 0 when slot 0 is empty.
    uint32_t GetActiveGoalSerial() const { return mSerials[0]; }
    // The swats the running goal has started to get at an object; it goes with the goal's serial, never stored.
    int GetActiveGoalSwats() const { return mSwats[0]; }
    void CountActiveGoalSwat() { ++mSwats[0]; }
    // SetPlanStepStatus when the goal of the serial still runs; otherwise the report is traced and dropped.
    void ReportPlanStepStatus(uint32_t serial, PlanStatus status);

    bool GetGoalProcessing() const { return mGoalProcessing; }
    CharacterSprite* GetOwner() const { return mOwner; }
    const GoalToken& GetGoal(int slot) const { return mGoals[slot]; }
    // For the owner's priority filter, which adjusts the goals already stacked.
    GoalToken& GetGoal(int slot) { return mGoals[slot]; }
    const tlvector<GoalRequestToken>& GetToDoList() const { return mToDo; }
    const GoalToken& GetSavedGoal() const { return mSavedGoal; }
    XTimestamp GetSavedTime() const { return mSavedTime; }

private:
    // Counts one entry into UpdateGoals or UpdatePlan (the caller's scope leaves it); false, traced and reported
    // to the checker, when it would pass a bound.
    bool Enter();
    void TraceGoal(BehaviorTrace::GoalEvent event, int slot) const;
    void TracePlan(const PlanToken& token) const;
    void CheckStack() const;
    void NoteStartRepeat(const PlanToken& token);
    void NoteStepFailed(int step);
    bool ShouldRetryWait(const PlanToken& token, PlanStepIndex target) const;
    // Ends the running goal whose token holds no registered plan; true when it did.
    bool FinishPlanlessGoal();
    // The running plan succeeded or failed: what the run still does after that (its common tail) must not act.
    void EndPlanRun();

    tlvector<GoalRequestToken> mToDo;
    CharacterSprite* mOwner = nullptr;
    tlvector<GoalToken> mGoals;
    bool mGoalProcessing = false;
    // The last running goal that a higher one pushed down and that its class keeps.
    GoalToken mSavedGoal;
    XTimestamp mSavedTime;
    tlvector<GoalHistoryToken> mHistory;

    uint32_t mSerials[kSlots] = {};
    uint32_t mNextSerial = 1;
    int32_t mSwats[kSlots] = {};
    // A new serial each time a slot's plan token starts afresh (the goal at status new).
    uint32_t mPlanSerials[kSlots] = {};
    uint32_t mNextPlanSerial = 1;
    // The last goal started and in which frame: a goal starts at most once a frame.
    uint32_t mStartedSerial = 0;
    long mStartedFrame = -1;
    // The steps of the running plan that failed in this frame (bit per step number below 32), for SetupGoToStep.
    uint32_t mFailedSerial = 0;
    long mFailedFrame = -1;
    uint32_t mFailedSteps = 0;
    bool mFailedTwice = false;
    int mDepth = 0;
    long mCallFrame = -1;
    int mCallsThisFrame = 0;
    long mRefusedFrame = -1;
    // The frame in which the pet last generated a goal for an empty stack.
    long mGeneratedFrame = -1;
    // Set while the top goal is deleted because it finished, so the trace says so once.
    bool mFinishing = false;
    const PlanToken* mStartRepeatToken = nullptr;
    int mStartRepeats = 0;
};
