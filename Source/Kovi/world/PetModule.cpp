#include "Kovi/world/PetModule.h"

#include "Engine/draw/XDrawPort.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/world/Host.h"
#include "Kovi/world/Oberon.h"

PetModule::PetModule() = default;

PetModule::~PetModule() { SBehaviorRegistry::Finalize(); }

// The world's areas and mouse come with their subsystems.
void PetModule::InitPetModule() { SBehaviorRegistry::Initialize(); }

// Until the stage draws the world, a frame is an empty lawn.
void PetModule::DoDrawFrame()
{
    g_Oberon.RunTransitions();
    if (XDrawPort* screen = XDrawPort::theirScreenDrawPort) {
        const XPoint size = screen->GetSize();
        const XPoint origin = screen->GetOrigin();
        screen->XFillRect(XRect(-origin.x, -origin.y, size.x - origin.x, size.y - origin.y), kEmptyStageColour);
    }
    g_Oberon.DeleteMarkedVrels();
    Host::RetryFailedSaves();
}
