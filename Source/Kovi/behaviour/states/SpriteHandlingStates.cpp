/*
 * Plays the scripts in which a pet grips, releases, tosses, rides or reaches for a sprite, and
 * acts on them at cue frames. Entering pushes an action; later calls step the script, do the
 * physical work when a cue comes, and report Succeed or Fail when the script has finished. Cue 2
 * marks a grab, cue 3 a release, and cue 0 the landing of the jump. If the script was already
 * stepped this frame, the call ends before the cues are read, so one cue is not acted on twice.
 * The target, action and flags travel in the pet's perception record, whose commandFlag and
 * jumpAborted serve different purposes from state to state.
 */
#include "Kovi/behaviour/states/SpriteHandlingStates.h"

#include "Engine/core/XMath.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/states/DockingStates.h"
#include "Kovi/behaviour/states/LedgeStates.h"
#include "Kovi/behaviour/states/StatePet.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"

using namespace statestep;

namespace {

using behaviorhelpers::IsCat;

// The sprite that lives and dies with the pet, when it has one.
VrelSprite* LinkedSprite(const PetSprite& pet)
{
    // 65535 stands for no link. The stored link has 16 bits, so the session ID is cut to 16 bits
    // before the comparison below.
    if (pet.mLinkedSpriteID == 65535) return nullptr;
    for (VrelSprite* sprite : g_Oberon.GetAllSprites())
        if (sprite && uint16_t(sprite->GetSessionID()) == pet.mLinkedSpriteID) return sprite;
    return nullptr;
}

using behaviorhelpers::Held;

// The hold kind the plan gave the pick-up, not what a dock before it left behind.
int AttachMode(PetSprite& pet) { return pet.Perception().pickUp.holdKind; }

// Gives -1 when the pet has no goal manager. With a manager, the active token is read unchecked,
// so one must exist by then.
int RunningPlan(PetSprite& pet)
{
    GoalManager* goals = pet.GetGoalManager();
    return goals ? goals->GetActiveGoalToken()->plan.kind : -1;
}

} // namespace

// Success is judged at the end of the script by what the pet holds or carries, not by whether the
// cue came. A set commandFlag also counts as success, because an ingested sprite is in neither
// place.
void StatePickUpSprite::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet || leaving) return;
    PetPerception& p = pet->Perception();
    VrelSprite* target = p.target.get();
    if (entering) {
        pet->LookForward();
        // The linked sprite gets its own pick-up action, 77, unless the running plan is grooming
        // it. The choice is written back to p.action, replacing what the plan put there.
        if (!IsGone(target) && target == LinkedSprite(*pet) && RunningPlan(*pet) != ePlanGroomCapturedSprite)
            p.action = 77;
        pet->PushUAction(p.action);
        return;
    }
    if (FailWhenTargetGone(*pet, target)) return;
    const Step step = StepScript(*pet);
    if (step == Step::kAlreadyStepped) return;
    const int ball = p.pickUp.ball;
    if (pet->IsCued(2)) {
        // The limit is inclusive: a dependent pet may take a sprite of size 29, while one of size
        // 30 is marked as used and the step fails.
        if (pet->GetIsDependent() && target->GetAdjValue(eAdjSize) >= 30) {
            // Too big for a young pet: it only touches it.
            target->SetUsed(pet);
            StandAndFail(*pet);
            return;
        }
        // With a partner set, the target is first moved out and placed on the gripping ball, so
        // the distance limit of 30 below is measured from there.
        if (p.partner) {
            g_Oberon.MoveVrelToHere(*target, -1);
            target->SetDrawPoint(pet->GetBallPoint(ball));
        }
        if (pet->IsSafeToAttachSprite(target, ball, 30)) {
            // A character is never ingested. Clearing commandFlag here sends it to the hold branch
            // and makes the final test ask for a real hold.
            const bool character = target->GetIsChrz();
            if (character) p.commandFlag = false;
            if (!dynamic_cast<PetSprite*>(target) && p.commandFlag) {
                p.ledges.swallowing = true;
                pet->IngestSprite(target);
            } else {
                TakeHold(*pet, target, ball, AttachMode(*pet));
            }
        }
    }
    if (step != Step::kFinished) return;
    if (target != Held(*pet) && target != pet->GetPetIAmCarrying() && !p.commandFlag) Fail(*pet);
    else Succeed(*pet);
}

// The release happens at cue 3, but success waits for the whole script and does not depend on
// anything having been held.
void StateDropSprite::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet || leaving) return;
    PetPerception& p = pet->Perception();
    if (entering) {
        PetSprite* carried = pet->GetPetIAmCarrying();
        if (carried && carried == LinkedSprite(*pet)) p.action = 79;
        pet->PushUAction(p.action);
        return;
    }
    const Step step = StepScript(*pet);
    if (step == Step::kAlreadyStepped) return;
    if (pet->IsCued(3)) {
        // Read before the detach, since the container step below still needs to know which sprite
        // was let go.
        VrelSprite* held = Held(*pet);
        if (pet->GetPetIAmCarrying()) {
            pet->SetPetIAmCarrying(nullptr);
            // One of seven neighbouring sounds is picked: a draw of 9 leaves 2, giving 308 for a
            // cat and 359 for any other pet.
            pet->PlaySoundIndex((IsCat(*pet) ? 306 : 357) + platform::GameDraw() % 7, false, 90, 0, 0);
        }
        pet->DetachSprites(-1, 666);
        if (VrelSprite* container = p.partner.get(); container && held) container->MoveVrelInside(*held, nullptr);
    }
    if (step == Step::kFinished) Succeed(*pet);
}

void StateThrowSprite::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet || leaving) return;
    if (entering) {
        pet->PushUAction(pet->Perception().action);
        return;
    }
    const Step step = StepScript(*pet);
    if (step == Step::kAlreadyStepped) return;
    if (pet->IsCued(3)) {
        // The held sprite is remembered before DetachSprites, because Toss needs it after the grip
        // is gone.
        VrelSprite* held = Held(*pet);
        pet->DetachSprites(-1, 666);
        Toss(*pet, held);
    }
    if (step == Step::kFinished) Succeed(*pet);
}

// The old grip is dropped and the new one made on the same cue, so the target is not left loose
// between frames. No distance test is made; the closing check on what is held decides the outcome.
void StateRegrabSprite::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet || leaving) return;
    VrelSprite* target = pet->Perception().target.get();
    if (entering) {
        pet->PushUAction(89);
        return;
    }
    if (FailWhenTargetGone(*pet, target)) return;
    const Step step = StepScript(*pet);
    if (step == Step::kAlreadyStepped) return;
    if (pet->IsCued(2)) {
        pet->DetachSprites(-1, 666);
        pet->AttachSprite(target, pet->MapFromUBall(UBall(3)), AttachMode(*pet), -1, nullptr, true, eStackModePlain);
    }
    if (step != Step::kFinished) return;
    if (Held(*pet) == target) Succeed(*pet);
    else Fail(*pet);
}

// The ride runs in rounds: action 83 is the jump, 84 repeats while riding and 85 is an optional
// last round. onTop and settled are references into the shared perception record, so they outlast
// this call but must be cleared on entry.
void StateJumpOnAndRideSprite::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    PetPerception& p = pet->Perception();
    PetPerception::Ledges& l = p.ledges;
    bool& onTop = l.jumpAborted;
    bool& settled = p.commandFlag;
    VrelSprite* ridden = p.target.get();
    Fudger& rotation = pet->GetFudger(kFudgerRotation);
    const int seat = pet->MapFromUBall(UBall(20));
    // Handled before the target is looked at, so the carrier link, the drift and automatic turning
    // are put back even when the ridden sprite has gone.
    if (leaving) {
        l.carrier = nullptr;
        l.carrierMode = -1;
        rotation.SetDriftTarget(0);
        l.autoTurn = true;
        return;
    }
    if (entering) {
        onTop = false;
        settled = false;
        l.rideCount = 0;
        l.rideDrift = 0;
        l.autoTurn = false;
        rotation.SetDriftTarget(0);
        l.carrier = ridden;
        l.carrierMode = ridden ? 3 : -1;
        // The jump lands where the chase expected to meet the ridden sprite.
        PushAlignBall(*pet, seat, pet->GetLocomoteDestination());
        pet->PushUAction(83);
        return;
    }
    if (FailWhenTargetGone(*pet, ridden)) return;
    if (pet->percentChance(10)) pet->MakeVocalSound(nullptr);
    const Step step = StepScript(*pet);
    if (step == Step::kAlreadyStepped) return;
    if (pet->IsCued(0)) {
        const XPoint expected = pet->GetLocomoteDestination();
        // The jump was aimed at a fixed point, so the ridden sprite must still be near it: a
        // distance of 25 is a landing, 26 a miss.
        if (CharacterSprite::GetRoundedDistance(pet->GetSpriteLocation1(ridden), expected) > 25) {
            StandAndFail(*pet);
            return;
        }
        onTop = true;
        pet->LookAtUser();
    }
    if (pet->IsCued(3)) onTop = false;
    // Repeated each stepped frame until cue 3, so the pet keeps up with the moving sprite. With
    // the sprite at (200, 150) and the seat ball at (190, 170), the pet's rectangle shifts by (10,
    // -20).
    if (onTop) {
        XRect r = pet->GetDrawRect();
        r.Offset(pet->GetSpriteLocation1(ridden) - pet->GetBallPoint(seat));
        pet->SetDrawRect(r);
    }
    if (step != Step::kFinished) return;
    if (settled) {
        Succeed(*pet);
        return;
    }
    // Counts finished rounds, the jump included. The ride ends when the sprite is slower than 5 or
    // on the fourth round, whichever is first.
    ++l.rideCount;
    if (ridden->GetSpeed() < 5.0 || l.rideCount > 3) {
        if (pet->GetTraitValue2(pet, 5) > 50 && pet->percentChance(75)) {
            // The pet stays for one more action, and the settled test above turns the end of that
            // action into success.
            settled = true;
            pet->PushUAction(85);
        } else {
            Succeed(*pet);
            return;
        }
    }
    if (pet->percentChance(10)) pet->LookAtRandomPoint();
    else if (pet->percentChance(10)) pet->LookAtUser();
    if (!settled) pet->PushUAction(84);
    // The lean wanders by single steps and is held between -5 and 5. The second chance is drawn
    // only when the first fails.
    if (pet->percentChance(10)) l.rideDrift = std::min(l.rideDrift + 1, 5);
    else if (pet->percentChance(10)) l.rideDrift = std::max(l.rideDrift - 1, -5);
    rotation.SetDriftTarget(l.rideDrift);
    // Steps at once so that the action just pushed starts in this frame.
    StepScript(*pet);
}

// The first action brings the dog up; when it ends, one overlap test decides between the take,
// 1599, and repeated reaches that end in failure on a draw of 80 or more.
void StateLeanOnLedge::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet || leaving) return;
    PetPerception& p = pet->Perception();
    bool& started = p.ledges.jumpAborted;
    bool& settled = p.commandFlag;
    VrelSprite* target = p.target.get();
    const int mouth = pet->MapFromUBall(UBall(3));
    if (entering) {
        started = false;
        pet->LookForward();
        if (!IsCat(*pet)) pet->PushDogAction(853);
        return;
    }
    // Only dogs lean on a ledge: a cat has nothing to play and gives the step up at once.
    if (IsCat(*pet)) {
        StandAndFail(*pet);
        return;
    }
    if (FailWhenTargetGone(*pet, target)) return;
    // The take's cue may come on the very frame its action starts, so it is looked for after every step.
    const auto takeOnCue = [&] {
        if (pet->IsCued(2) && pet->IsSafeToAttachSprite(target, mouth, 70)) {
            pet->AttachSprite(target, mouth, 0, -1, nullptr, true, eStackModePlain);
            target->SetUsed(pet);
        }
    };
    const Step step = StepScript(*pet);
    if (step == Step::kAlreadyStepped) return;
    takeOnCue();
    if (step != Step::kFinished) return;
    if (!started) {
        started = true;
        const XPoint m = pet->GetBallPoint(mouth);
        // The zone is 20 wide and reaches 30 above and 70 below the mouth. With the mouth at (100,
        // 200) it spans x 90 to 110 and y 170 to 270; a target whose left edge is at 110 only
        // touches it and does not count.
        const XRect box(m.x - 10, m.y - 30, m.x + 10, m.y + 70);
        const XRect r = pet->GetSpriteDrawRect1(target);
        settled = box.left < r.right && box.right > r.left && box.top < r.bottom && box.bottom > r.top;
        if (settled) {
            pet->LookForward();
            pet->PushDogAction(1599);
        } else {
            pet->PushDogAction(1598);
        }
        if (StepScript(*pet) != Step::kAlreadyStepped) takeOnCue();
        return;
    }
    if (settled) {
        // The overlap only promised a take. The cue may still have found the target beyond 70, so
        // the hold itself is checked.
        if (Held(*pet) == target) Succeed(*pet);
        else Fail(*pet);
        return;
    }
    if (platform::GamePercent() >= 80) {
        Fail(*pet);
        return;
    }
    pet->PushDogAction(pet->percentChance(80) ? 1598 : 1597);
    StepScript(*pet);
}
