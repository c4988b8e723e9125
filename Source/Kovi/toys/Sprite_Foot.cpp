#include "Kovi/toys/Sprite_Foot.h"

#include "Kovi/world/Oberon.h"

void Sprite_Foot::InitFoot(int16_t id, const XPoint& point, const char* groundType)
{
    LoadInfo info(id, "Foot");
    info.loadType = kLoadTypeArea;
    InitVrelSprite(info, 0);
    SetDepth(kLayer);
    mGroundType = groundType ? groundType : "";
    mPlace = point;
    g_Oberon.AddVrel(*this);
}
