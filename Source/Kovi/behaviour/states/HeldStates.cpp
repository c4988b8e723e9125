/*
 * Takes a pet from being picked up, by the hand or by another pet's mouth, through hanging there
 * to being let go and landing. Entering the held state stops goal processing, and its frames then
 * choose reactions and hang the pet by the neck until a release switches it to the dropped state.
 * That state first looks for a door, basket or ledge to go to, then plays a throw, a wall jump, a
 * fall or a plain landing before goals resume. The mHeld record and the heldLevel and droppedFlag
 * fields carry over between the two states, so what happened in the hand shapes the landing.
 */
#include "Kovi/behaviour/states/HeldStates.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/states/HandMove.h"


#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/sound/MMouseDevice.h"
#include "Engine/stage/XCursor.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/XBrain.h"
#include "Kovi/behaviour/states/StatePet.h"
#include "Kovi/pet/EmotionManager.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/BannerSprite.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/world/Oberon.h"
#include "Model/balls/XGlomz.h"
#include "Model/script/ScriptVerbs.h"

#include <cstdlib>
#include <strings.h>

namespace {

constexpr int kEmotionAnger = 4;
constexpr int kEmotionFear = 6;
constexpr int kFall = 132;
constexpr int kLanding = 133;
// The banner sprite's event captions shown when a pet is let go at a pet door: a parent that goes back for its
// young, and a young one that may not go through alone.
constexpr int kDoorParentBanner = 18;
constexpr int kDoorYoungBanner = 19;

// The shell's mode word: 0 (the adoption centre) keeps the held and dropped reactions plain.
int ModeWord()
{
    const CShlGlobals* g = Get_ShlGlobals();
    return g ? int(g->mShlMode) : int(eShlNormal);
}

// The user's button still holds the pet.
bool HandHolds(PetSprite& pet)
{
    // Missing globals or a missing cursor count as a release, so the pet is dropped instead of
    // hanging from nothing.
    const CShlGlobals* g = Get_ShlGlobals();
    VrelSprite* cursor = VrelSprite::s_CursorSprite;
    return g && cursor && pet.GetGrabbing() == cursor && g->mRightButtonHistory[0];
}

// Index 0 is the newest cursor point and 1 the one before it.
XPoint MousePoint(int back)
{
    const CShlGlobals* g = Get_ShlGlobals();
    return g ? g->mCursorHistory[back] : XPoint();
}

MMouseDevice* TactileMouse()
{
    CShlGlobals* g = Get_ShlGlobals();
    return g ? g->mTactileMouse.get() : nullptr;
}

using behaviorhelpers::Ball;

// The pet's own measures used as distances: half its drawn width and half its drawn height.
int SizeValue(PetSprite& pet) { return pet.GetDrawRect().Width() / 2; }
int HeightValue(PetSprite& pet) { return pet.GetDrawRect().Height() / 2; }

int NeckSize(PetSprite& pet)
{
    // A size of 0, for a missing model or ball, simply removes the neck offset in Hang.
    XGlomz* model = pet.GetModel();
    const int ball = Ball(pet, 2);
    return model && ball >= 0 ? model->GetBallSize(pet.GetShownBallState(), ball) : 0;
}

// The ball of the holder that carries this pet, when another pet carries it.
int HolderMouth(PetSprite& pet)
{
    PetSprite* holder = pet.Perception().carriedBy.get();
    return holder ? holder->GetHoldBall() : -1;
}

void AddGoal(PetSprite& pet, int goal, int priority, VrelSprite* t1, VrelSprite* t2, int a, int b, int c)
{
    // Null targets are replaced by the empty sprite, so callers may pass nullptr for a target that
    // the goal does not need.
    if (GoalManager* goals = pet.GetGoalManager())
        goals->AddGoal(GoalToken(goal, priority, t1 ? t1 : Get_EmptySprite(), t2 ? t2 : Get_EmptySprite(), a, b, c));
}

void DeleteAllGoals(PetSprite& pet)
{
    // Index -1 lies before the first goal, so the goal at index 0 goes too.
    if (GoalManager* goals = pet.GetGoalManager()) goals->DeleteAllGoalsBeyondIndex(-1, false);
}

int Horizon(const XPoint& at)
{
    Area* area = g_Oberon.GetCurrentArea();
    // Without an area the point is its own horizon, which gives a height of 0 and so no fall on
    // account of height.
    return area ? area->GetHorizonAt(at) : at.y;
}

bool InNursery()
{
    Area* area = g_Oberon.GetCurrentArea();
    return area && area->GetName() && strcasecmp(area->GetName(), "Nursery") == 0;
}

// Prepares a fresh hold: goals are paused, the counters and flags of the last hold are cleared,
// and a first action is chosen. HeldFrame runs straight after this in the same call.
void HeldEnter(PetSprite& pet)
{
    HeldRecord& h = pet.mHeld;
    const bool carried = pet.Perception().carriedBy != nullptr;
    const bool proud = pet.GetTraitValue2(&pet, eTraitKindness) == 100;
    if (GoalManager* goals = pet.GetGoalManager()) goals->SetGoalProcessing(false);
    if (CShlGlobals* g = Get_ShlGlobals()) g->mHeldPet = &pet;
    // A release by an earlier carrier is not this hold's.
    pet.Perception().droppedFlag = false;
    h.socialDiversion = !proud;
    h.scratch = false;
    h.petEvent = false;
    h.dependentFar = false;
    pet.Perception().heldLevel = 0;
    pet.ResetStack(eResetSoft, 5);
    pet.SupressNextAutoTransition();
    pet.SetTargetSprite(nullptr);
    // Remembered here because by the time the pet leaves this state or lands, carriedBy may no
    // longer tell who held it.
    h.byHand = !carried;
    if (!carried) {
        if (XCursor* hand = XCursor::theirCursor) {
            hand->JumpCutToCursor(0, false);
            hand->PushTransitionToNeutral(1);
        }
        if (MMouseDevice* mouse = TactileMouse()) mouse->SetForce(0.8f);
    }
    // A thing held at ball 3 stays with the pet; a thing held at another ball is let go.
    if (pet.GetControlSprite() && pet.GetHoldBall() != Ball(pet, 3)) pet.DetachSprites(50, 666);
    PetSprite* dependent = pet.GetDependentPet();
    // The pet's own dependent stays in its mouth while it is lifted; another pet carried there is
    // released.
    if (PetSprite* carrying = pet.GetPetIAmCarrying(); carrying && (!dependent || carrying != dependent))
        pet.DetachSprites(-1, 666);
    if (pet.IsSpriteInContainer1(&pet)) g_Oberon.MoveVrelToHere(pet, -1);
    pet.ResetLayeredAction(0);
    pet.XSoundStopMine();

    const bool newborn = pet.GetIsNewborn();
    // A sleeping pet is lifted without waking. Level 100 sends HeldTiring to its sleeping branch
    // and later makes DroppedLanding add a sleep goal. A pet with a dependent is excluded and
    // takes a waking action.
    if (pet.AreWeAsleep() && ModeWord() != 0 && !dependent) {
        pet.EyesClosed();
        pet.PushUAction(128);
        if (proud) pet.MapAndPlayPetSound(19);
        pet.Perception().heldLevel = 100;
    } else if (newborn) {
        pet.PushUAction(carried && HolderMouth(pet) != Ball(pet, 3) ? 117 : 119);
    } else {
        pet.PushUAction(ModeWord() != 0 ? 115 : 597);
    }
    // The swing needs to know what the pet hangs from. The cast to 16 unsigned bits keeps the
    // script element from being negative: an ID of -1 goes in as 65535, and 0 stands for no
    // holder.
    VrelSprite* holder = carried ? static_cast<VrelSprite*>(pet.Perception().carriedBy.get())
                                 : static_cast<VrelSprite*>(VrelSprite::s_CursorSprite.get());
    pet.PushScriptElements({eVerbEnableSwing1, holder ? int32_t(uint16_t(holder->GetSessionID())) : 0, eVerbEndPos});
    pet.LookForward();
    // Counts the reactions chosen during this hold; HeldChoose uses it to let the pet lose
    // patience.
    h.counter = 0;
    h.socialPermission = false;
    h.tirednessSteps = 0;
}

void HeldLeave(PetSprite& pet)
{
    pet.StopAnySocialDiversion();
    // Hand and mouse were changed on entry for a hand hold alone, so they are put back under the
    // same condition.
    if (pet.mHeld.byHand) {
        if (XCursor* hand = XCursor::theirCursor) hand->PushTransitionToNeutral(0);
        if (MMouseDevice* mouse = TactileMouse()) {
            mouse->SetForce(1.0f);
            mouse->Disable();
        }
    }
    // On the way to the dropped state the pet keeps its turn, tilt and roll, so it falls in the
    // pose it hung in. A change to another state has no such follow-up, and the pose is
    // straightened here.
    if (pet.GetStateMachine().GetNextState() != eStateDropped) {
        pet.GetFudger(kFudgerRotation).SetDriftTarget(0);
        pet.GetFudger(kFudgerTilt).Reset();
        pet.GetFudger(kFudgerRoll).Reset();
    }
    pet.SetGrabbing(nullptr, nullptr);
}

// Tiredness: every fifth quiet reaction the pet may tire further (the older, the less likely).
void HeldTiring(PetSprite& pet)
{
    HeldRecord& h = pet.mHeld;
    int& tired = pet.Perception().heldLevel;
    // A failed roll leaves the count at 5 or more, so the next call rolls again at once; a success
    // starts a new count.
    if (++h.tirednessSteps >= 5) {
        const int age = PetSprite::GetPetBiorhythm2(&pet, eBioAge);
        // Integer division: age 10 gives a chance of 30, age 70 gives 10, and from 98 up it is 0.
        // Two successes take the level from 0 through 50, where the eyes droop, to 100, where the
        // pet sleeps.
        if (platform::GameChance((100 - age) / 3)) {
            tired = std::min(100, tired + 50);
            h.tirednessSteps = 0;
        }
    }
    if (tired == 100) {
        pet.EyesClosed();
        pet.LookForward();
        pet.PushUAction(129);
        if (platform::GameChance(20))
            pet.MapAndPlayPetSound(19);
        else if (platform::GameChance(20))
            pet.MapAndPlayPetSound(20);
        else if (platform::GameChance(10)) {
            // The one way to wake in this branch. It needs both sound rolls to miss first, so
            // about 0.8 x 0.8 x 0.1, or 6 in 100 calls, get here.
            pet.EyesTired();
            tired = 0;
        }
    } else if (tired >= 50) {
        pet.EyesTired();
        pet.PushUAction(124);
    } else {
        pet.PushUAction(116);
    }
}

void HeldProvoked(PetSprite& pet)
{
    // The range is reversed: low confidence makes fear likely and high confidence makes anger
    // likely. A pet that is never afraid gets anger whatever the roll.
    const int chance = pet.MapTraitToRange(eTraitConfidence, 100, 0);
    const int e = platform::GameChance(chance) && !pet.AmINeverAfraid() ? kEmotionFear : kEmotionAnger;
    if (EmotionManager* emotions = pet.GetEmotionManager())
        emotions->AddEmotion(EmotionToken(e, 90, VrelSprite::s_CursorSprite.get(), VrelSprite::s_CursorSprite.get()));
    pet.MapAndPlayPetSound(PickFrom3(22, 24, 21));
    pet.EyesMean();
    pet.PushUAction(123);
    pet.mHeld.tirednessSteps = 0;
    // Being provoked also wakes a tired or sleeping pet.
    pet.Perception().heldLevel = 0;
}

// The next reaction once an action has ended; false when the pet was let go instead.
bool HeldChoose(PetSprite& pet)
{
    HeldRecord& h = pet.mHeld;
    // A reference to heldLevel, so changes made here last beyond this call and are read again on
    // landing.
    int& tired = pet.Perception().heldLevel;
    const bool carried = pet.Perception().carriedBy != nullptr;
    const bool newborn = pet.GetIsNewborn();
    const bool dog = pet.GetAdjValue(eAdjChrz) == 1;
    const bool scared = pet.GetOverallEmotionValue(kEmotionFear) > 50 ||
                        (platform::GameChance(pet.MapTraitToRange(eTraitConfidence, 25, 0)) && !pet.AmINeverAfraid());
    const bool cross = pet.GetOverallEmotionValue(kEmotionAnger) > 50;
    const bool bold = pet.GetTraitValue2(&pet, eTraitIndependence) >= 50 && platform::GameChance(90);
    // Set anew on each choice to 100 or 65, never 0, so the struggles below that require a level
    // of 0 are closed to such a pet and it ends up drowsy or asleep.
    if (pet.GetTraitValue2(&pet, eTraitKindness) == 100) tired = platform::GameChance(65) ? 100 : 65;
    if (ModeWord() == 0) {
        pet.PushUAction(598);
        return true;
    }
    PetSprite* dependent = pet.GetDependentPet();
    if (dependent && dependent != pet.GetPetIAmCarrying()) {
        const int far = CharacterSprite::GetRoundedDistance(pet.GetSpriteLocation1(dependent),
                                                            pet.GetSpriteLocation1(nullptr));
        // Twice half the drawn width is about one full width: a pet 120 wide worries once its
        // young is more than 120 away.
        if (far > 2 * SizeValue(pet)) {
            pet.MapAndPlayPetSound(21);
            pet.PushUAction(121);
            // The counter is 0 for the first choice of a hold alone, so that one is just a
            // protest; from the second on, the pet breaks free to go back.
            if (h.counter >= 1) {
                pet.ResetStack(eResetSoft, 5);
                h.dependentFar = true;
                pet.SupressNextAutoTransition();
                pet.NewState(eStateDropped);
                // The pet is already in another state, so the caller must neither count this
                // reaction nor hang the pet again.
                return false;
            }
            return true;
        }
    }
    // A carried pet leaves here, before moods and tiring, so it neither struggles nor grows tired
    // in another pet's mouth.
    if (carried) {
        const bool loose = newborn && HolderMouth(pet) != Ball(pet, 3);
        if (loose) pet.EyesClosed();
        pet.PushUAction(loose ? 167 : 117);
        h.tirednessSteps = 0;
        return true;
    }
    if (newborn) {
        pet.EyesClosed();
        pet.PushUAction(117);
        return true;
    }
    // A scared pet that did not struggle goes on to the provoked or tiring reactions; one held at a door for a
    // while gets cross there whatever its mood.
    bool skipToProvoke = false;
    bool crossAtDoor = false;
    if (scared || (bold && h.counter > 10) || h.nearDoor) {
        // A pet that is already drowsy does not struggle; a level above 0 closes this branch and
        // the two other struggles below.
        if (platform::GameChance(90) && tired == 0) {
            if (scared) {
                pet.EyesSad();
                pet.MapAndPlayPetSound(PickFrom3(22, dog ? 46 : 57, 32));
            } else if (platform::GameChance(50)) {
                pet.EyesMean();
                pet.MapAndPlayPetSound(21);
            }
            pet.PushUAction(120);
            h.tirednessSteps = 0;
            return true;
        }
        skipToProvoke = scared;
        // The counter covers the whole hold, not just the time near the door, and it rises after
        // each choice, so the sixth choice is the first that can pass.
        crossAtDoor = !scared && h.nearDoor && h.counter > 4;
    }
    if (!skipToProvoke && (cross || crossAtDoor) && platform::GameChance(75) && tired == 0) {
        pet.EyesMean();
        pet.MapAndPlayPetSound(PickFrom3(25, 7, dog ? 48 : 54));
        pet.PushUAction(120);
        h.tirednessSteps = 0;
        return true;
    }
    // The event lasts for one choice: HeldFrame clears it afterwards, even when an earlier branch
    // was taken.
    if (h.petEvent) {
        HeldProvoked(pet);
        return true;
    }
    if ((bold || h.counter > 10) && platform::GameChance(75) && tired == 0) {
        if (platform::GameChance(30)) pet.MapAndPlayPetSound(21);
        pet.EyesMean();
        pet.PushUAction(123);
        h.tirednessSteps = 0;
        tired = 0;
        return true;
    }
    HeldTiring(pet);
    return true;
}

// Hangs the pet from the hand or the carrier's mouth by its neck ball.
void Hang(PetSprite& pet, int s)
{
    const int neck = Ball(pet, 2);
    if (neck < 0 || !pet.GetModel()) return;
    const XPoint b = pet.GetBallPoint(neck);
    XRect r = pet.GetSpriteDrawRect1(&pet);
    XPoint anchor;
    if (PetSprite* holder = pet.Perception().carriedBy.get()) {
        const int mouth = holder->MapFromUBall(UBall(3));
        // A carrier without a mouth ball yields the pet's own neck point, so the pet is not pulled
        // sideways to a wrong place.
        anchor = mouth >= 0 ? holder->GetBallPoint(mouth) : b;
        if (pet.GetAdjValue(eAdjChrz) == 0) anchor.y += s / 2;
    } else {
        anchor = MousePoint(0);
        // Lowers the neck by half its ball size, so that the hand grips it near the top instead of
        // at its centre.
        anchor.y += s / 2;
    }
    // Moves the whole picture by the distance from neck to anchor: a neck at (100, 80) and an
    // anchor at (140, 60) shift it 40 right and 20 up.
    r.Offset(anchor.x - b.x, anchor.y - b.y);
    pet.SetDrawRect(r);
}

void HeldFrame(PetSprite& pet, int s)
{
    HeldRecord& h = pet.mHeld;
    const bool carried = pet.Perception().carriedBy != nullptr;
    // Checked before the script advances, so no reaction is chosen after a release. A carrier lets
    // go through droppedFlag; for the hand, the button and the grab are tested directly.
    if (pet.Perception().droppedFlag || (!carried && !HandHolds(pet))) {
        // The release stays noted until the pet has landed: the dropped state reads it.
        pet.ResetStack(eResetSoft, 5);
        pet.SupressNextAutoTransition();
        pet.NewState(eStateDropped);
        return;
    }
    Fudger& rotation = pet.GetFudger(kFudgerRotation);
    // Worked out afresh in each held frame, since HeldChoose reads it as the situation now.
    h.nearDoor = false;
    if (carried) {
        rotation.SetAimTarget(NormalizeAngleFunc(pet.GetSpriteRotation1(pet.Perception().carriedBy.get()) + 64));
    } else if (pet.AreWeNearPetDoor()) {
        // Half a turn can be reached from either side; the sign follows the present rotation, so
        // the pet turns on the way it already leans.
        rotation.SetAimTarget(pet.GetSpriteRotation1(&pet) > 0 ? 128 : -128);
        h.scratch = false;
        h.nearDoor = true;
    } else if (!h.scratch) {
        // The drift is picked once and kept, because the scratch flag blocks a new roll in each
        // frame. A visit to a door clears the flag, so a new drift follows. Neither range contains
        // 0, so the pet does turn.
        rotation.SetDriftTarget(platform::GameChance(50) ? rand2(-3, -1) : rand2(1, 3));
        h.scratch = true;
    }
    int flags = 0;
    if (pet.PopScript(&flags)) return;
    if (flags & kStepStackRanOut) {
        if (!HeldChoose(pet)) return;
        ++h.counter;
        h.petEvent = false;
    }
    // Comes last so that the neck is read after the script has moved the balls in this frame.
    Hang(pet, s);
}

// Where a pet let go goes first; true when it went on into another state.
bool DroppedShortcuts(PetSprite& pet)
{
    HeldRecord& h = pet.mHeld;
    PetSprite* dependent = pet.GetDependentPet();
    const bool atDoor = pet.AreWeNearPetDoor();
    if (pet.AmIHostChar() && atDoor) {
        XTPoint<int> out;
        // If no point off the edge is found, dropPoint keeps the foot position set in
        // DroppedEnter, and the marker goes there.
        if (pet.GetAnyOffEdgePoint(pet, out)) h.dropPoint = XPoint(out.x, out.y);
        if (Sprite_Util* marker = pet.GetUtilitySprite(0)) marker->SetDrawPoint(h.dropPoint);
        // Old goals must go before the new one is added, or it would be deleted with them. This
        // branch does not return, so the pet still lands normally.
        DeleteAllGoals(pet);
        pet.DetachSprites(5, 666);
        h.pushOnUse = true;
        AddGoal(pet, eGoalGoToSprite, 99, pet.GetUtilitySprite(0), nullptr, SizeValue(pet), -1, -1);
    }
    bool banner = false;
    if (dependent && !InNursery()) {
        if (!atDoor) {
            const int far = CharacterSprite::GetRoundedDistance(pet.GetSpriteLocation1(dependent),
                                                                pet.GetSpriteLocation1(nullptr));
            if (far > 2 * SizeValue(pet))
                AddGoal(pet, eGoalGoToSprite, 99, nullptr, dependent, -1, -1, -1);
        } else if (pet.GetPetIAmCarrying() != dependent) {
            banner = true;
            BannerSprite::RaiseEventCaption(kDoorParentBanner);
            // An infant is made to pause where it is while the parent comes for it.
            if (dependent->GetIsInfant()) {
                DeleteAllGoals(*dependent);
                dependent->DetachSprites(-1, 666);
                AddGoal(*dependent, eGoalPause, 99, nullptr, nullptr, 5, -1, -1);
            }
            DeleteAllGoals(pet);
            pet.LookAtUser();
            AddGoal(pet, eGoalEnterPetDoor, 99, nullptr, dependent, -1, -1, -1);
            // Fetching the young is added at 100, above the 99 of the door goal, so that the
            // parent collects it before going through.
            AddGoal(pet, eGoalCarryPet, 100, nullptr, dependent, 0, 1, -1);
        }
    }
    if (pet.GetIsDependent() && atDoor && !pet.Perception().droppedFlag) {
        BannerSprite::RaiseEventCaption(kDoorYoungBanner);
        if (pet.GetIsInfant()) {
            DeleteAllGoals(pet);
            AddGoal(pet, eGoalPause, 99, nullptr, nullptr, 5, -1, -1);
        }
    }
    // The door is taken at once just by a pet free to go: not a dependent, not the host, and not a
    // parent that was sent back for its young above.
    if (!InNursery() && atDoor && !pet.GetIsDependent() && !banner && !pet.AmIHostChar()) {
        pet.GetFudger(kFudgerRotation).SetFudgerNow(128);
        pet.PopScript(nullptr);
        if (dependent) h.socialPermission = true;
        pet.NewState(eStateEnterPetDoor);
        return true;
    }
    if (VrelSprite* basket = pet.GetBasketNearby();
        basket && pet.GetInitialBasketPeekType(basket) != 0 && !pet.GetIsDependent() && !dependent) {
        pet.Perception().target = basket;
        pet.NewState(eStateDroppedInBasket);
        return true;
    }
    if (Ledge* ledge = pet.GetLedgeNearby();
        ledge && !ledge->GetBounds().IsEmpty() && !pet.GetIsNewborn() && !dependent && ledge->GetPetsAllowed()) {
        // On the ledge's list the pet moves with the ledge.
        ledge->AddInterestedSprite(&pet);
        pet.Perception().ledge = ledge;
        pet.NewState(eStateDroppedOntoLedge);
        return true;
    }
    // The young is still in the mouth, so the carrying continues as the sole goal. The result
    // stays false because the parent itself must still land.
    if (dependent && dependent == pet.GetPetIAmCarrying()) {
        DeleteAllGoals(pet);
        AddGoal(pet, eGoalCarryPet, 99, nullptr, dependent, 1, -1, -1);
    }
    return false;
}

void DroppedLanding(PetSprite& pet, bool low)
{
    HeldRecord& h = pet.mHeld;
    const bool newborn = pet.GetIsNewborn();
    if (ModeWord() == 0) {
        pet.PushUAction(599);
        return;
    }
    // Near the bottom of the play area, or as a newborn, the pet cannot flop.
    if (!low && !newborn) {
        const bool cat = pet.GetAdjValue(eAdjChrz) == 0;
        // Acrobaticness 0 is a certain flop. The other causes are rolls: overeating, fatness with
        // a chance rising to 10, and a lazy, playful, clinging cat.
        const bool flop =
            pet.GetTraitValue2(&pet, eTraitAcrobaticness) == 0 ||
            (PetSprite::GetPetBiorhythm2(&pet, eBioFullness) > 98 && platform::GameChance(10)) ||
            (PetSprite::GetPetBiorhythm2(&pet, eBioFatness) > 75 &&
             platform::GameChance(pet.MapBiorhythmToRange(eBioFatness, 0, 10))) ||
            (cat && platform::GameChance(25) && pet.GetTraitValue2(&pet, eTraitLiveliness) < 20 &&
             pet.GetTraitValue2(&pet, eTraitPlayfulness) > 80 && pet.GetTraitValue2(&pet, eTraitIndependence) < 20);
        if (flop) {
            pet.PushUAction(126);
            return;
        }
    }
    // The pet was asleep in the hand, so it lands asleep and gets a goal to stay so.
    if (pet.Perception().heldLevel == 100) {
        pet.PushUAction(131);
        DeleteAllGoals(pet);
        AddGoal(pet, eGoalSleep, 98, nullptr, nullptr, 1, 1, 0);
    } else if (newborn) {
        pet.EyesClosed();
        // Both flags are used up when read, so a later landing does not repeat the same action.
        if (h.pushOnUse) {
            h.pushOnUse = false;
            pet.PushUAction(429);
        } else if (h.byHand) {
            h.byHand = false;
            pet.PushUAction(131);
        } else {
            pet.PushUAction(118);
        }
    } else {
        pet.PushUAction(125);
    }
}

void DroppedEnter(PetSprite& pet, bool shelf)
{
    HeldRecord& h = pet.mHeld;
    h.requested = 0;
    h.fallRepeats = 0;
    pet.GetFudger(kFudgerRotation).SetDriftTarget(0);
    h.socialDiversion = true;
    h.dropping = true;
    const int foot = Ball(pet, 15);
    // Taken before the shortcuts, which may replace it, and before scripts move the pet.
    h.dropPoint = foot >= 0 && pet.GetModel() ? pet.GetBallPoint(foot) : pet.GetDrawPoint();
    // Another state has taken over, and pushing fall or landing scripts now would disturb it.
    if (DroppedShortcuts(pet)) return;

    const bool cat = pet.GetAdjValue(eAdjChrz) == 0;
    const bool newborn = pet.GetIsNewborn();
    const CShlGlobals* g = Get_ShlGlobals();
    const XRect play = g ? g->mShlRect : XRect();
    const XPoint now = MousePoint(0), before = MousePoint(1);
    const HandMove hand = g ? HandsLastMove(pet, *g) : HandMove();
    const int d = hand.distance;
    const int size = SizeValue(pet);
    const int height = HeightValue(pet);
    const int rotation = pet.GetSpriteRotation1(&pet);
    bool wall = false;
    // Hand moves of 41 to 149 count as a throw at the wall; gentler and wilder ones do not.
    if (cat && ModeWord() != 0 && !newborn && d > 40 && d < 150) {
        // Looks three hand moves ahead. A cat at x 160, with the hand going from 200 to 150, is
        // expected at 160 - 150 = 10; with the left edge at 0 and half its width at 30, it reaches
        // that wall. The sign of the rotation decides which edge is tested.
        const int x = pet.GetSpriteLocation1(nullptr).x + 3 * (now.x - before.x);
        wall = (rotation > 0 && std::abs(x - play.left) < size) || (rotation < 0 && std::abs(x - play.right) < size);
    }
    if (!wall) pet.PushScriptElements({eVerbThrowMe0, eVerbEndPos});

    const XRect r = pet.GetDrawRect();
    const XPoint at = pet.GetDrawPoint();
    const int gap = Horizon(at) - at.y;
    const int a = NormalizeAngleFunc(hand.angle);
    // Falls when it is high enough, on a shelf, or thrown hard at a steep angle. With a height of
    // 80, a point at y 200 and a horizon at 250, the gap of 50 exceeds 40 and the pet falls.
    const bool falling = gap > r.Height() / 2 || shelf || (std::abs(a) > 80 && d > 50);
    if (falling) {
        h.requested = kFall;
        pet.PushUAction(kFall);
    }
    // Four times half the height is about two body heights above the bottom of the play area.
    const bool low = (play.bottom - pet.GetSpriteLocation1(nullptr).y) < 4 * height;
    bool toWall = wall && falling;
    if (!falling && cat && ModeWord() != 0 && d > 30) {
        if (wall)
            toWall = true;
        else if (!newborn) {
            // A brisk but level toss of a cat gets its own action. With requested still 0,
            // DroppedFrame ends the state once that has played.
            pet.PushCatAction(PickFrom2(523, 385));
            return;
        }
    }
    if (toWall && !newborn) {
        pet.GetFudger(kFudgerXTrans).Reset();
        pet.GetFudger(kFudgerYTrans).Reset();
        // Stays 4 inside the edge: for a play area from 0 to 800 the cat meets the wall at x 4 or
        // 796.
        const int x = rotation > 0 ? play.left + 4 : play.right - 4;
        const int f = rotation > 0 ? 64 : -64;
        // Turns the cat side-on and brings its ball 4 to the wall, a little below where it is now.
        // If a fall was requested too, DroppedFrame still carries on with it when the scripts run
        // out.
        pet.PushScriptElements({eVerbAlignFudgeBallToPtSetup2, 0, f, eVerbAlignFudgeBallToPtSetup2, 1, 0,
                                eVerbAlignFudgeBallToPtSetup2, 2, 0, eVerbAlignBallToPtSetup3, Ball(pet, 4), x,
                                pet.GetSpriteLocation1(nullptr).y + height, eVerbEndPos});
        pet.PushCatAction(524);
        pet.PushCatAction(304);
        pet.MapAndPlayPetSound(PickFrom4(32, 25, 21, 24));
        return;
    }
    // A fall gets its landing later from DroppedFrame, so none is chosen here.
    if (h.requested != kFall) DroppedLanding(pet, low);
}

void DroppedFrame(PetSprite& pet, bool entering, bool shelf)
{
    HeldRecord& h = pet.mHeld;
    // The flag stays up for the entering frame and is lowered from the next one on.
    if (!entering) h.dropping = false;
    int flags = 0;
    if (pet.PopScript(&flags)) return;
    if (pet.GetIsNewborn() && h.requested != kFall && h.requested != kLanding && !pet.IsSpriteAboveHorizon1(&pet)) {
        const int foot = Ball(pet, 15);
        // Sinks the drop point by 1 per frame and pins the foot to it. From a drop point of (50,
        // 200) and a foot at (52, 195), the picture moves 2 left and 6 down.
        h.dropPoint.y += 1;
        if (foot >= 0 && pet.GetModel()) {
            const XPoint b = pet.GetBallPoint(foot);
            XRect r = pet.GetDrawRect();
            r.Offset(h.dropPoint.x - b.x, h.dropPoint.y - b.y);
            pet.SetDrawRect(r);
        }
    }
    if (shelf) pet.SetDepthFix(20000);
    if (pet.IsCued(0)) {
        h.pillow = pet.GetPillowWeWereDroppedOn();
        if (VrelSprite* pillow = h.pillow.get()) pillow->SetUsed(&pet);
    }
    // A pet without any acrobaticness that misses a pillow loses what it holds and knocks the toys
    // around it.
    if (pet.IsCued(6) && pet.GetTraitValue2(&pet, eTraitAcrobaticness) == 0) {
        h.pillow = pet.GetPillowWeWereDroppedOn();
        if (!h.pillow) {
            pet.DetachSprites(-1, 666);
            pet.BumpNearbyToys();
        }
    }
    if (!(flags & kStepStackRanOut)) return;
    if (h.requested == kFall) {
        const XRect r = pet.GetDrawRect();
        const bool high = Horizon(pet.GetDrawPoint()) - r.bottom > r.Height() / 3;
        // Keeps falling while it is high, over a shelf or fast: with a height of 90, a bottom at
        // 150 and a horizon at 190, the 40 left exceeds 30. The cap on repeats ensures a landing
        // even if one of these conditions stays true.
        if ((high || shelf || pet.GetSpeed() > 10.0) && h.fallRepeats < kMostFallRepeats) {
            ++h.fallRepeats;
            pet.PushUAction(kFall);
        } else {
            h.requested = kLanding;
            pet.PushUAction(kLanding);
        }
        // Starts the new action in this frame, so the pet does not stand still for one between
        // fall and landing.
        pet.PopScript(nullptr);
        return;
    }
    GoalManager* goals = pet.GetGoalManager();
    const GoalToken* active = goals ? goals->GetActiveGoalToken() : nullptr;
    // A sleeping pet, a newborn and one being put to bed go straight back to their goals; the
    // others first move into the space-seeking state.
    if (pet.Perception().heldLevel == 100)
        pet.ResumeAfterHeld(true);
    else if (!pet.GetIsNewborn() && !(active && active->kind == eGoalPutToBed))
        pet.NewState(eStateGimmeSpace);
    else
        pet.ResumeAfterHeld(true);
}

} // namespace

void StateHeld::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    if (leaving) {
        HeldLeave(*pet);
        return;
    }
    // Measured before HeldEnter pushes a new action, and then used for this whole frame.
    const int s = NeckSize(*pet);
    if (entering) HeldEnter(*pet);
    HeldFrame(*pet, s);
}

void StateDropped::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    if (leaving) {
        pet->StopAnySocialDiversion();
        // Cleared on leaving and not sooner, because the shortcuts, the landing and the final
        // choice of state read these values.
        pet->Perception().heldLevel = 0;
        pet->Perception().droppedFlag = false;
        pet->mHeld.dropping = false;
        pet->SetDepthFix(50);
        return;
    }
    const bool shelf = pet->IsSpriteJuxtaposedWithShelf1(pet, true);
    if (entering) {
        DroppedEnter(*pet, shelf);
        // A shortcut may have switched the state during entry; running the frame would then
        // advance the new state's script from here.
        if (pet->GetCurrentState() != eStateDropped) return;
    }
    DroppedFrame(*pet, entering, shelf);
}
