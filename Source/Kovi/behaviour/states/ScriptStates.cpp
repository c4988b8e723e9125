/*
 * Plays a pet's scripted action frame by frame and turns the cues its script raises into effects.
 * Each Execute has a leaving part that cleans up, an entering part that pushes the action, and a
 * per-frame part that calls PopScript and acts once the script stack has run out. What must last
 * between frames sits in the pet's mScriptStates, not in the state object. Two states use its
 * scratch flag, so each clears it on entry. In the paired state, each pet also reads the other's
 * dialog state and marks the other's record when it finishes.
 */
#include "Kovi/behaviour/states/ScriptStates.h"

#include "Engine/core/XMath.h"
#include "Engine/files/xdownload.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/plans/HoopPlans.h"
#include "Kovi/behaviour/states/StatePet.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Hole.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"

#include <cstdio>

namespace {

// These numbers must agree with the cues the action scripts raise. Numbers 7 and 12 have no
// handler here.
constexpr int kCueReleaseObject = 3;
constexpr int kCueLookAtInterest = 4;
constexpr int kCueLookAtInteractor = 5;
constexpr int kCueUseObject = 6;
constexpr int kCueGnawObject = 8;
constexpr int kCueScratchObject = 9;
constexpr int kCueDigHole = 10;
constexpr int kCueFillHole = 11;
constexpr int kCueSnoreActive = 13;
constexpr int kCueSnoreIn = 14;
constexpr int kCueSnoreOut = 15;
constexpr int kCueSnoreDream = 16;
constexpr int kCueAteFood = 17;
constexpr int kCueScare = 18;

constexpr int kGoalNudged = 65;
constexpr int kNewbornStartled = 32;
constexpr int kScaredAction = 510;
constexpr int kHairballAction = 411;
constexpr int kRecoveryAction = 36;
// Two paired pets that are not in step after this many frames give up.
constexpr int kMostFramesOutOfStep = 140;
// No more coughed-up toys than this in one scene.
constexpr int kMostHairballs = 3;

PetSprite* AsPet(VrelSprite* sprite) { return dynamic_cast<PetSprite*>(sprite); }


// What the cue says to do with the sprites of the action.
void UseObject(PetSprite& pet, VrelSprite* target1, VrelSprite* target2, bool& ended)
{
    // A pet as second target takes precedence over the object. A newborn has its stack reset and
    // is startled, while this pet's own script plays on because ended stays false. With an older
    // pet the step ends at once.
    if (PetSprite* other = AsPet(target2)) {
        if (other->GetIsNewborn()) {
            other->ResetStack(eResetHard, 5);
            other->SupressNextAutoTransition();
            other->PushUAction(kNewbornStartled);
            return;
        }
        // When AmIAChildToYou holds, the other pet gets no goal, yet the step still ends as a
        // success.
        if (!pet.AmIAChildToYou(other))
            if (GoalManager* goals = other->GetGoalManager())
                goals->AddGoal(GoalToken(kGoalNudged, 100, Get_EmptySprite(), &pet, -1, -1, -1));
        ReportStateStep(pet, ePlanStepSucceeded);
        ended = true;
        return;
    }
    if (IsEmpty(target1)) return;
    const int r = pet.GetSpriteRotation1(&pet);
    const int angle = r < 0 ? NormalizeAngleFunc(r + 128) : NormalizeAngleFunc(128 - r);
    target1->SetVelocity(double(rand2(5, 20)), double(angle));
    target1->SetUsed(&pet);
}

void DigOrFill(PetSprite& pet, VrelSprite* hole, bool dig)
{
    ScriptStateRecord& s = pet.mScriptStates;
    Area* area = g_Oberon.GetCurrentArea();
    // One dirt sprite serves every dig and fill cue of a visit. It is made on the first such cue
    // and kept in the record until StateMetascript leaves and marks it for deletion.
    if (!s.dirt && area) s.dirt = area->MakeDirtHere(pet.GetDrawPoint());
    auto* dirt = dynamic_cast<Sprite_Dirt*>(s.dirt.get());
    auto* theHole = dynamic_cast<Sprite_Hole*>(hole);
    // The hole is updated even when there is no dirt sprite; only the animation is skipped then.
    if (theHole) theHole->Dig(dig);
    if (!dirt) return;
    // Dirt flies around the pet's own rotation, more widely when digging than when filling. With a
    // rotation of 40, digging picks from about 25 to 55 and filling from about 35 to 45; the sum
    // is normalized because it can pass the end of the angle range.
    const int r = pet.GetSpriteRotation1(&pet);
    if (dig) {
        const int a = NormalizeAngleFunc(r + rand2(-15, 15));
        dirt->DoDirtDigsAnimation(pet.GetBallPoint(pet.MapFromUBall(UBall(20))), a);
    } else {
        const int a = NormalizeAngleFunc(r + rand2(-5, 5));
        dirt->DoDirtFillAnimation(pet.GetBallPoint(pet.MapFromUBall(UBall(27))), a);
    }
}

// A coughed-up hair ball, or a fish bone from a very messy pet, becomes what the running goal aims at.
void CoughUp(PetSprite& pet)
{
    // Only a messiness of exactly 100 can give a fish bone, and then only half the time.
    const bool fishBone = pet.GetTraitValue2(&pet, eTraitMessiness) == 100 && pet.percentChance(50);
    GoalManager* goals = pet.GetGoalManager();
    GoalToken* active = goals ? goals->GetActiveGoalToken() : nullptr;
    Area* area = g_Oberon.GetCurrentArea();
    int count = 0;
    if (area) {
        AdjMatch match;
        match.Append(eAdjFlavor, ETest(0), 17);
        tlvector<VrelSprite*> found;
        // Counts the sprites of flavor 17 already in the area: with two present a third may be
        // made, with three none. Without an area the count stays 0, which is why the area is
        // tested again below.
        count = area->GetHostList(found, match, kHostAll);
    }
    ToySprite* toy = nullptr;
    if (count < kMostHairballs && area) {
        const char* path = fishBone ? "\\Resource\\Toyz\\Fish Bone.toy" : "\\Resource\\Toyz\\Hair Ball.toy";
        XDownload* built = XDownload::DLLNew(kLoadTypeToy, path, 0);
        toy = dynamic_cast<ToySprite*>(built);
        // The loader returns a general object. One that is not a ToySprite has no further use here
        // and is freed; a null result is harmless to delete.
        if (!toy) delete built;
    }
    if (toy) {
        toy->InitToy(true, nullptr);
        g_Oberon.MoveVrelToHere(*toy, -1);
        toy->SetDrawPoint(pet.GetBallPoint(pet.MapFromUBall(UBall(3))));
        XTPoint<int> v(0, 0);
        // Turns a length of 10 along the pet's rotation into x and y parts, so the toy moves off
        // the way the pet is turned.
        ProjectPoint(&v, pet.GetSpriteRotation1(&pet), 10);
        toy->SetVelocity(v);
        if (active) active->target1 = toy;
    } else if (active) {
        // With no new toy, the goal is pointed at the cursor instead of keeping its earlier
        // target.
        active->target1 = Get_g_CursorSprite();
    }
    pet.mScriptStates.hairball = pet.GetTraitValue2(&pet, eTraitMessiness) > 0 && pet.percentChance(50);
}

// The leap through a hoop carries the pet's body across it, through the point under the ring where the pet stands on
// the hoop's foot line, to as far beyond it as the pet stood before it: a pet that stood off that line lands as far
// off it on the other side. Played in place, the leap went up and down beside the hoop.
void AimLeapThroughHoop(PetSprite& pet, VrelSprite* hoop)
{
    if (IsEmpty(hoop)) return;
    constexpr int kDrawCentre = -11;
    const XPoint from = pet.GetSpriteLocation1(nullptr);
    const XPoint through = PlanJumpThroughHoop::LineUpPoint(pet, *hoop);
    // The landing point mirrors the start through the line-up point. Starting at x 100 with the
    // line-up point at 160, the pet lands at 2 * 160 - 100 = 220, 60 beyond it.
    pet.PushScriptElements(
        {eVerbAlignBallToPtSetup3, kDrawCentre, 2 * through.x - from.x, 2 * through.y - from.y, eVerbEndPos});
}

} // namespace

// The mode matters only for head tracking; the cursor branch ignores it.
void LookAtStateSprite(PetSprite& pet, VrelSprite* sprite, int mode)
{
    if (IsEmpty(sprite)) return;
    if (sprite == static_cast<VrelSprite*>(Get_g_CursorSprite()))
        pet.LookAtUser();
    else
        pet.SetHeadTracking(true, sprite, HeadTrackMode(mode), 2500, false);
}

void ReportStateStep(PetSprite& pet, int status)
{
    if (GoalManager* goals = pet.GetGoalManager()) goals->SetPlanStepStatus(PlanStatus(status));
}

// Runs a single pet's action. Cues are handled after PopScript and before the end of the stack is
// checked, so a cue raised on the last frame still takes effect before success is reported.
void StateMetascript::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    ScriptStateRecord& s = pet->mScriptStates;
    PetPerception& p = pet->Perception();
    if (leaving) {
        if (s.dirt) {
            s.dirt->SetShouldIBeDeleted(true);
            s.dirt = nullptr;
        }
        pet->StopAnySocialDiversion();
        pet->GetFudger(kFudgerRotation).SetDriftTarget(0);
        return;
    }
    if (entering) {
        s.scratch = false;
        s.snoring = false;
        if (p.commandFlag) pet->ResumeSocialDiversion();
        // The alignment is pushed ahead of the action because it sets up where that action carries
        // the body.
        if (p.action == eUActionLeapThroughHoop) AimLeapThroughHoop(*pet, p.target);
        if (p.action != 0) pet->PushUAction(p.action);
    }
    pet->IfOffscreenThenAnimateOnscreen();
    int result = 0;
    // A true return ends the frame here, before any cue is looked at.
    if (pet->PopScript(&result)) return;
    VrelSprite* target1 = p.target;
    VrelSprite* target2 = p.partner;
    if (pet->IsCued(kCueLookAtInteractor)) LookAtStateSprite(*pet, target2, 0);
    if (pet->IsCued(kCueLookAtInterest) && target1 != dynamic_cast<VrelSprite*>(pet->GetControlSprite()))
        LookAtStateSprite(*pet, target1, 0);
    if (pet->IsCued(kCueUseObject) && s.pushOnUse) {
        bool ended = false;
        UseObject(*pet, target1, target2, ended);
        // UseObject has already reported the step, so the rest of the frame, including the report
        // at the end, is skipped.
        if (ended) return;
    }
    if (pet->IsCued(kCueGnawObject) && !IsEmpty(target1)) {
        target1->PlayFoleySound(2, -1);
        // An object of flavor 12 makes the gnawing sound but is not marked as used.
        if (target1->GetAdjValue(eAdjFlavor) != 12) target1->SetUsed(pet);
    }
    if (pet->IsCued(kCueScratchObject) && !IsEmpty(target1)) target1->PlayFoleySound(8, -1);
    if (pet->IsCued(kCueScare))
        if (PetSprite* other = AsPet(target2); other && other->GetCurrentState() == eStateMetascript) {
            other->ResetStack(eResetHard, 5);
            other->SupressNextAutoTransition();
            other->PushUAction(kScaredAction);
        }
    const bool dig = pet->IsCued(kCueDigHole);
    // The second target must have the toy value 16 to be dug or filled. If both cues come on one
    // frame, digging wins.
    if ((dig || pet->IsCued(kCueFillHole)) && !IsEmpty(target2) && target2->GetAdjValue(eAdjToyz) == 16)
        DigOrFill(*pet, target2, dig);
    // This stays set until the next entry, so one active cue enables all the later snore cues. A
    // newborn never sets it.
    if (pet->IsCued(kCueSnoreActive) && !pet->GetIsNewborn()) s.snoring = true;
    if (p.action == kHairballAction && pet->IsCued(kCueReleaseObject)) CoughUp(*pet);
    if (s.snoring) {
        // Half of the in-breaths restore energy, by 1 to 3 depending on liveliness. The sound is
        // drawn inside that half, so it plays on about 10 in 100 in-breaths.
        if (pet->IsCued(kCueSnoreIn) && pet->percentChance(50)) {
            pet->IncrementPetBiorhythm3(pet, eBioEnergy, pet->MapTraitToRange(eTraitLiveliness, 1, 3));
            if (pet->percentChance(20)) pet->MapAndPlayPetSound(19);
        }
        if (pet->IsCued(kCueSnoreOut) && pet->percentChance(10)) pet->MapAndPlayPetSound(20);
        if (pet->IsCued(kCueSnoreDream)) pet->MapAndPlayPetSound(8);
    }
    if (result & kStepStackRanOut) ReportStateStep(*pet, ePlanStepSucceeded);
}

// Runs one pet's half of a paired action. The pets first wait until their dialog states are 1 and
// 2, in either order, and only then does PopScript advance the script. After that, a partner that
// drops out fails the step unless it had already finished.
void StateMaltoscript::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    ScriptStateRecord& s = pet->mScriptStates;
    PetPerception& p = pet->Perception();
    if (leaving) {
        pet->StopAnySocialDiversion();
        s.dialogPartner = nullptr;
        pet->GetFudger(kFudgerRotation).SetDriftTarget(0);
        return;
    }
    if (entering) {
        if (p.commandFlag) pet->ResumeSocialDiversion();
        s.scratch = false;
        s.partnerFinished = false;
        s.counter = 0;
        s.dialogPartner = p.partner.get();
        // A partner that is gone before the action starts leaves nothing to play in step with.
        PetSprite* partner = AsPet(s.dialogPartner.get());
        if (!partner) {
            ReportStateStep(*pet, ePlanStepFailed);
            return;
        }
        // The two halves are shared out by looking at the partner. If it already has the first
        // action, this pet takes the second; otherwise this pet takes the first, and a partner
        // entering later sees that and takes the second.
        p.action = partner->Perception().action == p.maltoActions[0] ? p.maltoActions[1] : p.maltoActions[0];
        if (p.action != 0) pet->PushUAction(p.action);
    }
    pet->IfOffscreenThenAnimateOnscreen();
    PetSprite* partner = AsPet(s.dialogPartner.get());
    if (!partner) {
        ReportStateStep(*pet, ePlanStepFailed);
        return;
    }
    const int theirs = partner->GetScriptDialogState();
    if (!s.scratch) {
        const int mine = pet->GetScriptDialogState();
        // Here scratch means the pair has been in step once. It is not tested again after that, so
        // the states may change as the scripts play.
        s.scratch = (mine == 1 && theirs == 2) || (mine == 2 && theirs == 1);
        if (!s.scratch) {
            // The counter goes up once for each waiting frame, so the 141st one reports failure.
            if (++s.counter > kMostFramesOutOfStep) ReportStateStep(*pet, ePlanStepFailed);
            return;
        }
    }
    // Dialog states other than 1 and 2 mean the partner has left the action. The partnerFinished
    // flag tells a normal end from a broken one, so the slower pet can play to its end.
    if (!s.partnerFinished && theirs != 1 && theirs != 2) {
        ReportStateStep(*pet, ePlanStepFailed);
        return;
    }
    int result = 0;
    if (pet->PopScript(&result)) return;
    if (pet->IsCued(kCueLookAtInteractor)) {
        const int r = pet->GetSpriteRotation1(pet);
        // A rotation beyond 96 either way uses tracking mode 1: -100 gives mode 1, while 96 still
        // gives mode 0.
        LookAtStateSprite(*pet, partner, (r < 0 ? -r : r) > 96 ? 1 : 0);
    }
    if (pet->IsCued(kCueAteFood)) {
        pet->IncrementPetBiorhythm3(pet, eBioFullness, pet->MapTraitToRange(eTraitMetabolism, 3, 6));
        pet->IncrementPetBiorhythm3(pet, eBioFatness, pet->MapTraitToRange(eTraitMetabolism, 1, 4));
        if (KoviInfo* record = pet->GetKoviInfo())
            record->times[KoviInfoPOD::kLastFedTime] = int32_t(XTimestamp::Now().GetTime());
    }
    if (result & kStepStackRanOut) {
        // The flag is set only while the partner is in this state, so the record of a pet that has
        // moved on is not touched.
        if (partner->GetCurrentState() == eStateMaltoscript) partner->mScriptStates.partnerFinished = true;
        ReportStateStep(*pet, ePlanStepSucceeded);
    }
}

// Plays the recovery action, then hands the pet back to its goals. It reports no plan step; what
// comes next is left to UpdateGoals.
void StateFailSafeState::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    GoalManager* goals = pet->GetGoalManager();
    if (leaving) {
        // Covers a state that is left before its script ends, so goal processing does not stay
        // off.
        if (goals && !goals->GetGoalProcessing()) goals->SetGoalProcessing(true);
        return;
    }
    if (entering) pet->PushUAction(kRecoveryAction);
    int result = 0;
    if (pet->PopScript(&result) || !(result & kStepStackRanOut)) return;
    if (goals) {
        // Processing is switched on before the update so that UpdateGoals does not run with it
        // off.
        goals->SetGoalProcessing(true);
        goals->UpdateGoals();
    }
}
