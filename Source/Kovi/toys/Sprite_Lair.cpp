/*
 * Holds other sprites at one point and keeps them there. InitLair sets the rectangle, joins the
 * world and then opens the host; from then on MoveVrelInside places each newcomer at the draw
 * point, and FixRects, called from every RunUpdate, brings the contents along after a move.
 */
#include "Kovi/toys/Sprite_Lair.h"

#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/XLibraryList.h"
#include "Kovi/world/Oberon.h"

#include <memory>

Sprite_Lair::Sprite_Lair()
{
    SetGrabable(false);
    SetPhysical(false);
    SetClipable(false);
    SetSaveable(false);
    SetPhotable(false);
}

void Sprite_Lair::InitLair(short id, XLibraryList const* libs, const char* art, const XRect& rect)
{
    InitVrelSprite(LoadInfo(id, "Lair"), 3);
    SetDepth(-50000);
    SetAdjValue(EAdj(6), 1);
    SetAdjValue(EAdj(7), -1);
    SetAdjValue(EAdj(8), 0);
    SetAdjValue(EAdj(9), 0);
    SetAdjValue(EAdj(25), 60);
    XRect at = rect;
    if (libs && art) {
        delete mLibraryList;
        // The sprite keeps its own clone, so the filmstrip built on it does not lean on the
        // caller's list.
        mLibraryList = libs->Clone();
        auto filmstrip = std::make_unique<Kovi5Filmstrip>(mLibraryList);
        filmstrip->LoadFilmstrip(art);
        if (const int frame = filmstrip->GetCommentIndex("LairA"); frame >= 0) {
            filmstrip->JumpCut(short(frame));
            at = filmstrip->GetBounds(short(frame));
        }
        SetFilmstrip(filmstrip.release());
    }
    SetDrawRect(at);
    g_Oberon.AddVrel(*this);
    InitHost(eOpenAll, false, 0);
}

void Sprite_Lair::FixFrame(bool alternate)
{
    // Recorded before the art checks, so GetCovered is right even when there is no picture to
    // switch.
    mCovered = alternate;
    if (!mFilmstrip || !mFilmstrip->IsLoaded()) return;
    const int frame = mFilmstrip->GetCommentIndex(alternate ? "LairB" : "LairA");
    if (frame < 0) return;
    mFilmstrip->JumpCut(short(frame));
    SetDrawRect(mFilmstrip->GetBounds(short(frame)));
    SetDirty(true);
}

bool Sprite_Lair::MoveVrelInside(VrelSprite& sprite, VrelSprite* from)
{
    sprite.SetDrawPoint(GetDrawPoint());
    return VrelSprite::MoveVrelInside(sprite, from);
}

void Sprite_Lair::FixRects(bool force)
{
    // The moved flag is used up here, so contents are repositioned once per move, though they are
    // marked dirty on every call.
    const bool place = GetMoved() || force;
    if (place) SetMoved(false);
    for (VrelSprite* s : GetHostSprites()) {
        if (!s) continue;
        if (place && s->GetDrawPoint() != GetDrawPoint()) s->SetDrawPoint(GetDrawPoint());
        s->SetDirty(true);
    }
}

void Sprite_Lair::RunUpdate()
{
    VrelSprite::RunUpdate();
    FixRects(false);
}
