/*
 * Takes a pet out of the scene through a pet door and brings it back. StateEnterPetDoor walks it
 * in and sends it to the backyard; StatePreExitPetDoor waits for its turn, places it behind a door
 * and passes it to StateExitPetDoor or StateWaitBehindPetDoor; waiting ends in coming out or going
 * back. The states share the pet's script state record: the door chosen on entry, the clipping,
 * the last known door point, and a scratch flag whose meaning depends on the state. A missing door
 * fails the step on the way in, and puts the pet straight into the scene in the other states.
 */
#include "Kovi/behaviour/states/DoorStates.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/states/ScriptStates.h"
#include "Kovi/behaviour/states/StatePet.h"
#include "Kovi/games/MiniGameController.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/Sprite_Door.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/BannerSprite.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Model/script/ScriptVerbs.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"
#include "Platform/WindowMessages.h"
#include "Platform/WindowSystem.h"

namespace {

constexpr int kGoInAction = 134;
constexpr int kGoInAfterDropAction = 127;
constexpr int kBalkAction = 62;
constexpr int kWalkAction = 19;
constexpr int kPeekAction = 393;
constexpr int kWaitAdoptionAction = 609;
constexpr int kWaitNeglectedAction = 135;
constexpr int kWaitAction = 136;
constexpr int kGoBackAction = 139;
constexpr int kGoBackQuickAction = 140;
constexpr int kGoBackSlowAction = 138;
constexpr int kCueReleaseObject = 3;
constexpr int kCueLookAtInterest = 4;
constexpr int kCueLookAtInteractor = 5;
constexpr int kCueSwatObject = 7;
constexpr int kCueIntroDone = 0;
constexpr EventName kEventWentThroughDoor = static_cast<EventName>(1);
constexpr EventName kEventCameIn = static_cast<EventName>(0);
constexpr EventName kEventWaitingAtDoor = static_cast<EventName>(46);
// A drawing clipped to the door shows only what has come through its opening.
constexpr int kClipHidden = -32000;
// Past this many frames since start a wishful pet is less likely to wait.
constexpr uint32_t kLongRun = 1800;
// The private message that tells the photo dialog a pet went through a door.
constexpr uintptr_t kDoorPhotoMessage = 0x84A50000;

// The count must not be 0, since it is the divisor. Callers that pick from a list check that it is
// not empty first.
int PickIndex(int count) { return platform::GameDraw() % count; }

CShlGlobals* Shell() { return Get_ShlGlobals(); }
bool AdoptionMode()
{
    const CShlGlobals* g = Shell();
    return g && g->mShlMode == eShlAdoption;
}
bool DoorSettingOn()
{
    const CShlGlobals* g = Shell();
    return g && g->mPetModuleWord != 0;
}

// Null when the record holds no door, so each state tests the answer on each call and not only on
// entry.
Sprite_Door* TheDoor(PetSprite& pet) { return dynamic_cast<Sprite_Door*>(pet.mScriptStates.door.get()); }

// The comparisons are strict: a rectangle ending at 100 and one starting at 100 do not overlap, so
// a pet that merely touches the opening's edge counts as through.
bool Overlap(const XRect& a, const XRect& b)
{
    return a.left < b.right && a.top < b.bottom && a.right > b.left && a.bottom > b.top;
}

// A pet without a record gets the largest int as its threshold, which in practice means it does
// not count as neglected.
int NeglectThreshold(const PetSprite& pet)
{
    const KoviInfo* record = pet.GetKoviInfo();
    return record ? record->header[KoviInfoPOD::kRunawayThreshold] : 0x7FFFFFFF;
}
bool Neglected(PetSprite& pet)
{
    return PetSprite::GetPetBiorhythm2(&pet, eBioNeglect) >= NeglectThreshold(pet);
}

// The dependent goes through the door with the pet that carries it.
PetSprite* CarriedDependent(PetSprite& pet)
{
    // Null for young that is not being carried. Code that must treat the young either way, such as
    // ClipOff and StepThrough, asks GetDependentPet instead.
    PetSprite* dependent = pet.GetDependentPet();
    return dependent && pet.GetPetIAmCarrying() == dependent ? dependent : nullptr;
}

void SetClipping(PetSprite& pet, bool on, int offset1, int offset2, const XRect& rect)
{
    ScriptStateRecord& s = pet.mScriptStates;
    s.clipOn = on;
    s.clipOffsets[0] = offset1;
    s.clipOffsets[1] = offset2;
    s.clipRect = rect;
}

// Only the flags are cleared; offsets and rectangle keep their old values, so clipping has to be
// switched on again through SetClipping. The young is included whether or not it is carried.
void ClipOff(PetSprite& pet)
{
    pet.mScriptStates.clipOn = false;
    if (PetSprite* dependent = pet.GetDependentPet()) dependent->mScriptStates.clipOn = false;
}

void ClearShelf(PetSprite& pet)
{
    pet.mScriptStates.shelf = nullptr;
    pet.mScriptStates.shelfIndex = -1;
}

void GoalsOn(PetSprite& pet)
{
    if (GoalManager* goals = pet.GetGoalManager()) goals->SetGoalProcessing(true);
}

// Stand first, goals last: turning goals on resumes the running plan, which may give the pet its next command at
// once, and a stand after it would cut that command off unreported.
void StandAndHandToGoals(PetSprite& pet)
{
    pet.NewState(eState);
    GoalsOn(pet);
}

void PostToPhotoDialog()
{
    const CDlgGlobals* dlg = Get_DlgGlobals();
    if (!dlg || !dlg->mPhotoDialog) return;
    if (platform::WindowSystem* windows = platform::Windows())
        windows->PostMessage(dlg->mPhotoDialog, platform::kMsgPrivateFirst, kDoorPhotoMessage, 0);
}

// The pet follows its door when the door moves, and so does the clipping.
void FollowDoor(PetSprite& pet, Sprite_Door& door)
{
    // dropPoint holds the door point last seen. If it was 100,200 and the door is now at 110,200,
    // the pet moves 10 to the right and the clip rectangle is read anew. The record must hold a
    // valid point before the first call.
    ScriptStateRecord& s = pet.mScriptStates;
    const XPoint now = door.GetDoorPoint();
    if (now == s.dropPoint) return;
    const XPoint here = pet.GetDrawPoint();
    pet.SetDrawPoint(XPoint(here.x + now.x - s.dropPoint.x, here.y + now.y - s.dropPoint.y));
    s.clipRect = door.GetOpeningRect();
    s.dropPoint = now;
}

// A pet whose door is gone is put into the scene and handed back to its goals.
void PutIntoScene(PetSprite& pet)
{
    platform::Trace(platform::kTraceBehaviour, "Pet %d has no pet door: back into the scene", int(pet.GetSessionID()));
    // Clipping goes first: left on, it would go on cutting the pet to the opening of a door that
    // is no longer there.
    ClipOff(pet);
    pet.SetBehindPetDoor(false);
    pet.mScriptStates.inScene = true;
    if (Area* area = g_Oberon.GetCurrentArea(); area && pet.GetInHost() != area) g_Oberon.MoveVrelToHere(pet, -1);
    StandAndHandToGoals(pet);
}

PetSprite* OtherSuitablePet(const PetSprite& pet)
{
    XTSmartPtr<CharacterSprite> other;
    if (!pet.GetOtherSuitablePet(other, -1)) return nullptr;
    return dynamic_cast<PetSprite*>(other.get());
}

// The pet's own young does not count, and neither does a sprite for which GetIsKovi is false.
bool OtherPetsPresent(const PetSprite& pet)
{
    tlvector<XTSmartPtr<CharacterSprite>> others;
    pet.GetOtherPetSprites(others, -1);
    const PetSprite* dependent = pet.GetDependentPet();
    for (const XTSmartPtr<CharacterSprite>& other : others)
        if (other && other.get() != dependent && other->GetIsKovi()) return true;
    return false;
}

// Only one pet comes through the doors at a time. Of two pets that show up behind doors together, the one with
// the lower id goes first, so neither waits for the other for ever.
bool AnotherPetAtADoor(const PetSprite& pet)
{
    tlvector<XTSmartPtr<CharacterSprite>> others;
    pet.GetOtherPetSprites(others, -1);
    const PetSprite* dependent = pet.GetDependentPet();
    for (const XTSmartPtr<CharacterSprite>& c : others) {
        auto* other = dynamic_cast<PetSprite*>(c.get());
        if (!other || other == dependent || other == &pet) continue;
        const int state = other->GetCurrentState();
        // A pet in one of these three states blocks whatever its id. The id matters only between
        // two pets in the state before coming out: of 3 and 7, pet 7 waits, and it stays blocked
        // while 3 moves on into the exit state.
        if (state == eStateEnterPetDoor || state == eStateWaitBehindPetDoor || state == eStateExitPetDoor) return true;
        if (state == eStatePreExitPetDoor && other->GetSessionID() < pet.GetSessionID()) return true;
    }
    return false;
}

void ReleaseHeldPet(PetSprite& pet)
{
    CShlGlobals* g = Shell();
    // The shell lets go only if it holds this pet or its young; another held pet is left alone.
    if (!g || !g->mHeldPet) return;
    VrelSprite* held = g->mHeldPet;
    if (held == &pet || held == pet.GetDependentPet()) g->mHeldPet = nullptr;
}

void ShowBanner(const Banner& banner)
{
    // A negative kind marks a banner with nothing to show. The event is a single static slot, so a
    // new banner replaces the one before it.
    if (banner.kind >= 0) BannerAble::s_BEvent = banner;
}

void ShowOwnBanner(PetSprite& pet)
{
    const tlvector<Banner>& banners = pet.GetBanners();
    if (banners.GetCount() == 0) return;
    ShowBanner(banners[PickIndex(banners.GetCount())]);
}

// Two mothers out with their young at once slow everything down: said once a run.
void WarnAboutTwoMothers(PetSprite& pet)
{
    CDlgGlobals* dlg = Get_DlgGlobals();
    // The flag is set only when the warning is given, so a check that finds no second mother does
    // not use it up. The pet's own young is left out of the search.
    if (!dlg || dlg->mTwoMothersWarned || pet.GetDependentID() < 0) return;
    tlvector<XTSmartPtr<CharacterSprite>> others;
    pet.GetOtherPetSprites(others, -1);
    bool another = false;
    for (const XTSmartPtr<CharacterSprite>& c : others)
        if (auto* other = dynamic_cast<PetSprite*>(c.get()); other && other != pet.GetDependentPet())
            another = another || other->GetDependentID() >= 0;
    if (!another) return;
    dlg->mTwoMothersWarned = true;
    WarnErr::WarningMessageWithShutoff(kErrTwoMothers, 5543, 5544, &dlg->mWarnAboutPerformance);
}

// The door's host takes the pet (and the young it carries), out of the scene.
void HideInDoor(PetSprite& pet, Sprite_Door& door)
{
    if (pet.GetInHost() != &door) door.MoveVrelInside(pet, nullptr);
}

int32_t Verb(int32_t verb) { return verb; }

void PushWalkIn(PetSprite& pet, const XPoint& c, int y, int action)
{
    // The target takes the sign of the present rotation, so the turn goes on to the side the pet
    // already faces: 30 aims at 128, while -30 and 0 aim at -128.
    const int f = pet.GetSpriteRotation1(&pet) > 0 ? 128 : -128;
    pet.PushScriptElements({Verb(eVerbSetFudgerRate2), 0, 2000, Verb(eVerbSetFudgerTarget2), 0, f,
                            Verb(eVerbAlignBallToPtSetup3), pet.MapFromUBall(UBall(1)), c.x, y, Verb(eVerbEndPos)});
    // Recorded as well as pushed, because StateEnterPetDoor reads it when the stack runs out to
    // learn which action has just ended.
    pet.Perception().action = action;
    pet.PushUAction(action);
}

// The come-out decision of a pet behind a door: true when it waits there.
bool WaitsBehindDoor(PetSprite& pet, const Sprite_Door& door)
{
    // In adoption mode the wish is ignored and only the presence of other pets counts. Otherwise a
    // pet without the wish comes out even if the door is latched. With the door setting on, an
    // unlatched door and the wish, it waits in 95 of 100 cases at frame 500, but in 75 from frame
    // 1800 on or when neglected.
    const bool wish = pet.mScriptStates.stayOutWish;
    if (AdoptionMode()) return OtherPetsPresent(pet);
    if (!DoorSettingOn()) return door.GetLatched() && wish;
    if (door.GetLatched() && wish) return true;
    if (!wish) return false;
    if (Neglected(pet)) return pet.percentChance(75);
    const CShlGlobals* g = Shell();
    return pet.percentChance(g && g->mFrameCount >= kLongRun ? 75 : 95);
}

void PlaceBehindDoor(PetSprite& pet, Sprite_Door& door, bool comesOut)
{
    ScriptStateRecord& s = pet.mScriptStates;
    const XRect r = door.GetOpeningRect();
    const XPoint centre = r.GetCenter();
    s.zOrder = 50;
    // The clipping is set before the pet is moved, so that it is not drawn over the door while it
    // is being placed.
    SetClipping(pet, true, kClipHidden, 0, r);
    if (PetSprite* dependent = CarriedDependent(pet)) SetClipping(*dependent, true, kClipHidden, 0, r);
    pet.GetFudger(kFudgerRotation).SetFudgerNow(64);
    pet.SetDrawPoint(XPoint(centre.x + 50, centre.y - 20));
    pet.ResetStack(eResetHard, 5);
    pet.SupressNextAutoTransition();
    int ball, x, y;
    // For an opening from 200,100 to 300,200, a pet coming out is aligned to 210,190 with the door
    // setting on and 240,190 with it off; a waiting one goes to 250,155, just below the centre.
    if (comesOut) {
        ball = pet.MapFromUBall(UBall(7));
        x = r.left + (DoorSettingOn() ? 10 : 40);
        y = r.bottom - 10;
    } else {
        ball = pet.MapFromUBall(UBall(10));
        x = centre.x;
        y = centre.y + 5;
    }
    pet.PushScriptElements({Verb(eVerbSetFudgerRate2), 0, 2000, Verb(eVerbSetFudgerTarget2), 0, 0,
                            Verb(eVerbAlignBallToPtSetup3), ball, x, y, Verb(eVerbEndPos)});
    s.dropPoint = centre;
    pet.SetHeadTracking(true, &pet, eHeadTrackPlain, 2500, false);
    pet.LookAtUser();
    pet.PushUAction(kPeekAction);
}

// The pet's waiting behind the door, begun or repeated.
void Wait(PetSprite& pet, bool repeat)
{
    if (AdoptionMode()) {
        PetSprite* other = OtherSuitablePet(pet);
        pet.Perception().partner = other;
        pet.PushUAction(kWaitAdoptionAction);
        if (other) {
            other->PushEvent(kEventWaitingAtDoor, Get_EmptySprite(), &pet);
            if (repeat) pet.SetHeadTracking(true, other, eHeadTrackSide, 2500, false);
        }
        return;
    }
    const bool neglected = Neglected(pet);
    pet.PushUAction(neglected ? kWaitNeglectedAction : kWaitAction);
    if (PetSprite* other = OtherSuitablePet(pet)) other->PushEvent(kEventWaitingAtDoor, Get_EmptySprite(), &pet);
    if (neglected && !repeat)
        if (BannerSprite* banner = Get_g_BannerSprite()) {
            const tlvector<Banner>& records = banner->GetBanners();
            const int index = PickFrom2(16, 17);
            // A banner list too short for the chosen index shows nothing.
            if (index < records.GetCount()) ShowBanner(records[index]);
        }
}

void ComeOut(PetSprite& pet, Sprite_Door& door)
{
    // Only a latched door is opened here; an unlatched one is left as it is.
    if (door.GetLatched()) door.SetOpen(eDoorOpenOut, true);
    pet.ResetStack(eResetSoft, 5);
    pet.NewState(eStateExitPetDoor);
}

// The pet is through the frame of the door and stands in the scene.
void StepThrough(PetSprite& pet, Sprite_Door& door)
{
    ScriptStateRecord& s = pet.mScriptStates;
    // Set first and tested by the caller, so the step through happens once; from then on the exit
    // state only follows the door.
    s.scratch = true;
    SetClipping(pet, true, -20, 0, door.GetOpeningRect());
    // Gives FollowDoor a fresh base, so that only movement of the door from now on shifts the pet.
    s.dropPoint = door.GetDoorPoint();
    pet.SetBehindPetDoor(false);
    g_Oberon.MoveVrelToHere(pet, -1);
    PostToPhotoDialog();
    if (PetSprite* dependent = pet.GetDependentPet()) {
        SetClipping(*dependent, true, 0, -20, door.GetOpeningRect());
        dependent->SetBehindPetDoor(false);
        pet.SetControlSprite(dependent, eShiftCarry, eStackModePlain, pet.MapFromUBall(UBall(3)),
                             dependent->GetAdjValue(eAdjChrz) == 0 ? 36 : 54);
        // The pet has to be moved before this, since the young joins whatever host the pet is in
        // now.
        if (Host* host = pet.GetInHost()) g_Oberon.MoveVrelToHost(*dependent, *host, -1);
    }
    // A neglected pet gets no event about itself, but like the others it still receives one for
    // each pet it finds here. These events go to the pet that came in, not to those already
    // present.
    if (!Neglected(pet)) pet.PushEvent(kEventCameIn, Get_EmptySprite(), &pet);
    tlvector<XTSmartPtr<CharacterSprite>> others;
    pet.GetOtherPetSprites(others, -1);
    for (const XTSmartPtr<CharacterSprite>& other : others)
        if (other) pet.PushEvent(kEventCameIn, Get_EmptySprite(), other.get());
}

} // namespace

// With several doors one is picked at random, and each state asks again on entry, so a pet may
// come out of a different door than it went in by. No door is offered while a game is running, or
// with a case of size 2 outside the area named below.
Sprite_Door* FindPetDoor()
{
    Sprite_Case* shelf = Get_g_Case();
    Area* area = g_Oberon.GetCurrentArea();
    if (!shelf || !area) return nullptr;
    if (shelf->GetCaseSize() == 2 && !platform::SameNameIgnoringCase(area->GetName(), "Adoption Center"))
        return nullptr;
    // The pet of a game in play stays in it.
    if (MiniGameController::RunningHere()) return nullptr;
    tlvector<VrelSprite*> found;
    area->GetHostList(found, DoorMatch(), kHostAll);
    tlvector<Sprite_Door*> doors;
    for (VrelSprite* sprite : found)
        if (auto* door = dynamic_cast<Sprite_Door*>(sprite)) doors.Append(door);
    return doors.GetCount() ? doors[PickIndex(doors.GetCount())] : nullptr;
}

// Takes the same steps as PutIntoScene, in the same order and with the goals last, but can be
// called from outside and writes no trace.
void StandInSceneWithoutDoor(PetSprite& pet)
{
    ClipOff(pet);
    pet.SetBehindPetDoor(false);
    pet.mScriptStates.inScene = true;
    if (Area* area = g_Oberon.GetCurrentArea(); area && pet.GetInHost() != area) g_Oberon.MoveVrelToHere(pet, -1);
    StandAndHandToGoals(pet);
}

// Runs in rounds, each ending when the script stack runs out. The first round is the walk to the
// door, the following ones are walking actions counted by s.counter, and scratch is set once the
// pet no longer overlaps the opening.
void StateEnterPetDoor::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet || leaving) return;
    ScriptStateRecord& s = pet->mScriptStates;
    GoalManager* goals = pet->GetGoalManager();
    PetSprite* dependent = pet->GetDependentPet();
    // A failed step must find goals on: the manager that reports it would otherwise wait for ever.
    if (dependent && pet->GetPetIAmCarrying() != dependent) {
        platform::Trace(platform::kTraceBehaviour, "====> Mommy Abadandoned Baby!!! <====");
        GoalsOn(*pet);
        ReportStateStep(*pet, ePlanStepFailed);
        return;
    }
    if (entering) s.door = FindPetDoor();
    Sprite_Door* door = TheDoor(*pet);
    if (!door) {
        ClipOff(*pet);
        GoalsOn(*pet);
        ReportStateStep(*pet, ePlanStepFailed);
        return;
    }
    if (entering) {
        // Goals that were already off mean the pet did not come by its own plan. Its old script is
        // then dropped, and it is aligned 20 below the door point instead of 20 above: for a door
        // at y 300, at 320 instead of 280.
        const bool wasOff = goals && !goals->GetGoalProcessing();
        // With young in its hold the pet keeps everything, because detaching could drop the young
        // and fail the step on the next call.
        if (!dependent) pet->DetachSprites(75, 90);
        s.counter = 0;
        s.scratch = false;
        if (goals) goals->SetGoalProcessing(false);
        if (wasOff) {
            pet->ResetStack(eResetHard, 5);
            pet->SupressNextAutoTransition();
        }
        const XPoint c = door->GetDoorPoint();
        pet->LookForward();
        PushWalkIn(*pet, c, wasOff ? c.y + 20 : c.y - 20, wasOff ? kGoInAfterDropAction : kGoInAction);
        s.dropPoint = c;
    }
    if (!s.scratch) {
        FollowDoor(*pet, *door);
        int result = 0;
        if (pet->PopScript(&result) || !(result & kStepStackRanOut)) return;
        int& requested = pet->Perception().action;
        // Tested before the latch, so that a finished balk ends the step instead of starting
        // another one.
        if (requested == kBalkAction) {
            GoalsOn(*pet);
            ReportStateStep(*pet, ePlanStepFailed);
            return;
        }
        // The latch stops only a pet that walked here by itself. One put down at the door, one
        // with young, or one in adoption mode goes through regardless.
        if (requested == kGoInAction && door->GetLatched() && !AdoptionMode() && !dependent) {
            pet->ResetStack(eResetHard, 5);
            pet->SupressNextAutoTransition();
            requested = kBalkAction;
            pet->PushUAction(kBalkAction);
            XTPoint<int> v(0, 0);
            // The push follows the pet's facing with a length of 25 and is handed to the case as
            // its velocity, with one of the sounds 5 to 11.
            ProjectPoint(&v, pet->GetSpriteRotation1(pet), 25);
            pet->DetachSprites(75, 90);
            if (Sprite_Case* shelf = Get_g_Case()) {
                shelf->SetVelocity(v);
                shelf->PlaySoundIndex(5 + PickIndex(7), false, 100, 0, 0);
            }
            // Steps the balk in this same call, so that the pet does not spend a call without an
            // action after the reset.
            pet->PopScript(&result);
            return;
        }
        requested = kWalkAction;
        pet->PushUAction(kWalkAction);
        PetSprite* carried = CarriedDependent(*pet);
        // The pet is marked behind the door and clipped in round 0, when the door opens, and moves
        // into the door's host in round 1, when the door closes behind it.
        if (s.counter == 0) {
            pet->SetBehindPetDoor(true);
            SetClipping(*pet, true, kClipHidden, 0, door->GetOpeningRect());
            if (carried) {
                carried->SetBehindPetDoor(true);
                SetClipping(*carried, true, kClipHidden, 0, door->GetOpeningRect());
            }
            pet->GetFudger(kFudgerRotation).SetFudgerNow(128);
            pet->GetFudger(kFudgerTilt).SetAimTarget(10);
            door->SetOpen(eDoorOpenIn, true);
        } else if (s.counter == 1) {
            HideInDoor(*pet, *door);
            pet->GetFudger(kFudgerRotation).SetDriftTarget(2);
            door->SetOpen(eDoorClosed, true);
            // The pet that has left must not stay the held one; the place passes to another
            // suitable pet, or to none if there is none.
            if (CShlGlobals* g = Shell(); g && g->mHeldPet.get() == pet) g->mHeldPet = OtherSuitablePet(*pet);
            s.inScene = false;
            if (carried) carried->mScriptStates.inScene = false;
            PostToPhotoDialog();
            PushEventToAllKovi(kEventWentThroughDoor, pet, pet, nullptr);
            if (carried) PushEventToAllKovi(kEventWentThroughDoor, carried, carried, nullptr);
        }
        // Not tested in round 0, when the walk through has only just been pushed. While the pet
        // still overlaps the opening, another walking round follows.
        if (s.counter >= 1 && !Overlap(pet->GetDrawRect(), door->GetOpeningRect())) s.scratch = true;
        ++s.counter;
        if (!s.scratch) return;
    }
    const CShlGlobals* g = Shell();
    // If the backyard cannot be entered yet, the pet stays in this state with scratch set, so each
    // later call comes straight here and asks again.
    if (g && g->mBackyardWord == 0 && !pet->GetShouldIBeDeleted()) {
        ClearShelf(*pet);
        pet->EnterBackyard();
    }
}

void StatePreExitPetDoor::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet || leaving) return;
    ScriptStateRecord& s = pet->mScriptStates;
    if (entering) {
        s.counter = 0;
        s.turnTaken = false;
        s.door = FindPetDoor();
    }
    Sprite_Door* door = TheDoor(*pet);
    if (!door) {
        PutIntoScene(*pet);
        return;
    }
    // By the second call the pet is out of the scene even if it got its turn at once; HideInDoor
    // does nothing when it is already inside.
    if (++s.counter == 2) HideInDoor(*pet, *door);
    if (!s.turnTaken) {
        pet->SetBehindPetDoor(true);
        // A pet that finds another one at a door stays hidden and asks again on the next call,
        // with clearToGo false in the meantime.
        if (AnotherPetAtADoor(*pet)) {
            s.clearToGo = false;
            HideInDoor(*pet, *door);
            return;
        }
        s.clearToGo = true;
        s.turnTaken = true;
        if (PetSprite* dependent = pet->GetDependentPet()) dependent->mScriptStates.clearToGo = true;
        // Decided once and kept in commandFlag: the decision may draw at random, so asking again
        // at the end of the peek could contradict the position the pet was given.
        const bool comesOut = !WaitsBehindDoor(*pet, *door);
        pet->Perception().commandFlag = comesOut;
        PlaceBehindDoor(*pet, *door, comesOut);
    }
    FollowDoor(*pet, *door);
    int result = 0;
    if (pet->PopScript(&result)) return;
    const bool comesOut = pet->Perception().commandFlag;
    // The door opens at the cue, while the peek is still playing, so it is open before the exit
    // state begins.
    if (comesOut && pet->IsCued(kCueReleaseObject)) door->SetOpen(eDoorOpenOut, true);
    if (result & kStepStackRanOut) pet->NewState(comesOut ? eStateExitPetDoor : eStateWaitBehindPetDoor);
}

void StateWaitBehindPetDoor::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet || leaving) return;
    ScriptStateRecord& s = pet->mScriptStates;
    if (entering) s.door = FindPetDoor();
    Sprite_Door* door = TheDoor(*pet);
    if (!door) {
        PutIntoScene(*pet);
        return;
    }
    if (entering) {
        s.scratch = false;
        s.dropPoint = door->GetDoorPoint();
        // Chooses which test below applies for the whole wait: without it the pet comes out as
        // soon as the door is opened or unlatched; with it an unlatched door leads to a draw.
        s.comeOut = AdoptionMode() || (DoorSettingOn() && s.stayOutWish && !door->GetLatched());
        ReleaseHeldPet(*pet);
        Wait(*pet, false);
        s.pushOnUse = false;
    }
    if (!s.scratch) {
        PetSprite* other = OtherSuitablePet(*pet);
        const bool otherBehind = other && other->GetIsBehindPetDoor();
        // Another pet behind a door ends the wait on both branches. With comeOut set and the door
        // latched, the pet simply goes on waiting.
        if (!s.comeOut) {
            if (door->GetDoorMode() != 0 || !door->GetLatched() || otherBehind) {
                ComeOut(*pet, *door);
                return;
            }
        } else if (otherBehind) {
            ComeOut(*pet, *door);
            return;
        } else if (!door->GetLatched()) {
            pet->ResetStack(eResetFinish, 5);
            // The chance comes from the confidence trait mapped from 100 down to 0. If it hits, or
            // if others are out in adoption mode, the pet will go back once its stack runs out;
            // otherwise it comes out now.
            if (pet->percentChance(pet->MapTraitToRange(eTraitConfidence, 100, 0)) ||
                (AdoptionMode() && OtherPetsPresent(*pet))) {
                s.pushOnUse = true;
            } else {
                pet->ResetStack(eResetSoft, 5);
                pet->NewState(eStateExitPetDoor);
                return;
            }
        }
    }
    int result = 0;
    if (pet->PopScript(&result)) return;
    PetPerception& p = pet->Perception();
    if (pet->IsCued(kCueSwatObject) && DoorSettingOn()) {
        // One draw serves both ranges: 10 gives sound 18 in three cases out of four, from 16 to
        // 19, and sound 2 otherwise, from 0 to 7.
        const int r = platform::GameDraw();
        door->PlaySoundIndex(pet->percentChance(75) ? 16 + r % 4 : r % 8, false, 100, 0, 0);
    }
    if (pet->IsCued(kCueLookAtInteractor)) LookAtStateSprite(*pet, p.partner, 0);
    // A pet does not look at its target while that is the very sprite it is holding.
    if (pet->IsCued(kCueLookAtInterest) && p.target.get() != dynamic_cast<VrelSprite*>(pet->GetControlSprite()))
        LookAtStateSprite(*pet, p.target, 0);
    // Here scratch means that the way back has begun. The tests for coming out are skipped from
    // then on, and the pet leaves for the backyard once it no longer overlaps the opening.
    if (s.scratch) {
        if (!Overlap(pet->GetDrawRect(), door->GetOpeningRect()) && !pet->GetShouldIBeDeleted()) {
            ClearShelf(*pet);
            pet->EnterBackyard();
        }
        return;
    }
    if (!(result & kStepStackRanOut)) return;
    // When a round of waiting ends, the pet turns back in 60 of 100 cases, or for certain if
    // pushOnUse is set; otherwise another round is pushed. The order of the pushes matters: the
    // first action, the turn to 32, then the quick or slow second action.
    if (pet->percentChance(60) || s.pushOnUse) {
        s.scratch = true;
        pet->PushUAction(kGoBackAction);
        pet->PushScriptElements({Verb(eVerbSetFudgerRate2), 0, 2000, Verb(eVerbSetFudgerTarget2), 0, 32,
                                 Verb(eVerbEndPos)});
        pet->PushUAction(pet->percentChance(25) || s.pushOnUse || AdoptionMode() ? kGoBackQuickAction
                                                                                 : kGoBackSlowAction);
    } else {
        Wait(*pet, true);
    }
    pet->PopScript(&result);
}

void StateExitPetDoor::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    ScriptStateRecord& s = pet->mScriptStates;
    // Runs however the state ends, so an exit that is cut short still closes the door and leaves
    // neither the pet nor its young clipped.
    if (leaving) {
        if (Sprite_Door* door = TheDoor(*pet)) door->SetOpen(eDoorClosed, true);
        ClearShelf(*pet);
        ClipOff(*pet);
        return;
    }
    if (entering) s.door = FindPetDoor();
    Sprite_Door* door = TheDoor(*pet);
    if (!door) {
        PutIntoScene(*pet);
        return;
    }
    if (entering) {
        if (CShlGlobals* g = Shell()) g->mHeldPet = pet;
        s.inScene = true;
        ShowOwnBanner(*pet);
        WarnAboutTwoMothers(*pet);
        s.scratch = false;
        s.counter = 0;
        int action = 395;
        if (DoorSettingOn()) {
            const int energy = PetSprite::GetPetBiorhythm2(pet, eBioEnergy);
            const int height = pet->GetDrawRect().bottom - pet->GetDrawRect().top;
            // Below a height of 131, or in adoption mode, energy over 50 gives 394 half the time;
            // failing that, energy under 21 or a draw of 75 to 99 gives 396, and the rest keep
            // 395. At height 120 and energy 30, a draw of 80 gives 396 and one of 40 gives 395. A
            // taller pet outside adoption mode gets 394 or 397.
            if (height < 131 || AdoptionMode()) {
                if (energy > 50 && pet->percentChance(50))
                    action = 394;
                else if (energy < 21 || platform::GameDraw() % 100 > 74)
                    action = 396;
            } else {
                action = pet->GetAdjValue(eAdjChrz) == 0 && energy > 50 && pet->percentChance(50) ? 394 : 397;
            }
        }
        pet->Perception().action = action;
        pet->PushUAction(action);
    }
    // From the sixth call on, each call has one chance in ten of a sound, so the first moments of
    // coming out stay quiet.
    if (++s.counter > 5 && pet->percentChance(10)) pet->MakeVocalSound(nullptr);
    int result = 0;
    if (pet->PopScript(&result)) return;
    const bool ended = result & kStepStackRanOut;
    // An action without the cue still brings the pet through before it ends.
    if (!s.scratch && (pet->IsCued(kCueIntroDone) || ended)) StepThrough(*pet, *door);
    else if (s.scratch) FollowDoor(*pet, *door);
    if (!ended) return;
    // In and done: the pet stands until its goals tell it what to do.
    StandAndHandToGoals(*pet);
}
