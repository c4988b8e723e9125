/*
 * Compares what the behaviour engine reports with the rules, keeping one record per pet under its
 * session id. Most rules are settled within the reporting call. The limit on goal processing being
 * off needs time, so NoteGoalProcessing and NoteState maintain the frame it counts from, and
 * CheckGoalsOff measures the span on state reports and in EndFrame. Broken rules end in Fail,
 * which records and passes on a line but does not halt or correct the pet.
 */
#include "Kovi/behaviour/engine/BehaviorChecker.h"

#include "Kovi/behaviour/engine/BehaviorTrace.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/pet/CharacterSprite.h"

namespace {

int PetID(const CharacterSprite& pet) { return pet.GetSessionID(); }

} // namespace

// Old pet records are dropped too, or frames and serials from an earlier run would be compared
// with the new one.
void BehaviorChecker::Start(std::function<void(const std::string&)> onFailure)
{
    theirPets.clear();
    theirFailures.clear();
    theirHandler = std::move(onFailure);
    theirOn = true;
}

// The failures stay readable after watching ends; the next Start clears them.
void BehaviorChecker::Stop()
{
    theirOn = false;
    theirHandler = nullptr;
    theirPets.clear();
}

// The pet door states are tested as a range, so whatever is numbered between enter and exit counts
// as well. Renumbering the states can change the answer.
bool BehaviorChecker::TurnsGoalsOff(int state)
{
    return state == eStateHeld || state == eStateDropped || (state >= eStateEnterPetDoor && state <= eStateExitPetDoor) ||
           state == eStateTugger || state == eStateTuggee || state == eStateSprayed;
}

// A line reads like "frame 120 pet 3 rule b: slot 2 is used below an empty slot". It is stored
// before the handler runs, so the handler already finds it in Failures().
void BehaviorChecker::Fail(int pet, char rule, const std::string& what)
{
    std::string line = "frame " + std::to_string(BehaviorTrace::Frame()) + " pet " + std::to_string(pet) + " rule " +
                       rule + ": " + what;
    theirFailures.push_back(line);
    if (theirHandler) theirHandler(line);
}

void BehaviorChecker::NoteState(const CharacterSprite& pet, int state)
{
    const int id = PetID(pet);
    if (state < 0 || state >= SBehaviorRegistry::GetStateCount())
        Fail(id, 'a', "state " + std::to_string(state) + " is not registered");
    PetWatch& watch = theirPets[id];
    const long frame = BehaviorTrace::Frame();
    // Read before the next line overwrites it: coming back is seen only as a change from away to
    // not away.
    const bool wasAway = watch.away;
    watch.away = state == eStateEnterPetDoor || state == eStateWaitBehindPetDoor;
    // Time spent out through the pet door does not count: the count starts again as the pet comes back.
    if ((TurnsGoalsOff(state) || (wasAway && !watch.away)) && watch.goalsOff) watch.offSince = frame;
    // This comes after offSince is moved: a state that turns goals off has just set the span to 0
    // and passes, while another state can be reported at once if the limit is already past.
    CheckGoalsOff(id, watch, frame);
}

void BehaviorChecker::NoteGoal(const CharacterSprite& pet, int goal)
{
    if (goal < 0 || goal >= SBehaviorRegistry::GetGoalCount())
        Fail(PetID(pet), 'a', "goal " + std::to_string(goal) + " is not registered");
}

void BehaviorChecker::NotePlan(const CharacterSprite& pet, int plan)
{
    if (plan < 0 || plan >= SBehaviorRegistry::GetPlanCount())
        Fail(PetID(pet), 'a', "plan " + std::to_string(plan) + " is not registered");
}

// Stops at the first fault in the order, so the plan of the top goal is looked at only when the
// whole stack is well formed. Equal priorities are allowed: 50, 30, 30 passes, but 50, 30, 40
// fails at slot 2.
void BehaviorChecker::CheckGoalStack(const CharacterSprite& pet, const GoalToken* slots, int count)
{
    bool emptySeen = false;
    int previous = 0;
    for (int i = 0; i < count; ++i) {
        const GoalToken& slot = slots[i];
        if (slot.kind == -1) {
            emptySeen = true;
            continue;
        }
        const std::string where = "slot " + std::to_string(i);
        if (emptySeen) return Fail(PetID(pet), 'b', where + " is used below an empty slot");
        if (slot.priority <= 0)
            return Fail(PetID(pet), 'b', where + " has priority " + std::to_string(slot.priority));
        if (i > 0 && slot.priority > previous)
            return Fail(PetID(pet), 'b',
                        where + " has priority " + std::to_string(slot.priority) + " above " + std::to_string(previous));
        previous = slot.priority;
    }
    const GoalToken& top = slots[0];
    if (count > 0 && top.kind != -1 && top.status == eGoalRunning && !SBehaviorRegistry::GetPlan(top.plan.kind))
        Fail(PetID(pet), 'e',
             "goal " + std::to_string(top.kind) + " runs with plan " + std::to_string(top.plan.kind) +
                 ", which is not registered");
}

// Compares with the pet's latest start: serial 7 twice running in frame 40 fails, while frames 40
// and 41 pass. Serial 0 is not reported.
void BehaviorChecker::NoteGoalStart(const CharacterSprite& pet, unsigned serial)
{
    PetWatch& watch = theirPets[PetID(pet)];
    const long frame = BehaviorTrace::Frame();
    if (serial != 0 && serial == watch.startedSerial && frame == watch.startedFrame)
        Fail(PetID(pet), 'f', "goal serial " + std::to_string(serial) + " started twice in one frame");
    watch.startedSerial = serial;
    watch.startedFrame = frame;
}

void BehaviorChecker::NoteStepTicks(const CharacterSprite& pet, int plan, int ticks, int limit)
{
    // A step that uses exactly its limit passes.
    if (ticks > limit)
        Fail(PetID(pet), 'g',
             "plan " + std::to_string(plan) + " step ran " + std::to_string(ticks) + " updates, past " +
                 std::to_string(limit));
}

void BehaviorChecker::NoteGoalProcessing(const CharacterSprite& pet, bool on)
{
    PetWatch& watch = theirPets[PetID(pet)];
    // A repeated "off" keeps the first frame, so reporting it again does not restart the count.
    if (!on && !watch.goalsOff) watch.offSince = BehaviorTrace::Frame();
    watch.goalsOff = !on;
    watch.reported = false;
}

void BehaviorChecker::NoteGoalManagerDepth(const CharacterSprite& pet, int depth, int cap)
{
    if (depth > cap)
        Fail(PetID(pet), 'd',
             "the goal manager re-entered " + std::to_string(depth) + " deep, past its cap of " + std::to_string(cap));
}

void BehaviorChecker::NoteGoalManagerCalls(const CharacterSprite& pet, int calls, int cap)
{
    if (calls > cap)
        Fail(PetID(pet), 'd',
             "the goal manager was entered " + std::to_string(calls) + " times in one frame, past its cap of " +
                 std::to_string(cap));
}

// Catches pets that stay in one state and so send no further NoteState to be checked by.
void BehaviorChecker::EndFrame()
{
    const long frame = BehaviorTrace::Frame();
    for (auto& [id, watch] : theirPets) CheckGoalsOff(id, watch, frame);
}

void BehaviorChecker::CheckGoalsOff(int pet, PetWatch& watch, long frame)
{
    // Off since frame 100, a pet still passes at frame 700 (600 elapsed) and fails at 701. The
    // reported mark holds this to one failure until NoteGoalProcessing clears it; without it, each
    // later frame would add another.
    if (!watch.goalsOff || watch.away || watch.reported || frame - watch.offSince <= kGoalsOffLimit) return;
    watch.reported = true;
    Fail(pet, 'c', "goal processing off since frame " + std::to_string(watch.offSince));
}
