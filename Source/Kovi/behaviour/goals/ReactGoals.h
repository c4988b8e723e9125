// The pet's visible answers to its owner: a reaction to a sound (an ear cocked, or a turn toward the source and a
// follow-up plan there), the answer to a yes or a no, and showing off to another pet face to face. The first two
// are queued by the pet's event handling; the search proposes only the show-off.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

// Target 1: the sound's source (the empty sprite for none). Parameter 1: the ear reaction's action, or the
// follow-up plan; parameter 2: 0 reacts only, else the follow-up's first int; parameter 3 its second.
class GoalReactToSound final : public Goal {
public:
    // The follow-up toward the source is taken when a draw of 100 falls below trait 10 mapped onto these.
    static constexpr int kLeastTurnChance = 10;
    static constexpr int kMostTurnChance = 50;
    // The ear reaction when a follow-up is asked for.
    static constexpr int kFollowUpEarAction = 401;

    GoalReactToSound();
    Goal* Clone() const override { return new GoalReactToSound(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    // 0 the ear reaction, 1 the follow-up toward the source.
    static int& StageOf(GoalToken& token);
};

// Parameter 1: not 0 for a yes, 0 for a no.
class GoalReactToYesNo final : public Goal {
public:
    static constexpr int kPleasedAction = 403;
    static constexpr int kFlinchAction = 510;

    GoalReactToYesNo();
    Goal* Clone() const override { return new GoalReactToYesNo(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    // 0 the pleased script or the flinch, 1 the emotional display after a yes.
    static int& StageOf(GoalToken& token);
};

class GoalShowOff final : public Goal {
public:
    GoalShowOff();
    Goal* Clone() const override { return new GoalShowOff(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    // Towards a pet nearby or answering its invitation, between pets whose affinity kind and level are both 2.
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;
};
