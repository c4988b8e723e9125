// Going to find out what a sprite is: a sprite in a box is swatted out first, then walked up to and learnt about.
// Never proposed by the goal search: an unfamiliar sprite's event queues it.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class GoalInvestigateSprite final : public Goal {
public:
    enum Stage { kSwatOut = 0, kInvestigate = 1 };

    GoalInvestigateSprite();
    Goal* Clone() const override { return new GoalInvestigateSprite(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;

    static int& StageOf(GoalToken& token);
};
