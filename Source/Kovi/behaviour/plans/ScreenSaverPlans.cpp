#include "Kovi/behaviour/plans/ScreenSaverPlans.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"

#include <algorithm>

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

// The top of the floor the screen saver shows at x; 0 over a bare screen, where pets roam all of it.
int FloorTop(int x)
{
    const Area* area = g_Oberon.GetCurrentArea();
    return area ? area->GetHorizonAt(XPoint(x, 0)) : 0;
}

// Where the pets idle: the middle of the screen, or of the floor under it.
XPoint IdleCentre()
{
    const XRect r = ScreenRect();
    XPoint c = Centre(r);
    if (const int floor = FloorTop(c.x); floor > 0 && floor < r.bottom) c.y = (floor + int(r.bottom)) / 2;
    return c;
}

// y kept on the floor at x: a pet that walks the floor never reaches a point above it.
int OnFloor(int x, int y)
{
    const XRect r = ScreenRect();
    const int floor = FloorTop(x);
    return floor > 0 && floor < r.bottom ? std::clamp(y, floor + 1, int(r.bottom) - 1) : y;
}

// Well past an edge of the screen, so that the walk only ends once the pet has gone. A pet on the floor leaves by
// a side: it walks neither up the wall nor out of the front of the floor.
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
    const XPoint here = pet.GetSpriteLocation1(&pet);
    if (FloorTop(here.x) > 0) {
        if (y < r.top || y > r.bottom) {
            x = x < Centre(r).x ? int(r.left) - 1000 : int(r.right) + 1000;
            y = here.y;
        }
        y = OnFloor(here.x, y);
    }
    pet.LocomoteToPoint2(x, y);
}

} // namespace

// ---- Idling in front of the user ----

void PlanSSIdle::Step(PetSprite& pet, PlanToken& token)
{
    switch (token.stepIndex) {
    case Enter(0): {
        const XPoint c = IdleCentre();
        pet.ResetLocomoteVariables0();
        pet.Perception().locomotion.moreFlags[2] = true;
        const int x = c.x + rand2(-200, 200);
        pet.LocomoteToPoint2(x, OnFloor(x, c.y + rand2(-100, 100)));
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
        const XPoint c = IdleCentre();
        pet.ResetLocomoteVariables0();
        const int x = rand2(c.x - 100, c.x + 100);
        pet.LocomoteToPoint2(x, OnFloor(x, rand2(c.y - 100, c.y + 100)));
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
