// Running and fleeing step machines: racing back and forth across a running box, rolling on a rolling spot,
// the flirting run-away, running from a sprite to a corner and watching it, one pet scaring another, sharpening
// claws on a toy or a spot, and chasing a moving toy to ride it.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

class PlanRollOnGround final : public SteppedPlan {
public:
    PlanRollOnGround() : SteppedPlan(eNoPlan, "rollOnGround", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanRollOnGround(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};

// Parameter 1 of 36: the run is across the play area.
class PlanRunAround final : public SteppedPlan {
public:
    static constexpr int kPlayAreaRun = 36;
    // A run in a box of the scene goes on at least this long.
    static constexpr int kLeastBoxSeconds = 15;

    PlanRunAround() : SteppedPlan(eNoPlan, "runAround", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanRunAround(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override;
};

// The chasing pet is the second target; parameter 1 of 1 hands it the chase.
class PlanRunAwayFlirt final : public SteppedPlan {
public:
    // Each dodge loop repeats at most this many times.
    static constexpr int kMostDodges = 3;
    // Past this a flirt whose partner no longer chases ends.
    static constexpr int kLongestUnchasedSeconds = 10;

    PlanRunAwayFlirt() : SteppedPlan(eNoPlan, "runAwayFlirt", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanRunAwayFlirt(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

// Flees the first target; parameter 1 set is a timid flight.
class PlanRunAwayFromSprite final : public SteppedPlan {
public:
    // A flight from anything but a pet chasing the pet ends after this long.
    static constexpr int kLongestFlightSeconds = 10;

    PlanRunAwayFromSprite() : SteppedPlan(eNoPlan, "runAwayFromSprite", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanRunAwayFromSprite(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

// Two pets in opposite roles on each other (the second target): the scarer (parameter 1 set) and the scared.
class PlanScarePet final : public SteppedPlan {
public:
    static constexpr int kScaredFirstStep = 10;
    // A turn that keeps failing is tried again while the step is younger than this, and at most so many times.
    static constexpr int kTurnSeconds = 11;
    static constexpr int kMostTurns = 5;

    PlanScarePet() : SteppedPlan(eNoPlan, "scarePet", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanScarePet(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

// The first target is a scratchable toy or the pet's spot marker.
class PlanSharpenClawsOnSprite final : public SteppedPlan {
public:
    static constexpr int kMostDocks = 3;
    // The spot's dock leaves the pet close against it; a toy's puts the paws on its side.
    static constexpr int kSpotDockValue = 128;
    static constexpr int kToyDockValue = 0;

    PlanSharpenClawsOnSprite() : SteppedPlan(eNoPlan, "sharpenClaws", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanSharpenClawsOnSprite(*this); }

    // Whether the toy has a side a cat can scratch: the carrying case, a toy with a place to stand on, something
    // big, or something a pet could ride.
    static bool HasScratchPlaces(VrelSprite* toy);

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

// Chases the first target, a moving toy, and jumps on to ride it.
class PlanRideOnSprite final : public SteppedPlan {
public:
    // A chased toy slower than this has stopped.
    static constexpr int kStoppedSpeed = 5;

    PlanRideOnSprite() : SteppedPlan(eNoPlan, "rideOnSprite", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanRideOnSprite(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};
