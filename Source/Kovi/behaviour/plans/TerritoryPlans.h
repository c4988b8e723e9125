// Luring the mouse (a gesture toward the hole, or carrying the toy there and waiting for a mouse to come out) and
// marking territory (walking to the strongest marking, lingering, marking the spot).
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

// Target 1: the mouse toy. Parameter 1: 0 the gesture only, 1 carry the toy to the hole and wait.
class PlanLureMouse final : public SteppedPlan {
public:
    // Backing off from the toy is tried this many times before the pet waits anyway.
    static constexpr int kMostBackOffs = 4;

    PlanLureMouse() : SteppedPlan(eNoPlan, "lureMouse", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanLureMouse(*this); }
    // How long the pet waits at the hole: 45 seconds when hungry down to 15 when full.
    static int WaitSeconds(PetSprite& pet);

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanMarkTerritory final : public SteppedPlan {
public:
    PlanMarkTerritory() : SteppedPlan(eNoPlan, "markTerritory", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanMarkTerritory(*this); }
    // Where the pet goes to mark: its strongest marking, else the middle of a small play area, else a spot at
    // least 100 inside it.
    static XPoint ChooseSpot(PetSprite& pet);

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};
