/*
 * Finds food for the pet, decides whether it will accept a given food, and applies the effects of
 * eating it. FindSomethingToEat goes by the food's adjectives and the pet's fullness alone; taste
 * is judged separately in MeetFoodFinickinessRequirement, and neither calls the other.
 * IngestSprite applies the bodily effects through PetJustAteSomething first, then pushes the
 * events and checks for a favourite flavour. The methods meet in the fullness biorhythm: eating
 * raises it, while the search and the taste test read it.
 */
#include "Engine/core/XTimestamp.h"
#include "Kovi/behaviour/engine/XBrain.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"

namespace {

constexpr int kFlavorCatnip = 6;
constexpr int kFlavorWater = 14;
constexpr int kToyzBowl = 5;

// A missing or too short biorhythm list makes this do nothing, so callers need not check.
void Increment(PetSprite& pet, PetBiorhythm which, int by)
{
    if (tlvector<XBrain>* drives = pet.GetBiorhythms(); drives && which < drives->GetCount())
        (*drives)[which].Increment(by);
}

DataValue Attitude(const PetSprite& pet, int n)
{
    DataValue value;
    if (Personality* personality = pet.GetPersonality()) personality->GetSpriteAttitude(n, value);
    return value;
}

// The food lies on something big and soft (a cushion, a bed), away from its side edges.
bool LiesOnSomethingSoft(PetSprite& pet, VrelSprite* food)
{
    Area* area = g_Oberon.GetCurrentArea();
    if (!area) return false;
    AdjMatch soft;
    soft.Append(eAdjSize, eTestAtLeast, 75);
    soft.Append(eAdjSoft, eTestAtLeast, 75);
    tlvector<VrelSprite*> found;
    area->GetHostList(found, soft, kHostAll);
    const XPoint at = pet.GetSpriteLocation1(food);
    for (VrelSprite* s : found) {
        if (!s || s == food) continue;
        const XRect r = s->GetDrawRect();
        // Only the sides have a margin: with left 100 and right 200, x must lie from 120 to 179.
        // Something 40 wide or less can never match.
        if (at.x >= r.left + 20 && at.x < r.right - 20 && at.y >= r.top && at.y < r.bottom) return true;
    }
    return false;
}

} // namespace

void PetSprite::IngestSprite(VrelSprite* food)
{
    if (!food) return;
    PetJustAteSomething(food);
    VrelSprite* empty = Get_EmptySprite();
    // A strength of exactly 100 adds the applied event ahead of the ingested one; a weaker dose
    // gives only the latter.
    if (food->GetAdjValue(eAdjMedicine) == 100 || food->GetAdjValue(eAdjAphrodisiac) == 100)
        PushEvent(eEventApplied, food, empty);
    PushEvent(eEventIngested, food, empty);
    // Favourite flavours by the state of the pet's attitude 37.
    static constexpr int kFavourites[][2] = {{0, 3}, {1, 4}, {2, 5}, {3, 6}, {7, 7}};
    const int flavour = food->GetAdjValue(eAdjFlavor);
    // The state is picked once, before the loop, so that every row is tested against the same
    // pick. Flavour 2 is a favourite only in state 5, and a food that matches no row leaves the
    // flag as it was.
    const int state = Attitude(*this, 37).PickState();
    for (const auto& row : kFavourites)
        if (row[0] == flavour && row[1] == state) mEating.favouriteFood = true;
}

void PetSprite::PetJustAteSomething(VrelSprite* food)
{
    if (!food) return;
    const int aphrodisiac = food->GetAdjValue(eAdjAphrodisiac);
    if (GetIsAtBreedableAge() && aphrodisiac > 0) {
        // The boost stops once the biorhythm has reached 50, but the sound plays either way.
        if (GetPetBiorhythm2(this, eBioHorniness) < 50) Increment(*this, eBioHorniness, aphrodisiac);
        MapAndPlayPetSound(1);
    }
    if (food->GetAdjValue(eAdjFlavor) == kFlavorCatnip) {
        Increment(*this, eBioCatnipped, 10);
        mPerception.lastEaten = food;
        // Catnip is no meal: leaving here skips fullness, fatness and the time of the last
        // feeding.
        return;
    }
    Increment(*this, eBioFullness, MapTraitToRange(eTraitMetabolism, 3, 6));
    const int fatty = food->GetAdjValue(eAdjFatty);
    const int divisor = MapTraitToRange(eTraitMetabolism, 50, 20);
    int gain = divisor > 0 ? fatty / divisor : 0;
    // Integer division would make lightly fatty food free of effect, so a quarter of such meals
    // add 1. With a fatty value of 40, a divisor of 50 gives 0 and this chance, while a divisor of
    // 20 gives a sure 2.
    if (fatty > 0 && gain == 0 && percentChance(25)) gain = 1;
    Increment(*this, eBioFatness, gain);
    if (KoviInfo* record = GetKoviInfo()) record->times[KoviInfoPOD::kLastFedTime] = int32_t(XTimestamp::Now().GetTime());
}

bool PetSprite::MeetFoodFinickinessRequirement(VrelSprite* food)
{
    if (!food || food == Get_EmptySprite()) return false;
    const int flavour = food->GetAdjValue(eAdjFlavor);
    const bool likes = Attitude(*this, 7).HasState(flavour);
    const bool refuseDogFood = flavour == 1 && food->GetAdjValue(eAdjToyz) == kToyzBowl &&
                               GetTraitValue2(this, eTraitDogginess) == 0 &&
                               (GetTraitValue2(this, eTraitIndependence) < 50 ||
                                GetTraitValue2(this, eTraitFinickiness) > 0);
    const bool refuseFlavour7 = flavour == 7 && (GetTraitValue2(this, eTraitIntelligence) > 90 ||
                                                 GetTraitValue2(this, eTraitLiveliness) > 80);
    // A liked flavour overrides both refusals. Hunger does not, because it is tested only further
    // down.
    if (!likes && (refuseDogFood || refuseFlavour7)) return false;
    if (flavour == kFlavorWater || flavour == kFlavorCatnip || likes) return true;
    const DataValue hunger = Attitude(*this, 40);
    hunger.Update();
    // At or below this centre the pet is hungry enough to take whatever was not refused above, and
    // the picky rules are not reached.
    if (GetPetBiorhythm2(this, eBioFullness) <= hunger.Center()) return true;
    // The picked state chooses one rule for a pet that is not hungry: refuse, accept only liquids,
    // accept only food lying on something soft, or accept only while catnipped. Other states
    // accept.
    switch (Attitude(*this, 39).PickState()) {
    case 1: return false;
    case 2: return food->GetAdjValue(eAdjLiquid) > 0;
    case 3: return LiesOnSomethingSoft(*this, food);
    case 4: return GetPetBiorhythm2(this, eBioCatnipped) > 0;
    default: return true;
    }
}

VrelSprite* PetSprite::FindSomethingToEat()
{
    // A hungry pet leaves catnip out of the search, since eating it adds nothing to fullness.
    const bool hungry = GetPetBiorhythm2(this, eBioFullness) < 50;
    VrelSprite* found =
        hungry ? MyGet1VrelByAdj(false, nullptr, eAdjEdible, eTestAtLeast, 50, eAdjFlavor, eTestNotEqual, kFlavorWater,
                                 eAdjFlavor, eTestNotEqual, kFlavorCatnip, -1)
               : MyGet1VrelByAdj(false, nullptr, eAdjEdible, eTestAtLeast, 50, eAdjFlavor, eTestNotEqual, kFlavorWater,
                                 -1);
    if (found) return found;
    // The second search runs only when the first found nothing. It passes true as the first
    // argument and also rules out eAdjToyz 33. The tests are triples of adjective, comparison and
    // value, closed by -1.
    return hungry ? MyGet1VrelByAdj(true, nullptr, eAdjEdible, eTestAtLeast, 50, eAdjFlavor, eTestNotEqual,
                                    kFlavorWater, eAdjFlavor, eTestNotEqual, kFlavorCatnip, eAdjToyz, eTestNotEqual,
                                    33, -1)
                  : MyGet1VrelByAdj(true, nullptr, eAdjEdible, eTestAtLeast, 50, eAdjFlavor, eTestNotEqual,
                                    kFlavorWater, eAdjToyz, eTestNotEqual, 33, -1);
}
