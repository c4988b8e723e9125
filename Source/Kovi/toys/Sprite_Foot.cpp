/*
 * Puts a one-shot picture on the ground at a given point and has the sprite ask for its own
 * deletion once the picture's queue runs out; InitFoot has to run first, since it loads the art
 * and adds the sprite to g_Oberon.
 */
#include "Kovi/toys/Sprite_Foot.h"

#include "Engine/core/Stack.h"
#include "Engine/core/XApex.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/SafeFileName.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Trace.h"

#include <cstdio>
#include <memory>

void Sprite_Foot::InitFoot(int16_t id, const XPoint& point, const char* groundType)
{
    LoadInfo info(id, "Foot");
    info.loadType = kLoadTypeArea;
    InitVrelSprite(info, 0);
    SetDepth(kLayer);
    SetPhysical(false);
    SetSaveable(false);
    SetGrabable(false);
    mGroundType = groundType ? groundType : "";
    mPlace = point;
    if (IsSafeFileName(mGroundType)) {
        char path[256];
        std::snprintf(path, sizeof path, "\\Art\\Sprites\\Foot\\Foot_%s.spr", mGroundType.c_str());
        auto art = std::make_unique<Kovi5Filmstrip>(GetLibraryList());
        try {
            art->LoadFilmstrip(path);
        } catch (ErrorType) {
            // A print is a detail of the ground: a kind without art leaves none.
            platform::Trace(platform::kTraceWarning, "footprint: no art %s", path);
            XApex::ClearError();
            art.reset();
        }
        if (art && art->GetCommentIndex("FootA") >= 0) {
            art->Reset(true);
            art->PushGroup("FootA");
            // The bounds are in the art's own coordinates, so they are shifted to the point; they
            // are read before release() empties `art`.
            XRect rect = art->GetBounds("FootA");
            rect.Offset(point.x, point.y);
            SetFilmstrip(art.release());
            SetDrawRect(rect);
            UpdateFilmstripAndRect();
        }
    }
    // An empty rectangle keeps a sprite without art at its point; it still joins the world, and
    // its first RunUpdate, finding no queue, marks it for deletion.
    if (!GetFilmstrip()) SetDrawRect(XRect(point.x, point.y, point.x, point.y));
    g_Oberon.AddVrel(*this);
}

void Sprite_Foot::RunUpdate()
{
    VrelSprite::RunUpdate();
    Kovi5Filmstrip* art = GetFilmstrip();
    Stack* queue = art ? art->GetQueue() : nullptr;
    if (!queue || queue->GetRemaining() <= 0) SetShouldIBeDeleted(true);
    UpdateFilmstripAndRect();
}
