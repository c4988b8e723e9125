#include "Kovi/toys/Sprite_Util.h"

namespace {
XTSmartPtr<Sprite_Util> theOne;
}

Sprite_Util* Get_EmptySprite() { return theOne.get(); }

void Sprite_Util::InitUtil(int16_t sessionID, const char* name)
{
    SetLoadInfo(LoadInfo(sessionID, name));
    SetPhysical(false);
    SetSaveable(false);
    theOne = this;
}
