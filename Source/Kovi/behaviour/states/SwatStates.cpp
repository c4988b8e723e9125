/*
 * Drives a series of swats at the plan's target. StateSwatting plays one swat after another: at
 * the cue Strike tests for contact and Hit moves what was struck, and when the script runs out
 * NextSwat picks the next blow. After a second miss, too many swats or a mouse back in its hole it
 * hands over to StateMayEndSwatting, which waits and then swats again or fails the step. Both
 * share pet.mSwat; mBouts.actionCount and started are set anew on entering each state and mean
 * something different in each.
 */
#include "Kovi/behaviour/states/SwatStates.h"

#include "Engine/core/XMath.h"
#include "Engine/stage/XCursor.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/states/DockingStates.h"
#include "Kovi/behaviour/states/LedgeStates.h"
#include "Kovi/behaviour/states/StatePet.h"
#include "Kovi/pet/MouseSprite.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

using namespace statestep;

namespace {

constexpr int kCueSwatObject = 7;
constexpr int kSwatVoice = 31;
// A hand that has lain still this long (seven minutes of frames) has no user behind it to knock about.
constexpr int kStillHandFrames = 8400;
constexpr int kTypeToy = 6;
constexpr int kToyzFoley = 32;

using behaviorhelpers::IsCat;

using behaviorhelpers::Ball;

XPoint PawPoint(PetSprite& pet) { return pet.GetBallPoint(Ball(pet, pet.mSwat.paw == 1 ? 7 : 6)); }

int SwatLimit(PetSprite& pet) { return PetSprite::GetPetBiorhythm2(&pet, eBioEnergy) / 10; }

using behaviorhelpers::IsCursorSprite;

void Track(PetSprite& pet, VrelSprite* target)
{
    if (IsCursorSprite(target))
        pet.LookAtUser();
    else
        pet.SetHeadTracking(true, target, eHeadTrackPlain, 2500, false);
}

// A mouse waiting in its hole again has got away.
bool IsFleeingMouse(PetSprite& pet, VrelSprite* target)
{
    auto* mouse = pet.IsThisAMouse(target) ? dynamic_cast<MouseSprite*>(target) : nullptr;
    return mouse && mouse->GetCurState() == eMouseWaitInHole;
}

bool IsAsleep(VrelSprite* sprite)
{
    auto* character = dynamic_cast<CharacterSprite*>(sprite);
    return character && character->AreWeAsleep();
}

XPoint Along(int angle, int distance, XPoint from = XPoint())
{
    ProjectPoint(&from, angle, distance);
    return from;
}

void PlayCaseSound(Sprite_Case& carryingCase)
{
    carryingCase.PlaySoundIndex(5 + platform::GameDraw() % 7, false, 100, 0, 0);
}

// One more swat or wait; past the limit the step fails and the pet stands, so no other frame reports again.
bool GiveUpPastRoundLimit(PetSprite& pet)
{
    // Neither state resets rounds on entering, whereas actionCount starts again with each switch;
    // without this count the two could hand over to each other endlessly. An energy of 50 gives a
    // limit of 3 * 5 + 10 = 25, and the 26th call gives up.
    if (++pet.mSwat.rounds <= swatting::RoundLimit(pet)) return false;
    platform::Trace(platform::kTraceBehaviour, "pet %d gives up swatting after %d swats and waits",
                    int(pet.GetSessionID()), int(pet.mSwat.rounds));
    pet.ResetStack(eResetSoft, 5);
    pet.NewState(eState);
    Fail(pet);
    return true;
}

void PushSpeciesAction(PetSprite& pet, int action)
{
    if (IsCat(pet))
        pet.PushCatAction(action);
    else
        pet.PushDogAction(action);
}

// The swat a cat plays at a height, by paw and swat mode.
int CatSwat(PetSprite& pet, int height)
{
    const SwatRecord& s = pet.mSwat;
    const bool left = s.paw == 0;
    // Mode matters only at heights 2 and 3, and the paw everywhere but at 4, 5 and in the age draw
    // at 7. That draw picks 549 more often with age: at 80 the bound is 20.
    switch (height) {
    case 1: return left ? 91 : 92;
    case 2: return s.mode == 1 ? (left ? 75 : 79) : (left ? 84 : 89);
    case 3: return s.mode == 1 ? (left ? 74 : 78) : (left ? 82 : 87);
    case 4: return 98;
    case 5: return 101;
    case 6: return left ? 83 : 88;
    case 7: return platform::GamePercent() < PetSprite::GetPetBiorhythm2(&pet, eBioAge) / 4 ? 549 : (left ? 243 : 244);
    default: return left ? 94 : 95;
    }
}

int DogSwat(PetSprite& pet, int height)
{
    const bool left = pet.mSwat.paw == 0;
    if (height <= 2) return left ? kDogActionSwatLowLeft : kDogActionSwatLowRight;
    return left ? kDogActionSwatHighLeft : kDogActionSwatHighRight;
}

int CatWait(PetSprite& pet)
{
    const SwatRecord& s = pet.mSwat;
    // The lowest and highest heights are settled first, so mode and paw count only in between.
    // There mode 1 has one wait for each paw, and any other mode draws between two.
    if (s.height == 1) return kCatActionCrouchWait;
    if (s.height >= 7) return kCatActionSwatWaitHigh;
    if (s.mode == 1) return s.paw == 0 ? 293 : 296;
    if (s.paw == 0) return platform::GamePercent() < 50 ? 597 : 292;
    return platform::GamePercent() < 50 ? 598 : 295;
}

// The strike connected: what it knocks, and whether the step ended with it.
enum class HitEnd { kDone, kReported };

HitEnd Knock(PetSprite& pet, VrelSprite& target, int angle, bool inShelf, bool inContainer)
{
    if (target.GetAdjValue(eAdjType) != kTypeToy) return HitEnd::kDone;
    // Larger toys fly slower: a size of 60 gives 100 - 30 = 70. A toy that first had to be moved
    // out of the case or a container gets a flat 10 instead.
    int speed = 100 - target.GetAdjValue(eAdjSize) / 2;
    if (inShelf || inContainer) {
        g_Oberon.MoveVrelToHere(target, -1);
        speed = 10;
    }
    const XPoint vector = Along(angle, speed);
    if (inShelf)
        target.SpurtFromShelf(30, platform::GameDraw() % 256 - 128);
    else if (!IsAsleep(&target))
        target.SetVelocity(XTPoint<int>(vector.x, vector.y));
    target.SetUsed(&pet);
    if (target.GetAdjValue(eAdjToyz) == kToyzFoley) target.PlayFoleySound(1, -1);
    platform::Trace(platform::kTraceBehaviour, "### SWATTED TARGET %d to angle %d vector %d,%d pet %d ###",
                    int(target.GetLoadInfo().id), angle, vector.x, vector.y, pet.GetSpriteRotation1(&pet));
    if (!inShelf) return HitEnd::kDone;
    // Success is reported here for a toy from the case, and kReported makes Strike return before
    // its own draw, which could report a second time.
    Succeed(pet);
    return HitEnd::kReported;
}

HitEnd Hit(PetSprite& pet, VrelSprite& target)
{
    pet.mBouts.started = true;
    Sprite_Case* carryingCase = Get_g_Case();
    const bool inShelf = pet.IsSpriteInShelf1(&target);
    const bool shelfMinimised = inShelf && pet.IsShelfMinimized0();
    bool caseClose = false;
    if (inShelf && pet.IsShelfHere0() && carryingCase) {
        const XRect mine = pet.GetSpriteDrawRect1(&pet), theirs = pet.GetSpriteDrawRect1(carryingCase);
        // The rectangles must overlap and the case's bottom must exceed the pet's by more than 10:
        // with the pet's at 200, 211 counts and 210 does not.
        caseClose = mine.Intersects(theirs) && theirs.bottom > mine.bottom + 10;
    }
    const bool inContainer = !inShelf && pet.IsSpriteInContainer1(&target) && !IsAsleep(&target);
    auto* container = inContainer ? dynamic_cast<VrelSprite*>(target.GetInHost()) : nullptr;
    const int spread = platform::GameDraw() % 50;
    // Paw 0 adds the spread and paw 1 takes it away: a rotation of 20 with a spread of 30 gives 50
    // or -10.
    int angle = NormalizeAngleFunc(pet.GetSpriteRotation1(&pet) + (pet.mSwat.paw == 0 ? spread : -spread));

    auto* hand = dynamic_cast<CursorSprite*>(&target);
    if (hand && IsCursorSprite(hand) && hand->GetStillFrames() < kStillHandFrames) {
        if (XCursor::theirCursor)
            XCursor::theirCursor->SetCursorPosition(Along(angle, 50, pet.GetSpriteLocation1(hand)));
        return HitEnd::kDone;
    }
    // The case is seen from its other side.
    if (inShelf) angle = -angle;
    // The case alone takes this blow, and the toy stays inside.
    if (shelfMinimised || caseClose) {
        if (carryingCase) {
            const XPoint v = Along(angle, 25);
            carryingCase->SetVelocity(XTPoint<int>(v.x, v.y));
            PlayCaseSound(*carryingCase);
        }
        return HitEnd::kDone;
    }
    // The holder gets a light knock first. Whether the toy comes out as well is an even draw,
    // unless the active goal is one of the three below, which go straight on to Knock.
    if ((inShelf && &target != carryingCase) || inContainer) {
        const XPoint v = Along(angle, 10);
        if (inShelf && carryingCase) {
            carryingCase->SetVelocity(XTPoint<int>(v.x, v.y));
            PlayCaseSound(*carryingCase);
        } else if (container) {
            container->SetVelocity(XTPoint<int>(v.x, v.y));
            container->SetUsed(&pet);
        }
        const GoalToken* goal = pet.GetGoalManager() ? pet.GetGoalManager()->GetActiveGoalToken() : nullptr;
        const int active = goal ? goal->kind : -1;
        const bool keen = active == eGoalTrainTricks || active == eGoalHoardSprites || active == eGoalNaughty;
        if (!keen && platform::GamePercent() >= 50) return HitEnd::kDone;
    }
    return Knock(pet, target, angle, inShelf, inContainer);
}

// The strike at the swat's cue: true when it ended the frame (a switch or a report).
bool Strike(PetSprite& pet, VrelSprite& target)
{
    SwatRecord& s = pet.mSwat;
    int facing = -1;
    pet.GetOrientationInfo(Ball(pet, 4), nullptr, &target, nullptr, &facing, nullptr);
    Track(pet, &target);
    // A target at any other facing ends the test without counting as a miss, so missedOnce and the
    // paw stay as they were.
    if (facing < 0 || facing > 3) return false;
    bool hit;
    if (pet.IsSpriteInContainer1(&target)) {
        auto* host = dynamic_cast<VrelSprite*>(target.GetInHost());
        hit = host && pet.GetSpriteDrawRect1(host).Contains(PawPoint(pet));
    } else {
        hit = pet.GetSwatMissDistance() <= 50;
    }
    if (!hit) {
        // The first miss changes paws and may play a reaction; the second hands over to the
        // waiting state. NextSwat clears missedOnce when the target's height changes, so misses at
        // different heights do not add up.
        if (s.missedOnce) {
            pet.NewState(eStateMayEndSwatting);
            return true;
        }
        s.missedOnce = true;
        s.paw = 1 - s.paw;
        if (platform::GamePercent() < 25)
            pet.PushUAction(97);
        else if (platform::GamePercent() < 25)
            pet.PushUAction(eUActionSwatMissed);
        return false;
    }
    if (Hit(pet, target) == HitEnd::kReported) return true;
    if (platform::GamePercent() < 75)
        Succeed(pet);
    else
        pet.NewState(eStateSwatting);
    return true;
}

// The swat played: the next one by the target's height. True when it ended the frame.
bool NextSwat(PetSprite& pet, VrelSprite& target)
{
    SwatRecord& s = pet.mSwat;
    if (GiveUpPastRoundLimit(pet)) return true;
    const int h = pet.GetTargetHeight(&target, Ball(pet, 4));
    int action;
    if (IsCat(pet)) {
        if (h == 6) s.mode = 2;
        action = CatSwat(pet, h);
        // s.height still holds the previous swat's height here, so a leap takes two in a row at
        // height 8. It returns before the pet is tired or actionCount grows.
        if (h == 8 && s.height == 8 &&
            platform::GamePercent() < MapValue(10, 60, 100 - PetSprite::GetPetBiorhythm2(&pet, eBioAge))) {
            pet.PushCatAction(kCatActionSwatBigLeap);
            if (platform::GamePercent() < 75)
                Fail(pet);
            else
                pet.NewState(eStateSwatting);
            return true;
        }
    } else {
        action = DogSwat(pet, h);
    }
    if (platform::GamePercent() < 75) pet.MapAndPlayPetSound(kSwatVoice);
    PushSpeciesAction(pet, action);
    pet.PetGetsTiredAndHungry(1, 1);
    if (h != s.height) {
        s.height = h;
        s.missedOnce = false;
    }
    // A swat at height 8 counts double: with an energy of 60 the limit of 6 is passed by the
    // fourth such swat, elsewhere by the seventh. Past it each swat has an even chance of ending
    // the series.
    pet.mBouts.actionCount += h == 8 ? 2 : 1;
    if (platform::GamePercent() < 30)
        s.paw = platform::GamePercent() < 50 ? 0 : 1;
    else if (platform::GamePercent() < 20)
        s.mode = platform::GamePercent() < 50 ? 1 : 2;
    if ((pet.mBouts.actionCount > SwatLimit(pet) && platform::GamePercent() < 50) || IsFleeingMouse(pet, &target)) {
        pet.NewState(eStateMayEndSwatting);
        return true;
    }
    return false;
}

} // namespace

namespace swatting {

int RoundLimit(PetSprite& pet) { return 3 * SwatLimit(pet) + 10; }

} // namespace swatting

void StateSwatting::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet || leaving) return;
    VrelSprite* target = pet->Perception().target.get();
    if (FailWhenTargetGone(*pet, target)) return;
    SwatRecord& s = pet->mSwat;
    if (entering) {
        s.missedOnce = false;
        pet->mBouts.started = false;
        if (platform::GamePercent() < 50 && (IsCursorSprite(target) || pet->IsSpriteBeingHeldByCursor1(target)))
            pet->LookAtUser();
        else
            pet->SetHeadTracking(true, target, eHeadTrackPlain, 2500, false);
        s.height = 0;
        s.mode = 1;
        pet->mBouts.actionCount = 0;
        s.paw = platform::GamePercent() < 50 ? 0 : 1;
    }
    int flags = 0;
    if (pet->PopScript(&flags)) return;
    // The cue can come while the swat is still playing, so it is tested before the run-out check.
    // A true result means the state was switched or the step reported, and nothing more may be
    // pushed this frame.
    if (pet->IsCued(kCueSwatObject) && Strike(*pet, *target)) return;
    if (!(flags & kStepStackRanOut)) return;
    if (NextSwat(*pet, *target)) return;
    pet->PopScript(&flags);
}

void StateMayEndSwatting::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet || leaving) return;
    VrelSprite* target = pet->Perception().target.get();
    if (FailWhenTargetGone(*pet, target)) return;
    BoutRecord& b = pet->mBouts;
    if (entering) {
        b.actionCount = 0;
        // Here started records whether the target was already near on entering. If it was not, its
        // coming within 50 restarts the swatting at once; if it was, each check below has only
        // about one chance in five, so the pet lingers.
        b.started = pet->GetSwatMissDistance() < 50;
    }
    int flags = 0;
    if (pet->PopScript(&flags)) return;
    const bool fleeing = IsFleeingMouse(*pet, target);
    const int miss = pet->GetSwatMissDistance();
    if (miss < 50 && !fleeing && (!b.started || platform::GamePercent() < 20)) {
        pet->ResetStack(eResetSoft, 5);
        Track(*pet, target);
        pet->NewState(eStateSwatting);
        return;
    }
    if (!(flags & kStepStackRanOut)) return;
    if (GiveUpPastRoundLimit(*pet)) return;
    // An energy of 40 allows four waits. On the fifth the pet swats again if the target is within
    // reach, or fails.
    if (++b.actionCount > SwatLimit(*pet)) {
        if (miss <= 50 && !fleeing)
            pet->NewState(eStateSwatting);
        else
            Fail(*pet);
        return;
    }
    if (b.actionCount >= 2 && platform::GamePercent() < 25) pet->LookAtRandomPoint();
    const int height = pet->mSwat.height;
    if (height >= 1 && height <= 8) {
        if (!IsCat(*pet))
            pet->PushDogAction(pet->mSwat.paw == 0 ? kDogActionSwatWaitLeft : kDogActionSwatWaitRight);
        else
            pet->PushCatAction(CatWait(*pet));
    }
    pet->PopScript(&flags);
}
