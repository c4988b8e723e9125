/*
 * Runs a wrestling or nipping bout between two pets as six state handlers. Both pets step their
 * own handler and follow the other by reading its current state and bout record. A master state
 * picks an action and the slave state maps it to an answer. Roles change when one pet moves to a
 * new state and the other notices on a later step; a partner in an unexpected state ends the bout
 * through the cleanup calls. Fields such as started, rotationStep and nipFresh outlive a state
 * change, so a handler depends on what the state before it left there.
 */
#include "Kovi/behaviour/states/WrestlingStates.h"

#include "Engine/core/XMath.h"
#include "Model/script/ScriptVerbs.h"

using namespace bouts;

namespace {

constexpr int kWrestleVoice = 9;

// A slave's action 0 (nothing mapped) plays nothing.
void Push(PetSprite& pet, int u)
{
    if (u != 0) pet.PushUAction(u);
}

void WrestlingOpening(PetSprite& pet)
{
    pet.ClearSocialDiversion();
    pet.LookForward();
    pet.SetDepthFix(50);
    pet.SetTarget(nullptr, -1);
}

void NippingOpening(PetSprite& pet, PetSprite* partner)
{
    pet.ClearSocialDiversion();
    pet.LookForward();
    pet.EyeTrackSprite1(partner);
    // The partner's target is cleared before this pet's is set, so this call does not leave the
    // two aiming at each other. Both nipping states come through here on entry.
    if (partner && std::abs(pet.GetSpriteRotation1(&pet)) > 64) {
        partner->SetTarget(nullptr, -1);
        pet.SetTarget(partner, 2);
    }
}

// The nipper's greeting: the friendly one only for a partner of another affinity kind, half the time.
int NipGreeting(PetSprite& pet, PetSprite* partner)
{
    return GreetingFor(pet, partner) == 93 && platform::GamePercent() >= 50 ? 93 : 97;
}

// Decides the random end of a nipping bout. Counts 0 and 1 give false, counts 2 to 4 end it on a
// draw below 5, and higher counts on a second draw below 10. With a count of 3 the second line is
// false whatever it draws.
bool NipBoutEnds(int actionCount)
{
    if (platform::GamePercent() < 5 && actionCount >= 2 && actionCount <= 4) return true;
    return platform::GamePercent() < 10 && actionCount > 4;
}

// Neither an adult nor a child to the partner: only such pets turn a bout around.
bool IsPeerOf(PetSprite& pet, PetSprite* partner)
{
    return !pet.AmIAnAdultToYou(partner) && !pet.AmIAChildToYou(partner);
}

// A percentage held against GamePercent, so a pet that is not an adult swaps far more often.
// StateWrestlee uses it to start a swap and StateWrestleSwitch to choose between actions 235 and
// 252.
int SwapChance(PetSprite& pet) { return pet.GetIsAdult() ? 25 : 80; }

} // namespace

// On a first entry the master takes hold of its partner and plays action 228. If started is
// already set, an earlier state has dealt with the hold, and GetWrestlerAction picks the action
// instead.
void StateWrestler::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    BoutRecord& b = pet->mBouts;
    int& action = pet->Perception().action;
    if (leaving) {
        // Going on to the switch state continues the bout, so cleanup is left out for it. The next
        // state is already chosen here and the argument is false; the calls that break off a
        // running bout pass true.
        if (NextState(*pet) != eStateWrestleSwitch) pet->CleanUpAfterWrestling(false);
        return;
    }
    PetSprite* partner = Partner(*pet);
    if (entering) {
        WrestlingOpening(*pet);
        b.freshAction = false;
        if (!b.started) {
            CutShort(*pet);
            if (partner) HoldPartner(*pet, *partner);
            action = 228;
        } else {
            action = pet->GetWrestlerAction();
        }
        b.started = true;
        b.offScreenCount = 0;
        b.actionCount = 0;
        b.rotationStep = 0;
        b.turnDirection = rand2(-1, 1);
        pet->PushUAction(GreetingFor(*pet, partner));
        Push(*pet, action);
    } else {
        const int partnerState = PartnerState(*pet);
        // The slave starts a role swap by entering the switch state alone, and the master follows
        // from here. This test has to come before the next one, which would take the switch for a
        // broken bout.
        if (partnerState == eStateWrestleSwitch) {
            pet->NewState(eStateWrestleSwitch);
            return;
        }
        if (partnerState != eStateWrestlee) {
            pet->CleanUpAfterWrestling(true);
            return;
        }
    }
    int flags = 0;
    if (pet->PopScript(&flags)) return;
    // StateWrestlee reads rotationStep and adds the same amount to its own rotation, so the pair
    // turns together. A direction of -1 with a draw of 3 gives -3 for both. The reset covers the
    // steps on which no turn is drawn.
    b.rotationStep = 0;
    if (action == 232 && b.turnDirection != 0 && platform::GamePercent() < 50) {
        b.rotationStep = rand2(1, 5) * b.turnDirection;
        TurnNow(*pet, NormalizeAngleFunc(pet->GetSpriteRotation1(pet)) + b.rotationStep);
    }
    if (platform::GamePercent() < (action == 232 ? 10 : 2)) pet->MapAndPlayPetSound(kWrestleVoice);
    if (!(flags & kStepStackRanOut)) return;
    CountOffScreen(*pet);
    if ((platform::GamePercent() < 5 && b.actionCount > 1) || b.offScreenCount > 0) {
        pet->CleanUpAfterWrestling(true);
        return;
    }
    action = pet->GetWrestlerAction();
    // A zero direction from entry is kept, so there is no turning during this stay in the state. A
    // nonzero one is drawn again for the next action.
    if (b.turnDirection != 0) b.turnDirection = PickFrom2(-1, 1);
    Push(*pet, action);
    pet->PopScript(&flags);
    ++b.actionCount;
}

void StateWrestlee::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    BoutRecord& b = pet->mBouts;
    int& action = pet->Perception().action;
    if (leaving) {
        if (NextState(*pet) != eStateWrestleSwitch) pet->CleanUpAfterWrestling(false);
        return;
    }
    PetSprite* partner = Partner(*pet);
    if (entering) {
        WrestlingOpening(*pet);
        b.actionCount = 0;
        // On a first entry the slave is placed at the master's rotation less 64, so a master at
        // 100 gives 36. Later entries keep their rotation and answer the master's current action.
        if (!b.started) {
            CutShort(*pet);
            action = 229;
            TurnNow(*pet, pet->GetSpriteRotation1(partner) - 64);
        } else {
            action = pet->MapWrestlerMasterToSlave(partner);
        }
        b.started = true;
        if (action != 0) {
            pet->PushUAction(action);
            pet->PushUAction(GreetingFor(*pet, partner));
        }
    }
    // StateNipToWrestle is accepted because the slave can finish its script and arrive here before
    // the initiator has become the wrestler. The code below uses partner without a null test and
    // relies on this exit when there is none.
    if (!IsOneOf(PartnerState(*pet), {eStateWrestler, eStateWrestleSwitch, eStateNipToWrestle})) {
        pet->CleanUpAfterWrestling(true);
        return;
    }
    if (partner->mBouts.rotationStep != 0)
        TurnNow(*pet, pet->GetSpriteRotation1(pet) + partner->mBouts.rotationStep);
    int flags = 0;
    if (pet->PopScript(&flags)) return;
    if (platform::GamePercent() < (action == 233 ? 10 : 2)) pet->MapAndPlayPetSound(kWrestleVoice);
    if (!(flags & kStepStackRanOut)) return;
    if (platform::GamePercent() < 5 && b.actionCount > 2) {
        pet->CleanUpAfterWrestling(true);
        return;
    }
    // The answer is mapped before the swap is drawn, since a swap also needs a nonzero action. On
    // zero nothing is pushed, but the action count still rises.
    action = pet->MapWrestlerMasterToSlave(partner);
    if (platform::GamePercent() < SwapChance(*pet) && action != 0) {
        pet->NewState(eStateWrestleSwitch);
        return;
    }
    if (action != 0) {
        pet->PushUAction(action);
        pet->PopScript(&flags);
    }
    ++b.actionCount;
}

void StateWrestleSwitch::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    BoutRecord& b = pet->mBouts;
    int& action = pet->Perception().action;
    if (leaving) {
        if (!IsOneOf(NextState(*pet), {eStateWrestler, eStateWrestlee})) pet->CleanUpAfterWrestling(false);
        return;
    }
    PetSprite* partner = Partner(*pet);
    if (entering) {
        CutShort(*pet);
        // The neutral pose decides the coming role: 17 or 19 makes this pet the slave, 18 or 20
        // the master. An action of 0 means there is no move into the new role, and the bout ends.
        if (IsInNeutral(*pet, 17) || IsInNeutral(*pet, 19)) {
            b.willBeWrestlee = true;
            action = pet->MapWrestlerSlaveToMaster(partner);
        } else if (IsInNeutral(*pet, 18)) {
            b.willBeWrestlee = false;
            action = platform::GamePercent() < SwapChance(*pet) ? 235 : 252;
        } else if (IsInNeutral(*pet, 20)) {
            b.willBeWrestlee = false;
            action = 249;
        }
        if (action == 0) {
            pet->CleanUpAfterWrestling(true);
            return;
        }
        pet->PushUAction(action);
    }
    int flags = 0;
    if (pet->PopScript(&flags)) return;
    // At the cue the hold changes hands. The partner must let go before the coming master takes
    // hold of it.
    if (pet->IsCued(2) && !b.willBeWrestlee && partner) {
        partner->DetachSprites(-1, 666);
        HoldPartner(*pet, *partner);
    }
    const int partnerState = PartnerState(*pet);
    if (!entering &&
        !IsOneOf(partnerState, {eStateWrestleSwitch, eStateNipToWrestle, eStateWrestler, eStateWrestlee})) {
        pet->CleanUpAfterWrestling(true);
        return;
    }
    // The coming slave waits for its partner to become the wrestler and then drops what is left of
    // its own script. The coming master moves when its script runs out, so it goes first.
    if (b.willBeWrestlee && partnerState == eStateWrestler) {
        CutShort(*pet);
        pet->NewState(eStateWrestlee);
        return;
    }
    if (platform::GamePercent() < 10) pet->MapAndPlayPetSound(kWrestleVoice);
    if ((flags & kStepStackRanOut) && !b.willBeWrestlee) pet->NewState(eStateWrestler);
}

void StateNipper::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    BoutRecord& b = pet->mBouts;
    int& action = pet->Perception().action;
    if (leaving) {
        pet->SetTarget(nullptr, -1);
        if (!IsOneOf(NextState(*pet), {eStateNippee, eStateNipToWrestle})) pet->CleanUpAfterNipping(false);
        return;
    }
    PetSprite* partner = Partner(*pet);
    if (entering) {
        NippingOpening(*pet, partner);
        b.started = true;
        action = pet->GetNipperAction();
        pet->PushUAction(NipGreeting(*pet, partner));
        pet->PushUAction(action);
        b.nipFresh = false;
        b.popCount = 0;
        b.actionCount = 0;
    } else {
        const int partnerState = PartnerState(*pet);
        // Two nippers at once mean that the slave has just taken over the nipping, so the old
        // nipper gives way and becomes the nippee.
        if (partnerState == eStateNipper) {
            CutShort(*pet);
            pet->NewState(eStateNippee);
            return;
        }
        if (partnerState != eStateNippee) {
            pet->CleanUpAfterNipping(true);
            return;
        }
    }
    int flags = 0;
    if (pet->PopScript(&flags)) return;
    // Counts the pops of the current action to find the moment of the nip: the second for 254 and
    // 256, the third for the other listed actions. StateNippee waits for nipFresh before it
    // reacts, and clears it afterwards.
    ++b.popCount;
    if ((b.popCount == 2 && IsOneOf(action, {254, 256})) || (b.popCount == 3 && IsOneOf(action, {258, 260, 262, 71})))
        b.nipFresh = true;
    if (!(flags & kStepStackRanOut)) return;
    if (NipBoutEnds(b.actionCount)) {
        pet->CleanUpAfterNipping(true);
        return;
    }
    action = pet->GetNipperAction();
    if (platform::GamePercent() < 25 && IsPeerOf(*pet, partner) && b.actionCount > 1 &&
        PartnerState(*pet) != eStateNipToWrestle) {
        b.initiator = true;
        pet->NewState(eStateNipToWrestle);
        return;
    }
    pet->PushUAction(action);
    pet->PopScript(&flags);
    b.popCount = 0;
    ++b.actionCount;
}

void StateNippee::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    BoutRecord& b = pet->mBouts;
    int& action = pet->Perception().action;
    if (leaving) {
        pet->SetTarget(nullptr, -1);
        if (!IsOneOf(NextState(*pet), {eStateNipper, eStateNipToWrestle})) pet->CleanUpAfterNipping(false);
        return;
    }
    PetSprite* partner = Partner(*pet);
    if (entering) {
        NippingOpening(*pet, partner);
        b.started = true;
        action = pet->MapNipperMasterToSlave(partner);
        if (action != 0) {
            pet->PushUAction(action);
            pet->PushUAction(NipGreeting(*pet, partner));
        }
        b.actionCount = 0;
    }
    // An idle slave reacts when the partner raises nipFresh. In StateNipToWrestle the initiator
    // raises the same flag at its cue, which is what brings the slave into that state too.
    if (action == 1 && partner && partner->mBouts.nipFresh) {
        CutShort(*pet);
        if (PartnerState(*pet) == eStateNipToWrestle) {
            b.initiator = false;
            pet->NewState(eStateNipToWrestle);
            return;
        }
        action = pet->MapNipperMasterToSlave(partner);
        Push(*pet, action);
        pet->PushUAction(NipGreeting(*pet, partner));
        partner->mBouts.nipFresh = false;
    }
    const int partnerState = PartnerState(*pet);
    if (partnerState != eStateNipper && partnerState != eStateNipToWrestle) {
        pet->CleanUpAfterNipping(true);
        return;
    }
    int flags = 0;
    if (pet->PopScript(&flags) || !(flags & kStepStackRanOut)) return;
    if (NipBoutEnds(b.actionCount)) {
        pet->CleanUpAfterNipping(true);
        return;
    }
    action = pet->MapNipperMasterToSlave(partner);
    // The slave takes over by entering StateNipper, and the old nipper gives way on seeing it. The
    // swap is barred once the partner has begun the change to wrestling.
    if (platform::GamePercent() < 25 && IsPeerOf(*pet, partner) && action != 0 && partnerState != eStateNipToWrestle) {
        partner->DetachSprites(-1, 666);
        pet->NewState(eStateNipper);
        return;
    }
    if (action != 0) {
        pet->PushUAction(action);
        pet->PopScript(&flags);
    }
    ++b.actionCount;
}

void StateNipToWrestle::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    BoutRecord& b = pet->mBouts;
    if (leaving) {
        pet->GetFudger(kFudgerRotation).Reset();
        if (!IsOneOf(NextState(*pet), {eStateWrestler, eStateWrestlee})) pet->CleanUpAfterWrestling(false);
        return;
    }
    PetSprite* partner = Partner(*pet);
    const int partnerState = partner ? partner->GetCurrentState() : 0;
    if (entering) {
        b.wrestling = true;
        b.nipping = false;
        b.rotationStep = 0;
        // The initiator lowers nipFresh so that it can mark the moment of contact. Until then the
        // partner's starting point is kept, and a partner that strays too far from it ends the
        // attempt.
        if (b.initiator) {
            b.nipFresh = false;
            if (partner) {
                b.partnerPoint = pet->GetSpriteLocation1(partner);
                const XPoint hold = BallPoint(*partner, 16);
                pet->PushScriptElements(
                    {kScriptVerbBase + 4, Ball(*pet, 20), hold.x, hold.y, kScriptVerbBase + 99});
            }
            pet->PushUAction(264);
        } else {
            pet->PushUAction(265);
        }
    }
    int flags = 0;
    if (pet->PopScript(&flags)) return;
    const bool finished = flags & kStepStackRanOut;
    if (b.initiator) {
        // A partner that is gone has moved away for good.
        if (!b.nipFresh && (!partner || pet->ArePointsTooFarApart(pet->GetSpriteLocation1(partner), b.partnerPoint, 30))) {
            pet->CleanUpAfterWrestling(true);
            return;
        }
        if (pet->IsCued(2) && partner) {
            b.nipFresh = true;
            TurnNow(*partner, pet->GetSpriteRotation1(pet) - 128);
            HoldPartner(*pet, *partner);
        }
        if (finished) {
            // Setting started makes StateWrestler skip its first-entry hold, which was already
            // made at the cue.
            b.started = true;
            pet->NewState(eStateWrestler);
        }
        return;
    }
    if (partnerState == eStateWrestler) {
        CutShort(*pet);
        pet->NewState(eStateWrestlee);
    } else if (finished) {
        b.started = true;
        pet->NewState(eStateWrestlee);
    }
}
