/*
 * Keeps a sprite in step with the hand cursor and turns mouse use into hand animations, sounds and
 * events for the pets. Moving the sprite moves the hand too, unless the sprite-only setter is
 * used. Each update first reads the button histories for a double click, then samples the cursor's
 * position into a history of directions. A full history with enough quick turns counts as a
 * wiggle, answered with a gesture or with an event to the pets.
 */
#include "Kovi/world/CursorSprite.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/BannerSprite.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"

#include <algorithm>

namespace {

XTSmartPtr<CursorSprite> theCursor;

constexpr const char* kCursorSounds = "\\Art\\Sprites\\Toyz\\Curs\\Sounds_Cursor.txt";
// A run shorter than this before a turn counts as a change of direction.
constexpr int kShortRun = 4;
constexpr int kWiggleChanges = 10;
constexpr int kKeptAfterAnalysis = 15;
// Seconds of stillness between the pets' notices; longer in the adoption centre.
constexpr int kStillSeconds = 60;
constexpr int kStillSecondsAdoption = 300;
constexpr int kFramesPerSecond = 20;

void PlayHandSound(CursorSprite& cursor, int sound) { cursor.PlaySoundIndex(sound, false, 100, 0, 0); }

} // namespace

CursorSprite* Get_g_CursorSprite() { return theCursor.get(); }

CursorSprite::~CursorSprite() = default;

void CursorSprite::InitCursorSprite(int16_t sessionID)
{
    InitVrelSprite(LoadInfo(sessionID, "Cursor"), 4);
    SetPhysical(false);
    SetSaveable(false);
    if (XCursor* hand = XCursor::theirCursor) {
        hand->ResetStack(0);
        hand->PushTransitionToNeutral(0);
    }
    mMotionCount = mLastX = mLastY = mStillFrames = 0;
    mReaction = -1;
    mReactionResult = 0;
    ClearCursorWigglingHistory();
    XSoundInit(kCursorSounds);
    theCursor = this;
    VrelSprite::s_CursorSprite = this;
}

void CursorSprite::SetDrawRect(const XRect& r)
{
    if (XCursor* hand = XCursor::theirCursor) hand->SetCursorPosition(XPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    VrelSprite::SetDrawRect(r);
}

XPoint CursorSprite::SetDrawPoint(XPoint p)
{
    if (XCursor* hand = XCursor::theirCursor) hand->SetCursorPosition(p);
    return VrelSprite::SetDrawPoint(p);
}

void CursorSprite::SetDrawPointForSpriteOnly(XPoint p) { VrelSprite::SetDrawPoint(p); }

void CursorSprite::PlayCursorAnimation(CursorSequence sequence)
{
    // Sequence 10 plays one of the sounds 10 to 13, sequences 11 and 14 one of 14 to 17. The
    // choice uses the game's random stream, so adding or dropping a call here shifts its later
    // draws.
    if (sequence == 10) PlayHandSound(*this, 10 + platform::GameDraw() % 4);
    if (sequence == 11 || sequence == 14) PlayHandSound(*this, 14 + platform::GameDraw() % 4);
    if (XCursor* hand = XCursor::theirCursor) hand->PushStoredAction(sequence, 1);
}

void CursorSprite::ClearCursorWigglingHistory() { std::fill(std::begin(mMotionHistory), std::end(mMotionHistory), 0); }

void CursorSprite::RunUpdate()
{
    VrelSprite::RunUpdate();
    CShlGlobals* g = Get_ShlGlobals();
    if (!g) return;
    XCursor* hand = XCursor::theirCursor;
    const bool rightDown = g->mRightButtonHistory[0];
    if (g->mLeftDoubleClickHistory[0] && !rightDown) {
        // A double click just after a sprite took a click belongs to that sprite.
        if (g->mClickCountdown == 0) {
            PlayHandSound(*this, g->mRunMode == CShlGlobals::kRunModeMauk ? PickFrom2(3, 4) : PickFrom3(2, 3, 4));
            if (hand) {
                hand->ResetStack(0);
                hand->PushStoredAction(15, 1);
                hand->PushTransitionToNeutral(0);
            }
            PushEventToAllKovi(47, Get_EmptySprite(), this, nullptr);
        }
    } else if (!g->mLeftButtonHistory[0] && !rightDown) {
        if (hand) hand->PushTransitionToNeutral(0);
    }
    // Counted down after the test above, so a countdown of 1 still blocks a double click in this
    // update.
    if (g->mClickCountdown > 0) --g->mClickCountdown;
    HandleCursorWiggling();
}

void CursorSprite::HandleCursorWiggling()
{
    // A gesture lasts until the hand has played out its stack; until then AnswerWiggle starts no
    // other.
    if (mReaction != -1 && (!XCursor::theirCursor || XCursor::theirCursor->IsCursorStackEmpty())) {
        mReaction = -1;
        mReactionResult = 0;
    }
    if (mMotionCount >= kHistorySize) {
        int changes = 0, run = 1;
        mSteady = true;
        for (int i = 1; i < kHistorySize; ++i) {
            if (mMotionHistory[i] == mMotionHistory[i - 1]) {
                ++run;
                continue;
            }
            mSteady = false;
            // Only a run ended by a turn is judged. In 1 1 4 4 4 4 2 the two 1s are a short run
            // and count, the four 4s do not, and the last 2 is not judged because nothing ends it.
            if (run < kShortRun) ++changes;
            run = 1;
        }
        if (changes < kWiggleChanges) {
            const int dropped = kHistorySize - kKeptAfterAnalysis;
            // The newest 15 directions move to the front, so a wiggle that straddles two analyses
            // is still partly seen. Copying towards the front is allowed by std::copy even where
            // the ranges overlap.
            std::copy(mMotionHistory + dropped, mMotionHistory + kHistorySize, mMotionHistory);
            std::fill(mMotionHistory + kKeptAfterAnalysis, mMotionHistory + kHistorySize, 0);
            mMotionCount = kKeptAfterAnalysis;
        } else {
            AnswerWiggle();
            mMotionCount = 0;
            ClearCursorWigglingHistory();
        }
    }

    const XPoint at = GetDrawPoint();
    if (at.x != mLastX || at.y != mLastY) {
        mStillFrames = 0;
    } else {
        ++mStillFrames;
        const CShlGlobals* g = Get_ShlGlobals();
        const int seconds = g && g->mShlMode == eShlAdoption ? kStillSecondsAdoption : kStillSeconds;
        // The count is at least 1 here, and the event repeats while the cursor rests: at 1200
        // frames, 2400 and so on (60 times 20), or every 6000 in the adoption centre.
        if (mStillFrames % (seconds * kFramesPerSecond) == 0) PushEventToAllKovi(49, Get_EmptySprite(), this, nullptr);
    }

    // Standing still gives 4, as do moves straight right or down; a step from (50, 50) to (40, 50)
    // gives 3. A resting cursor therefore makes one long run, not turns.
    int direction = 4;
    if (at.x < mLastX)
        direction = at.y < mLastY ? 1 : 3;
    else if (at.y < mLastY)
        direction = 2;
    if (mMotionCount < kHistorySize) mMotionHistory[mMotionCount++] = direction;
    mLastX = at.x;
    mLastY = at.y;
}

void CursorSprite::AnswerWiggle()
{
    tlvector<VrelSprite*> pets;
    if (Area* area = g_Oberon.GetCurrentArea()) area->GetHostList(pets, KoviMatch(), 0);
    for (VrelSprite* sprite : pets)
        if (auto* pet = dynamic_cast<PetSprite*>(sprite); pet && pet->AmIPetting()) return;
    VrelSprite* held = s_UserGrab;
    auto* first = pets.GetCount() > 0 ? dynamic_cast<PetSprite*>(pets[0]) : nullptr;
    // Only the first pet in the list is asked. While an earlier gesture is still running this test
    // fails, and the wiggle goes out as event 4 instead.
    if (first && mReaction == -1 && first->IsThisATrainableTreat(held)) {
        XCursor* hand = XCursor::theirCursor;
        if (hand) hand->ResetStack(1);
        mReactionResult = first->FindBouncyBallishPropNearSprite(held) ? 1 : 0;
        // Sequence, sound and caption of each gesture; the first row answers a prop found to perform with.
        static constexpr int kGestures[5][3] = {{19, 5, 10}, {19, 8, 6}, {17, 9, 7}, {18, 6, 8}, {20, 7, 9}};
        int row = 0;
        if (mReactionResult == 0) {
            mReaction = first->GetCurrentGesture();
            row = mReaction >= 1 && mReaction <= 4 ? mReaction : -1;
        } else {
            mReaction = 0;
        }
        if (row >= 0) {
            if (hand) hand->PushStoredAction(kGestures[row][0], 1);
            PlayHandSound(*this, kGestures[row][1]);
            BannerSprite::RaiseEventCaption(kGestures[row][2]);
        }
        return;
    }
    VrelSprite* actor = this;
    // The mouse's drive to flee comes with the mouse.
    if (held && IsThisAMouse(held)) actor = held;
    PushEventToAllKovi(4, actor, this, nullptr);
}
