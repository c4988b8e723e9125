// The state in which two pets conceive: the first of the pair to enter mates, shows the heart over both, and each
// waits until the heart the pair started is over.
#pragma once
#include "Kovi/behaviour/engine/State.h"

#include <cstdint>

class StateConceive final : public State {
public:
    // Longest wait for the pair's heart.
    static constexpr uint32_t kMostWaitMs = 30000;

    StateConceive() : State(72, kDefaultOwnerTag) {}
    State* Clone() const override { return new StateConceive(*this); }
    void Execute(CharacterSprite& pet, bool entering, bool leaving) override;
};
