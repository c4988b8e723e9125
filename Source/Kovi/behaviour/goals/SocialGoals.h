// Goals that pair a pet with another, send it up a wall or make it react to clothes: circling together,
// comforting a young pet (or being comforted), a face-to-face show of hostility, keeping a toy another pet wants,
// climbing the walls of a scene that has them, and reacting to being dressed.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

struct RelationshipRange;
class GoalToken;

#define KOVI_SOCIAL_GOAL_CLASS(Name)                                                                               \
    class Name final : public Goal {                                                                               \
    public:                                                                                                        \
        Name();                                                                                                    \
        Goal* Clone() const override { return new Name(*this); }                                                   \
        void Execute(CharacterSprite& pet, GoalToken& token) override;                                             \
        int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,                \
                   XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,              \
                   int& parameter2, int& parameter3) override;                                                     \
    };

KOVI_SOCIAL_GOAL_CLASS(GoalCircleTogether)
KOVI_SOCIAL_GOAL_CLASS(GoalClimbWall)
KOVI_SOCIAL_GOAL_CLASS(GoalComfortPet)
KOVI_SOCIAL_GOAL_CLASS(GoalDealWithEnemy)
KOVI_SOCIAL_GOAL_CLASS(GoalDefendToy)
#undef KOVI_SOCIAL_GOAL_CLASS

// Never proposed by the search: queued when the pet is dressed.
class GoalClothed final : public Goal {
public:
    GoalClothed();
    Goal* Clone() const override { return new GoalClothed(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
};

namespace social {

RelationshipRange CircleRange();
RelationshipRange EnemyRange();
// Defending a toy reads no affinity at all.
RelationshipRange DefendToyRange();
// A circle without a given length goes round this many times.
constexpr int kFewestCircles = 8;
constexpr int kMostCircles = 12;
// Times a climb that failed on its own is tried again.
constexpr int kClimbTries = 4;
// The metascripts of a dressed pet: pleased, and put out (shy or cross).
constexpr int kLikesClothes = 380;
constexpr int kShyOfClothes = 381;
constexpr int kCrossAtClothes = 382;
// The restart count of a climb.
int& ClimbRestartsOf(GoalToken& token);

} // namespace social
