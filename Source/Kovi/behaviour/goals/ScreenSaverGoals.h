// The screen saver's two goals: idling in front of the user, and fetching a prop from off screen or carrying it
// away again. No search proposes them: the pet queues them itself while the screen saver runs, and neither is
// resumed once another goal displaces it.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class GoalToken;
class PetSprite;
class VrelSprite;

// Parameter 1: non-zero brings a new prop on screen, 0 takes the prop on screen away.
class GoalSSBringProp final : public Goal {
public:
    enum Stage { kPickUp = 0, kCarry = 1 };

    GoalSSBringProp();
    Goal* Clone() const override { return new GoalSSBringProp(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;

    static int& StageOf(GoalToken& token);
    // The prop on screen (a sprite whose kind is a prop), or null.
    static VrelSprite* FindProp(PetSprite& pet);
};

class GoalSSIdle final : public Goal {
public:
    GoalSSIdle();
    Goal* Clone() const override { return new GoalSSIdle(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
};
