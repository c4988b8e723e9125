// The pet-door states: a pet goes out through a door into the backyard, and comes back in by showing up behind
// the door, perhaps waiting and peeking there, and stepping out. A pet carrying its young takes it along.
#pragma once
#include "Kovi/behaviour/engine/State.h"

class PetSprite;
class Sprite_Door;

#define KOVI_DECLARE_DOOR_STATE(name, classID)                                                                      \
    class name final : public State {                                                                                \
    public:                                                                                                          \
        name() : State(classID, kDefaultOwnerTag) {}                                                                 \
        State* Clone() const override { return new name(*this); }                                                   \
        void Execute(CharacterSprite& pet, bool entering, bool leaving) override;                                    \
    };
KOVI_DECLARE_DOOR_STATE(StateEnterPetDoor, 13)
KOVI_DECLARE_DOOR_STATE(StatePreExitPetDoor, 14)
KOVI_DECLARE_DOOR_STATE(StateWaitBehindPetDoor, 15)
KOVI_DECLARE_DOOR_STATE(StateExitPetDoor, 16)
#undef KOVI_DECLARE_DOOR_STATE

// One of the pet doors of the current scene, drawn at random; null without a carrying case, and outside the
// adoption centre while the case is in its small mode.
Sprite_Door* FindPetDoor();

// Puts a pet that was to come in through a door straight into the current scene where it stands, out of the door
// states and with its goals on: an adoption candidate the user chose stands at its name tag at once.
void StandInSceneWithoutDoor(PetSprite& pet);
