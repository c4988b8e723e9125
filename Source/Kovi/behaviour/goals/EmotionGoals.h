// Showing a feeling toward a sprite (queued by other goals, plans and event handlers, never searched for), with
// the follow-up goal the feeling leads to; and the fierce show a young pet puts on beside a toy for its partner.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

// Queued with: second target the sprite the feeling is about (the empty sprite for none), parameters the action,
// 0 for no turn toward the sprite, and the eyes (1 mean, 0 sad, other values leave them).
class GoalEmotional final : public Goal {
public:
    GoalEmotional();
    Goal* Clone() const override { return new GoalEmotional(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
};

class GoalFierceInfant final : public Goal {
public:
    GoalFierceInfant();
    Goal* Clone() const override { return new GoalFierceInfant(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    // While idling, a paired pet with a toy close by: the toy, the paired pet, and 1 for the pet that starts.
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
};
