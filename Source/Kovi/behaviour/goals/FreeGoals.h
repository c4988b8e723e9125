// A fit of madness: the pet dashes about the room, knocks toys off the shelf (a cat without one rolls about
// instead) and may bolt through the pet door, then pauses.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class GoalToken;

// Queued by the emotions, never proposed by the search.
class GoalInsanity final : public Goal {
public:
    enum Stage { kDash = 0, kShelf = 1, kDoor = 2, kDone = 3 };
    static constexpr int kDoorChance = 50;

    GoalInsanity();
    Goal* Clone() const override { return new GoalInsanity(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;

    static int& StageOf(GoalToken& token);
};
