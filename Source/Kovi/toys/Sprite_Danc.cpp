/*
 * Drives a sprite that carries a second sprite on a cord, with the second one's motion simulated
 * here rather than in its own class. InitToyHostStuff makes the pom-pom and places it inside the
 * dancer; from then on each RunUpdate calls Swing, which turns grabs, throws and a spring into the
 * shared position, magnitude and direction. Draw reads that same position for the end of the cord.
 * Code that uses mPPom allows for null, since the factory may return none.
 */
#include "Kovi/toys/Sprite_Danc.h"

#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/toys/FurnitureSupport.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/Oberon.h"
#include "Platform/WindowMessages.h"
#include "Platform/WindowSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// The case is cast to its Host base first, so that both pointers name the same subobject and can
// be compared by address. With no case the answer is false.
bool IsCaseHost(const Host& host)
{
    const Sprite_Case* box = Get_g_Case();
    return box && &host == static_cast<const Host*>(box);
}

} // namespace

Sprite_PPom::Sprite_PPom() { mClipable = false; }

void Sprite_PPom::RunClicksGrabbed() { PlayFoleySound(0, -1); }

void Sprite_PPom::RunClicksDropped() { PlayFoleySound(1, -1); }

void Sprite_PPom::SetUsed(VrelSprite*) { mUsed = true; }

void Sprite_PPom::InitToyExtraCode(bool isNew, Host* host) { ToySprite::InitToyExtraCode(isNew, host); }

void Sprite_PPom::RunUpdate()
{
    VrelSprite::RunUpdate();
    // Swing calls SetUsed on each step that moves the pom-pom, so "UsedA" is queued again only
    // when the last run has played out, and stops being queued once the motion ends.
    if (mUsed && furniture::PlayedOut(mFilmstrip)) {
        if (mFilmstrip) mFilmstrip->PushGroup("UsedA");
        if (furniture::Pick(5) == 0) PlayFoleySound(1, -1);
        mUsed = false;
    }
    UpdateFilmstripAndRect();
}

Sprite_Danc::Sprite_Danc() : mDirection(-kPi / 2), mPhase(0)
{
    mBaskable = true;
    mCaseable = true;
    mHoleable = true;
    mPresable = true;
    mGrabCurs = 5;
}

void Sprite_Danc::InitToyExtraCode(bool isNew, Host* host) { ToySprite::InitToyExtraCode(isNew, host); }

void Sprite_Danc::InitToyHostStuff()
{
    InitHost(eOpenAll, false, 0);
    // Until this is set SetHostModeFor returns at once, so no open mode is changed before InitHost
    // has run.
    mHostReady = true;
    mPPom = MakePPom();
    if (!mPPom) return;
    if (auto* toy = dynamic_cast<ToySprite*>(mPPom)) toy->InitToy(true, nullptr);
    MoveVrelInside(*mPPom, nullptr);
}

void Sprite_Danc::SetShouldIBeDeleted(bool on)
{
    // The mark is passed on so that the pom-pom does not outstay its dancer.
    if (mPPom) mPPom->SetShouldIBeDeleted(on);
    ToySprite::SetShouldIBeDeleted(on);
}

void Sprite_Danc::RunClicksGrabbed(const char* group)
{
    ToySprite::RunClicksGrabbed(group);
    PushEventToAllKovi(2, mPPom, GetGrabbing(), nullptr);
}

void Sprite_Danc::RunClicksDropped(const char* group, const char* resting)
{
    ToySprite::RunClicksDropped(group, resting);
    // The drop may already have cleared the current grabber, so the previous one stands in for it.
    // A speed of 29.9 then sends event 3, and 30 sends event 5.
    VrelSprite* grabber = GetGrabbing() ? GetGrabbing() : GetPreviousGrabber();
    PushEventToAllKovi(GetSpeed() < 30.0 ? 3 : 5, mPPom, grabber, nullptr);
}

void Sprite_Danc::SetHostModeFor(EOpen mode)
{
    // Leaving early on an unchanged mode keeps the dialog message to real changes.
    if (!mHostReady || GetOpenMode() == mode) return;
    SetOpenMode(mode);
    const CDlgGlobals* dlg = Get_DlgGlobals();
    if (dlg && dlg->mPhotoDialog)
        if (platform::WindowSystem* windows = platform::Windows())
            windows->PostMessage(dlg->mPhotoDialog, platform::kMsgPrivateFirst, WarnErr::kDefaultStyle, 0);
}

void Sprite_Danc::AddInHostExtraCode(Host& host)
{
    ToySprite::AddInHostExtraCode(host);
    if (GetGrabbing() && IsCaseHost(host)) PushEventToAllKovi(1, mPPom, GetGrabbing(), nullptr);
    // Any mode of the host other than fully open counts as shut for the dancer.
    SetHostModeFor(host.GetOpenMode() == eOpenAll ? eOpenAll : eOpenShut);
}

void Sprite_Danc::RemInHostExtraCode(Host& host, const char* grabbed, const char* resting)
{
    ToySprite::RemInHostExtraCode(host, grabbed, resting);
    if (dynamic_cast<VrelSprite*>(&host)) {
        if (GetGrabbing() && IsCaseHost(host)) PushEventToAllKovi(0, mPPom, nullptr, nullptr);
        if (host.GetOpenMode() != eOpenAll && mPPom) {
            const XPoint p = GetDrawPoint();
            // Position and draw point are set together because Swing works from mPos and would
            // otherwise pull the sprite back to its old place. A draw point of (200, 300) puts
            // both at (200, 210).
            mPos = {double(p.x), double(p.y - kAnchorHeight)};
            mPPom->SetDrawPoint(XPoint(p.x, p.y - kAnchorHeight));
        }
    }
    SetHostModeFor(eOpenAll);
}

Sprite_Danc::Vec Sprite_Danc::GetAnchor()
{
    const XPoint p = GetDrawPoint();
    return {double(p.x), double(p.y - kAnchorHeight)};
}

// Takes the length of the vector (120 cos, 40 sin): 120 at angle 0, 40 straight up or down, and
// about 89.4 at 45 degrees.
double Sprite_Danc::Reach(double alpha)
{
    const double a = 120 * std::cos(alpha), b = 40 * std::sin(alpha);
    return std::sqrt(a * a + b * b);
}

void Sprite_Danc::RunUpdate()
{
    VrelSprite::RunUpdate();
    if (mPPom) Swing(*mPPom);
    UpdateFilmstripAndRect();
}

void Sprite_Danc::Swing(VrelSprite& pom)
{
    // The starting phase is drawn on the first swing, not when a scene stocks the dancer: a scene that fills
    // itself unseen would otherwise shift every later random choice of a seeded run.
    if (!mPhaseDrawn) SetPhase(furniture::Pick(20));
    const bool held = pom.GetGrabbing() != nullptr;
    if (held) {
        // The phase advances only while the pom-pom is held, one turn in about 30 steps. The wrap
        // is a loop because SetPhase stores any value, even several turns' worth.
        mPhase += 0.21;
        while (mPhase > kPi) mPhase -= 2 * kPi;
    }
    Vec a = GetAnchor();
    mTarget = {a.x + 60 * std::cos(mPhase), a.y + 10 * std::sin(mPhase)};
    // In the hand the sprite's own place rules, and old momentum is dropped so that it cannot
    // return on release.
    if (held) {
        const XPoint p = pom.GetDrawPoint();
        mPos = {double(p.x), double(p.y)};
        mDirection = 0;
        mMagnitude = 0;
    }
    // A throw replaces the stored velocity; this must come before the move below, which uses it.
    if (pom.GetDropped()) {
        mMagnitude = pom.GetSpeed();
        mDirection = pom.GetAngle();
    }
    mPos.x += mMagnitude * std::cos(mDirection);
    mPos.y += mMagnitude * std::sin(mDirection);

    const double dx = mPos.x - a.x, dy = mPos.y - a.y;
    const double alpha = dx == 0 && dy == 0 ? 0 : std::atan2(dy, dx);
    const double reach = Reach(alpha);
    const double distance = std::hypot(dx, dy);
    if (distance > reach) {
        if (held) {
            // Pulled too far: the dancer follows the pom-pom, and whoever carried it lets go.
            const double excess = distance - reach;
            AddVelocity(excess, alpha);
            const XPoint p = GetDrawPoint();
            SetDrawPoint(XPoint(p.x + int(std::lround(excess * std::cos(alpha))),
                                p.y + int(std::lround(excess * std::sin(alpha)))));
            // The user's cursor keeps its hold on the dancer; only another carrier loses it.
            if (VrelSprite* carrier = GetGrabbing(); carrier && carrier != s_CursorSprite.get())
                SetGrabbing(nullptr, carrier);
            // The dancer has just moved, so the anchor is read again before the pom-pom is clamped
            // to it.
            a = GetAnchor();
        }
        mMagnitude *= 0.75;
        mPos = {a.x + reach * std::cos(alpha), a.y + reach * std::sin(alpha)};
    }

    // The spring adds a third of the gap to the target. From rest, a gap of 30 pixels gives 10,
    // damped to 9 for the next step.
    const double vx = mMagnitude * std::cos(mDirection) + (mTarget.x - mPos.x) / 3;
    const double vy = mMagnitude * std::sin(mDirection) + (mTarget.y - mPos.y) / 3;
    mMagnitude = std::hypot(vx, vy) * kDamping;
    mDirection = vx == 0 && vy == 0 ? 0 : std::atan2(vy, vx);

    // Below this threshold the motion ends instead of creeping on: from rest, a gap under about
    // 0.83 pixels is not enough to start it again.
    if (mMagnitude >= kRestMagnitude) {
        pom.SetDrawPoint(XPoint(int(mPos.x), int(mPos.y)));
        pom.SetUsed(nullptr);
        SetDirty(true);
    } else {
        mMagnitude = 0;
    }
    // The union takes in the space between the two sprites, where the cord runs, as well as the
    // sprites themselves.
    XRect both = GetDrawRect();
    both.Union(pom.GetDrawRect());
    SetDirty(both, false);
}

void Sprite_Danc::Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e)
{
    VrelSprite::Draw(clip, where, port, e);
    if (!mPPom || !port) return;
    const XRect r = where ? *where : GetDrawRect();
    XPoint from((r.left + r.right) / 2 + mCordOffset.x, (r.top + r.bottom) / 2 + mCordOffset.y);
    const XPoint to(int(mPos.x), int(mPos.y));
    // Level ends are set one pixel apart, so one of them is the lower for the test below.
    if (from.y == to.y) ++from.y;
    // Always from the lower end to the higher one.
    if (from.y > to.y)
        port->XDrawCurveHack(from, to, kCordColour);
    else
        port->XDrawCurveHack(to, from, kCordColour);
    mPPom->DrawStacked(port, eStackDrawPlain);
}
