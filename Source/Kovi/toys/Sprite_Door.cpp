#include "Kovi/toys/Sprite_Door.h"

#include "Kovi/world/Oberon.h"

void Sprite_Door::InitDoor(int16_t sessionID, const char* name)
{
    InitVrelSprite(LoadInfo(sessionID, name), kDoorType);
    SetPhysical(false);
    SetSaveable(false);
    SetGrabable(false);
    g_Oberon.AddVrel(*this);
    InitHost(eOpenAll, false, 0);
}

XRect Sprite_Door::GetOpeningRect() const
{
    return mOpening.IsEmpty() ? GetDrawRect() : mOpening;
}

void Sprite_Door::SetOpen(EDoorOpen open, bool)
{
    if (open == mOpen) return;
    mOpen = open;
    SetDirty(true);
}
