// Plans of a pet with another: comforting (the grown-up watches and walks up, the young pet looks sad and
// comes close), keeping a toy with a tug of war, calling the partner to its side, and carrying something to the
// pet's drop point.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

// Partner: the plan's second target; parameter 1 is 1 for the grown-up, 0 for the young pet.
class PlanComfortPet final : public SteppedPlan {
public:
    static constexpr EventName kComfortMe = EventName(31);

    PlanComfortPet() : SteppedPlan(eNoPlan, "comfortPet", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanComfortPet(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

// The rival: the plan's second target.
class PlanDefendToy final : public SteppedPlan {
public:
    PlanDefendToy() : SteppedPlan(eNoPlan, "defendToy", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanDefendToy(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};

// The carried sprite: the plan's first target; parameter 1 is 1 to drop it at once. Plan variables 0-1: the drop
// point, which the goal that starts the plan writes.
class PlanDropZone final : public SteppedPlan {
public:
    // A walk that has not arrived by then drops the sprite where the pet stands.
    static constexpr int kMostWalkSeconds = 10;

    PlanDropZone() : SteppedPlan(eNoPlan, "dropZone", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanDropZone(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

// Calls the pet's partner to its side: parameter 1 is the partner's pet number (its record's), the pet in the
// current area with that number. Never registered.
class PlanDefendMe final : public SteppedPlan {
public:
    static constexpr int kCallAction = 427;
    // What the partner plays when it has come.
    static constexpr int kAnswerAction = 497;

    PlanDefendMe() : SteppedPlan(eNoPlan, "Aggressive", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanDefendMe(*this); }

    // The other pet in the current area whose record has that pet number, or null.
    static PetSprite* PartnerOf(PetSprite& pet, int petNumber);

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};
