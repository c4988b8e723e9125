/*
 * Flies a hard-thrown toy by its own rules instead of the normal physics. The physical flag is the
 * switch: RunClicksDropped turns it off to start a flight, RunUpdate moves the toy while it is
 * off, and landing turns it on again. StartPass runs when the toy has left the screen, uses up a
 * pass and places it for the next entry; the last one sets mReturning, after which the toy comes
 * down.
 */
#include "Kovi/toys/Sprite_Toss.h"

#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/toys/FurnitureSupport.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"

#include <algorithm>
#include <cmath>
#include <numbers>

Sprite_Toss::Sprite_Toss()
{
    mBaskable = true;
    mCaseable = true;
    mHoleable = true;
    mPresable = true;
}

void Sprite_Toss::SetFlyingLoop(bool first) { mFlyingGroup = first || furniture::Pick(4) != 0 ? "UsedB" : "UsedA"; }

int Sprite_Toss::PassesFor(double distance)
{
    // A move of 130 pixels gives 100 / 25 = 4, so 5 passes; from 205 pixels on the cap of 7 gives
    // 8.
    const int n = std::min(int(std::trunc(distance - 30)) / 25, 7);
    // A short last move would leave no pass at all, and the toy would never come down.
    return std::max(n + 1, 1);
}

void Sprite_Toss::RunClicksDropped(const char* group, const char* resting)
{
    if (GetSpeed() < kThrowSpeed) {
        ToySprite::RunClicksDropped(group, resting);
        // A flight turns both flags off, so a weak drop in mid-flight has to restore them.
        SetClipable(true);
        SetPhysical(true);
        return;
    }
    SetClipable(false);
    SetPhysical(false);
    mDrift = 0;
    double move = 0;
    if (const CShlGlobals* g = Get_ShlGlobals()) {
        // The throw is measured between the two newest cursor positions; without the globals it
        // counts as 0 and gives one pass.
        const XPoint now = g->mCursorHistory[0], before = g->mCursorHistory[1];
        move = std::hypot(double(now.x - before.x), double(now.y - before.y));
    }
    mPasses = PassesFor(move);
    mPause = 0;
    mClimb = 0;
    mPassFrames = 0;
    mReturning = false;
    // Each pass left adds 2: 8 passes start at 36, the last flies at 20.
    SetSpeed(20.0 + 2 * mPasses);
    SetFlyingLoop(true);
    if (mFilmstrip) {
        mFilmstrip->Reset(false);
        mFilmstrip->PushGroup(mFlyingGroup.c_str());
    }
    PushEventToAllKovi(5, this, GetGrabbing() ? GetGrabbing() : GetPreviousGrabber(), nullptr);
}

void Sprite_Toss::RunUpdate()
{
    VrelSprite::RunUpdate();
    if (GetPhysical()) {
        UpdateFilmstripAndRect();
        return;
    }
    // While the pause runs the toy waits off stage, and the flight steps below are skipped.
    if (mPause > 0) {
        --mPause;
        UpdateFilmstripAndRect();
        return;
    }
    mClimb = std::max(mReturning ? mClimb - 1 : mClimb + 1, 0);
    SetSpeed(20.0 + 2 * mPasses);
    SmoothPolarOffset(GetSpeed(), GetAngle());

    // Y grows downwards, so a returning toy may drift down but not up.
    const int lo = mReturning ? 0 : -5;
    mDrift = std::clamp(mDrift + furniture::Pick(3) - 1, lo, 5);
    const XPoint p = GetDrawPoint();
    SetDrawPoint(XPoint(p.x, p.y + mDrift));

    if (furniture::PlayedOut(mFilmstrip)) {
        // Landing waits for the end of a loop with the climb back at 0; until then the flying
        // group is queued again.
        if (mReturning && mClimb == 0) {
            if (mFilmstrip) {
                mFilmstrip->PushGroup("DroppedA");
                mFilmstrip->PushGroup("RestingA");
            }
            SetClipable(true);
            SetPhysical(true);
            SetSpeed(kThrowSpeed);
            PlayFoleySound(1, -1);
        } else if (mFilmstrip) {
            mFilmstrip->PushGroup(mFlyingGroup.c_str());
        }
    }

    if (mPassFrames++ == 0) {
        PlayFoleySound(6, -1);
        PushEventToAllKovi(5, this, s_CursorSprite.get(), nullptr);
    }

    // A returning toy is exempt, or drifting out of view would start another pass.
    if (!mReturning && !GetPhysical()) {
        const CShlGlobals* g = Get_ShlGlobals();
        const XRect s = g ? g->mScreenRect : XRect(0, 0, 1024, 768);
        const XRect r = GetDrawRect();
        if (r.left >= s.right || r.top >= s.bottom || r.right <= s.left || r.bottom <= s.top) StartPass();
    }
    UpdateFilmstripAndRect();
}

void Sprite_Toss::StartPass()
{
    const double pi = std::numbers::pi;
    const CShlGlobals* g = Get_ShlGlobals();
    const XRect s = g ? g->mScreenRect : XRect(0, 0, 1024, 768);
    SetFlyingLoop(false);
    const int q = (s.bottom - s.top) / 4;
    // On a screen 768 high q is 192: the height shifts by up to 192 either way and is kept between
    // 192 and 576.
    int y = GetDrawPoint().y + furniture::Pick(2 * q) - q;
    y = std::clamp(y, q, 3 * q);
    const int halfW = GetDrawRect().Width() / 2;
    int x;
    double angle = GetAngle();
    // A toy heading right re-enters from beyond the right edge heading left, and the other way
    // round.
    if (angle > -pi / 2 && angle < pi / 2) {
        x = s.right + halfW + 2;
        angle = pi;
    } else {
        x = s.left - halfW - 2;
        angle = 0;
    }
    while (angle > pi) angle -= 2 * pi;
    while (angle < -pi) angle += 2 * pi;
    SetAngle(angle);
    mDrift = -mDrift;
    --mPasses;
    if (mPasses <= 0) {
        mPasses = 0;
        // Sets how many updates the descent lasts at least: a climb of 40 gives 10 to 29.
        mClimb = mClimb <= 10 ? 10 : furniture::Pick(mClimb / 2) + mClimb / 4;
        mReturning = true;
        const Area* area = dynamic_cast<const Area*>(GetInHost());
        if (!area) area = g_Oberon.GetCurrentArea();
        if (area) {
            const int horizon = area->GetHorizonAt(XPoint(x, y));
            // An entry above the horizon is moved 100 to 199 pixels below it, so that the toy
            // comes down on the floor.
            if (y < horizon) y = horizon + 100 + furniture::Pick(100);
        }
    } else {
        mClimb = 0;
    }
    mPause = kOffStageFrames;
    mPassFrames = 0;
    SetDrawPoint(XPoint(x, y));
}
