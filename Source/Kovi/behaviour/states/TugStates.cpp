/*
 * Plays tugs over a toy, pet against pet and pet against the user's hand. In a pet tug StateTugger
 * holds the toy and StateTuggee pulls at it, and each follows the other's state and action, so a
 * change on one side drives the other. StateTuggee also serves a pull by the hand, with the toy in
 * its own mouth, while StateUserTugToyTugging measures the hand against the toy's grab point.
 * Progress is kept in pet.mBouts, and the pet-tug states call CleanUpAfterTugging(false) when they
 * are left for a state that does not continue the tug.
 */
#include "Kovi/behaviour/states/TugStates.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/sound/MMouseDevice.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/toys/ToySprite3D.h"
#include "Model/balls/XGlomz.h"
#include "Model/script/ScriptVerbs.h"

#include <cmath>

using namespace bouts;

namespace {

constexpr int kTugVoice = 38;
constexpr EventName kEventToyStolen = static_cast<EventName>(42);

void GoalsOff(PetSprite& pet)
{
    if (GoalManager* goals = pet.GetGoalManager()) goals->SetGoalProcessing(false);
}

MMouseDevice* TactileMouse()
{
    CShlGlobals* g = Get_ShlGlobals();
    return g ? g->mTactileMouse.get() : nullptr;
}

void TactileForce(float strength)
{
    MMouseDevice* mouse = TactileMouse();
    if (!mouse) return;
    // A strength of 1.0 is how StateTuggee ends a hand's pull: it is sent without comparison and
    // the mouse is then disabled. Other strengths are sent only when they differ from the last
    // one.
    if (strength == 1.0f) {
        mouse->SetForce(1.0f);
        mouse->Disable();
    } else if (mouse->GetLastForce() != strength) {
        mouse->SetForce(strength);
    }
}

using behaviorhelpers::IsCursorSprite;

// Stacked in front of the partner while turned away from the viewer.
void StackOnPartner(PetSprite& pet, VrelSprite* partner)
{
    // At a rotation of -90 the pet is stacked; at 40 nothing is touched. The partner's own target
    // is cleared first, so that the two do not target each other.
    if (!partner || std::abs(pet.GetSpriteRotation1(&pet)) <= 64) return;
    partner->SetTarget(nullptr, -1);
    pet.SetTarget(partner, 2);
}

// The toy goes from the pet's mouth to the cursor's grab.
void GiveToyToCursor(PetSprite& pet, VrelSprite* toy)
{
    pet.DetachSprites(-1, 666);
    toy->AttachedToGrabbing();
}

int PartnerAction(PetSprite& pet)
{
    PetSprite* partner = Partner(pet);
    return partner ? partner->Perception().action : 0;
}

bool ButtonsDown()
{
    const CShlGlobals* g = Get_ShlGlobals();
    return g && (g->mLeftButtonHistory[0] || g->mRightButtonHistory[0]);
}

} // namespace

void StateTuggingToSnagging::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    if (leaving) {
        if (NextState(*pet) != eStateSnagHanging) pet->CleanUpAfterTugging(false);
        return;
    }
    if (entering) {
        CutShort(*pet);
        pet->PushUAction(204);
    }
    int flags = 0;
    if (pet->PopScript(&flags)) return;
    if (flags & kStepStackRanOut)
        pet->NewState(eStateSnagHanging);
    else
        pet->SnagHangDraw();
}

void StateStealToyAttempt::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet || leaving) return;
    BoutRecord& b = pet->mBouts;
    PetSprite* partner = Partner(*pet);
    auto partnersToy = [&]() -> VrelSprite* {
        return partner ? dynamic_cast<VrelSprite*>(partner->GetControlSprite()) : nullptr;
    };
    if (entering) {
        b.stealToy = partnersToy();
        if (!b.stealToy) {
            ReportStep(*pet, ePlanStepFailed);
            return;
        }
        pet->SetHeadTracking(true, b.stealToy.get(), eHeadTrackSide, 2500, false);
        pet->SetHeadTrackMode(4);
        pet->PushUAction(214);
        return;
    }
    VrelSprite* toy = b.stealToy.get();
    // Each failure below clears stealToy, and a failed entry leaves it empty, so the frames after
    // such a report stop here and do not report again.
    if (!toy) return;
    int flags = 0;
    if (pet->PopScript(&flags)) return;
    // Without a partner the lambda gives null and the attempt fails, so beyond this test partner
    // is never null.
    if (partnersToy() != toy) {
        b.stealToy = nullptr;
        ReportStep(*pet, ePlanStepFailed);
        return;
    }
    if (!(flags & kStepStackRanOut)) return;
    const int mouth = Ball(*pet, 3);
    if (!pet->IsPositionSafeToAttachSprite(toy, mouth, 30)) {
        b.stealToy = nullptr;
        ReportStep(*pet, ePlanStepFailed);
        return;
    }
    // The partner gives up the toy before this pet takes hold, and hears of the theft once the toy
    // has changed mouths. StateTugger then finds it as the pet's control sprite.
    partner->DetachSprites(-1, 666);
    pet->AttachSprite(toy, mouth, 1, -1, partner, true, eStackModePlain);
    toy->SetUsed(pet);
    partner->PushEvent(kEventToyStolen, toy, pet);
    pet->NewState(eStateTugger);
}

void StateTugger::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    int& action = pet->Perception().action;
    if (leaving) {
        pet->SetTarget(nullptr, -1);
        if (!IsOneOf(NextState(*pet), {eStateTuggee, eStateTugEnd})) pet->CleanUpAfterTugging(false);
        return;
    }
    PetSprite* partner = Partner(*pet);
    if (entering) {
        GoalsOff(*pet);
        pet->ClearSocialDiversion();
        pet->mBouts.tugging = true;
        pet->LookForward();
        pet->EyeTrackSprite1(partner);
        StackOnPartner(*pet, partner);
        pet->PushUAction(97);
        action = 205;
        pet->PushUAction(action);
        pet->MapAndPlayPetSound(kTugVoice);
    }
    if (platform::GamePercent() < 25) pet->MapAndPlayPetSound(kTugVoice);
    // Done before the script check, whose early return would otherwise leave the toy facing its
    // old way.
    if (auto* held = dynamic_cast<VrelSprite*>(pet->GetControlSprite()); held && held->GetAdjValue(eAdj3D) == 100)
        held->SetXYZRotation(666, NormalizeAngleFunc(pet->GetSpriteRotation1(pet)), 666, true);
    int flags = 0;
    if (pet->PopScript(&flags)) return;
    // Skipped on entering, so a partner that has not yet become the tuggee does not end the tug on
    // its first frame.
    if (!entering) {
        const int partnerState = PartnerState(*pet);
        // Two tuggers cannot face each other, so the one that notices gives way and takes the
        // tuggee's part.
        if (partnerState == eStateTugger) {
            CutShort(*pet);
            action = 207;
            pet->PushUAction(action);
            pet->NewState(eStateTuggee);
            return;
        }
        if (partnerState != eStateTuggee) {
            // Set before the switch, because StateTugEnd plays whatever Perception().action holds
            // when it enters.
            action = platform::GamePercent() < 50 ? 213 : 1;
            pet->NewState(eStateTugEnd);
            return;
        }
    }
    const int theirs = PartnerAction(*pet);
    // The tuggee's 219 is answered with 217 and its 220 with 218. The interruption lasts only
    // until the answer is taken up: once action is 217, a partner still at 219 no longer cuts it
    // short.
    if ((theirs == 219 && action != 217) || (theirs == 220 && action != 218)) CutShort(*pet);
    if (!(flags & kStepStackRanOut)) return;
    action = theirs == 219 ? 217 : theirs == 220 ? 218 : platform::GamePercent() < 50 ? 206 : 205;
    pet->PushUAction(action);
    pet->PopScript(&flags);
}

void StateTuggee::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    BoutRecord& b = pet->mBouts;
    int& action = pet->Perception().action;
    if (leaving) {
        pet->SetTarget(nullptr, -1);
        pet->GetFudger(kFudgerRotation).Reset();
        if (b.cursorTug) TactileForce(1.0f);
        if (!IsOneOf(NextState(*pet), {eStateTuggingToSnagging, eStateTugger, eStateTugEnd}))
            pet->CleanUpAfterTugging(false);
        return;
    }
    VrelSprite* target = pet->Perception().target.get();
    if (entering) {
        GoalsOff(*pet);
        pet->ClearSocialDiversion();
        b.tugging = true;
        // With the cursor as target the toy is in this pet's mouth; otherwise it is the partner's
        // and is read from there. cursorTug keeps the choice for the later frames and for leaving,
        // where the mouse's force is released.
        if (IsCursorSprite(target)) {
            b.tugToy = dynamic_cast<VrelSprite*>(pet->GetControlSprite());
            TactileForce(kUserTugForce);
            b.cursorTug = true;
        } else {
            StackOnPartner(*pet, target);
            PetSprite* partner = Partner(*pet);
            b.tugToy = partner ? dynamic_cast<VrelSprite*>(partner->GetControlSprite()) : nullptr;
            b.cursorTug = false;
        }
        // A toy the hand pulls is measured once it sits in the mouth, as each step puts it, so settling it there
        // is no pull.
        if (b.cursorTug && b.tugToy && pet->GetCurrentPosition() != pet->MapFromUNeutral(15))
            b.tugToy->SetDrawPoint(pet->GetBallPoint(pet->MapFromUBall(UBall(3))));
        if (b.tugToy) b.toyPointNow = b.toyReferencePoint = pet->GetSpriteLocation1(b.tugToy.get());
        b.referenceAngle = pet->GetSpriteRotation1(pet);
        pet->LookForward();
        pet->EyeTrackSprite1(target);
        if (pet->IsThisADogLieDownNeutral(pet->GetCurrentPosition())) {
            CutShort(*pet);
            pet->PushUAction(216);
        }
        action = 203;
        pet->PushUAction(97);
        pet->PushUAction(action);
        pet->MapAndPlayPetSound(kTugVoice);
        b.freshAction = false;
        b.actionCount = 0;
    }
    VrelSprite* toy = b.tugToy.get();
    // A toy that is gone ends the tug: there is nothing left to pull.
    if (!toy) {
        pet->CleanUpAfterTugging(true);
        return;
    }
    if (platform::GamePercent() < 25) pet->MapAndPlayPetSound(kTugVoice);
    int flags = 0;
    if (pet->PopScript(&flags)) return;

    b.toyPointNow = pet->GetSpriteLocation1(toy);
    const bool letGo = b.cursorTug ? !ButtonsDown() : PartnerState(*pet) != eStateTugger;
    int angle = pet->PtToPtAngle(&b.toyReferencePoint, &b.toyPointNow);
    if (angle == CharacterSprite::kNoAngle) angle = 0;
    const int dist = CharacterSprite::GetRoundedDistance(b.toyReferencePoint, b.toyPointNow);
    // Angles run round a circle of 256, so the difference is normalised: a reference of 120 and an
    // angle of -120 are 16 apart, not 240.
    const int turned = std::abs(NormalizeAngleFunc(b.referenceAngle - angle));

    if (letGo) {
        if (dist > 10 && action != 210) {
            action = b.cursorTug ? 213 : 212;
            pet->NewState(eStateTugEnd);
        } else {
            pet->CleanUpAfterTugging(true);
        }
        return;
    }
    // The hand tears the toy loose. This must stay ahead of the re-anchoring below, which moves
    // the reference point once the toy is over 20 away: a slow drag to 22 is then measured afresh,
    // while a jump from 18 to 32 between two checks loses the toy.
    if (b.cursorTug && ((turned > 90 && IsInNeutral(*pet, 15)) || dist > 30)) {
        GiveToyToCursor(*pet, toy);
        if (pet->CanIPounce() && pet->MapTraitToRange(eTraitPlayfulness, 75, 25) != 0 &&
            toy->GetAdjValue(eAdj3D) != 100 && platform::GamePercent() < 1) {
            pet->Perception().target = toy;
            pet->NewState(eStateTuggingToSnagging);
            return;
        }
        pet->ResetStack(eResetSoft, 5);
        pet->CleanUpAfterTugging(true);
        return;
    }
    if (b.cursorTug) {
        if (dist > 20 || std::abs(NormalizeAngleFunc(b.referenceAngle - angle)) > 60) {
            // Both taken round to 0..256 so the short step is a plain comparison.
            int from = b.referenceAngle + 128;
            const int to = angle + 128;
            // The reference follows the pull by at most 2 at a time: from 10 towards 80, 138
            // becomes 140, which gives 12. The rotation aim below therefore turns the pet
            // gradually.
            from += std::clamp(to - from, -2, 2);
            b.referenceAngle = NormalizeAngleFunc(from - 128);
            b.toyReferencePoint = b.toyPointNow;
        }
        Fudger& rotation = pet->GetFudger(kFudgerRotation);
        rotation.SetAimDisabled(false);
        rotation.SetAimRate(600);
        rotation.SetAimTarget(b.referenceAngle);
    }
    if (flags & kStepStackRanOut) {
        // The first run-out of a hand's tug draws from its own range, 20 to 75; later ones, and
        // all those between pets, use 5 to 30.
        const int giveUp = b.cursorTug && b.actionCount == 0 ? pet->MapTraitToRange(eTraitPlayfulness, 20, 75)
                                                             : pet->MapTraitToRange(eTraitPlayfulness, 5, 30);
        if (platform::GamePercent() < giveUp) {
            if (b.cursorTug) GiveToyToCursor(*pet, toy);
            pet->CleanUpAfterTugging(true);
            return;
        }
        if (!b.cursorTug && platform::GamePercent() < 25) {
            pet->TuggeeBecomesTugger(toy);
            return;
        }
        // These two pulls are for pet tugs only, since StateTugger is what answers them. They are
        // held back while the partner plays 206.
        if (!b.cursorTug && PartnerAction(*pet) != 206 && platform::GamePercent() < 50) {
            action = PickFrom2(219, 220);
        } else {
            action = b.freshAction ? 211 : 203;
            b.freshAction = false;
        }
        pet->PushUAction(action);
        pet->PopScript(&flags);
        ++b.actionCount;
    }
    pet->TuggeeDraw(toy);
}

void StateTugEnd::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    BoutRecord& b = pet->mBouts;
    if (leaving) {
        if (!b.started) pet->CleanUpAfterTugging(false);
        return;
    }
    if (entering) {
        b.started = false;
        CutShort(*pet);
        pet->ResetLayeredAction(0);
        pet->XSoundStopMine();
        pet->PushUAction(pet->Perception().action);
    }
    int flags = 0;
    if (pet->PopScript(&flags) || !(flags & kStepStackRanOut) || b.started) return;
    // Set before the call, so that if the cleanup leads to leaving this state, the leaving branch
    // does not clean up again. An ending broken off before this point still gets its cleanup
    // there.
    b.started = true;
    pet->CleanUpAfterTugging(true);
}

void StateUserTugToyTugging::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    BoutRecord& b = pet->mBouts;
    int& action = pet->Perception().action;
    if (leaving) {
        pet->EndUserTugToyTugging();
        return;
    }
    VrelSprite* cursor = VrelSprite::s_CursorSprite.get();
    const int mouthBall = Ball(*pet, 3);
    if (entering) {
        b.started = false;
        b.freshAction = false;
        b.userTugToy = pet->Perception().target.get();
        if (VrelSprite* toy = b.userTugToy.get()) {
            if (auto* toy3D = dynamic_cast<ToySprite3D*>(toy)) {
                toy3D->SetTuggingPet(pet);
                toy3D->SetTugMode(3);
            }
            pet->SetControlSprite(toy, EShiftMode(-1), eStackModePlain, mouthBall, 13);
            if (XGlomz* model = toy->GetGlomz()) model->ShowOrHideBall(13, false);
        }
        pet->LookAtSprite1(cursor);
        b.actionCount = 0;
        TactileForce(kUserTugForce);
        pet->EyesMean();
        pet->ResetLayeredAction(0);
        pet->PushLayeredUAction(521, 1, 0);
        action = 205;
        pet->PushUAction(action);
    }
    VrelSprite* toy = b.userTugToy.get();
    if (!toy) {
        ReportStep(*pet, ePlanStepFailed);
        return;
    }
    auto* toy3D = dynamic_cast<ToySprite3D*>(toy);
    const XPoint grab = toy3D ? toy3D->GetGrabBallPoint() : toy->GetDrawPoint();
    const XPoint mouth = pet->GetBallPoint(mouthBall);
    const XPoint hand = cursor ? cursor->GetDrawPoint() : grab;
    // How much farther from the mouth the hand is than the toy's grab point: 90 against 60 gives
    // 30, and a hand nearer than the toy gives a negative, slack value. Without a cursor the grab
    // point serves as the hand and the pull is 0.
    const int pull = CharacterSprite::GetRoundedDistance(mouth, hand) - CharacterSprite::GetRoundedDistance(mouth, grab);
    const int stretch = toy3D ? toy3D->GetTugStretch() : 0;

    // Once started is set a closing action is playing: the hand is no longer tested, and the
    // run-out below reports success.
    if (!b.started) {
        // The growl layer and the voice each have their own chance.
        if (platform::GamePercent() < 5 && pet->GetLayeredFramesRemaining(2) == 0) pet->PushDogLayeredAction(723, 1, 2);
        if (platform::GamePercent() < 10) pet->MapAndPlayPetSound(kTugVoice);
        // The hand has let go, so the toy is attached to the pet's mouth. From 206, and on an even
        // draw from 205, the pet plays 213 before success is reported; otherwise it is reported at
        // once.
        if (!pet->IsSpriteBeingHeldByCursor1(toy)) {
            pet->AttachSprite(toy, mouthBall, 1, -1, toy, true, eStackModePlain);
            b.freshAction = true;
            if (toy3D) toy3D->SetTugMode(1);
            if (action == 206 || (action == 205 && platform::GamePercent() < 50)) {
                b.started = true;
                CutShort(*pet);
                pet->PushUAction(213);
            } else {
                ReportStep(*pet, ePlanStepSucceeded);
                return;
            }
        } else if (pull > 50 || stretch > 30) {
            // The hand has pulled too far for the pet to hold on. From 211, or on an even draw
            // from 203, it plays 209 first. For the plan this counts as success too.
            if (action == 211 || (action == 203 && platform::GamePercent() < 50)) {
                b.started = true;
                CutShort(*pet);
                pet->PushUAction(209);
                pet->EndUserTugToyTugging();
            } else {
                pet->ResetLayeredAction(0);
                pet->PushLayeredUAction(521, 1, 0);
                ReportStep(*pet, ePlanStepSucceeded);
                return;
            }
        }
    }
    int flags = 0;
    if (pet->PopScript(&flags) || !(flags & kStepStackRanOut)) return;
    if (b.started) {
        ReportStep(*pet, ePlanStepSucceeded);
        return;
    }
    // On a slack toy the pet swaps 205 and 206, near balance it falls back to 205 or 203, and
    // under a stronger pull it swaps 203 and 211. A steady pull of 35 starting from 205 thus gives
    // 203, 211 and 203 again.
    if (pull < 0 && stretch == 0) {
        action = action == 205 ? 206 : 205;
    } else if (pull <= 20 && stretch <= 0) {
        if (action == 206) action = 205;
        if (action == 211) action = 203;
    } else if (action == 203) {
        action = 211;
        pet->GetFudger(kFudgerRotation).SetAimRate(100);
        const XRect size = pet->GetDrawRect();
        pet->PushScriptElements({kScriptVerbBase + 97, cursor ? cursor->GetSessionID() : 0, size.right - size.left,
                                 size.bottom - size.top, 3, kScriptVerbBase + 99});
    } else {
        action = 203;
    }
    pet->PushUAction(action);
    // The all-zero element goes in behind the action, so the turn towards the cursor pushed above
    // is meant for 211 alone.
    if (action == 211) pet->PushScriptElements({kScriptVerbBase + 97, 0, 0, 0, 0, kScriptVerbBase + 99});
    pet->PopScript(&flags);
}
