// The greetings: a pet greets another pet face to face, walks up to the user's hand and greets the user, or plays
// one greeting where it stands when it meets a new kind of pet.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class GoalGreetPet final : public Goal {
public:
    GoalGreetPet();
    Goal* Clone() const override { return new GoalGreetPet(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    // Only an invitation (events 24 to 37) from a pet that runs this goal is answered; no relationship is asked.
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
};

// Runs only when something queues it by number.
class GoalGreetNewSpecies final : public Goal {
public:
    GoalGreetNewSpecies();
    Goal* Clone() const override { return new GoalGreetNewSpecies(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
};

// Queued when the pet itself comes out: walk to the hand, then greet the user, even when the walk failed.
class GoalGreetUser final : public Goal {
public:
    GoalGreetUser();
    Goal* Clone() const override { return new GoalGreetUser(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
};
