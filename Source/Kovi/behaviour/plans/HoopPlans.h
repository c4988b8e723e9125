// The leap through a hoop: walk to a point beside it, face it, leap through and walk on; a hoop that is moved
// before the leap spoils it.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"
#include "Kovi/pet/UActionTables.h"

class PlanJumpThroughHoop final : public SteppedPlan {
public:
    PlanJumpThroughHoop() : SteppedPlan(eNoPlan, "jumpThroughHoop", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanJumpThroughHoop(*this); }
    // The leap itself: the action the obstacle course's hoop waits to see.
    static constexpr UAction kLeap = eUActionLeapThroughHoop;
    // How far beside the hoop the run-up starts, in close distances.
    static constexpr int kRunUpCloseDistances = 2;
    // The step that plays the leap; the hoop must stay where it was until it begins.
    static constexpr int kLeapStep = 2;
    // Where the pet's middle is when it stands with its feet on the hoop's foot line, under the hoop's middle: the
    // ring stands as high above that line as the leap lifts the body, so a leap through this point goes through the
    // ring. Lined up by its middle with the hoop's, a pet stood in front of a short hoop and leapt over its rim.
    static XPoint LineUpPoint(PetSprite& pet, VrelSprite& hoop);

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};
