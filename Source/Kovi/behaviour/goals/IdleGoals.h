// The goals that fill a pet's quiet moments or play one action: idling, moping, the short look about that comes
// before other goals, one action given by whoever queued it, and the scene host's walk through its scene.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

// A walk through the scene for its host: to open ground, drop what it brings, act, and off the edge.
class GoalHostPassThrough final : public Goal {
public:
    GoalHostPassThrough();
    Goal* Clone() const override { return new GoalHostPassThrough(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
};

// What a pet does when nothing better comes up: a look about or a sit (a cat may have its own moment instead).
class GoalIdle final : public Goal {
public:
    GoalIdle();
    Goal* Clone() const override { return new GoalIdle(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
};

// Mope, then follow the company that the moping found.
class GoalLonely final : public Goal {
public:
    GoalLonely();
    Goal* Clone() const override { return new GoalLonely(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
};

class GoalLookAroundAtToys final : public Goal {
public:
    GoalLookAroundAtToys();
    Goal* Clone() const override { return new GoalLookAroundAtToys(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
};

// One action and its two flags, given in the goal's three parameters.
class GoalMetascript final : public Goal {
public:
    GoalMetascript();
    Goal* Clone() const override { return new GoalMetascript(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
};
