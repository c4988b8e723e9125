// Play between two pets and with toys: chase another pet (or a toy) after an invitation, a chase in which two
// pets take opposite roles, chew a toy, and dig at a hole to bring up what lies in it.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class PetSprite;
struct RelationshipRange;

#define KOVI_CHASE_GOAL_CLASS(Name)                                                                                \
    class Name final : public Goal {                                                                               \
    public:                                                                                                        \
        Name();                                                                                                    \
        Goal* Clone() const override { return new Name(*this); }                                                   \
        void Execute(CharacterSprite& pet, GoalToken& token) override;                                             \
        int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,                \
                   XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,              \
                   int& parameter2, int& parameter3) override;                                                     \
    };

KOVI_CHASE_GOAL_CLASS(GoalChaseFlirt)
KOVI_CHASE_GOAL_CLASS(GoalChaseSprite)
KOVI_CHASE_GOAL_CLASS(GoalChewOnSprite)
KOVI_CHASE_GOAL_CLASS(GoalDigUpSprite)
#undef KOVI_CHASE_GOAL_CLASS

namespace chase {

// Restarts of a chase or a chew after a failed plan: the fourth failure ends the goal.
constexpr int kMostRestarts = 4;
// Where a chew toy is: in a container (knocked out first), loose (fetched first), already in the mouth.
enum ChewKind { kInContainer = 0, kLoose = 1, kCarried = 2 };

int& RestartsOf(GoalToken& token);
int& ChewKindOf(GoalToken& token);
// The relationships a chase accepts: one range for a pair in which each is an adult to the other, one otherwise.
RelationshipRange ChaseRange(bool adultPair);
// The range of the sniffing meeting, which the two-role chase shares.
RelationshipRange SniffRange();

} // namespace chase
