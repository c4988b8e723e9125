// Giving toys: a pet alone fetches a toy and brings it to another pet or to the hand; two pets that get on meet
// face to face and take turns giving each other toys.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class GoalGiveGiftSolo final : public Goal {
public:
    GoalGiveGiftSolo();
    Goal* Clone() const override { return new GoalGiveGiftSolo(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    // While idling or following its personality, a pet that feels like it gives a play toy to another pet it
    // feels OK about, else to the hand at half the wish. The first parameter is 0 for a pet, 1 for the hand.
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
    // Stages: free the toy, get hold of it, bring it, nudge it with the nose.
    static int& StageOf(GoalToken& token);
};

class GoalGivingGiftsTogether final : public Goal {
public:
    GoalGivingGiftsTogether();
    Goal* Clone() const override { return new GoalGivingGiftsTogether(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
};
