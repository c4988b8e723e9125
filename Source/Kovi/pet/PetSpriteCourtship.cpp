// Courtship: kinship, readiness, the pair's stage (their affinity towards each other) and the matchmaker number.
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/pet/RecordTimes.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Clock.h"

#include <algorithm>

namespace {

using recordtimes::kSecondsPerDay;
// Whole minutes are compared with "<=", so a decline goes through only from the 21st minute: 1259
// seconds give 20 and are refused, 1260 give 21 and pass.
constexpr int kDeclineMinutes = 20;
constexpr int kAffinityPositive = 2;
constexpr int kHomeRun = 4;

int64_t Now() { return platform::LocalTime().seconds; }

// Null for a null pet, a pet without a record or a record without ancestry, so callers test one
// pointer. The record keeps ownership of the tree.
const AncestryInfo* FamilyOf(const PetSprite* pet)
{
    const KoviInfo* record = pet ? pet->GetKoviInfo() : nullptr;
    return record ? record->ancestry.get() : nullptr;
}

// A pet that has had young: its litter is still counted, or its young are still kept with it.
bool HasHadYoung(const PetSprite& pet)
{
    const KoviInfo* record = pet.GetKoviInfo();
    return record && (record->litterCount != 0 || record->offspring[0]);
}

// Parent entries are separate copies in each young's tree: the same parent is the same identifier.
bool SameParent(const AncestryInfo* a, const AncestryInfo* b)
{
    // The validity test keeps two parents with unset identifiers from matching each other and
    // turning strangers into siblings.
    return a && b && a->guid.IsValid() && a->guid == b->guid;
}

uint8_t SexOf(const PetSprite& pet)
{
    const KoviInfo* record = pet.GetKoviInfo();
    return record ? record->isFemale : 0;
}

// The biorhythm list must reach past the age entry before the breedable age counts; a shorter list
// means not breedable.
bool Breedable(const PetSprite& pet)
{
    const KoviInfo* record = pet.GetKoviInfo();
    return record && record->biorhythms.GetCount() > KoviInfoPOD::kAge && pet.GetIsAtBreedableAge();
}

// Both pets store the pair's stage as a temporary affinity towards each other.
void StoreStage(PetSprite& a, PetSprite& b, const AffinityDescriptor& stage, bool reset)
{
    // Each side is written on its own: a pet without a personality is skipped while the other
    // still gets its entry.
    for (auto [self, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        Personality* personality = self->GetPersonality();
        if (!personality) continue;
        if (reset) personality->ResetAffinity(other->GetLoadInfo().guid, stage);
        else personality->SetTemporaryAffinity(other->GetLoadInfo().guid, stage);
    }
}

} // namespace

// The relation is read from the other pet's ancestry, not from this pet's list of young, so it
// holds only if that tree names a father. Null and the pet itself give false.
bool PetSprite::AmIYourFather(PetSprite* other)
{
    const AncestryInfo* family = other != this ? FamilyOf(other) : nullptr;
    return family && family->father && family->father->guid == GetLoadInfo().guid;
}

bool PetSprite::AmIYourMother(PetSprite* other)
{
    const AncestryInfo* family = other != this ? FamilyOf(other) : nullptr;
    return family && family->mother && family->mother->guid == GetLoadInfo().guid;
}

// One shared parent is enough, so half-siblings count. A pet is not its own sibling.
bool PetSprite::AmIYourSibling(PetSprite* other)
{
    const AncestryInfo* mine = FamilyOf(this);
    const AncestryInfo* theirs = other != this ? FamilyOf(other) : nullptr;
    if (!mine || !theirs) return false;
    return SameParent(mine->father, theirs->father) || SameParent(mine->mother, theirs->mother);
}

// Parenthood is asked in both directions because each parent test looks only at the ancestry of
// the pet passed in. Grandparents and remoter kin are not looked for.
bool PetSprite::AreWeIncestuous(PetSprite* other)
{
    if (!other) return false;
    return AmIYourSibling(other) || AmIYourFather(other) || AmIYourMother(other) || other->AmIYourFather(this) ||
           other->AmIYourMother(this);
}

// A dependent ID of -1 means no dependent. With a null partner only this pet's own side decides.
bool PetSprite::AreEitherOfUsParents(PetSprite* other)
{
    if (HasHadYoung(*this) || GetDependentID() != -1) return true;
    return other && (HasHadYoung(*other) || other->GetDependentID() != -1);
}

bool PetSprite::AmIFertile()
{
    const KoviInfo* record = GetKoviInfo();
    const int fertility = GetTraitValue2(this, eTraitFertility);
    if (!record || fertility <= 0 || record->isNeutered) return false;
    // The trait doubles as a limit on the second list of mate records: a fertility of 3 stays
    // fertile with 0 to 2 entries and stops at the third. From 100 upwards there is no limit.
    return fertility >= 100 || record->mateRecords[1].GetCount() < fertility;
}

// Loyalty is measured in days since the last entry of the first mate list. With a loyalty of 5, a
// mate of 4 days and 23 hours ago still binds (4 < 5), and one of 5 full days ago does not. From
// 100 it never lapses, and a last mate who is the other pet itself is no obstacle.
bool PetSprite::AmILoyalToSomeoneElse(PetSprite* other)
{
    const KoviInfo* record = GetKoviInfo();
    const int loyalty = GetTraitValue2(this, eTraitLoveLoyalty);
    if (!record || loyalty <= 0 || record->mateRecords[0].GetCount() == 0) return false;
    const KoviInfo::MateRecord& last = record->mateRecords[0][record->mateRecords[0].GetCount() - 1];
    if (other && last.guid == other->GetLoadInfo().guid) return false;
    if (loyalty >= 100) return true;
    return (Now() - int64_t(last.time)) / kSecondsPerDay < loyalty;
}

bool PetSprite::AreWeDestinedToBeInLove(PetSprite* other)
{
    const KoviInfo* mine = GetKoviInfo();
    const KoviInfo* theirs = other ? other->GetKoviInfo() : nullptr;
    if (!mine || !theirs) return false;
    const int destiny =
        std::max(GetTraitValue2(this, eTraitLoveDestiny), other->GetTraitValue2(other, eTraitLoveDestiny));
    // Matchmaker numbers are never negative; a damaged one must not give a negative digit.
    const int64_t a = std::max<int64_t>(0, mine->matchmakerId), b = std::max<int64_t>(0, theirs->matchmakerId);
    // The higher destiny trait of the two sets how many comparisons are tried, and one match is
    // enough. At 0 or below the loop does not run and the answer is false.
    for (int i = 0; i < destiny; ++i) {
        const int64_t divisor = i == 0 ? 1 : 10 * i;
        // Dividing the digit by 3 makes groups 0-2, 3-5, 6-8 and 9 alone, so 3 and 5 match while 5
        // and 6 do not.
        if ((a / divisor) % 10 / 3 == (b / divisor) % 10 / 3) return true;
    }
    return false;
}

int PetSprite::GetFreeLoveMode(PetSprite*)
{
    const CShlGlobals* g = Get_ShlGlobals();
    const int conceptions = g ? g->mNumberConceptions : 0;
    if (conceptions < 2) return true;
    if (conceptions > 3) return false;
    // Only 2 or 3 conceptions get here, which also proves that g is not null. Two need more than 5
    // full days since the first launch, three more than 10.
    const int64_t days = (Now() - int64_t(g->mTimeFirstLaunched)) / kSecondsPerDay;
    return days > int64_t(conceptions - 1) * 5;
}

int PetSprite::GetMyCompatibilityWithYou(PetSprite*) { return 100; }

// Either side at 24 or lower brings the result to 0, whatever the other says; ModifyCourtshipStage
// reads that 0 as incompatible.
int PetSprite::GetOurCombinedCompatibility(PetSprite* other)
{
    if (!other) return 0;
    const int a = GetMyCompatibilityWithYou(other), b = other->GetMyCompatibilityWithYou(this);
    return a > 24 && b > 24 ? (a + b) / 2 : 0;
}

// This is a random draw, so two calls in a row can disagree. One pet above 20 is enough to get a
// draw: 30 and 10 give a 40 percent chance, and a sum of 100 or more is certain.
bool PetSprite::MutualHorniness(PetSprite* other)
{
    if (!other) return false;
    const int a = GetPetBiorhythm2(this, eBioHorniness), b = GetPetBiorhythm2(other, eBioHorniness);
    if (a <= 20 && b <= 20) return false;
    return percentChance(std::min(a + b, 100));
}

// The result is the number of minutes between two advances, never below 1. A love mood of 50 and a
// compatibility of 100 give 30 - 5 - 10 = 15; a successful draw takes off another 15, and the 0 is
// raised to 1.
int PetSprite::GetCourtshipRate(PetSprite* other)
{
    if (!other) return 1;
    if (GetFreeLoveMode(other) || AreWeDestinedToBeInLove(other)) return 1;
    if (GetPetBiorhythm2(this, eBioHorniness) > 50 && GetPetBiorhythm2(other, eBioHorniness) > 50) return 1;
    const Area* area = g_Oberon.GetCurrentArea();
    int rate = 30 - (area ? area->GetLoveMood() / 10 : 0) - GetOurCombinedCompatibility(other) / 10;
    if (MutualHorniness(other)) rate -= 15;
    return std::max(rate, 1);
}

void PetSprite::ModifyCourtshipStage(PetSprite* other, bool advance)
{
    if (!other || other == this) return;
    RelationshipType known = 0, knownBack = 0;
    GetSpriteRelationship(other, known, false);
    other->GetSpriteRelationship(this, knownBack, false);
    Personality* personality = GetPersonality();
    // Both pets must already know each other, otherwise neither stage changes.
    if (!known || !knownBack || !personality) return;
    const XGUID& them = other->GetLoadInfo().guid;
    AffinityDescriptor rel;
    // A pair without a stored affinity gets a fresh one, which is then read back so that the steps
    // below start from it.
    if (!personality->GetAffinity(them, rel)) {
        SetFreshPetAffinity(other);
        personality->GetAffinity(them, rel);
    }
    const int64_t now = Now();

    if (!advance) {
        if ((now - mCourtship.lastDecline) / 60 <= kDeclineMinutes) return;
        // The time goes into both pets, so the wait holds whichever of them is asked next. It is
        // kept per pet, not per pair, so it also delays a decline with a third pet.
        mCourtship.lastDecline = other->mCourtship.lastDecline = now;
        AffinityDescriptor stage;
        stage.type = kAffinityPositive;
        bool held = true;
        // A decline goes one step down, from 3 to 2 and from 2 to 1. Parents land on 1 from other
        // stages, so they do not sink to 0, and a pair without young that is already at 0 has its
        // affinity reset instead.
        if (rel.modifier == 3) stage.modifier = 2;
        else if (rel.modifier == 2) stage.modifier = 1;
        else if (AreEitherOfUsParents(other)) stage.modifier = 1;
        else if (rel.modifier == 1) stage.modifier = 0;
        else held = false;
        StoreStage(*this, *other, stage, !held);
        return;
    }

    const bool sameKind = GetAdjValue(eAdjChrz) == other->GetAdjValue(eAdjChrz);
    const bool differentSex = SexOf(*this) != SexOf(*other);
    const bool breedable = Breedable(*this) && Breedable(*other);
    const bool loyal = AmILoyalToSomeoneElse(other) || other->AmILoyalToSomeoneElse(this);
    const bool fertile = AmIFertile() && other->AmIFertile();
    const bool destined = AreWeDestinedToBeInLove(other);
    const bool freeLove = GetFreeLoveMode(other) != 0;
    const bool compatible = GetOurCombinedCompatibility(other) > 0;
    // The draw is made once here and kept for the test below; GetCourtshipRate makes a draw of its
    // own.
    const bool horny = MutualHorniness(other);
    const bool parents = AreEitherOfUsParents(other);
    const bool incestuous = AreWeIncestuous(other);
    if (!sameKind || !differentSex || !breedable || loyal || !fertile || parents) return;
    // Beyond the fixed conditions above, one of three grounds is needed: destiny, compatibility
    // with a successful draw, or free love. Destiny and free love do not count between kin.
    if (!(destined && !incestuous) && !(compatible && horny) && !(freeLove && !incestuous)) return;
    // Here the full rate is enough: at a rate of 15, 899 seconds are refused and 900 pass.
    if ((now - mCourtship.lastAdvance) / 60 < GetCourtshipRate(other)) return;
    mCourtship.lastAdvance = other->mCourtship.lastAdvance = now;
    AffinityDescriptor stage;
    stage.type = kAffinityPositive;
    // An affinity of another type starts at stage 0; a positive one rises by one and stays at 4
    // once there.
    stage.modifier = rel.type != kAffinityPositive ? 0 : std::min(rel.modifier + 1, kHomeRun);
    StoreStage(*this, *other, stage, false);
    for (PetSprite* pet : {this, other}) {
        SetPetBiorhythm3(pet, eBioEnergy, 80);
        SetPetBiorhythm3(pet, eBioFullness, 80);
    }
}

// The stored number keeps its low six digits and each condition adds 1 to a decimal place of its
// own above them, so nothing carries. A stored 1234567 becomes 234567, and a breedable pet with
// eAdjChrz 1 gets 11234567. The largest result, 1111999999, still fits in 32 bits.
int32_t PetSprite::ComputeMatchmakerID()
{
    const KoviInfo* record = GetKoviInfo();
    if (!record) return 0;
    int32_t id = std::max(0, record->matchmakerId) % 1000000;
    if (GetAdjValue(eAdjChrz) == 1) id += 1000000;
    if (Breedable(*this)) id += 10000000;
    // Passing the pet itself as the partner makes a recent mate with any other identifier count.
    if (AmILoyalToSomeoneElse(this)) id += 100000000;
    if (AmIFertile() && !HasHadYoung(*this)) id += 1000000000;
    return id;
}
