/*
 * Scores a pet's feelings towards sprites and goals from 0 to 100, adding what it has learned, a
 * signed number from the association matrix, to how well its inherited attitudes match. The
 * attitudes and the matrix belong to the pet's KoviInfo and are looked up through the owner on
 * every call; the state kept here is the owner and the timing of relaxation. Reinforcement writes
 * to the matrix, periodic relaxation works on it, and the scoring and choosing methods read it.
 * Without a record the scores are a neutral 50 and changes to attitudes or associations are
 * dropped.
 */
#include "Kovi/heredity/Personality.h"

#include "Engine/core/XMath.h"
#include "Kovi/heredity/BehaviorDescriptor.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/VrelSprite.h"

#include <algorithm>
#include <ctime>

namespace {

// The sum arrives in 64 bits so that adding two ints cannot overflow before the limits apply: 80 +
// 45 gives 100, 30 - 50 gives 0.
int Clamp100(int64_t v) { return int(std::clamp<int64_t>(v, 0, 100)); }

} // namespace

Personality::Personality() : lastRelax(XTimestamp::Now()) {}

// The relax period is fixed here, in seconds, from the temperament of the moment: a centre of 50
// gives 60. An owner with no record yet gets the neutral temperament, and a later change of
// temperament does not alter the period.
Personality::Personality(VrelSprite* owner) : lastRelax(XTimestamp::Now()), pet(owner)
{
    DataValue temperament;
    GetBehavioralAttitude(kTemperamentAttitude, temperament);
    relaxPeriod = AddClamped(temperament.Center(), 10);
}

// The owner is not carried over. The copy keeps the period, but its relax clock starts at the
// moment of copying.
Personality::Personality(const Personality& other) : lastRelax(XTimestamp::Now()), relaxPeriod(other.relaxPeriod) {}

// Null when there is no owner or the owner is not a PetSprite, so callers must test the result.
PetSprite* Personality::GetPet() const { return dynamic_cast<PetSprite*>(pet.get()); }

// The matrix is borrowed from the record. KoviInfo::TakeFrom puts another one in its place, so
// fetch it for each use and do not keep the pointer.
AssociationMatrix* Personality::GetMatrix() const
{
    const PetSprite* owner = GetPet();
    const KoviInfo* record = owner ? owner->GetKoviInfo() : nullptr;
    return record ? record->associations.get() : nullptr;
}

SpriteDescriptor* Personality::GetSpriteAttitudes() const
{
    const PetSprite* owner = GetPet();
    const KoviInfo* record = owner ? owner->GetKoviInfo() : nullptr;
    return record ? record->spriteAttitudes.get() : nullptr;
}

GoalDescriptor* Personality::GetGoalAttitudes() const
{
    const PetSprite* owner = GetPet();
    const KoviInfo* record = owner ? owner->GetKoviInfo() : nullptr;
    return record ? record->goalAttitudes.get() : nullptr;
}

bool Personality::IsNoSprite(const VrelSprite* sprite) { return !sprite || sprite == Get_EmptySprite(); }

SpriteIdentifier Personality::IdentifierOf(const VrelSprite* sprite) { return SpriteIdentifier::Of(sprite); }

SpriteDescriptor Personality::DescribeSprite(const VrelSprite& sprite)
{
    int32_t adjectives[SpriteDescriptor::kAdjectives];
    for (int i = 0; i < SpriteDescriptor::kAdjectives; ++i) adjectives[i] = sprite.GetAdjValue(EAdj(i));
    return SpriteDescriptor(adjectives);
}

int Personality::GetAttitudeTowardsSprite(VrelSprite* sprite) const
{
    XTimestamp ts;
    return GetAttitudeTowardsSprite(sprite, ts);
}

int Personality::GetAttitudeTowardsSprite(VrelSprite* sprite, XTimestamp& ts) const
{
    // Cleared first, so the caller gets time 0 when no association is looked up.
    ts = XTimestamp(0);
    if (IsNoSprite(sprite)) return 50;
    int base = 50;
    const SpriteDescriptor* attitudes = GetSpriteAttitudes();
    // Inherited attitudes count only for sprites that are not pets; another pet starts at 50 and
    // is judged by experience alone. A toy of similarity 70 with a learned -30 scores 40.
    if (!sprite->GetIsKovi() && attitudes) base = attitudes->Similarity(DescribeSprite(*sprite));
    const AssociationMatrix* matrix = GetMatrix();
    const int learned = matrix ? matrix->GetAssociation(IdentifierOf(sprite), ts) : 0;
    return Clamp100(int64_t(base) + learned);
}

int Personality::GetAttitudeTowardsGoal(const GoalToken& token) const
{
    XTimestamp ts;
    return GetAttitudeTowardsGoal(token, ts);
}

int Personality::GetAttitudeTowardsGoal(const GoalToken& token, XTimestamp& ts) const
{
    ts = XTimestamp(0);
    // A goal request describes no goal traits: every value matches anything, so this is the neutral 50.
    const GoalDescriptor* attitudes = GetGoalAttitudes();
    const int inherited = attitudes ? attitudes->Similarity(GoalDescriptor()) : 50;
    const AssociationMatrix* matrix = GetMatrix();
    return CalcAttitudeTowardsGoal(inherited, matrix ? matrix->GetAssociation(token, ts) : 0);
}

int Personality::CalcAttitudeTowardsGoal(int a, int b) { return Clamp100(int64_t(a) + b); }

void Personality::GetBehavioralAttitude(int n, DataValue& out) const
{
    const GoalDescriptor* attitudes = GetGoalAttitudes();
    if (attitudes && n >= 0 && n < attitudes->GetCount()) out = (*attitudes)[n];
    else out = DataValue(50, 0);
}

void Personality::GetSpriteAttitude(int n, DataValue& out) const
{
    const SpriteDescriptor* attitudes = GetSpriteAttitudes();
    if (attitudes && n >= 0 && n < attitudes->GetCount()) out = (*attitudes)[n];
    else out = DataValue(50, 0);
}

void Personality::SetSpriteAttitude(int n, const DataValue& v)
{
    SpriteDescriptor* attitudes = GetSpriteAttitudes();
    // An index out of range is ignored, where the getters answer 50 for it.
    if (attitudes && n >= 0 && n < attitudes->GetCount()) (*attitudes)[n] = v;
}

int Personality::MatchAttitude(const DataValue& v, int n) const
{
    DataValue own;
    GetBehavioralAttitude(n, own);
    return own.Overlap(v);
}

int Personality::MatchAttitude(const DataValue& v, VrelSprite* sprite) const
{
    return DataValue(GetAttitudeTowardsSprite(sprite), 0).Overlap(v);
}

// Fear needs both a low total and a bad experience. With a learned -30, an inherited 60 gives 30
// and the pet is afraid; an inherited 90 gives 60 and it is not.
bool Personality::IsAfraidOf(VrelSprite* sprite) const
{
    const AssociationMatrix* matrix = GetMatrix();
    XTimestamp ts;
    const int learned = matrix && !IsNoSprite(sprite) ? matrix->GetAssociation(IdentifierOf(sprite), ts) : 0;
    return GetAttitudeTowardsSprite(sprite) < 50 && learned < -25;
}

// The counterpart of IsAfraidOf: a learned 30 on an inherited 30 gives 60 and attracts, but a
// learned value of exactly 25 is not enough, however high the total.
bool Personality::IsAttractedTo(VrelSprite* sprite) const
{
    const AssociationMatrix* matrix = GetMatrix();
    XTimestamp ts;
    const int learned = matrix && !IsNoSprite(sprite) ? matrix->GetAssociation(IdentifierOf(sprite), ts) : 0;
    return GetAttitudeTowardsSprite(sprite) >= 51 && learned > 25;
}

bool Personality::DoIKnowOfSprite(VrelSprite* sprite) const
{
    const AssociationMatrix* matrix = GetMatrix();
    if (!matrix || IsNoSprite(sprite)) return false;
    const SpriteIdentifier id = IdentifierOf(sprite);
    // Pets are known one by one, by GUID; other sprites by class, so knowing one toy means knowing
    // all of its class.
    const bool isPet = sprite->GetIsKovi();
    for (const SpriteKey& key : matrix->spriteKeys)
        if (isPet ? key.id.guid == id.guid : key.id.classId == id.classId) return true;
    return false;
}

void Personality::LearnAboutSprite(VrelSprite* sprite)
{
    AssociationMatrix* matrix = GetMatrix();
    if (!matrix || IsNoSprite(sprite) || DoIKnowOfSprite(sprite)) return;
    // No goal and a strength of 0: the meeting itself adds neither liking nor dislike.
    matrix->ReinforceAssociation(IdentifierOf(sprite), AssociationMatrix::kNoGoalClassId, 0);
}

void Personality::ForgetAboutSprite(VrelSprite* other)
{
    if (!IsNoSprite(other)) ForgetAboutSprite(IdentifierOf(other));
}

void Personality::ForgetAboutSprite(const SpriteIdentifier& id)
{
    if (AssociationMatrix* matrix = GetMatrix()) matrix->DeleteSpriteKey(id);
}

int Personality::CalcReinforcementStrength(bool positive, bool weak) const
{
    int strength = 1;
    if (!weak) {
        DataValue temperament;
        GetBehavioralAttitude(kTemperamentAttitude, temperament);
        // Whole-number division gives steps from 1 to 5: a temperament of 0 to 24 gives 1, 60
        // gives 3, and only 100 gives 5. Weak reinforcement stays at 1.
        strength = std::clamp(temperament.Center(), 0, 100) / 25 + 1;
    }
    return positive ? strength : -strength;
}

void Personality::ReinforceAssociation(const GoalToken& token, bool positive, bool weak)
{
    AssociationMatrix* matrix = GetMatrix();
    if (!matrix) return;
    const VrelSprite* self = pet.get();
    auto forMatrix = [self](VrelSprite* sprite) -> VrelSprite* {
        if (IsNoSprite(sprite)) return nullptr;
        // The pet never learns about itself.
        if (self && sprite->GetSessionID() == self->GetSessionID()) return nullptr;
        return sprite;
    };
    const int16_t goal = GetGoalClassID(token.kind);
    const int delta = CalcReinforcementStrength(positive, weak);
    // A target that is absent or is the pet itself has become null, yet its identifier is still
    // passed on with the goal, so each call makes two reinforcements.
    matrix->ReinforceAssociation(IdentifierOf(forMatrix(token.target1)), goal, delta);
    matrix->ReinforceAssociation(IdentifierOf(forMatrix(token.target2)), goal, delta);
}

void Personality::RelaxAssociations()
{
    const XTimestamp now = XTimestamp::Now();
    // The elapsed time must exceed the period, so a period of 60 relaxes from second 61. A longer
    // gap still brings one relaxation, not several.
    if (int64_t(std::difftime(now.GetTime(), lastRelax.GetTime())) <= relaxPeriod) return;
    if (AssociationMatrix* matrix = GetMatrix()) matrix->RelaxAssociations();
    lastRelax = now;
}

VrelSprite* Personality::GetFavoriteSprite(int32_t type) const
{
    const AssociationMatrix* matrix = GetMatrix();
    if (!matrix) return nullptr;
    VrelSprite* best = nullptr;
    // With a strict comparison from 0, a sprite scoring 0 is not chosen, and on a tie the earlier
    // key wins.
    int bestScore = 0;
    for (const SpriteKey& key : matrix->spriteKeys) {
        VrelSprite* found = nullptr;
        // The first sprite of the key's class not marked for deletion stands for the class. The
        // cast narrows its class ID to the width used for the keys.
        for (VrelSprite* sprite : g_Oberon.GetAllSprites())
            if (sprite && !sprite->GetShouldIBeDeleted() && int16_t(sprite->GetClassID()) == key.id.classId) {
                found = sprite;
                break;
            }
        // Keys for pets end here too, as do classes with no sprite present.
        if (!found || found->GetIsKovi() || found->GetAdjValue(eAdjType) != type) continue;
        const int toyKind = found->GetAdjValue(eAdjToyz);
        if (toyKind == 5 || toyKind == 3) continue;
        const SpriteDescriptor* attitudes = GetSpriteAttitudes();
        const int similarity = attitudes ? attitudes->Similarity(DescribeSprite(*found)) : 50;
        XTimestamp ts;
        // The same sum as in GetAttitudeTowardsSprite: similarity 60 with a learned 20 scores 80
        // and beats an earlier 75.
        const int score = CalcAttitudeTowardsGoal(similarity, matrix->GetAssociation(IdentifierOf(found), ts));
        if (score > bestScore) {
            best = found;
            bestScore = score;
        }
    }
    return best;
}

bool Personality::GetAffinity(const XGUID& guid, AffinityDescriptor& out) const
{
    if (const AssociationMatrix* matrix = GetMatrix()) return matrix->GetAffinity(guid, out);
    // Reset, so the caller is not left with an earlier pet's values when there is no matrix.
    out = AffinityDescriptor();
    return false;
}

void Personality::SetAffinity(const XGUID& guid, const AffinityDescriptor& d)
{
    if (AssociationMatrix* matrix = GetMatrix()) matrix->SetAffinity(guid, d);
}

void Personality::SetTemporaryAffinity(const XGUID& guid, const AffinityDescriptor& d)
{
    if (AssociationMatrix* matrix = GetMatrix()) matrix->SetTemporaryAffinity(guid, d);
}

void Personality::ResetAffinity(const XGUID& guid, const AffinityDescriptor& d)
{
    if (AssociationMatrix* matrix = GetMatrix()) matrix->ResetAffinity(guid, d);
}
