/*
 * Runs a door as a small state machine paced by its filmstrip queue. A click or SetOpen queues an
 * opening swing; RunUpdate waits until the queue is empty, then either queues the shutting swing
 * or, with the door shut, moves the lock one frame toward its wanted end. The lock state lives in
 * the shell globals and is copied from there on each update of an active door. Draw lays the
 * lock's frame over the door, using a rectangle that FixRects keeps in step with the drawn one.
 */
#include "Kovi/toys/Sprite_Door.h"

#include "Engine/core/Stack.h"
#include "Engine/core/XApex.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/SafeFileName.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/stage/XCursor.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// Sounds of "Sounds_Door.txt": a swing open or shut, the lock closing, the lock opening.
constexpr int kSwingSound = 8, kSwingSounds = 8;
// With three sounds each, locking uses 20 to 22 and unlocking 23 to 25.
constexpr int kLockSound = 20, kUnlockSound = 23, kLockSounds = 3;

using buttonhistory::NewPress;

} // namespace

void Sprite_Door::InitDoor(int16_t sessionID, const char* name)
{
    InitVrelSprite(LoadInfo(sessionID, name), kDoorType);
    SetPhysical(false);
    SetSaveable(false);
    SetGrabable(false);
    const std::string doorName = name ? name : "";
    // The name becomes part of a path, so art is looked for only when IsSafeFileName accepts it.
    // Otherwise the door is still set up and registered, just without a filmstrip.
    if (IsSafeFileName(doorName)) {
        char path[256];
        std::snprintf(path, sizeof path, "\\Art\\Sprites\\%s\\%sDoor.spr", doorName.c_str(), doorName.c_str());
        auto art = std::make_unique<Kovi5Filmstrip>(GetLibraryList());
        try {
            art->LoadFilmstrip(path);
        } catch (ErrorType) {
            // A door without its picture still lets pets through; it is only not seen.
            platform::Trace(platform::kTraceWarning, "door: no art %s", path);
            // The failure is dealt with here, so the error state is cleared, and the emptied
            // pointer makes the block below be skipped.
            XApex::ClearError();
            art.reset();
        }
        if (art && art->GetCommentIndex("DoorA") >= 0) {
            art->JumpCut(short(art->GetCommentIndex("DoorA")));
            SetDrawRect(art->GetBounds("DoorA"));
            mFirstLock = art->GetCommentIndex("LockA");
            // The last frame is inclusive: a first frame of 40 with a count of 5 gives 44. A count
            // of 0 is treated as 1, so the last never comes before the first.
            if (mFirstLock >= 0) mLastLock = mFirstLock + std::max(1, art->GetCommentCount(short(mFirstLock))) - 1;
            mLockFrame = mFirstLock;
            SetFilmstrip(art.release());
        }
    }
    XSoundInit("\\Art\\Sprites\\Door\\Sounds_Door.txt");
    g_Oberon.AddVrel(*this);
    InitHost(eOpenAll, false, 0);
    FixRects(false);
}

XRect Sprite_Door::GetOpeningRect() const { return mOpening.IsEmpty() ? GetDrawRect() : mOpening; }

// Both copies must change, because RunUpdate overwrites mLocked from the shell setting and would
// undo a change made only here.
void Sprite_Door::SetLatched(bool on)
{
    mLocked = on;
    if (CShlGlobals* g = Get_ShlGlobals()) g->mWantDoorLocked = on;
}

void Sprite_Door::PlayDoorSound(int first, int count)
{
    PlaySoundIndex(first + platform::GameDraw() % count, false, 100, 0, 0);
}

// A door with no art or no queue counts as done, so it can still open and shut without a picture.
bool Sprite_Door::SwingDone()
{
    Kovi5Filmstrip* art = GetFilmstrip();
    Stack* queue = art ? art->GetQueue() : nullptr;
    return !queue || queue->GetRemaining() <= 0;
}

// Asking for closed does not change mOpen: it only drops the hold, and RunUpdate does the shutting
// once the swing has played.
EDoorOpen Sprite_Door::SetOpen(EDoorOpen open, bool holdOpen)
{
    if (open == eDoorClosed) {
        mHoldOpen = false;
        return mOpen;
    }
    mOpen = open;
    mHoldOpen = holdOpen;
    if (Kovi5Filmstrip* art = GetFilmstrip()) {
        art->Reset(false);
        art->PushGroup(open == eDoorOpenOut ? "OpenForwA" : "OpenBackA");
        art->PushGroup(open == eDoorOpenOut ? "OpenA" : "BackA");
    }
    PlayDoorSound(kSwingSound, kSwingSounds);
    if (auto* holder = dynamic_cast<VrelSprite*>(GetInHost())) holder->SetDirty(GetDrawRect(), true);
    SetDirty(true);
    return mOpen;
}

void Sprite_Door::ShowShut()
{
    Kovi5Filmstrip* art = GetFilmstrip();
    if (!art) return;
    const int shut = art->GetCommentIndex("DoorA");
    art->Reset(false);
    if (shut < 0) return;
    art->JumpCut(short(shut));
    // The shut frame where the door stands now: whoever placed it keeps it there.
    XRect rect = art->GetBounds(short(shut));
    const XRect now = GetDrawRect();
    // Bounds starting at 10 for a door now standing at 200 are moved by 190. An empty rectangle
    // gives no place to keep, so the art's own bounds are used.
    if (!now.IsEmpty()) rect.Offset(now.left - rect.left, now.top - rect.top);
    SetDirty(true);
    SetDrawRect(rect);
}

void Sprite_Door::SetDone()
{
    mOpen = eDoorClosed;
    ShowShut();
    UpdateFilmstripAndRect();
}

void Sprite_Door::SetActive(bool on)
{
    // Only the change from inactive to active resets the door, so repeated calls with true do not
    // cut a swing short.
    if (on && !mActive) {
        mOpen = eDoorClosed;
        ShowShut();
    }
    mActive = on;
}

void Sprite_Door::FixRects(bool force)
{
    const XRect rect = GetDrawRect();
    // The result is kept until the drawn rectangle changes, so callers can ask before each use at
    // little cost.
    if (!force && rect == mFixedFor) return;
    mFixedFor = rect;
    const Kovi5Filmstrip* art = GetFilmstrip();
    if (!art || mFirstLock < 0) {
        mLockRect = XRect();
        return;
    }
    // The lock's frames carry their place on the door: moved with the door's shown frame.
    const XRect shown = art->GetBounds(short(art->GetCurrentFrame()));
    mLockRect = art->GetBounds(short(mFirstLock));
    mLockRect.Offset(rect.left - shown.left, rect.top - shown.top);
}

void Sprite_Door::RunClicks()
{
    if (!mActive) return;
    VrelSprite::RunClicks();
    CShlGlobals* g = Get_ShlGlobals();
    if (!g || GetGrabbing() || s_UserGrab) return;
    const XPoint at = g->mCursorHistory[0];
    if (!GetDrawRect().Contains(at)) return;
    // A door that has a sprite in its control takes the pointer from what lies under it (the case's buttons),
    // even where it is no direct sprite of the scene.
    if (GetControlSprite() && s_UserStop.get() != this) s_UserStop = this;
    if (!NewPress(g->mLeftButtonHistory)) return;
    g->mClickCountdown = 10;
    // A click during a swing is taken but has no effect; the next press counts once the queue is
    // empty.
    if (!SwingDone()) return;
    // Brings the lock's rectangle up to date with where the door is drawn before the click is
    // tested against it.
    FixRects(false);
    if (mLockRect.Contains(at)) {
        SetLatched(!mLocked);
        // The toggled setting is shared state, so the globals are saved at once.
        g->SaveGlobals();
    } else if (!mLocked) {
        if (XCursor* hand = XCursor::theirCursor) hand->JumpCutToCursor(kOpenCursor, false);
        SetOpen(eDoorOpenIn, false);
    }
}

void Sprite_Door::RunUpdate()
{
    if (!mActive) return;
    VrelSprite::RunUpdate();
    const CShlGlobals* g = Get_ShlGlobals();
    if (g) mLocked = g->mWantDoorLocked;
    if (SwingDone()) {
        if (mOpen != eDoorClosed) {
            if (!mHoldOpen) {
                // Holding the left button over the door keeps it open, as a hold does; it shuts on
                // a later update.
                const bool pressedOn = g && g->mLeftButtonHistory[0] && GetDrawRect().Contains(g->mCursorHistory[0]);
                if (!pressedOn) {
                    if (Kovi5Filmstrip* art = GetFilmstrip()) {
                        art->PushGroup(mOpen == eDoorOpenOut ? "ShutForwA" : "ShutBackA");
                        art->PushGroup("DoorA");
                    }
                    PlayDoorSound(kSwingSound, kSwingSounds);
                    if (XCursor* hand = XCursor::theirCursor) hand->JumpCutToCursor(0, false);
                    // The state turns to closed as soon as the shutting groups are queued, not
                    // when they have played. SwingDone keeps the lock from moving until then.
                    mOpen = eDoorClosed;
                    // The lock starts from its open end after each swing, so a door that is still
                    // locked is seen and heard locking again.
                    mLockFrame = mFirstLock;
                    SetDirty(true);
                }
            }
        } else if (mFirstLock >= 0) {
            const int target = mLocked ? mLastLock : mFirstLock;
            if (mLockFrame != target) {
                // One frame per update, in either direction, with a sound only on reaching an end.
                // When the run is a single frame, both ends are equal and nothing moves or sounds.
                mLockFrame += mLockFrame < target ? 1 : -1;
                SetDirty(mLockRect, true);
                if (mLockFrame == mLastLock) PlayDoorSound(kLockSound, kLockSounds);
                if (mLockFrame == mFirstLock) PlayDoorSound(kUnlockSound, kLockSounds);
            }
        }
    }
    UpdateFilmstripAndRect();
}

bool Sprite_Door::MoveVrelInside(VrelSprite& sprite, VrelSprite* from)
{
    return mActive && VrelSprite::MoveVrelInside(sprite, from);
}

void Sprite_Door::Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e)
{
    VrelSprite::Draw(clip, where, port, e);
    Kovi5Filmstrip* art = GetFilmstrip();
    if (!art || mLockFrame < 0 || !where) return;
    FixRects(false);
    // Drawn where the caller draws the door.
    XRect lock = mLockRect;
    // Shifts the lock by the difference between the caller's rectangle and the door's own, so it
    // stays in place on a door drawn elsewhere.
    lock.Offset(where->left - GetDrawRect().left, where->top - GetDrawRect().top);
    art->DrawFilmstripImage(short(mLockFrame), port, &lock, clip, 253);
}
