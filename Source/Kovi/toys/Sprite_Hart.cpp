/*
 * Runs one reusable heart sprite through repeated showings. InitHart builds it once and registers
 * it as the global instance; each Start then moves it into the current area, rewinds its animation
 * and resets the countdown, names and button. RunUpdate counts down, and only at zero does
 * RunClicks listen to the mouse and Return, so the two share mCountdown as their gate. Dismissal
 * moves the sprite to the "Crib" area rather than deleting it, which is why callers follow a
 * showing by the number Start returned and not by the pointer.
 */
#include "Kovi/toys/Sprite_Hart.h"

#include "Engine/core/Stack.h"
#include "Engine/core/XApex.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/stage/XCursor.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Trace.h"
#include "Platform/WindowMessages.h"
#include "Platform/WindowSystem.h"

#include <memory>

namespace {

XTSmartPtr<Sprite_Hart> theOne;

// The cursor shape while the button is held.
constexpr int kPressedCursor = 10;
// The sound the hand makes as the heart swells.
constexpr int kSwellFrame = 85;
constexpr EFoleySound kSwellSound = 17;

using buttonhistory::NewPress;

// Reads the key's present state, not a fresh press: Return already down when the countdown reaches
// zero dismisses the heart at once.
bool ReturnHeld()
{
    const platform::WindowSystem* windows = platform::Windows();
    return windows && windows->IsKeyDown(platform::kKeyReturn);
}

void CutName(std::string& name)
{
    if (name.size() > Sprite_Hart::kCutName) name = name.substr(0, Sprite_Hart::kCutName) + "...";
}

} // namespace

Sprite_Hart* Get_g_Hart() { return theOne.get(); }

void Sprite_Hart::InitHart(int16_t sessionID)
{
    LoadInfo info(sessionID, "Heart");
    info.loadType = kLoadTypeArea;
    InitVrelSprite(info, 0);
    SetAdjValue(EAdj(6), 2);
    SetAdjValue(EAdj(7), 22);
    SetAdjValue(EAdj(8), 100);
    SetAdjValue(EAdj(9), 100);
    SetAdjValue(EAdj(10), 100);
    SetDepth(kLayer);
    SetPhysical(false);
    SetSaveable(false);
    SetGrabable(false);
    auto art = std::make_unique<Kovi5Filmstrip>(GetLibraryList());
    try {
        art->LoadFilmstrip("\\Art\\Sprites\\Hart\\Hart.spr");
    } catch (ErrorType) {
        // Without its picture the heart still shows its caption and answers Return.
        platform::Trace(platform::kTraceWarning, "heart: no art \\Art\\Sprites\\Hart\\Hart.spr");
        XApex::ClearError();
        art.reset();
    }
    // Art without a "HartA" group is not handed over; the unique_ptr frees it and the heart runs
    // as if it had no picture.
    if (art && art->GetCommentIndex("HartA") >= 0) {
        art->JumpCut(0);
        SetDrawRect(art->GetBounds("HartA"));
        SetFilmstrip(art.release());
    }
    theOne = this;
    g_Oberon.AddVrel(*this);
}

// For example, names of 10 and 20 characters total 30, so the second becomes 12 plus "..." and the
// first stays whole. Above 24 in total the longer name has at least 13 characters, so the first
// cut always shortens it to its first 12.
void Sprite_Hart::CutNames(std::string& first, std::string& second)
{
    if (first.size() + second.size() <= kMostNames) return;
    const bool secondLonger = second.size() >= first.size();
    CutName(secondLonger ? second : first);
    CutName(secondLonger ? first : second);
}

int Sprite_Hart::Start(XPoint at, const char* first, const char* second, const char* word)
{
    // The number wraps to 1 and skips 0, the value mShowing has before the first showing.
    mShowing = mShowing == INT32_MAX ? 1 : mShowing + 1;
    if (g_Oberon.GetCurrentArea()) g_Oberon.MoveVrelToHere(*this, -1);
    if (Kovi5Filmstrip* art = GetFilmstrip()) {
        const int heart = art->GetCommentIndex("HartA");
        art->Reset(true);
        art->JumpCut(short(heart));
        art->PushGroup("HartA");
        SetDrawRect(art->GetBounds("HartA"));
    }
    // Has to follow SetDrawRect, which gives the rectangle in the art's coordinates; this moves it
    // to the requested point.
    SetDrawPoint(at);
    SetDirty(true);
    mCountdown = kCountdown;
    mFirst = first ? first : "";
    mSecond = second ? second : "";
    CutNames(mFirst, mSecond);
    mWord = word ? word : "";
    mButtonState = 0;
    mLeftWhilePressed = false;
    // Forced so the button rectangle is worked out again even when the heart lands on the same
    // rectangle as last time.
    FixRects(true);
    return mShowing;
}

bool Sprite_Hart::IsFinished(int showing) const { return showing != mShowing || !GetIsInHere(); }

// With "ButtA" at frame 40, state 2 gives 42; -1 means there is no button to draw. The argument is
// ignored.
int Sprite_Hart::GetButtIndex(int) const
{
    const Kovi5Filmstrip* art = GetFilmstrip();
    const int first = art ? art->GetCommentIndex("ButtA") : -1;
    return first < 0 ? -1 : first + mButtonState;
}

void Sprite_Hart::SetButtonState(int state)
{
    mButtonState = state;
    SetDirty(mButtonRect, true);
}

// No filmstrip or queue counts as finished, so a heart without art shows its caption straight
// away.
bool Sprite_Hart::AnimationDone()
{
    Kovi5Filmstrip* art = GetFilmstrip();
    Stack* queue = art ? art->GetQueue() : nullptr;
    return !queue || queue->GetRemaining() <= 0;
}

void Sprite_Hart::RunUpdate()
{
    VrelSprite::RunUpdate();
    if (mCountdown == 0) {
        SetDirty(mButtonRect, true);
    } else if (--mCountdown == kSwellFrame) {
        if (VrelSprite* cursor = s_CursorSprite.get()) cursor->PlayFoleySound(kSwellSound, EFlavor(-1));
    }
    UpdateFilmstripAndRect();
}

// Places the button by giving it the same shift as the frame on show: if that frame's left edge is
// 10 in the art and 210 on screen, the button moves right by 200. mFixedFor remembers the last
// rectangle handled, so calls without a move cost nothing.
void Sprite_Hart::FixRects(bool force)
{
    const XRect rect = GetDrawRect();
    if (!force && rect == mFixedFor) return;
    mFixedFor = rect;
    const Kovi5Filmstrip* art = GetFilmstrip();
    const int button = art ? art->GetCommentIndex("ButtA") : -1;
    if (button < 0) {
        mButtonRect = XRect();
        return;
    }
    const XRect shown = art->GetBounds(short(art->GetCurrentFrame()));
    mButtonRect = art->GetBounds(short(button));
    mButtonRect.Offset(rect.left - shown.left, rect.top - shown.top);
}

void Sprite_Hart::RunClicks()
{
    if (mCountdown != 0) return;
    CShlGlobals* g = Get_ShlGlobals();
    if (!g) return;
    const XPoint at = g->mCursorHistory[0];
    const bool inside = mButtonRect.Contains(at);
    VrelSprite* held = s_UserGrab.get();
    // Another sprite in hand, a modal box or an open popup menu blocks the button and Return
    // alike; a press under way is cancelled and taken back from mPresses.
    if ((held && held != this) || g->mModalBoxCount > 0 || g->mPopupMenuUp) {
        if (mButtonState == 1) {
            --mPresses;
            SetButtonState(0);
        }
        return;
    }
    if (GetDrawRect().Contains(at)) s_UserStop = this;
    if (NewPress(g->mLeftButtonHistory)) {
        if (inside) {
            if (XCursor* hand = XCursor::theirCursor) hand->JumpCutToCursor(kPressedCursor, false);
            ++mPresses;
            mLeftWhilePressed = false;
            SetButtonState(1);
        } else if (mButtonState == 1) {
            SetButtonState(0);
        }
    } else if (mButtonState == 1 && !g->mLeftButtonHistory[0]) {
        SetButtonState(inside ? 2 : 0);
    } else if (mButtonState == 1 && inside == mLeftWhilePressed) {
        // Off the button the pressed frame gives way to the idle one, and comes back with the pointer.
        mLeftWhilePressed = !inside;
        SetDirty(mButtonRect, true);
    }
    // Set directly, since the block below resets the state and redraws anyway. It does not depend
    // on the button rectangle, so Return works without art too.
    if (ReturnHeld()) mButtonState = 2;
    if (mButtonState == 2) {
        SetButtonState(0);
        SetDirty(true);
        if (Area* crib = g_Oberon.GetArea("Crib")) g_Oberon.MoveVrelToHost(*this, *crib, -1);
    }
}

// Measures at size 3 on a temporary port, so the answer does not depend on the port being drawn
// to.
int Sprite_Hart::GetCaptionSize(const std::string& text) const
{
    XDrawPort measure;
    return measure.GetTextRect(text.c_str(), 0, 3).Width() > GetDrawRect().Width() ? 2 : 3;
}

void Sprite_Hart::Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e)
{
    VrelSprite::Draw(clip, where, port, e);
    Kovi5Filmstrip* art = GetFilmstrip();
    if (art && mCountdown == 0) {
        // While pressed, GetButtIndex answers "ButtA" plus 1, so one less is the idle frame.
        // Without "ButtA" the result is -1 or -2, and the check below skips both.
        const int frame = mButtonState == 1 && mLeftWhilePressed ? GetButtIndex(0) - 1 : GetButtIndex(0);
        XRect button = mButtonRect;
        if (frame >= 0) art->DrawFilmstripImage(short(frame), port, &button, clip, 253);
    }
    if (!port || !AnimationDone()) return;
    const XRect rect = GetDrawRect();
    // The heart's top: the caption band lies above it inside the picture.
    const int reference = rect.top + kCaptionRise;
    // Lines stack downwards from the picture's top edge, each moving `top` by its measured height;
    // an empty text takes no room.
    int top = reference - kCaptionRise;
    for (const std::string& text : {GetCaption(), mWord}) {
        if (text.empty()) continue;
        const int size = GetCaptionSize(text);
        const XRect measured = port->GetTextRect(text.c_str(), 0, size);
        XRect line(rect.left, top, rect.right, top + measured.Height());
        // Centred (style 8) on the heart.
        port->XDrawText(text.c_str(), &line, kCaptionColour, -1, 8, size, 0);
        top += measured.Height();
    }
}
