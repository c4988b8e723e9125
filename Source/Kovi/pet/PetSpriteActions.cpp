/*
 * Translates action, pose, body-ball and sound numbers shared by cats and dogs into the pet's own
 * species numbers through paired tables, with -1 meaning no counterpart, and pushes the results as
 * stored or layered actions. For the voice, MakeVocalSound picks a sound from emotion,
 * relationship and energy, MapAndPlayPetSound decides whether layer 0 may take it, MapPetSound
 * chooses an adult or young UAction, and PushLayeredUAction maps and pushes that. The drives live
 * in the pet's KoviInfo record; LoadPetBiorhythms sizes and seeds them, and GetBiorhythms yields
 * null while the list is too short. Age, read from those drives, also steers the voice and the
 * adult and child tests.
 */
#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/engine/XBrain.h"
#include "Kovi/heredity/AncestryInfo.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/EmotionManager.h"
#include "Kovi/pet/PetSprite.h"
#include "Platform/Clock.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <iterator>

// The species-neutral action layer, the voice, the drives and the family tests of a pet.

namespace {

constexpr int kNeutralCount = 29;
// Indexed by UNeutral and kept in step with kDogNeutrals, so a new position needs an entry at the
// same index in both. An entry of -1 marks a position the species lacks.
constexpr int32_t kCatNeutrals[kNeutralCount] = {-1,  130, 116, 116, 67,  146, -1,  -1,  148, 40,
                                                 40,  130, 24,  129, 122, 170, 172, 174, 175, 176,
                                                 177, 12,  61,  118, 1,   5,   -1,  163, 166};
constexpr int32_t kDogNeutrals[kNeutralCount] = {-1, 61, 47, 49, 25, 67, 105, 95, 74, 17, 18, 37, -1, 60, 57,
                                                 70, 0,  81, 82, 91, 92, 6,   53, 52, 125, 150, 66, -1, -1};
constexpr int kBallCount = 31;
// The species differ up to index 19 and agree from 20 on. Indices 22 and 30 both give 67, so a
// ball number cannot be turned back into a unique UBall.
constexpr int32_t kCatBalls[kBallCount] = {-1, 24, 36, 7,  49, 53, 22, 23, 34, 35, 37, 14, 15, 27,   28, 6,
                                           2,  3,  43, 55, 66, 65, 67, 68, 69, 70, 71, 72, 73, 1000, 67};
constexpr int32_t kDogBalls[kBallCount] = {-1, 52, 54, 51, 20, 45, 13, 37, 12, 36, 55, 8,  32, 14,   38, 50,
                                           48, 49, 57, 63, 66, 65, 67, 68, 69, 70, 71, 72, 73, 1000, 67};

// Sounds that cut short a voice still playing on layer 0.
constexpr PetSoundType kInterruptingSounds[] = {2, 17, 24, 30, 32};

// Only logs; the callers go on to return -1 themselves.
void TraceOutside(const char* what, int n)
{
    platform::Trace(platform::kTraceWarning | platform::kTraceBehaviour, "## WARNING: %s %d is outside the tables",
                    what, n);
}

} // namespace

void PetSprite::TraceUnmapped(int u) const
{
    platform::Trace(platform::kTraceWarning | platform::kTraceBehaviour,
                    "Un-mapped action couldn't be layered for %s: %d", GetLoadInfo().name, u);
}

// Position 2, for example, gives 116 for a cat and 47 for a dog. A -1 read from the table comes
// back without a trace, while an index out of range is traced first.
int PetSprite::MapFromUNeutral(UNeutral neutral)
{
    if (neutral < 0 || neutral >= kNeutralCount) {
        TraceOutside("neutral position", neutral);
        return -1;
    }
    return IsCat() ? kCatNeutrals[neutral] : kDogNeutrals[neutral];
}

void PetSprite::PushUAction(int u)
{
    int action = MapFromUAction(u);
    if (action == -1) {
        TraceUnmapped(u);
        // A stored action always gets something to play: an unmapped UAction becomes the alert
        // stand. PushLayeredUAction drops the request instead.
        action = IsCat() ? kCatUActionTable[eUActionStandAlert] : kDogUActionTable[eUActionStandAlert];
    }
    PushStoredAction(action, -1, false);
}

int PetSprite::MapFromUAction(int u)
{
    // Voice actions lie inside the UAction range but are looked up in the voice table, so this
    // test has to come before the plain table lookup.
    if (u >= kFirstVoiceUAction && u < kUActionCount) return MapFromExtraUAction(u);
    if (u < 0 || u >= kUActionCount) {
        TraceOutside("UAction", u);
        return -1;
    }
    return IsCat() ? kCatUActionTable[u] : kDogUActionTable[u];
}

// Valid numbers form two separate ranges: the built-in scripts from 0 up, and downloaded ones from
// kDownloadedActionBase up. With three downloaded scripts, base to base + 2 pass and base + 3
// fails.
bool PetSprite::IsValidSpeciesAction(int action) const
{
    const ScriptTables& tables = GetTables();
    return (action >= 0 && action < tables.GetTableSize()) ||
           (action >= kDownloadedActionBase && action - kDownloadedActionBase < tables.GetDownloadedCount());
}

// Does nothing for a pet that isn't a cat, so a caller can issue this and PushDogAction in a row
// and just the one for the pet's species takes effect. A number outside the script tables becomes
// the idle stand.
void PetSprite::PushCatAction(int action)
{
    if (GetAdjValue(eAdjChrz) != 0) return;
    PushStoredAction(IsValidSpeciesAction(action) ? action : kCatUActionTable[eUActionStandIdle], -1, false);
}

void PetSprite::PushDogAction(int action)
{
    if (GetAdjValue(eAdjChrz) != 1) return;
    PushStoredAction(IsValidSpeciesAction(action) ? action : kDogUActionTable[eUActionStandIdle], -1, false);
}

// Maps by the same rule as MapFromUAction without going through an override of it.
void PetSprite::PushLayeredUAction(int u, int value, int layer)
{
    int action = -1;
    if (u >= kFirstVoiceUAction && u < kUActionCount) action = MapFromExtraUAction(u);
    else if (u >= 0 && u < kUActionCount) action = IsCat() ? kCatUActionTable[u] : kDogUActionTable[u];
    // An unmapped layer is skipped after the trace, leaving the other layers as they are.
    if (action == -1) {
        TraceUnmapped(u);
        return;
    }
    PushLayeredAction(action, -1, value, layer, -1);
}

void PetSprite::PushCatLayeredAction(int action, int value, int layer)
{
    if (GetAdjValue(eAdjChrz) == 0) PushLayeredAction(action, -1, value, layer, -1);
}

void PetSprite::PushDogLayeredAction(int action, int value, int layer)
{
    if (GetAdjValue(eAdjChrz) == 1) PushLayeredAction(action, -1, value, layer, -1);
}

// Our breeds keep their voice beside their scripts; a breed module's pet class may map its own.
int PetSprite::MapFromExtraUAction(int u)
{
    // The table is loaded on the first voice lookup and then kept. The species picks the file at
    // that moment, so it must be settled before any voice action is mapped.
    if (!mVoiceTable) {
        mVoiceTable = std::make_unique<VoiceTable>();
        mVoiceTable->Load(IsCat() ? "\\KviFiles\\Cat\\CatVoice.txt" : "\\KviFiles\\Dog\\DogVoice.txt");
    }
    const int action = mVoiceTable->Map(u);
    if (action == -1) TraceOutside("voice action", u);
    return action;
}

bool PetSprite::IsThisADogLieDownNeutral(int neutral)
{
    return neutral == 8 || neutral == 25 || neutral == 89 || neutral == 90;
}

int PetSprite::MapFromUBall(UBall ball)
{
    if (ball < 0 || ball >= kBallCount) {
        TraceOutside("ball", ball);
        return -1;
    }
    return IsCat() ? kCatBalls[ball] : kDogBalls[ball];
}

int PetSprite::HandleCallbacks(CallbackType type, long value)
{
    if (type == eCallbackChance) return percentChance(int(value)) ? 1 : 0;
    // The coin is weighted by age and can differ from call to call while the voice is changing,
    // because CanISoundAdult draws at random. The value argument plays no part in it.
    if (type == eCallbackCoin) return CanISoundAdult() ? 1 : 0;
    return 0;
}

int PetSprite::MapPetSound(PetSoundType sound)
{
    // Each range of sounds runs in step with a range of voice actions, one for a grown-up voice, one for a young.
    struct Range {
        int first, last, adult, young;
    };
    // The ranges cover sounds 1 to 57 without a gap. Where adult and young are equal, the voice is
    // the same at any age.
    static constexpr Range kRanges[] = {{1, 1, 618, 618},     {2, 4, 620, 651},     {5, 5, 623, 623},
                                        {6, 10, 624, 654},    {11, 14, 629, 629},   {15, 32, 633, 659},
                                        {33, 53, 677, 698},   {54, 57, 719, 723}};
    for (const Range& r : kRanges)
        if (sound >= r.first && sound <= r.last)
            return (HandleCallbacks(eCallbackCoin, 0) ? r.adult : r.young) + sound - r.first;
    return eUActionNone;
}

// While layer 0 still has frames to play, a sound outside kInterruptingSounds is dropped, not
// queued. An interrupting one clears the layer first and then takes it over.
void PetSprite::MapAndPlayPetSound(PetSoundType sound)
{
    if (GetLayeredFramesRemaining(0) > 0) {
        if (std::find(std::begin(kInterruptingSounds), std::end(kInterruptingSounds), sound) ==
            std::end(kInterruptingSounds))
            return;
        ResetLayeredAction(0);
    }
    PushLayeredUAction(MapPetSound(sound), 1, 0);
}

// The tests below run in order of priority and the first match wins, so a frightened pet sounds
// afraid even if it is angry too. All but the first branch and the mild one also set the eyes to
// match.
void PetSprite::MakeVocalSound(VrelSprite* sprite)
{
    // A pet holding something at UBall 3, or carrying another pet, stays silent and keeps its eyes
    // as they are.
    if (GetSpriteAttachedToBall(MapFromUBall(UBall(3))) || GetPetIAmCarrying()) return;
    const int fear = GetEmotionValueTowardsSprite(6, sprite), happy = GetEmotionValueTowardsSprite(1, sprite),
              sad = GetEmotionValueTowardsSprite(2, sprite), jealous = GetEmotionValueTowardsSprite(8, sprite),
              anger = GetEmotionValueTowardsSprite(4, sprite);
    const int energy = GetPetBiorhythm2(this, eBioEnergy);

    // 50 falls between the limits tested below (under 25 and exactly 100), so with another pet or
    // no sprite at all the relationship does not sway the choice.
    int relation = 50;
    bool markA = false, markB = false, markC = false;
    if (auto* other = IsThisAPet(sprite) ? dynamic_cast<PetSprite*>(sprite) : nullptr) {
        // Affinity counts only between pets without an adult and child age gap; otherwise all
        // three marks stay false.
        if (!AmIAnAdultToYou(other) && !AmIAChildToYou(other)) {
            AffinityDescriptor affinity;
            GetPersonality()->GetAffinity(other->GetLoadInfo().guid, affinity);
            markA = affinity.type == 2;
            markB = affinity.type == 0 && affinity.modifier == 5;
            markC = affinity.type == 0 && affinity.modifier != 5;
        }
    } else if (sprite) {
        RelationshipType type = 0;
        relation = GetSpriteRelationship(sprite, type, false);
    }

    const int threshold = MapTraitToRange(eTraitLiveliness, 40, 20);
    const bool dog = GetAdjValue(eAdjChrz) == 1;
    PetSoundType sound = 0;
    if (GetTraitValue2(this, eTraitIntelligence) == 0 && GetTraitValue2(this, eTraitMetabolism) < 40 && AreWeAsleep()) {
        sound = dog ? PickFrom2(22, 46) : PickFrom2(22, 57);
    } else if (fear > 50 || markB) {
        EyesSad();
        // Energy below the threshold always sounds tired, and the next ten points do so half the
        // time. With a threshold of 30, energy 29 always matches, 35 matches in half the calls and
        // 40 never does.
        sound = dog ? PickFrom2(22, 46) : PickFrom2(22, 57);
    } else if (energy < threshold || (energy < threshold + 10 && percentChance(50))) {
        EyesTired();
        if (percentChance(10)) sound = 23;
        else sound = dog ? PickFrom3(3, 40, 42) : PickFrom3(28, 27, 31);
    } else if (sad > 50) {
        EyesSad();
        sound = dog ? PickFrom2(51, 46) : PickFrom2(22, 57);
    } else if (jealous > 50) {
        EyesMean();
        sound = dog ? PickFrom2(25, 7) : PickFrom3(25, 7, 54);
    } else if (anger <= 50 && !markC && relation >= 25) {
        if (happy <= 50 && !markA && relation != 100) {
            sound = PickFrom2(27, 28);
        } else {
            EyesNormal();
            sound = dog ? PickFrom2(27, 47) : PickFrom3(28, 27, 31);
        }
    } else {
        EyesMean();
        sound = dog ? PickFrom2(25, 48) : PickFrom3(25, 7, 54);
    }
    // None of the sounds chosen above is in kInterruptingSounds, so if a voice is still playing
    // the new one is dropped, although the eyes may already have changed.
    MapAndPlayPetSound(sound);
}

void PetSprite::SetPurring(PurrLevel level)
{
    if (GetAdjValue(eAdjChrz) == 1) return;
    // Only a change between zero and non-zero pushes a start or end action. Going from level 1 to
    // 2 just stores the new level.
    if (level != 0 && mPurrLevel == 0) PushLayeredUAction(eUActionPurrStart, 1, 0);
    else if (level == 0 && mPurrLevel != 0) PushLayeredUAction(eUActionPurrEnd, 1, 0);
    mPurrLevel = level;
}

// Drives and how they start: (type, centre, centering rate) by biorhythm.
void PetSprite::LoadPetBiorhythms()
{
    struct SetUp {
        BrainType type;
        int centre, rate;
    };
    static constexpr SetUp kSetUp[eBioCount] = {{eBrainDrifting, 0, 30}, {eBrainDrifting, 0, 30}, {eBrainFixed, 0, 0},
                                                {eBrainDrifting, 0, 5},  {eBrainDrifting, 0, 5},  {eBrainFixed, 0, 0},
                                                {eBrainDrifting, 10, 10}, {eBrainFixed, 0, 0},    {eBrainFixed, 0, 0}};
    mLastEventSlot = -1;
    KoviInfo* record = GetKoviInfo();
    if (!record) return;
    tlvector<XBrain>& drives = record->biorhythms;
    // The list is only ever grown, so a longer saved one keeps its extra entries.
    if (drives.GetCount() < eBioCount) drives.SetSize(eBioCount);
    for (int i = 0; i < eBioCount; ++i) {
        drives[i].InitBrain(kSetUp[i].type, i);
        if (kSetUp[i].type == eBrainDrifting) {
            drives[i].SetCenterVal(kSetUp[i].centre);
            drives[i].SetCenteringRate(kSetUp[i].rate);
        }
    }
    const CShlGlobals* shell = Get_ShlGlobals();
    const bool adoptionMode = shell && shell->mShlMode == eShlAdoption;
    // These pets get a fixed fatness, neglect and age and then fall through to the fresh values
    // below. Other pets keep those three drives as they stand.
    if (adoptionMode || AmIHostChar()) {
        drives[eBioFatness].SetVal(50);
        drives[eBioNeglect].SetVal(0);
        drives[eBioAge].SetVal(AmIHostChar() ? KoviInfo::GetAdultAge() : KoviInfo::GetJuvenileAge());
    } else if (!(shell && shell->mScreenSaverRunning) && record->headerFlag == 0) {
        // A pet saved a short while ago carries on where it was.
        const int64_t minutes = (platform::LocalTime().seconds - record->times[KoviInfoPOD::kLastSaved]) / 60;
        // Returning here skips the resets below. The division drops part minutes, so 30 minutes 59
        // seconds still counts as recent and 31 minutes does not. A running screen saver or a
        // non-zero headerFlag bypasses this check, and the drives are reset.
        if (minutes <= 30) return;
    }
    drives[eBioEnergy].SetVal(100);
    drives[eBioFullness].SetVal(50);
    // Sickness is drawn before fleas.
    const int sickChance = drives[eBioFatness].GetVal() > 24 ? 5 : 25;
    drives[eBioSickness].SetVal(percentChance(sickChance) ? rand2(50, 100) : 0);
    drives[eBioCatnipped].SetVal(0);
    // A pet of age 0 never starts with fleas.
    drives[eBioFleas].SetVal(percentChance(5) && drives[eBioAge].GetVal() >= 1 ? rand2(50, 100) : 0);
    drives[eBioHorniness].SetVal(0);
}

void PetSprite::PetGetsTiredAndHungry(int energy, int food)
{
    tlvector<XBrain>* drives = GetBiorhythms();
    if (!drives) return;
    // Energy and food are drawn separately, so a call may lower both, one or neither. Liveliness
    // sets the energy chance.
    if (percentChance(MapTraitToRange(eTraitLiveliness, 10, 5))) (*drives)[eBioEnergy].Decrement(energy);
    if (percentChance(food == 1 ? 10 : 15)) {
        (*drives)[eBioFullness].Decrement(food);
        // Fatness can drop only when fullness does: with food at 1 that is half of 10 percent, or
        // 5 percent of calls.
        if (percentChance(50)) (*drives)[eBioFatness].Decrement(food);
    }
}

// Sleep-walking is asleep; sleeping alone or together is asleep while the goal's first value says so.
bool PetSprite::AreWeAsleep() const
{
    const GoalToken* goal = mGoalManager ? mGoalManager->GetActiveGoalToken() : nullptr;
    if (!goal) return false;
    if (goal->kind == eGoalSleepWalk) return true;
    return (goal->kind == eGoalSleep || goal->kind == eGoalSleepTogether) && goal->parameters[0] == 1;
}

bool PetSprite::CanISoundAdult() const
{
    const int age = GetPetBiorhythm2(this, eBioAge), young = KoviInfo::GetJuvenileAge();
    const bool cat = GetAdjValue(eAdjChrz) == 0;
    // The voice changes over an age window: from juvenile age to 18 above it for cats, and from 18
    // to 30 above it for dogs. Below the window the voice is young, above it adult.
    const int low = cat ? young : young + 18, high = cat ? young + 18 : young + 30;
    if (age < low) return false;
    if (age > high) return true;
    // The chance grows evenly across the window. A dog at juvenile age + 24 gets 6 * 100 / 12 = 50
    // percent. A cat at + 9 also gets 50, but the second draw below lifts it to 75 overall.
    if (percentChance((age - low) * 100 / std::max(1, high - low))) return true;
    return cat && percentChance(50);
}

bool PetSprite::IsOffspringDue() const
{
    const KoviInfo* record = GetKoviInfo();
    // Whole days are compared, so offspring are due once two full days have passed; 47 hours gives
    // 1 and is not enough.
    return record && (platform::LocalTime().seconds - record->conceptionTime) / 86400 > 1;
}

bool PetSprite::AmIAnAdultToYou(VrelSprite* other) const
{
    // A test of age alone, not of family. Ages 31 to 49 count as neither adult nor young here, so
    // for such a pet this and AmIYoungerThanYou are both false.
    return GetPetBiorhythm2(this, eBioAge) >= 50 && GetPetBiorhythm2(other, eBioAge) <= 30;
}

bool PetSprite::AmIYoungerThanYou(VrelSprite* other) const
{
    return GetPetBiorhythm2(this, eBioAge) <= 30 && GetPetBiorhythm2(other, eBioAge) >= 50;
}

bool PetSprite::AmIAChildToYou(VrelSprite* other) const
{
    auto* pet = IsThisAPet(other) ? dynamic_cast<PetSprite*>(other) : nullptr;
    // Asks the adult question from the other side. The cast is there because that method takes a
    // non-const sprite.
    return pet && pet->AmIAnAdultToYou(const_cast<PetSprite*>(this));
}

namespace {

// The parent of the given sex in a record's family tree: the first entry for a set sex flag, else the second.
const XGUID* ParentOf(const PetSprite& child, bool first)
{
    // Any missing link, be it record, tree or parent, gives null. The pointer returned points into
    // the child's own tree and is not the caller's to free.
    const KoviInfo* record = child.GetKoviInfo();
    const AncestryInfo* family = record ? record->ancestry.get() : nullptr;
    const AncestryInfo* parent = family ? (first ? family->mother : family->father) : nullptr;
    return parent ? &parent->guid : nullptr;
}

const XGUID* OwnId(const PetSprite& pet)
{
    const KoviInfo* record = pet.GetKoviInfo();
    return record && record->ancestry ? &record->ancestry->guid : nullptr;
}

} // namespace

bool PetSprite::AmIYourChild(const PetSprite& other) const
{
    const KoviInfo* theirs = other.GetKoviInfo();
    // The other pet's sex selects which of this pet's parents to compare, so a female is matched
    // against the mother alone. If either id is missing the answer is false, so two unknown ids
    // never count as a match.
    const XGUID* parent = ParentOf(*this, theirs && theirs->isFemale);
    const XGUID* id = OwnId(other);
    return parent && id && *parent == *id;
}

// The mirror of AmIYourChild: a.AmIYourParent(b) gives the same answer as b.AmIYourChild(a).
bool PetSprite::AmIYourParent(const PetSprite& other) const
{
    const KoviInfo* mine = GetKoviInfo();
    const XGUID* parent = ParentOf(other, mine && mine->isFemale);
    const XGUID* id = OwnId(*this);
    return parent && id && *parent == *id;
}

tlvector<XBrain>* PetSprite::GetBiorhythms() const
{
    KoviInfo* record = GetKoviInfo();
    // Callers index the list by drive without further checks, so a list too short to hold all the
    // drives is reported as null.
    return record && record->biorhythms.GetCount() >= eBioCount ? &record->biorhythms : nullptr;
}

int PetSprite::GetEmotionValueTowardsSprite(int kind, VrelSprite* sprite) const
{
    // Without an emotion manager each emotion reads 0, below the limits of 50 in MakeVocalSound.
    return mEmotionManager ? mEmotionManager->GetEmotionValueTowardsSprite(kind, sprite) : 0;
}

// What the pet carries on that ball: its control sprite, when the pet is the one carrying it. A sprite the pet
// only stacks (a bowl it eats from) or one that carries the pet hangs on none of its balls.
VrelSprite* PetSprite::GetSpriteAttachedToBall(int ball) const
{
    // Rejecting negative balls first means an unmapped -1 from MapFromUBall can never match the
    // hold ball.
    if (ball < 0 || GetHoldBall() != ball || !mControlSprite || mShiftSprite.get() != mControlSprite.get())
        return nullptr;
    return dynamic_cast<VrelSprite*>(mControlSprite.get());
}
