// The toy swap itself: the dog carries the toy in its mouth to the side of the screen, walks off with it, leaves
// it there (the old toy is deleted) and comes back carrying a new stick or bone.
#pragma once
#include "Kovi/behaviour/engine/SteppedPlan.h"

#include "Platform/XGeometry.h"

class CharacterSprite;
class VrelSprite;

// Plan variables: 0-3 the screen bounds at the start, 4-5 the edge point, 6-7 the off-screen point, 8 the
// off-screen tick counter.
class PlanSwitchSprite : public SteppedPlan {
public:
    // The kinds of new toy: a stick or a bone.
    static constexpr int kStick = 29;
    static constexpr int kBone = 4;
    // Ticks wholly off the screen before the swap.
    static constexpr int kOffScreenTicks = 30;
    // Past this turning cost per unit of distance the edge is not worth walking to.
    static constexpr double kMostTurnPerDistance = 0.4;

    PlanSwitchSprite() : SteppedPlan(eNoPlan, "switchSprite", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PlanSwitchSprite(*this); }

    // The kind for the whole run, drawn the first time it is asked for (after the program has seeded its draws).
    static int NewToyKind();
    // The catalogue name of a kind.
    static const char* NewToyName(int kind) { return kind == kStick ? "Stick" : "Bone"; }
    // The point just inside the side edge the pet faces more nearly; false when the screen is too narrow or
    // turning to either edge would cost too much.
    virtual bool GetEdgePoint(CharacterSprite& pet, XTPoint<int>& point) const;
    // The new toy, made from the catalogue and put in the pet's mouth; null when there is none or it is too big.
    virtual VrelSprite* GetNewToy(CharacterSprite& pet) const;

protected:
    void Start(PetSprite& pet, PlanToken& token) override;
    void Step(PetSprite& pet, PlanToken& token) override;
};
