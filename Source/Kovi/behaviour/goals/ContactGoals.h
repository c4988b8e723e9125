// Touching and being touched: a dog nipping another pet after meeting it face to face, a pet reacting to a nudge,
// standing still to be painted, pausing between goals, and the rest after mating. Only the nip is proposed by
// the goal search; the others are queued by the pet's event handling and the goal frame.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class GoalNipAtPet final : public Goal {
public:
    GoalNipAtPet();
    Goal* Clone() const override { return new GoalNipAtPet(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    // Dogs only, towards a pet nearby or answering its invitation, with no relationship bound.
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
    // 0 while the two pets meet, 1 while they nip.
    static int& StageOf(GoalToken& token);
};

// Target 2: the pet that nudged.
class GoalNudged final : public Goal {
public:
    GoalNudged();
    Goal* Clone() const override { return new GoalNudged(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
};

// Target 1: the painter.
class GoalPainted final : public Goal {
public:
    GoalPainted();
    Goal* Clone() const override { return new GoalPainted(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
};

// Parameter 1: how many more times the pause is played after the first (0 or below: once).
class GoalPause final : public Goal {
public:
    GoalPause();
    Goal* Clone() const override { return new GoalPause(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    // The pause action the pet's mood picks: 489 calm and content, 491 calm, 490 otherwise.
    static int PauseActionFor(const CharacterSprite& pet);
    static int& RepeatsOf(GoalToken& token);
};

// Holds the pet still after mating: it runs no plan, so the frame ends it on its first update.
class GoalPostMating final : public Goal {
public:
    GoalPostMating();
    Goal* Clone() const override { return new GoalPostMating(*this); }
};
