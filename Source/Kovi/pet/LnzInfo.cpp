/*
 * Holds a pet's adult, young and working body descriptions together with its seed, clothing and
 * ancestor breeds. The three descriptions share one library list, which this class owns and which
 * is built from the ancestors' modules or from the pet's own. Load builds that list before it
 * reads any description. The stream methods keep the adult and young caches, the seed, the
 * clothing and the ancestors, in that order. Mate makes a child instead: it draws the looks from
 * both parents, lists the breeds they name as ancestors and rebuilds the library list from them.
 */
#include "Kovi/pet/LnzInfo.h"

#include "Engine/core/StreamReader.h"
#include "Engine/core/XApex.h"
#include "Engine/core/XMath.h"
#include "Engine/core/XStrings.h"
#include "Engine/files/xdownload.h"
#include "Engine/files/XLibraryList.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/heredity/Genome.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/XPhenotype.h"
#include "Kovi/heredity/XSex.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/DownloadInfo.h"
#include "Model/clothes/Clothing.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Matches a catalogue record by its number. Both sides are compared as unsigned 16-bit values, so
// a number held as -25536 matches 40000.
class MatchByID : public DownloadInfo::_Match {
public:
    explicit MatchByID(uint16_t id) : mID(id) {}
    bool IsEqual(LoadInfo const& info) const override { return uint16_t(info.id) == mID; }

private:
    uint16_t mID;
};

const LoadInfo* FindBreed(uint16_t id)
{
    // Cats are searched first; a dog is looked up only when no cat has the number.
    const LoadInfo* record = DownloadInfo::FindLoadInfo(kLoadTypeCat, MatchByID(id));
    return record ? record : DownloadInfo::FindLoadInfo(kLoadTypeDog, MatchByID(id));
}

// A breed of a parent's genome, its module held while the child is made.
struct MateBreed {
    uint16_t id = 0;
    std::string file;
    bool isDog = false;
    char tag[50] = {};
    std::unique_ptr<XLibraryListSmall> libs;
};

// A breed trait's allele holds the breed's class identifier (65535 and -1: none) and the seed of its body.
bool NamesBreed(const XPhenotype& phenotype, int trait, const Allele& allele)
{
    int min, max, def;
    return phenotype.GetInfo(trait, min, max, def) == 1 && allele.value >= 0 && allele.value < 65535;
}

// The tag comes from a module and becomes a folder and a file name: it must stay one plain name.
bool IsPlainName(std::string_view tag)
{
    return !tag.empty() && tag.find_first_of("\\/:") == std::string_view::npos &&
           tag.find("..") == std::string_view::npos;
}

MateBreed MakeBreed(uint16_t id)
{
    MateBreed breed;
    breed.id = id;
    const LoadInfo* record = FindBreed(id);
    if (!record) KoviRaiseNumber(kErrResourceNotFound, long(id));
    // The name may fill its field without an ending zero, so its length is bounded by the field.
    breed.file.assign(record->DName, strnlen(record->DName, sizeof record->DName));
    breed.isDog = record->loadType == kLoadTypeDog;
    HINSTANCE module = CShlGlobals::LoadAndCheckLibrary(breed.file.c_str(), false, -1, -1);
    if (!module) KoviRaiseText(kErrFileNotFound, breed.file.c_str());
    // The list stays with the breed, and so lives as long as Mate's vector of breeds, which covers
    // each use of it by the phenotype.
    breed.libs = std::make_unique<XLibraryListSmall>(module);
    if (!XDownload::s_GetResourceTag(module, breed.tag, sizeof breed.tag) || !IsPlainName(breed.tag))
        KoviRaiseText(kErrDataCorruption, breed.file.c_str());
    return breed;
}

// The looks traits that mutate now and then when pets breed.
bool CanMutate(int trait) { return (trait >= kTraitEyeColor && trait <= 17) || trait == 19 || trait == 20; }

void WriteSpec(StreamWriter& out, const ClothingSpec& spec)
{
    out.U32(uint32_t(spec.type));
    out.Bytes(spec.moduleName, sizeof spec.moduleName);
    out.Bytes(spec.fileName, sizeof spec.fileName);
}

// Entry `slot` of the clothing block. An item is named by its module and its file and stands at the index of its
// type; the stored type word only repeats that index, so it decides nothing: an entry with both names is the item
// of its slot whatever the word holds, and an entry without them is empty.
void ReadSpec(StreamReader& in, ClothingSpec& spec, int slot)
{
    in.I32();
    in.Bytes(spec.moduleName, sizeof spec.moduleName);
    in.Bytes(spec.fileName, sizeof spec.fileName);
    // Names from a file are always ended inside their fields.
    spec.moduleName[sizeof spec.moduleName - 1] = 0;
    spec.fileName[sizeof spec.fileName - 1] = 0;
    // Slot kClothNone never holds an item, even if both names are present.
    if (slot > kClothNone && spec.moduleName[0] && spec.fileName[0])
        spec.type = EClothType(slot);
    else
        spec.Clear();
}

} // namespace

LnzInfo::LnzInfo()
{
    // These descriptions are a pet's: flat clothing may repaint them.
    mWorking.mIsPet = mAdult.mIsPet = mYoung.mIsPet = true;
    mAncestors.SetCapacity(2);
}

LnzInfo::~LnzInfo() { delete mAncestorLibs; }

void LnzInfo::Init()
{
    // Only the descriptions and the library list are reset; ancestors, clothing and seed stay as
    // they are.
    delete mAncestorLibs;
    mAncestorLibs = nullptr;
    for (Zavev* z : {&mWorking, &mAdult, &mYoung}) z->SetDefaultsAndClear();
}

// Replaces the library list. With two or more ancestors, or without petLibs, each ancestor's
// module is loaded and joined into one list; a pet with a single ancestor and its own petLibs uses
// those instead. Missing modules are gathered first, so that one error names them all.
void LnzInfo::BuildAncestorLibraryList(const char* petName, const XLibraryList* petLibs)
{
    delete mAncestorLibs;
    mAncestorLibs = nullptr;
    XLibraryListLarge* list = nullptr;
    std::string missing;
    if (mAncestors.GetCount() >= 2 || !petLibs) {
        for (const Ancestor& a : mAncestors) {
            const LoadInfo* record = FindBreed(a.id);
            HINSTANCE module = record ? CShlGlobals::LoadAndCheckLibrary(record->DName, false, -1, -1) : nullptr;
            if (!module) {
                if (!missing.empty()) missing += ", ";
                // Two missing files give "first, second"; the loop goes on so the rest are checked
                // too.
                missing += a.file ? static_cast<const char*>(a.file) : "";
                continue;
            }
            XLibraryListSmall breedLibs(module, nullptr);
            if (!list)
                list = new XLibraryListLarge(&breedLibs, 3);
            else
                list->Append(&breedLibs);
        }
    }
    if (!missing.empty()) {
        // The list is not yet a member, so nothing else would free it when the error is raised;
        // mAncestorLibs stays null.
        delete list;
        XApex::SetParamString1(petName ? petName : "");
        if (missing.size() > 1023) missing.resize(1023);
        XApex::SetParamString2(missing.c_str());
        KoviRaise(kErrMissingAncestorBreed);
    }
    if (!list) list = new XLibraryListLarge(petLibs, 3);
    mAncestorLibs = list;
}

// Gives all three descriptions the library list, then reads the adult from the breed file. The
// young one is read only if the adult names a file for it, and with the adult's seed, so both ages
// come from the same number. The working description receives the list but is not read here.
void LnzInfo::Load(const char* petName, const XLibraryList* petLibs, const char* breedFile, XGlomzDataBase* frames,
                   uint32_t seed)
{
    BuildAncestorLibraryList(petName, petLibs);
    for (Zavev* z : {&mWorking, &mAdult, &mYoung}) z->SetLibraryList(mAncestorLibs);
    mAdult.LoadZavevFile(breedFile, frames, seed);
    char young[ZavevCache::kNameSize];
    if (mAdult.GetKittenLnzFileName(young, sizeof young)) mYoung.LoadZavevFile(young, frames, mAdult.GetRandSeed());
    // Taken from the adult after loading, not from the argument, so it is the seed the adult
    // really holds.
    mSeed = mAdult.GetRandSeed();
}

bool LnzInfo::LoadClothes()
{
    // A file that names nothing leaves the breed's own clothing as it is.
    if (std::none_of(std::begin(mClothes), std::end(mClothes), [](const ClothingSpec& s) { return s.HasSlot(); }))
        return true;
    Clothing clothing;
    // The species comes from the adult description, which must therefore be filled before the
    // clothes are loaded.
    const bool loaded = clothing.LoadFromSlotSpecs(mClothes, ESpecies(mAdult.mSpecies));
    mWorking.ReplaceClothing(clothing);
    return loaded;
}

void LnzInfo::StreamOut(std::ostream& out, int32_t version)
{
    // What the pet wears now is what its file keeps.
    if (mWorking.IsValid())
        if (const Clothing* clothing = mWorking.GetClothing(); clothing && clothing->GetNumFlat() + clothing->GetNumAdded() > 0)
            clothing->GetSlotSpecs(mClothes);
    mAdult.StreamOutCache(out);
    mYoung.StreamOutCache(out);
    StreamWriter writer(out);
    writer.U32(mSeed);
    // Any version but the current one has the older number of clothing entries; StreamIn makes the
    // same choice, and the two must agree or all that follows is read out of place.
    const int entries = version == kCurrentVersion ? kClothingEntries : kOldClothingEntries;
    for (int i = 0; i < entries; ++i) WriteSpec(writer, mClothes[i]);
    writer.U32(uint32_t(mAncestors.GetCount()));
    for (const Ancestor& a : mAncestors) {
        // Written as a signed word and turned back on reading: 40000 is stored as -25536 and
        // returns as 40000.
        writer.I16(int16_t(a.id));
        a.file.StreamOut(out);
    }
}

void LnzInfo::StreamIn(std::istream& in, int32_t version)
{
    mAdult.StreamInCache(in);
    mYoung.StreamInCache(in);
    if (!in) KoviRaise(kErrDataCorruption);
    // Read whole before anything is kept, so a damaged record leaves seed and clothing as they were.
    StreamReader reader(in);
    const uint32_t seed = reader.U32();
    const int entries = version == kCurrentVersion ? kClothingEntries : kOldClothingEntries;
    // Every slot is cleared first, so slots that an older file does not have end up empty.
    ClothingSpec clothes[kClothingEntries];
    for (ClothingSpec& spec : clothes) spec.Clear();
    for (int i = 0; i < entries; ++i) ReadSpec(reader, clothes[i], i);
    // Each ancestor is at least its number and an empty name.
    const int32_t count = reader.Count(kMaxAncestors, 2 + 4);
    tlvector<Ancestor> ancestors{count};
    for (int32_t i = 0; i < count; ++i) {
        Ancestor& a = ancestors.Append();
        a.id = uint16_t(reader.I16());
        a.file.StreamIn(in);
    }
    mSeed = seed;
    std::copy(std::begin(clothes), std::end(clothes), std::begin(mClothes));
    mAncestors = ancestors;
}

void LnzInfo::StreamIn(const LnzInfo& other)
{
    mAdult.StreamInCache(other.mAdult);
    mYoung.StreamInCache(other.mYoung);
    std::memcpy(mClothes, other.mClothes, sizeof mClothes);
    delete mAncestorLibs;
    // The destructor deletes the list, so each object needs a copy of its own rather than a shared
    // pointer.
    mAncestorLibs = other.mAncestorLibs ? other.mAncestorLibs->Clone() : nullptr;
    mAncestors = other.mAncestors;
}

// Makes this object the child of two pets. It loads the breeds the parents carry, draws the
// child's looks, turns them into a phenotype with its ancestors, and lets either parent's module
// do the breeding before falling back on DoLnzMate. Both parents need a record with a genome,
// otherwise it raises an error. same tells whether the parents are of one breed, and breedName
// receives the child's breed.
void LnzInfo::Mate(const PetSprite& first, const PetSprite& second, bool& same, char* breedName, size_t breedNameSize)
{
    // Emptied at once, so the caller reads an empty name if no ancestor gets listed.
    if (breedName && breedNameSize) breedName[0] = 0;
    const KoviInfo* firstInfo = first.GetKoviInfo();
    const KoviInfo* secondInfo = second.GetKoviInfo();
    if (!firstInfo || !secondInfo || !firstInfo->genome || !secondInfo->genome) KoviRaise(kErrUndefined);

    mSeed = uint32_t(rand2(1, 8192));

    mAncestors.Clear();
    delete mAncestorLibs;
    mAncestorLibs = nullptr;
    XPhenotype phenotype;
    std::vector<MateBreed> breeds;
    // The pointer goes into the vector and would not survive a push_back that moves it, so
    // pointers are kept only after the loop below has added the last breed.
    auto findBreed = [&](int32_t id) -> MateBreed* {
        for (MateBreed& b : breeds)
            if (b.id == id) return &b;
        return nullptr;
    };
    // Both chromosome sets of both parents are searched, so a breed carried only in the second set
    // must be present too, though the child draws from the first set alone.
    for (const KoviInfo* info : {firstInfo, secondInfo})
        for (int set = 0; set < 2; ++set) {
            const Chromosome& looks = info->genome->GetChromosome(set, Genome::kLooks);
            for (int trait = kTraitSize; trait < std::min<int>(kTraitCount, looks.GetCount()); ++trait)
                if (NamesBreed(phenotype, trait, looks[trait]) && !findBreed(looks[trait].value))
                    breeds.push_back(MakeBreed(uint16_t(looks[trait].value)));
        }

    // Breed traits draw first, in trait order, so a breed's choice never hangs on how the numbers mix.
    const Chromosome& a = firstInfo->genome->GetChromosome(0, Genome::kLooks);
    const Chromosome& b = secondInfo->genome->GetChromosome(0, Genome::kLooks);
    // The shorter chromosome sets the limit, so neither parent is read past its end.
    const int traits = std::min({int(kTraitCount), a.GetCount(), b.GetCount()});
    LooksChromosome child;
    int min, max, def;
    // One draw for each breed trait: 0 to 49 takes the first parent's allele, anything higher the
    // second's. The allele is taken whole, so the body seed stays with its breed.
    for (int trait = kTraitSize; trait < traits; ++trait)
        if (phenotype.GetInfo(trait, min, max, def) == 1) child[trait] = rand2(0, 99) < 50 ? a[trait] : b[trait];
    for (int trait = kTraitSize; trait < traits; ++trait) {
        if (phenotype.GetInfo(trait, min, max, def) == 1) continue;
        // About one time in ten a trait that can mutate swaps this value for a random one between
        // min and max before the mix. Traits that cannot mutate make no draw here.
        int32_t fromFirst = a[trait].value;
        // Either parent's allele would do: the mix picks between the two.
        if (CanMutate(trait) && rand2(0, 99) < 10) fromFirst = rand2(min, max);
        // The second field is a breed's body seed, which a numeric trait does not have, hence 0.
        child[trait] = Allele(phenotype.MixNumericAllele(trait, fromFirst, b[trait].value), 0);
    }

    // Runs parallel to the phenotype's ancestors: place n holds the breed of ancestor n.
    std::vector<const MateBreed*> breedOfAncestor;
    for (int trait = kTraitSize; trait < traits; ++trait) {
        const Allele& allele = child[trait];
        const MateBreed* breed = NamesBreed(phenotype, trait, allele) ? findBreed(allele.value) : nullptr;
        // Numeric traits, and breed traits that name no breed, pass their value on unchanged.
        if (!breed) {
            phenotype.SetTrait(trait, allele.value);
            continue;
        }
        // The tag serves as both folder and file name: a cat tagged Tansy gives
        // \KviFiles\Cat\Tansy\Tansy.lnz.
        const std::string path = std::string(breed->isDog ? "\\KviFiles\\Dog\\" : "\\KviFiles\\Cat\\") + breed->tag +
                                 "\\" + breed->tag + ".lnz";
        const int index = phenotype.AppendAncestor(path.c_str(), uint32_t(allele.spread), breed->libs.get());
        // An index equal to the size is a new ancestor; a smaller one has its breed noted already.
        // Answers of 0, 1, 0 add two breeds.
        if (index == int(breedOfAncestor.size())) breedOfAncestor.push_back(breed);
        // The phenotype holds the ancestor's index here, while the child's allele keeps the class
        // identifier.
        phenotype.SetTrait(trait, index);
    }
    const int primary = phenotype.CalculatePrimaryBreed();
    auto listBreed = [&](const MateBreed& breed) {
        // Ancestors are listed once per breed, so two bodies of one breed with different seeds
        // give a single entry.
        for (const Ancestor& known : mAncestors)
            if (known.id == breed.id) return;
        mAncestors.Append(Ancestor{breed.id, breed.file.c_str()});
    };
    // The primary breed must be listed first, because the child's breed name is taken from entry
    // 0.
    if (primary >= 0 && primary < int(breedOfAncestor.size())) listBreed(*breedOfAncestor[size_t(primary)]);
    // The lookup cannot fail: each breed the child has came from a parent's first set, which was
    // searched above.
    for (int trait = kTraitSize; trait < traits; ++trait)
        if (NamesBreed(phenotype, trait, child[trait])) listBreed(*findBreed(child[trait].value));
    if (breedName && breedNameSize && mAncestors.GetCount() > 0) {
        const char* file = mAncestors[0].file;
        SafeStringCopy(breedName, XSystem::basename(file ? file : "", '.'), breedNameSize);
    }

    // Both parents' modules see the phenotype before either may breed. The first to answer true
    // ends the matter: the other is not asked and DoLnzMate does not run.
    first.DoDownloadPreBreeding(*this, phenotype, second);
    second.DoDownloadPreBreeding(*this, phenotype, first);
    if (!first.DoDownloadBreeding(*this, phenotype, second) && !second.DoDownloadBreeding(*this, phenotype, first))
        DoLnzMate(mAdult, mYoung, phenotype, first.GetGlomz());

    same = firstInfo->sameBreed && secondInfo->sameBreed && first.GetClassID() == second.GetClassID();

    // Without petLibs the list is built from the ancestors' modules even when there is only one,
    // so this has to follow the listing above.
    BuildAncestorLibraryList(nullptr, nullptr);
}
