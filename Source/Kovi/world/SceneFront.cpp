#include "Kovi/world/SceneFront.h"

#include "Engine/stage/XStage.h"
#include "Kovi/world/Oberon.h"

void SceneFront::InitFront(short id, int base, const std::vector<XRect>& parts)
{
    InitVrelSprite(LoadInfo(id, "Scene Front"), 4);
    mBase = base;
    mParts = parts;
    XRect bounds = mParts.empty() ? XRect() : mParts.front();
    for (const XRect& part : mParts) bounds.Union(part);
    SetDrawRect(bounds);
    // Part of the picture: it neither falls, nor is carried off, nor kept with the scene's toys.
    SetPhysical(false);
    SetGrabable(false);
    SetSaveable(false);
    // The depth key is the bottom of the drawing plus the depth value: the piece sorts by its base.
    SetDepth(base - bounds.bottom);
}

void SceneFront::Draw(XRect* clip, XRect*, XDrawPort* port, EStackDraw)
{
    if (!port || !g_Stage) return;
    for (const XRect& part : mParts) {
        XRect r = part;
        if (clip) r.Intersect(r, *clip);
        if (!r.IsEmpty()) g_Stage->CopySavePort(*port, r);
    }
}
