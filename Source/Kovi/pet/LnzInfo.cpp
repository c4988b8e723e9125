#include "Kovi/pet/LnzInfo.h"

#include "Engine/Clothing.h"
#include "Engine/XApex.h"
#include "Engine/XLibraryList.h"
#include "Engine/XPlatGlobals.h"
#include "Kovi/world/DownloadInfo.h"

#include <cstring>
#include <istream>
#include <ostream>
#include <string>

namespace {

class MatchByID : public DownloadInfo::_Match {
public:
    explicit MatchByID(uint16_t id) : mID(id) {}
    bool IsEqual(LoadInfo const& info) const override { return uint16_t(info.id) == mID; }

private:
    uint16_t mID;
};

void WriteU32(std::ostream& out, uint32_t v)
{
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.write(b, 4);
}

uint32_t ReadU32(std::istream& in)
{
    unsigned char b[4];
    if (!in.read(reinterpret_cast<char*>(b), 4)) KoviRaise(kErrDataCorruption);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void WriteSpec(std::ostream& out, const ClothingSpec& spec)
{
    WriteU32(out, uint32_t(spec.type));
    out.write(spec.moduleName, sizeof spec.moduleName);
    out.write(spec.fileName, sizeof spec.fileName);
}

void ReadSpec(std::istream& in, ClothingSpec& spec)
{
    spec.type = EClothType(int32_t(ReadU32(in)));
    if (!in.read(spec.moduleName, sizeof spec.moduleName) || !in.read(spec.fileName, sizeof spec.fileName))
        KoviRaise(kErrDataCorruption);
    // Names from a file are always ended inside their fields.
    spec.moduleName[sizeof spec.moduleName - 1] = 0;
    spec.fileName[sizeof spec.fileName - 1] = 0;
    if (!spec.HasSlot()) spec.Clear();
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
    delete mAncestorLibs;
    mAncestorLibs = nullptr;
    for (Zavev* z : {&mWorking, &mAdult, &mYoung}) z->SetDefaultsAndClear();
}

void LnzInfo::BuildAncestorLibraryList(const char* petName, const XLibraryList* petLibs)
{
    delete mAncestorLibs;
    mAncestorLibs = nullptr;
    XLibraryListLarge* list = nullptr;
    std::string missing;
    if (mAncestors.GetCount() >= 2 || !petLibs) {
        for (const Ancestor& a : mAncestors) {
            const LoadInfo* record = DownloadInfo::FindLoadInfo(kLoadTypeCat, MatchByID(a.id));
            if (!record) record = DownloadInfo::FindLoadInfo(kLoadTypeDog, MatchByID(a.id));
            HINSTANCE module = record ? CShlGlobals::LoadAndCheckLibrary(record->DName, false, -1, -1) : nullptr;
            if (!module) {
                if (!missing.empty()) missing += ", ";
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
        delete list;
        XApex::SetParamString1(petName ? petName : "");
        if (missing.size() > 1023) missing.resize(1023);
        XApex::SetParamString2(missing.c_str());
        KoviRaise(kErrMissingAncestorBreed);
    }
    if (!list) list = new XLibraryListLarge(petLibs, 3);
    mAncestorLibs = list;
}

void LnzInfo::Load(const char* petName, const XLibraryList* petLibs, const char* breedFile, XGlomzDataBase* frames,
                   uint32_t seed)
{
    BuildAncestorLibraryList(petName, petLibs);
    for (Zavev* z : {&mWorking, &mAdult, &mYoung}) z->SetLibraryList(mAncestorLibs);
    mAdult.LoadZavevFile(breedFile, frames, seed);
    char young[ZavevCache::kNameSize];
    if (mAdult.GetKittenLnzFileName(young, sizeof young)) mYoung.LoadZavevFile(young, frames, mAdult.GetRandSeed());
    mSeed = mAdult.GetRandSeed();
}

void LnzInfo::StreamOut(std::ostream& out)
{
    // What the pet wears now is what its file keeps.
    if (mWorking.IsValid())
        if (const Clothing* clothing = mWorking.GetClothing(); clothing && clothing->GetNumFlat() + clothing->GetNumAdded() > 0)
            clothing->GetSlotSpecs(mClothes);
    mAdult.StreamOutCache(out);
    mYoung.StreamOutCache(out);
    WriteU32(out, mSeed);
    for (const ClothingSpec& spec : mClothes) WriteSpec(out, spec);
    WriteU32(out, uint32_t(mAncestors.GetCount()));
    for (const Ancestor& a : mAncestors) {
        const char id[2] = {char(a.id), char(a.id >> 8)};
        out.write(id, 2);
        a.file.StreamOut(out);
    }
}

void LnzInfo::StreamIn(std::istream& in, int32_t version)
{
    mAdult.StreamInCache(in);
    mYoung.StreamInCache(in);
    if (!in) KoviRaise(kErrDataCorruption);
    mSeed = ReadU32(in);
    const int entries = version == kCurrentVersion ? kClothingEntries : kOldClothingEntries;
    for (ClothingSpec& spec : mClothes) spec.Clear();
    for (int i = 0; i < entries; ++i) ReadSpec(in, mClothes[i]);
    const uint32_t count = ReadU32(in);
    if (count > uint32_t(kMaxAncestors)) KoviRaiseNumber(kErrDataCorruption, long(count));
    tlvector<Ancestor> ancestors{static_cast<int>(count)};
    for (uint32_t i = 0; i < count; ++i) {
        unsigned char id[2];
        if (!in.read(reinterpret_cast<char*>(id), 2)) KoviRaise(kErrDataCorruption);
        Ancestor& a = ancestors.Append();
        a.id = uint16_t(id[0] | id[1] << 8);
        a.file.StreamIn(in);
    }
    mAncestors = ancestors;
}

void LnzInfo::StreamIn(const LnzInfo& other)
{
    mAdult.StreamInCache(other.mAdult);
    mYoung.StreamInCache(other.mYoung);
    std::memcpy(mClothes, other.mClothes, sizeof mClothes);
    delete mAncestorLibs;
    mAncestorLibs = other.mAncestorLibs ? other.mAncestorLibs->Clone() : nullptr;
    mAncestors = other.mAncestors;
}
