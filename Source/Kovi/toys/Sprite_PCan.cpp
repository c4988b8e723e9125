/*
 * Runs a paint can that holds one thing at a time, normally its brush, and shares its colour with
 * it. SetColor recolours the can and any brush inside, while RunClicksClicked offers the colours
 * in a popup menu that names the can as its target. What it holds picks the picture: the handlers
 * for grabbing, dropping and resting choose group "A" when empty and "B" when full. FixRects
 * derives mOpening from the draw rectangle, and the drop test and the placing of contents both
 * rely on it.
 */
#include "Kovi/toys/Sprite_PCan.h"

#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/ui/XMenu.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/toys/FurnitureSupport.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/Sprite_PBru.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"

namespace {

// How long the can shows it was used, in frames.
constexpr int kCanUsedFrames = 14;

} // namespace

Sprite_PCan::Sprite_PCan()
{
    mBaskable = mCaseable = mHoleable = mPresable = true;
    mSBoxable = mTBoxable = false;
    SetGrabCurs(5);
    mContainerValues[1] = Sprite_PBru::kToyzBrush;
}

Sprite_PCan::~Sprite_PCan()
{
    // A colour chosen after the can went reaches nobody.
    if (CShlGlobals* g = Get_ShlGlobals(); g && g->mPopupTarget == this) g->mPopupTarget = nullptr;
    paint::KeepColour(*this, mColour);
}

// Null entries can occur in the host list, so a list with entries may still count as empty.
bool Sprite_PCan::HoldsSomething() const
{
    for (VrelSprite* s : GetHostSprites())
        if (s) return true;
    return false;
}

void Sprite_PCan::SetColor(int colour)
{
    mColour = paint::ValidColour(colour);
    paint::Recolour(mFilmstrip, mAwayFilmstrip, mColour);
    SetDirty(true);
    // Only brushes take the colour; anything else in the can keeps its own.
    for (VrelSprite* s : GetHostSprites())
        if (s && s->GetAdjValue(eAdjToyz) == Sprite_PBru::kToyzBrush) s->SetColor(mColour);
}

// Paints at the draw point itself, with no tip offset, and blocks the next stroke for a fixed 14
// updates whether or not "UsedA" exists.
bool Sprite_PCan::Paint()
{
    if (!paint::PaintAt(*this, GetDrawPoint(), mColour)) return false;
    mUsed = kCanUsedFrames;
    if (GetGrabbing() && mFilmstrip && mFilmstrip->GetCommentIndex("UsedA") >= 0 && furniture::PlayedOut(mFilmstrip))
        mFilmstrip->PushGroup("UsedA");
    PlayFoleySound(8, -1);
    return true;
}

void Sprite_PCan::InitToyExtraCode(bool isNew, Host* host)
{
    ToySprite::InitToyExtraCode(isNew, host);
    SetColor(paint::ReadColour(*this));
}

void Sprite_PCan::InitToyHostStuff() { InitHost(eOpenClicks, false, 0); }

// Supplies the brush on a first fill only; a refill adds none. Null is passed as the source, so
// MoveVrelInside plays no sound for it.
void Sprite_PCan::RealFillOnce(ERunMode, bool refill)
{
    if (refill) return;
    Sprite_PBru* brush = MakeBrush();
    if (!brush) return;
    brush->InitToy(true, nullptr);
    MoveVrelInside(*brush, nullptr);
}

void Sprite_PCan::RunUpdate()
{
    // Unlike the brush, a held can does not paint from here; it paints only through SetUsed, and
    // mUsed spaces out the strokes.
    VrelSprite::RunUpdate();
    if (mUsed > 0) --mUsed;
    UpdateFilmstripAndRect();
}

void Sprite_PCan::SetUsed(VrelSprite* user)
{
    if (mUsed == 0) Paint();
    ToySprite::SetUsed(user);
}

// The contents share the can's fate in both directions: clearing the mark on the can clears it on
// them too.
void Sprite_PCan::SetShouldIBeDeleted(bool on)
{
    for (VrelSprite* s : GetHostSprites())
        if (s) s->SetShouldIBeDeleted(on);
    ToySprite::SetShouldIBeDeleted(on);
}

void Sprite_PCan::RunClicksClicked()
{
    CShlGlobals* g = Get_ShlGlobals();
    if (!g) return;
    // The previous popup menu is destroyed first, because its handle is about to be overwritten.
    if (g->mPopupMenu) XMenu::Destroy(g->mPopupMenu);
    g->mPopupMenu = XMenu::Create();
    XMenu* menu = XMenu::Find(g->mPopupMenu);
    if (!menu) return;
    for (int c = 0; c < Sprite_PBru::kColours; ++c) {
        XMenuItem item;
        // The id carries the colour: kMenuFirst + 3 stands for colour 3. The caption is a bare
        // space because the item is owner-drawn.
        item.id = kMenuFirst + c;
        item.caption = " ";
        item.ownerDrawn = true;
        menu->InsertItem(c, item);
    }
    const XRect r = GetDrawRect();
    g->mPopupPosition = XPoint(r.right - 3, (r.top + r.bottom) / 2);
    g->mOwnerDrawnPopup = false;
    // Set before the request is queued or run, so the target is already in place if the menu opens
    // at once.
    g->mPopupTarget = this;
    ShellRequest request;
    request.kind = eShlReqOwnerDrawnPopupMenu;
    request.menu = g->mPopupMenu;
    g_KoviApp.QueueOrRun(request);
}

// The caller's group name is ignored here, as in the drop and removal handlers below, because only
// the can knows whether it is full.
void Sprite_PCan::RunClicksGrabbed(const char*)
{
    ToySprite::RunClicksGrabbed(HoldsSomething() ? "GrabbedB" : "GrabbedA");
}

void Sprite_PCan::RunClicksDropped(const char*, const char*)
{
    const bool full = HoldsSomething();
    ToySprite::RunClicksDropped(full ? "DroppedB" : "DroppedA", full ? "RestingB" : "RestingA");
}

void Sprite_PCan::RemInHostExtraCode(Host& host, const char*, const char*)
{
    const bool full = HoldsSomething();
    ToySprite::RemInHostExtraCode(host, full ? "GrabbedB" : "GrabbedA", full ? "RestingB" : "RestingA");
}

bool Sprite_PCan::GetMoreRoom() const { return !HoldsSomething(); }

// Either the dropped sprite's draw point or the pointer may be over the opening. A drop that
// cannot go in is refused outright when the can stands directly in an area; inside another
// container the can just answers no.
EDrop Sprite_PCan::GetDropTest(const VrelSprite& dropped) const
{
    bool over = mOpening.Contains(const_cast<VrelSprite&>(dropped).GetDrawPoint());
    if (!over)
        if (const CShlGlobals* g = Get_ShlGlobals()) over = mOpening.Contains(g->mCursorHistory[0]);
    if (over && dropped.GetPCanable() && GetMoreRoom()) return eDropTake;
    return dynamic_cast<Area*>(GetInHost()) ? eDropRefuse : eDropNo;
}

// The newcomer is centred in the opening and can be grabbed only there, so its hidden part does
// not catch clicks.
bool Sprite_PCan::MoveVrelInside(VrelSprite& sprite, VrelSprite* from)
{
    sprite.SetDrawPoint(mOpening.GetCenter());
    sprite.SetGrabRect(mOpening);
    if (from) PlayFoleySound(5, -1);
    return Host::MoveVrelInside(sprite, from);
}

void Sprite_PCan::AddVrelExtraCode(VrelSprite& sprite)
{
    QueueGroups(false, "RestingB");
    UpdateFilmstripAndRect();
    ToySprite::AddVrelExtraCode(sprite);
}

void Sprite_PCan::RemVrelExtraCode(VrelSprite& sprite)
{
    // The can holds one thing at most, so a removal always leads to the empty picture.
    QueueGroups(false, "RestingA");
    UpdateFilmstripAndRect();
    PlayFoleySound(3, -1);
    ToySprite::RemVrelExtraCode(sprite);
}

void Sprite_PCan::FixRects(bool force)
{
    mOpening = GetDrawRect();
    // In the carrying case only the can's rim is open; in a basket or on the floor its whole mouth.
    Host* in = GetInHost();
    // The first check matters: with no host and no case both pointers would be null and compare
    // equal.
    const bool inCase = in && in == static_cast<Host*>(Get_g_Case());
    // With the top at 100 the opening ends at 115 in the case and at 130 elsewhere.
    mOpening.bottom = mOpening.top + (inCase ? 15 : 30);
    const bool place = GetMoved() || force;
    if (place) SetMoved(false);
    for (VrelSprite* s : GetHostSprites()) {
        if (!s) continue;
        if (place) s->SetDrawPoint(mOpening.GetCenter());
        // Refreshed on every call, because the opening's height changes with the host even when
        // the can has not been marked as moved.
        s->SetGrabRect(mOpening);
        SetDirty(s->GetDrawRect(), true);
    }
}

void Sprite_PCan::MoveAwayFrameTo(int frame, XRect& rect, XPoint& offset)
{
    // The away pictures pair the other way round: "AwayA" shows the can with its brush.
    const int first = mAwayFilmstrip ? mAwayFilmstrip->GetCommentIndex(HoldsSomething() ? "AwayA" : "AwayB") : -1;
    // Without away art or the wanted group, `rect` and `offset` are left as the caller set them.
    if (first < 0) return;
    MoreAwayFrameTo(short(first + frame), rect, offset);
}
