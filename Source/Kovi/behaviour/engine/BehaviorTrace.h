// The behaviour trace: one line per state, goal and plan change of every pet, for headless runs and tests.
//   <frame> <pet id> state <from> <to> # <from class> <to class>
//   <frame> <pet id> goal add|start|interrupt|resume|finish|delete <slot> <goal> <priority> # <goal name>
//   <frame> <pet id> plan <plan> <step> <status> # <plan name>
//     (step is the step index, step number × 4 + phase; a line whenever an update moves the index or the status
//     other than from an entered step to its run phase)
//   <frame> <pet id> goals on|off
//   <frame> <pet id> cmd <command> <args>
//     (a behaviour command a plan gave the pet, e.g. "cmd Loco toy", "cmd Dock toy,-1", "cmd Act 274")
// The frame is the shell's frame count, the pet id its session identifier. Callers test IsOn() first, so the
// trace costs one load of a flag when it is off; it never draws a random number.
#pragma once
#include <cstdio>
#include <functional>
#include <string>

class CharacterSprite;

class BehaviorTrace {
public:
    // What happened to a goal-stack slot.
    enum class GoalEvent { kAdd, kStart, kInterrupt, kResume, kFinish, kDelete };

    static bool IsOn() { return theirOn; }
    // Writes the trace to a new file; false (and why) when it cannot be made.
    static bool Open(const std::string& path, std::string* error);
    // Hands every line (without its line end) to the sink; an empty sink turns the trace off.
    static void SetSink(std::function<void(const std::string&)> sink);
    // Ends the trace, closing its file.
    static void Close();

    static void StateLine(const CharacterSprite& pet, int from, int to);
    static void GoalLine(const CharacterSprite& pet, GoalEvent event, int slot, int goal, int priority);
    static void PlanLine(const CharacterSprite& pet, int plan, int step, int status);
    static void GoalProcessingLine(const CharacterSprite& pet, bool on);
    static void CommandLine(const CharacterSprite& pet, const char* command, const std::string& args);
    // A mouse's change of its global machine ("global") or of its own ("state"), by its place in the mice list.
    static void MouseLine(int mouse, const char* machine, int from, int to, const char* fromName, const char* toName);

    // The frame count the lines carry.
    static long Frame();

private:
    static void Write(const char* line);

    static inline bool theirOn = false;
    static inline FILE* theirFile = nullptr;
    static inline std::function<void(const std::string&)> theirSink;
};
