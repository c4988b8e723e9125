// A parent walks to its paired young pet, docks at its nose or beside its flank, and plays the tending action the
// goal chose. A parent that cannot get there ends well after a while: tending is never a failure.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

class PlanMothering final : public SteppedPlan {
public:
    PlanMothering() : SteppedPlan(eNoPlan, "mothering", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanMothering(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};

namespace mothering {

constexpr int kGiveUpSeconds = 10;
constexpr int kFlankShift = 15;
constexpr int kFlankSlack = 40;
constexpr int kFlankNoseDistance = 10;
// How far the young one may move during her dock.
constexpr int kDockTolerance = 20;

} // namespace mothering
