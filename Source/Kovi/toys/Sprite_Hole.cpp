#include "Kovi/toys/Sprite_Hole.h"

#include "Kovi/world/Oberon.h"

void Sprite_Hole::InitHole(int16_t id, const XPoint& point, const char* name)
{
    InitVrelSprite(LoadInfo(id, name), 0);
    mHoleType = name ? name : "";
    mPlace = point;
    g_Oberon.AddVrel(*this);
}

void Sprite_Dirt::InitDirt(int16_t id, const XPoint& point, const char* name)
{
    InitVrelSprite(LoadInfo(id, "Dirt"), 0);
    mDirtType = name ? name : "";
    mPlace = point;
    g_Oberon.AddVrel(*this);
}
