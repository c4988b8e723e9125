// Two games a pet plays with a toy on its own: a cat on a ledge pushes the toy it holds over the edge and goes
// after it where it lands, and a pet leaps through a hoop that lies free on the floor.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class PetSprite;
class VrelSprite;

class GoalGravityGame final : public Goal {
public:
    GoalGravityGame();
    Goal* Clone() const override { return new GoalGravityGame(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
    static constexpr int kPriority = 75;
};

class GoalJumpThroughHoop final : public Goal {
public:
    GoalJumpThroughHoop();
    Goal* Clone() const override { return new GoalJumpThroughHoop(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
    static constexpr int kPriority = 75;
    // A hoop the user sets down weighs this many times more than one the pet comes upon.
    static constexpr int kSetDownFactor = 3;
    // A failed leap is tried again this many times.
    static constexpr int kRetries = 2;
    // A hoop: a toy named "Hoop" or "... Hoop" (the course's "Gold Hoop").
    static bool IsHoop(VrelSprite* sprite);
    // A hoop that lies on the floor, held by nobody; null otherwise.
    static VrelSprite* FreeHoop(PetSprite& pet, VrelSprite* sprite);
    // The first such hoop in the scene.
    static VrelSprite* FindHoop(PetSprite& pet);
};
