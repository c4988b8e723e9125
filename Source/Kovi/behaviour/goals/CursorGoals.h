// The pet and the user's hand, ledges and carried things: acting neglected, showing the hand affection, getting
// onto a ledge, bringing one thing to another, bringing a toy back in shame and burying a toy.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class GoalActNeglected final : public Goal {
public:
    GoalActNeglected();
    Goal* Clone() const override { return new GoalActNeglected(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
};

class GoalAffectionToCursor final : public Goal {
public:
    GoalAffectionToCursor();
    Goal* Clone() const override { return new GoalAffectionToCursor(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
};

class GoalBeOnLedge final : public Goal {
public:
    // A ledge plan that fails after its first step is tried again this many times.
    static constexpr int kMostRetries = 3;

    GoalBeOnLedge();
    Goal* Clone() const override { return new GoalBeOnLedge(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
};

// The route of the bring and bury goals, chosen when they (re)start.
enum class CarryRoute { kInContainer = 0, kPickUp = 1, kHeld = 2 };

class GoalBringSpriteToSprite final : public Goal {
public:
    GoalBringSpriteToSprite();
    Goal* Clone() const override { return new GoalBringSpriteToSprite(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
};

class GoalBringToyInShame final : public Goal {
public:
    GoalBringToyInShame();
    Goal* Clone() const override { return new GoalBringToyInShame(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
};

class GoalBurySprite final : public Goal {
public:
    GoalBurySprite();
    Goal* Clone() const override { return new GoalBurySprite(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
};
