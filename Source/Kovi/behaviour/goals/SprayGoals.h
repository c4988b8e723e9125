// Turning one's nose up and water play: a finicky pet snubs what it dislikes, a pet sprays another pet with a
// sprayable toy, and the sprayed pet reacts.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class GoalSnubSprite final : public Goal {
public:
    GoalSnubSprite();
    Goal* Clone() const override { return new GoalSnubSprite(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
};

class GoalSprayed final : public Goal {
public:
    GoalSprayed();
    Goal* Clone() const override { return new GoalSprayed(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
};

class GoalSpraySprite final : public Goal {
public:
    // Where the sprayable toy is: in a box (swat it out), loose (get it), in the mouth (go and spray).
    enum Stage { kInBox = 0, kLoose = 1, kHeld = 2 };
    GoalSpraySprite();
    Goal* Clone() const override { return new GoalSpraySprite(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
    static int& StageOf(GoalToken& token);
};
