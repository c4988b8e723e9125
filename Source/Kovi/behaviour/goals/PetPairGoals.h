// Goals of one pet with another: two pets out of the adoption boxes facing off, a grown-up playing with a young
// pet, batting eyes, bonding with a buddy, carrying a young pet, and a cat fight (an ambush, then the fight, then
// a shake-off).
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

struct RelationshipRange;

#define KOVI_PET_PAIR_GOAL_CLASS(Name)                                                                             \
    class Name final : public Goal {                                                                               \
    public:                                                                                                        \
        Name();                                                                                                    \
        Goal* Clone() const override { return new Name(*this); }                                                   \
        void Execute(CharacterSprite& pet, GoalToken& token) override;                                             \
        int Filter(CharacterSprite& pet, GoalSearchContext context, EventName event, int& priority,                \
                   XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,              \
                   int& parameter2, int& parameter3) override;                                                     \
    };

KOVI_PET_PAIR_GOAL_CLASS(GoalAdoptionKitFaceoff)
KOVI_PET_PAIR_GOAL_CLASS(GoalAdultAndChildTogether)
KOVI_PET_PAIR_GOAL_CLASS(GoalBattEyes)
KOVI_PET_PAIR_GOAL_CLASS(GoalBondWithBuddy)
KOVI_PET_PAIR_GOAL_CLASS(GoalCarryPet)
KOVI_PET_PAIR_GOAL_CLASS(GoalCatFight)
#undef KOVI_PET_PAIR_GOAL_CLASS

namespace petpair {

// The relationships each pair goal accepts (the comfort goal shares the grown-up-and-young one).
RelationshipRange AdultAndChildRange();
RelationshipRange BattEyesRange();
RelationshipRange BondRange();
RelationshipRange CatFightRange();

// The grown-up's and the young pet's actions of each game, 1 to 5.
struct ActionPair {
    int adult;
    int child;
};
ActionPair AdultAndChildGame(int game);

// The part of a cat fight a token is at: the ambush, the fight, the shake-off.
enum CatFightStage { kAmbush = 0, kFight = 1, kShakeOff = 2 };
int& CatFightStageOf(GoalToken& token);
constexpr int kShakeOffAction = 404;

} // namespace petpair
