// The goals that move a pet somewhere: follow a sprite for a while, walk up to one, walk to a point of the full
// screen, go out through the pet door; and one the scenes may queue that has nothing to do.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class GoalEnterPetDoor final : public Goal {
public:
    GoalEnterPetDoor();
    Goal* Clone() const override { return new GoalEnterPetDoor(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
};

// Has no plan: it ends as soon as it runs, and says so in the trace.
class GoalExploreOceanWaves final : public Goal {
public:
    GoalExploreOceanWaves();
    Goal* Clone() const override { return new GoalExploreOceanWaves(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
};

class GoalFollowSprite final : public Goal {
public:
    GoalFollowSprite();
    Goal* Clone() const override { return new GoalFollowSprite(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
};

class GoalGoToOpenFullscreenArea final : public Goal {
public:
    GoalGoToOpenFullscreenArea();
    Goal* Clone() const override { return new GoalGoToOpenFullscreenArea(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
};

class GoalGoToSprite final : public Goal {
public:
    GoalGoToSprite();
    Goal* Clone() const override { return new GoalGoToSprite(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
};
