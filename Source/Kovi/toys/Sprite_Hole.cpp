/*
 * Keeps two ground sprites: a hole whose picture follows its depth, and a clump of earth that
 * flies a short arc. For the hole, Dig changes mDepth and ShowDepth turns it into a frame and a
 * rectangle; the same depth decides whether it is drawn and takes drops. For the earth, Fly sets
 * position, speed and mFlightLeft, and RunUpdate steps them until the count reaches zero, after
 * which Draw shows nothing. The Init methods must run before either is used.
 */
#include "Kovi/toys/Sprite_Hole.h"

#include "Engine/core/XApex.h"
#include "Engine/core/XMath.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/SafeFileName.h"
#include "Kovi/toys/Sprite_Foot.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Model/description/Zavev.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Earth falls back this much faster each frame of its flight.
constexpr double kEarthFall = 1.5;

} // namespace

void Sprite_Hole::InitHole(int16_t id, const XPoint& point, const char* name)
{
    LoadInfo info(id, name);
    info.loadType = kLoadTypeArea;
    InitVrelSprite(info, 0);
    SetAdjValue(eAdjToyz, kToyzHole);
    // Part of the ground, like the prints beside it.
    SetDepth(Sprite_Foot::kLayer);
    SetPhysical(false);
    SetSaveable(false);
    SetGrabable(false);
    mHoleType = name ? name : "";
    mPlace = point;
    if (IsSafeFileName(mHoleType)) {
        char path[256];
        std::snprintf(path, sizeof path, "\\Art\\Sprites\\Hole\\Hole_%s.spr", mHoleType.c_str());
        auto art = std::make_unique<Kovi5Filmstrip>(GetLibraryList());
        try {
            art->LoadFilmstrip(path);
        } catch (ErrorType) {
            platform::Trace(platform::kTraceWarning, "hole: no art %s", path);
            XApex::ClearError();
            art.reset();
        }
        const int first = art ? art->GetCommentIndex("HoleA") : -1;
        if (first >= 0) {
            mFirstFrame = first;
            // The length of the "HoleA" group sets how deep the hole can get, with at least one
            // step.
            mMostDepth = std::max(1, art->GetCommentCount(short(first)));
            SetFilmstrip(art.release());
        }
    }
    // With art the hole starts open at depth 1. Without it mMostDepth stays 0, so Dig can never
    // open it and drops are turned away.
    mDepth = mMostDepth > 0 ? 1 : 0;
    ShowDepth();
    g_Oberon.AddVrel(*this);
    // What lies buried is out of reach of clicks and updates.
    InitHost(eOpenShut, false, 0);
}

// Depth 1 is the group's first frame, so with mFirstFrame 4 a depth of 3 shows frame 6. A closed
// hole gets an empty rectangle at its place.
void Sprite_Hole::ShowDepth()
{
    Kovi5Filmstrip* art = GetFilmstrip();
    if (!art || mDepth <= 0) {
        SetDirty(true);
        SetDrawRect(XRect(mPlace.x, mPlace.y, mPlace.x, mPlace.y));
        return;
    }
    const short frame = short(mFirstFrame + mDepth - 1);
    art->JumpCut(frame);
    XRect rect = art->GetBounds(frame);
    rect.Offset(mPlace.x, mPlace.y);
    // The old picture is cleared too when the hole shrinks.
    SetDirty(true);
    SetDrawRect(rect);
}

void Sprite_Hole::Dig(bool dig)
{
    const int before = mDepth;
    // Digging at full depth or filling at 0 leaves the picture alone, but a dig at full depth
    // still brings up what is buried.
    mDepth = std::clamp(mDepth + (dig ? 1 : -1), 0, mMostDepth);
    if (mDepth != before) ShowDepth();
    if (!dig) return;
    // Digging brings up what was buried.
    Host* ground = GetInHost();
    if (!ground) return;
    // The contents go into a separate list first, because moving sprites out changes what the hole
    // holds during the loop.
    tlvector<VrelSprite*> buried;
    GetHostList(buried, Match(), 0);
    for (VrelSprite* sprite : buried) {
        if (!sprite) continue;
        g_Oberon.MoveVrelToHost(*sprite, *ground, -1);
        sprite->SetDrawPoint(mPlace);
    }
}

EDrop Sprite_Hole::GetDropTest(const VrelSprite& dropped) const
{
    if (mDepth <= 0 || !dropped.GetIsToyz()) return eDropNo;
    return GetDrawRect().Contains(const_cast<VrelSprite&>(dropped).GetDrawPoint()) ? eDropTake : eDropNo;
}

bool Sprite_Hole::MoveVrelInside(VrelSprite& sprite, VrelSprite* from)
{
    // A hole put inside itself would be its own container.
    if (&sprite == this) return false;
    return VrelSprite::MoveVrelInside(sprite, from);
}

void Sprite_Hole::Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e)
{
    if (mDepth > 0) VrelSprite::Draw(clip, where, port, e);
}

void Sprite_Dirt::InitDirt(int16_t id, const XPoint& point, const char* name)
{
    LoadInfo info(id, "Dirt");
    info.loadType = kLoadTypeArea;
    InitVrelSprite(info, 0);
    SetPhysical(false);
    SetSaveable(false);
    SetGrabable(false);
    mDirtType = name ? name : "";
    mPlace = point;
    try {
        InitToyLnzAndScp("Dirt", 0, "Dirt");
    } catch (ErrorType) {
        // Earth is a detail of a dig: without its body the dig shows none.
        platform::Trace(platform::kTraceWarning, "dirt: no body \\KviFiles\\Dirt\\Dirt.lnz");
        XApex::ClearError();
        // Both are cleared so that nothing of a half-loaded body remains; Draw checks mToyModel
        // and skips the clump.
        mZavev.reset();
        mToyModel = nullptr;
    }
    SetDrawPoint(point);
    g_Oberon.AddVrel(*this);
}

// Lift is subtracted because y grows downwards. Position and speed are doubles so that the half
// steps of kEarthFall add up instead of being rounded away each frame. The sprite is marked dirty
// before and after the move, to redraw both the old spot and the new one.
void Sprite_Dirt::Fly(XPoint from, int angle, int speed, int lift)
{
    XTPoint<int> v(0, 0);
    ProjectPoint(&v, angle, speed);
    mX = from.x, mY = from.y;
    mVX = v.x, mVY = v.y - lift;
    mFlightLeft = kFlightFrames;
    SetDirty(true);
    SetDrawPoint(from);
    SetDirty(true);
}

void Sprite_Dirt::DoDirtDigsAnimation(XPoint from, int angle) { Fly(from, angle, 5, 6); }

void Sprite_Dirt::DoDirtFillAnimation(XPoint to, int angle)
{
    // Thrown back from where a dig along the same direction lands, so it ends at `to`.
    XTPoint<int> back(0, 0);
    ProjectPoint(&back, angle, 5L * kFlightFrames);
    // Over 8 frames a lift of 6 with a fall of 1.5 adds up to -48 + 42 = -6, so a clump ends 6
    // above its start; the + 6 makes up for that. Sideways it covers 5 * 8 = 40, the distance of
    // `back`, and angle + 128 is half a turn, towards `to`.
    const XPoint from(to.x + back.x, to.y + back.y + 6);
    Fly(from, angle + 128, 5, 6);
}

void Sprite_Dirt::RunUpdate()
{
    if (mFlightLeft <= 0) return;
    // Position moves before the fall is added, so the first step uses the full lift; the
    // arithmetic in DoDirtFillAnimation counts on this order.
    mX += mVX, mY += mVY;
    mVY += kEarthFall;
    SetDirty(true);
    SetDrawPoint(XPoint(int(std::lround(mX)), int(std::lround(mY))));
    // The landing point becomes the new place on the last step, before the clump goes unseen.
    if (--mFlightLeft == 0) mPlace = GetDrawPoint();
    SetDirty(true);
    FixRects(false);
}

void Sprite_Dirt::Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e)
{
    if (mFlightLeft > 0 && mToyModel) ToySprite3D::Draw(clip, where, port, e);
}
