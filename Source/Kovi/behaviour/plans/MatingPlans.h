// Plans two pets run together, one leading (parameter 1 = 1) and its partner (the second target) following: a
// short gaze at each other, and mating (meet in the middle of the play area, greet, turn back to back, conceive).
// The leader hands the partner the matching goal; each watches the other's step to keep in step.
#pragma once
#include "Platform/XGeometry.h"
#include "Kovi/behaviour/engine/SteppedPlan.h"
#include "Kovi/behaviour/plans/StepFrames.h"

#define KOVI_MATING_PLAN_CLASS(Name, planName)                                                                     \
    class Name final : public SteppedPlan {                                                                        \
    public:                                                                                                        \
        Name() : SteppedPlan(eNoPlan, planName, kDefaultOwnerTag) {}                                               \
        Plan* Clone() const override { return new Name(*this); }                                                   \
                                                                                                                   \
    protected:                                                                                                     \
        void Start(PetSprite& pet, PlanToken& token) override;                                                     \
        void Step(PetSprite& pet, PlanToken& token) override;                                                      \
    };

KOVI_MATING_PLAN_CLASS(PlanLookAtLover, "lookAtLover")
KOVI_MATING_PLAN_CLASS(PlanMate, "mate")
#undef KOVI_MATING_PLAN_CLASS

namespace mating {

// Where the pair meets: the middle of the play rectangle across, halfway between the horizon there and the
// rectangle's vertical middle.
XPoint MidPlayPoint();
// A leader waiting for its partner to take up the gaze gives up after this long.
constexpr int kGazeWaitSeconds = 4;
constexpr int kWalkToMiddleSeconds = 11;
constexpr int kLeaderWaitSeconds = 20;
constexpr int kFollowerWaitSeconds = 25;
constexpr int kApproachSeconds = 21;
// The leader waiting for its partner to conceive: the partner may stall, so the wait is bounded too.
constexpr int kConceiveWaitSeconds = 25;
constexpr int kHeading = 64;
// How far the partner may move during the follower's dock.
constexpr int kDockTolerance = 20;
// The heading a mating pet turns to (the pair end back to back) and its role as it conceives (1 led) live in its
// own run of the plan.
inline int32_t& HeadingOf(PlanToken& token) { return token.variables[0]; }
inline int32_t& ConceiveRoleOf(PlanToken& token) { return token.variables[1]; }
// The waits are timed in frames from the step's start (the step last entered, the frame it was entered at).
// The turns back to back that failed, and how many end the pair.
inline int32_t& TurnMissesOf(PlanToken& token) { return token.variables[4]; }
// The leader's first turns, to its heading at the middle, that failed.
inline int32_t& FirstTurnMissesOf(PlanToken& token) { return token.variables[5]; }
constexpr int kMostTurnMisses = 3;
// The follower's docks at the leader's nose that failed, and how many end the pair.
inline int32_t& DockMissesOf(PlanToken& token) { return token.variables[6]; }
constexpr int kMostDockMisses = 3;
inline stepframes::Clock StepClockOf(PlanToken& token) { return {token.variables[2], token.variables[3]}; }

} // namespace mating
