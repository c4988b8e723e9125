// Plans of one pet with another held in the second target: two adoption pets facing off, carrying a young pet,
// an ambush, batting eyes (alone or with the partner answering) and a cat fight.
#pragma once
#include "Platform/XGeometry.h"
#include "Kovi/behaviour/engine/SteppedPlan.h"

#define KOVI_PET_PAIR_PLAN_CLASS(Name, planName)                                                                   \
    class Name final : public SteppedPlan {                                                                        \
    public:                                                                                                        \
        Name() : SteppedPlan(eNoPlan, planName, kDefaultOwnerTag) {}                                               \
        Plan* Clone() const override { return new Name(*this); }                                                   \
                                                                                                                   \
    protected:                                                                                                     \
        void Start(PetSprite& pet, PlanToken& token) override;                                                     \
        void Step(PetSprite& pet, PlanToken& token) override;                                                      \
    };

KOVI_PET_PAIR_PLAN_CLASS(PlanAdoptionKitFaceoff, "adoptionKitFaceoff")
KOVI_PET_PAIR_PLAN_CLASS(PlanAmbushPet, "ambushPet")
KOVI_PET_PAIR_PLAN_CLASS(PlanBattEyes, "battEyes")
KOVI_PET_PAIR_PLAN_CLASS(PlanCarryPet, "carryPet")
KOVI_PET_PAIR_PLAN_CLASS(PlanCatFight, "catFight")
#undef KOVI_PET_PAIR_PLAN_CLASS

namespace petpair {

// Where a pet carried through the door is put down: near the centre (a door's or the play area's) by the
// offsets, then pushed 300 away from any edge of the play area it comes within 300 of.
XPoint CarrySpot(XPoint centre, const XRect& play, int dx, int dy);
constexpr int kEdgePush = 300;
// Seconds of carrying after which a pet carried through the door is put down wherever the carrier is.
constexpr int kCarrySeconds = 8;
// Failed docks before a carry is given up.
constexpr int kMostCarryDocks = 4;

} // namespace petpair
