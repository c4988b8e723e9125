/*
 * Letting go of the bottle hands its mist a point and a sprayer; from then on the mist runs
 * through its own updates. Spray rearms the once-per-spray flag, RunUpdate watches the filmstrip
 * for the wetting frame and for the end of the animation, and Wet walks the current area and picks
 * an effect by the kind of sprite it meets. The mist exists once InitToyHostStuff has run; with no
 * mist, a drop is an ordinary toy drop.
 */
#include "Kovi/toys/Sprite_Spra.h"

#include "Engine/draw/Kovi5Filmstrip.h"
#include "Kovi/pet/EventToken.h"
#include "Kovi/pet/MouseSprite.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/FurnitureSupport.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/Sprite_Food.h"
#include "Kovi/toys/Sprite_Seed.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"

#include <algorithm>

namespace {

constexpr double kThrowSpeed = 30.0;
// The frame of the cloud at which it wets, and how far short of its right edge it reaches.
constexpr int kWetFrame = 2;
constexpr int kReachShort = 30;
// A pet behind the case shows less than this in both directions: hidden.
constexpr int kHiddenShowing = 50;
constexpr int kToyzBowl = 5, kToyzSeed = 31;
constexpr int kWateredFlag = 14, kGrowth = 17;
constexpr int kFlavourFlea = 23, kFlavourPlant = 6, kFlavourLid = 4;

// Edges that merely touch do not count: a rectangle ending at x 100 misses one starting at x 100.
bool Overlaps(const XRect& a, const XRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

Sprite_Spra::Sprite_Spra()
{
    mBaskable = mCaseable = mHoleable = mPresable = true;
    mSBoxable = mTBoxable = false;
    SetGrabCurs(5);
}

Sprite_Spra::~Sprite_Spra()
{
    if (Sprite_Mist* mist = mMist.get()) {
        mMist = nullptr;
        // The mist leaves the world before it is deleted, so the world is not left with a pointer
        // to a dead sprite.
        g_Oberon.RemVrel(*mist);
        delete mist;
    }
}

void Sprite_Spra::InitToyHostStuff()
{
    InitHost(eOpenShut, false, 0);
    Sprite_Mist* mist = MakeMist();
    if (!mist) return;
    mist->InitToy(true, nullptr);
    mist->SetOwner(this);
    mMist = mist;
}

void Sprite_Spra::RunClicksDropped(const char* group, const char* resting)
{
    ToySprite::RunClicksDropped(group, resting);
    if (!mMist) return;
    if (GetSpeed() >= kThrowSpeed) PlayFoleySound(1, -1);
    mMist->Spray(GetDrawPoint(), GetPreviousGrabber());
}

void Sprite_Spra::SetShouldIBeDeleted(bool on)
{
    if (mMist) mMist->SetShouldIBeDeleted(on);
    ToySprite::SetShouldIBeDeleted(on);
}

Sprite_Mist::Sprite_Mist()
{
    SetClipable(false);
    SetGrabable(false);
    SetPhysical(false);
    SetSaveable(false);
}

void Sprite_Mist::Spray(XPoint point, VrelSprite* sprayer)
{
    g_Oberon.MoveVrelToHere(*this, -1);
    if (mFilmstrip) {
        mFilmstrip->Reset(false);
        mFilmstrip->PushGroup("UsedA");
        // The group's bounds give the size and must be set before the draw point, or they would
        // replace the place chosen below.
        SetDrawRect(mFilmstrip->GetBounds("UsedA"));
    }
    SetDrawPoint(XPoint(point.x + mSprayX, point.y + mSprayY));
    mSprayer = sprayer;
    mWetted = false;
}

void Sprite_Mist::RunUpdate()
{
    // Skips ToySprite's update, which would run UpdateFilmstripAndRect a second time in the same
    // step.
    VrelSprite::RunUpdate();
    if (furniture::PlayedOut(mFilmstrip)) {
        mSprayer = nullptr;
        if (Area* crib = g_Oberon.GetArea("Crib"); crib && GetInHost() != static_cast<Host*>(crib))
            g_Oberon.MoveVrelToHost(*this, *crib, -1);
    }
    UpdateFilmstripAndRect();
    if (mFilmstrip && mFilmstrip->GetCurrentFrame() == kWetFrame && GetInHost() != nullptr &&
        GetInHost() == static_cast<Host*>(g_Oberon.GetCurrentArea()) && !mWetted) {
        // The wetting frame can last several updates, so the flag is set to keep Wet from running
        // again until the next Spray.
        mWetted = true;
        Wet();
    }
}

void Sprite_Mist::Wet()
{
    XRect spray = GetDrawRect();
    // The right part of the cloud wets nothing: a cloud from x 100 to 220 reaches 190.
    spray.right -= kReachShort;
    Area* area = g_Oberon.GetCurrentArea();
    if (!area) return;
    tlvector<VrelSprite*> all;
    area->GetHostList(all, Match(), kHostAll);
    // With no sprayer known, the cursor is named as the one who sprayed.
    VrelSprite* sprayer = mSprayer ? mSprayer.get() : VrelSprite::s_CursorSprite.get();
    Sprite_Case* box = Get_g_Case();
    for (VrelSprite* s : all) {
        if (!s || s == this) continue;
        const bool over = Overlaps(s->GetDrawRect(), spray);
        if (s->GetIsKovi()) {
            auto* pet = dynamic_cast<PetSprite*>(s);
            if (!pet) continue;
            bool hidden = false;
            if (box && pet->GetIsBehind(*box, true)) {
                XRect shown;
                shown.Intersect(pet->GetDrawRect(), box->GetDrawRect());
                // What sticks out past the case must be small both ways: a 120 x 100 pet covered
                // over 80 x 60 shows 40 and 40 and is hidden; covered over 60 x 60 it shows 60
                // across and gets wet.
                hidden = pet->GetDrawRect().Width() - shown.Width() < kHiddenShowing &&
                         pet->GetDrawRect().Height() - shown.Height() < kHiddenShowing;
            }
            pet->PushEvent(EventName(over && !hidden ? kWetEvent : kNearEvent), mOwner.get(), sprayer);
        } else if (s->GetIsMice()) {
            auto* mouse = dynamic_cast<MouseSprite*>(s);
            if (over && mouse && mouse->GetCurState() != 1) mouse->DetachSprites(-1, 666);
        } else if (over && s->GetIsToyz()) {
            // Changes the flag from 0 alone, so another value already there is kept.
            if (s->GetAdjValue(EAdj(kWateredFlag)) == 0) s->SetAdjValue(EAdj(kWateredFlag), 1);
            // Kind and flavour belong to the sprite that was hit, while the flea test reads the
            // mist's own flavour.
            const int kind = s->GetAdjValue(eAdjToyz), flavour = s->GetAdjValue(eAdjFlavor);
            const bool flea = GetAdjValue(eAdjFlavor) == kFlavourFlea;
            // Growth below 0 counts as 0 and stops at 100: -1 becomes 20, 90 becomes 100. Flavours
            // other than the plant are left alone.
            auto grow = [&] {
                if (flavour == kFlavourPlant)
                    s->SetAdjValue(EAdj(kGrowth), std::min(100, std::max(s->GetAdjValue(EAdj(kGrowth)), 0) + 20));
            };
            if (kind == kToyzBowl && flavour != kFlavourLid) {
                if (flea)
                    grow();
                else if (auto* bowl = dynamic_cast<Sprite_Bowl*>(s))
                    bowl->SetRush(3);
            } else if (kind == kToyzSeed) {
                if (flea)
                    grow();
                else if (auto* seed = dynamic_cast<Sprite_Seed*>(s))
                    seed->SetRush(3);
            }
        }
    }
}
