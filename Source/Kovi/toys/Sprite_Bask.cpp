/*
 * Makes a toy that holds other sprites in an opening, mInside, which FixRects derives from the
 * basket's own rectangle. Drops are judged against that opening, contents are pushed within it by
 * SetRects, and when the basket moves FixRects carries them along by the same distance. Draw
 * paints the basket, then the contents, then a separate rim frame over them. Inside another
 * sprite, such as the carrying case, the opening has no height.
 */
#include "Kovi/toys/Sprite_Bask.h"

#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/toys/FurnitureSupport.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"

#include <vector>

namespace {

// The opening of a basket standing in a scene, below its top edge.
constexpr int kOpeningTop = 55;
constexpr int kOpeningBottom = 95;
// How far contents stay from the side walls, above the bottom, and how far they may sink below it.
constexpr int kWallGap = 20;
constexpr int kSink = 10;

// The first frame of the group holding `frame`.
int GroupStart(const Kovi5Filmstrip& art, int frame)
{
    char name[256];
    for (int f = frame; f > 0; --f)
        if (art.GetComment(short(f), name, sizeof name)) return f;
    return 0;
}

} // namespace

Sprite_Bask::Sprite_Bask() = default;

void Sprite_Bask::InitToyHostStuff() { InitHost(eOpenAll, false, 0); }

EDrop Sprite_Bask::GetDropTest(const VrelSprite& dropped) const
{
    // Either the sprite's own point or the pointer may lie in the opening, so a toy held
    // off-centre can still be dropped in.
    bool over = mInside.Contains(const_cast<VrelSprite&>(dropped).GetDrawPoint());
    if (!over)
        if (const CShlGlobals* g = Get_ShlGlobals()) over = mInside.Contains(g->mCursorHistory[0]);
    // Outside the opening, or when the basket does not stand directly in an area, it has no say in
    // the drop. Over the opening it refuses what is not baskable.
    if (!over || !dynamic_cast<Area*>(GetInHost())) return eDropNo;
    return dropped.GetBaskable() && GetMoreRoom() ? eDropTake : eDropRefuse;
}

bool Sprite_Bask::MoveVrelInside(VrelSprite& sprite, VrelSprite* from)
{
    // A pet lies at the in-basket point its own states chose; only toys are kept off the walls.
    if (sprite.GetIsToyz()) SetRects(sprite, true);
    return ToySprite::MoveVrelInside(sprite, from);
}

void Sprite_Bask::AddVrelExtraCode(VrelSprite& sprite)
{
    ToySprite::AddVrelExtraCode(sprite);
    // The forced layout clamps the newcomer and refreshes the grab rectangles of the toys inside.
    FixRects(true);
}

void Sprite_Bask::RemVrelExtraCode(VrelSprite& sprite) { ToySprite::RemVrelExtraCode(sprite); }

void Sprite_Bask::SetRects(VrelSprite& content, bool clamp)
{
    // Later tests win over earlier ones. With an opening from 155 to 195, a toy 100 tall with its
    // top at 180 goes first to 175, then up to 105, so that its bottom ends at 205, kSink below
    // the opening, although its top now stands above it.
    XRect r = content.GetDrawRect();
    if (clamp) {
        if (r.left < mInside.left + kWallGap) r.Offset(mInside.left + kWallGap - r.left, 0);
        if (r.right > mInside.right - kWallGap) r.Offset(mInside.right - kWallGap - r.right, 0);
        if (r.top > mInside.bottom - kWallGap) r.Offset(0, mInside.bottom - kWallGap - r.top);
        if (r.top < mInside.top) r.Offset(0, mInside.top - r.top);
        if (r.bottom > mInside.bottom + kSink) r.Offset(0, mInside.bottom + kSink - r.bottom);
        if (r != content.GetDrawRect()) content.SetDrawRect(r);
    }
    XRect grab = r;
    grab.bottom = mInside.bottom;
    content.SetGrabRect(grab);
}

void Sprite_Bask::FixRects(bool force)
{
    const XPoint point = GetDrawRect().GetCenter();
    std::vector<VrelSprite*> contents;
    for (VrelSprite* s : GetHostSprites())
        if (s) contents.push_back(s);
    // The contents are shifted before the opening is recomputed, so they keep their place relative
    // to the basket. mPlaced blocks the shift on the first call, when mLastPoint holds no earlier
    // position.
    const bool moved = GetMoved();
    if (moved && mPlaced && point != mLastPoint)
        for (VrelSprite* s : contents) {
            XRect r = s->GetDrawRect();
            r.Offset(point.x - mLastPoint.x, point.y - mLastPoint.y);
            s->SetDrawRect(r);
        }
    mLastPoint = point;
    mPlaced = true;
    const bool laidOut = moved || force;
    if (laidOut) {
        SetMoved(false);
        mInside = GetDrawRect();
        // A basket whose top is at 100 gets an opening from 155 to 195.
        if (!dynamic_cast<VrelSprite*>(GetInHost())) {
            mInside.top = GetDrawRect().top + kOpeningTop;
            mInside.bottom = GetDrawRect().top + kOpeningBottom;
        } else {
            // In the carrying case the opening closes: nothing can be dropped in.
            mInside.bottom = mInside.top;
        }
    }
    for (VrelSprite* s : contents)
        if (s->GetIsToyz()) {
            SetRects(*s, laidOut);
            s->SetDirty(true);
        }
    if (dynamic_cast<Area*>(GetInHost())) {
        mRoom = GetDrawRect();
        mRoom.bottom = mInside.top;
    } else {
        mRoom = XRect();
    }
}

void Sprite_Bask::PutStuffInShelf()
{
    // The contents are copied first because moving a sprite out changes the host's list.
    std::vector<VrelSprite*> contents;
    for (VrelSprite* s : GetHostSprites())
        if (s) contents.push_back(s);
    Sprite_Case* box = Get_g_Case();
    for (VrelSprite* s : contents) {
        // What the case cannot take, or when there is no case, goes onto the stage, so nothing
        // stays behind in the basket.
        const bool kept = s->GetCaseable() && box && box->MoveVrelInside(*s, this);
        if (!kept) g_Oberon.MoveVrelToHere(*s, -1);
    }
}

void Sprite_Bask::RemInHostExtraCode(Host& host, const char* grabbed, const char* resting)
{
    Sprite_Case* box = Get_g_Case();
    // Applies only when the user pulls the basket out of the case: the old animation is dropped so
    // that TakeOutA starts at once and leads into the held swing.
    if (GetGrabbing() && box && &host == static_cast<Host*>(box) && mFilmstrip) {
        mFilmstrip->Reset(true);
        mFilmstrip->PushGroup("TakeOutA");
        mFilmstrip->PushGroup("GrabbedA");
    }
    ToySprite::RemInHostExtraCode(host, grabbed, resting);
}

void Sprite_Bask::RunUpdate()
{
    VrelSprite::RunUpdate();
    // A held basket keeps swinging.
    if (GetGrabbing() && mFilmstrip && furniture::PlayedOut(mFilmstrip)) {
        mFilmstrip->PushGroup("GrabbedA");
        mFilmstripChanged = true;
    }
    UpdateFilmstripAndRect();
}

void Sprite_Bask::Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e)
{
    ToySprite::Draw(clip, where, port, e);
    for (VrelSprite* s : GetHostSprites()) {
        if (!s) continue;
        XRect at = s->GetDrawRect();
        s->Draw(clip, &at, port, e);
    }
    if (!mFilmstrip || !mFilmstrip->IsLoaded() || !port) return;
    const int current = mFilmstrip->GetCurrentFrame();
    const int takeOut = mFilmstrip->GetCommentIndex("TakeOutA");
    const int start = GroupStart(*mFilmstrip, current);
    // Groups up to and including TakeOutA get no rim. For a later group of 6 frames starting at
    // 40, shown frame 42 has its rim at 48.
    if (takeOut < 0 || start <= takeOut) return;
    // The rim frame lies one group length after the shown frame.
    const int rim = current + mFilmstrip->GetCommentCount(short(start));
    if (rim >= mFilmstrip->GetNumFrames()) return;
    XRect at = GetDrawRect();
    XRect rimRect = mFilmstrip->GetBounds(short(rim));
    const XRect shown = mFilmstrip->GetBounds(short(current));
    // Both frames share the art's coordinates, so the shift that brings the shown frame to its
    // place on the stage also aligns the rim with it.
    rimRect.Offset(at.left - shown.left, at.top - shown.top);
    mFilmstrip->DrawFilmstripImage(short(rim), port, &rimRect, clip, 253);
}
