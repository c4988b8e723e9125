// The one point every behaviour command of a pet passes before it enters its state. The behaviour trace writes
// each command there ("cmd Loco toy"); a test may install a seam that records the commands and completes them on
// its own schedule (through GoalManager::ReportPlanStepStatus) instead of letting the pet enter the states.
#pragma once
#include <string>

class PetSprite;

class CommandSeam {
public:
    virtual ~CommandSeam() = default;
    // True when the seam takes the command: the pet then enters no state and resets nothing.
    virtual bool Take(PetSprite& pet, const std::string& command, const std::string& args, int state) = 0;

    // Null: every command enters its state.
    static CommandSeam* Get() { return theirSeam; }
    static void Set(CommandSeam* seam) { theirSeam = seam; }

    // The command's short name and its arguments as the trace writes them: Loco(toy), Dock(toy,-1), Act(274).
    static void Describe(const PetSprite& pet, int state, std::string& command, std::string& args);

private:
    static inline CommandSeam* theirSeam = nullptr;
};
