// The harness for goal and plan tests: a command seam in scripted mode (each behaviour command a plan gives is
// recorded as "Loco(toy)", "Dock(toy,-1)", "Act(274)" and completes after scripted frames with a scripted outcome,
// instead of entering its state), a runner that steps one pet's goals frame by frame, and a lockstep runner for
// two pets whose plans read each other. Built on the goal-test support (GoalPet, ScriptedGoal, InstallGoal).
#pragma once
#include "GoalTestSupport.h"
#include "Kovi/pet/CommandSeam.h"

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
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

// A plan run under a stand-in goal (the fetch goal's number): the goal starts the plan with its parameters, records
// how the plan ended and finishes. Plan-test fixtures take it beside their goal-test base; each run gets fresh
// scripted commands, so nothing left pending reports to a pet of an earlier run.
class PlanRunner {
protected:
    // Runs `plan` on `pet` until its goal ends or `frames` pass; the pets in `also` step in lockstep with it.
    // `onCommand` sees each command `pet` is given, `perFrame` runs after each frame with the frame's number.
    void RunPlanOn(GoalPet& pet, int plan, VrelSprite* target1, VrelSprite* target2, std::array<int, 3> parameters,
                   int frames, std::vector<GoalPet*> also = {}, const std::function<void(int)>& perFrame = {})
    {
        ended = -1;
        InstallGoal(eGoalPlayFetch, [this, plan, parameters](CharacterSprite&, GoalToken& token) {
            if (token.status == eGoalNew) {
                token.plan.kind = plan;
                for (int i = 0; i < 3; ++i) token.plan.parameters[i] = parameters[size_t(i)];
            } else {
                ended = token.status;
                for (int i = 0; i < 3; ++i) endedParameters[size_t(i)] = token.plan.parameters[i];
                token.status = eGoalFinished;
            }
        });
        commands.reset();
        commands = std::make_unique<ScriptedCommands>();
        for (const auto& [command, outcome] : scripts) commands->Script(command, outcome);
        commands->BeginFrame(mFrame);
        pet.Goals().SetGoalProcessingFlag(true);
        Get_ShlGlobals()->mFrameCount = mFrame;
        if (beforeRun) beforeRun();
        pet.Goals().AddGoal(GoalToken(eGoalPlayFetch, 80, target1, target2, -1, -1, -1));
        std::vector<GoalPet*> pets{&pet};
        pets.insert(pets.end(), also.begin(), also.end());
        size_t seen = 0;
        int frame = 0;
        took = RunFrames(pets, *commands, frames, mFrame + 1, [&] {
            std::vector<std::string>& said = commands->records[&pet];
            for (; seen < said.size(); ++seen)
                if (onCommand) onCommand(said[seen]);
            if (perFrame) perFrame(++frame);
            const auto ended = [](GoalPet* p) { return p->Goals().GetGoal(0).kind == -1; };
            return ended(&pet) && (!untilAllDone || std::all_of(also.begin(), also.end(), ended));
        });
        mFrame += uint32_t(frames) + 2;
    }
    std::vector<std::string>& Said(const PetSprite& pet) { return commands->records[&pet]; }
    long Count(const PetSprite& pet, const std::string& command)
    {
        return std::count(Said(pet).begin(), Said(pet).end(), command);
    }
    long CountPrefix(const PetSprite& pet, const std::string& prefix)
    {
        return std::count_if(Said(pet).begin(), Said(pet).end(),
                             [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    }

    std::map<std::string, ScriptedCommands::Outcome> scripts;
    std::unique_ptr<ScriptedCommands> commands;
    std::function<void(const std::string&)> onCommand;
    // Runs once the commands are fresh, before the goal is added.
    std::function<void()> beforeRun;
    // The run also waits for the pets alongside to end their goals.
    bool untilAllDone = false;
    int ended = -1;
    std::array<int, 3> endedParameters{-1, -1, -1};
    int took = 0;
    uint32_t mFrame = 1;
};

} // namespace behaviourtest
