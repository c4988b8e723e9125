// The pet's per-frame handlers: blinking and overlays, over-discipline, the user's tug, the start of petting,
// biorhythms, age, fatness and goal decisions, the carrying case's contact, and the two reactions that arrive
// from elsewhere (a dying sprite, catnip).
#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/XBrain.h"
#include "Kovi/heredity/Allele.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/EmotionManager.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/pet/GiftRecord.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/Oberon.h"
#include "Model/balls/XGlomz.h"
#include "Platform/Random.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A multiple of both 2520 and 1680, the two courtship intervals in HandleBiorhythms, so when
// bioFrames wraps to 0 the spacing of those passes stays even.
constexpr int kAgeStepFrames = 1209600;
// Must stay equal to kDecisionCountdown in PetSpriteGoals.cpp: CleanUpAfterPreviousGoal takes a
// countdown below that value to mean that the decision was not made in the current frame.
constexpr int kDecisionFrames = 200;
constexpr uint32_t kCodeCatnip = 0x4341544E; // 'CATN'
constexpr int kNoZBias = -30000;

int Rand() { return platform::GlobalRandom().Next(); }

// May be null, so callers test the result before reading a field.
const CShlGlobals* Shell() { return Get_ShlGlobals(); }

using shellstate::ScreenSaverRunning;

} // namespace

// Alternates between two phases, closed and open, timed by one countdown. A call that finds the
// countdown above zero just lowers it; the call that finds zero switches phase and sets the next
// wait. With a wait of 2 after closing, two calls count down and the third opens the eyes.
void PetSprite::HandleBlinking()
{
    PetPerception& p = mPerception;
    if (p.blinkCountdown > 0) {
        --p.blinkCountdown;
        return;
    }
    BallState& ball = GetNextBallState();
    if (!p.eyesClosed) {
        // Lid 0 is saved for both eyes, and must be read before the line below overwrites it;
        // reopening writes the saved value back to both lids.
        p.savedEyelid = ball.lid[0];
        ball.lid[0] = ball.lid[1] = 100;
        p.eyesClosed = true;
        p.blinkCountdown = 2 + (Rand() & 1);
        return;
    }
    ball.lid[0] = ball.lid[1] = p.savedEyelid;
    p.eyesClosed = false;
    // For a non-negative random value the eyes stay open for 30 to 129 counts, and up to 258 if
    // the wait is doubled below.
    p.blinkCountdown = 30 + (Rand() / 4) % 100;
    // While the flag is set, reopening the eyes when awake plays sound 10, with a 5% chance each
    // time that the flag is dropped. The return keeps sound 4 from being played on top.
    if (p.blinkSound && !AreWeAsleep()) {
        MapAndPlayPetSound(10);
        if (percentChance(50)) p.blinkCountdown *= 2;
        if (percentChance(5)) p.blinkSound = false;
        return;
    }
    if (GetPetBiorhythm2(this, eBioFullness) >= 98 || GetPetBiorhythm2(this, eBioFatness) >= 90)
        if (percentChance(10)) MapAndPlayPetSound(4);
}

// Keeps the overlay actions running. The last argument of PushLayeredUAction is the layer, and the
// looping overlays are pushed again only once their layer has no frames left, so that they don't
// pile up.
void PetSprite::HandleMiscLayering()
{
    PetPerception& p = mPerception;
    HandleBlinking();
    if (p.locomotionLayering && GetLayeredFramesRemaining(1) == 0) PushLayeredUAction(p.locomotionLayering, 1, 1);
    // Purring shares layer 0 with the idle action 523, and is handled first so that it gets the
    // free layer ahead of it.
    if (GetPurrLevel() && GetLayeredFramesRemaining(0) == 0)
        PushLayeredUAction(GetPurrLevel() == 1 ? 615 : 616, 1, 0);
    if (p.idleCountdown > 0) {
        --p.idleCountdown;
    } else if (GetLayeredFramesRemaining(0) == 0 && percentChance(25) && p.heldLevel != 100 && !AreWeAsleep()) {
        if (percentChance(50))
            PushLayeredUAction(523, 1, 0);
        else if (GetLayeredFramesRemaining(2) == 0)
            PushLayeredUAction(524, 1, 2);
        // The wait restarts even when layer 2 was busy and nothing was pushed, so a failed try
        // isn't repeated in the next frame.
        p.idleCountdown = 60 + (Rand() / 4) % 200;
    }
    // One-shot flag: cleared here so that a pick-up queues 611 and then 612 a single time.
    if (p.pickUpFlag) {
        PushLayeredUAction(611, rand2(1, 2), 0);
        PushLayeredUAction(612, 1, 0);
        p.pickUpFlag = false;
    }
}

void PetSprite::HandleMiscEnvironment()
{
    // A pet at the special depth of -30000 that isn't hiding behind something goes back to a depth
    // of 50, but not before it has stopped overlapping the case.
    if (GetDepthFix() == kNoZBias && !mPerception.hideBehind && IsShelfHere0()) {
        Sprite_Case* shelf = Get_g_Case();
        if (shelf && !AmIOverlappingWithSprite1(shelf)) SetDepthFix(50);
    }
    // Turns a flag set elsewhere into one event; without the reset the event would be pushed again
    // in the next frame.
    if (mPerception.overDisciplined) {
        PushEvent(eEventOverDisciplined, Get_EmptySprite(), Get_EmptySprite());
        mPerception.overDisciplined = false;
    }
}

// Decides what happens when the user presses the left button on something the pet holds: either a
// tug begins and the pet keeps hold, or the object goes over to the user's grab. Pets held by this
// pet are exempt. During a tug the method does no more than watch for a goal that should end it.
void PetSprite::HandleUserTugging()
{
    GoalManager* goals = GetGoalManager();
    if (mPerception.userTugging) {
        if (goals && goals->GetCurrentGoalOf(-1, nullptr, nullptr, 100)) CleanUpAfterTugging(false);
        return;
    }
    auto* held = dynamic_cast<VrelSprite*>(GetControlSprite());
    const CShlGlobals* shell = Shell();
    VrelSprite* cursor = VrelSprite::s_CursorSprite.get();
    if (!held || IsThisAPet(held) || !shell || !cursor) return;
    if (!shell->mLeftButtonHistory[0] || shell->mRightButtonHistory[0]) return;
    if (!held->GetDrawRect().Contains(GetSpriteLocation1(cursor))) return;
    auto* host = dynamic_cast<VrelSprite*>(GetInHost());
    const bool inBasket = host && host->IsBasketLike();
    // Both rolls must succeed, and the second is made only if the first does. With mapped chances
    // of 40 and 50 that is 20% of presses. Success means no tug: the object goes to the user.
    const bool stubborn = percentChance(MapTraitToRange(eTraitIndependence, 80, 0)) &&
                          percentChance(MapTraitToRange(eTraitNaughtiness, 100, 0));
    const bool inMouth = GetSpriteAttachedToBall(MapFromUBall(UBall(3))) == held;
    if (inMouth && !AmICatlike() && !inBasket && !stubborn) {
        // Set before the state change; from the next call on, the early branch at the top runs and
        // the press isn't evaluated again.
        mPerception.userTugging = true;
        mPerception.target = cursor;
        ResetStack(eResetSoft, 5);
        NewState(eStateTuggee);
        return;
    }
    DetachSprites(-1, 666);
    held->AttachedToGrabbing();
    MapAndPlayPetSound(9);
}

// Works in two parts. The first may start petting and then returns; the second keeps running
// petting up to date or ends it when a goal found by the query with 100 takes over. An active user
// tug, switched-off goal processing or the eStatePotatoBug state skips both.
void PetSprite::HandlePetting()
{
    PetPerception& p = mPerception;
    GoalManager* goals = GetGoalManager();
    if (p.userTugging || !goals || !goals->GetGoalProcessing() || GetPetCurrentState1(this) == eStatePotatoBug)
        return;
    const int state = GetPetCurrentState1(this);
    const bool onLedge = state == eStateBeOnLedge;
    // The hold-off flag is cleared by the goal decision in HandleBiorhythms, so it lasts at most
    // until the next decision is made.
    if (!AmIPetting() && !p.pettingHoldOff && !p.pettingReset) {
        const CShlGlobals* shell = Shell();
        // The area is the shell's rectangle in mode 0, and in other modes the case's rectangle
        // when there is a case.
        XRect play = shell ? shell->mShlRect : XRect();
        if (shell && shell->mShlMode != 0)
            if (Sprite_Case* shelf = Get_g_Case()) play = shelf->GetDrawRect();
        const bool inRect = play.Contains(GetSpriteLocation1(nullptr));
        const bool noBall = WhichBallBeingPet() == MapFromUBall(UBall(0));
        // Ball 0 counts as no ball being petted. A pet at depth -30000 is refused only while its
        // location lies inside the area chosen above.
        if (!p.suppressPettingStart && !noBall && !(GetDepthFix() == kNoZBias && inRect)) {
            const bool blockA = goals->GetCurrentGoalOf(-1, nullptr, nullptr, 100) != nullptr;
            VrelSprite* inHand = VrelSprite::s_UserGrab.get();
            // An object in hand allows petting only if its eAdjToyz value is 6; with an empty hand
            // the two tugging and suckling states block it.
            const bool blockB = inHand ? inHand->GetAdjValue(eAdjToyz) != 6
                                       : state == eStateSucklingStand || state == eStateUserTugToyTugging;
            auto* host = dynamic_cast<VrelSprite*>(GetInHost());
            // In a basket-like host the current stack is told to finish first. The pettingReset
            // flag then keeps later calls out of this start block and sends them to the update
            // part below. The check comes before blockA, so a blocking goal doesn't prevent it.
            if (!blockB && host && host->GetIsVrel() && host->IsBasketLike()) {
                ResetStack(eResetFinish, 5);
                p.pettingReset = true;
                return;
            }
            if (!blockA && !onLedge && !blockB) {
                HandleRewarded(inHand ? inHand : Get_EmptySprite(), VrelSprite::s_CursorSprite.get(), false, true);
                GotPlayedWith();
                if (GetSpriteAttitudeState(37) == 1 && percentChance(75)) p.blinkSound = true;
                if (WhichBallBeingPet() != MapFromUBall(UBall(3))) DetachSprites(-1, 666);
                InitPettingModes();
                if (GetIsNewborn()) ILoveYouMom(eGoalGoToSprite);
                ResetStack(eResetSoft, 5);
                PetRegionSwitch(WhichRegionBeingPet());
                return;
            }
        }
    }
    // A pet on a ledge gets the updates even when petting was never started, and neither it nor a
    // pending reset goes through the clean-up.
    if (AmIPetting() || p.pettingReset || onLedge) {
        if (goals->GetCurrentGoalOf(-1, nullptr, nullptr, 100) && !p.pettingReset && !onLedge) {
            CleanUpAfterPetting();
        } else {
            VrelSprite* inHand = VrelSprite::s_UserGrab.get();
            if (!inHand || inHand->GetAdjValue(eAdjToyz) == 6) {
                UpdatePettingCursor();
                UpdatePettingFuzz();
            }
        }
    }
}

// Advances the drives first, so that the age, fatness and goal decisions below work with values of
// this frame. Also counts bioFrames, the clock for ageing and courtship.
void PetSprite::HandleBiorhythms()
{
    PetPerception& p = mPerception;
    GoalManager* goals = GetGoalManager();
    if (tlvector<XBrain>* drives = GetBiorhythms())
        for (XBrain& drive : *drives) drive.Update();
    if (Personality* personality = GetPersonality()) personality->RelaxAssociations();

    const int ageNow = GetPetBiorhythm2(this, eBioAge);
    // -1 means the age has not been read yet. Taking the present age as the starting value keeps
    // the first call from being treated as a change.
    if (p.lastAge == -1) p.lastAge = ageNow;
    if (++p.bioFrames >= kAgeStepFrames) {
        p.bioFrames = 0;
        IncrementPetBiorhythm3(this, eBioAge, 6);
    }
    // Read again because the step above may have raised it; the comparison also catches changes
    // made elsewhere between calls.
    const int age = GetPetBiorhythm2(this, eBioAge);
    if (age != p.lastAge) {
        p.lastAge = age;
        UpdateZavevFileStuff();
    }

    // Relaxing wins where the intervals meet: 1680 and 3360 advance, 2520 relaxes, and 5040, a
    // multiple of both, relaxes.
    const bool relax = p.bioFrames % 2520 == 0, advance = !relax && p.bioFrames % 1680 == 0;
    if (relax || advance) {
        tlvector<XTSmartPtr<CharacterSprite>> others;
        GetOtherPetSprites(others, -1);
        for (const XTSmartPtr<CharacterSprite>& other : others)
            if (auto* pet = dynamic_cast<PetSprite*>(other.get())) ModifyCourtshipStage(pet, advance);
    }

    // Despite its name, the variable holds the eBioFatness drive. The model is touched only when
    // that value changes.
    const int fullness = GetPetBiorhythm2(this, eBioFatness);
    if (fullness != p.lastFullness) {
        p.lastFullness = fullness;
        const int hi = MapTraitToRange(eTraitMetabolism, 70, 80), lo = MapTraitToRange(eTraitMetabolism, 10, 30);
        int fat = 50;
        // Maps the drive to body fatness with 50 as the middle, in integer arithmetic. With hi 75,
        // a drive of 90 gives 50 + 15 * 50 / 25 = 80; with lo 20, a drive of 5 gives 50 - 37 = 13.
        // Between lo and hi it stays 50.
        if (fullness > hi) fat = 50 + (fullness - hi) * 50 / (100 - hi);
        else if (fullness < lo && lo > 0) fat = 50 - (lo - fullness) * 50 / lo;
        p.fatness = fat;
        if (XGlomz* model = GetGlomz()) model->SetFatness(fat, false);
    }

    const Goal* active = GetActiveGoal();
    // When the active goal blocks the search, the countdown rests at 0, so the decision comes in
    // the first frame without such a goal rather than after another full wait.
    if (p.decisionCountdown > 0) {
        --p.decisionCountdown;
    } else if (!(active && active->GetFlag(Goal::kBlockSearchFlag)) && goals) {
        // Set before the search: a clean-up caused by the new goal then sees the full countdown
        // and leaves what the mouth holds in place.
        p.decisionCountdown = kDecisionFrames;
        goals->SearchAndAddGoal(eSearchBiorhythm, eNoEvent, Get_EmptySprite(), Get_EmptySprite(), false);
        if (percentChance(ScreenSaverRunning() ? 25 : 15)) GenerateNewGoal();
        p.pettingHoldOff = false;
        if (percentChance(1) && percentChance(30)) p.blinkSound = true;
        if (Shell() && Shell()->mShlMode == 0 && percentChance(5))
            PushEvent(eEventBedtime, Get_EmptySprite(), VrelSprite::s_CursorSprite.get());
    }

    const int fatness = GetPetBiorhythm2(this, eBioFatness), fullnessDrive = GetPetBiorhythm2(this, eBioFullness);
    // Requested on each call while the condition lasts. The high limits are tested first, so
    // fatness 95 with fullness 5 counts as the overfed case.
    if (fatness > 90 || fullnessDrive > 95) {
        DecrementTraitValue3(this, eTraitLiveliness, 25);
        DecrementTraitValue3(this, eTraitIndependence, 25);
        IncrementTraitValue3(this, eTraitPlayfulness, 25);
    } else if (fatness < 10 || fullnessDrive < 10) {
        IncrementTraitValue3(this, eTraitLiveliness, 3);
        IncrementTraitValue3(this, eTraitIndependence, 3);
        DecrementTraitValue3(this, eTraitPlayfulness, 3);
    }
    if (GetTraitValue2(this, eTraitMessiness) == 100) {
        SetPetBiorhythm3(this, eBioFleas, 100);
        SetPetBiorhythm3(this, eBioSickness, 100);
        InfectOthers(true);
    }
}

// Removes the pet's ties to a sprite that is going away: goals and emotions first, then the
// remembered partners and targets. Clearing hideBehind also resets the hiding marker in the gift
// record, as CleanUpAfterPreviousGoal does, so the two stay in step.
void PetSprite::HandleSpriteDestroyed(VrelSprite* sprite, short int)
{
    if (!sprite) return;
    PetPerception& p = mPerception;
    if (GoalManager* goals = GetGoalManager()) goals->DeleteAllGoalsWithSprite(sprite, true);
    if (mEmotionManager) mEmotionManager->DeleteAllEmotionsWithSprite(sprite);
    if (sprite == p.socialPartner1.get()) {
        p.socialPartner1 = nullptr;
        StopAnySocialDiversion();
    } else if (sprite == p.socialPartner2.get()) {
        StopAnySocialDiversion();
    }
    if (sprite == p.lookTarget.get()) {
        p.lookTarget = nullptr;
        LookForward();
    }
    if (sprite == p.lastEaten.get()) p.lastEaten = nullptr;
    if (sprite == p.hideBehind.get()) {
        p.hideBehind = nullptr;
        if (HidingMarkerOf(*this) != 0) GiftRecordOf(*this).hidingMarker = 0;
    }
}

// Picks the reaction from attitude state 38. Cases that return have a goal request of their own;
// those that break, and unknown states, end in the general emotional goal unless quiet is set.
void PetSprite::HandleCatnipped(bool quiet)
{
    GoalManager* goals = GetGoalManager();
    if (KoviInfo* info = GetKoviInfo(); info && info->vetHistory)
        info->vetHistory->Record(kCodeCatnip, GetPetBiorhythm2(this, eBioCatnipped), 60);
    if (VrelSprite* eaten = mPerception.lastEaten.get()) eaten->PlayFoleySound(5, 0);
    VrelSprite* empty = Get_EmptySprite();
    switch (GetSpriteAttitudeState(38)) {
    case 1: mPerception.blinkSound = true; break;
    case 2:
        // Old goals are deleted before the request is made, since the other order could remove the
        // new goal as well.
        if (goals) goals->DeleteAllGoalsBeyondIndex(-1, false);
        SetPetBiorhythm3(this, eBioEnergy, 0);
        AddGoalRequest(eGoalSleep, 99, empty, empty, 1, 1, 0);
        return;
    case 3:
        if (goals) goals->DeleteAllGoalsBeyondIndex(-1, false);
        SetPetBiorhythm3(this, eBioSickness, 100);
        SetPetBiorhythm3(this, eBioEnergy, 25);
        DetachSprites(-1, 666);
        AddGoalRequest(eGoalEmotional, 99, empty, empty, 408, 0, 0);
        return;
    case 4:
        IncrementTraitValue3(this, eTraitNaughtiness, 100);
        AddGoalRequest(eGoalNaughty, 99, empty, empty, -1, -1, -1);
        return;
    case 5: SetPetBiorhythm3(this, eBioFleas, 100); break;
    case 6: AddGoalRequest(eGoalInsanity, 99, empty, empty, -1, -1, -1); return;
    default: break;
    }
    if (!quiet) AddGoalRequest(eGoalEmotional, 99, empty, empty, 302, 0, -1);
}

// Returns -1 without a personality; the callers here test for states from 1 up, so it matches none
// of them.
int PetSprite::GetSpriteAttitudeState(int kind)
{
    Personality* personality = GetPersonality();
    if (!personality) return -1;
    DataValue attitude;
    personality->GetSpriteAttitude(kind, attitude);
    return attitude.PickState();
}

// Returns the forepaw that leads in the facing direction. With x values of 120 and 100, rotation 0
// picks 120 and rotation 128 picks 100. Against the case, a raised paw is measured at ball 8 or 9
// instead of 6 or 7.
XPoint PetSprite::GetHandBorderPoint()
{
    const bool againstShelf = IsSpriteJuxtaposedWithShelf1(this, true);
    const int first = againstShelf && GetIfPawIsInAir(eBffPaw1InAir) ? 8 : 6;
    const int second = againstShelf && GetIfPawIsInAir(eBffPaw2InAir) ? 9 : 7;
    const XPoint a = GetBallPoint(MapFromUBall(UBall(first))), b = GetBallPoint(MapFromUBall(UBall(second)));
    const int rotation = GetSpriteRotation1(this);
    const bool facingRight = rotation >= -64 && rotation <= 64;
    return facingRight == (a.x >= b.x) ? a : b;
}

// Shifts the pet vertically so that the given point meets the case's bottom edge: bottom 300 and
// point 296 move it by 4. The horizontal position is left alone.
void PetSprite::SetHandBorderPoint(XTPoint<int> point, int, int)
{
    Sprite_Case* shelf = Get_g_Case();
    if (!shelf) return;
    const int d = shelf->GetDrawRect().bottom - point.y;
    const int rotation = std::abs(GetSpriteRotation1(this));
    const int mode = mPerception.caseContactMode;
    // A pet that has crossed back over the edge and is turned away from it is not pulled back.
    if ((mode == 2 && d > 0 && rotation > 96) || (mode == 1 && d < 0 && rotation < 32)) return;
    const XPoint at = GetDrawPoint();
    SetDrawPoint(XPoint(at.x, at.y + d));
}

// Lets the pet push the case with its paws and sorts it in front of or behind it. caseContactSide
// is worked out anew on each call, while caseContactMode keeps the side of first contact until the
// two no longer overlap or the user grabs the case.
void PetSprite::HandleCaseZSort()
{
    PetPerception& p = mPerception;
    p.caseContactSide = 0;
    const XPoint h = GetHandBorderPoint();
    Sprite_Case* shelf = Get_g_Case();
    const bool caseHeld = shelf && VrelSprite::s_UserGrab.get() == shelf;
    if (caseHeld) p.caseContactMode = 0;
    const int state = GetPetCurrentState1(this);
    const bool stateAllows = state != eStateExitPetDoor && state != eStateEnterPetDoor && state != eStateHeld &&
                             state != eStateDropped && state != eStateJumpToEdge && state != eStateJumpToLedge &&
                             state != eStateBeOnLedge && !(state == eStatePotatoBug && GetControlSprite());
    auto* hostSprite = dynamic_cast<VrelSprite*>(GetInHost());
    if (shelf && IsShelfHere0() && GetCaseable() && !caseHeld && !ScreenSaverRunning() && !p.notYetOut &&
        stateAllows && !hostSprite) {
        const XRect r = shelf->GetDrawRect();
        const bool inX = h.x > r.left - 25 && h.x < r.right + 25;
        // Compares the paw with its place in the previous call, with 2 units of slack. For a
        // bottom of 300, moving from 295 to 301 is down only; resting at 300 satisfies both, and
        // up then wins below.
        const bool down = h.y >= r.bottom - 2 && p.lastHandBorder.y <= r.bottom + 2;
        const bool up = h.y <= r.bottom + 2 && p.lastHandBorder.y >= r.bottom - 2;
        const bool touch = inX && (down || up);
        if (p.caseContactMode == 0 && !touch) {
            // Contact has ended: the case is given the last push as its velocity, once, because
            // the push is zeroed right after.
            if (p.lastCasePush.x || p.lastCasePush.y)
                shelf->SetVelocity(XTPoint<int>(p.lastCasePush.x, p.lastCasePush.y));
            p.lastCasePush = XPoint();
        } else {
            if (touch) {
                p.caseContactSide = up ? 1 : 2;
                if (p.caseContactMode == 0) p.caseContactMode = p.caseContactSide;
            }
            // Largest push per call: none for a newborn, 1 in a quarter of calls, otherwise by
            // age, so below 50 gives 0 and 100 gives 2.
            int step = GetIsNewborn() ? 0 : percentChance(25) ? 1 : GetPetBiorhythm2(this, eBioAge) / 50;
            const Area* area = g_Oberon.GetCurrentArea();
            if (area && r.bottom - area->GetHorizonAt(r.GetCenter()) < 75) step = 0;
            // Lets the push grow by no more than 1 per call: with step 3 and a last push of 1, the
            // limit is 2.
            const int limitX = std::min(step, std::abs(p.lastCasePush.x) + 1);
            const int limitY = std::min(step, std::abs(p.lastCasePush.y) + 1);
            int dx = std::clamp(h.x - p.lastHandBorder.x, -limitX, limitX);
            int dy = std::clamp(h.y - p.lastHandBorder.y, -limitY, limitY);
            // Side 1 can push the case only upwards and side 2 only downwards, so the pet doesn't
            // drag it back.
            if ((dy > 0 && p.caseContactMode == 1) || (dy < 0 && p.caseContactMode == 2)) dy = 0;
            const int rotation = GetSpriteRotation1(this);
            if ((dx > 0 && rotation > 0) || (dx < 0 && rotation <= 0)) dx = 0;
            const XPoint at = shelf->GetDrawPoint();
            shelf->SetDrawPoint(XPoint(at.x + dx, at.y + dy));
            if ((dx || dy) && Shell() && Shell()->mFrameCount % 5 == 0)
                shelf->PlaySoundIndex((AmICatlike() ? 306 : 357) + (Rand() / 4) % 7, false, 90, 0, 0);
            // Must follow the move of the case, because it reads the case's new bottom edge.
            SetHandBorderPoint(h, dx, dy);
            p.lastCasePush = XPoint(dx, dy);
        }
        const bool overlap = GetDrawRect().Intersects(r);
        if (!overlap) p.caseContactMode = 0;
        if (touch || overlap) {
            const bool behind = p.caseContactMode == 2 || (p.caseContactMode == 0 && h.y < r.bottom);
            SetTarget(shelf, behind ? 0 : 3);
        }
    }
    // Stored even when the case was not handled, so that the next crossing test compares
    // neighbouring calls and not an old position.
    p.lastHandBorder = h;
    p.lastDrawPoint = GetDrawPoint();
}
