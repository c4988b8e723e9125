/*
 * Keeps two ledges in step with the stool's animation group. Entering an area creates them in a
 * screen corner, RunUpdate moves them onto the stool while "RestingA" plays and back to the corner
 * otherwise, and leaving the area destroys them. The stool owns the ledges while the area holds
 * pointers to them, so both sides are undone together in RemoveLedges.
 */
#include "Kovi/toys/Sprite_Stol.h"

#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"

#include <strings.h>

namespace {

constexpr int kInFront = 3, kNoRelation = -1;

// Where the ledges wait while the stool is not resting: nothing can land on a 1 x 1 corner.
XRect CornerRect()
{
    const CShlGlobals* g = Get_ShlGlobals();
    // Without the globals a 1024 x 768 screen is assumed, giving the corner 1023, 767 to 1024,
    // 768.
    const XRect s = g ? g->mScreenRect : XRect(0, 0, 1024, 768);
    return XRect(s.right - 1, s.bottom - 1, s.right, s.bottom);
}

} // namespace

Sprite_Stol::Sprite_Stol()
{
    mCaseable = true;
    mSaveable = true;
    mBaskable = false;
    mHoleable = false;
    mPresable = false;
    mGrabCurs = 5;
}

Sprite_Stol::~Sprite_Stol()
{
    // RemoveLedges nulls both pointers, so the deletes below then do nothing; they free the ledges
    // when the host is not an area.
    if (auto* area = dynamic_cast<Area*>(GetInHost())) RemoveLedges(*area);
    delete mTopLedge;
    delete mPetLedge;
}

void Sprite_Stol::AddInHostExtraCode(Host& host)
{
    ToySprite::AddInHostExtraCode(host);
    auto* area = dynamic_cast<Area*>(&host);
    if (!area) return;
    // A pair left from before is dropped first; the new pointers would otherwise overwrite it.
    RemoveLedges(*area);
    mTopLedge = new Ledge(CornerRect(), false, false);
    mPetLedge = new Ledge(CornerRect(), false, true);
    area->AddLedge(mTopLedge);
    area->AddLedge(mPetLedge);
    mLedgesPlaced = false;
}

void Sprite_Stol::RemInHostExtraCode(Host& host, const char* grabbed, const char* resting)
{
    ToySprite::RemInHostExtraCode(host, grabbed, resting);
    if (auto* area = dynamic_cast<Area*>(&host)) RemoveLedges(*area);
}

void Sprite_Stol::RemoveLedges(Area& area)
{
    for (Ledge** ledge : {&mTopLedge, &mPetLedge})
        if (*ledge) {
            // The area lets go of the ledge before it is deleted, so it is not left pointing at
            // freed memory.
            area.RemoveLedge(*ledge);
            delete *ledge;
            *ledge = nullptr;
        }
    mLedgesPlaced = false;
}

bool Sprite_Stol::OnMyLedges(const VrelSprite& s) const
{
    const Ledge* on = s.GetCurrentLedge();
    // The null test matters: a sprite on no ledge would otherwise match a stool whose ledges are
    // null.
    return on && (on == mTopLedge || on == mPetLedge);
}

void Sprite_Stol::RunUpdate()
{
    ToySprite::RunUpdate();
    const bool resting = mFilmstrip && strcasecmp(mFilmstrip->GetGroupEntered(), "RestingA") == 0;
    if (resting) {
        // Occupants of the pet ledge alone pin the stool down; things on the top ledge do not stop
        // it being picked up.
        const bool free = !mPetLedge || mPetLedge->GetOccupantCount() == 0;
        SetGrabable(free);
        SetCaseable(free);
        LinkSpritesOnLedges();
        if (mTopLedge) {
            const XRect top = GetLedgeRect(GetDrawRect());
            mTopLedge->SetBounds(top);
            // A top from x 100 to 200 gives a pet ledge from 115 to 185.
            if (mPetLedge)
                mPetLedge->SetBounds(XRect(top.left + kPetInset, top.top, top.right - kPetInset, top.bottom));
            mLedgesPlaced = true;
        }
        return;
    }
    for (Ledge* ledge : {mTopLedge, mPetLedge})
        if (ledge) ledge->SetBounds(CornerRect());
    if (mLedgesPlaced) {
        // Runs after the ledges have gone to the corner, so the physics no longer finds them under
        // the sprites. Clearing mLedgesPlaced makes this happen once per lift.
        DropSpritesOnLedges();
        mLedgesPlaced = false;
    }
}

void Sprite_Stol::LinkSpritesOnLedges()
{
    Area* here = g_Oberon.GetCurrentArea();
    if (!here) return;
    tlvector<VrelSprite*> all;
    here->GetHostList(all, Match(), kHostUpdating);
    for (VrelSprite* s : all) {
        if (!s || s == this) continue;
        if (OnMyLedges(*s)) {
            // Sprites already linked are skipped, so the held marker is not set again at each
            // update.
            if (s->GetTarget() != this) {
                s->SetTarget(this, kInFront);
                s->SetHeldMarker(true);
            }
        } else if (s->GetTarget() == this) {
            // A sprite that still targets the stool but has left its ledges is released here.
            s->SetTarget(nullptr, kNoRelation);
            s->SetHeldMarker(true);
        }
    }
}

void Sprite_Stol::DropSpritesOnLedges()
{
    Area* here = g_Oberon.GetCurrentArea();
    if (!here) return;
    tlvector<VrelSprite*> all;
    here->GetHostList(all, Match(), kHostUpdating);
    for (VrelSprite* s : all)
        if (s && s != this && OnMyLedges(*s)) s->DoDefaultPhysics(true);
}
