#include "Kovi/world/BannerSprite.h"

namespace {
XTSmartPtr<BannerSprite> theOne;
}

BannerSprite* Get_g_BannerSprite() { return theOne.get(); }

void BannerSprite::InitBannerSprite(int16_t sessionID)
{
    SetLoadInfo(LoadInfo(sessionID, "Banner"));
    SetPhysical(false);
    SetSaveable(false);
    theOne = this;
}
