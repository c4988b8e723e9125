// The wait that opens every training cycle: the pet comes up to the user and watches the treat until the treat
// reaches its mouth (it eats it, and the last trick is rewarded), the user gestures (it picks the trick for that
// gesture) or it gives up after four waits (a trick for no gesture).
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

class PlanTrickPreWait final : public SteppedPlan {
public:
    static constexpr int kFirstWaitAction = 528;
    static constexpr int kLaterWaitAction = 530;
    static constexpr int kWatchGestureAction = 529;
    static constexpr int kMostWaits = 3;
    static constexpr int kMouthDistance = 10;
    static constexpr int kFacingTolerance = 40;

    PlanTrickPreWait() : SteppedPlan(eNoPlan, "trickPreWait", 103) {}
    Plan* Clone() const override { return new PlanTrickPreWait(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};
