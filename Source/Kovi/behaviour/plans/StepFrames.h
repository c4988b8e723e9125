// Timing a step that waits by giving the same command again and again. The token's step seconds count every
// update of the plan, and a command that ends and is given again updates the plan more than once in that frame,
// so a wait timed by them ends early; such a step is timed in frames from when the pet entered it instead.
#pragma once
#include "Kovi/behaviour/engine/BehaviorTrace.h"
#include "Kovi/behaviour/engine/SteppedPlan.h"

namespace stepframes {

constexpr int kFramesPerSecond = 20;

// The two plan words that hold the step last entered and the frame it was entered at.
struct Clock {
    int32_t& step;
    int32_t& frame;
};

// At the plan's start: no step entered yet.
inline void Start(Clock clock) { clock.step = -1; }

// At every update of the plan, before its steps: an enter phase of another step restarts the clock; the same
// step entered again keeps it.
inline void Note(Clock clock, const PlanToken& token)
{
    const int step = SteppedPlan::StepOf(token.stepIndex);
    if (SteppedPlan::PhaseOf(token.stepIndex) != eStepEnter || step == clock.step) return;
    clock.step = step;
    clock.frame = int32_t(BehaviorTrace::Frame());
}

// Whole seconds since the pet entered its present step.
inline int Seconds(Clock clock) { return int(BehaviorTrace::Frame() - clock.frame) / kFramesPerSecond; }

} // namespace stepframes
