#include "Kovi/behaviour/states/LocomotionSideStates.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/states/StatePet.h"
#include "Kovi/pet/GlobalPetStateMachine.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/Sprite_Hole.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Model/script/ScriptVerbs.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <cstdlib>

namespace {


using behaviorhelpers::ReportStep;

// The action ended: the pop ran this frame and finished the action.
bool PopEnded(PetSprite& pet, bool& ran)
{
    int flags = 0;
    ran = !pet.PopScript(&flags);
    return ran && (flags & kStepStackRanOut);
}

VrelSprite* LiveTarget(PetSprite& pet)
{
    VrelSprite* target = pet.Perception().locomotionTarget.get();
    return target && target != Get_EmptySprite() ? target : nullptr;
}

void LookAt(PetSprite& pet, VrelSprite* sprite)
{
    if (sprite == VrelSprite::s_CursorSprite.get())
        pet.LookAtUser();
    else if (sprite)
        pet.SetHeadTracking(true, sprite, eHeadTrackPlain, 2500, false);
}

// A newborn crawls at most this many frames before its step fails.
constexpr int kMostCrawlFrames = 600;

} // namespace

void StateSpinOnAFoot::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    if (leaving) {
        pet->GetFudger(kFudgerRotation).Reset();
        return;
    }
    if (entering) {
        const int angle = pet->mStateVariables[2];
        const int action = std::abs(angle) > 64 ? (angle > 0 ? 38 : 40) : (angle > 0 ? 37 : 39);
        // The turn itself: the rotation driver moves at once to where the turn ends.
        pet->PushScriptElements({eVerbSetFudgerRate2, 0, 1000, eVerbSetFudgerTarget2, 0, pet->mStateVariables[1],
                                 eVerbEndPos});
        pet->PushUAction(action);
        return;
    }
    bool ran = false;
    if (PopEnded(*pet, ran)) {
        pet->Perception().commandFlag = false;
        pet->NewState(eStatePerformLocomote);
    }
}

void StateTripAndSkid::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    Fudger& aim = pet->GetFudger(kFudgerRotation);
    if (leaving) {
        aim.SetDriftTarget(0);
        pet->mWalk.driftLock = true;
        return;
    }
    if (entering) {
        pet->mWalk.alignFlag = false;
        pet->PushUAction(22);
        return;
    }
    bool ran = false;
    const bool ended = PopEnded(*pet, ran);
    if (!ran) return;
    if (pet->IsCued(12)) {
        if (platform::GameChance(15)) pet->DetachSprites(10, pet->GetFacing());
        pet->mWalk.driftLock = false;
        aim.SetDriftTarget(platform::GameDraw() % 8 - 4);
    }
    if (ended) {
        if (!pet->mWalk.alignFlag) {
            aim.SetDriftTarget(0);
            pet->mWalk.driftLock = true;
        }
        pet->NewState(eStatePerformLocomote);
    }
}

void StateWaitBelowHorizon::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet || leaving) return;
    if (entering) {
        pet->PushUAction(1);
        pet->DoLocomoteHeadTracking(0);
        pet->mStateVariables[0] = 0;
    }
    VrelSprite* target = LiveTarget(*pet);
    if (!target) {
        pet->NewState(eState);
        ReportStep(*pet, ePlanStepFailed);
        return;
    }
    // Down again where the walk can reach it: the same test the walk raised it by.
    const Area* area = g_Oberon.GetCurrentArea();
    const XRect r = pet->GetSpriteDrawRect1(target);
    if (!area || r.bottom >= area->GetHorizonAt(pet->GetSpriteLocation1(target))) {
        pet->ResetStack(eResetFinish, 5);
        pet->NewState(eStatePerformLocomote);
        return;
    }
    bool ran = false;
    if (!PopEnded(*pet, ran)) return;
    if (++pet->mStateVariables[0] > 3 && platform::GameChance(25)) {
        ReportStep(*pet, ePlanStepFailed);
        return;
    }
    pet->PushUAction(1);
    if (platform::GameChance(50))
        pet->DoLocomoteHeadTracking(0);
    else
        pet->LookAtUser();
    int flags = 0;
    pet->PopScript(&flags);
}

namespace {

struct CrawlGoal {
    XPoint point;
    PetSprite* mother = nullptr;
};

CrawlGoal CrawlGoalOf(PetSprite& pet)
{
    auto* other = dynamic_cast<PetSprite*>(LiveTarget(pet));
    if (!other) return {};
    XPoint p = other->GetBallPoint(other->MapFromUBall(UBall(16)));
    p.y += 10;
    return {p, other};
}

// The window of facings from which the newborn reaches the goal point, kept in state variables 0 and 1: from
// variable 0 up to variable 1 through the facings between them, the short way round from the facing towards one of
// the mother's paws to the facing towards the other, 20 in from each end. Taken in the order the paws come, a
// mother turned the other way or lying on her side gave a window that ran the long way round or was empty.
constexpr int kCrawlWindowInset = 20;
// The turn goes in steps of 2: a window narrower than this could be stepped over.
constexpr int kNarrowestCrawlWindow = 4;

void SetCrawlWindow(PetSprite& pet, const CrawlGoal& goal)
{
    auto angleFrom = [&](int uball) {
        XPoint ball = goal.mother->GetBallPoint(goal.mother->MapFromUBall(UBall(uball)));
        XPoint to = goal.point;
        const int a = pet.PtToPtAngle(&ball, &to);
        return NormalizeAngleFunc((a == CharacterSprite::kNoAngle ? 0 : a) + 128);
    };
    const int a0 = angleFrom(6), a1 = angleFrom(8);
    const int across = MinDiffAngle(a0, a1);
    const int low = across >= 0 ? a0 : a1, width = std::abs(across);
    int inset = kCrawlWindowInset;
    if (width - 2 * inset < kNarrowestCrawlWindow) inset = (width - kNarrowestCrawlWindow) / 2;
    pet.mStateVariables[0] = NormalizeAngleFunc(low + inset);
    pet.mStateVariables[1] = NormalizeAngleFunc(low + width - inset);
}

// How far round from the window's lower end the rotation lies, in 0..255.
int PastCrawlWindowLow(PetSprite& pet, int rotation) { return (rotation - pet.mStateVariables[0]) & 255; }

bool InCrawlWindow(PetSprite& pet, int rotation)
{
    return PastCrawlWindowLow(pet, rotation) <= ((pet.mStateVariables[1] - pet.mStateVariables[0]) & 255);
}

// Outside the window the newborn turns towards its nearer end.
void ChooseCrawlTurn(PetSprite& pet)
{
    const int rotation = NormalizeAngleFunc(pet.GetFacing());
    if (InCrawlWindow(pet, rotation)) return;
    const int pastHigh = (rotation - pet.mStateVariables[1]) & 255, toLow = (pet.mStateVariables[0] - rotation) & 255;
    if (pastHigh <= toLow) {
        pet.mWalk.chosenStep = 34;
        pet.mStateVariables[2] = -2;
    } else {
        pet.mWalk.chosenStep = 33;
        pet.mStateVariables[2] = 2;
    }
}

void CloseIn(PetSprite& pet, XPoint goal)
{
    XPoint at = pet.GetDrawPoint();
    const XPoint here = pet.GetSpriteLocation1(nullptr);
    if (here.x != goal.x) at.x += here.x < goal.x ? 3 : -3;
    if (here.y != goal.y) at.y += here.y < goal.y ? 3 : -3;
    pet.SetDrawPoint(at);
}

void CrawlStep(PetSprite& pet, XPoint goal)
{
    if (pet.ArePointsTooFarApart(pet.GetSpriteLocation1(nullptr), goal, 5)) CloseIn(pet, goal);
    if (pet.mWalk.chosenStep == 0) pet.mWalk.chosenStep = PickFrom2(33, 34);
    pet.PushUAction(pet.mWalk.chosenStep);
}

} // namespace

void StateNewbornCrawl::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    LocomotionRecord& w = pet->mWalk;
    if (leaving) {
        pet->SetTargetSprite(nullptr);
        return;
    }
    const CrawlGoal goal = CrawlGoalOf(*pet);
    if (!goal.mother) {
        // Reported on the first frame after the entry, so the command that entered the state stands.
        if (entering) return;
        pet->NewState(eState);
        ReportStep(*pet, ePlanStepFailed);
        return;
    }
    if (entering) {
        w.chosenStep = 0;
        w.arrived = false;
        w.framesWalked = 0;
        pet->mStateVariables[2] = 0;
        SetCrawlWindow(*pet, goal);
        ChooseCrawlTurn(*pet);
        CrawlStep(*pet, goal.point);
        return;
    }
    if (++w.framesWalked > kMostCrawlFrames) {
        platform::Trace(platform::kTraceBehaviour, "newborn %d crawled %d frames without arriving: step failed",
                        int(pet->GetSessionID()), kMostCrawlFrames);
        pet->NewState(eState);
        ReportStep(*pet, ePlanStepFailed);
        return;
    }
    bool ran = false;
    const bool ended = PopEnded(*pet, ran);
    if (!ran) return;
    if (ended) {
        if (w.arrived) {
            ReportStep(*pet, ePlanStepSucceeded);
            return;
        }
        ChooseCrawlTurn(*pet);
        CrawlStep(*pet, goal.point);
        pet->BumpAnyToys();
    }
    bool facing = pet->mStateVariables[2] == 0;
    if (!facing && w.framesWalked % 4 == 0 && platform::GameChance(70)) {
        const int rotation = NormalizeAngleFunc(pet->GetFacing() + pet->mStateVariables[2]);
        pet->GetFudger(kFudgerRotation).SetFudgerNow(rotation);
        if (InCrawlWindow(*pet, rotation)) {
            pet->mStateVariables[2] = 0;
            facing = true;
        }
    }
    if (pet->ArePointsTooFarApart(pet->GetSpriteLocation1(nullptr), goal.point, 5)) {
        w.arrived = false;
        if (w.framesWalked % 4 == 0 && platform::GameChance(60)) CloseIn(*pet, goal.point);
    } else {
        w.arrived = facing;
    }
}

namespace {

// The hole a dig or fill cue works on: the second sprite when it is a hole.
Sprite_Hole* HoleOf(VrelSprite* sprite)
{
    return sprite && sprite->GetAdjValue(eAdjToyz) == 16 ? dynamic_cast<Sprite_Hole*>(sprite) : nullptr;
}

void SleepWalkCues(PetSprite& pet)
{
    PetPerception& p = pet.Perception();
    LocomotionRecord& w = pet.mWalk;
    VrelSprite* first = p.target.get();
    VrelSprite* second = p.partner.get();
    if (pet.IsCued(5) && second) LookAt(pet, second);
    if (pet.IsCued(4) && first && first != static_cast<XSprite*>(pet.GetControlSprite())) LookAt(pet, first);
    if (pet.IsCued(6) && first) first->SetUsed(&pet);
    if (pet.IsCued(8) && first) {
        first->PlayFoleySound(EFoleySound(2), EFlavor(-1));
        if (first->GetAdjValue(eAdjFlavor) != 12) first->SetUsed(&pet);
    }
    if (pet.IsCued(9) && first) first->PlayFoleySound(EFoleySound(8), EFlavor(-1));
    if (pet.IsCued(18)) {
        auto* other = dynamic_cast<PetSprite*>(second);
        GlobalPetStateMachine* global = other ? other->GetGlobalStateMachine() : nullptr;
        if (global && global->GetState() == 1) {
            other->ResetStack(eResetHard, 5);
            other->SupressNextAutoTransition();
            other->PushUAction(510);
        }
    }
    if (Sprite_Hole* hole = HoleOf(second); hole && (pet.IsCued(10) || pet.IsCued(11))) {
        if (!pet.mWalkDirt)
            if (const Area* area = g_Oberon.GetCurrentArea()) pet.mWalkDirt = area->MakeDirtHere(pet.GetDrawPoint());
        // The base area makes no earth: then the dig or fill shows nothing.
        if (auto* dirt = dynamic_cast<Sprite_Dirt*>(pet.mWalkDirt.get())) {
            const int facing = pet.GetFacing();
            if (pet.IsCued(10)) {
                hole->Dig(true);
                dirt->DoDirtDigsAnimation(pet.GetBallPoint(pet.MapFromUBall(UBall(20))), facing + rand2(-15, 15));
            } else {
                hole->Dig(false);
                dirt->DoDirtFillAnimation(pet.GetBallPoint(pet.MapFromUBall(UBall(27))), facing + rand2(-5, 5));
            }
        }
    }
    if (pet.IsCued(13)) w.soundCue = true;
    if (pet.IsCued(3) && p.action == 411) {
        // The hair-ball toy's module is not part of the program yet: no hair ball is made, and the goal looks
        // at the cursor instead.
        GoalManager* goals = pet.GetGoalManager();
        if (GoalToken* token = goals ? goals->GetActiveGoalToken() : nullptr)
            token->plan.target1 = VrelSprite::s_CursorSprite.get();
        w.hairBallFlag = pet.GetTraitValue2(&pet, 11) > 0 && platform::GameChance(50);
    }
    if (w.soundCue) {
        if (pet.IsCued(14)) {
            platform::GameChance(50); // the draw that hands a level to the phenotype, which keeps none yet
            if (platform::GameChance(20)) pet.MapAndPlayPetSound(19);
        }
        if (pet.IsCued(15) && platform::GameChance(10)) pet.MapAndPlayPetSound(20);
        if (pet.IsCued(16)) pet.MapAndPlayPetSound(8);
    }
}

} // namespace

void StateSleepWalk::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    PetPerception& p = pet->Perception();
    if (leaving) {
        if (VrelSprite* dirt = pet->mWalkDirt.get()) dirt->SetShouldIBeDeleted(true);
        pet->mWalkDirt = nullptr;
        pet->StopAnySocialDiversion();
        pet->GetFudger(kFudgerRotation).SetDriftTarget(0);
        return;
    }
    if (entering) {
        pet->mWalk.alignFlag = false;
        pet->mWalk.soundCue = false;
        pet->mWalk.headTrackingOn = p.commandFlag;
        if (p.action != 0) pet->PushUAction(p.action);
        return;
    }
    pet->IfOffscreenThenAnimateOnscreen();
    bool ran = false;
    const bool ended = PopEnded(*pet, ran);
    if (!ran) return;
    SleepWalkCues(*pet);
    if (ended) ReportStep(*pet, ePlanStepSucceeded);
}
