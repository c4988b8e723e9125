#include "Kovi/toys/Sprite_Adpt.h"

#include "Platform/Trace.h"

// The chooser comes with the adoption centre.
Sprite_Adpt* Get_g_Adpt() { return nullptr; }

void Sprite_Adpt::RunAdoptCertificate() {}

// The chooser shows no icons yet.
void Sprite_Adpt::GetIconList(tlvector<XTSmartPtr<VrelSprite>>&) const {}

// The breed pictures come with the adoption centre.
void Sprite_Adpt::LoadKoviBMPs() {}

void Sprite_Adpt::LoadKovi(int number, bool, bool)
{
    platform::Trace(platform::kTraceNote, "### The adoption centre cannot bring out pet %d yet", number);
}
