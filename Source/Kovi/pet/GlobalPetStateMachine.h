// A pet's second state machine: its global state (1 once the pet is initialised). Switching it only records the
// state; nothing runs per state.
#pragma once
#include "Engine/core/XDLink.h"
#include "Model/script/StateMachine.h"

class PetSprite;

class GlobalPetStateMachine : public StateMachine {
public:
    void Dispatch(bool, bool) override {}
    virtual void NewState(int state);
    // Links the machine to its pet and loads the global state names.
    virtual void InitPetGlobalState(PetSprite* pet);
    virtual int GetState() const { return GetCurState(); }

    PetSprite* GetPet() const { return mPet.get(); }

private:
    XTSmartPtr<PetSprite> mPet;
};
