/*
 * Tries to mate two pets and holds both until the heart shown for them is over. On entering, a pet
 * tries PetSprite::Mate; if that succeeds, Conceive picks a point for each pet, starts the heart
 * and stores its number in both courtship records. Later frames move the pet to its point and
 * wait: the step succeeds once that heart is finished, and fails without a partner, without a
 * heart once both are in, or after too long a wait. The pets coordinate through their courtship
 * records, and either may write into the other's.
 */
#include "Kovi/behaviour/states/ConceiveStates.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/XBrain.h"
#include "Kovi/behaviour/states/LedgeStates.h"
#include "Kovi/behaviour/states/StatePet.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/Sprite_Hart.h"
#include "Platform/Clock.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

using namespace statestep;

namespace {

constexpr int kSettleFrame = 10;
// Closer than this to the bottom of the play area the heart would be cut off.
constexpr int kBottomMargin = 150;
constexpr int kAfterMating = 4;

PetSprite* PartnerOf(PetSprite& pet) { return dynamic_cast<PetSprite*>(pet.Perception().partner.get()); }

const char* FamilyName(const PetSprite& pet)
{
    // The load name stands in when the record, its ancestry or the ancestry's name is missing.
    const KoviInfo* record = pet.GetKoviInfo();
    const char* name = record && record->ancestry ? record->ancestry->name : nullptr;
    return name ? name : pet.GetLoadInfo().name;
}

void LowerEnergy(PetSprite& pet)
{
    // The count is checked before indexing, so a pet whose drives stop short of energy is left as
    // it is.
    if (tlvector<XBrain>* drives = pet.GetBiorhythms(); drives && drives->GetCount() > eBioEnergy)
        (*drives)[eBioEnergy].Decrement(20);
}

void Conceive(PetSprite& pet, PetSprite& partner)
{
    platform::Trace(platform::kTraceNote, "************************************");
    platform::Trace(platform::kTraceNote, "****  CONCEPTION HAPPENS HERE  *****");
    platform::Trace(platform::kTraceNote, "************************************");
    LowerEnergy(pet);
    LowerEnergy(partner);
    if (VrelSprite* cursor = VrelSprite::s_CursorSprite.get()) cursor->PlaySoundIndex(3, false, 100, 0, 0);
    const char* word = pet.GetIsRuvo() ? "puppy" : "kitten";

    const XPoint a = pet.GetSpriteLocation1(&pet), b = pet.GetSpriteLocation1(&partner);
    XPoint middle((a.x + b.x) / 2, (a.y + b.y) / 2);
    const int dx = rand2(-10, 10);
    const int dy = rand2(-10, 10);
    partner.mCourtship.target = XPoint(middle.x + dx, middle.y + dy);
    const CShlGlobals* g = Get_ShlGlobals();
    const XRect play = g ? g->mShlRect : XRect();
    // A low heart goes to mid-height: in an area from 0 to 600, a middle at 500 is past 450 and
    // becomes 300.
    if (g && middle.y > play.bottom - kBottomMargin) middle.y = (play.top + play.bottom) / 2;
    pet.mCourtship.target = middle;

    Sprite_Hart* heart = Get_g_Hart();
    if (!heart) return;
    const KoviInfo* record = pet.GetKoviInfo();
    // The female's family name comes first; a pet without a record counts as not female here.
    const bool herFirst = record && record->isFemale;
    const int showing = heart->Start(middle, herFirst ? FamilyName(pet) : FamilyName(partner),
                                     herFirst ? FamilyName(partner) : FamilyName(pet), word);
    pet.mCourtship.heart = partner.mCourtship.heart = showing;
}

} // namespace

void StateConceive::Execute(CharacterSprite& character, bool entering, bool leaving)
{
    PetSprite* pet = AsPet(character);
    if (!pet) return;
    CourtshipRecord& c = pet->mCourtship;
    PetSprite* partner = PartnerOf(*pet);
    if (entering) {
        c.frames = 0;
        c.enteredMs = platform::MillisecondClock();
        // The first of the pair to enter forgets older hearts on both sides; the second keeps what the first
        // started.
        if (!partner || partner->GetCurrentState() != eStateConceive) {
            c.heart = 0;
            if (partner) partner->mCourtship.heart = 0;
        }
        if (pet->Perception().action > 0) pet->PushUAction(pet->Perception().action);
        // Mating follows the clearing above, which would otherwise wipe the number Conceive has
        // just stored.
        if (partner && partner != pet && PetSprite::Mate(*pet, *partner)) Conceive(*pet, *partner);
        return;
    }
    if (leaving) {
        c.mating = true;
        pet->ResetStack(eResetHard, 5);
        pet->PushUAction(kAfterMating);
        return;
    }
    // Tested before the count goes up from 0, so this runs once, on the eleventh frame after
    // entering.
    if (c.frames == kSettleFrame) {
        c.mating = false;
        if (partner) partner->mCourtship.mating = false;
        pet->SetDrawPoint(c.target);
    }
    ++c.frames;
    if (!partner || partner == pet) {
        Fail(*pet);
        return;
    }
    Sprite_Hart* heart = Get_g_Hart();
    // A heart sprite that no longer exists counts as finished, so the pair is not left waiting for
    // it.
    if (c.heart != 0 && (!heart || heart->IsFinished(c.heart))) {
        Succeed(*pet);
        return;
    }
    // No heart of this pair once both are in: mating was refused on both sides.
    const bool bothIn = partner->GetCurrentState() == eStateConceive && partner->mCourtship.frames > 0;
    // A partner count above 0 means its entering call, and with it its own try at mating, is past;
    // until then this pet keeps waiting.
    if ((c.heart == 0 && bothIn) || platform::MillisecondClock() - c.enteredMs >= kMostWaitMs) Fail(*pet);
}
