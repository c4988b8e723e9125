// Trick training: a treat held out by the user. The pet waits for a gesture, picks the trick it links with that
// gesture, readies the trick's object, performs, and so on until the treat is eaten from the hand or let go.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class GoalToken;

class GoalTrainTricks final : public Goal {
public:
    enum Step { kWait = 0, kSetUp = 1, kFree = 2, kTake = 3, kPerform = 4, kCelebrate = 5 };
    // Set-up plans run in mode 0 and perform in mode 3; the set-up reports in its third int what it needs.
    static constexpr int kSetUpMode = 0;
    static constexpr int kPerformMode = 3;
    static constexpr int kCelebrateAction = 511;

    GoalTrainTricks();
    Goal* Clone() const override { return new GoalTrainTricks(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;

    static int& StepOf(GoalToken& token);
    static int& CyclesOf(GoalToken& token);
};
