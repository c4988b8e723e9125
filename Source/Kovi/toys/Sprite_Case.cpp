#include "Kovi/toys/Sprite_Case.h"

#include "Platform/Trace.h"

XTSmartPtr<Sprite_Case> g_Case;

Sprite_Case* Get_g_Case() { return g_Case; }

void Sprite_Case::InitCase(int16_t sessionID)
{
    LoadInfo info(sessionID, "Carrying Case");
    SetLoadInfo(info);
    SetPhysical(false);
    SetSaveable(false);
}

void Sprite_Case::CleanUpPlaypen(bool) {}

void Sprite_Case::DestroyAllToys() {}

void Sprite_Case::UpdateKoviNames() {}

void Sprite_Case::GetIconList(tlvector<XTSmartPtr<VrelSprite>>& out) const
{
    for (const XTSmartPtr<VrelSprite>& icon : mIcons) out.Append(icon);
}

void Sprite_Case::SetIconList(const tlvector<XTSmartPtr<VrelSprite>>& icons)
{
    mIcons.Clear();
    for (const XTSmartPtr<VrelSprite>& icon : icons)
        if (icon) mIcons.Append(icon);
}

void Sprite_Case::AreaMoveCode() {}

void Sprite_Case::LoadKovi(int number, bool, bool, bool)
{
    platform::Trace(platform::kTraceNote, "### The case cannot bring out pet %d yet", number);
}
