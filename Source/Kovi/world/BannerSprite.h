// The sprite that shows the scenes' help banners; so far only its identity, which the scenes place.
#pragma once
#include "Kovi/world/VrelSprite.h"

class BannerSprite : public VrelSprite {
public:
    void InitBannerSprite(int16_t sessionID);
};

// The one BannerSprite of the world, made by the world manager at start-up; null before and after.
BannerSprite* Get_g_BannerSprite();
