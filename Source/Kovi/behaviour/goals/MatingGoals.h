// Courtship and mating: two fond pets lick noses or make eyes at each other, a pair gazes at each other, two pets
// mate (the leader hands its partner the same goal as follower), and one pet mounts another when other code asks.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

struct RelationshipRange;

#define KOVI_MATING_GOAL_CLASS(Name)                                                                               \
    class Name final : public Goal {                                                                               \
    public:                                                                                                        \
        Name();                                                                                                    \
        Goal* Clone() const override { return new Name(*this); }                                                   \
        void Execute(CharacterSprite& pet, GoalToken& token) override;                                             \
        int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,                \
                   XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,              \
                   int& parameter2, int& parameter3) override;                                                     \
    };

KOVI_MATING_GOAL_CLASS(GoalLickNoses)
KOVI_MATING_GOAL_CLASS(GoalLookAtLover)
KOVI_MATING_GOAL_CLASS(GoalLoveEyes)
KOVI_MATING_GOAL_CLASS(GoalMate)
KOVI_MATING_GOAL_CLASS(GoalMountSprite)
#undef KOVI_MATING_GOAL_CLASS

namespace mating {

// The fondness the nose and eye greetings ask for, and the (closer) one mating asks for.
RelationshipRange FondRange();
RelationshipRange MateRange();
// Mating is only proposed while the user has moved the hand within this many frames (ten minutes).
constexpr int kMostHandStillFrames = 12000;
constexpr int kMateWeightFactor = 20;

} // namespace mating
