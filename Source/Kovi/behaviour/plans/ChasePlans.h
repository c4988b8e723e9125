// The plans of chasing and chewing: invite another pet to be chased and run after it once it runs away (a toy is
// chased at once), and chew a toy the pet holds.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

class PlanChaseSprite final : public SteppedPlan {
public:
    PlanChaseSprite() : SteppedPlan(eNoPlan, "chaseSprite", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanChaseSprite(*this); }
    // Seconds the invitation is repeated before the chase is given up.
    static constexpr int kInviteSeconds = 5;

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanChewOnSprite final : public SteppedPlan {
public:
    PlanChewOnSprite() : SteppedPlan(eNoPlan, "chewOnSprite", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanChewOnSprite(*this); }
    static constexpr int kChewAction = 155;
    static constexpr int kPickUpAction = 90;
    static constexpr int kFewestChews = 2;
    static constexpr int kMostChews = 4;

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanChaseFlirt final : public SteppedPlan {
public:
    PlanChaseFlirt() : SteppedPlan(eNoPlan, "chaseFlirt", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanChaseFlirt(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanCircleTogether final : public SteppedPlan {
public:
    PlanCircleTogether() : SteppedPlan(eNoPlan, "circleTogether", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanCircleTogether(*this); }
    static constexpr int kMostCircles = 3;
    static int Circles(const PlanToken& token) { return token.variables[0]; }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanCaptureSprite final : public SteppedPlan {
public:
    PlanCaptureSprite() : SteppedPlan(eNoPlan, "captureSprite", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanCaptureSprite(*this); }
    // A toy that is never caught would be pounced at for ever: this many pounces, then the plan fails.
    static constexpr int kMostPounces = 5;

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};
