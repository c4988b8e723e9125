#include "Kovi/world/PetModule.h"

#include "Engine/draw/XDrawPort.h"
#include "Engine/stage/XStage.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/world/Host.h"
#include "Kovi/world/Oberon.h"

PetModule::PetModule() = default;

PetModule::~PetModule() { SBehaviorRegistry::Finalize(); }

// The world's areas and mouse come with their subsystems.
void PetModule::InitPetModule() { SBehaviorRegistry::Initialize(); }

// Until the stage draws the world, a frame is an empty lawn. The stage redraws and presents only what changed
// (the first frame, a part of the window uncovered), so when nothing moves a frame costs next to nothing.
void PetModule::DoDrawFrame()
{
    g_Oberon.RunTransitions();
    if (g_Stage) {
        if (g_Stage->GetFillColour() != kEmptyStageColour) {
            g_Stage->SetFillColour(kEmptyStageColour);
            g_Stage->SetFullRedraw();
        }
        g_Stage->DrawSprites(XSpriteList(static_cast<XSprite* const*>(nullptr), 0));
        return;
    }
    if (XDrawPort* screen = XDrawPort::theirScreenDrawPort) {
        const XPoint size = screen->GetSize();
        const XPoint origin = screen->GetOrigin();
        screen->XFillRect(XRect(-origin.x, -origin.y, size.x - origin.x, size.y - origin.y), kEmptyStageColour);
    }
    g_Oberon.DeleteMarkedVrels();
    Host::RetryFailedSaves();
}
