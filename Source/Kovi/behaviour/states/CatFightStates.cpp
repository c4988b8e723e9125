/*
 * Plays a fight between two cats as a pair of roles that watch each other's state. The fighter
 * chooses the actions and sets the spin; the fightee derives its action from its partner, follows
 * the spin, may snatch up a toy and now and then takes the lead, upon which the former fighter
 * becomes the fightee. A partner found in neither fighting role sends the pet to the ending state.
 * The bout record keeps the started mark across these swaps.
 */
#include "Kovi/behaviour/states/CatFightStates.h"

#include "Engine/core/XMath.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"

using namespace bouts;

namespace {

void Cry(PetSprite& pet, int sound)
{
    pet.ResetLayeredAction(0);
    pet.MapAndPlayPetSound(sound);
}

void OpeningCry(PetSprite& pet) { Cry(pet, PickFrom2(32, 24)); }
void FightCry(PetSprite& pet) { Cry(pet, PickFrom3(55, 56, 24)); }

// Where a pet stands: below its location, on the bottom of its drawn rectangle.
bool StandsAboveHorizon(PetSprite& observer, PetSprite& pet)
{
    return observer.IsPointAboveHorizon1(
        XPoint(observer.GetSpriteLocation1(&pet).x, observer.GetSpriteDrawRect1(&pet).bottom));
}

// The first toy standing inside the fight is taken in the mouth; one from the carrying case is first brought
// into the area and the case is jolted.
void GrabAToy(PetSprite& pet, PetSprite& partner)
{
    const XRect mine = pet.GetDrawRect();
    const XRect theirs = pet.GetSpriteDrawRect1(&partner);
    // The smallest rectangle around both cats: spans of 100 to 200 and 180 to 300 give 100 to 300.
    // The test below leaves out the right and bottom edges.
    const XRect fight(std::min(mine.left, theirs.left), std::min(mine.top, theirs.top),
                      std::max(mine.right, theirs.right), std::max(mine.bottom, theirs.bottom));
    tlvector<XTSmartPtr<VrelSprite>> toys;
    pet.GetAllToys(true, nullptr, toys, true, false);
    for (auto& link : toys) {
        VrelSprite* toy = link.get();
        if (!toy) continue;
        const XPoint at = pet.GetSpriteLocation1(toy);
        if (at.x < fight.left || at.x >= fight.right || at.y < fight.top || at.y >= fight.bottom) continue;
        Sprite_Case* shelf = Get_g_Case();
        if (shelf && pet.IsShelfHere0() && !pet.IsShelfMinimized0() && toy->GetInHost() == shelf) {
            g_Oberon.MoveVrelToHere(*toy, -1);
            shelf->SetVelocity(XTPoint<int>(rand2(-20, 20), rand2(-20, 20)));
            shelf->PlaySoundIndex(5 + platform::GameDraw() % 7, false, 100, 0, 0);
        }
        // Tested after the move, so a toy just taken from the case can pass. Toys in other hosts
        // are skipped, and the return keeps it to one toy.
        if (dynamic_cast<Area*>(toy->GetInHost())) {
            pet.AttachSprite(toy, Ball(pet, 3), 0, -1, nullptr, true, eStackModePlain);
            toy->SetUsed(&pet);
            return;
        }
    }
}

} // namespace

void StateCatFighter::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    BoutRecord& b = pet->mBouts;
    int& action = pet->Perception().action;
    if (leaving) {
        // Swapping roles or going to the end keeps the bout alive; a switch to some other state
        // breaks it off, so it is cleaned up here.
        if (!IsOneOf(NextState(*pet), {eStateCatFightee, eStateCatFightEnd})) pet->CleanUpAfterCatFighting(false);
        return;
    }
    PetSprite* partner = Partner(*pet);
    if (entering) {
        pet->ClearSocialDiversion();
        b.freshAction = false;
        pet->LookForward();
        // Skipped after a swap: the fightee has already taken hold of its partner before changing
        // state.
        if (!b.started) {
            CutShort(*pet);
            if (partner) HoldPartner(*pet, *partner);
            OpeningCry(*pet);
        }
        b.started = true;
        action = pet->GetCatFighterAction();
        b.offScreenCount = 0;
        b.actionCount = 0;
        b.spinStep = 0;
        pet->PushUAction(97);
        pet->PushUAction(action);
    } else {
        const int partnerState = PartnerState(*pet);
        // The fightee has taken the lead, so this pet gives way. Entry skips this test: right
        // after a swap the partner is still a fighter, and the new one would hand the lead
        // straight back.
        if (partnerState == eStateCatFighter) {
            CutShort(*pet);
            pet->NewState(eStateCatFightee);
            return;
        }
        if (partnerState != eStateCatFightee) {
            pet->NewState(eStateCatFightEnd);
            return;
        }
    }
    int flags = 0;
    if (pet->PopScript(&flags)) return;
    // The fightee adds this to its rotation on each step, so it turns 40, 45, 50. Entry sets it to
    // 0, which holds the turning back until the script has got this far.
    b.spinStep = 5;
    if (platform::GamePercent() < 10) FightCry(*pet);
    if (!(flags & kStepStackRanOut)) return;
    CountOffScreen(*pet);
    // The action queued on entry is not counted, so the first four times the stack runs out the
    // count is 0 to 3 and this test cannot end the fight. From the fifth on an even draw ends it,
    // or more than 2 in offScreenCount.
    if (b.actionCount > 3 && (platform::GamePercent() < 50 || b.offScreenCount > 2)) {
        pet->NewState(eStateCatFightEnd);
        return;
    }
    if (partner && StandsAboveHorizon(*pet, *pet) && StandsAboveHorizon(*pet, *partner)) {
        pet->NewState(eStateCatFightEnd);
        return;
    }
    action = pet->GetCatFighterAction();
    pet->PushUAction(action);
    pet->PopScript(&flags);
    ++b.actionCount;
}

void StateCatFightee::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    BoutRecord& b = pet->mBouts;
    int& action = pet->Perception().action;
    if (leaving) {
        if (!IsOneOf(NextState(*pet), {eStateCatFighter, eStateCatFightEnd})) pet->CleanUpAfterCatFighting(false);
        return;
    }
    PetSprite* partner = Partner(*pet);
    if (entering) {
        pet->ClearSocialDiversion();
        b.actionCount = 0;
        pet->LookForward();
        if (!b.started) {
            CutShort(*pet);
            TurnNow(*pet, pet->GetSpriteRotation1(partner) + 64);
            OpeningCry(*pet);
        }
        b.started = true;
        action = pet->MapCatFighterMasterToSlave(partner);
        // With 0 nothing is queued, and the mapping is asked again when the stack runs out.
        if (action != 0) {
            pet->PushUAction(action);
            pet->PushUAction(97);
        }
    }
    if (pet->GetControlSprite() && platform::GamePercent() < 25) pet->DetachSprites(300, 666);
    // Tested on entry too, unlike in the fighter, so the partner must already be the fighter when
    // a pet comes here.
    if (PartnerState(*pet) != eStateCatFighter) {
        pet->NewState(eStateCatFightEnd);
        return;
    }
    if (partner->mBouts.spinStep != 0) TurnNow(*pet, pet->GetSpriteRotation1(pet) + partner->mBouts.spinStep);
    int flags = 0;
    if (pet->PopScript(&flags)) return;
    if (platform::GamePercent() < 10) FightCry(*pet);
    if (!(flags & kStepStackRanOut)) return;
    if (!pet->GetControlSprite()) GrabAToy(*pet, *partner);
    action = pet->MapCatFighterMasterToSlave(partner);
    // The swap. The hold is turned round here, before the switch, because the fighter's entry
    // leaves it out once started is set.
    if (platform::GamePercent() < 25 && action != 0) {
        CutShort(*pet);
        partner->DetachSprites(-1, 666);
        HoldPartner(*pet, *partner);
        pet->NewState(eStateCatFighter);
        return;
    }
    if (action != 0) {
        pet->PushUAction(action);
        pet->PopScript(&flags);
    }
    ++b.actionCount;
}

void StateCatFightEnd::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    if (leaving) {
        // Reporting here would start the plan's next step inside this switch: the report waits until it is over.
        if (pet->mBouts.catFighting) {
            pet->CleanUpAfterCatFighting(false);
            pet->mBouts.reportAfterSwitch = true;
        }
        return;
    }
    if (entering) {
        pet->DetachSprites(-1, 666);
        CutShort(*pet);
        pet->PushUAction(273);
        OpeningCry(*pet);
    }
    int flags = 0;
    if (pet->PopScript(&flags)) return;
    // Only a closing script played to its end passes true; a bout still open when the state is
    // left is cleaned up with false.
    if (flags & kStepStackRanOut) pet->CleanUpAfterCatFighting(true);
}
