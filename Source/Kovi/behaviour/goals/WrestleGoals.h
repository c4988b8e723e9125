// Wrestling: two pets that get on well meet face to face (the starter ambushes the other first) and wrestle.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

struct RelationshipRange;
class GoalToken;

class GoalWrestlePet final : public Goal {
public:
    // The stages kept in the token: the ambush, then the wrestle.
    enum Stage { kAmbush = 0, kWrestle = 1 };

    GoalWrestlePet();
    Goal* Clone() const override { return new GoalWrestlePet(*this); }
    void Execute(CharacterSprite& pet, GoalToken& token) override;
    // Proposed towards a pet nearby (never as an answer to an invitation), between pets of affinity kind 0 to 1
    // where neither is grown up to the other.
    int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,
               XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int& parameter2,
               int& parameter3) override;

    static RelationshipRange Range();
    static int& StageOf(GoalToken& token);
};
