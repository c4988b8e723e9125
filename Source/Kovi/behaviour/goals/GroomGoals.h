// Grooming: a pet grooms itself when its coat calls for it, two pets groom each other side by side, and a pet
// paired with a newborn picks it up, grooms it and carries it again.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class GoalGroom final : public Goal {
public:
    // The coat need from which grooming is urgent, and from which it no longer waits for a quiet moment.
    static constexpr int kUrgentNeed = 91;
    static constexpr int kStrongNeed = 71;

    GoalGroom();
    Goal* Clone() const override { return new GoalGroom(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
};

class GoalGroomOther final : public Goal {
public:
    GoalGroomOther();
    Goal* Clone() const override { return new GoalGroomOther(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
};

// Three stages, one plan each: pick the newborn up, groom it held, carry it again.
class GoalGroomCapturedSprite final : public Goal {
public:
    GoalGroomCapturedSprite();
    Goal* Clone() const override { return new GoalGroomCapturedSprite(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
    static int& StageOf(GoalToken& token);
};
