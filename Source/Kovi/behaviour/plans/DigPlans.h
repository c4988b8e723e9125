// Digging: get clear of the carrying case, walk to the hole, dock and dig until it is deep, then either drop the
// carried object in or take out what lies there, and fill the hole again.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

class VrelSprite;

class PlanDig final : public SteppedPlan {
public:
    PlanDig() : SteppedPlan(eNoPlan, "dig", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanDig(*this); }

    static constexpr int kDigAction = 274;
    static constexpr int kFillAction = 275;
    static constexpr int kDropAction = 276;
    static constexpr int kTakeAction = 277;
    // Depth (adjective 8) each finished dig adds and each fill takes away, and the depth that is deep enough.
    static constexpr int kDepthStep = 25;
    static constexpr int kFullDepth = 100;
    // A hole whose depth never moves would be dug or filled for ever: this many actions each, then on.
    static constexpr int kMostDigs = 8;
    static constexpr int kMostFills = 8;
    // Seconds of failed docks at the hole before digging is given up.
    static constexpr int kDockSeconds = 11;

    // The hole's depth changed by delta (kept within 0..100).
    static void ChangeDepth(VrelSprite* hole, int delta);

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};
