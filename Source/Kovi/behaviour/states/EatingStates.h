// Eating: the food held in the mouth (36), a bowl or other food standing in the scene (37) and food the user
// holds out on the hand (38). Each reports the plan step's success or failure.
#pragma once
#include "Kovi/behaviour/engine/State.h"

#define KOVI_DECLARE_EATING_STATE(name, classID)                                                                    \
    class name final : public State {                                                                                \
    public:                                                                                                          \
        name() : State(classID, kDefaultOwnerTag) {}                                                                 \
        State* Clone() const override { return new name(*this); }                                                   \
        void Execute(CharacterSprite& pet, bool entering, bool leaving) override;                                    \
    };
KOVI_DECLARE_EATING_STATE(StateEatCapturedSprite, 36)
KOVI_DECLARE_EATING_STATE(StateEatDrinkFromBowl, 37)
KOVI_DECLARE_EATING_STATE(StateEatFromHand, 38)
#undef KOVI_DECLARE_EATING_STATE
