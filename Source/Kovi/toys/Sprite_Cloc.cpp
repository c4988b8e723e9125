/*
 * Draws the local time as two hands over the clock's art and lets the clock either hang on a wall
 * or lie about. The physical flag is the whole state: false means hanging, and it decides which
 * groups are played and what is stored for the next load. FixRects derives the face rectangle from
 * the art, and the drawing relies on it, an empty one meaning no hands. Each drop makes the choice
 * anew.
 */
#include "Kovi/toys/Sprite_Cloc.h"

#include "Engine/core/XMath.h"
#include "Engine/core/XRegion.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/toys/FurnitureSupport.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Clock.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kHangingDepth = -50000;
// The art keeps each frame's face area 14 frames after it.
constexpr int kFaceFrameOffset = 14;
constexpr int kWallRegion = 3;

} // namespace

Sprite_Cloc::Sprite_Cloc() { SetPhysical(false); }

// Stores 1 for lying and 0 for hanging, which InitToyExtraCode reads back; when pets are not being
// saved the key is deleted, so no earlier state stays behind.
Sprite_Cloc::~Sprite_Cloc()
{
    if (!furniture::MayTouchInstanceData(*this)) return;
    const std::string key = furniture::InstanceKey(*this, "Physical");
    const CShlGlobals* g = Get_ShlGlobals();
    if (g && g->mSavePets)
        furniture::WriteByte(key, GetPhysical() ? 1 : 0);
    else
        furniture::Delete(key);
}

void Sprite_Cloc::Hang()
{
    SetPhysical(false);
    SetDepth(kHangingDepth);
    SetHeldMarker(true);
}

void Sprite_Cloc::InitToyExtraCode(bool isNew, Host* host)
{
    ToySprite::InitToyExtraCode(isNew, host);
    uint8_t physical = 0;
    furniture::ReadByte(furniture::InstanceKey(*this, "Physical"), physical);
    SetPhysical(physical != 0);
    if (!GetPhysical()) {
        QueueGroups(false, "HangingA");
        Hang();
    }
}

void Sprite_Cloc::RunUpdate()
{
    VrelSprite::RunUpdate();
    // The time moves on even when the art's frame does not, so the face is marked for redrawing at
    // each update.
    if (!mFace.IsEmpty()) SetDirty(mFace, true);
    UpdateFilmstripAndRect();
}

void Sprite_Cloc::Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e)
{
    ToySprite::Draw(clip, where, port, e);
    if (port) DrawFace(*port);
}

void Sprite_Cloc::RemInHostExtraCode(Host& host, const char* grabbed, const char* resting)
{
    (void)grabbed;
    (void)resting;
    if (GetPhysical())
        ToySprite::RemInHostExtraCode(host, "GrabbedA", "RestingA");
    else
        ToySprite::RemInHostExtraCode(host, "MountedA", "HangingA");
}

void Sprite_Cloc::FixRects(bool force)
{
    if (!GetMoved() && !force) return;
    SetMoved(false);
    if (!mFilmstrip || !mFilmstrip->IsLoaded()) {
        mFace = XRect();
        return;
    }
    const int hanging = mFilmstrip->GetCommentIndex("HangingA");
    const int current = mFilmstrip->GetCurrentFrame();
    // Frames after HangingA share its face: with HangingA at 3 and frame 9 current, f is 3 and the
    // face is frame 17.
    const int f = hanging < 0 ? current : std::min(hanging, current);
    const XRect base = mFilmstrip->GetBounds(short(f));
    mFace = mFilmstrip->GetBounds(short(f + kFaceFrameOffset));
    // Shifts the face by the distance between the base frame's bounds and where the clock is
    // drawn.
    mFace.Offset(GetDrawRect().left - base.left, GetDrawRect().top - base.top);
}

// Angles start at twelve and run clockwise, and y is subtracted because it grows downwards. A face
// 80 wide gives unit 11, so at 3:00 the minute hand ends 33 above the centre and the hour hand 22
// to its right.
Sprite_Cloc::Hands Sprite_Cloc::HandsAt(const XRect& face, int hours, int minutes)
{
    const int unit = face.Width() / 8 + 1;
    Hands h;
    h.centre = XPoint((face.left + face.right) / 2, (face.top + face.bottom) / 2);
    const double pi = std::numbers::pi;
    const double a = pi / 2 - 2 * pi * minutes / 60.0;
    h.minute = XPoint(h.centre.x + RoundToInt(std::cos(a) * 3 * unit), h.centre.y - RoundToInt(std::sin(a) * 3 * unit));
    const double b = pi / 2 - 2 * pi * (hours + minutes / 60.0) / 12.0;
    h.hour = XPoint(h.centre.x + RoundToInt(std::cos(b) * 2 * unit), h.centre.y - RoundToInt(std::sin(b) * 2 * unit));
    return h;
}

void Sprite_Cloc::DrawFace(XDrawPort& port)
{
    if (mFace.IsEmpty()) return;
    const std::tm now = platform::LocalTime().local;
    const Hands h = HandsAt(mFace, now.tm_hour, now.tm_min);
    port.XDrawLine(h.centre, h.minute, kHandColour);
    port.XDrawLine(h.centre, h.hour, kHandColour);
}

bool Sprite_Cloc::WallTakes(const XRect& r) const
{
    const auto* area = dynamic_cast<const Area*>(GetInHost());
    if (!area) area = g_Oberon.GetCurrentArea();
    if (!area) return false;
    const XRegion& wall = area->GetAdjRegion(kWallRegion);
    const XRect& bounds = wall.GetBounds();
    if (r.left < bounds.left || r.top < bounds.top || r.right > bounds.right || r.bottom > bounds.bottom) return false;
    // Adds up the wall pieces inside r, which may span several: a 40 by 30 clock needs 1200, say
    // 700 from one and 500 from another. The sum is true coverage only while the pieces do not
    // overlap.
    long covered = 0;
    for (int i = 0; i < wall.GetCount(); ++i) {
        XRect part;
        part.Intersect(wall.GetRect(i), r);
        covered += part.Area();
    }
    return covered >= r.Area() && r.Area() > 0;
}

void Sprite_Cloc::RunClicksDropped(const char* group, const char* resting)
{
    bool mayHang = GetSpeed() <= 1.0;
    const XRect mine = GetDrawRect();
    if (mayHang)
        if (const Area* area = g_Oberon.GetCurrentArea()) {
            tlvector<VrelSprite*> all;
            area->GetHostList(all, Match(), kHostAll);
            for (VrelSprite* s : all) {
                // Only another grabbable sprite can block hanging; the cursor is left out because
                // it is at the drop itself.
                if (!s || s == this || s == s_CursorSprite.get() || !s->GetGrabable()) continue;
                const XRect other = s->GetDrawRect();
                if (other.left < mine.right && mine.left < other.right && other.top < mine.bottom &&
                    mine.top < other.bottom) {
                    mayHang = false;
                    break;
                }
            }
        }
    if (mayHang && WallTakes(mine)) {
        Hang();
        PlayFoleySound(5, -1);
        ToySprite::RunClicksDropped("MountedA", "HangingA");
        return;
    }
    // Undoes the flag and depth set by Hang, for a clock taken off the wall.
    SetPhysical(true);
    SetDepth(0);
    ToySprite::RunClicksDropped(group, resting);
}
