#include "Kovi/world/PetModule.h"

#include "Engine/stage/XStage.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/world/Host.h"
#include "Kovi/world/Oberon.h"

PetModule::PetModule() = default;

PetModule::~PetModule()
{
    g_Oberon.KillOberon();
    SBehaviorRegistry::Finalize();
}

// The world's mouse comes with its subsystem.
void PetModule::InitPetModule()
{
    SBehaviorRegistry::Initialize();
    g_Oberon.InitOberon();
}

// A tick that changes the area draws nothing; otherwise the world runs its current area, and the stage redraws
// and presents only what changed, so when nothing moves a frame costs next to nothing.
void PetModule::DoDrawFrame()
{
    if (g_Stage && g_Stage->GetFillColour() != kEmptyStageColour) {
        g_Stage->SetFillColour(kEmptyStageColour);
        g_Stage->SetFullRedraw();
    }
    if (!g_Oberon.RunTransitions()) g_Oberon.Run();
    Host::RetryFailedSaves();
}
