// How a pet stands towards a sprite: its attitude and, for another pet, the affinity it took at their first
// meeting; the favourite toy within reach, and the pet that is never afraid.
#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"

namespace {

using shellstate::ScreenSaverRunning;

// The personality's kind of sprite for toys.
constexpr int32_t kFavouriteToyKind = 6;

} // namespace

bool PetSprite::AmINeverAfraid() { return GetTraitValue2(this, eTraitConfidence) == 100; }

int PetSprite::GetSpriteRelationship(VrelSprite* sprite, RelationshipType& known, bool quiet)
{
    Personality* personality = GetPersonality();
    const bool knows = personality && personality->DoIKnowOfSprite(sprite);
    known = knows ? 1 : 0;
    const bool saver = ScreenSaverRunning();
    if (knows && !saver) return personality->GetAttitudeTowardsSprite(sprite);
    // A more confident pet notices unfamiliar things less often.
    if (!quiet && sprite && !IsThisAPet(sprite) && !IsThisATrainableTreat(sprite) && !saver &&
        sprite->GetAdjValue(eAdjToyz) != 12 && percentChance(MapTraitToRange(eTraitConfidence, 50, 10)))
        PushEvent(eEventRelationshipMade, sprite, Get_EmptySprite());
    return 50;
}

PetSprite::SpriteRelationship PetSprite::ReadSpriteRelationship(VrelSprite* sprite, bool quiet)
{
    SpriteRelationship relationship;
    RelationshipType known = 0;
    relationship.attitude = GetSpriteRelationship(sprite, known, quiet);
    relationship.known = known != 0;
    auto* pet = IsThisAPet(sprite) ? dynamic_cast<PetSprite*>(sprite) : nullptr;
    if (relationship.known && pet && !ScreenSaverRunning()) {
        AffinityDescriptor affinity;
        if (Personality* personality = GetPersonality()) personality->GetAffinity(pet->GetLoadInfo().guid, affinity);
        relationship.affinityType = affinity.type;
        relationship.affinityModifier = affinity.modifier;
    }
    return relationship;
}

void PetSprite::SetFreshPetAffinity(PetSprite* other)
{
    if (!other) return;
    AffinityDescriptor affinity;
    if (other != this) {
        // Pets of one kind take to each other more readily than a cat and a dog.
        const int r = rand2(1, 16);
        const bool same = GetAdjValue(eAdjChrz) == other->GetAdjValue(eAdjChrz);
        if (same) affinity.type = r <= 8 ? 1 : r <= 13 ? 2 : 0;
        else affinity.type = r <= 6 ? 1 : r <= 9 ? 2 : 0;
    }
    Personality* personality = GetPersonality();
    if (!personality) return;
    personality->LearnAboutSprite(other);
    personality->SetAffinity(other->GetLoadInfo().guid, affinity);
}

VrelSprite* PetSprite::GetFavoriteToy()
{
    Personality* personality = GetPersonality();
    VrelSprite* favourite = personality ? personality->GetFavoriteSprite(kFavouriteToyKind) : nullptr;
    if (!favourite) return nullptr;
    tlvector<XTSmartPtr<VrelSprite>> toys;
    GetAllToys(true, nullptr, toys, true, false);
    for (const XTSmartPtr<VrelSprite>& toy : toys)
        if (toy.get() == favourite) return favourite;
    return nullptr;
}
