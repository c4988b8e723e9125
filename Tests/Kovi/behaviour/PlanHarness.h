// The harness for goal and plan tests: a command seam in scripted mode (each behaviour command a plan gives is
// recorded as "Loco(toy)", "Dock(toy,-1)", "Act(274)" and completes after scripted frames with a scripted outcome,
// instead of entering its state), a runner that steps one pet's goals frame by frame, and a lockstep runner for
// two pets whose plans read each other. Built on the goal-test support (GoalPet, ScriptedGoal, InstallGoal).
#pragma once
#include "GoalTestSupport.h"
#include "Kovi/pet/CommandSeam.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace behaviourtest {

class ScriptedCommands : public CommandSeam {
public:
    struct Outcome {
        int frames = 1;
        PlanStatus status = ePlanStepSucceeded;
    };

    ScriptedCommands() { CommandSeam::Set(this); }
    ~ScriptedCommands() override { CommandSeam::Set(nullptr); }
    ScriptedCommands(const ScriptedCommands&) = delete;
    ScriptedCommands& operator=(const ScriptedCommands&) = delete;

    // How a command ("Loco", "Act", ...) ends; unscripted ones succeed after one frame.
    void Script(const std::string& command, Outcome outcome) { mOutcomes[command] = outcome; }

    bool Take(PetSprite& pet, const std::string& command, const std::string& args, int) override
    {
        GoalManager* goals = pet.GetGoalManager();
        const auto it = mOutcomes.find(command);
        const Outcome outcome = it == mOutcomes.end() ? Outcome{} : it->second;
        records[&pet].push_back(command + "(" + args + ")");
        // Frames below 0: the command ends inside the call, as a walk to where the pet already stands does.
        if (outcome.frames < 0) {
            if (goals) goals->ReportPlanStepStatus(goals->GetActiveGoalSerial(), outcome.status);
            return true;
        }
        mPending.push_back({goals, goals ? goals->GetActiveGoalSerial() : 0u, mFrame + outcome.frames, outcome.status});
        return true;
    }

    // The start of a frame: the commands due by now report to the goal they were given for (a report for a goal
    // that no longer runs is dropped by the goal manager).
    void BeginFrame(long frame)
    {
        mFrame = frame;
        // A report may start the next command at once: take the due ones out before reporting.
        std::vector<Pending> due;
        for (auto it = mPending.begin(); it != mPending.end();) {
            if (it->due > frame) {
                ++it;
                continue;
            }
            due.push_back(*it);
            it = mPending.erase(it);
        }
        for (const Pending& d : due)
            if (d.goals) d.goals->ReportPlanStepStatus(d.serial, d.status);
    }

    // What each pet was told to do, in order.
    std::map<const PetSprite*, std::vector<std::string>> records;

private:
    struct Pending {
        GoalManager* goals;
        uint32_t serial;
        long due;
        PlanStatus status;
    };
    std::map<std::string, Outcome> mOutcomes;
    std::deque<Pending> mPending;
    long mFrame = 0;
};

// Steps the pets' goals a frame at a time, in the order given (two pets run in lockstep), with the scripted
// commands' reports at the start of each frame; stops early once `done` says so. Answers the frames run.
inline int RunFrames(std::vector<GoalPet*> pets, ScriptedCommands& commands, int frames, uint32_t firstFrame,
                     const std::function<bool()>& done = {})
{
    for (int i = 0; i < frames; ++i) {
        const uint32_t frame = firstFrame + uint32_t(i);
        Get_ShlGlobals()->mFrameCount = frame;
        commands.BeginFrame(frame);
        for (GoalPet* pet : pets) pet->Goals().UpdateGoals();
        if (done && done()) return i + 1;
    }
    return frames;
}

} // namespace behaviourtest
