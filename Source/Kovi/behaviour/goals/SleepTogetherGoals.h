// Rest and nursing: two pets lie down to sleep side by side, a sleeping dog gets up and wanders (now and then
// carrying a toy to the middle of the screen), and a young pet suckles from a bottle the user holds out.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/InteractionToken.h"

struct RelationshipRange;

class GoalSleepTogether final : public Goal {
public:
    GoalSleepTogether();
    Goal* Clone() const override { return new GoalSleepTogether(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
    // Close friends or better, of any age.
    static RelationshipRange Range();
};

// Queued by sleep; never proposed by the search.
class GoalSleepWalk final : public Goal {
public:
    enum Stage { kStir = 0, kFindToy = 1, kCarryToy = 2, kWander = 3, kBackToSleep = 4 };
    static constexpr int kMostToySearches = 10;
    static constexpr int kStirAction = 451, kWanderAction = 450, kBackToSleepAction = 452;

    GoalSleepWalk();
    Goal* Clone() const override { return new GoalSleepWalk(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    static int& StageOf(GoalToken& token) { return token.goalValue1; }
    static int& SearchesOf(GoalToken& token) { return token.goalValue3; }
};

class GoalSuckleSprite final : public Goal {
public:
    GoalSuckleSprite();
    Goal* Clone() const override { return new GoalSuckleSprite(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
    // How much a young pet wants to suckle from the toy now.
    static int Score(class PetSprite& pet, VrelSprite* toy);
};
