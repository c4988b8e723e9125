// The states around the walk: a newborn's crawl to another pet, a spin on the spot, a trip, a wait under a target
// out of reach above the horizon, and the playing of one commanded action with the reactions to its cues.
#pragma once
#include "Kovi/behaviour/engine/State.h"

#define KOVI_DECLARE_LOCOMOTION_SIDE_STATE(name, classID)                                                          \
    class name final : public State {                                                                                \
    public:                                                                                                          \
        name() : State(classID, kDefaultOwnerTag) {}                                                                 \
        State* Clone() const override { return new name(*this); }                                                   \
        void Execute(CharacterSprite& pet, bool entering, bool leaving) override;                                    \
    };
KOVI_DECLARE_LOCOMOTION_SIDE_STATE(StateNewbornCrawl, 25005)
KOVI_DECLARE_LOCOMOTION_SIDE_STATE(StateSpinOnAFoot, 25006)
KOVI_DECLARE_LOCOMOTION_SIDE_STATE(StateTripAndSkid, 25007)
KOVI_DECLARE_LOCOMOTION_SIDE_STATE(StateWaitBelowHorizon, 25008)
KOVI_DECLARE_LOCOMOTION_SIDE_STATE(StateSleepWalk, 25012)
#undef KOVI_DECLARE_LOCOMOTION_SIDE_STATE
