#include "Kovi/toys/Sprite_Hart.h"

namespace {
XTSmartPtr<Sprite_Hart> theOne;
}

Sprite_Hart* Get_g_Hart() { return theOne.get(); }

void Sprite_Hart::InitHart(int16_t sessionID)
{
    SetLoadInfo(LoadInfo(sessionID, "Heart"));
    SetPhysical(false);
    SetSaveable(false);
    theOne = this;
}
