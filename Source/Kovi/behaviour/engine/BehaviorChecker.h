// Watches the behaviour of every pet for broken invariants while it is on (headless soak runs and tests):
//   a: every state, goal and plan number dispatched is inside the registry;
//   b: in a goal stack the used slots come first, priorities do not rise, and no used slot has priority 0 or less;
//   c: goal processing is back on within 600 frames after a pet was last in a state that turns it off;
//   d: the goal manager never re-enters deeper than its cap, nor is entered more often in a frame than its cap;
//   e: a running goal holds a registered plan;
//   f: a goal (one goal token, by its serial) starts at most once a frame;
//   g: no plan step lasts longer than its plan's step limit.
// Each failure names the frame, the pet and the rule. Callers test IsOn() first.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

class CharacterSprite;
class GoalToken;

class BehaviorChecker {
public:
    static constexpr long kGoalsOffLimit = 600;

    static bool IsOn() { return theirOn; }
    // Starts watching with nothing recorded; failures also go to the handler when one is given.
    static void Start(std::function<void(const std::string&)> onFailure = {});
    static void Stop();

    static void NoteState(const CharacterSprite& pet, int state);
    static void NoteGoal(const CharacterSprite& pet, int goal);
    static void NotePlan(const CharacterSprite& pet, int plan);
    static void CheckGoalStack(const CharacterSprite& pet, const GoalToken* slots, int count);
    static void NoteGoalProcessing(const CharacterSprite& pet, bool on);
    static void NoteGoalManagerDepth(const CharacterSprite& pet, int depth, int cap);
    static void NoteGoalManagerCalls(const CharacterSprite& pet, int calls, int cap);
    static void NoteGoalStart(const CharacterSprite& pet, unsigned serial);
    static void NoteStepTicks(const CharacterSprite& pet, int plan, int ticks, int limit);
    // Rule c for every pet seen so far.
    static void EndFrame();

    // The states whose pets run with goal processing off.
    static bool TurnsGoalsOff(int state);
    static const std::vector<std::string>& Failures() { return theirFailures; }

private:
    struct PetWatch {
        bool goalsOff = false;
        // The later of when goals went off and when the pet was last in a state that turns them off.
        long offSince = 0;
        bool reported = false;
        // Gone out through a pet door: its goals stay off while it is away.
        bool away = false;
        unsigned startedSerial = 0;
        long startedFrame = -1;
    };
    static void Fail(int pet, char rule, const std::string& what);
    static void CheckGoalsOff(int pet, PetWatch& watch, long frame);

    static inline bool theirOn = false;
    static inline std::map<int, PetWatch> theirPets;
    static inline std::vector<std::string> theirFailures;
    static inline std::function<void(const std::string&)> theirHandler;
};
