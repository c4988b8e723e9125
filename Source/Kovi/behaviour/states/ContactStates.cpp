/*
 * Runs contact between pets, or between a pet and a sprite: mounting, sniffing, being the one
 * contacted, and a toss game in which two pets swap roles. The states push actions on entering,
 * step them with PopScript, and take kStepStackRanOut as the sign that the script is used up.
 * Progress is kept in the pet's bout record, which the partner also reads: the tossee watches the
 * tosser's started flag, and tossCaught tells a waiting pet that the game ended well. Tosser turns
 * into tossee, tossee into catcher, and the catcher either ends the game or becomes the next
 * tosser.
 */
#include "Kovi/behaviour/states/ContactStates.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/toys/Sprite_Util.h"

using namespace bouts;

namespace {

constexpr int kPlanMountSprite = 55;
// The tossee gives up on a partner that never tosses after ten seconds of frames.
constexpr int kMostTossWaitFrames = 200;

void ResetAndFail(PetSprite& pet)
{
    // The script is dropped before the failure is reported, so whatever follows does not inherit
    // leftover actions.
    pet.ResetStack(eResetSoft, 5);
    ReportStep(pet, ePlanStepFailed);
}

void Track(PetSprite& pet, VrelSprite* sprite, bool mode4)
{
    pet.SetHeadTracking(true, sprite, eHeadTrackSide, 2500, false);
    if (mode4) pet.SetHeadTrackMode(4);
}

// The focus-point sprite placed where the head should look, and looked at.
void LookAtPoint(PetSprite& pet, XPoint point)
{
    Sprite_Util* focus = pet.GetUtilitySprite(0);
    if (!focus) return;
    focus->SetDrawPoint(point);
    Track(pet, focus, true);
}

// A pet's ball for a species-neutral ball; any other sprite answers its location.
XPoint SpriteBallPoint(PetSprite& pet, VrelSprite* sprite, int uball)
{
    if (auto* other = dynamic_cast<PetSprite*>(sprite)) return BallPoint(*other, uball);
    return pet.GetSpriteLocation1(sprite);
}

PetSprite* TossPartner(PetSprite& pet)
{
    // Null for a missing partner and for one that is not a pet, so callers need only one test.
    VrelSprite* partner = pet.Perception().partner.get();
    return partner && pet.IsThisAPet(partner) ? dynamic_cast<PetSprite*>(partner) : nullptr;
}

void HoldToyInMouth(PetSprite& pet, VrelSprite* toy)
{
    pet.AttachSprite(toy, Ball(pet, 20), 0, -1, nullptr, true, eStackModePlain);
}

bool Overlaps(const XRect& a, const XRect& b)
{
    // The comparisons are strict, so rectangles that merely share an edge do not overlap: one
    // ending at x 100 and one starting at 100 give false.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

// Attaches the target while action 372 plays, then fails if the target strays. Steps are counted
// only when PopScript lets the frame through: the count is 0 on the first, the target is attached
// at 1 and its place is noted at 2.
void StateMounter::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    BoutRecord& b = pet->mBouts;
    if (leaving) {
        b.mounting = false;
        pet->DetachSprites(-1, 666);
        pet->StopAnySocialDiversion();
        return;
    }
    if (entering) {
        b.actionCount = 0;
        b.started = false;
        pet->PushUAction(372);
        return;
    }
    VrelSprite* target = pet->Perception().target.get();
    if (!target) {
        ResetAndFail(*pet);
        return;
    }
    int flags = 0;
    if (pet->PopScript(&flags)) return;
    if (b.actionCount == 1)
        pet->AttachSprite(target, Ball(*pet, 20), 0, target->GetAdjValue(eAdjChrz) == 0 ? 3 : 49, nullptr, true,
                          eStackModePlain);
    if (b.actionCount == 2) b.rememberedPoint = pet->GetSpriteLocation1(target);
    // The place is noted only after attaching, so the shift caused by attaching is not taken for
    // the target moving off.
    if (b.actionCount >= 2 && pet->ArePointsTooFarApart(pet->GetSpriteLocation1(target), b.rememberedPoint, 15)) {
        ResetAndFail(*pet);
        return;
    }
    ++b.actionCount;
    if (pet->IsCued(0)) b.started = true;
    if (flags & kStepStackRanOut) {
        pet->DetachSprites(-1, 666);
        ReportStep(*pet, ePlanStepSucceeded);
    }
}

// Sniffs for as long as one script lasts. The target's place is noted on entering, and a target
// that moves too far from it, or disappears, fails the step.
void StateSniffer::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    VrelSprite* target = pet->Perception().target.get();
    if (leaving) {
        pet->StopAnySocialDiversion();
        return;
    }
    if (entering) {
        if (target) pet->mBouts.rememberedPoint = pet->GetSpriteLocation1(target);
        pet->PushLayeredUAction(522, 2, 2);
        pet->PushUAction(1);
        return;
    }
    if (!target) {
        ResetAndFail(*pet);
        return;
    }
    int flags = 0;
    if (pet->PopScript(&flags)) return;
    LookAtPoint(*pet, SpriteBallPoint(*pet, target, 18));
    if (pet->ArePointsTooFarApart(pet->GetSpriteLocation1(target), pet->mBouts.rememberedPoint, 15)) {
        ResetAndFail(*pet);
        return;
    }
    if (flags & kStepStackRanOut) ReportStep(*pet, ePlanStepSucceeded);
}

// Holds a pet still while its partner acts on it. With contactFlag set, contactKind is compared
// with the partner's active plan, otherwise with the partner's current state. The first match sets
// started; after that a mismatch means the partner has broken off, and the step fails.
void StateContactee::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    BoutRecord& b = pet->mBouts;
    const PetPerception& p = pet->Perception();
    if (leaving) {
        pet->StopAnySocialDiversion();
        return;
    }
    PetSprite* contactor = Partner(*pet);
    if (entering) {
        pet->ClearSocialDiversion();
        b.started = false;
        b.actionCount = 0;
        b.rememberedRotation = pet->GetSpriteRotation1(pet);
        Track(*pet, p.target.get(), false);
        pet->PushUAction(p.action);
        return;
    }
    const CShlGlobals* g = Get_ShlGlobals();
    // Turning away from the entry rotation or leaving the screen ends the contact. Two pets both
    // in this state would wait on each other, so that fails too.
    if ((g && !Overlaps(pet->GetSpriteDrawRect1(pet), g->mScreenRect)) ||
        pet->GetSpriteRotation1(pet) != b.rememberedRotation || !contactor ||
        contactor->GetCurrentState() == eStateContactee) {
        ResetAndFail(*pet);
        return;
    }
    int observed = contactor->GetCurrentState();
    if (p.contactFlag) {
        GoalManager* goals = contactor->GetGoalManager();
        const GoalToken* active = goals ? goals->GetActiveGoalToken() : nullptr;
        // No active goal gives -1, which fails a contact already started and otherwise lets the
        // pet go on waiting.
        observed = active ? active->plan.kind : -1;
    }
    if (observed == p.contactKind) {
        b.started = true;
    } else if (b.started) {
        ResetAndFail(*pet);
        return;
    }
    // Seeing the expected plan is enough to succeed, except for kPlanMountSprite, where the pet
    // keeps playing its action.
    if (p.contactFlag && b.started && p.contactKind != kPlanMountSprite) {
        ReportStep(*pet, ePlanStepSucceeded);
        return;
    }
    int flags = 0;
    if (pet->PopScript(&flags)) return;
    if (!p.contactFlag && p.contactKind == eStateSniffer) {
        const XPoint theirNose = BallPoint(*contactor, 18);
        if (CharacterSprite::GetRoundedDistance(theirNose, BallPoint(*pet, 10)) < 30) {
            LookAtPoint(*pet, theirNose);
            // The layered action is pushed again only once its layer is empty, so repeats do not
            // pile up while the nose stays near.
            if (pet->GetLayeredFramesRemaining(2) == 0) pet->PushLayeredUAction(522, 2, 2);
        } else {
            Track(*pet, contactor, true);
        }
    } else if (!p.contactFlag && p.contactKind == eStateNipper) {
        pet->SetHeadTrackMode(4);
    }
    if (!(flags & kStepStackRanOut)) return;
    // The action plays eleven times at most: the end of the tenth makes the count 10 and pushes
    // one more, and the end of the eleventh makes it 11 and fails.
    if (++b.actionCount > 10) {
        ResetAndFail(*pet);
        return;
    }
    pet->PushUAction(p.action);
    pet->PopScript(&flags);
}

// Tosses the toy, then waits as tossee. A pet already in neutral 26 starts the toss at once; any
// other first moves to a neutral position and takes the toy afterwards. The started flag stays
// false during that move, so the partner does not try to catch too early.
void StateTosser::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet || leaving) return;
    BoutRecord& b = pet->mBouts;
    if (entering) {
        b.tossCaught = false;
        b.started = IsInNeutral(*pet, 26);
        if (b.started)
            pet->PushUAction(518);
        else
            pet->PushTransitionToNeutralPos(pet->MapFromUNeutral(1));
        return;
    }
    VrelSprite* toy = pet->Perception().target.get();
    if (!toy) {
        ResetAndFail(*pet);
        return;
    }
    int flags = 0;
    if (pet->PopScript(&flags) || !(flags & kStepStackRanOut)) return;
    if (b.started) {
        pet->DetachSprites(-1, 666);
        pet->NewState(eStateTossee);
        return;
    }
    b.started = true;
    pet->DetachSprites(-1, 666);
    HoldToyInMouth(*pet, toy);
    pet->PushUAction(516);
    pet->PushUAction(518);
    pet->PopScript(&flags);
}

// Waits with action 27 until the partner's toss is nearly over, then switches to the catch. Its
// own started flag is set after one full run of that action, and no catch begins before then.
void StateTossee::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet || leaving) return;
    BoutRecord& b = pet->mBouts;
    if (entering) {
        b.started = false;
        b.tossWait = 0;
        Track(*pet, pet->Perception().target.get(), false);
        pet->PushUAction(27);
        return;
    }
    PetSprite* partner = TossPartner(*pet);
    const int partnerState = partner ? partner->GetCurrentState() : -1;
    // A partner out of the game ended it with its catch, or left it: either way nobody will toss to us.
    if (!IsOneOf(partnerState, {eStateTosser, eStateTossee, eStateTosseeCatch})) {
        if (partner && partner->mBouts.tossCaught)
            ReportStep(*pet, ePlanStepSucceeded);
        else
            ResetAndFail(*pet);
        return;
    }
    if (++b.tossWait > kMostTossWaitFrames) {
        ResetAndFail(*pet);
        return;
    }
    int flags = 0;
    if (pet->PopScript(&flags)) return;
    // The state test also guards the pointer: only an existing partner can be in eStateTosser.
    if (b.started && partnerState == eStateTosser && partner->mBouts.started) {
        pet->LookForward();
        // A count that skips past 4 still catches.
        if (partner->GetStackRemaining() <= 4) {
            pet->NewState(eStateTosseeCatch);
            return;
        }
    }
    if (flags & kStepStackRanOut) {
        b.started = true;
        pet->PushUAction(27);
        pet->PopScript(&flags);
    }
}

// Takes the toy over from the partner, then either ends the game or tosses back.
void StateTosseeCatch::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet || leaving) return;
    BoutRecord& b = pet->mBouts;
    if (entering) {
        b.actionCount = 0;
        b.tossCaught = false;
        pet->ResetStack(eResetHard, 5);
        pet->SupressNextAutoTransition();
        pet->PushUAction(519);
        pet->PushUAction(517);
        return;
    }
    VrelSprite* toy = pet->Perception().target.get();
    if (!toy) {
        ResetAndFail(*pet);
        return;
    }
    // Counted before PopScript, so this marks the second frame after entering whatever the script
    // does. The partner lets go before this pet attaches the toy.
    if (++b.actionCount == 2) {
        pet->LookForward();
        if (PetSprite* partner = TossPartner(*pet)) partner->DetachSprites(-1, 666);
        HoldToyInMouth(*pet, toy);
        toy->SetUsed(pet);
    }
    int flags = 0;
    if (pet->PopScript(&flags) || !(flags & kStepStackRanOut)) return;
    if (platform::GamePercent() < 15) {
        // Set before reporting, because the waiting partner reads it to tell a finished game from
        // an abandoned one. A roll of 14 ends the game here; 15 makes this pet the tosser.
        b.tossCaught = true;
        ReportStep(*pet, ePlanStepSucceeded);
    } else {
        pet->NewState(eStateTosser);
    }
}
