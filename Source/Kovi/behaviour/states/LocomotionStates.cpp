#include "Kovi/behaviour/states/LocomotionStates.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/states/StatePet.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/pet/WalkArea.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Model/script/ScriptVerbs.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <cstdlib>

namespace {

constexpr EventName kEventWalkedUnder = static_cast<EventName>(38);
// The jump on that the chase prediction leaves for the pet.
constexpr int kChaseCatch = 83;

using shellstate::PlayAreaOr;

bool ScreenSaverShown()
{
    const CShlGlobals* g = Get_ShlGlobals();
    return g && g->mScreenSaverRunning;
}


using behaviorhelpers::ReportStep;

// The steps of plan 97 (switching a sprite) during which the walk must not run, be clamped or be turned.
struct PlanExemptions {
    bool noLongRun = false;
    bool noClamp = false;
};

PlanExemptions ExemptionsOf(PetSprite& pet)
{
    PlanExemptions e;
    GoalManager* goals = pet.GetGoalManager();
    const GoalToken* token = goals ? goals->GetActiveGoalToken() : nullptr;
    if (!token || token->plan.kind != ePlanSwitchSprite) return e;
    switch (token->plan.stepIndex) {
    case 36:
    case 37: e.noLongRun = true; break;
    case 44:
    case 45:
    case 48:
    case 49:
    case 52:
    case 53: e.noClamp = true; break;
    default: break;
    }
    return e;
}

bool InNeutral(PetSprite& pet, std::initializer_list<UNeutral> neutrals)
{
    const int now = pet.GetCurrentPosition();
    for (UNeutral n : neutrals)
        if (pet.MapFromUNeutral(n) == now) return true;
    return false;
}

// The active goal lets the pet fool about: there is none, or its calm flag is clear.
bool NotCalm(PetSprite& pet)
{
    const Goal* goal = pet.GetActiveGoal();
    return !goal || !goal->GetFlag(Goal::kKeepFlag + 1);
}

// The record's values that the walk reads by number: 3 sickness, 4 catnip, 5 fleas (the record's drives).
int PhenotypeValue(PetSprite& pet, int n)
{
    const KoviInfo* record = pet.GetKoviInfo();
    return record && n >= 0 && n < int(record->biorhythms.GetCount()) ? record->biorhythms[n].GetVal() : 0;
}

// The record's marker word that slows the walk as fatness does: the litter a pregnant pet carries.
bool MarkerWordSet(PetSprite& pet)
{
    const KoviInfo* record = pet.GetKoviInfo();
    return record && record->GetIsPregnant();
}

bool IsEmptyTarget(VrelSprite* sprite) { return !sprite || sprite == Get_EmptySprite(); }

} // namespace

void StateLocomote::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet || leaving) return;
    PetPerception& p = pet->Perception();
    LocomotionRecord& w = pet->mWalk;
    if (entering) {
        if (!pet->AreWeAsleep() && pet->GetFudger(kFudgerREyelidHeight).GetValue() == 100 &&
            pet->GetFudger(kFudgerLEyelidHeight).GetValue() == 100)
            pet->ResetEyelids();
        // Only what hangs at the mouth or the head is carried along.
        if (pet->GetControlSprite()) {
            const int ball = pet->GetHoldBall();
            if (ball != pet->MapFromUBall(UBall(3)) && ball != pet->MapFromUBall(UBall(2)))
                pet->DetachSprites(-1, 666);
        }
        w.headTrackingOn = p.locomotion.flags[0] && !pet->GetPetIAmCarrying();
        if (!p.locomotionTarget) {
            XPoint at = pet->GetLocomoteDestination();
            const PlanExemptions exempt = ExemptionsOf(*pet);
            if (!ScreenSaverShown() && !exempt.noLongRun && !exempt.noClamp) at = PointWellInside(*pet, at);
            if (Sprite_Util* marker = pet->GetWalkMarker()) {
                marker->SetDrawPoint(at);
                p.locomotionTarget = marker;
            }
        }
        p.commandFlag = true;
        if (pet->GetOverallEmotionValue(6) > 50) pet->EyesSad();
        VrelSprite* target = p.locomotionTarget.get();
        if (!pet->GetPetIAmCarrying()) {
            if (p.locomotion.mode != 4 && platform::GameChance(75) && !IsEmptyTarget(target))
                pet->SetHeadTracking(true, target,
                                     pet->IsSpriteInShelf1(target) ? eHeadTrackSide : HeadTrackMode(w.headTrackMode),
                                     2500, false);
            else
                pet->LookAtUser();
        } else {
            pet->EyeTrackSprite1(target);
        }
    }
    int flags = 0;
    if (!pet->PopScript(&flags) && (flags & kStepStackRanOut)) pet->NewState(eStatePerformLocomote);
}

namespace {

// Where this frame's walk goes: the target itself, or the marker placed at the point actually walked to.
// `outOfReach` says the target lies off the play area or above the horizon and the marker stands in for it.
VrelSprite* PrepareWalkTarget(PetSprite& pet, VrelSprite* target, const PlanExemptions& exempt,
                              bool* outOfReach = nullptr)
{
    PetPerception& p = pet.Perception();
    LocomotionRecord& w = pet.mWalk;
    Sprite_Util* marker = pet.GetWalkMarker();
    VrelSprite* walkTo = target;
    w.raisedToHorizon = false;
    if (!ScreenSaverShown() && !exempt.noClamp) {
        const XRect play = PlayAreaOr(XRect(0, 0, 640, 480));
        const XRect r = pet.GetSpriteDrawRect1(target);
        const XPoint at = pet.GetSpriteLocation1(target);
        XPoint to = at;
        if (r.right < play.left) to.x = play.left;
        if (r.left > play.right) to.x = play.right;
        if (r.bottom < play.top) to.y = play.top;
        if (r.top > play.bottom) to.y = play.bottom;
        bool raised = false;
        if (Area* area = g_Oberon.GetCurrentArea()) {
            const int horizon = area->GetHorizonAt(to);
            if (r.bottom < horizon) {
                to.y = horizon;
                raised = true;
                w.raisedToHorizon = !w.horizonWaitSuppressed;
            }
        }
        // Standing in for the target, the marker lies where the walk can end. The hand may be held, and a toy may
        // lie, where no pet stands wholly in the room (against an edge, in a corner): a pet that walked right up to
        // it there never passed the arrival test.
        to = PointWellInside(pet, to);
        // Moved in from the edge, the point may lie behind furniture whose ground line is lower there (the Back
        // Garden's tree): the walk ends on that line, where a pet can stand.
        if (Area* area = g_Oberon.GetCurrentArea(); area && raised && to.y < area->GetHorizonAt(to))
            to = PointWellInside(pet, XPoint(to.x, area->GetHorizonAt(to)));
        if (outOfReach) *outOfReach = to != at;
        if (to != at && marker && target != marker) {
            marker->SetDrawPoint(to);
            walkTo = marker;
        } else if (to != at && marker) {
            marker->SetDrawPoint(to);
        }
    }
    auto* targetPet = dynamic_cast<PetSprite*>(target);
    if (targetPet && marker && (w.approachOffset.x != 0 || w.approachOffset.y != 0)) {
        marker->SetDrawPoint(pet.ProjectPointGivenRotation(pet.GetSpriteLocation1(target),
                                                           pet.GetSpriteRotation1(target), w.approachOffset, true));
        walkTo = marker;
    }
    if (targetPet && marker && p.locomotion.ball != pet.MapFromUBall(UBall(0))) {
        marker->SetDrawPoint(targetPet->GetBallPoint(p.locomotion.ball));
        walkTo = marker;
        pet.SetHeadTracking(true, marker, eHeadTrackSide, 2500, false);
    }
    // The chase: a fast target is met where it will be. The point becomes the walk's target point and the catch
    // is written where the chase's plan waits for it. Our gaits step from and to the standing pose, so a pet that
    // has stepped stands in it between steps while it walks.
    const bool inGait = InNeutral(pet, {5}) || (w.stepsPushed > 0 && InNeutral(pet, {1}));
    if (p.locomotion.mode == 3 && inGait && !pet.IsSpriteBeingHeldByCursor1(target) &&
        pet.GetSpriteSpeed1(target) >= 5) {
        const XPoint ahead = pet.GetOltaroFuturePoint(pet.GetAdjValue(eAdjChrz) == 0 ? 12 : 10,
                                                      pet.GetSpriteDrawPointLog(target, 0),
                                                      pet.GetSpriteDrawPointLog(target, 1));
        if (std::abs(pet.WalkFacingOff(ahead)) < 90 && PlayAreaOr(XRect(0, 0, 640, 480)).Contains(ahead) &&
            CharacterSprite::GetRoundedDistance(pet.GetSpriteLocation1(nullptr), ahead) <
                2 * pet.GetInternals().edgeMarginX) {
            pet.mWalk.pendingAction = kChaseCatch;
            p.locomotion.marker = kChaseCatch;
            pet.SetLocomoteDestination(ahead);
            if (marker) {
                marker->SetDrawPoint(ahead);
                walkTo = marker;
            }
        }
    }
    // A detour round the carrying case when the pet would walk into it.
    Sprite_Case* shelf = Get_g_Case();
    if (!w.detouring && shelf && pet.IsShelfHere0()) {
        const XRect c = shelf->GetDrawRect(), me = pet.GetDrawRect();
        const bool targetOnShelf = pet.IsSpriteInShelf1(target);
        const int zWord = p.caseContactMode;
        if ((targetOnShelf && me.Intersects(c) && c.bottom > me.bottom + 10) ||
            (zWord != 0 && (!targetOnShelf || zWord != 1))) {
            const XRect play = PlayAreaOr(XRect(0, 0, 640, 480));
            const bool leftRoom = c.left - play.left > play.right - c.right;
            XPoint to(leftRoom ? c.left - 100 : c.right + 100, zWord == 1 ? c.bottom - 60 : c.bottom);
            if (Area* area = g_Oberon.GetCurrentArea()) to.y = std::max(to.y, area->GetHorizonAt(to) + 25);
            if (Sprite_Util* detour = pet.GetDetourMarker()) {
                detour->SetDrawPoint(to);
                w.detouring = true;
                pet.MapAndPlayPetSound(platform::GameChance(50) ? 7 : 9);
            }
        }
    }
    if (w.detouring) walkTo = pet.GetDetourMarker();
    return walkTo;
}

// The walk has come to the marker that stands in for a target out of reach: within its reach of the marker and
// turned within its rotation range. The arrival test of the target itself also refuses a pet at the case while the
// marker lies clear of it, and wants the pet heading at the target: at a marker on the play area's edge or below a
// hand in the sky, neither ever changes, and the pet walked at the marker until its walk gave up.
bool StandsAtStandIn(PetSprite& pet, VrelSprite* marker)
{
    const PetPerception::Locomotion& l = pet.Perception().locomotion;
    int distance = pet.GetDistanceToSprite1(marker);
    if (!pet.mWalk.centreDistance)
        distance -= pet.GetSpriteDrawRect1(marker).Width() / 2 + pet.GetDrawRect().Width() / 2;
    if (distance > l.distance) return false;
    const int rotation = NormalizeAngleFunc(pet.GetFacing());
    const int low = l.angles[0], high = l.angles[1];
    if (low <= high) return rotation >= low && rotation <= high;
    return rotation <= high || rotation >= low;
}

// The chosen step and whether a layered gait may go with it; 0 for none.
struct Choice {
    int step = 0;
    bool layering = false;
};

Choice ChooseStep(PetSprite& pet, VrelSprite* walkTo, int distance, int screenArea, const PlanExemptions& exempt)
{
    PetPerception& p = pet.Perception();
    LocomotionRecord& w = pet.mWalk;
    Fudger& aim = pet.GetFudger(kFudgerRotation);
    const int style = p.locomotion.mode;
    const bool standing = InNeutral(pet, {5, 8, 9, 10}) && screenArea == 1;
    const bool young = pet.GetIsInfant() || pet.GetTraitValue2(&pet, eTraitAcrobaticness) == 0;
    const bool near = distance < 500 && pet.GetTraitValue2(&pet, eTraitConfidence) <= 20;
    const int age = PetSprite::GetPetBiorhythm2(&pet, eBioAge);
    // A run asked for is the grown run only above the adult age; a long way to go takes it from that age on.
    const bool aboveAdult = age > KoviInfo::GetAdultAge() && !young;
    const bool grown = age >= KoviInfo::GetAdultAge() && !young;
    const bool targetFast = walkTo && pet.GetSpriteSpeed1(walkTo) >= 5;
    const bool sad = pet.GetOverallEmotionValue(6) > 50;
    auto bio = [&](PetBiorhythm b) { return PetSprite::GetPetBiorhythm2(&pet, b); };
    auto run = [&](bool adult) {
        aim.SetAimRate(800);
        return Choice{adult ? 19 : 20, false};
    };

    if (InNeutral(pet, {11}) && std::abs(pet.WalkFacingOff(pet.GetSpriteLocation1(walkTo))) > 64) {
        // The turn aims from a body ball, the facing test from the feet: with the target between the two, the turn
        // leaves the facing where it was and would be chosen again for good. Then a step of the walk comes first.
        const bool turnedNowhere =
            w.chosenStep == 53 && std::abs(NormalizeAngleFunc(pet.GetFacing() - w.turnFacing)) < 4;
        if (!turnedNowhere) {
            w.turnFacing = pet.GetFacing();
            return {53, false};
        }
    }
    if (screenArea == 1 && platform::GameChance(PhenotypeValue(pet, 4) / 4)) {
        if (pet.GetSpriteAttitudeState(38) >= 0 && platform::GameChance(50)) {
            pet.HandleCatnipped(true);
            return {};
        }
        if (VrelSprite* eaten = p.lastEaten.get()) eaten->PlayFoleySound(5, -1);
        return {303, false};
    }
    if (w.fast || (w.hurry && targetFast)) return run(aboveAdult);
    if (screenArea == 3 && !exempt.noClamp && !w.fast && !w.hurry && style != 8) {
        aim.SetAimRate(600);
        return {12, true};
    }
    if (pet.GetPetIAmCarrying() && pet.GetDependentID() == -1) {
        GoalManager* goals = pet.GetGoalManager();
        const GoalToken* token = goals ? goals->GetActiveGoalToken() : nullptr;
        if (!token || token->kind != eGoalEnterPetDoor) {
            aim.SetAimRate(100);
            return {6, true};
        }
    }
    switch (style) {
    case 5:
    case 6: aim.SetAimRate(100); return {6, true};
    case 4: aim.SetAimRate(100); return {8, false};
    case 7: aim.SetAimRate(100); return {31, false};
    case 8: aim.SetAimRate(800); return {21, false};
    case 3: aim.SetAimRate(600); return {12, false};
    default: break;
    }
    if (NotCalm(pet) && PhenotypeValue(pet, 5) >= 50 && platform::GameChance((bio(eBioFleas) - 50) / 2) && standing &&
        !sad && !pet.GetPetIAmCarrying()) {
        pet.InfectOthers(false);
        return {407, false};
    }
    if (PhenotypeValue(pet, 3) >= 50 && !pet.GetSpriteAttachedToBall(pet.MapFromUBall(UBall(3))) &&
        platform::GameChance((bio(eBioSickness) - 50) / 2) && standing && !sad && !pet.GetPetIAmCarrying()) {
        pet.InfectOthers(false);
        return {408, false};
    }
    if ((bio(eBioFullness) > 98 || bio(eBioFatness) > 95) && platform::GameChance(3) && screenArea == 1)
        return {512, false};
    if (distance > (w.hurry ? 250 : 300) && !exempt.noLongRun &&
        bio(eBioEnergy) > pet.MapTraitToRange(0, 40, 20) && bio(eBioFatness) < 90)
        return run(grown);
    if (platform::GameChance(10) && sad && standing) return {476, false};
    if (!sad && (bio(eBioEnergy) < 10 || (distance < 250 && bio(eBioEnergy) < 30) || near)) {
        if (age < KoviInfo::GetAdultAge() && platform::GameChance(10)) return {11, true};
        aim.SetAimRate(100);
        if (near) {
            pet.EyesSad();
            pet.StopLocomotionLayering();
            if (pet.GetLayeredFramesRemaining(1) == 0) pet.PushLayeredUAction(114, 1, 1);
        }
        return {4, true};
    }
    if (bio(eBioFatness) > 90 || MarkerWordSet(pet)) {
        if (distance < 250) {
            aim.SetAimRate(100);
            return {9, false};
        }
        aim.SetAimRate(600);
        return {15, false};
    }
    if (age < KoviInfo::GetAdultAge() && platform::GameChance(10)) return {17, true};
    aim.SetAimRate(600);
    return {12, true};
}

} // namespace

void StatePerformLocomote::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    PetPerception& p = pet->Perception();
    LocomotionRecord& w = pet->mWalk;
    const int bodyWidth = pet->GetInternals().edgeMarginX, bodyHeight = pet->GetInternals().edgeMarginY;
    if (leaving) {
        pet->StopAnySocialDiversion();
        pet->StopLocomotionLayering();
        pet->SetTargetSprite(nullptr);
        pet->GetFudger(kFudgerRotation).Reset();
        return;
    }
    if (entering) {
        w.framesWalked = w.stepsPushed = 0;
        w.alignFlag = w.closingFlag = false;
        w.bestDistance[0] = w.bestDistance[1] = 10000;
        w.styleTest = p.locomotion.mode != 1 || p.locomotion.arrivalMode == 4;
        w.headTrackingOn = p.locomotion.flags[0] && !pet->GetPetIAmCarrying() && !pet->AreWeAsleep();
        pet->DoLocomoteHeadTracking(0);
    }
    // A target that has died (or was never a sprite) ends the walk here: nothing to aim at, nothing to push.
    VrelSprite* target = p.locomotionTarget.get();
    if (IsEmptyTarget(target)) {
        platform::Trace(platform::kTraceBehaviour, "walk of pet %d has no target: step failed",
                        int(pet->GetSessionID()));
        p.locomotionTarget = nullptr;
        pet->SetTargetSprite(nullptr);
        pet->NewState(eState);
        ReportStep(*pet, ePlanStepFailed);
        return;
    }

    const int screenArea = pet->GetSpriteScreenArea(pet);
    const PlanExemptions exempt = ExemptionsOf(*pet);
    w.previousLocation = w.currentLocation;
    w.currentLocation = pet->GetSpriteLocation1(nullptr);
    bool outOfReach = false;
    VrelSprite* walkTo = PrepareWalkTarget(*pet, target, exempt, &outOfReach);

    int flags = 0;
    if (pet->PopScript(&flags)) return;
    // Blending into the target needs the target itself within reach; a walk that can only go as far as the
    // nearest point under it tests its arrival there at every step, or it would walk on past that point for good.
    if (outOfReach) w.styleTest = true;
    else if (p.locomotion.mode == 1 && !w.detouring && pet->CheckForBlendAlign()) return;

    if (w.walkingSound != 0) {
        if (w.walkingSound == 33 || platform::GameChance(10)) pet->MapAndPlayPetSound(w.walkingSound);
    } else if (platform::GameChance(3)) {
        GoalManager* goals = pet->GetGoalManager();
        const GoalToken* token = goals ? goals->GetActiveGoalToken() : nullptr;
        VrelSprite* first = token ? token->target1.get() : nullptr;
        if (token && token->kind == eGoalTrainTricks && first && first->GetAdjValue(eAdjTasty) >= 75 &&
            first->GetAdjValue(eAdjEdible) > 0)
            pet->PushLayeredUAction(523, 1, 0);
        else
            pet->MakeVocalSound(token ? token->target2.get() : nullptr);
    }
    if (!(flags & kStepStackRanOut)) {
        ++w.framesWalked;
        return;
    }

    const int lastStep = w.chosenStep;
    {
        // Every step end notes whether the pet still touches the other, so that it nudges it once per contact.
        XTSmartPtr<CharacterSprite> other;
        auto* otherPet = pet->GetOtherSuitablePet(other, -1) ? dynamic_cast<PetSprite*>(other.get()) : nullptr;
        const bool nudgingStep = lastStep == 19 || lastStep == 20 || lastStep == 21 || lastStep == 53;
        if (otherPet && otherPet != pet &&
            pet->TouchNudges(*otherPet,
                             otherPet->GetDrawRect().Contains(pet->GetBallPoint(pet->MapFromUBall(UBall(15)))),
                             nudgingStep && !pet->AmIYourChild(*otherPet)))
            otherPet->PushEvent(kEventWalkedUnder, Get_EmptySprite(), pet);
    }
    const bool overlap = !w.mustOverlap || pet->AmIOverlappingWithSprite1(target);
    const bool slow = pet->GetSpriteSpeed1(target) <= p.locomotion.distanceLimit;
    const XPoint goal = pet->GetSpriteLocation1(walkTo);
    const int distance = CharacterSprite::GetRoundedDistance(w.currentLocation, goal);

    bool testArrival = false;
    if (!pet->GetDrawRect().Intersects(PlayAreaOr(XRect(0, 0, 640, 480))) && !exempt.noClamp) {
        XPoint here = w.currentLocation, there = goal;
        const int angle = pet->PtToPtAngle(&here, &there);
        const int rotation = angle == CharacterSprite::kNoAngle ? 0 : angle;
        pet->GetFudger(kFudgerRotation).SetFudgerNow(rotation);
        platform::Trace(platform::kTraceBehaviour, "pet IS OFFSCREEN; ARTIFICIALLY ROTATING IT to angle %d", rotation);
    } else {
        if (!w.detouring && pet->CheckForCustomLocomoteConditions()) return;
        testArrival = w.styleTest || w.framesWalked == 0 || w.detouring;
    }
    // A walk to a point off the stage (a toy carried away) ends off the stage, where the pet never stands well
    // inside: the gait stops once the point is before it, and the pet stood at the edge walking on the spot.
    const bool areaWanted = screenArea == p.locomotion.secondMode || screenArea == 1 ||
                            p.locomotion.secondMode == 0 || screenArea == pet->GetSpriteScreenArea(walkTo);
    const bool reached = outOfReach && !w.detouring && walkTo == pet->GetWalkMarker()
                             ? StandsAtStandIn(*pet, walkTo)
                             : pet->IsLocomotionTargetReached(walkTo);
    if (testArrival && reached && (areaWanted || w.detouring) &&
        (!w.mustStep || w.stepsPushed > 0)) {
        if (w.raisedToHorizon && !pet->IsSpriteInShelf1(target)) {
            pet->NewState(eStateWaitBelowHorizon);
            return;
        }
        if (w.detouring) {
            w.detouring = false;
            walkTo = PrepareWalkTarget(*pet, target, exempt);
        } else if (overlap && slow) {
            ReportStep(*pet, ePlanStepSucceeded);
            return;
        }
    }

    Choice choice = ChooseStep(*pet, walkTo, distance, screenArea, exempt);
    const int age = PetSprite::GetPetBiorhythm2(pet, eBioAge);
    const bool young = pet->GetIsInfant() || pet->GetTraitValue2(pet, eTraitAcrobaticness) == 0;
    const bool dog = pet->GetAdjValue(eAdjChrz) != 0;
    const int facingOff = pet->WalkFacingOff(goal);
    if (InNeutral(*pet, {1}) && choice.step == 12 && p.commandFlag && std::abs(facingOff) > 20 &&
        distance < 2 * bodyWidth) {
        // The spin turns the pet on the spot to face the target: the rotation it ends at and the turn to make.
        XPoint here = w.currentLocation, there = goal;
        const int aimAt = pet->PtToPtAngle(&here, &there);
        pet->mStateVariables[1] = aimAt == CharacterSprite::kNoAngle ? 0 : aimAt;
        pet->mStateVariables[2] = -facingOff;
        pet->NewState(eStateSpinOnAFoot);
        return;
    }
    p.commandFlag = true;
    if (NotCalm(*pet) && InNeutral(*pet, {5, 8, 9, 10}) && screenArea == 1 &&
        platform::GameChance((young ? 25 : 10) - age / 12)) {
        if (choice.step == 20 && age < 25) choice.step = PickFrom3(23, 24, 24);
        if (choice.step == 19) {
            pet->NewState(eStateTripAndSkid);
            return;
        }
    }
    Sprite_Case* shelf = Get_g_Case();
    if (NotCalm(*pet) && shelf && pet->IsShelfHere0() && young && (choice.step == 19 || choice.step == 20)) {
        XRect c = shelf->GetDrawRect();
        c = XRect(c.left + 20, c.top + 20, c.right - 20, c.bottom - 20);
        const int rotation = NormalizeAngleFunc(pet->GetFacing());
        if (c.Contains(pet->GetBallPoint(pet->MapFromUBall(UBall(10)))) && std::abs(rotation) > 75 &&
            InNeutral(*pet, {5, 8, 9, 10})) {
            if (platform::GameChance(25)) {
                choice = {62, false};
                pet->KnockRandomToyOffShelf();
            } else if (dog && platform::GameChance(60)) {
                choice = {62, false};
                if (GoalManager* goals = pet->GetGoalManager())
                    goals->AddGoal(GoalToken(eGoalMetascript, 99, shelf, nullptr, 464, -1, -1));
            }
        }
    }
    if (NotCalm(*pet) && !young && choice.step == 20 && age >= KoviInfo::GetJuvenileAge() && dog &&
        platform::GameChance(pet->MapTraitToRange(eTraitAcrobaticness, 0, 10)))
        choice = {25, false};

    pet->PushScriptElements({eVerbTargetSprite4, int32_t(walkTo->GetSessionID()), bodyWidth, bodyHeight, 3,
                             eVerbEndPos});
    w.chosenStep = choice.step;
    if (choice.step != 0) {
        if (choice.layering && w.layeringWanted)
            pet->StartLocomotionLayering(UAction(w.layeringGait != 0 ? w.layeringGait : pet->GetPostureLayerToDo()));
        else
            pet->StopLocomotionLayering();
        if (w.extraLayerAction != 0 && pet->GetLayeredFramesRemaining(1) == 0)
            pet->PushLayeredUAction(w.extraLayerAction, 1, 1);
        if (young && dog && pet->AreWeAsleep()) {
            pet->EyesClosed();
            pet->PushDogAction(distance < 2 * bodyWidth ? 188 : 1354);
        } else {
            int step = choice.step;
            if (young && dog && step == 4 && platform::GameChance(60)) step = 5;
            if (young && dog && step == 12 && platform::GameChance(60)) step = 13;
            pet->PushUAction(step);
        }
        ++w.stepsPushed;
    }
    if (choice.step == 19 || choice.step == 20 || platform::GameChance(20)) pet->PetGetsTiredAndHungry(1, 1);
    pet->BumpAnyToys();
    flags = 0;
    if (!pet->PopScript(&flags)) pet->DoLocomoteHeadTracking(distance);
    ++w.framesWalked;
}
