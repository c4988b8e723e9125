/*
 * Builds the mouse or cockroach, drives it frame by frame, and handles its being lifted, hung by
 * the tail and let go. Each frame RunUpdate refreshes the four biorhythms, then steps the global
 * machine, then the fine one; both call back into the Do... handlers through Dispatch with
 * entering and leaving flags. A click (RunClicks) or a pet (CaughtBy) sets mCaptor and switches to
 * dangling, and losing the captor leads through post-dangling back to exploring. The handlers
 * share mCaptor, mFalling and mDangleCount, so these must be set before the state change that
 * reads them.
 */
#include "Kovi/pet/MouseSprite.h"

#include "Engine/core/XApex.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/stage/XCursor.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Model/balls/XGlomz.h"
#include "Model/description/Zavev.h"
#include "Model/script/ScriptVerbs.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

// The position in this list decides what a sprite is: InitMouseSprite and GetOther compare entries
// 0 and 1 with `this`, so reordering the entries changes which are mice.
tlvector<XTSmartPtr<MouseSprite>> g_MouseSprite;

namespace {


constexpr const char* kMouseFolder = "\\KviFiles\\Mouse\\";
constexpr const char* kMouseScripts = "\\kvifiles\\mouse\\mouse.scp";
// The head fudger that curls while the mouse hangs.
constexpr int kDangleFudger = kFudgerHeadTilt;

using buttonhistory::NewPress;

// The names only label trace lines: a program without its name tables still has its mice.
void LoadNames(StateMachine& machine, int resource, int count)
{
    try {
        machine.LoadStateNames(resource, count);
    } catch (ErrorType) {
        // The exception is swallowed here, so the error recorded in the global has to be cleared
        // as well, or it would outlive the failure it stands for.
        XApex::theirError = kErrNone;
        platform::Trace(platform::kTraceWarning, "the mouse's state names %d are missing", resource);
    }
}

} // namespace

void GlobalMouseStateMachine::InitMouseGlobalState(MouseSprite* mouse)
{
    mMouse = mouse;
    LoadNames(*this, 4000, 4);
}

void GlobalMouseStateMachine::Dispatch(bool entering, bool leaving)
{
    // The machine can exist before InitMouseGlobalState has given it a mouse; until then no
    // handler runs.
    if (!mMouse) return;
    switch (GetCurState()) {
    case eMouseGSInHole: mMouse->DoGSInMouseHole(entering, leaving); break;
    case eMouseGSExplore: mMouse->DoGSMouseExplore(entering, leaving); break;
    case eMouseGSFlee: mMouse->DoGSMouseFlee(entering, leaving); break;
    default: break;
    }
}

MouseSprite::MouseSprite()
{
    // One entry for each MouseBiorhythm value; InitBrain and the trait helpers index this list
    // without a range check.
    mBiorhythms.SetSize(4);
    // A mouse swings on a short tail, and never further than it reaches.
    mSwingLength = 47;
    SetSwingRange(true);
}

MouseSprite::~MouseSprite() = default;

// A const method can hand out a modifiable list because mBiorhythms is declared mutable.
tlvector<XBrain>* MouseSprite::GetBiorhythms() const { return &mBiorhythms; }

// The sprite must already be stored in g_MouseSprite when this is called: its kind is found by
// looking for itself in entries 0 and 1, and a sprite not found there becomes a cockroach. The
// kind then picks the identity, the body file, the lure shyness and, in InitBrain, a centring
// rate.
void MouseSprite::InitMouseSprite(int16_t sessionID)
{
    const bool first = g_MouseSprite.GetCount() > 0 && g_MouseSprite[0].get() == this;
    const bool second = g_MouseSprite.GetCount() > 1 && g_MouseSprite[1].get() == this;
    mCockroach = !first && !second;
    InitVrelSprite(LoadInfo(sessionID, mCockroach ? "Cockroach" : "Mouse"), 0);
    InitHost(eOpenAll, false, 0);
    SetAdjValue(eAdjChrz, 2);
    SetAdjValue(eAdjMouselike, 100);
    // The remainder is 0 to 10, so size and mass each fall between 40 and 50, and friction below
    // between 45 and 55; each individual differs a little.
    SetAdjValue(eAdjSize, 40 + platform::GameDraw() % 11);
    SetAdjValue(eAdjMass, 40 + platform::GameDraw() % 11);
    SetAdjValue(eAdjFriction, 45 + platform::GameDraw() % 11);
    SetSaveable(false);

    mZavev = std::make_unique<Zavev>(GetLibraryList());
    mModel = new XGlomz(GetLibraryList());
    const char* body = first ? "\\KviFiles\\Mouse\\mouse1.lnz"
                       : second ? "\\KviFiles\\Mouse\\mouse2.lnz"
                                : "\\KviFiles\\Mouse\\cockroach.lnz";
    mZavev->LoadZavevFile(body, mModel.get(), uint32_t(platform::GameDraw()));
    mModel->InitGlomz(kMouseFolder, mZavev.get(), "Mouse");
    InitScriptSprite(mModel.get(), 0, eScriptSpriteBody);
    LoadScripts(kMouseScripts, nullptr);
    BallState& next = GetNextBallState();
    // Turns a percentage into a scale where 256 is full size: 100 gives 256, 50 gives 128, and 33
    // gives 84 because the division drops the fraction. Both scales are set before the coordinates
    // are computed, since the frame size read afterwards comes from that same ball state.
    next.commonScale = mZavev->mDefaultScales[0] * 256 / 100;
    next.sizeScale = mZavev->mDefaultScales[1] * 256 / 100;
    mModel->GetCartesianCoordinates(next);
    const XRect frame = next.frameRect;
    // Only the width and height of the frame are used; the rectangle starts at the origin whatever
    // position the frame had.
    SetDrawRect(XRect(0, 0, frame.Width(), frame.Height()));

    mGlobalMachine = std::make_unique<GlobalMouseStateMachine>();
    mGlobalMachine->InitMouseGlobalState(this);
    for (std::unique_ptr<Sprite_Util>& util : mUtilitySprites) {
        util = std::make_unique<Sprite_Util>();
        util->InitUtil(GetNewSessionID(4000), nullptr);
    }
    SetHeft(3);
    InitBrain();

    for (int f : {int(kFudgerTilt), int(kFudgerRoll)}) GetFudger(f).SetDefaultAimRate(5000, 3, 90, 0);
    GetFudger(kFudgerTilt).SetLowerLim(-40);
    GetFudger(kFudgerTilt).SetUpperLim(40);
    GetFudger(kFudgerRoll).SetLowerLim(-50);
    GetFudger(kFudgerRoll).SetUpperLim(50);
    // Replaces the 5000 that the loop above gave the tilt; the roll keeps 5000.
    GetFudger(kFudgerTilt).SetDefaultAimRate(3000, 3, 90, 0);
    for (int f : {int(kFudgerRotation), int(kFudgerHeadRotation)}) GetFudger(f).SetFudgerNow(GetFudger(f).GetValue());
    LoadNames(*this, 2000, 9);
    GetFudger(kDangleFudger).SetAimRate(5000);

    mPeekDone = mNoBait = mPullOutRequest = mBannerShown = mBusy = false;
    mLureShy = platform::GameChance(mCockroach ? 90 : 50);
    mInitZero = 0;

    // Joining the world comes last, once the body, scripts, both machines and the biorhythms are
    // in place.
    g_Oberon.AddVrel(*this);
    g_Oberon.MoveVrelToHere(*this, -1);
}

void MouseSprite::InitBrain()
{
    struct Drive {
        int center, rate, value;
    };
    // The rows follow the order of MouseBiorhythm. Fear starts at 30 to 99 with its centre at 0,
    // while curiosity starts at its centre of 100. The first row's rate is 2 for a cockroach and 8
    // for a mouse.
    const Drive drives[4] = {{0, mCockroach ? 2 : 8, 100}, {0, 10, 30 + platform::GameDraw() % 70}, {0, 10, 0}, {100, 10, 100}};
    for (int i = 0; i < 4; ++i) {
        XBrain& brain = mBiorhythms[i];
        brain.InitBrain(eBrainDrifting, i);
        brain.SetCenterVal(drives[i].center);
        brain.SetCenteringRate(drives[i].rate);
        brain.SetVal(drives[i].value);
    }
}

void GlobalMouseStateMachine::NewState(MouseGlobalState state)
{
    // Traced before BaseNewState so that GetCurState still gives the state being left.
    if (mMouse) mMouse->TraceChange(true, GetCurState(), state);
    BaseNewState(state);
}

// Switches the fine state and, for every state but the two dangling ones, levels a body still
// tilted or rolled from hanging. The swing sprite is dropped before the levelling starts.
void MouseSprite::NewState(MouseState state)
{
    TraceChange(false, GetCurState(), state);
    BaseNewState(state);
    if (state == eMouseDangling || state == eMousePostDangling) return;
    const BallState& pose = GetNextBallState();
    if (pose.tilt == 0 && pose.rotationZ == 0) return;
    platform::Trace(platform::kTraceNote, "###NOTE:  Doing extra special tilt/roll reset");
    SetSwingSprite(nullptr);
    ResetTiltAndRoll();
}

void MouseSprite::ResetTiltAndRoll()
{
    // Aimed, not aligned over steps: a swing leaves the fudgers' own values apart from the pose, and an
    // alignment counted from them would settle the mouse askew. The aim eases the pose itself back to level.
    SetXYZRotation(0, kKeepRotation, 0, false);
}

void MouseSprite::Dispatch(bool entering, bool leaving)
{
    switch (GetCurState()) {
    case eMouseWaitInHole: DoMouseWaitInHole(entering, leaving); break;
    case eMouseMightComeOut: DoMouseMightComeOut(entering, leaving); break;
    case eMouseLocomote: DoMouseLocomote(entering, leaving); break;
    case eMouseSniffingInterest: DoMouseSniffingInterest(entering, leaving); break;
    case eMouseLookAround: DoMouseLookAround(entering, leaving); break;
    case eMouseDangling: DoMouseDangling(entering, leaving); break;
    case eMousePostDangling: DoMousePostDangling(entering, leaving); break;
    case eMousePlayDead: DoMousePlayDead(entering, leaving); break;
    default: break;
    }
}

// Entry 0 gets entry 1, and any other sprite gets entry 0, so a cockroach's other is the first
// mouse. The result is null when the list is too short or the entry is empty.
MouseSprite* MouseSprite::GetOther()
{
    const int index = g_MouseSprite.GetCount() > 0 && g_MouseSprite[0].get() == this ? 1 : 0;
    return index < g_MouseSprite.GetCount() ? g_MouseSprite[index].get() : nullptr;
}

// A cover on the hole never stops a cockroach, and without the globals the hole counts as open.
bool MouseSprite::IsMouseHoleCovered()
{
    if (mCockroach) return false;
    const CShlGlobals* g = Get_ShlGlobals();
    return g && g->mCoverMouseHole;
}

int MouseSprite::MapBiorhythmToRange(MouseBiorhythm which, int a, int b)
{
    return Map0To100ToRange(mBiorhythms[which].GetVal(), a, b);
}

// Exactly 50 already counts as positive.
bool MouseSprite::PositiveTrait(MouseBiorhythm which) { return mBiorhythms[which].GetVal() >= 50; }

bool MouseSprite::IsSpriteBeingHeldByCursor(VrelSprite* sprite)
{
    VrelSprite* cursor = VrelSprite::s_CursorSprite.get();
    return sprite && cursor && (sprite == cursor || sprite->GetGrabbing() == cursor);
}

bool MouseSprite::AmIAboveHorizon() { return IsPointAboveHorizon1(GetDrawPoint()); }

bool MouseSprite::IsCaptorCursor() const
{
    return mCaptor && mCaptor.get() == VrelSprite::s_CursorSprite.get();
}

XSprite* MouseSprite::GetSpritePtrFromGenericType(EScriptSpriteToken token)
{
    // The dangle script names its captor by session ID.
    if (mCaptor && int(token) == mCaptor->GetSessionID()) return mCaptor.get();
    return CharacterSprite::GetSpritePtrFromGenericType(token);
}

// Notes who held the mouse before this frame's click, then lets the user lift it by pressing a
// button over it. A pending grabber takes precedence over the current one and is used up once.
void MouseSprite::RunClicks()
{
    Host::RunClicks();
    mPreviousGrabber = mGrabbing.get();
    if (mPendingGrabber) {
        mPreviousGrabber = mPendingGrabber.get();
        mPendingGrabber = nullptr;
    }
    if (GetGrabbing() || VrelSprite::s_UserGrab || VrelSprite::s_UserStop) return;
    CShlGlobals* g = Get_ShlGlobals();
    if (!g) return;
    const XPoint at = g->mCursorHistory[0];
    const XRect rect = GetDrawRect();
    // The left and top edges belong to the rectangle, the right and bottom ones do not: with left
    // 10 and right 20, x = 10 hits and x = 20 misses.
    if (!(at.x >= rect.left && at.x < rect.right && at.y >= rect.top && at.y < rect.bottom)) return;
    if (dynamic_cast<Area*>(GetInHost()) && VrelSprite::s_UserStop.get() != this) VrelSprite::s_UserStop = this;
    if (!NewPress(g->mLeftButtonHistory) && !NewPress(g->mRightButtonHistory)) return;
    // A mouse waiting in its hole or already held by another sprite cannot be lifted this way.
    if (GetCurState() == eMouseWaitInHole || GetSpriteHoldingSprite1(this)) return;
    VrelSprite* cursor = VrelSprite::s_CursorSprite.get();
    if (!cursor) return;
    SetGrabbing(cursor, nullptr);
    // The captor is set before the state changes because the entry step of DoMouseDangling puts
    // its session ID in the swing script. The stack is reset first too, so that it cannot wipe
    // what that entry pushes.
    mCaptor = cursor;
    ResetStack(eResetHard, 5);
    NewState(eMouseDangling);
}

// Raises fear to 100 and hangs the mouse from the captor. A mouse that is already dangling is not
// refused: the new captor replaces the old one.
bool MouseSprite::CaughtBy(VrelSprite* captor)
{
    const int state = GetCurState();
    if (!captor || state == eMouseWaitInHole || state == eMouseMightComeOut) return false;
    mBiorhythms[eMouseBio1].SetVal(100);
    DetachSprites(-1, 666);
    mCaptor = captor;
    ResetStack(eResetHard, 5);
    NewState(eMouseDangling);
    return true;
}

// Only the captor is cleared; the next frame of DoMouseDangling finds none and moves on to
// post-dangling.
void MouseSprite::ReleasedByCaptor() { mCaptor = nullptr; }

void MouseSprite::PushDangleAction()
{
    PushStoredAction(mCockroach ? kCockroachDangleAction : kDangleAction, -1, false);
    if (platform::GameChance(50)) PushLayeredAction(kKickLayer, -1, 1, 0, -1);
}

// Entry starts the swing and sets the head curl, leaving undoes the grab and the swing, and the
// frames between replay the dangle action until the captor is gone or a mouse held by a pet plays
// dead.
void MouseSprite::DoMouseDangling(bool entering, bool leaving)
{
    if (entering) {
        PushScriptElements({eVerbEnableSwing1, mCaptor ? int32_t(mCaptor->GetSessionID()) : 0, eVerbEndPos});
        // Only a pet's hold restarts the dangle count; in other hands the mouse grows more
        // frightened instead, by 45, or 100 for a cockroach.
        if (mCaptor && mCaptor->GetIsKovi()) {
            mDangleCount = 0;
        } else {
            mBiorhythms[eMouseBio1].Increment(mCockroach ? 100 : 45);
            if (XCursor* hand = XCursor::theirCursor) {
                hand->JumpCutToCursor(0, false);
                hand->PushTransitionToNeutral(1);
            }
        }
        // Gives a curl of -4 to -2, which post-dangling sets back to 0.
        GetFudger(kDangleFudger).SetDriftTarget(-4 + platform::GameDraw() % 3);
        return;
    }
    if (leaving) {
        SetGrabbing(nullptr, nullptr);
        SetSwingSprite(nullptr);
        // mCaptor is not cleared on leaving, so a mouse let go by the user can still be told from
        // one let go by a pet; the entry of post-dangling clears it.
        if (IsCaptorCursor())
            if (XCursor* hand = XCursor::theirCursor) hand->PushTransitionToNeutral(0);
        return;
    }
    const CShlGlobals* g = Get_ShlGlobals();
    const bool buttonDown = g && (g->mLeftButtonHistory[0] || g->mRightButtonHistory[0]);
    // The user's hold lasts while either button is down; missing globals count as both buttons up.
    // Past this test mCaptor is known to be set, and the code below relies on it.
    if (!mCaptor || (IsCaptorCursor() && !buttonDown)) {
        ResetStack(eResetHard, 5);
        NewState(eMousePostDangling);
        return;
    }
    if (PopScript() & kStepStackRanOut) {
        if (mCaptor->GetIsKovi()) {
            // The limit of 2 to 4 is drawn anew each time the script runs out. At counts 0 and 1
            // the mouse always goes on, at 2 or 3 it may play dead, and at 4 it surely does. A
            // cockroach past the limit just keeps dangling.
            if (mDangleCount < 2 + platform::GameDraw() % 3) {
                ++mDangleCount;
            } else if (!mCockroach) {
                NewState(eMousePlayDead);
                return;
            }
        } else {
            mBiorhythms[eMouseBio1].Increment(5);
        }
        PushDangleAction();
        // Starts the action just pushed within the same frame, as the earlier call found the stack
        // empty.
        PopScript();
    }
    if (IsCaptorCursor() && g) SetBallPoint(kTailBall, g->mCursorHistory[0]);
}

// mFalling splits this state in two: while false the mouse is still in the air and repeats its
// dangle action, once true it is down and only waits for its script to end before exploring.
void MouseSprite::DoMousePostDangling(bool entering, bool leaving)
{
    if (leaving) return;
    if (entering) {
        mCaptor = nullptr;
        PushScriptElements({eVerbDisableSwing0, eVerbEndPos});
        GetFudger(kDangleFudger).SetDriftTarget(0);
        // Let go at or below the horizon, the mouse counts as landed at once: it is levelled and
        // skips the landing action.
        if (!AmIAboveHorizon()) {
            mFalling = true;
            ResetTiltAndRoll();
        } else {
            mFalling = false;
            PushDangleAction();
            // Let go in the air, it drops from where it hung.
            SetSpeed(0);
            mPhysicsState = 0;
            mFreshFall = true;
        }
        return;
    }
    const bool done = (PopScript() & kStepStackRanOut) != 0;
    // The frame that crosses the horizon swaps the dangle action for the landing one and returns,
    // because `done` still speaks of the script just dropped.
    if (!mFalling && !AmIAboveHorizon()) {
        mFalling = true;
        ResetStack(eResetHard, 5);
        PushStoredAction(kLandingAction, -1, false);
        return;
    }
    if (!done) return;
    if (!mFalling) {
        PushDangleAction();
        PopScript();
    } else {
        mGlobalMachine->NewState(eMouseGSExplore);
    }
}

void MouseSprite::DoPhysics()
{
    // Base physics runs only for the drop after release; it stops as soon as the mouse is no
    // longer above the horizon.
    if (GetCurState() == eMousePostDangling && AmIAboveHorizon()) VrelSprite::DoPhysics();
}

int MouseSprite::MapFromUBall(UBall ball)
{
    // Relies on the four paw values being consecutive: the offset from eUBallPaw1 indexes
    // kPawBalls, so the first paw gives ball 10.
    if (ball >= eUBallPaw1 && ball <= eUBallPaw4) return kPawBalls[ball - eUBallPaw1];
    return CharacterSprite::MapFromUBall(ball);
}

// Says whether the horizon rule applies. It is waived near the hole while walking, in the screen
// saver, while peeking out and during the drop after release. The const_cast is needed because the
// position and hole lookups are not const.
bool MouseSprite::GetShouldIDoHorizon() const
{
    auto* self = const_cast<MouseSprite*>(this);
    if (GetCurState() == eMouseLocomote) {
        if (VrelSprite* hole = self->GetMouseHole()) {
            const XPoint p = self->GetDrawPoint(), h = hole->GetDrawPoint();
            // With the hole at (200, 300), a walking mouse is exempt for x from 151 to 249 and y
            // from 251 down the screen; the bounds themselves are excluded.
            if (h.x - 50 < p.x && p.x < h.x + 50 && p.y > h.y - 50) return false;
        }
    }
    const CShlGlobals* g = Get_ShlGlobals();
    if (g && g->mScreenSaverRunning) return false;
    if (GetCurState() == eMouseMightComeOut) return false;
    if (GetCurState() == eMousePostDangling && !mFalling) return false;
    return true;
}

void MouseSprite::Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e)
{
    // Inside its hole the mouse is out of sight.
    if (GetCurState() == eMouseWaitInHole) return;
    ScriptSprite::Draw(clip, where, port, e);
}

bool MouseSprite::HiddenInHole() const { return GetCurState() == eMouseWaitInHole && mFramesInHole > 1; }

// The three overloads share one test and must keep doing so, or a hidden mouse would still cause
// redrawing through one of them.
void MouseSprite::SetDirty(const XRegion& region, bool redraw)
{
    if (!HiddenInHole()) VrelSprite::SetDirty(region, redraw);
}

void MouseSprite::SetDirty(const XRect& r, bool redraw)
{
    if (!HiddenInHole()) VrelSprite::SetDirty(r, redraw);
}

void MouseSprite::SetDirty(bool redraw)
{
    if (!HiddenInHole()) VrelSprite::SetDirty(redraw);
}

void MouseSprite::RunUpdate()
{
    // Counted before the machines run: a mouse that enters the hole during this update has 0 now,
    // 1 on the next update and 2 on the one after, when HiddenInHole becomes true. Its old picture
    // can thus still be marked for erasing.
    mFramesInHole = GetCurState() == eMouseWaitInHole ? mFramesInHole + 1 : 0;
    VrelSprite::RunUpdate();
    Sprite_Case* carryingCase = Get_g_Case();
    const int state = GetCurState();
    // While it hangs, drops or lies within the carrying case, the mouse is neither sunk to the
    // cockroach depth nor given the case as target.
    const bool protectedNow = state == eMouseDangling || state == eMousePostDangling ||
                              (carryingCase && carryingCase->GetDrawRect().Contains(GetDrawPoint()));
    if (mCockroach && !protectedNow) {
        SetDepth(kCockroachDepth);
    } else if (IsShelfHere0() && !protectedNow) {
        SetTarget(carryingCase, carryingCase ? 0 : -1);
    }
    // The drives move first so that both machines decide on this frame's values, and the global
    // machine precedes the fine one so that a change it makes is seen in the same frame.
    for (XBrain& brain : mBiorhythms) brain.Update();
    if (mGlobalMachine) mGlobalMachine->UpdateState();
    UpdateState();
    UpdateShiftSprite();
}

// Lets go of a vanishing sprite in each role checked here: control sprite, curiosity and
// head-tracking target. One sprite may fill several, so the tests are independent; a lost
// curiosity is replaced by the next one.
void MouseSprite::HandleSpriteDestroyed(VrelSprite* sprite)
{
    if (!sprite) return;
    if (static_cast<XSprite*>(sprite) == static_cast<XSprite*>(GetControlSprite())) DetachSprites(-1, 666);
    if (sprite == mCuriosity.get()) mCuriosity = GetNextCuriosity();
    if (static_cast<XSprite*>(sprite) == mTargetSprite.get()) SetHeadTracking(false, nullptr, eHeadTrackPlain, 2500, false);
}

// Clears scripts, layers and head tracking and aims the head back to 0 before the global machine
// sends the mouse home, so nothing from the old activity is left to clash with the new state.
void MouseSprite::ResetMouse()
{
    ResetStack(eResetHard, 5);
    SupressNextAutoTransition();
    ResetAllLayeredActions();
    SetHeadTracking(false, nullptr, eHeadTrackPlain, 2500, false);
    for (int f : {int(kFudgerHeadRotation), int(kFudgerHeadTilt), int(kFudgerHeadCock)}) GetFudger(f).SetAimTarget(0);
    g_Oberon.MoveVrelToHere(*this, -1);
    if (mGlobalMachine) mGlobalMachine->NewState(eMouseGSInHole);
}
