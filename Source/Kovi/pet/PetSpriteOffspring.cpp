// Conception, birth and the mother's answer to her young.
#include "Engine/core/XApex.h"
#include "Engine/core/XStrings.h"
#include "Engine/files/CDataFile.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/files/xdownload.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/DirSpyTask.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Clock.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr uint32_t kMateCode = FourCharCode("MATE");
constexpr char kAdoptedFolder[] = "\\Adopted Kovi";
constexpr int kErrorTitle = 5500, kErrorText = 5513;

// What conception changes in one record, kept so that a failure puts it back whole.
struct LitterSnapshot {
    // The litter's objects are moved out, not copied, so the record holds none of them until
    // MakeLitter fills it or Restore gives them back. The vet history is copied instead, because
    // conception adds to it in place.
    explicit LitterSnapshot(KoviInfo& record)
        : record(record), litterCount(record.litterCount), conceptionTime(record.conceptionTime),
          litterFlag(record.litterFlag), genome(std::move(record.litterGenome)),
          ancestry(std::move(record.litterAncestry)),
          vetHistory(record.vetHistory ? std::make_unique<VeterinaryHistory>(*record.vetHistory) : nullptr)
    {
        for (int i = 0; i < KoviInfo::kMostYoung; ++i) lnz[i] = std::move(record.litterLnz[i]);
    }
    // To be called once at most, since it moves the kept objects back. Whatever a half-finished
    // litter left in the record is freed by these assignments.
    void Restore()
    {
        record.litterCount = litterCount;
        record.conceptionTime = conceptionTime;
        record.litterFlag = litterFlag;
        record.litterGenome = std::move(genome);
        record.litterAncestry = std::move(ancestry);
        for (int i = 0; i < KoviInfo::kMostYoung; ++i) record.litterLnz[i] = std::move(lnz[i]);
        if (vetHistory) *record.vetHistory = *vetHistory;
    }
    KoviInfo& record;
    int32_t litterCount, conceptionTime;
    uint8_t litterFlag;
    std::unique_ptr<Genome> genome;
    std::unique_ptr<AncestryInfo> ancestry;
    std::unique_ptr<LnzInfo> lnz[KoviInfo::kMostYoung];
    std::unique_ptr<VeterinaryHistory> vetHistory;
};

// A pet without a genome cannot mate, which also means MakeLitter may use both genomes without
// checking them.
bool MayMate(const PetSprite& pet)
{
    const KoviInfo* record = pet.GetKoviInfo();
    return record && record->genome && (pet.GetIsMauk() || pet.GetIsRuvo()) && !record->isNeutered &&
           pet.GetIsAtBreedableAge();
}

// The list holds plain pointers, so the chromosomes are deleted one by one before it is cleared.
void FreeGamete(tlvector<Chromosome*>& gamete)
{
    for (Chromosome* c : gamete) delete c;
    gamete.Clear();
}

// The litter in the mother's record; raises what making the body descriptions raises.
void MakeLitter(const PetSprite& mother, const PetSprite& father)
{
    KoviInfo& her = *mother.GetKoviInfo();
    const KoviInfo& him = *father.GetKoviInfo();
    tlvector<Chromosome*> fromFather, fromMother;
    him.genome->GetGamete(fromFather);
    her.genome->GetGamete(fromMother);
    her.litterGenome = std::make_unique<Genome>(fromMother, fromFather);
    FreeGamete(fromFather);
    FreeGamete(fromMother);

    // The game draw is the generator's number divided by four already.
    her.litterCount = 1 + int32_t(platform::GameDraw() % 4);
    her.litterFlag = mother.percentChance(50) ? 1 : 0;
    her.conceptionTime = int32_t(platform::LocalTime().seconds);
    bool same = false;
    // The same flag and buffer go to each Mate call, so the ancestry below gets what they hold
    // after the last young.
    char breed[256] = {};
    for (int i = 0; i < her.litterCount; ++i) {
        her.litterLnz[i] = std::make_unique<LnzInfo>();
        her.litterLnz[i]->Mate(mother, father, same, breed, sizeof breed);
    }
    auto ancestry = std::make_unique<AncestryInfo>(her.litterFlag != 0, same);
    ancestry->guid.Generate();
    ancestry->SetBreed(breed);
    // The parents' ancestries are cloned, so the litter's tree does not share objects with records
    // that live and die on their own. A parent without ancestry leaves its side unset.
    if (her.ancestry) ancestry->AdoptMother(AncestryInfo::CloneAncestry(*her.ancestry));
    if (him.ancestry) ancestry->AdoptFather(AncestryInfo::CloneAncestry(*him.ancestry));
    her.litterAncestry = std::move(ancestry);
}

bool NameListed(const std::string& name)
{
    // The name is a fixed array that may be filled to its end, so its length is bounded by the
    // array's size.
    for (const LoadInfo& info : KoviInfo::s_AdoptedPetLoadInfo)
        if (platform::SameNameIgnoringCase(std::string_view(info.name, strnlen(info.name, sizeof info.name)), name))
            return true;
    return false;
}

// Cats and dogs share one list of breeds.
const LoadInfo* FindBreed(const char* name)
{
    return name && *name ? DownloadInfo::FindLoadInfo(kLoadTypeCat, DownloadInfo::_MatchByName(name)) : nullptr;
}

// The pet whose item number is that one.
PetSprite* PetWithItemNumber(int16_t id)
{
    // -1 stands for no pet and must not be matched against the sprites.
    if (id == -1) return nullptr;
    for (VrelSprite* sprite : g_Oberon.GetAllSprites())
        if (auto* pet = dynamic_cast<PetSprite*>(sprite); pet && pet->GetSessionID() == id) return pet;
    return nullptr;
}

// An installed builder replaces the normal creation completely. Otherwise the download is built
// and, if it is no pet, deleted again, so the caller gets either a pet or null.
PetSprite* BuildBaby(const LoadInfo& entry)
{
    if (PetSprite::OffspringBuilder builder = PetSprite::GetOffspringBuilder()) return builder(entry);
    XDownload* built = XDownload::DLLNew(entry.loadType, entry.DName, entry.itemNumber);
    auto* pet = dynamic_cast<PetSprite*>(built);
    if (!pet) delete built;
    return pet;
}

} // namespace

// Conception either happens completely or leaves both records as they were. The two pets may come
// in either order; the mother is found by sex.
bool PetSprite::Mate(const PetSprite& a, PetSprite& b)
{
    if (&a == &b || a.GetAdjValue(eAdjChrz) != b.GetAdjValue(eAdjChrz) || !MayMate(a) || !MayMate(b)) return false;
    if (a.GetKoviInfo()->isFemale == b.GetKoviInfo()->isFemale) return false;
    const PetSprite& mother = a.GetKoviInfo()->isFemale ? a : b;
    const PetSprite& father = &mother == &a ? static_cast<const PetSprite&>(b) : a;
    KoviInfo& her = *mother.GetKoviInfo();
    KoviInfo& him = *father.GetKoviInfo();
    // A mother who already carries a litter or has a dependent cannot conceive, so an existing
    // pregnancy is never overwritten.
    if (her.litterGenome || mother.GetDependentID() != -1) return false;

    // Taken before anything is changed. The father needs one as well, because his vet history also
    // gets an entry.
    LitterSnapshot herBefore(her), himBefore(him);
    bool saved = false;
    try {
        MakeLitter(mother, father);
        for (KoviInfo* record : {&him, &her})
            if (record->vetHistory) {
                record->vetHistory->Record(kMateCode, 1, 60);
            }
        // The litter counts only once it is in the mother's file. SavePetToDisk also returns false
        // when saving is switched off or she is not in the adopted list, so there is no conception
        // then either.
        saved = mother.SavePetToDisk();
        if (!saved)
            platform::Trace(platform::kTraceWarning, "Mate: the file of \"%s\" could not be written; no litter",
                            mother.GetLoadInfo().name);
    } catch (ErrorType error) {
        // Both records are put back below; the user hears why nothing came of it.
        platform::Trace(platform::kTraceWarning, "Mate: the litter of \"%s\" could not be made (error %d)",
                        mother.GetLoadInfo().name, int(error));
        WarnErr::ErrorMessage(error, kErrorTitle, kErrorText);
        XApex::ClearError();
    }
    if (!saved) {
        herBefore.Restore();
        himBefore.Restore();
        return false;
    }
    if (CShlGlobals* g = Get_ShlGlobals()) {
        ++g->mNumberConceptions;
        g_DataFile.SetInstTLInt("Number Conceptions", g->mNumberConceptions);
    }
    return true;
}

// Bears one young of the stored litter: checks the slot, finds the breed and a free name, fills a
// record, builds the sprite, and only then enters the young in the mother's slot and the adopted
// lists. A failure before that point leaves the mother unchanged, so the birth can be tried again.
// An occupied slot is refused, so no young is born twice.
PetSprite* PetSprite::MakeOffspring(int index)
{
    KoviInfo* mother = GetKoviInfo();
    if (!mother || index < 0 || index >= KoviInfo::kMostYoung || index >= mother->litterCount ||
        !mother->litterGenome || !mother->litterAncestry || !mother->litterLnz[index] || mother->offspring[index]) {
        platform::Trace(platform::kTraceWarning, "MakeOffspring: \"%s\" has no young %d to bear",
                        GetLoadInfo().name, index);
        return nullptr;
    }
    const AncestryInfo& litter = *mother->litterAncestry;
    const LoadInfo* item = FindBreed(litter.breed);
    // The pregnancy stays: the litter is born once the breed is there again.
    if (!item) KoviRaiseText(kErrFileNotFound, litter.breed ? litter.breed : "");
    const platform::ResolvedPath folder = platform::ThePathResolver().ResolveForWriting(kAdoptedFolder, true);
    const std::filesystem::path file =
        folder.Ok() ? DirSpyTask::PetFilePath(folder.path, *item->name ? item->name : item->BName, NameListed, {}, true)
                    : std::filesystem::path();
    if (file.empty()) {
        platform::Trace(platform::kTraceWarning, "MakeOffspring: no free name for a young \"%s\"", item->BName);
        return nullptr;
    }
    // The young takes its name from the file name that was found free, so the two agree from the
    // start.
    const std::string name = file.stem().string();

    auto record = std::make_unique<KoviInfo>();
    record->genome = std::make_unique<Genome>(*mother->litterGenome);
    record->ancestry.reset(AncestryInfo::CloneAncestry(litter));
    // Each young is a pet of its own: the litter's identity is only where the young's are copied from.
    record->ancestry->guid.Generate();
    record->petNumber = KoviInfo::NewPetNumber();
    record->isFemale = percentChance(50) ? 1 : 0;
    record->lnzInfo.StreamIn(*mother->litterLnz[index]);
    record->lnzInfo.mSeed = mother->litterLnz[index]->mSeed;
    record->spriteAttitudes.reset(record->genome->CreateSpriteAttitudes());
    record->goalAttitudes.reset(record->genome->CreateBehaviorAttitudes());
    record->vetHistory = std::make_unique<VeterinaryHistory>();
    record->ancestry->SetName(name.c_str());
    const CShlGlobals* g = Get_ShlGlobals();
    const char* user = g ? g->mLastUserName : "";
    record->ancestry->SetAdopter(user);
    record->ownerName = std::make_unique<TextInfo>(user, -1);
    record->ancestry->secondValue = int32_t(platform::LocalTime().seconds);
    // The young lives in its mother's file until it grows up; it is never written on its own before.
    record->isDependent = 1;

    LoadInfo entry = *item;
    // The entry and the ancestry share one GUID, and GetMyAdoptedPetIndex finds a pet's place in
    // the lists by it.
    entry.guid = record->ancestry->guid;
    // Numbering starts at 3000 because SaveKoviInfo keeps only records with ids from 3000 to 3999.
    entry.id = GetNewSessionID(3000);
    SafeStringCopy(entry.name, name.c_str(), sizeof entry.name);

    PetSprite* baby = BuildBaby(entry);
    if (!baby) {
        platform::Trace(platform::kTraceWarning, "MakeOffspring: the breed \"%s\" made no pet", item->BName);
        return nullptr;
    }
    KoviInfo* kept = record.get();
    // The mother's slot owns the record; the list only names it.
    mother->offspring[index] = std::move(record);
    // Both lists must grow together: an index found in the first is used directly in the second.
    KoviInfo::s_AdoptedPetLoadInfo.Append(entry);
    KoviInfo::s_AdoptedPetKoviInfo.Append(XTSmartPtr<KoviInfo>(kept));

    baby->SetLoadInfo(entry);
    // The record has to be set before InitNewPetSprite, which fills the pet's current record and
    // returns at once if there is none.
    baby->SetKoviInfo(kept);
    baby->InitNewPetSprite(50);
    // InitNewPetSprite draws the sex again, so the ancestry's flag can only be copied after it.
    if (kept->ancestry) kept->ancestry->female = kept->isFemale != 0;
    baby->SetUpBreed(entry, false);
    KoviInfo::UpdatePetsStuff();
    baby->CreateHeadShot(kColorHighlight);
    return baby;
}

// The young asks its carer for attention by replacing all her goals with a single one that matches
// what it wants. Without a carer, or if she has no goal manager, nothing happens and the answer is
// false.
bool PetSprite::ILoveYouMom(PetGoalName goal)
{
    PetSprite* mother = PetWithItemNumber(GetCarerID());
    GoalManager* goals = mother && mother != this ? mother->GetGoalManager() : nullptr;
    if (!goals) return false;
    goals->DeleteAllGoalsBeyondIndex(-1, false);
    // She lets go of what is attached to her first, so that the new goal starts with nothing in
    // the way.
    mother->DetachSprites(-1, 666);
    VrelSprite* empty = Get_EmptySprite();
    switch (goal) {
    case eGoalCarryPet: goals->AddGoal(GoalToken(eGoalCarryPet, 99, this, empty, 0, 0, 0)); break;
    // Going through the pet door is also a carry goal, told apart from the plain one by its
    // numbers.
    case eGoalEnterPetDoor: goals->AddGoal(GoalToken(eGoalCarryPet, 100, this, empty, 0, 1, -1)); break;
    case eGoalFollowSprite: goals->AddGoal(GoalToken(eGoalFollowSprite, 99, this, empty, 0, 463, -1)); break;
    case eGoalPause: goals->AddGoal(GoalToken(eGoalPause, 99, empty, empty, 3, -1, -1)); break;
    // Any other wish simply brings the mother to her young.
    default: goals->AddGoal(GoalToken(eGoalGoToSprite, 99, this, empty, -1, -1, -1)); break;
    }
    return true;
}
