/*
 * Runs a carpet as a small state machine on mFloatState. A drop or a click only starts a group and
 * sets a waiting state; RunUpdate makes the next step once that group has played out, so the art
 * and the state stay together. A drop leads through UnrollTest to unrolled or back to rolled, a
 * click on an unrolled carpet leads to rolled, and a float ends in the unrolled state again.
 */
#include "Kovi/toys/Sprite_Crpt.h"

#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/toys/FurnitureSupport.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"

namespace {

constexpr int kStoredRolled = 1, kStoredUnrolled = 2;
// The scene's surfaces a carpet cannot lie flat across.
constexpr int kNoCarpetSurfaces[] = {13, 14};

// The comparisons are strict, so rectangles that merely share an edge do not meet: one ending at x
// 100 and one starting there are apart.
bool Meets(const XRect& a, const XRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

Sprite_Crpt::Sprite_Crpt()
{
    mPhysical = true;
    mCaseable = true;
    mSaveable = true;
    mGrabable = true;
    mBaskable = false;
    mHoleable = false;
    mPresable = false;
    mGrabCurs = 4;
}

Sprite_Crpt::~Sprite_Crpt()
{
    if (!furniture::MayTouchInstanceData(*this)) return;
    const std::string key = furniture::InstanceKey(*this, "rolled");
    const CShlGlobals* g = Get_ShlGlobals();
    // Only kRolled is stored as rolled; a carpet still in a waiting state counts as unrolled.
    if (g && g->mSavePets)
        furniture::WriteInt(key, mFloatState == kRolled ? kStoredRolled : kStoredUnrolled);
    else
        furniture::Delete(key);
}

void Sprite_Crpt::Push(const char* group)
{
    if (mFilmstrip) mFilmstrip->PushGroup(group);
}

void Sprite_Crpt::InitToyExtraCode(bool isNew, Host* host)
{
    ToySprite::InitToyExtraCode(isNew, host);
    int32_t stored = 0;
    furniture::ReadInt(furniture::InstanceKey(*this, "rolled"), stored);
    // Only a clear "unrolled" lays it flat; anything else it was saved as is rolled.
    if (stored == kStoredUnrolled) {
        SetDepth(kFlatDepth);
        SetHeldMarker(true);
        mFloatState = kUnrolled;
    } else {
        mFloatState = kRolled;
    }
}

void Sprite_Crpt::AddInHostExtraCode(Host& host)
{
    Sprite_Case* box = Get_g_Case();
    // Going into the case cancels a pending unroll and gives back the grabbing that a drop took
    // away.
    if (box && &host == static_cast<Host*>(box)) {
        SetGrabable(true);
        mFloatState = kRolled;
    }
    ToySprite::AddInHostExtraCode(host);
}

void Sprite_Crpt::RemInHostExtraCode(Host& host, const char* grabbed, const char* resting)
{
    ToySprite::RemInHostExtraCode(host, grabbed, mFloatState == kUnrolled ? "RestingB" : resting);
}

void Sprite_Crpt::RunClicks()
{
    // An unrolled carpet never reaches the base click handling; its click starts the rolling
    // instead.
    if (mFloatState != kUnrolled) {
        VrelSprite::RunClicks();
        return;
    }
    if (WasClicked()) {
        Push("Roll");
        mFloatState = kRolling;
    }
}

void Sprite_Crpt::RunClicksDropped(const char*, const char*)
{
    Push("DroppedA");
    mFloatState = kUnrollDue;
    // Grabbing stays off while the drop plays; a failed UnrollTest, the end of rolling up or the
    // case turns it on again.
    SetGrabable(false);
}

void Sprite_Crpt::RunUpdate()
{
    VrelSprite::RunUpdate();
    // A waiting state is acted on only when the filmstrip has finished, and each case leaves that
    // state, so its step happens once.
    if (furniture::PlayedOut(mFilmstrip)) {
        switch (mFloatState) {
        case kUnrollDue:
            UnrollTest();
            UpdateFilmstripAndRect();
            return;
        case kRolling:
            SetGrabable(true);
            SetDepth(0);
            SetHeldMarker(true);
            SetDirty(true);
            mFloatState = kRolled;
            UpdateFilmstripAndRect();
            return;
        case kFloatDue:
            Push("Float");
            mFloatState = kUnrolled;
            break;
        default: break;
        }
    }
    UpdateFilmstripAndRect();
}

void Sprite_Crpt::UnrollTest()
{
    auto* area = dynamic_cast<Area*>(GetInHost());
    XRect flat;
    bool room = area && mFilmstrip;
    if (room) {
        const int first = mFilmstrip->GetCommentIndex("Unroll");
        const int count = first < 0 ? 0 : mFilmstrip->GetCommentCount(short(first));
        const XRect draw = GetDrawRect();
        const XRect current = mFilmstrip->GetBounds(short(mFilmstrip->GetCurrentFrame()));
        // The last frame of Unroll shows the carpet fully flat: with the group starting at 20 and
        // 6 frames long, that is frame 25. It is then moved to where the carpet is drawn now.
        flat = mFilmstrip->GetBounds(short(first + count - 1));
        flat.Offset(draw.left - current.left, draw.top - current.top);
        room = first >= 0;
        // Only the two upper corners are tested against the surfaces.
        for (const XPoint corner : {XPoint(flat.left, flat.top), XPoint(flat.right, flat.top)})
            for (const int surface : kNoCarpetSurfaces)
                if (area->GetSurfaceAt(corner) == surface) room = false;
    }
    // Held by something other than a scene, or over a surface it cannot cover: it stays rolled.
    if (!room) {
        Push("RestingA");
        mFloatState = kRolled;
        SetGrabable(true);
        return;
    }
    Push("Unroll");
    mFloatState = kUnrolled;
    if (Area* here = g_Oberon.GetCurrentArea()) {
        tlvector<VrelSprite*> all;
        here->GetHostList(all, Match(), 0);
        for (VrelSprite* s : all)
            if (s && s != this && s->GetIsToyz() && Meets(s->GetDrawRect(), flat)) s->SetUsed(nullptr);
    }
    SetAdjValue(eAdjToyz, kToyzUnrolled);
    SetDepth(kFlatDepth);
    SetHeldMarker(true);
}

// Any other sprite meeting the carpet refuses the float, not just a toy. Success only sets the
// waiting state; RunUpdate pushes the Float group later.
bool Sprite_Crpt::DoFloatCarpet()
{
    if (mFloatState != kUnrolled) return false;
    if (Area* here = g_Oberon.GetCurrentArea()) {
        tlvector<VrelSprite*> all;
        here->GetHostList(all, Match(), 0);
        const XRect mine = GetDrawRect();
        for (VrelSprite* s : all)
            if (s && s != this && Meets(s->GetDrawRect(), mine)) return false;
    }
    mFloatState = kFloatDue;
    return true;
}
