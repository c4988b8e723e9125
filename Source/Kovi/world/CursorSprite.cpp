#include "Kovi/world/CursorSprite.h"

namespace {
XTSmartPtr<CursorSprite> theOne;
}

CursorSprite* Get_g_CursorSprite() { return theOne.get(); }

void CursorSprite::InitCursorSprite(int16_t sessionID)
{
    SetLoadInfo(LoadInfo(sessionID, "Cursor"));
    SetPhysical(false);
    SetSaveable(false);
    theOne = this;
    VrelSprite::s_CursorSprite = this;
}
