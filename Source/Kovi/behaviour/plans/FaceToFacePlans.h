// Two pets meeting nose to nose, and the pair of actions they then play together.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

// Plan parameters: 1 the role (0 the answering pet, any other value the one that walks up), 2 the contact kind the
// answering pet waits for, 3 the nose distance (-2 beside the partner, 100 or more: stop once the partner stands
// contacted). The initiator walks up, waits for the partner to be contacted, steps in front of its nose and docks;
// the answering pet comes on screen, walks near, turns and waits to be contacted.
class PlanGetFaceToFace final : public SteppedPlan {
public:
    // Docks at the partner's nose before the meeting is given up.
    static constexpr int kMostDocks = 5;
    // Waits of the initiator for its partner to be contacted, then ticks the answering pet waits for a partner
    // that runs this plan no longer.
    static constexpr int kMostWaits = 3;
    static constexpr int kMostTicksAlone = 5;

    PlanGetFaceToFace() : SteppedPlan(eNoPlan, "getFaceToFace", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanGetFaceToFace(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;

private:
    void Initiator(PetSprite& pet, PlanToken& token, PetSprite& other);
    void Responder(PetSprite& pet, PlanToken& token, PetSprite& other);
};

// Plan parameters: the two actions of the pair and a flag; the partner is the plan's second target.
class PlanMaltoscript final : public SteppedPlan {
public:
    PlanMaltoscript() : SteppedPlan(eNoPlan, "maltoscript", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanMaltoscript(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};
