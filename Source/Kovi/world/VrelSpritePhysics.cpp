// Stage objects nobody holds: falling, bouncing, rolling to rest, riding ledges, the perspective fall onto what
// stands behind, and lost sprites thrown back into view. Motion is polar with sub-pixel remainders.
#include "Engine/files/CDataFile.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/VrelSprite.h"
#include "Platform/Random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
// The fastest any sprite moves, however it was thrown or pushed.
constexpr double kMaxSpeed = 200.0;
// The friction a sprite without its own Friction adjective has; it must slow down, never speed up.
constexpr int kDefaultFriction = 5;
constexpr int kFloorStandOff = 35;
constexpr int kWallMargin = 100;

int RawRandom() { return platform::GlobalRandom().Next(); }

double Normalised(double angle)
{
    if (!std::isfinite(angle)) return 0;
    while (angle > kPi) angle -= 2 * kPi;
    while (angle < -kPi) angle += 2 * kPi;
    return angle;
}

int Trunc(double v) { return static_cast<int>(std::trunc(v)); }

// The "gravity" setting is read at most once a frame: every sprite of the frame falls alike.
int GravitySetting()
{
    static uint32_t frame = UINT32_MAX;
    static int32_t value = 100;
    const CShlGlobals* g = Get_ShlGlobals();
    const uint32_t now = g ? g->mFrameCount : 0;
    if (now != frame) {
        frame = now;
        value = 100;
        int32_t stored = 100;
        if (g_DataFile.GetInstData("gravity", &stored, sizeof stored, CDataFile::kTypeBinary, true)) value = stored;
    }
    return value;
}

// Reverses the components that point out of `walls`; answers how many were reversed.
int ReflectOffWalls(const XRect& r, const XRect& walls, double angle, double& vx, double& vy)
{
    int reversals = 0;
    if (r.left < walls.left && std::fabs(angle) >= kPi / 2) vx = -vx, ++reversals;
    if (r.right > walls.right && angle >= -kPi / 2 && angle < kPi / 2) vx = -vx, ++reversals;
    if (r.top < walls.top && angle >= -kPi && angle <= 0) vy = -vy, ++reversals;
    if (r.bottom > walls.bottom && angle >= 0 && angle <= kPi) vy = -vy, ++reversals;
    return reversals;
}

// A range whose low end is not below its high end becomes a narrow one about its middle; then a draw in it.
int DrawInRange(int low, int high)
{
    if (low >= high) {
        const int d = (low - high + 2) / 2;
        low -= d;
        high += d;
    }
    return low + platform::GameDraw() % (high - low);
}

} // namespace

double VrelSprite::GetFrictionFactor() const
{
    int friction = GetAdjValue(eAdjFriction);
    if (friction == -1) friction = kDefaultFriction;
    return std::min(1.0, (100 - friction) * 0.01);
}

XTPoint<double> VrelSprite::GetVelocity() { return {mSpeed * std::cos(mAngle), mSpeed * std::sin(mAngle)}; }

XTPoint<double> VrelSprite::SetVelocity(double speed, double angle)
{
    mSpeed = speed;
    mAngle = angle;
    mRemainderX = mRemainderY = 0;
    return GetVelocity();
}

XTPoint<double> VrelSprite::SetVelocity(XTPoint<double> v)
{
    mSpeed = std::hypot(v.x, v.y);
    mAngle = v.x == 0 && v.y == 0 ? 0.0 : std::atan2(v.y, v.x);
    mRemainderX = mRemainderY = 0;
    return v;
}

XTPoint<int> VrelSprite::SetVelocity(XTPoint<int> v)
{
    SetVelocity(XTPoint<double>(v.x, v.y));
    return v;
}

XTPoint<double> VrelSprite::AddVelocity(double speed, double angle)
{
    return AddVelocity(XTPoint<double>(speed * std::cos(angle), speed * std::sin(angle)));
}

XTPoint<double> VrelSprite::AddVelocity(XTPoint<double> v) { return SetVelocity(GetVelocity() + v); }

void VrelSprite::DoPhysics()
{
    if (Area* area = g_Oberon.GetCurrentArea()) area->DoPhysics(this);
}

void VrelSprite::SpurtFromShelf(int speed, int angle)
{
    mSpeed = speed;
    mAngle = angle;
    DoDefaultPhysics(true);
}

void VrelSprite::SmoothPolarOffset(double distance, double angle)
{
    const XPoint p = GetDrawPoint();
    const double tx = p.x + distance * std::cos(angle), ty = p.y + distance * std::sin(angle);
    int ix = Trunc(tx), iy = Trunc(ty);
    mRemainderX += tx - ix;
    mRemainderY += ty - iy;
    const int cx = Trunc(mRemainderX), cy = Trunc(mRemainderY);
    ix += cx;
    iy += cy;
    mRemainderX -= cx;
    mRemainderY -= cy;
    const XRect grab = mGrabRect;
    const XPoint moved = SetDrawPoint(XPoint(ix, iy));
    if (!grab.IsEmpty()) {
        XRect shifted = grab;
        shifted.Offset(moved.x - p.x, moved.y - p.y);
        SetGrabRect(shifted);
    }
}

// Moves r by the truncated velocity and carries the fractions, a whole pixel at a time.
void VrelSprite::MoveWithRemainders(XRect& r)
{
    const double vx = mSpeed * std::cos(mAngle), vy = mSpeed * std::sin(mAngle);
    int dx = Trunc(vx), dy = Trunc(vy);
    mRemainderX += vx - dx;
    mRemainderY += vy - dy;
    if (mRemainderX >= 1) dx += 1, mRemainderX -= 1;
    if (mRemainderX <= -1) dx -= 1, mRemainderX += 1;
    if (mRemainderY >= 1) dy += 1, mRemainderY -= 1;
    if (mRemainderY <= -1) dy -= 1, mRemainderY += 1;
    r.Offset(dx, dy);
}

void VrelSprite::Do2DPhysics()
{
    XRect r = GetDrawRect();
    const XRect before = r;
    const CShlGlobals* g = Get_ShlGlobals();
    const XRect bounds = g ? g->mShlRect : XRect();
    if (GetDropped()) mRemainderX = mRemainderY = 0;
    mAngle = Normalised(mAngle);
    double vx = mSpeed * std::cos(mAngle), vy = mSpeed * std::sin(mAngle);
    const int reversals = ReflectOffWalls(r, bounds, mAngle, vx, vy);
    if (mSpeed > 0)
        for (int i = 0; i < reversals; ++i) PlayFoleySound(4, -1);
    mAngle = Normalised(std::atan2(vy, vx));
    mSpeed = std::min(kMaxSpeed, std::hypot(vx, vy) * GetFrictionFactor());
    if (mSpeed < 1.0) mSpeed = 0;
    MoveWithRemainders(r);
    if (r != before) SetDrawRect(r);
}

bool VrelSprite::IsLevitatingOverCase(const XRect& r) const
{
    if (static_cast<const VrelSprite*>(Get_g_Case()) == this) return false;
    const XRect d = GetDrawRect();
    return r.Intersects(d) && r.bottom > d.bottom + 10;
}

int VrelSprite::GetAddH() const
{
    if (mPhysicsState != 0 && mPhysicsState != 3) return 0;
    Area* area = g_Oberon.GetCurrentArea();
    if (!area) return 0;
    const XRect d = GetDrawRect();
    return std::max(0, area->GetLowestHorizonAt(d.left, d.right) - mPhysicsRect.bottom);
}

// The union of the resting sprites this one stands in front of and overlaps; empty when there are none.
XRect VrelSprite::GatherRestingRect(const Area& area, const XRect& r) const
{
    XRect u;
    const VrelSprite* carryingCase = Get_g_Case();
    const auto isType45 = [](const VrelSprite& s) {
        const int type = s.GetAdjValue(eAdjType);
        return type == 4 || type == 5;
    };
    if (isType45(*this) && this != carryingCase && mSpeed > 0) return u;
    bool any = false;
    for (VrelSprite* other : area.GetHostSprites()) {
        if (!other || other == this || other == s_CursorSprite.get() || other == s_UserGrab.get()) continue;
        if (isType45(*other) && other != carryingCase) continue;
        if (other->mSpeed >= 1.0) continue;
        // The depth test needs a type check, far dearer than the rest: it goes last.
        const XRect lr = other->GetLevitateRect();
        if (lr.IsEmpty() || !lr.Intersects(r) || !GetIsBefore(*other, false)) continue;
        if (any)
            u.Union(lr);
        else
            u = lr, any = true;
    }
    return u;
}

// Where the physics rectangle of a fall at this depth lies for the drawn rectangle r.
XRect VrelSprite::InverseProjection(const XRect& r, const XRect& bounds) const
{
    const double k = 0.006 * mFallDepth;
    const int centre = Trunc(((r.left + r.right) / 2 + k * ((bounds.left + bounds.right) / 2)) / (1 + k));
    const int lift = Trunc(2.7 * mFallDepth);
    XRect p = r;
    p.Offset(centre - (r.left + r.right) / 2, -lift);
    return p;
}

XRect VrelSprite::Projection(const XRect& bounds) const
{
    const int depth = Trunc(mFallDepth);
    const int o = ((mPhysicsRect.left + mPhysicsRect.right) / 2 - (bounds.left + bounds.right) / 2) * depth / 450;
    XRect r = mPhysicsRect;
    r.Offset(Trunc(2.7 * o), Trunc(2.7 * mFallDepth));
    return r;
}

void VrelSprite::ScaleHorizontalSpeed(double factor)
{
    const double vx = mSpeed * std::cos(mAngle) * factor, vy = mSpeed * std::sin(mAngle);
    mSpeed = std::hypot(vx, vy);
    mAngle = vx == 0 && vy == 0 ? 0.0 : std::atan2(vy, vx);
}

void VrelSprite::StandOnLedge(Ledge& ledge)
{
    mCurrentLedge = &ledge;
    mLedgeRect = ledge.GetBounds();
    mPhysicsState = 2;
}

void VrelSprite::DoDefaultPhysics(bool restart)
{
    for (int pass = 0; pass < 2; ++pass) {
        if (!DefaultPhysicsPass(restart)) return;
        restart = true;
    }
}

bool VrelSprite::DefaultPhysicsPass(bool restart)
{
    Area* area = g_Oberon.GetCurrentArea();
    const CShlGlobals* g = Get_ShlGlobals();
    XRect r = GetDrawRect();
    const XRect before = r;
    const XRect bounds = g ? g->mShlRect : XRect();
    const VrelSprite* carryingCase = Get_g_Case();
    const bool isCase = carryingCase == this;
    const double f = GetFrictionFactor();
    int floor = (area ? area->GetLowestHorizonAt(r.left, r.right) : 0) + GetAdjValue(eAdjThickness);
    XRect walls = bounds;
    walls.left -= kWallMargin, walls.top -= kWallMargin, walls.right += kWallMargin, walls.bottom += kWallMargin;

    // Ledge riding: a moved ledge carries the sprite unless it was jerked; a resized one may drop it.
    if (Ledge* ledge = mCurrentLedge; ledge && ledge->GetBounds() != mLedgeRect) {
        const XRect now = ledge->GetBounds();
        if (now.Width() == mLedgeRect.Width() && now.Height() == mLedgeRect.Height()) {
            const XPoint* h = g ? g->mCursorHistory : nullptr;
            const XPoint older = h ? XPoint(h[2].x - h[3].x, h[2].y - h[3].y) : XPoint();
            const XPoint recent = h ? XPoint(h[0].x - h[1].x, h[0].y - h[1].y) : XPoint();
            if (std::hypot(double(recent.x - older.x), double(recent.y - older.y)) >= 20.0) {
                mCurrentLedge = nullptr;
                mLedgeRect = XRect();
                mPhysicsState = 0;
                mSpeed = std::hypot(double(older.x), double(older.y)) * 0.6 + (RawRandom() % 2000) * 0.001;
                const double angle = older.x == 0 && older.y == 0 ? 0.0 : std::atan2(double(older.y), double(older.x));
                mAngle = Normalised(angle - 0.3 + (RawRandom() % 600) * 0.001);
                restart = true;
            } else {
                r.Offset(now.left - mLedgeRect.left, now.top - mLedgeRect.top);
                mLedgeRect = now;
            }
        } else {
            const int cx = (r.left + r.right) / 2;
            if (cx < now.left || cx > now.right) {
                mCurrentLedge = nullptr;
                mLedgeRect = XRect();
                mSpeed = 0;
                mPhysicsState = 0;
                mAngle = kPi / 2;
                restart = true;
            } else {
                mLedgeRect = now;
            }
        }
    }

    // Keeping off the bottom keeps things clear of the play area's bottom edge; the floor line itself stays
    // where the scene draws it, or everything would rest 35 pixels above the floor.
    const int lowestFloor = bounds.bottom - 4 - (g && g->mKeepOffBottom ? kFloorStandOff : 0);
    floor = std::min(floor, lowestFloor);
    // A pet never sinks onto what lies in front of it: its own scripts lift its feet (a pounce onto a toy) and a
    // pet set down stands in front of every toy, and the fall moved it to the back of the scene mid-pounce.
    const XRect u = area && !GetIsKovi() ? GatherRestingRect(*area, r) : XRect();
    const bool over = !isCase && !u.IsEmpty() && u.Intersects(r) && u.bottom > r.bottom + 10;
    const double bounceFactor = std::max(GetAdjValue(eAdjBounce), 0) * 0.01;
    double bounciness = area ? area->GetBounceyAt(r.GetCenter(), 100.0) : 0.0;
    if (bounciness == 0) bounciness = 1.0;

    mFalling = mPhysicsState == 0 || mPhysicsState == 3;
    if (mFreshFall) {
        mFreshFall = false;
        mPhysicsRect = GetDrawRect();
    }
    mAngle = Normalised(mAngle);
    mSpeed = std::min(mSpeed, kMaxSpeed);
    if (mBounceSound) {
        mBounceSound = false;
        PlayFoleySound(4, -1);
    }

    tlvector<XTSmartPtr<Ledge>> ledges;
    bool ledgesRead = false;
    const auto areaLedges = [&]() -> const tlvector<XTSmartPtr<Ledge>>& {
        if (!ledgesRead && area) area->GetLedgeList(ledges, false, true);
        ledgesRead = true;
        return ledges;
    };

    if (GetDropped() || restart) {
        mBounceSound = false;
        mRemainderX = mRemainderY = 0;
        mCurrentLedge = nullptr;
        mLedgeRect = XRect();
        mFallDepth = 0;
        mFallDepthStep = 1.0;
        mPhysicsRect = GetDrawRect();
        std::fill(mRectHistory.begin(), mRectHistory.end(), GetDrawRect());
        if (isCase) mSpeed = std::min(mSpeed, 15.0);
        if (const int density = GetAdjValue(eAdjDensity); density < 50) mSpeed *= density * 0.02;
        if (r.bottom < floor) {
            if (mSpeed < 15.0 && over) {
                mPhysicsState = 3;
            } else {
                // A plain fall through the air has no perspective: only a fall onto a resting sprite sinks.
                mPhysicsState = 0;
                mFallDepthStep = 0;
                if (mLandOnLedges && mSpeed < 15.0 && !over) {
                    const int q = r.Width() / 4;
                    for (Ledge* l : areaLedges()) {
                        if (!l) continue;
                        const XRect L = l->GetBounds();
                        if (L.left - q < r.left && r.right < L.right + q && r.bottom < L.bottom + 15 &&
                            L.top - 27 < r.bottom) {
                            StandOnLedge(*l);
                            break;
                        }
                    }
                }
            }
        } else if (over) {
            mPhysicsState = 3;
            mFallDepth = Trunc((mPhysicsRect.bottom - floor) / 2.7) + (u.bottom - r.bottom) / 3;
            mFallDepthStep = 1.0;
            mPhysicsRect = InverseProjection(r, bounds);
            ScaleHorizontalSpeed(0.4);
        } else if (mAngle < 0 || mAngle > kPi) {
            mPhysicsState = 0;
            mFallDepth = Trunc((mPhysicsRect.bottom - floor) / 2.7);
            mFallDepthStep = -1.0;
            mPhysicsRect = InverseProjection(r, bounds);
            ScaleHorizontalSpeed(0.4);
            if (mSpeed < 2.0) {
                mPhysicsState = 1;
                mPhysicsRect = GetDrawRect();
            }
        } else {
            mPhysicsState = 1;
        }
    }

    bool again = false;
    if (mPhysicsState == 2 && !mCurrentLedge) mPhysicsState = 0;
    if (mPhysicsState == 2) {
        const XRect L = mCurrentLedge->GetBounds();
        r.Offset(Trunc(mSpeed * std::cos(mAngle)), L.bottom - r.bottom);
        mSpeed *= f * 0.5;
        if (mSpeed < 1.0) {
            mSpeed = 0;
            mRemainderX = mRemainderY = 0;
        }
    } else if (mPhysicsState == 0 || mPhysicsState == 3) {
        mFallDepth += mFallDepthStep;
        if (mFallDepth < 0) {
            // A rise out of the perspective ends it in a plain fall; a sinking one turns back.
            mFallDepth = 0;
            mFallDepthStep = mPhysicsState == 0 ? 0 : -mFallDepthStep;
        }
        r.Offset((mPhysicsRect.left + mPhysicsRect.right) / 2 - (r.left + r.right) / 2, mPhysicsRect.bottom - r.bottom);
        Ledge* candidate = nullptr;
        if (mLandOnLedges) {
            const int t = r.Width() / 3;
            for (Ledge* l : areaLedges()) {
                if (!l) continue;
                const XRect L = l->GetBounds();
                if (L.left - t < r.left && r.right < L.right + t && r.bottom <= L.top) {
                    candidate = l;
                    break;
                }
            }
        }
        const bool wasAbove = candidate && before.bottom <= candidate->GetBounds().top;
        bool inAir = mAngle < 0 || r.bottom < floor;
        bool bounced = false;
        if (!inAir) {
            mBounceSound = true;
            if (std::fabs(mSpeed * std::sin(mAngle)) >= 15.0 || mAngle < 0) {
                if (!over) {
                    mAngle = -mAngle;
                    mBounced = true;
                    bounced = true;
                }
                inAir = true;
            } else if (over && mPhysicsState == 0) {
                mPhysicsState = 3;
                mPhysicsRect = GetDrawRect();
                mFallDepth = Trunc((mPhysicsRect.bottom - floor) / 2.7) + (u.bottom - r.top) / 4;
                mFallDepthStep = 1.0;
                mPhysicsRect = InverseProjection(r, bounds);
            } else {
                mPhysicsState = 1;
                mPhysicsRect = r;
                const XPoint c = r.GetCenter();
                XPoint from = mRectHistory.back().GetCenter();
                for (const XRect& h : mRectHistory) {
                    const XPoint hc = h.GetCenter();
                    if (std::hypot(double(hc.x - c.x), double(hc.y - c.y)) > 25.0) {
                        from = hc;
                        break;
                    }
                }
                mAngle = from == c ? mAngle : std::atan2(double(c.y - from.y), double(c.x - from.x));
                mSpeed = std::max(2.0, (std::fabs(std::cos(mAngle) * 0.7) + 0.05) * mSpeed);
            }
        }
        if (inAir) {
            const bool pastRight = r.right > walls.right && std::cos(mAngle) > 0;
            const bool pastLeft = r.left < walls.left && std::cos(mAngle) < 0;
            if (pastRight || pastLeft) mAngle = Normalised(-kPi - mAngle);
            // Read only for a sprite in the air: one lying still asks no setting, so a resting window reads none.
            const double gravity = GravitySetting() * 6.5 * 0.01 * GetAdjValue(eAdjDensity) * 0.02;
            double vy = mSpeed * std::sin(mAngle) * 0.97 + gravity;
            if (bounced) vy *= bounciness * bounceFactor;
            const double vx = mSpeed * std::cos(mAngle);
            mSpeed = std::min(kMaxSpeed, std::hypot(vx, vy));
            mAngle = Normalised(vx == 0 && vy == 0 ? 0.0 : std::atan2(vy, vx));
            mPhysicsRect.Offset(Trunc(vx), Trunc(vy));
            if (mPhysicsState == 0 && mPhysicsRect.bottom >= floor)
                mPhysicsRect.Offset(0, floor + 1 - mPhysicsRect.bottom);
            if (bounced) {
                std::rotate(mRectHistory.rbegin(), mRectHistory.rbegin() + 1, mRectHistory.rend());
                mRectHistory.front() = r;
            }
            r = Projection(bounds);
            if (candidate && !over && wasAbove) {
                const XRect L = candidate->GetBounds();
                const int cx = (r.left + r.right) / 2;
                if (r.bottom >= L.top && cx > L.left && cx < L.right) {
                    mAngle = -mAngle;
                    mSpeed *= 0.7;
                    mBounced = true;
                    mBounceSound = true;
                    const int b = L.Height() < 4 ? L.top + 4 : L.bottom;
                    const int spread = std::max(1, (b - L.top) / 4);
                    const int lift = b - platform::GameDraw() % spread - r.bottom;
                    r.Offset(0, lift);
                    // The bounce starts from the ledge, not from under it.
                    mPhysicsRect.Offset(0, lift);
                    if (mSpeed < 12.0) {
                        StandOnLedge(*candidate);
                        mPhysicsRect = r;
                        mFallDepth = mFallDepthStep = 0;
                    }
                }
            }
        }
    } else {
        // On the floor: roll, bent toward the horizontal below the floor line, slowed by friction.
        double vx = mSpeed * std::cos(mAngle), vy = mSpeed * std::sin(mAngle);
        if (ReflectOffWalls(r, walls, mAngle, vx, vy) > 0) mAngle = Normalised(std::atan2(vy, vx));
        if (r.top < floor && mAngle < 0) mAngle = -mAngle;
        if (r.top > floor && mAngle > -kPi + 0.15 && mAngle < -0.15) {
            const double k = 13.0 / (r.top - floor + 10) + std::fabs(mSpeed * std::sin(mAngle)) / 700;
            mAngle += (mAngle >= -kPi / 2 ? 1 : -1) * k * std::sin(-mAngle);
        }
        MoveWithRemainders(r);
        // A push toward the viewer stops at the lowest floor line, short of the edge and the caption strip over
        // it, where the user could no longer take the sprite; one the user set down lower is left where it is,
        // and so is the case, whose place is at the bottom.
        if (!isCase && r.bottom > lowestFloor && r.bottom > before.bottom) {
            r.Offset(0, std::max(lowestFloor, before.bottom) - r.bottom);
            if (mAngle > 0 && mAngle < kPi) mAngle = -mAngle;
        }
        mPhysicsRect = r;
        if (mSpeed < 1.0) {
            mSpeed = 0;
            mRemainderX = mRemainderY = 0;
        }
        mSpeed *= f;
        if (!mCurrentLedge && mSpeed == 0 && r == before) {
            if (r.bottom < floor) {
                mPhysicsState = 0;
                if (!isCase)
                    for (Ledge* l : areaLedges())
                        if (l && l->GetBounds().bottom == r.bottom) {
                            StandOnLedge(*l);
                            break;
                        }
            } else if (over && !restart) {
                again = true;
            }
        }
    }

    // Lost sprites: off to the side or below with no speed, they are thrown back in.
    if (!mStayOffScreen && mSpeed == 0 && !bounds.IsEmpty()) {
        const XRect grab = mGrabRect.IsNull() ? r : mGrabRect;
        const bool left = grab.right <= bounds.left, right = grab.left >= bounds.right, below = grab.top >= bounds.bottom;
        if (left || right || below) {
            mCurrentLedge = nullptr;
            mLedgeRect = XRect();
            const int tx = DrawInRange(bounds.left + 150, bounds.right - 150);
            const int ty = DrawInRange(floor + 150, bounds.bottom - 150);
            const XPoint at = r.GetCenter();
            mAngle = tx == at.x && ty == at.y ? 0.0 : std::atan2(double(ty - at.y), double(tx - at.x));
            mSpeed = std::max(0.0, (1 - f) * 70 + 2);
            if (left)
                r.Offset(bounds.left - r.right, 0);
            else if (right)
                r.Offset(bounds.right - r.left, 0);
            else
                r.Offset(0, bounds.bottom - r.top);
            mPhysicsState = 1;
            mPhysicsRect = r;
        }
    }

    mSpeed = std::min(mSpeed, kMaxSpeed);
    if (r != before) SetDrawRect(r);
    return again;
}
