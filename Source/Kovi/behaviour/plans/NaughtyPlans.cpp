/*
 * Drives three plans: one plays a chosen action after turning the pet if needed, and two work
 * through a list of toys. The toy plans keep their lists in a map keyed by pet, while the token
 * holds the index, the count and the tries. Step 0 picks a toy, steps 1 to 3 get it off the shelf,
 * steps from 4 on deal with it on the floor, 17 moves to the next and 18 closes with a reward. A
 * toy that is lost or has used up its tries goes straight to 17, so one toy can't hold up the run.
 */
#include "Kovi/behaviour/plans/NaughtyPlans.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/goals/GoalFilterSupport.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

using naughty::kClearTries;
using naughty::kFloorTries;
using naughty::kMostTries;
using naughty::kShelfTries;
using naughty::kToyCount;
using naughty::kToyIndex;
using naughty::kTurnTo;

constexpr int kMessKind = 0;
constexpr int kFromCase = 0;
constexpr int kWholeScene = 1;
using behaviorhelpers::kDropAction;
constexpr int kCarryAction = 90;
constexpr int kChaseChance = 20;

struct ToyRun {
    std::vector<XTSmartPtr<VrelSprite>> toys;
    // Toys taken from the case already, or given up: a refill from the case leaves them out.
    std::vector<XTSmartPtr<VrelSprite>> done;
};

std::map<const PetSprite*, ToyRun>& Runs()
{
    static std::map<const PetSprite*, ToyRun> runs;
    return runs;
}

// Adds an empty run the first time a pet is asked about, so callers needn't check for one.
ToyRun& RunOf(const PetSprite& pet) { return Runs()[&pet]; }

using goalfilter::InScreenSaver;

using shellstate::PlayArea;

using behaviorhelpers::CloseDistance;

// Replaces whatever the list held; a caller that gathers twice into the same list keeps just the
// second result.
int Gather(PetSprite& pet, bool deep, VrelSprite* host, bool wider, std::vector<XTSmartPtr<VrelSprite>>& out)
{
    tlvector<XTSmartPtr<VrelSprite>> found;
    pet.GetAllToys(deep, host, found, wider, false);
    out.clear();
    for (const XTSmartPtr<VrelSprite>& toy : found) out.push_back(toy);
    return int(out.size());
}

// The toy at the token's index; null past the list's end as for a destroyed toy.
VrelSprite* ToyAt(const PetSprite& pet, const PlanToken& token)
{
    const ToyRun& run = RunOf(pet);
    const int index = token.variables[kToyIndex];
    if (index < 0 || std::size_t(index) >= run.toys.size()) return nullptr;
    return run.toys[std::size_t(index)].get();
}

void TraceDestroyed(const char* plan)
{
    platform::Trace(platform::kTraceWarning | platform::kTraceBehaviour, "\n## WARNING: DESTROYED TOY IN %s\n", plan);
}

bool IsDone(const ToyRun& run, const VrelSprite* toy)
{
    return std::any_of(run.done.begin(), run.done.end(), [toy](const auto& d) { return d.get() == toy; });
}

// One more walk or swat at this toy; false once it has had its share.
bool Try(PlanToken& token, int counter) { return ++token.variables[counter] <= kMostTries; }

// The tries are per toy, so they restart here. The toy is listed as done at its start rather than
// its end, so one that is later skipped isn't picked from the case again.
void StartToy(PetSprite& pet, PlanToken& token, VrelSprite* toy)
{
    token.target1 = toy;
    token.variables[kShelfTries] = token.variables[kFloorTries] = token.variables[kClearTries] = 0;
    RunOf(pet).done.push_back(toy);
}

// Steps 1 to 3 shared by both toy plans: walk up to a toy on the shelf, jump at it, swat it off.
bool ShelfStep(PetSprite& pet, PlanToken& token, VrelSprite* toy)
{
    switch (token.stepIndex) {
    case SteppedPlan::Enter(1):
        if (!Try(token, kShelfTries)) {
            SteppedPlan::GoToStep(pet, token, 17);
            return true;
        }
        pet.ResetLocomoteVariables0();
        // The walk aims for half the distance at which a swat is abandoned. With a close distance
        // of 100 the pet goes to within 50 and walks again just when the toy is more than 100
        // away, so small movements don't send it back and forth.
        pet.Perception().locomotion.distance = CloseDistance(pet) / 2;
        pet.LocomoteToSprite1(toy);
        return true;
    case SteppedPlan::Enter(2):
        token.goToStep = SteppedPlan::Enter(1);
        pet.ResetDockingVariables0();
        pet.BounceDockToSprite2(toy, -1);
        return true;
    case MakePlanStepIndex(2, eStepFailure): SteppedPlan::GoToStep(pet, token, 1); return true;
    case SteppedPlan::Enter(3): pet.SwatSprite1(toy); return true;
    case MakePlanStepIndex(3, eStepRun):
        if (pet.GetDistanceToSprite1(toy) > CloseDistance(pet)) SteppedPlan::GoToStep(pet, token, 1);
        return true;
    case MakePlanStepIndex(3, eStepSuccess):
        // A swat can succeed and leave the toy on the shelf. The pet then starts over at the walk,
        // which costs another try and so can't go on forever.
        if (pet.IsSpriteInShelf1(toy)) SteppedPlan::GoToStep(pet, token, 1);
        return true;
    default: return false;
    }
}

// Step 4 shared by both toy plans: after the toy on the floor.
bool FloorWalk(PetSprite& pet, PlanToken& token, VrelSprite* toy)
{
    if (!Try(token, kFloorTries)) {
        SteppedPlan::GoToStep(pet, token, 17);
        return false;
    }
    pet.ResetLocomoteVariables0();
    PetPerception::Locomotion& l = pet.Perception().locomotion;
    l.moreFlags[1] = true;
    l.distance = CloseDistance(pet) / 2;
    l.flags[0] = rand2(0, 99) < kChaseChance;
    pet.LocomoteToSprite1(toy);
    return true;
}

// The index is raised before the test, so with a count of 3 the indexes 0, 1 and 2 are used and 3
// leads to the closing step.
void NextToy(PetSprite& pet, PlanToken& token)
{
    ++token.variables[kToyIndex];
    SteppedPlan::GoToStep(pet, token, token.variables[kToyIndex] < token.variables[kToyCount] ? 0 : 18);
}

// A toy taken by another or shut in a strong container is skipped, not waited for.
bool ToyGoneElsewhere(PetSprite& pet, VrelSprite* toy)
{
    // A destroyed toy counts as gone too. One held by this pet does not, which the hiding plan
    // relies on while it carries the toy.
    if (IsEmpty(toy)) return true;
    VrelSprite* holder = pet.GetSpriteHoldingSprite1(toy);
    return (!IsEmpty(holder) && holder != &pet) || pet.IsSpriteInStrongContainer1(toy);
}

// Step 0 is left out because its toy isn't chosen yet, and 17 and 18 because they no longer need
// one. Limiting the test to run ticks leaves the entry, success and failure handling to the steps
// themselves.
bool InRunOfToySteps(const PlanToken& token)
{
    const int step = SteppedPlan::StepOf(token.stepIndex);
    return SteppedPlan::PhaseOf(token.stepIndex) == eStepRun && step >= 1 && step <= 16;
}

// Standing beside the case isn't enough: the pet's draw point must also lie in the play area,
// whose right and bottom edges count as outside.
bool ClearOfCase(PetSprite& pet, VrelSprite* box)
{
    if (pet.AmIOverlappingWithSprite1(box)) return false;
    const XPoint at = pet.GetDrawPoint();
    const XRect play = PlayArea();
    return at.x >= play.left && at.x < play.right && at.y >= play.top && at.y < play.bottom;
}

void WalkClearOfCase(PetSprite& pet, VrelSprite* box)
{
    pet.ResetLocomoteVariables0();
    // Starts as the pet's own position and is handed over by address for the corner to be written
    // into it.
    XPoint corner = pet.GetDrawPoint();
    pet.TargetACornerToAvoidSprite(box, &corner);
    pet.LocomoteToPoint2(corner.x, corner.y);
}

} // namespace

// Looks the pet up without RunOf, so asking never creates a run. Toys destroyed since the list was
// filled are still counted.
std::size_t naughty::ToyListSize(const PetSprite& pet)
{
    const auto it = Runs().find(&pet);
    return it == Runs().end() ? 0 : it->second.toys.size();
}

// ---- A naughty action ----

void PlanNaughtyMetascript::Start(PetSprite& pet, PlanToken& token)
{
    const int action = token.parameters[0];
    if (action == 575 || action == 576) {
        GoToStep(pet, token, 1);
        return;
    }
    if (action != 577 && action != 578) {
        Fail(pet);
        return;
    }
    pet.DetachSprites(-1, 666);
    // Action 577 needs a rotation from 30 to 50, and 578 one from -32 to 32. A pet already in
    // range skips the turn; otherwise it turns to the nearer limit, so for 577 a rotation of 10
    // becomes 30 and one of 70 becomes 50.
    const int low = action == 577 ? 30 : -32;
    const int high = action == 577 ? 50 : 32;
    const int rotation = pet.GetSpriteRotation1(&pet);
    if (rotation >= low && rotation <= high) GoToStep(pet, token, 1);
    else token.variables[kTurnTo] = rotation < low ? low : high;
}

void PlanNaughtyMetascript::Step(PetSprite& pet, PlanToken& token)
{
    switch (token.stepIndex) {
    case Enter(0):
        pet.LookAtUser();
        pet.BounceToRotation1(token.variables[kTurnTo]);
        break;
    case Enter(1):
        pet.PlayUAction4(UAction(token.parameters[0]), false, token.target1.get(), token.target2.get(), true);
        break;
    case Enter(2): CloseWithReward(pet); break;
    default: break;
    }
}

// ---- Making a mess ----

void PlanNaughtyMakeAMess::Start(PetSprite& pet, PlanToken& token)
{
    if (InScreenSaver()) {
        Fail(pet);
        return;
    }
    ToyRun& run = RunOf(pet);
    run.done.clear();
    const int inCase = Gather(pet, false, Get_g_Case(), true, run.toys);
    // Overwrites the case's toys gathered just above, of which the count alone is kept. In
    // whole-scene mode this is the list the plan works through; in case mode step 0 fills it anew.
    const int inScene = Gather(pet, false, nullptr, false, run.toys);
    const CShlGlobals* g = Get_ShlGlobals();
    // With 3 toys in the case and 14 in the scene, 11 are taken to lie outside it, so the whole
    // scene is used; with 13 in the scene the difference is 10 and the case is emptied instead.
    // Shell mode 0 picks the whole scene whatever the counts.
    const bool scattered = (inCase < 5 && inScene - inCase > 10) || (g && g->mShlMode == 0);
    token.parameters[kMessKind] = scattered ? kWholeScene : kFromCase;
    if (scattered) {
        token.variables[kToyCount] = inScene;
        token.variables[kToyIndex] = 0;
    }
}

void PlanNaughtyMakeAMess::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* toy = token.target1.get();
    // Must come before ShelfStep, which would otherwise go on walking to or swatting a toy that
    // has been taken or destroyed.
    if (InRunOfToySteps(token) && ToyGoneElsewhere(pet, toy)) {
        GoToStep(pet, token, 17);
        return;
    }
    if (ShelfStep(pet, token, toy)) return;
    switch (token.stepIndex) {
    case Enter(0): {
        if (!pet.IsShelfHere0()) {
            Fail(pet);
            return;
        }
        ToyRun& run = RunOf(pet);
        if (token.parameters[kMessKind] == kFromCase) {
            // The case is gathered anew for each toy, so toys put in meanwhile are found. With
            // three toys the counts run 3, 2, 1: the index goes back to 0 each time, NextToy
            // raises it to 1, and after the last toy 1 is not below 1, so the plan closes.
            Gather(pet, false, Get_g_Case(), true, run.toys);
            std::erase_if(run.toys, [&run](const auto& t) { return !t.get() || IsDone(run, t.get()); });
            token.variables[kToyCount] = int(run.toys.size());
            if (run.toys.empty()) {
                GoToStep(pet, token, 18);
                return;
            }
            token.variables[kToyIndex] = 0;
            StartToy(pet, token, run.toys.front().get());
            GoToStep(pet, token, 1);
            return;
        }
        // Here the list from Start stays as it is and the index moves along it. A toy destroyed
        // before its turn fails the plan, unlike one lost during its own steps, which is skipped.
        VrelSprite* next = ToyAt(pet, token);
        if (!next) {
            TraceDestroyed("PlanNaughtyMakeAMess");
            Fail(pet);
            return;
        }
        StartToy(pet, token, next);
        GoToStep(pet, token, 4);
        return;
    }
    case Enter(4): FloorWalk(pet, token, toy); break;
    case MakePlanStepIndex(4, eStepSuccess):
        // A toy still moving when the pet arrives is already being knocked about, so it is left
        // and the next one is taken.
        if (pet.GetSpriteSpeed1(toy) > 0) GoToStep(pet, token, 17);
        break;
    case Enter(5):
        token.goToStep = Enter(4);
        pet.ResetDockingVariables0();
        pet.BounceDockToSprite2(toy, -1);
        break;
    case MakePlanStepIndex(5, eStepFailure): GoToStep(pet, token, 4); break;
    case Enter(6): pet.SwatSprite1(toy); break;
    case MakePlanStepIndex(6, eStepRun):
        // The toy slipped out of reach during the swat: back to the floor walk, at the cost of
        // another floor try.
        if (pet.GetDistanceToSprite1(toy) > CloseDistance(pet)) GoToStep(pet, token, 4);
        break;
    case MakePlanStepIndex(6, eStepSuccess): GoToStep(pet, token, 17); break;
    case MakePlanStepIndex(6, eStepFailure): GoToStep(pet, token, 4); break;
    case Enter(17): NextToy(pet, token); break;
    case Enter(18): CloseWithReward(pet); break;
    default: break;
    }
}

// ---- Hiding the toys ----

void PlanNaughtyHideAllToys::Start(PetSprite& pet, PlanToken& token)
{
    if (InScreenSaver()) {
        Fail(pet);
        return;
    }
    ToyRun& run = RunOf(pet);
    run.done.clear();
    token.variables[kToyCount] = Gather(pet, true, nullptr, true, run.toys);
    token.variables[kToyIndex] = 0;
    // An empty list is tested before the missing case, so a scene with neither toys nor a case
    // closes with a reward instead of failing.
    if (token.variables[kToyCount] < 1) GoToStep(pet, token, 18);
    // Without a case there is nowhere to hide them.
    else if (!Get_g_Case()) Fail(pet);
}

void PlanNaughtyHideAllToys::Step(PetSprite& pet, PlanToken& token)
{
    VrelSprite* toy = token.target1.get();
    VrelSprite* box = Get_g_Case();
    // The case can vanish during the run, and the steps below use it without testing again. The
    // closing step doesn't need it and is let through, as Start requires when there are no toys.
    if (!box && token.stepIndex != Enter(18)) {
        Fail(pet);
        return;
    }
    if (InRunOfToySteps(token) && ToyGoneElsewhere(pet, toy)) {
        GoToStep(pet, token, 17);
        return;
    }
    if (ShelfStep(pet, token, toy)) return;
    switch (token.stepIndex) {
    case Enter(0): {
        if (!pet.IsShelfHere0()) {
            Fail(pet);
            return;
        }
        VrelSprite* next = ToyAt(pet, token);
        if (!next) {
            TraceDestroyed("PlanNaughtyHideAllToys");
            Fail(pet);
            return;
        }
        StartToy(pet, token, next);
        // A toy on the shelf has to be knocked down by steps 1 to 3 first; one that already lies
        // on the floor goes straight to the floor walk.
        GoToStep(pet, token, pet.IsSpriteInShelf1(next) ? 1 : 4);
        return;
    }
    case Enter(4): FloorWalk(pet, token, toy); break;
    case Enter(5):
        token.goToStep = Enter(4);
        pet.ResetDockingVariables0();
        pet.PounceOnSprite1(toy);
        break;
    case MakePlanStepIndex(5, eStepFailure): GoToStep(pet, token, 4); break;
    case Enter(6):
        pet.ResetPickUpVariables0();
        pet.PickUpSprite4(toy, UAction(kCarryAction), nullptr, false);
        break;
    case Enter(7):
    case Enter(10):
        // Steps 7 and 10 both walk clear of the case, first with the toy before it is carried in,
        // then after the drop. They share one counter, which step 8 sets back to 0, so the second
        // walk has its own ten tries.
        if (!Try(token, kClearTries)) {
            GoToStep(pet, token, 17);
            break;
        }
        WalkClearOfCase(pet, box);
        break;
    case MakePlanStepIndex(7, eStepRun):
    case MakePlanStepIndex(7, eStepSuccess):
        // During the walk the pet must be clear of the case and within the play area, which lets
        // it stop early. Once the walk has ended, not overlapping the case is enough.
        if (ClearOfCase(pet, box) || (PhaseOf(token.stepIndex) == eStepSuccess && !pet.AmIOverlappingWithSprite1(box))) {
            // The toy is carried in behind the case's front.
            pet.SetTarget(box, 0);
            // Pet and toy get the same target and value, so the two are moved in relation to the
            // case together; the toy is tested because it may have been destroyed on the way.
            if (!IsEmpty(toy)) toy->SetTarget(box, 0);
            pet.ResetStack(eResetFinish, 5);
            GoToStep(pet, token, 8);
        } else if (PhaseOf(token.stepIndex) == eStepSuccess) {
            // The walk ended with the pet still overlapping the case, so the step is entered again
            // and another try is used.
            GoToStep(pet, token, 7);
        }
        break;
    case Enter(8): {
        token.variables[kClearTries] = 0;
        PetPerception::Locomotion& l = pet.Perception().locomotion;
        l.moreFlags[4] = true;
        l.rest[0] = 1;
        pet.LocomoteToSprite1(box);
        break;
    }
    case Enter(9): pet.DropSprite2(UAction(kDropAction), nullptr); break;
    case MakePlanStepIndex(10, eStepRun):
    case MakePlanStepIndex(10, eStepSuccess):
        // A walk that ends clear of the case but outside the play area has nothing after it: it counts as clear.
        if (ClearOfCase(pet, box) || (PhaseOf(token.stepIndex) == eStepSuccess && !pet.AmIOverlappingWithSprite1(box))) {
            // Undoes the target on the case set before the toy was carried in, now that the pet is
            // out again and about to turn to the next toy.
            pet.SetTarget(nullptr, -1);
            pet.ResetStack(eResetFinish, 5);
            GoToStep(pet, token, 17);
        } else if (PhaseOf(token.stepIndex) == eStepSuccess) {
            GoToStep(pet, token, 10);
        }
        break;
    case Enter(17): NextToy(pet, token); break;
    case Enter(18): CloseWithReward(pet); break;
    default: break;
    }
}
