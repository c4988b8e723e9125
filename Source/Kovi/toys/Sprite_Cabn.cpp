/*
 * Runs a cabinet that hosts sprites in a grid of spots, opens and shuts on a click, and draws its
 * contents between a back and a front layer. InitCabn must come first: its art gives the draw
 * rectangle, from which FixRects derives the click areas and spots through LayOut. An occupant's
 * index in the host list is also its spot number, and placing, searching and stocking all rely on
 * that. Whether it stands open is held in the host's open mode, which is read from the instance
 * settings at the start and written back on destruction.
 */
#include "Kovi/toys/Sprite_Cabn.h"

#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/XLibraryList.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/FurnitureSupport.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

using buttonhistory::NewPress;

} // namespace

Sprite_Cabn::Sprite_Cabn()
{
    SetGrabable(false);
    SetPhysical(false);
    SetClipable(false);
}

Sprite_Cabn::~Sprite_Cabn()
{
    // A cabinet destroyed before InitCabn finished writes nothing, so its default mode cannot
    // replace the stored one.
    if (mInitialised && furniture::MayTouchInstanceData(*this))
        furniture::WriteInt(furniture::InstanceKey(*this, "Openness"), int32_t(GetOpenMode()));
}

void Sprite_Cabn::InitCabn(short id, const char* name, int kind, XLibraryList const* libs, const char* art,
                           int columns, int rows, const char* sounds)
{
    LoadInfo info(id, name ? name : "Cabinet");
    info.loadType = kLoadTypeArea;
    InitVrelSprite(info, 4);
    // Kinds outside 0..4 are pulled to the nearest end: 7 becomes 4 and is stocked like it.
    mKind = std::clamp(kind, 0, 4);
    // At least one column and one row, because LayOut divides the inner size by both.
    mColumns = std::max(columns, 1);
    mRows = std::max(rows, 1);
    delete mLibraryList;
    // The cabinet works on its own copy of the library list. It is made before the art is loaded,
    // as the filmstrip is given this pointer.
    mLibraryList = libs ? libs->Clone() : nullptr;
    if (art) {
        auto filmstrip = std::make_unique<Kovi5Filmstrip>(mLibraryList);
        filmstrip->LoadFilmstrip(art);
        // Art without a "DoorA" comment yields a negative index, and frame 0 then serves as the
        // body.
        const int door = filmstrip->GetCommentIndex("DoorA");
        filmstrip->JumpCut(short(std::max(door, 0)));
        const XRect bounds = filmstrip->GetBounds(short(std::max(door, 0)));
        SetFilmstrip(filmstrip.release());
        SetDrawRect(bounds);
    }
    // One shift per spot is drawn here and kept, so a later layout puts an item back exactly where
    // it stood. The -5 lifts the item's bottom edge five pixels above the bottom of its spot.
    const int spots = mColumns * mRows;
    mOffsets.clear();
    for (int i = 0; i < spots; ++i) {
        const int dx = furniture::Pick(6) - 3;
        mOffsets.emplace_back(dx, -5);
    }
    if (sounds) XSoundInit(sounds);
    SetDepth(-40000);
    g_Oberon.AddVrel(*this);
    // Laid out once before the contents arrive, since PlaceInSpot does nothing while there are no
    // spots. The second forced call below then places whatever the loading brought in.
    FixRects(true);
    // Only the two doors' states are valid: anything else in the settings file counts as shut.
    int32_t open = 0;
    furniture::ReadInt(furniture::InstanceKey(*this, "Openness"), open);
    if (open != eOpenShut && open != eOpenClicks) open = eOpenShut;
    InitHost(EOpen(open), true, spots);
    LoadToyz();
    mInitialised = true;
    FixRects(true);
}

// Turns a named frame's bounds from art coordinates into stage coordinates, using "DoorA" as the
// anchor that coincides with the draw rectangle. With "DoorA" at (10, 20) and the cabinet drawn at
// (110, 220), a frame at (15, 30) lands at (115, 230). Missing art or an unknown group gives an
// empty rectangle.
XRect Sprite_Cabn::FrameRect(const char* group) const
{
    if (!mFilmstrip || !mFilmstrip->IsLoaded()) return XRect();
    const int frame = mFilmstrip->GetCommentIndex(group);
    const int door = std::max(mFilmstrip->GetCommentIndex("DoorA"), 0);
    if (frame < 0) return XRect();
    XRect r = mFilmstrip->GetBounds(short(frame));
    const XRect base = mFilmstrip->GetBounds(short(door));
    r.Offset(GetDrawRect().left - base.left, GetDrawRect().top - base.top);
    return r;
}

void Sprite_Cabn::LayOut()
{
    // The names cross on purpose: "OpenA" is the picture of the open doors, so a click there shuts
    // them, and "ShutA" is where a click opens them.
    mShutting = FrameRect("OpenA");
    mOpening = FrameRect("ShutA");
    mInner = FrameRect("ToyzA");
    // Art without the named frames still works: the doors and the inside are the whole cabinet.
    if (mOpening.IsEmpty()) mOpening = GetDrawRect();
    if (mShutting.IsEmpty()) mShutting = GetDrawRect();
    if (mInner.IsEmpty()) mInner = GetDrawRect();
    mSpots.clear();
    // Whole-number division: an inside 100 pixels wide with 3 columns gives spots of 33 and leaves
    // one pixel unused at the right. Spots are numbered along the rows, so with 3 columns spot 4
    // is row 1, column 1.
    const int w = mInner.Width() / mColumns, h = mInner.Height() / mRows;
    for (int row = 0; row < mRows; ++row)
        for (int col = 0; col < mColumns; ++col) {
            const int left = mInner.left + col * w, top = mInner.top + row * h;
            mSpots.emplace_back(left, top, left + w, top + h);
        }
}

// Aligns the sprite's horizontal centre and its bottom edge with the spot. For a spot (0, 0, 40,
// 50) with shift (2, -5), a sprite at (100, 100, 120, 130) moves by (-88, -85) to (12, 15, 32,
// 45). The grab area becomes the whole spot, not just the picture. A spot number outside the grid
// is ignored.
void Sprite_Cabn::PlaceInSpot(VrelSprite& sprite, int spot)
{
    if (spot < 0 || spot >= int(mSpots.size())) return;
    const XRect& s = mSpots[size_t(spot)];
    const XPoint offset = spot < int(mOffsets.size()) ? mOffsets[size_t(spot)] : XPoint();
    XRect r = sprite.GetDrawRect();
    r.Offset(s.GetCenter().x + offset.x - r.GetCenter().x, s.bottom + offset.y - r.bottom);
    if (r != sprite.GetDrawRect()) sprite.SetDrawRect(r);
    sprite.SetGrabRect(s);
    // What stands in a cabinet gets no update of its own: a box lays its treat into its opening here.
    sprite.FixRects(false);
}

void Sprite_Cabn::FixRects(bool force)
{
    if (!GetMoved() && !force) return;
    SetMoved(false);
    LayOut();
    const tlvector<VrelSprite*>& held = GetHostSprites();
    for (int i = 0; i < held.GetCount(); ++i)
        if (VrelSprite* s = held[i]) {
            PlaceInSpot(*s, i);
            s->SetDirty(true);
        }
}

EDrop Sprite_Cabn::GetDropTest(const VrelSprite& dropped) const
{
    // The sprite's own point and the cursor are both tried, and either is enough. Without globals
    // the cursor counts as far off the stage. A shut cabinet takes nothing, even over its inside.
    const XPoint point = const_cast<VrelSprite&>(dropped).GetDrawPoint();
    const CShlGlobals* g = Get_ShlGlobals();
    const XPoint cursor = g ? g->mCursorHistory[0] : XPoint(-100000, -100000);
    if (!GetDrawRect().Contains(point) && !GetDrawRect().Contains(cursor)) return eDropNo;
    if (dropped.GetCaseable() && !dropped.GetContainsPet() && IsOpen() &&
        (mInner.Contains(point) || mInner.Contains(cursor)))
        return eDropTake;
    return const_cast<Sprite_Cabn*>(this)->GetControlSprite() ? eDropRefuse : eDropNo;
}

void Sprite_Cabn::PlayFoleySound(EFoleySound sound, EFlavor)
{
    // Sound numbers come in groups: opening starts at 0, shutting at 4, and the drop sound in
    // MoveVrelInside at 7. The sound list given to InitCabn must keep that order.
    if (sound == 0)
        PlaySoundIndex(furniture::Pick(4), false, 100, 0, 0);
    else if (sound == 1)
        PlaySoundIndex(furniture::Pick(3) + 4, false, 100, 0, 0);
}

void Sprite_Cabn::SetOpen(EOpen mode, int foley, int event)
{
    SetDirty(true);
    // The mode changes before the event goes out, so a pet that reacts to it finds the new state.
    SetOpenMode(mode);
    PlayFoleySound(foley, -1);
    if (CShlGlobals* g = Get_ShlGlobals()) g->mClickCountdown = 10;
    PushEventToAllKovi(event, Get_EmptySprite(), nullptr, nullptr);
    SetDirty(true);
}

void Sprite_Cabn::RunClicks()
{
    VrelSprite::RunClicks();
    CShlGlobals* g = Get_ShlGlobals();
    if (!g || s_UserGrab || GetGrabbing() || !NewPress(*g)) return;
    const XPoint at = g->mCursorHistory[0];
    // One press does one thing: the else keeps a cabinet just shut from opening again at once,
    // which matters when both areas are the whole cabinet for want of frames.
    if (IsOpen() && mShutting.Contains(at))
        SetOpen(eOpenShut, 1, 18);
    else if (!IsOpen() && mOpening.Contains(at))
        SetOpen(eOpenClicks, 0, 17);
}

void Sprite_Cabn::RunUpdate()
{
    VrelSprite::RunUpdate();
    FixRects(false);
}

bool Sprite_Cabn::MoveVrelInside(VrelSprite& sprite, VrelSprite* from)
{
    const tlvector<VrelSprite*>& held = GetHostSprites();
    const XPoint point = sprite.GetDrawPoint();
    auto distance = [&](int i) {
        const XPoint c = mSpots[size_t(i)].GetCenter();
        return std::hypot(double(c.x - point.x), double(c.y - point.y));
    };
    // The index is used on both the spot list and the host list, so the search stops at the
    // shorter one.
    const int spots = std::min(int(mSpots.size()), held.GetCount());
    // A sprite that belongs in a kind of container goes to (or gathers) the nearest occupant of that kind.
    for (int which = 0; which < 2; ++which) {
        // Pass 0 looks for an occupant that can hold this sprite and needs room in it. Pass 1 is
        // the reverse: this sprite is the container and looks for an occupant to gather. A value
        // of -1 means the sprite has no such kind.
        const int kind = sprite.GetContainerValue(which);
        if (kind == -1) continue;
        int best = -1;
        double nearest = 32000.0;
        for (int i = 0; i < spots; ++i) {
            VrelSprite* occupant = held[i];
            if (!occupant || occupant->GetAdjValue(eAdjToyz) != kind) continue;
            if (which == 0 && !occupant->GetMoreRoom()) continue;
            if (const double d = distance(i); d < nearest) nearest = d, best = i;
        }
        if (best < 0) continue;
        VrelSprite* occupant = held[best];
        if (which == 0) return occupant->MoveVrelInside(sprite, from);
        // The occupant is let go first. The container then takes over its index and only
        // afterwards takes the occupant in, so it ends up standing in the same spot.
        occupant->SetGrabbing(nullptr, nullptr);
        g_Oberon.MoveVrelToHost(sprite, *this, best);
        sprite.MoveVrelInside(*occupant, this);
        PlaceInSpot(sprite, best);
        return true;
    }
    int best = -1;
    double nearest = 32000.0;
    for (int i = 0; i < spots; ++i)
        if (!held[i])
            if (const double d = distance(i); d < nearest) nearest = d, best = i;
    if (best < 0) {
        platform::Trace(platform::kTraceNote, "ShelfSprite::MoveVrelInside() - No available spot!");
        sprite.SpurtFromShelf(30, furniture::Pick(256) - 128);
        return false;
    }
    // Asked before the move, because afterwards the host is this cabinet in either case. Shifting
    // an item between spots therefore sends no event to the pets.
    const bool fromElsewhere = sprite.GetInHost() != static_cast<Host*>(this);
    g_Oberon.MoveVrelToHost(sprite, *this, best);
    if (fromElsewhere) PushEventToAllKovi(1, &sprite, nullptr, nullptr);
    if (mDropSound) PlaySoundIndex(furniture::Pick(2) + 7, false, 100, 0, 0);
    PlaceInSpot(sprite, best);
    return true;
}

std::vector<Sprite_Cabn::Stock> Sprite_Cabn::StockFor(int kind, ERunMode mode, bool refill)
{
    // Mode 0 is cats, 1 dogs and 2 both. Kind 0 in mode 2 gives leftovers at spot 4, milk at 0 and
    // cheese at 2; a refill drops the leftovers. Kind 2 stocks nothing.
    const bool cat = mode == 0 || mode == 2, dog = mode == 1 || mode == 2;
    std::vector<Stock> stock;
    switch (kind) {
    case 0:
        if (!refill) stock.push_back({"Plate of Leftovers", 4});
        if (cat) {
            stock.push_back({"Milk Bottle", 0});
            stock.push_back({"Cheese", 2});
        }
        break;
    case 1:
        if (!refill) stock.push_back({"Flea Spray Bottle", 0});
        break;
    case 3:
        if (dog) stock.push_back({"Bone", 1});
        break;
    case 4:
        if (cat) stock.push_back({"Fish Treat Box", 2});
        if (dog) stock.push_back({"Chicken Treat Box", 1});
        break;
    default: break;
    }
    return stock;
}

void Sprite_Cabn::RealFillOnce(ERunMode mode, bool refill)
{
    // An item that could not be made is skipped. The forced layout afterwards places everything
    // again by its index in the host list.
    for (const Stock& item : StockFor(mKind, mode, refill))
        if (ToySprite* toy = InitFillToyz(item.name, 0, item.spot)) PlaceInSpot(*toy, item.spot);
    FixRects(true);
}

void Sprite_Cabn::Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e)
{
    if (!mFilmstrip || !mFilmstrip->IsLoaded() || !port) return;
    auto part = [&](const char* group) {
        const int frame = mFilmstrip->GetCommentIndex(group);
        if (frame < 0) return;
        XRect at = FrameRect(group);
        mFilmstrip->DrawFilmstripImage(short(frame), port, &at, clip, 253);
    };
    // Painted from back to front: body, inside, contents, then the open doors over them. A shut
    // cabinet stops after its doors, so its contents are not drawn.
    part("DoorA");
    if (!IsOpen()) {
        part("ShutA");
        return;
    }
    part("ToyzA");
    for (VrelSprite* s : GetHostSprites())
        if (s) {
            XRect at = s->GetDrawRect();
            s->Draw(clip, &at, port, e);
        }
    part("OpenA");
    (void)where;
}
