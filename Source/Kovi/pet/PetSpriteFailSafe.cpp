// The pet's way out of whatever went wrong: it lets go, and a short recovery action hands it back to its goals.
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/pet/PetSprite.h"

void PetSprite::FailSafe()
{
    // A pet behind a door is on its way in; the door states bring it into the scene themselves.
    const int state = GetCurrentState();
    if (state == eStatePreExitPetDoor || state == eStateWaitBehindPetDoor) return;
    DetachSprites(-1, 666);
    mStateMachine.ClearTransitioningFlags();
    if (GoalManager* goals = GetGoalManager()) goals->SetGoalProcessing(false);
    ResetStack(eResetFinish, 5);
    NewState(eStateFailSafeState);
}
