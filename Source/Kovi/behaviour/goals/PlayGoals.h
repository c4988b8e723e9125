// Play with toys: play with a toy the pet chose or was offered, play fetch with the hand or another pet, nudge a
// small toy along with the nose (young pets), and go and look at a prop that was just used.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class PetSprite;

class GoalPlayFetch final : public Goal {
public:
    GoalPlayFetch();
    Goal* Clone() const override { return new GoalPlayFetch(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
};

class GoalPlayWithSprite final : public Goal {
public:
    // How the pet gets at the toy this round: knock it loose, go and get it, play with it held, bring it to the
    // user.
    enum Mode { kKnockLoose = 0, kGetIt = 1, kPlayHeld = 2, kBringIt = 3 };
    // Failed play plans after which the goal ends.
    static constexpr int kMostFailures = 4;

    GoalPlayWithSprite();
    Goal* Clone() const override { return new GoalPlayWithSprite(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;

    static int& ModeOf(GoalToken& token);
    static int& FailuresOf(GoalToken& token);
    // The play action of a pet holding the toy (a dog, a cat, another kind).
    static int PlayAction(PetSprite& pet, VrelSprite* toy);
};

class GoalPropUsed final : public Goal {
public:
    GoalPropUsed();
    Goal* Clone() const override { return new GoalPropUsed(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
};

class GoalPushWithNose final : public Goal {
public:
    GoalPushWithNose();
    Goal* Clone() const override { return new GoalPushWithNose(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
};
