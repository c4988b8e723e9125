#include "Kovi/behaviour/plans/ScreenSaverPlans.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/ToySprite.h"
#include "Platform/Random.h"

namespace {

// Its value sent to the shell lets a pet out to the backyard.
constexpr int kBackyardValue = 20;
constexpr int kPropAnnounced = 21;

XRect ScreenRect()
{
    const CShlGlobals* shell = Get_ShlGlobals();
    return shell ? shell->mShlRect : XRect(0, 0, 1024, 768);
}

XPoint Centre(const XRect& r)
{
    return XPoint(int((r.right - r.left) / 2 + r.left), int((r.bottom - r.top) / 2 + r.top));
}

// Well past an edge of the screen, so that the walk only ends once the pet has gone.
void WalkOff(PetSprite& pet)
{
    const XRect r = ScreenRect();
    pet.ResetLocomoteVariables0();
    pet.Perception().locomotion.flags[0] = platform::GamePercent() < 25;
    int x, y;
    if (platform::GamePercent() < 50) {
        x = rand2(int(r.left), int(r.right));
        y = PickFrom2(int(r.top) - 1000, int(r.bottom) + 1000);
    } else {
        x = PickFrom2(int(r.left) - 1000, int(r.right) + 1000);
        y = rand2(int(r.top), int(r.bottom));
    }
    pet.LocomoteToPoint2(x, y);
}

} // namespace

// ---- Idling in front of the user ----

void PlanSSIdle::Step(PetSprite& pet, PlanToken& token)
{
    switch (token.stepIndex) {
    case Enter(0): {
        const XPoint c = Centre(ScreenRect());
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.moreFlags[2] = true;
        pet.LocomoteToPoint2(c.x + rand2(-200, 200), c.y + rand2(-100, 100));
        break;
    }
    case MakePlanStepIndex(0, eStepRun): pet.LookAtUser(); break;
    case Enter(1):
        pet.PlayUAction4(UAction(PickFrom2(kIdleActions[0], kIdleActions[1])), false, token.target1.get(),
                         token.target2.get(), true);
        break;
    case Enter(2): CloseWithReward(pet); break;
    default: break;
    }
}

// ---- Bringing a prop, or taking it away ----

bool PlanSSBringProp::IsOffScreen(PetSprite& pet)
{
    const XRect screen = ScreenRect();
    const XRect drawn = pet.GetSpriteDrawRect1(&pet);
    return drawn.right <= screen.left || drawn.bottom <= screen.top || drawn.left >= screen.right ||
           drawn.top >= screen.bottom;
}

void PlanSSBringProp::Start(PetSprite& pet, PlanToken& token)
{
    if (token.parameters[0] == 0) GoToStep(pet, token, 9);
}

void PlanSSBringProp::Step(PetSprite& pet, PlanToken& token)
{
    switch (token.stepIndex) {
    case Enter(0): WalkOff(pet); break;
    case MakePlanStepIndex(0, eStepRun): {
        if (!IsOffScreen(pet)) break;
        if (platform::GamePercent() < kBackyardChance) {
            if (CShlGlobals* shell = Get_ShlGlobals()) shell->mBackyardWord = kBackyardValue;
            pet.EnterBackyard();
            break;
        }
        VrelSprite* prop = pet.GetNewSSProp();
        if (!prop) {
            Fail(pet);
            break;
        }
        token.target1 = prop;
        GoToStep(pet, token, 1);
        break;
    }
    case Enter(1): {
        const XPoint c = Centre(ScreenRect());
        pet.ResetLocomoteVariables0();
        pet.LocomoteToPoint2(rand2(c.x - 100, c.x + 100), rand2(c.y - 100, c.y + 100));
        break;
    }
    case Enter(2):
        token.goToStep = Enter(3);
        pet.DropSprite2(UAction(kDropAction), nullptr);
        break;
    case Enter(3):
        pet.PushEvent(EventName(kPropAnnounced), token.target1.get(), Get_EmptySprite());
        CloseWithReward(pet);
        break;
    case Enter(9): {
        VrelSprite* prop = token.target1.get();
        if (pet.AmIAttachedToSprite1(prop) && (!prop || prop->GetAdjValue(eAdjPart) != 100)) WalkOff(pet);
        else Fail(pet);
        break;
    }
    case MakePlanStepIndex(9, eStepRun):
        if (IsOffScreen(pet)) GoToStep(pet, token, 10);
        break;
    case MakePlanStepIndex(9, eStepSuccess): GoToStep(pet, token, 9); break;
    case Enter(10):
        pet.ReturnSSProp();
        CloseWithReward(pet);
        break;
    default: break;
    }
}
