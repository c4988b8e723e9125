/*
 * Links the machine to its pet and passes state changes to BaseNewState.
 */
#include "Kovi/pet/GlobalPetStateMachine.h"

#include "Kovi/pet/PetSprite.h"

void GlobalPetStateMachine::NewState(int state) { BaseNewState(state); }

void GlobalPetStateMachine::InitPetGlobalState(PetSprite* pet)
{
    mPet = pet;
    LoadStateNames(3000, 2);
}
