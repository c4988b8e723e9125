/*
 * Keeps a pet's goals in a priority-sorted stack and drives the top one through its plan. Requests
 * enter through AddGoal, directly or by a weighted draw from the to-do list that SearchGoals
 * fills; a request that lands in slot 0 is started by UpdateGoals, which asks the owner to
 * dispatch the goal and then steps its plan through UpdatePlan. Plans report back through
 * PlanSuccess, PlanFailure and SetPlanStepStatus, which re-enter UpdateGoals, so the calls are
 * recursive and Enter bounds them. Serial numbers run parallel to the slots and tell a late report
 * or a stale plan run from the current one.
 */
#include "Kovi/behaviour/engine/GoalManager.h"

#include "Engine/core/XMath.h"
#include "Kovi/behaviour/engine/BehaviorChecker.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/Plan.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/CharacterSprite.h"
#include "Kovi/pet/WatchWindow.h"
#include "Kovi/toys/EmptySprite.h"
#include "Platform/Trace.h"

#include <climits>
#include <ctime>
#include <string>

namespace {

constexpr unsigned kNote = platform::kTraceBehaviour;
constexpr unsigned kWarning = platform::kTraceWarning | platform::kTraceBehaviour;
// rand2 draws 13 bits; a to-do list whose weights add up to more needs the wide draw.
constexpr int64_t kMostNarrowSpan = 8191;
// Frame counts are divided by this in whole numbers: 39 frames make 1 second, 40 make 2.
constexpr int kUpdatesPerSecond = 20;
// A top goal of priority 50 or 60 is raised to this, see UpdateGoals.
constexpr int kLiftedPriority = 75;

// Null and the shared empty sprite both mean "no target" throughout the manager.
bool IsRealSprite(const VrelSprite* sprite) { return sprite && sprite != Get_EmptySprite(); }

// Step number and phase as C computes them: index -1 is step 0, phase -1.
int StepOf(PlanStepIndex index) { return index / 4; }
// Four indices make one step: index 6 is step 1, phase 2.
int PhaseOf(PlanStepIndex index) { return index % 4; }

const Goal* PrototypeOf(int goal) { return SBehaviorRegistry::GetGoal(goal); }

const char* NameOf(const VrelSprite* sprite) { return sprite ? sprite->GetLoadInfo().name : ""; }

// Scope of one counted entry into the manager.
class Entered {
public:
    // Takes over a count that Enter has already raised, so it may be built only after Enter
    // returned true; otherwise the depth would drop one too far.
    explicit Entered(int& depth) : mDepth(depth) {}
    ~Entered() { --mDepth; }
    Entered(const Entered&) = delete;
    Entered& operator=(const Entered&) = delete;

private:
    int& mDepth;
};

} // namespace

GoalManager::GoalManager(CharacterSprite* owner) : mOwner(owner), mSavedTime(XTimestamp::Now())
{
    // The slots are made once and the vector is not resized afterwards, so a reference to a slot
    // stays valid while goals move through it. The code indexes up to kSlots without asking for
    // the size.
    mGoals.SetSize(kSlots);
}

GoalManager::~GoalManager() = default;

void GoalManager::InitGoalManager(CharacterSprite* owner)
{
    mOwner = owner;
    PrintOutGoals();
}

GoalToken* GoalManager::GetCurrentGoalOf(int goal, VrelSprite* target1, VrelSprite* target2, int minPriority)
{
    const bool real1 = IsRealSprite(target1), real2 = IsRealSprite(target2);
    // With no criterion at all the loop would hand back slot 0 whatever it holds.
    if (goal == -1 && minPriority == 0 && !real1 && !real2) return nullptr;
    for (GoalToken& slot : mGoals) {
        if (real1 && slot.target1.get() != target1) continue;
        if (real2 && slot.target2.get() != target2) continue;
        if (goal != -1 && slot.kind != goal) continue;
        if (slot.priority < minPriority) continue;
        return &slot;
    }
    return nullptr;
}

// Callers get the address even when the stack is empty and must test kind for -1.
GoalToken* GoalManager::GetActiveGoalToken() { return &mGoals[0]; }

// Removes the goal this request repeats, finds its slot by priority, overwrites or shifts what
// stands there, then trims the waiting goals. Only a request that lands in slot 0 goes on to clean
// up after the old goal and update.
void GoalManager::AddGoal(const GoalToken& request)
{
    if (!mOwner) return;
    // A sleeping pet takes requests of exactly 100 alone; this test sees the requested priority,
    // before the owner's filter may change it.
    if (mOwner->AreWeAsleep() && request.priority != 100) return;
    if (request.priority == 0) return;
    // The request may be one of our own slots, which the deletions below move.
    const GoalToken goal = request;
    if (!PrototypeOf(goal.kind)) {
        platform::Trace(kWarning, "## WARNING: Cannot add goal %d, no such goal is registered", int(goal.kind));
        return;
    }
    int priority = goal.priority;
    // The filter may change the priority through the pointer. From here on the local value counts
    // and goal.priority is no longer read.
    mOwner->FilterGoal(goal.kind, &priority, goal.target1, goal.target2);

    // A repeat is the same kind about the same first target; a different second target does not
    // save the old one. eGoalCarryPet is exempt.
    for (int i = 0; i < kSlots; ++i)
        if (mGoals[i].kind == goal.kind && mGoals[i].target1.get() == goal.target1.get() &&
            goal.kind != eGoalCarryPet)
            DeleteGoal(i, false);

    // Below 98 a request passes goals of equal priority, from 98 up it goes in front of them. With
    // 80, 50, 50, 25 stacked, a request of 50 gets slot 3; a request of 98 against a top of 98
    // gets slot 0.
    int p = 0;
    while (p < kSlots && !((priority >= 98 && priority >= mGoals[p].priority) || priority > mGoals[p].priority)) ++p;
    if (p == kSlots) {
        platform::Trace(kWarning, "## WARNING: Cannot add goal %d, all other goals are of higher priority",
                        int(goal.kind));
        return;
    }

    GoalToken& displaced = mGoals[p];
    // A running goal that is not kept is dropped where it stands and the new goal takes its slot.
    bool dropped = false;
    if (displaced.status == eGoalRunning) {
        // The status travels down the stack with the token, so UpdateGoals resumes the plan when
        // the goal is on top again instead of starting it over.
        displaced.status = eGoalInterrupted;
        TraceGoal(BehaviorTrace::GoalEvent::kInterrupt, p);
        const Goal* prototype = PrototypeOf(displaced.kind);
        if (prototype && prototype->GetKeepWhenInterrupted()) {
            mSavedGoal = displaced;
            mSavedTime = XTimestamp::Now();
        } else {
            dropped = true;
        }
    }
    // A top goal marked replace is overwritten by the newcomer even when its class asks to be
    // kept.
    const bool replace = p == 0 && mGoals[0].replace;
    // The pause rule asks about the goal that ran, not the one that takes its place.
    const int overwritten = mGoals[0].kind;
    // In both cases slot p is reused and the goals below stay where they are, so nothing falls off
    // the end.
    if (replace || dropped) {
        if (mGoals[p].kind != -1) TraceGoal(BehaviorTrace::GoalEvent::kDelete, p);
    } else {
        if (mGoals[kSlots - 1].kind != -1) TraceGoal(BehaviorTrace::GoalEvent::kDelete, kSlots - 1);
        // Runs from the bottom up so that a slot is copied before it is overwritten: for p = 7,
        // slot 8 goes to 9, then 7 to 8. What stood in slot 9 is lost, hence the trace before it.
        for (int k = kSlots - 2; k >= p; --k) CopyGoal(k, k + 1);
    }

    // The slot still holds the displaced goal; its plan, serials and swat count must not pass to
    // the new one.
    ClearGoal(p);
    GoalToken& slot = mGoals[p];
    slot.kind = goal.kind;
    slot.priority = priority;
    slot.target1 = goal.target1;
    slot.target2 = goal.target2;
    for (int i = 0; i < 3; ++i) slot.parameters[i] = goal.parameters[i];
    // A fresh serial makes reports meant for the previous goal in this slot fail to match. Zero
    // marks an empty slot, so the counter skips it when it wraps.
    mSerials[p] = mNextSerial++;
    if (mNextSerial == 0) mNextSerial = 1;
    TraceGoal(BehaviorTrace::GoalEvent::kAdd, p);

    // Trimming starts at slot 1, so a goal just placed in slot 0 stays there and the test of p
    // below still holds.
    TrimGoals(50, 2);
    TrimGoals(25, 2);
    PrintOutGoals();
    CheckStack();

    if (p != 0) return;
    mOwner->CleanUpAfterPreviousGoal();
    // Only a replaced top goal may be followed by a pause goal; a plain interruption goes straight
    // on to the update.
    if (replace && mOwner->MaybeAddPauseGoal(overwritten)) return;
    UpdateGoals();
}

// A new goal is dispatched so that it can pick a plan, a running one has its plan stepped, and one
// whose plan ended is dispatched again to decide what follows. A finished goal is deleted and the
// method calls itself for the next, so several short goals can pass within one frame until a bound
// is met.
void GoalManager::UpdateGoals()
{
    if (!mGoalProcessing || !mOwner) return;
    if (!Enter()) return;
    Entered scope(mDepth);

    // This names the slot, not the goal: after a call that can add, delete or finish goals, it may
    // show a different goal, which is why kind and status are read again below.
    GoalToken& top = mGoals[0];
    if (top.kind == -1) {
        // Goals that end as soon as they start would each be followed by a new one within the frame, down to the
        // nesting bound: inside an update, only the first goal generated in a frame starts in it.
        const long frame = BehaviorTrace::Frame();
        if (mDepth > 1 && frame == mGeneratedFrame) return;
        mGeneratedFrame = frame;
        mOwner->GenerateNewGoal();
        // A sleeping pet refuses what generation offers: there is nothing to start.
        if (top.kind == -1) return;
    } else if (top.priority == 60 || top.priority == 50) {
        // Holds a goal that reached the top against slightly stronger requests: one of 70 would
        // beat 60 but queues behind 75. Pushed down later it keeps 75, so the trimming of priority
        // 50 no longer counts it.
        top.priority = kLiftedPriority;
    }

    // Unless the downloaded-scripts goal itself is on top, leftover scripts are asked to go; the
    // request flag keeps this from being asked again while a request is pending.
    if (mOwner->GetDownloadedScriptCount() >= 1 && top.kind != mOwner->mDownloadedScriptsGoal &&
        !mOwner->GetHasRemoveDownloadActionReqest())
        mOwner->RequestRemoveDownloadedScripts();

    if (top.status == eGoalNew) {
        // A goal whose plan ends at once and restarts it would spin within the frame.
        const long frame = BehaviorTrace::Frame();
        // A restart keeps the goal's serial, so a match here means the same goal already started
        // in this frame. It stays at status new and is tried again by a later update.
        if (mSerials[0] == mStartedSerial && frame == mStartedFrame) {
            platform::Trace(kWarning, "## WARNING: goal %d started already in frame %ld: it starts again next frame",
                            int(top.kind), frame);
            return;
        }
        if (BehaviorChecker::IsOn()) BehaviorChecker::NoteGoalStart(*mOwner, mSerials[0]);
        mStartedSerial = mSerials[0];
        mStartedFrame = frame;
        // The goal serial survives a restart; this number does not, and so separates two runs of
        // the same plan under one goal.
        mPlanSerials[0] = mNextPlanSerial++;
        if (mNextPlanSerial == 0) mNextPlanSerial = 1;
        top.plan.Initialize();
        top.plan.target1 = top.target1;
        top.plan.target2 = top.target2;
        // Stamps the start rather than the end, and stamps again on each restart, so
        // DidGoalRecently measures from the latest start.
        SetGoalHistory(top.kind, XTimestamp::Now());
        TraceGoal(BehaviorTrace::GoalEvent::kStart, 0);
    } else if (top.status == eGoalInterrupted) {
        // Going straight to running skips the dispatch below, so the goal keeps the plan it had.
        // ePlanGoToStep makes UpdatePlan re-enter the step from its first phase.
        top.status = eGoalRunning;
        if (top.plan.goToStep != -1) top.plan.stepIndex = top.plan.goToStep;
        top.plan.status = ePlanGoToStep;
        TraceGoal(BehaviorTrace::GoalEvent::kResume, 0);
    }

    // Kept because the dispatch changes the status: the tests below need to know whether the goal
    // was new or its plan had just ended.
    const GoalStatus before = top.status;
    if (top.status != eGoalRunning) {
        mOwner->DispatchGoals(top.kind, top);
        PrintOutGoals();
    }
    // The goal's Execute may have emptied the stack.
    if (top.kind == -1) {
        CheckStack();
        return;
    }
    // New both before and after the dispatch means the goal left its status alone and may now run.
    // New only afterwards means it asked for a restart.
    if (top.status == eGoalNew) {
        // A restart that waits for the next frame stays new.
        if (before != eGoalNew) {
            CheckStack();
            return;
        }
        top.status = eGoalRunning;
    }
    // Stands ahead of the finished test so that a goal without a registered plan is deleted in
    // this same call.
    FinishPlanlessGoal();

    if (top.status == eGoalFinished) {
        // Copied first, since the deletion moves the next goal into slot 0.
        const int goal = top.kind;
        // The clean-up at the plan's end kept what the pet carried for a next plan; the goal ends instead.
        if (before == eGoalPlanSucceeded || before == eGoalPlanFailed) mOwner->CleanUpAfterPreviousGoal();
        TraceGoal(BehaviorTrace::GoalEvent::kFinish, 0);
        mFinishing = true;
        DeleteGoal(0, true);
        mFinishing = false;
        // The pause goal gets its chance before the update, which would otherwise start the next
        // waiting goal or generate one.
        mOwner->MaybeAddPauseGoal(goal);
        UpdateGoals();
        return;
    }
    if (top.status == eGoalRunning) UpdatePlan(top.plan);
    CheckStack();
}

// Only writes the status; it takes effect at the next UpdateGoals.
void GoalManager::SetActiveGoalStatus(GoalStatus status) { mGoals[0].status = status; }

// Leaves a hole, as nothing moves up. AddGoal fills it at once and DeleteGoal clears just the last
// slot; a lasting hole would stop DeleteAllGoalsWithSprite early.
void GoalManager::ClearGoal(int slot)
{
    if (slot < 0 || slot >= kSlots) return;
    mGoals[slot].Initialize();
    mSerials[slot] = 0;
    mPlanSerials[slot] = 0;
    mSwats[slot] = 0;
}

void GoalManager::CopyGoal(int from, int to)
{
    if (from < 0 || from >= kSlots || to < 0 || to >= kSlots || from == to) return;
    mGoals[to] = mGoals[from];
    // The token's assignment leaves the ledge targets behind; a slot that moves takes its plan's ledges along.
    for (int i = 0; i < 2; ++i) mGoals[to].plan.ledges[i] = mGoals[from].plan.ledges[i];
    // The counters follow the goal. If the goal of serial 7 is pushed to slot 1, reports for 7 are
    // dropped, and they match again once it is back in slot 0.
    mSerials[to] = mSerials[from];
    mPlanSerials[to] = mPlanSerials[from];
    mSwats[to] = mSwats[from];
}

// Does not start the goal that moves into slot 0; a caller that wants it running at once must call
// UpdateGoals. For slot 9 the loop has nothing to move and the slot is just cleared.
void GoalManager::DeleteGoal(int slot, bool print)
{
    if (slot < 0 || slot >= kSlots) return;
    if (mGoals[slot].kind != -1 && !mFinishing) TraceGoal(BehaviorTrace::GoalEvent::kDelete, slot);
    for (int j = slot; j < kSlots - 1; ++j) CopyGoal(j + 1, j);
    ClearGoal(kSlots - 1);
    if (print) PrintOutGoals();
}

void GoalManager::PrintOutGoals()
{
    // Without an open window the method leaves before building any strings.
    WatchWindow* window = mOwner ? mOwner->GetGoalWatchWindow() : nullptr;
    if (!window) return;
    const GoalToken& top = mGoals[0];
    const std::string plan = mOwner->GetPlanStringName(top.plan.kind);
    // Steps are shown from 1: index 4 is step 1 and appears as "step 2".
    window->SetLine(0, "%s: %d: %s step %d", mOwner->GetLoadInfo().name, int(mOwner->GetLoadInfo().id),
                    plan.c_str(), int(StepOf(top.plan.stepIndex) + 1));
    for (int i = 0; i < kSlots; ++i) {
        const GoalToken& slot = mGoals[i];
        if (slot.kind == -1) {
            // An empty string padded to 41 columns writes blanks over what the row showed before.
            window->SetLine(i + 1, "%41s", "");
            continue;
        }
        const std::string goal = slot.kind < 0 ? "" : mOwner->GetGoalStringName(slot.kind);
        const int priority = slot.priority;
        const bool has1 = IsRealSprite(slot.target1), has2 = IsRealSprite(slot.target2);
        if (has1 && has2)
            window->SetLine(i + 1, "%d (%d): %s %s with %s", i, priority, goal.c_str(), NameOf(slot.target1),
                            NameOf(slot.target2));
        else if (has1)
            window->SetLine(i + 1, "%d (%d): %s %s", i, priority, goal.c_str(), NameOf(slot.target1));
        else if (has2)
            window->SetLine(i + 1, "%d (%d): %s with %s", i, priority, goal.c_str(), NameOf(slot.target2));
        else
            window->SetLine(i + 1, "%d (%d): %s", i, priority, goal.c_str());
    }
}

void GoalManager::SetGoalProcessingFlag(bool on)
{
    // Unchanged settings end here, so the trace and the checker hear only of real switches.
    if (mGoalProcessing == on) return;
    mGoalProcessing = on;
    if (mOwner && BehaviorTrace::IsOn()) BehaviorTrace::GoalProcessingLine(*mOwner, on);
    if (mOwner && BehaviorChecker::IsOn()) BehaviorChecker::NoteGoalProcessing(*mOwner, on);
}

void GoalManager::SetGoalProcessing(bool on)
{
    if (mGoalProcessing == on) return;
    // Has to come before the calls below, because UpdateGoals returns at once while the flag is
    // off.
    SetGoalProcessingFlag(on);
    if (!on) return;
    // A top goal marked replace is not resumed but gives way to the next. Any other goal re-enters
    // its current step, and an empty stack waits for the next UpdateGoals.
    if (mGoals[0].replace) {
        DeleteGoal(0, true);
        UpdateGoals();
    } else if (mGoals[0].kind != -1) {
        SetPlanStepStatus(ePlanGoToStep);
    }
}

void GoalManager::DeleteAllGoalsWithSprite(VrelSprite* sprite, bool force)
{
    if (!IsRealSprite(sprite)) return;
    if (!force && mOwner && mOwner->IsSpriteInContainer1(mOwner)) return;
    int deletions = 0;
    for (int i = 0; i < kSlots && deletions <= 10;) {
        const GoalToken& slot = mGoals[i];
        // Goals fill the stack from the top without gaps, so the first empty slot ends the search.
        if (slot.kind == -1) break;
        // The plan's targets are checked apart from the goal's, as they start as copies but are
        // held separately.
        if (slot.target1.get() == sprite || slot.target2.get() == sprite || slot.plan.target1.get() == sprite ||
            slot.plan.target2.get() == sprite) {
            // The next goal slides into this slot, so i stays: when slots 2 and 3 both match, slot
            // 2 is deleted twice.
            DeleteGoal(i, false);
            ++deletions;
        } else {
            ++i;
        }
    }
}

void GoalManager::DeleteAllGoalsBeyondIndex(int slot, bool force)
{
    if (!force && mOwner && mOwner->IsSpriteInContainer1(mOwner)) return;
    // Working upward from the last slot, a deletion shifts only slots that are already empty.
    for (int i = kSlots - 1; i > slot && i >= 0; --i)
        if (mGoals[i].kind != -1) DeleteGoal(i, false);
    PrintOutGoals();
}

void GoalManager::TrimGoals(int priority, int keep)
{
    // The top goal is neither counted nor deleted. With three waiting goals at the priority and
    // keep at 2, one goes; with two or fewer the loop does not run.
    int count = 0;
    for (int i = 1; i < kSlots; ++i)
        if (mGoals[i].kind != -1 && mGoals[i].priority == priority) ++count;
    // The first of the run is the oldest (equal priorities queue behind each other), and each deletion moves the
    // rest of the run up into its place.
    for (int k = 0; k < count - keep; ++k) {
        int first = 1;
        while (first < kSlots && !(mGoals[first].kind != -1 && mGoals[first].priority == priority)) ++first;
        if (first == kSlots) break;
        DeleteGoal(first, true);
    }
}

void GoalManager::SearchAndAddGoal(GoalSearchContext context, EventName event, VrelSprite* target1,
                                   VrelSprite* target2, bool force)
{
    if (!mOwner) return;
    const Goal* running = mOwner->GetActiveGoal();
    if (running && running->GetFlag(Goal::kBlockSearchFlag)) return;
    const Personality* personality = mOwner->GetPersonality();
    // A pet without a personality knows no sprite, so a real target then ends the search unless
    // force waives it.
    const auto knows = [personality](VrelSprite* sprite) {
        return personality && personality->DoIKnowOfSprite(sprite);
    };
    // Force waives the acquaintance test for the first target only; the second must be known in
    // either case.
    if (IsRealSprite(target1) && !force && !knows(target1)) return;
    if (IsRealSprite(target2) && !knows(target2)) return;
    // The draw leaves the list filled, so without this the entries of an earlier search would be
    // drawn again.
    NewResetToDoList();
    SearchGoals(context, event, target1, target2);
    NewAddGoalFromToDoList(false);
}

void GoalManager::SearchGoals(GoalSearchContext context, EventName event, VrelSprite* target1, VrelSprite* target2)
{
    // The pet cannot be the target of its own goal: filters see the empty sprite in its place.
    if (target1 && target1 == mOwner) target1 = Get_EmptySprite();
    if (target2 && target2 == mOwner) target2 = Get_EmptySprite();
    bool found = false;
    // Names the pet, so a run's note trace tells whose search offered what.
    if (mOwner) platform::Trace(kNote, "##### Goal search of pet %d", int(mOwner->GetSessionID()));
    for (int n = 0; n < SBehaviorRegistry::GetGoalCount() && mOwner; ++n) {
        Goal* prototype = SBehaviorRegistry::s_registeredGoals[n];
        if (!prototype) continue;
        // Fresh copies for each goal, so what one filter writes into them does not reach the next.
        XTSmartPtr<VrelSprite> working1 = target1, working2 = target2;
        int priority = 0, parameter1 = -1, parameter2 = -1, parameter3 = -1;
        const int desire = prototype->Filter(*mOwner, context, event, priority, working1, working2, parameter1,
                                             parameter2, parameter3);
        if (desire == 0) continue;
        found = true;
        // Adding a goal deletes the same goal about the same first target, so a proposal of what the pet is
        // already after, at no higher priority, would start it over or put a calmer copy in its place.
        if (IsAlreadyAfter(n, working1.get(), priority)) {
            platform::Trace(kNote, "##### %s is already under way", prototype->GetName());
            continue;
        }
        const GoalToken candidate(n, priority, working1, working2, parameter1, parameter2, parameter3);
        const Personality* personality = mOwner->GetPersonality();
        // Without a personality the neutral 50 gives a factor of 1 and the desire counts
        // unchanged.
        const int attitude = personality ? personality->GetAttitudeTowardsGoal(candidate) : 50;
        // 0 below 50, 1 from 50 to 99, 2 at 100: truncated before it multiplies.
        const int factor = int((attitude - 50) * 0.02 + 1.0);
        // Multiplied in 64 bits and then clamped: a desire of 1500000000 doubled would overflow an
        // int and becomes INT_MAX instead.
        const int64_t wide = int64_t(factor) * desire;
        const int weight = int(wide > INT_MAX ? INT_MAX : wide < INT_MIN ? INT_MIN : wide);
        platform::Trace(kNote, "##### %d Adding %s (%d) to ToDoList", mToDo.GetCount(), prototype->GetName(), weight);
        // Entries of weight 0 are listed too. They cannot be drawn, but
        // NewAlreadyDoingSomethingOnToDoList still sees them.
        mToDo.Append(GoalRequestToken(weight, n, priority, working1, working2, parameter1, parameter2, parameter3));
    }
    if (!found) platform::Trace(kNote, "##### No goals found");
}

bool GoalManager::IsAlreadyAfter(int goal, VrelSprite* target1, int priority) const
{
    const bool none = !IsRealSprite(target1);
    for (const GoalToken& slot : mGoals) {
        // A running goal lifted to 75 therefore holds back a fresh proposal of itself at 60, while
        // one at 80 gets through and restarts it.
        if (slot.kind != goal || slot.priority < priority) continue;
        if (none ? !IsRealSprite(slot.target1.get()) : slot.target1.get() == target1) return true;
    }
    return false;
}

bool GoalManager::NewAlreadyDoingSomethingOnToDoList()
{
    bool doing = false;
    for (const GoalRequestToken& entry : mToDo) {
        // One entry stronger than the top goal settles the answer as false, even if an earlier
        // entry had matched.
        if (entry.priority > mGoals[0].priority) return false;
        for (const GoalToken& slot : mGoals)
            if (slot.kind == entry.kind && slot.priority >= entry.priority &&
                slot.target1.get() == entry.target1.get() && slot.target2.get() == entry.target2.get())
                doing = true;
    }
    return doing;
}

void GoalManager::NewAddGoalFromToDoList(bool)
{
    // An entry of weight 0 or less is never drawn and adds nothing to the span, so a drawn number always lands
    // on an entry.
    int64_t total = 0;
    for (const GoalRequestToken& entry : mToDo)
        if (entry.weight > 0) total += entry.weight;
    if (total <= 0) return;
    int64_t r = total <= kMostNarrowSpan ? rand2(0, int(total)) : rand2Wide(0, total);
    int chosen = -1;
    for (int i = 0; i < mToDo.GetCount(); ++i) {
        const int64_t weight = mToDo[i].weight;
        if (weight <= 0) continue;
        // Walks the weights, taking off those passed. For weights 30, 0, 70 and a draw of 45, the
        // first leaves 15, the second is skipped and the third is chosen. A draw of exactly 30
        // still takes the first.
        if (r > weight) {
            r -= weight;
            continue;
        }
        chosen = i;
        break;
    }
    if (chosen < 0) return;
    // Adding may run a search that refills the list: take the goal out first.
    const GoalToken goal(mToDo[chosen]);
    AddGoal(goal);
    platform::Trace(kNote, "#####->Chose goal %d", chosen);
    platform::Trace(kNote, "####################");
}

void GoalManager::NewResetToDoList() { mToDo.Clear(); }

// Counts the update, turns the reported status into a step index, and then dispatches the plan for
// that index. The plan may jump, end or restart from inside the dispatch, so the token is read
// afresh afterwards.
void GoalManager::UpdatePlan(PlanToken& token)
{
    if (!Enter()) return;
    Entered scope(mDepth);

    const int step = StepOf(token.stepIndex);
    const PlanStepIndex indexBefore = token.stepIndex;
    const PlanStatus statusBefore = token.status;
    token.planUpdates += 1;
    token.stepUpdates += 1;
    // Time counts frames, not updates: a command that ends updates the plan again in the same frame. With no
    // frame clock (a bare engine) every update is a tick.
    const CShlGlobals* shell = Get_ShlGlobals();
    const long frame = shell ? long(shell->mFrameCount) : -1;
    if (frame < 0 || frame != token.lastUpdateFrame) {
        token.planFrames += 1;
        token.stepFrames += 1;
        token.lastUpdateFrame = frame;
    }
    token.planSeconds = token.planFrames / kUpdatesPerSecond;
    token.stepSeconds = token.stepFrames / kUpdatesPerSecond;

    // PlanFailure acts on slot 0, so a token from elsewhere that passes the limit must not fail
    // the running goal.
    const bool running = &token == &mGoals[0].plan;
    const Plan* prototype = SBehaviorRegistry::GetPlan(token.kind);
    const int limit = prototype ? prototype->GetStepTickLimit() : Plan::kStepTickLimit;
    if (mOwner && BehaviorChecker::IsOn()) BehaviorChecker::NoteStepTicks(*mOwner, token.kind, token.stepUpdates, limit);
    if (running && token.stepUpdates >= limit) {
        platform::Trace(kWarning, "## WARNING: plan %d step %d ran %d updates: the plan fails", int(token.kind),
                        int(step), int(token.stepUpdates));
        PlanFailure();
        // PlanFailure has updated the goals already and the token may belong to another goal by
        // now.
        return;
    }

    switch (token.status) {
    case ePlanStart:
        token.stepIndex = 0;
        break;
    case ePlanGoToStep:
        token.status = ePlanRunning;
        // This branch leaves goToStep set, so a later resume returns to the same step; advancing
        // or SetupGoToStep clears it.
        if (token.goToStep != -1) {
            token.stepIndex = token.goToStep;
            token.stepUpdates = 0;
            token.stepSeconds = 0;
            token.stepFrames = 0;
        } else {
            // Back to the first phase of the current step: 6 becomes 4, and -1 becomes 0. The
            // step's counters run on, so repeated re-entry still meets the limit.
            token.stepIndex -= PhaseOf(token.stepIndex);
        }
        break;
    case ePlanStepSucceeded:
        // Taking off the old phase before adding the new one changes the phase and leaves the step
        // number alone.
        token.stepIndex += eStepSuccess - PhaseOf(token.stepIndex);
        break;
    case ePlanStepFailed:
        token.stepIndex += eStepFailure - PhaseOf(token.stepIndex);
        // Recorded before the dispatch, since the plan's failure phase may call SetupGoToStep,
        // which consults this record.
        if (running) NoteStepFailed(StepOf(token.stepIndex));
        break;
    case ePlanAdvance:
        AdvanceToNextStep(token);
        // Left at ePlanAdvance, the next update would skip another step.
        token.status = ePlanRunning;
        token.goToStep = -1;
        break;
    default:
        break;
    }
    NoteStartRepeat(token);
    if (token.stepIndex != indexBefore || token.status != statusBefore) TracePlan(token);

    if (mOwner) mOwner->DispatchPlans(token);
    // The enter phase is dispatched once and the next update finds the run phase. If the plan
    // jumped during the dispatch, the phase tested is that of its new index.
    if (PhaseOf(token.stepIndex) == eStepEnter) token.stepIndex += eStepRun;
    if (StepOf(token.stepIndex) != step) PrintOutGoals();
}

void GoalManager::EndPlanRun()
{
    mPlanSerials[0] = mNextPlanSerial++;
    if (mNextPlanSerial == 0) mNextPlanSerial = 1;
}

void GoalManager::PlanSuccess()
{
    // Comes first so that marks taken by MarkPlanRun are already void when the clean-up and the
    // update call into other code.
    EndPlanRun();
    if (mOwner) mOwner->CleanUpAfterPreviousGoal();
    mGoals[0].status = eGoalPlanSucceeded;
    UpdateGoals();
}

void GoalManager::PlanFailure()
{
    EndPlanRun();
    if (mOwner) mOwner->CleanUpAfterPreviousGoal();
    // Apart from this status the path is that of PlanSuccess; the goal's next dispatch sees which
    // of the two it was.
    mGoals[0].status = eGoalPlanFailed;
    UpdateGoals();
}

void GoalManager::SetPlanStepStatus(PlanStatus status)
{
    mGoals[0].plan.status = status;
    UpdateGoals();
}

void GoalManager::AdvanceToNextStep(PlanToken& token)
{
    // Lands on the first phase of the next step: index 6 has phase 2, so 2 is added and gives 8.
    token.stepIndex += 4 - PhaseOf(token.stepIndex);
    token.stepUpdates = 0;
    token.stepSeconds = 0;
    token.stepFrames = 0;
}

void GoalManager::MoveToPhase(PlanToken& token, PlanStepIndex phase)
{
    token.stepIndex += phase - PhaseOf(token.stepIndex);
}

void GoalManager::SetupGoToStep(PlanToken& token, PlanStepIndex target)
{
    // Asked before the index changes, because the answer depends on the token still being in its
    // failure phase.
    const bool wait = ShouldRetryWait(token, target);
    // A jump within the same step keeps its counters, so a step that keeps jumping to itself still
    // reaches the tick limit.
    if (StepOf(target) != StepOf(token.stepIndex)) {
        token.stepUpdates = 0;
        token.stepSeconds = 0;
        token.stepFrames = 0;
    }
    token.stepIndex = target;
    token.status = ePlanGoToStep;
    // With goToStep cleared, UpdatePlan rounds the new index down to its step's first phase: a
    // target of 9 is entered at 8.
    token.goToStep = -1;
    if (wait) {
        platform::Trace(kWarning, "## WARNING: plan %d goes back to step %d after a failure in this frame: next frame",
                        int(token.kind), int(StepOf(target)));
        return;
    }
    UpdatePlan(token);
}

void GoalManager::RestartGoal(GoalToken& token)
{
    token.status = eGoalNew;
    // A goal further down is only marked and starts when it reaches the top.
    if (&token == &mGoals[0]) UpdateGoals();
}

GoalManager::PlanRun GoalManager::MarkPlanRun(const PlanToken& token) const
{
    // The token is recognised by address. Zero serials mark one that is not in the stack.
    for (int i = 0; i < kSlots; ++i)
        if (&mGoals[i].plan == &token) return PlanRun{token.kind, mSerials[i], mPlanSerials[i]};
    return PlanRun{token.kind, 0, 0};
}

bool GoalManager::IsSamePlanRun(const PlanToken& token, const PlanRun& run) const
{
    if (token.kind != run.plan) return false;
    // A token outside the stack (a test's own) has only its number to go by.
    if (run.goalSerial == 0) return true;
    // A goal that has been pushed down fails this as well, although its serials moved with it.
    return &token == &mGoals[0].plan && mSerials[0] == run.goalSerial && mPlanSerials[0] == run.planSerial;
}

void GoalManager::NoteStepFailed(int step)
{
    const long frame = BehaviorTrace::Frame();
    // The record covers one goal in one frame; a change of either starts it empty.
    if (mFailedSerial != mSerials[0] || mFailedFrame != frame) {
        mFailedSerial = mSerials[0];
        mFailedFrame = frame;
        mFailedSteps = 0;
        mFailedTwice = false;
    }
    // Step 3 sets the bit of value 8. Steps outside 0 to 31 get no bit, so their failures leave no
    // mark.
    const uint32_t bit = step >= 0 && step < 32 ? 1u << step : 0;
    // Tested before the bit is set, or a first failure would count as a second.
    if (mFailedSteps & bit) mFailedTwice = true;
    mFailedSteps |= bit;
}

bool GoalManager::ShouldRetryWait(const PlanToken& token, PlanStepIndex target) const
{
    if (&token != &mGoals[0].plan || PhaseOf(token.stepIndex) != eStepFailure) return false;
    if (mFailedSerial != mSerials[0] || mFailedFrame != BehaviorTrace::Frame()) return false;
    const int step = StepOf(target);
    if (step >= 0 && step < 32 && ((mFailedSteps >> step) & 1u)) return true;
    // Catches loops through a step that has not failed: step 2 fails, the plan retries from step
    // 1, and step 2 fails again. The jump to step 1 then waits for the next frame.
    return mFailedTwice;
}

bool GoalManager::FinishPlanlessGoal()
{
    GoalToken& top = mGoals[0];
    // A running goal with no registered plan has nothing that could report its end, so it is
    // marked finished for UpdateGoals to delete.
    if (top.kind == -1 || top.status != eGoalRunning || SBehaviorRegistry::GetPlan(top.plan.kind)) return false;
    platform::Trace(kWarning, "## WARNING: goal %d runs without a registered plan (%d): it finishes", int(top.kind),
                    int(top.plan.kind));
    top.status = eGoalFinished;
    return true;
}

bool GoalManager::GetGoalFromHistory(int goal, XTimestamp& time) const
{
    // The time is written only on a match; a goal that has not started yet leaves it untouched.
    for (const GoalHistoryToken& entry : mHistory)
        if (entry.goal == goal) {
            time = entry.time;
            return true;
        }
    return false;
}

void GoalManager::SetGoalHistory(int goal, const XTimestamp& time)
{
    // One entry per goal, overwritten in place, so the history grows with the number of different
    // goals and not with time.
    for (GoalHistoryToken& entry : mHistory)
        if (entry.goal == goal) {
            entry.time = time;
            return;
        }
    mHistory.Append(GoalHistoryToken(goal, time));
}

bool GoalManager::DidGoalRecently(int goal, int seconds) const
{
    XTimestamp when;
    if (!GetGoalFromHistory(goal, when)) return false;
    // The bound is exclusive: a goal that began 10 seconds ago is not recent for seconds = 10.
    return int(std::difftime(XTimestamp::Now().GetTime(), when.GetTime())) < seconds;
}

void GoalManager::ReportPlanStepStatus(uint32_t serial, PlanStatus status)
{
    // Zero is refused separately because an empty slot 0 also has serial 0 and would match.
    if (serial == 0 || serial != mSerials[0]) {
        platform::Trace(kWarning, "## WARNING: step report %d for goal serial %u dropped: goal %d (serial %u) runs",
                        int(status), unsigned(serial), int(mGoals[0].kind), unsigned(mSerials[0]));
        return;
    }
    SetPlanStepStatus(status);
}

bool GoalManager::Enter()
{
    const long frame = BehaviorTrace::Frame();
    // Only the call count starts over with a frame. The depth counts callers that have not
    // returned yet and goes down as they do.
    if (frame != mCallFrame) {
        mCallFrame = frame;
        mCallsThisFrame = 0;
    }
    // UpdateGoals and UpdatePlan share both counts, so a goal update that steps its plan uses two
    // entries.
    if (mDepth < kMostNesting && mCallsThisFrame < kMostCallsPerFrame) {
        ++mDepth;
        ++mCallsThisFrame;
        return true;
    }
    // Once a frame is enough to say so.
    if (mRefusedFrame == frame) return false;
    mRefusedFrame = frame;
    const int pet = mOwner ? int(mOwner->GetSessionID()) : -1;
    platform::Trace(kWarning,
                    "## WARNING: goals of pet %d re-entered %d deep, %d calls this frame: goal %d waits for the "
                    "next frame",
                    pet, mDepth, mCallsThisFrame, int(mGoals[0].kind));
    if (mOwner && BehaviorChecker::IsOn()) {
        // Reports the entry that was refused, one past the count: 17 against a bound of 16.
        if (mDepth >= kMostNesting) BehaviorChecker::NoteGoalManagerDepth(*mOwner, mDepth + 1, kMostNesting);
        else BehaviorChecker::NoteGoalManagerCalls(*mOwner, mCallsThisFrame + 1, kMostCallsPerFrame);
    }
    return false;
}

// Reads the kind and priority from the slot, so a deletion has to be traced before the slot is
// overwritten.
void GoalManager::TraceGoal(BehaviorTrace::GoalEvent event, int slot) const
{
    if (mOwner && BehaviorTrace::IsOn())
        BehaviorTrace::GoalLine(*mOwner, event, slot, mGoals[slot].kind, mGoals[slot].priority);
}

void GoalManager::TracePlan(const PlanToken& token) const
{
    if (mOwner && BehaviorTrace::IsOn()) BehaviorTrace::PlanLine(*mOwner, token.kind, token.stepIndex, token.status);
}

void GoalManager::CheckStack() const
{
    if (mOwner && BehaviorChecker::IsOn()) BehaviorChecker::CheckGoalStack(*mOwner, mGoals.GetData(), kSlots);
}

void GoalManager::NoteStartRepeat(const PlanToken& token)
{
    // A token that leaves status 0 ends its own run of repeats; another token's update does not
    // disturb the count. The pointer serves for comparison and is not followed.
    if (token.status != ePlanStart) {
        if (&token == mStartRepeatToken) mStartRepeatToken = nullptr;
        return;
    }
    if (&token != mStartRepeatToken) {
        mStartRepeatToken = &token;
        mStartRepeats = 0;
    }
    // Counts from 1, so the warning comes at the 100th repeat, the 200th and so on, not on each
    // update.
    if (++mStartRepeats % kStartRepeatsTraced == 0)
        platform::Trace(kWarning, "## WARNING: plan %d entered step 0 %d times in a row: it never left status 0",
                        int(token.kind), mStartRepeats);
}
