/*
 * Runs three idle behaviours: moving clear of whatever the pet is too close to, gazing about for a
 * while, and looking over the toys nearby. Each sets up its part of mScriptStates on entry, then
 * lets PopScript drive the action and decides what to do next when the stack runs out. The scratch
 * and counter fields mean different things in different states, so their entry values matter. The
 * two looking states end by reporting a successful plan step, while the first ends by resuming the
 * pet through ResumeAfterHeld.
 */
#include "Kovi/behaviour/states/SpaceStates.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/states/ScriptStates.h"
#include "Kovi/behaviour/states/StatePet.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <algorithm>

namespace {

constexpr int kGoalSleep = 86;
constexpr int kWalkAction = 19;
constexpr int kYoungWalkAction = 20;
constexpr int kLookAroundAction = 2;
constexpr int kHeadTwitchAction = 27;
constexpr int kStandAction = 1;
constexpr int kShakeOffAction = 479;
constexpr int kSettleAction = 68;
constexpr UNeutral kSettledNeutral = 9;
constexpr EventName kEventToyNoticed = static_cast<EventName>(21);
// A pet that keeps landing on top of others gives up getting clear after this many walks and goes on.
constexpr int kMostWalksAway = 10;

int Draw() { return platform::GameDraw(); }

using shellstate::PlayArea;

// Gives 0 when there is no goal manager, no active goal or a goal of kind -1, so callers can
// compare priorities without checking for these.
int ActivePriority(PetSprite& pet)
{
    GoalManager* goals = pet.GetGoalManager();
    const GoalToken* active = goals ? goals->GetActiveGoalToken() : nullptr;
    return active && active->kind != -1 ? active->priority : 0;
}

// Hosts in the current area are tested before other pets, and the first match is returned, not the
// nearest. The pet itself and a pet it carries are left out, since a carried pet would always
// count as too close. Null means there is room.
VrelSprite* FirstTooClose(PetSprite& pet)
{
    PetSprite* carried = pet.GetPetIAmCarrying();
    tlvector<VrelSprite*> candidates;
    if (Area* area = g_Oberon.GetCurrentArea()) area->GetHostList(candidates, KoviMatch(), kHostAll);
    tlvector<XTSmartPtr<CharacterSprite>> others;
    pet.GetOtherPetSprites(others, -1);
    for (const XTSmartPtr<CharacterSprite>& other : others) candidates.Append(other.get());
    for (VrelSprite* other : candidates)
        if (other && other != &pet && other != carried && pet.AmITooCloseToSprite(other)) return other;
    return nullptr;
}

bool ToyAlive(PetSprite& pet, int index)
{
    const tlvector<XTSmartPtr<VrelSprite>>& toys = pet.mScriptStates.toys;
    // The index may run past the end of the list, and an entry may be empty, so both are checked
    // before a toy is used.
    return index >= 0 && index < toys.GetCount() && toys[index];
}

} // namespace

// Picks a course on entry: walk away from a sprite that is too close, go to sleep on a held
// pillow, or settle down and resume. Later frames repeat the walk until the pet is clear or gives
// up.
void StateGimmeSpace::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    ScriptStateRecord& s = pet->mScriptStates;
    GoalManager* goals = pet->GetGoalManager();
    const bool goalsWereOff = goals && !goals->GetGoalProcessing();
    if (leaving) {
        // A pet that leaves while still too close keeps its social diversion as it was.
        if (!s.tooClose) pet->StopAnySocialDiversion();
        return;
    }
    if (entering) {
        s.tooClose = FirstTooClose(*pet);
        s.scratch = false;
        s.walksAway = 0;
        if (s.tooClose) {
            pet->SetHeadTracking(true, s.tooClose, eHeadTrackPlain, 2500, false);
            pet->PushTransitionToNeutralPos(pet->MapFromUNeutral(kSettledNeutral));
        } else if (goalsWereOff && pet->mHeld.pillow && ActivePriority(*pet) <= 98) {
            // The pillow becomes the sleep goal's target before the held reference is dropped. An
            // energy below 40 passes 1 for tired, otherwise 0. A running goal with a priority
            // above 98 rules this branch out.
            const int tired = PetSprite::GetPetBiorhythm2(pet, eBioEnergy) < 40 ? 1 : 0;
            if (goals) goals->AddGoal(GoalToken(kGoalSleep, 98, pet->mHeld.pillow.get(), Get_EmptySprite(), tired, 0, 1));
            pet->mHeld.pillow = nullptr;
            pet->ResumeAfterHeld(goalsWereOff);
            return;
        } else {
            pet->mHeld.pillow = nullptr;
            pet->ResumeSocialDiversion();
            const XRect area = PlayArea();
            const int left = pet->GetSpriteLocation1(pet).x < area.left + (area.right - area.left) / 2 ? 1 : 0;
            const int r = pet->GetSpriteRotation1(pet);
            if ((r < -96 || r > 96) && Draw() % 100 <= 74) {
                // The action number combines energy and side: below 50 starts from 66, otherwise
                // 64, and the left half of the play area adds 1. Energy 40 on the left gives 67;
                // energy 50 on the right gives 64.
                pet->PushUAction((PetSprite::GetPetBiorhythm2(pet, eBioEnergy) < 50 ? 66 : 64) + left);
                pet->PushUAction(kSettleAction);
            } else if (pet->percentChance(75)) {
                const CShlGlobals* g = Get_ShlGlobals();
                if (g && g->mShlMode != eShlAdoption) pet->PushUAction(kShakeOffAction);
            }
        }
    }
    int result = 0;
    if (pet->PopScript(&result)) return;
    if ((result & kStepStackRanOut) && s.tooClose) {
        // The walk count rises only while the pet is still too close. Ten walks are pushed, and
        // the eleventh failed check gives up. Only the sprite found on entry is tested, not others
        // the pet may have come near.
        if (!pet->AmITooCloseToSprite(s.tooClose) || ++s.walksAway > kMostWalksAway) {
            if (s.walksAway > kMostWalksAway)
                platform::Trace(platform::kTraceBehaviour, "Pet %d gives up getting clear of another pet",
                                int(pet->GetSessionID()));
            s.tooClose = nullptr;
        } else {
            pet->PushUAction(pet->GetIsAdult() ? kWalkAction : kYoungWalkAction);
            if (pet->PopScript(&result)) return;
        }
    }
    if (!s.tooClose && !s.scratch) {
        // Here scratch records that the pet has been resumed, so this happens once per entry even
        // if the state runs on for more frames.
        s.scratch = true;
        pet->ResumeAfterHeld(goalsWereOff);
    }
}

// Keeps two rhythms apart: lookTimer decides when the head turns to a new target, while the end of
// the script stack decides which body action plays next and whether the state ends.
void StateCatMoment::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    ScriptStateRecord& s = pet->mScriptStates;
    if (leaving) {
        pet->StopAnySocialDiversion();
        // The head tilt set during the looks is undone here, so it does not carry over into the
        // next state.
        Fudger& cock = pet->GetFudger(kFudgerHeadCock);
        cock.SetAimTarget(0);
        cock.Reset();
        pet->LookForward();
        return;
    }
    if (entering) {
        s.counter = 0;
        s.scratch = false;
        pet->ResumeSocialDiversion();
        s.lookTimer = 0;
        s.lookAction = kStandAction;
        s.looksNeeded = 1 + Draw() % 3;
        const XRect area = PlayArea();
        const int w = std::max(1, area.right - area.left);
        const int h = std::max(1, area.bottom - area.top);
        XRect& box = s.lookBox;
        // One small box is chosen per visit, so the gaze keeps returning to the same spot. Its
        // sides are at most 89 and are widened to 1 when the draw gives 0, so the box is never
        // empty.
        box.left = area.left + Draw() % w;
        box.top = area.top + Draw() % h;
        box.right = box.left + Draw() % 90;
        box.bottom = box.top + Draw() % 90;
        if (box.right == box.left) ++box.right;
        if (box.bottom == box.top) ++box.bottom;
    }
    int result = 0;
    if (pet->PopScript(&result)) return;
    if (pet->IfOffscreenThenAnimateOnscreen()) {
        ReportStateStep(*pet, ePlanStepSucceeded);
        return;
    }
    if (s.lookTimer == 0) {
        ++s.counter;
        // The timer starts at 9 to 48 and drops by one on each frame that gets this far, so a new
        // look comes 10 to 49 such frames after the last.
        s.lookTimer = 9 + Draw() % 40;
        if (pet->percentChance(75)) {
            const XRect& box = s.lookBox;
            const int spanX = std::max(1, box.right - box.left);
            const int spanY = std::max(1, box.bottom - box.top);
            s.headTarget = XPoint(box.left + Draw() % spanX, box.top + Draw() % spanY);
            pet->LookForward();
            pet->GetFudger(kFudgerHeadRotation).SetAimRate(2500);
            pet->GetFudger(kFudgerHeadTilt).SetAimRate(2500);
            pet->SetHeadTarget(&s.headTarget, 0);
        } else {
            pet->LookAtUser();
        }
        if (pet->percentChance(70)) {
            Fudger& cock = pet->GetFudger(kFudgerHeadCock);
            cock.SetAimRate(2000);
            cock.SetAimTarget(Draw() % 20 - 10);
        }
        // From the sixth look on, each look has a 40 in 100 chance of changing the body action:
        // first from standing to looking around, then back and forth between looking around and
        // the head twitch.
        if (s.counter > 5 && pet->percentChance(40))
            s.lookAction = s.lookAction == kLookAroundAction ? kHeadTwitchAction : kLookAroundAction;
    } else {
        --s.lookTimer;
    }
    if (!(result & kStepStackRanOut)) return;
    if (s.scratch) {
        ReportStateStep(*pet, ePlanStepSucceeded);
        return;
    }
    // Here scratch marks the final action. With looksNeeded at 2, the third and fourth looks give
    // a 25 in 100 chance of ending and the fifth onward 90. The pet then stands once more, and
    // success is reported when that has played out.
    if (s.counter > s.looksNeeded) s.scratch = pet->percentChance(s.counter > 4 ? 90 : 25);
    pet->PushUAction(s.scratch ? kStandAction : s.lookAction);
    pet->PopScript(&result);
}

// Moves the head along a list of toys while the requested action repeats. The further along the
// list, the likelier the state is to end.
void StateLookAroundAtToys::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    ScriptStateRecord& s = pet->mScriptStates;
    const int requested = pet->Perception().action;
    if (leaving) {
        pet->StopAnySocialDiversion();
        return;
    }
    if (entering) {
        s.toys.Clear();
        Sprite_Case* shelf = Get_g_Case();
        VrelSprite* host = nullptr;
        // The shelf is passed as host only half the time, and only when it is here and not
        // minimized; otherwise the host is null.
        if (shelf && pet->IsShelfHere0() && pet->percentChance(50) && !pet->IsShelfMinimized0()) host = shelf;
        pet->GetAllToys(false, host, s.toys, false, false);
        s.toyIndex = 0;
        s.counter = 0;
        pet->StopAnySocialDiversion();
        if (requested != 0) pet->PushUAction(requested);
        if (ToyAlive(*pet, 0))
            pet->SetHeadTracking(true, s.toys[0], eHeadTrackPlain, 2500, false);
        else
            pet->LookAtRandomPoint();
    }
    pet->IfOffscreenThenAnimateOnscreen();
    int result = 0;
    if (pet->PopScript(&result)) return;
    // Every ninth frame that gets here has a 10 in 100 chance of moving to the next toy, skipping
    // empty entries. Past the last toy no new target is set.
    if (++s.counter > 8) {
        if (pet->percentChance(10)) {
            int next = s.toyIndex + 1;
            while (next < s.toys.GetCount() && !ToyAlive(*pet, next)) ++next;
            s.toyIndex = next;
            if (ToyAlive(*pet, next)) pet->SetHeadTracking(true, s.toys[next], eHeadTrackPlain, 2500, false);
        }
        s.counter = 0;
    }
    if (!(result & kStepStackRanOut)) return;
    // The chance of stopping grows with the index: 5 in 100 at the first toy, 35 at index 10 and
    // 100 from index 32. Once the list is used up, the state ends whatever the draw.
    const int p = std::min(100, 3 * s.toyIndex + 5);
    if (s.toyIndex < s.toys.GetCount() && !pet->percentChance(p)) {
        pet->PushUAction(requested);
        pet->PopScript(&result);
        return;
    }
    const int count = s.toys.GetCount();
    // The toy reported is drawn from the whole list, not the one being looked at. An empty list
    // gives null, which also avoids a division by zero, and an active goal of priority 76 or more
    // holds the event back.
    VrelSprite* toy = count ? s.toys[Draw() % count].get() : nullptr;
    if (toy && ActivePriority(*pet) < 76) pet->PushEvent(kEventToyNoticed, toy, Get_EmptySprite());
    ReportStateStep(*pet, ePlanStepSucceeded);
}
