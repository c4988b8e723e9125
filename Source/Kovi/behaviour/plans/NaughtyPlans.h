// The naughty acts: turning to the user and playing a naughty action, knocking the toys out of the case and
// swatting them about, and carrying every toy into the case to hide it there.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

#include <cstddef>

class VrelSprite;

namespace naughty {

// Token use shared by the toy plans.
constexpr int kToyCount = 0;
constexpr int kToyIndex = 1;
// Walks and swats at the current toy; a toy that never comes off the shelf or out from the case's side is
// skipped after kMostTries of them.
constexpr int kShelfTries = 2;
constexpr int kFloorTries = 3;
constexpr int kClearTries = 4;
constexpr int kTurnTo = 5;
constexpr int kMostTries = 10;

// The toys a pet's run of a toy plan works through. Each pet has its own list, filled by the plan, so gifts and
// other plans that gather toys leave it alone.
std::size_t ToyListSize(const PetSprite& pet);

} // namespace naughty

// Parameter 1: the action, 575 to 578.
class PlanNaughtyMetascript final : public SteppedPlan {
public:
    PlanNaughtyMetascript() : SteppedPlan(eNoPlan, "naughtyMetascript", 57) {}
    Plan* Clone() const override { return new PlanNaughtyMetascript(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

// Parameter 1, written at the start: 0 knocks the case's toys out one by one, 1 swats every toy of the scene about.
class PlanNaughtyMakeAMess final : public SteppedPlan {
public:
    PlanNaughtyMakeAMess() : SteppedPlan(eNoPlan, "naughtyMakeAMess", 58) {}
    Plan* Clone() const override { return new PlanNaughtyMakeAMess(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};

class PlanNaughtyHideAllToys final : public SteppedPlan {
public:
    PlanNaughtyHideAllToys() : SteppedPlan(eNoPlan, "naughtyHideAllToys", 56) {}
    Plan* Clone() const override { return new PlanNaughtyHideAllToys(*this); }

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};
