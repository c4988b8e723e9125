// What the two-pet bout states share: the partner and its state, the master's hold on the slave, the greeting,
// the off-screen test, fresh draws and step reports.
#pragma once
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/BehaviorTypes.h"
#include "Kovi/behaviour/engine/State.h"
#include "Kovi/behaviour/states/StatePet.h"
#include "Kovi/pet/PetSprite.h"

#include <initializer_list>

// A bout state: class id = state number, the built-in owner tag, Execute its only behaviour.
#define KOVI_DECLARE_BOUT_STATE(name, classID)                                                                      \
    class name final : public State {                                                                                \
    public:                                                                                                          \
        name() : State(classID, kDefaultOwnerTag) {}                                                                 \
        State* Clone() const override { return new name(*this); }                                                   \
        void Execute(CharacterSprite& pet, bool entering, bool leaving) override;                                    \
    };

namespace bouts {

// The state target when it is a pet; a gone or non-pet partner is null.
PetSprite* Partner(PetSprite& pet);
// The partner's current state; -1 for a partner that is gone or no pet, so it is never in an allowed state.
int PartnerState(PetSprite& pet);
bool IsOneOf(int value, std::initializer_list<int> values);
// Ends the bout at once: the hard reset, and no automatic step after it.
void CutShort(PetSprite& pet);
// The state the pet is switching to, during its leaving call.
int NextState(PetSprite& pet);
// The master holds the slave: its own ball for UBall 20 on the partner's ball for UBall 16.
void HoldPartner(PetSprite& pet, PetSprite& partner);
// 97 for a partner of affinity kind 0, else 93.
int GreetingFor(PetSprite& pet, VrelSprite* partner);
// The rotation fudger set at once to the normalised angle.
void TurnNow(PetSprite& pet, int angle);
// One more off-screen action when the pet's drawn rectangle reaches beyond the screen.
void CountOffScreen(PetSprite& pet);
bool IsInNeutral(PetSprite& pet, UNeutral neutral);
using behaviorhelpers::ReportStep;
using behaviorhelpers::Ball;
XPoint BallPoint(PetSprite& pet, int uball);

} // namespace bouts
