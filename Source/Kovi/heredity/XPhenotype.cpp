/*
 * Stores a pet's looks as an array of trait values and translates them between stored index,
 * palette colour and body description. Ancestor traits hold an index into a reference-counted list
 * of loaded descriptions; number traits hold a value whose range comes from NumberRange, and
 * colour traits hold a table index that GetIntVal turns into a colour or code. Ancestors have to
 * be appended before the traits that name them are set, because the list's length is their range.
 * The size trait follows the primary ancestor's scale, so the methods that change the primary
 * finish by setting the size again.
 */
#include "Kovi/heredity/XPhenotype.h"

#include "Engine/core/XApex.h"
#include "Engine/core/XMath.h"
#include "Engine/core/XStrings.h"
#include "Engine/draw/XDrawPort.h"
#include "Model/clothes/Clothing.h"
#include "Model/clothes/XFurInfo.h"
#include "Model/description/Zavev.h"
#include "Platform/PathResolver.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

// A number trait's limits and default, both limits included. A max below min means that the trait
// has no range, and SetTrait then stores the value without clamping.
struct Range {
    int min, max, def;
};

// Palette colours of the eye colour indices, light ones first.
constexpr int32_t kEyeColors[XPhenotype::kNumEyeColors] = {
    75, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 244, 171, 172, 173, 174,
    175, 176, 177, 178, 6, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 130,
    131, 132, 133, 134, 135, 2, 136, 137, 138, 139, 203, 120, 121, 122, 123, 124,
    125, 126, 127, 128, 129, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 60,
    61, 62, 63, 64, 65, 66, 67, 68, 69, 50, 51, 52, 53, 54, 55, 56,
    57, 58, 59, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99,
};
// The split between light and dark eyes is a position in the table, so reordering the table moves
// it. This check stops the build if index 43 no longer holds colour 120.
static_assert(kEyeColors[XPhenotype::kDarkEyeIndex] == 120);

constexpr int32_t kEyelidColors[XPhenotype::kNumEyelidColors] = {18, 19,  25,  28,  29,  30,  35,  36,  39,
                                                                  59, 65, 91, 95, 99, 105, 109, 125, 244};

// The number traits' ranges, by trait.
Range NumberRange(int trait)
{
    // Colour traits are ranged by table index, not by colour: default eye index 46 is palette
    // colour 123 and default eyelid index 8 is colour 39. Traits 14 to 18 stand for fur areas 0 to
    // 4.
    switch (trait) {
    case kTraitSize: return {75, 160, 100};
    case kTraitEyeColor: return {0, XPhenotype::kNumEyeColors - 1, 46};
    case kTraitEyelidColor: return {0, XPhenotype::kNumEyelidColors - 1, 8};
    case 14:
    case 15:
    case 16:
    case 17:
    case 18: return {0, FurColorTable::kNumColors - 1, FurColor.GetDefaultIndex(trait - 14)};
    case kTraitMarkingFactor:
    case kTraitSpotFactor: return {0, 100, 100};
    case kTraitLegOffset: return {-20, 20, 0};
    case kTraitBodyOffset: return {-50, 30, 0};
    default: return {0, -32768, 0};
    }
}

// The entry of a colour table nearest to a palette colour: the first of equally near ones.
int NearestColor(const int32_t* table, int count, int color)
{
    // The table must have at least one entry. The strict comparison below keeps the first of equal
    // matches, and a distance of 0 ends the search early.
    int best = 0, bestDistance = XDrawPort::ColorDistance(table[0], color);
    for (int i = 1; i < count && bestDistance > 0; ++i) {
        const int d = XDrawPort::ColorDistance(table[i], color);
        if (d < bestDistance) best = i, bestDistance = d;
    }
    return best;
}

// The fur colour index of one colour area of a description.
int FurIndexOfArea(const Zavev& zavev, int area)
{
    const XFurInfo* fur = zavev.GetFurInfo();
    if (!fur) return FurColor.GetDefaultIndex(area);
    auto colorOf = [&](int a) {
        const int ball = fur->mAreas[a].colorBall;
        return ball >= 0 && ball < XSpeciesInfo::kMaxBalls ? zavev.mSavedColor[ball] : -1;
    };
    // The area's colour is that of its colour ball. When that ball is missing or has a negative
    // colour, another area of the same body lends its colour, and the default is used when none
    // has one.
    int color = colorOf(area);
    if (color < 0) {
        int present[XFurInfo::kNumAreas], count = 0;
        for (int a = 0; a < XFurInfo::kNumAreas; ++a)
            if (colorOf(a) >= 0) present[count++] = a;
        if (count == 0) return FurColor.GetDefaultIndex(area);
        // The last area takes the first colour; the others any one of them.
        color = colorOf(present[area == 4 ? 0 : rand2(0, count - 1)]);
    }
    // Colours 10 to 149 form fourteen ramps of ten shades. Colour 95 gives (95 - 10) / 10 = 8, and
    // code 8 is fur colour index 6; a colour outside the ramps gives the area's default.
    if (color < 10 || color > 149) return FurColor.GetDefaultIndex(area);
    return FurColor.GetIndex((color - 10) / 10);
}

bool SameName(const char* a, std::string_view b) { return platform::SameNameIgnoringCase(a ? a : "", b); }

} // namespace

const FurColorTable FurColor;

FurColorTable::FurColorTable() : mCodes{0, 1, 2, 3, 4, 5, 8, 9, 10, 11}, mAreaDefaults{0, 5, 2, 7, 1}
{
    // The last index found is carried forward to codes without a fur colour of their own: codes 6
    // and 7 get index 5 from code 5, and codes 12 and 13 get index 9 from code 11.
    int last = 0;
    for (int code = 0; code < kNumCodes; ++code) {
        for (int i = 0; i < kNumColors; ++i)
            if (mCodes[i] == code) last = i;
        mIndexOfCode[code] = last;
    }
}

int FurColorTable::GetCode(int index) const { return mCodes[std::clamp(index, 0, kNumColors - 1)]; }

int FurColorTable::GetIndex(int code) const { return mIndexOfCode[std::clamp(code, 0, kNumCodes - 1)]; }

int FurColorTable::GetDefaultIndex(int area) const { return mAreaDefaults[std::clamp(area, 0, 4)]; }

XPhenotype::AncestorList::~AncestorList()
{
    for (Zavev* z : ancestors) delete z;
}

XPhenotype::XPhenotype() { mAncestors = new AncestorList; }

XPhenotype::XPhenotype(const XPhenotype& other) { *this = other; }

XPhenotype& XPhenotype::operator=(const XPhenotype& other)
{
    if (this != &other) {
        std::memcpy(traits, other.traits, sizeof traits);
        spotSeed = other.spotSeed;
        // The list itself is shared, not copied. An ancestor appended or reloaded through one copy
        // is seen by the others, while the trait values stay separate.
        mAncestors = other.mAncestors.get();
    }
    return *this;
}

bool XPhenotype::IsAncestorTrait(int trait)
{
    return trait == kTraitPrimary || (trait >= kTraitEars && trait <= kTraitTongue) || trait == kTraitSpot1 ||
           trait == kTraitSpot2;
}

int XPhenotype::GetInfo(int trait, int& min, int& max, int& def) const
{
    if (IsAncestorTrait(trait)) {
        min = def = 0;
        // An empty list still gives the range 0 to 0, so that SetTrait stores 0 and does not treat
        // the trait as one without a range.
        max = std::max(0, mAncestors->GetCount() - 1);
        return 1;
    }
    GetStaticInfo(trait, min, max, def);
    return 0;
}

void XPhenotype::GetStaticInfo(int trait, int& min, int& max, int& def)
{
    const Range r = NumberRange(trait);
    min = r.min, max = r.max, def = r.def;
}

int XPhenotype::GetEyeColor(int index) { return kEyeColors[std::clamp(index, 0, kNumEyeColors - 1)]; }

int XPhenotype::GetEyelidColor(int index) { return kEyelidColors[std::clamp(index, 0, kNumEyelidColors - 1)]; }

int XPhenotype::GetIntVal(int trait) const
{
    if (trait < 0 || trait >= kTraitCount) return 0;
    const int value = traits[trait];
    if (trait == kTraitEyeColor) return GetEyeColor(value);
    if (trait == kTraitEyelidColor) return GetEyelidColor(value);
    if (trait >= 14 && trait <= 18) return FurColor.GetCode(value);
    return value;
}

void XPhenotype::SetTrait(int trait, int value)
{
    if (trait < 0 || trait >= kTraitCount) return;
    int min, max, def;
    GetInfo(trait, min, max, def);
    traits[trait] = max < min ? value : std::clamp(value, min, max);
}

int XPhenotype::MixNumericAllele(int trait, int a, int b) const
{
    // The coin is tossed before the switch, so it uses up a random number even for the blended
    // traits, which ignore its result. Moving it would change the sequence that later draws see.
    int result = rand2(0, 99) < 50 ? a : b;
    switch (trait) {
    case kTraitSize:
    case kTraitMarkingFactor:
    case kTraitSpotFactor:
    case kTraitLegOffset:
    case kTraitBodyOffset: return rand2(std::min(a, b), std::max(a, b));
    case kTraitEyeColor: {
        // Dark eyes win over light ones.
        if ((a >= kDarkEyeIndex) != (b >= kDarkEyeIndex)) result = a >= kDarkEyeIndex ? a : b;
        if (rand2(0, 99) < 20) {
            // The step runs from -5 to 5 and may carry an eye colour across the dark limit, as
            // from 44 to 39. Index 91 with a step of 4 gives 95 and is clamped to 92; a step that
            // would land exactly on 0 is not taken.
            const int d = rand2(0, 10) - 5;
            if (d != 0 && result + d != 0) result = std::clamp(result + d, 0, kNumEyeColors - 1);
        }
        return result;
    }
    default: return result;
    }
}

// Works the opposite way to GetIntVal: it reads a colour from the body and returns the index to
// store as a trait. Size is not read here and gives 0, like the ancestor traits.
int XPhenotype::GetTraitValueFromLnz(int trait, const Zavev& zavev)
{
    switch (trait) {
    case kTraitEyeColor: {
        const int iris = zavev.mEyes[2] >= 0 ? zavev.mEyes[2] : zavev.mEyes[3];
        const int color = iris >= 0 && iris < XSpeciesInfo::kMaxBalls ? zavev.mSavedColor[iris] : GetEyeColor(46);
        return NearestColor(kEyeColors, kNumEyeColors, color);
    }
    case kTraitEyelidColor: return NearestColor(kEyelidColors, kNumEyelidColors, zavev.mEyelidSavedColor);
    case 14:
    case 15:
    case 16:
    case 17:
    case 18: return FurIndexOfArea(zavev, trait - 14);
    case kTraitMarkingFactor:
    case kTraitSpotFactor: {
        const XFurInfo* fur = zavev.GetFurInfo();
        if (!fur) return NumberRange(trait).def;
        return trait == kTraitMarkingFactor ? fur->mMarkingFactor : fur->mSpotFactor;
    }
    case kTraitLegOffset: return int((int64_t(zavev.mLegExtension[0]) + zavev.mLegExtension[1]) / 2);
    case kTraitBodyOffset: return zavev.mBodyExtension;
    default: return 0;
    }
}

bool XPhenotype::IsMixable(const Zavev& zavev) { return zavev.mDefaultScales[0] > 0; }

Zavev* XPhenotype::LoadAncestor(const char* fileName, uint32_t randSeed, const XLibraryList* libs)
{
    auto ancestor = std::make_unique<Zavev>(libs);
    ancestor->LoadSexZavevFile(fileName, randSeed, nullptr);
    // Ancestors are mixed unclothed.
    if (Clothing* clothing = ancestor->GetClothing()) clothing->TakeOffAll();
    if (!IsMixable(*ancestor)) {
        platform::Trace(platform::kTraceWarning, "#### ERROR: lnz file %s: default scale %d cannot be mixed",
                        fileName ? fileName : "", int(ancestor->mDefaultScales[0]));
        KoviRaiseText(kErrDataCorruption, fileName ? fileName : "");
    }
    return ancestor.release();
}

int XPhenotype::AppendAncestor(const char* fileName, uint32_t randSeed, const XLibraryList* libs)
{
    const std::string_view name = fileName ? fileName : "";
    tlvector<Zavev*>& list = mAncestors->ancestors;
    for (int i = 0; i < list.GetCount(); ++i)
        if (list[i]->GetRandSeed() == randSeed && SameName(list[i]->GetFileName(), name)) return i;
    list.Append(LoadAncestor(fileName, randSeed, libs));
    return list.GetCount() - 1;
}

void XPhenotype::_Load(int index, const char* fileName, uint32_t randSeed, const XLibraryList* libs)
{
    tlvector<Zavev*>& list = mAncestors->ancestors;
    if (index < 0 || index >= list.GetCount()) return;
    // The new body is loaded before the old one is deleted, so a refused file leaves the list as
    // it was. References to the old description end here, also for phenotypes that share the list.
    Zavev* loaded = LoadAncestor(fileName, randSeed, libs);
    delete list[index];
    list[index] = loaded;
}

const Zavev* XPhenotype::GetPrimary() const
{
    const int primary = traits[kTraitPrimary];
    return primary >= 0 && primary < mAncestors->GetCount() ? &(*mAncestors)[primary] : nullptr;
}

int XPhenotype::CalculatePrimaryBreed()
{
    const AncestorList& list = *mAncestors;
    auto valid = [&](int index) { return index >= 0 && index < list.GetCount(); };
    // The head's ancestor is the starting choice and is replaced only by one strictly nearer in
    // scale, so a tie keeps the earlier part's. For size 100, a head ancestor of scale 120 is 20
    // away and loses to a body ancestor of scale 95.
    int best = traits[kTraitHead];
    for (int trait = kTraitEars; trait <= kTraitFur; ++trait) {
        const int candidate = traits[trait];
        if (candidate == best || !valid(candidate)) continue;
        if (!valid(best) || std::abs(list[candidate].mDefaultScales[0] - traits[kTraitSize]) <
                                 std::abs(list[best].mDefaultScales[0] - traits[kTraitSize]))
            best = candidate;
    }
    traits[kTraitPrimary] = valid(best) ? best : 0;
    return traits[kTraitPrimary];
}

// Traits are appended to both vectors without emptying them first. A trait whose index is outside
// the list counts among the others.
void XPhenotype::FindMyTraits(const char* fileName, std::vector<ETrait>& mine, std::vector<ETrait>& others) const
{
    const std::string_view name = fileName ? fileName : "";
    for (int trait = 1; trait < kTraitCount; ++trait) {
        if (!IsAncestorTrait(trait)) continue;
        const int index = traits[trait];
        const bool ours = index >= 0 && index < mAncestors->GetCount() && SameName((*mAncestors)[index].GetFileName(), name);
        (ours ? mine : others).push_back(ETrait(trait));
    }
}

void XPhenotype::SyncSizeToPrimary()
{
    if (const Zavev* primary = GetPrimary()) traits[kTraitSize] = primary->mDefaultScales[0];
}

void XPhenotype::ShuffleTraits()
{
    int min, max, def;
    for (int trait = 1; trait < kTraitCount; ++trait) {
        GetInfo(trait, min, max, def);
        traits[trait] = rand2(min, max);
    }
    SyncSizeToPrimary();
}

void XPhenotype::ShuffleTraits(int a, int b)
{
    int min, max, def;
    for (int trait = 1; trait < kTraitCount; ++trait) {
        if (GetInfo(trait, min, max, def) == 1)
            traits[trait] = rand2(0, 99) < 50 ? a : b;
        else
            traits[trait] = rand2(min, max);
    }
    SyncSizeToPrimary();
}

void XPhenotype::SetToDefault(int n)
{
    int min, max, def;
    for (int trait = 1; trait < kTraitCount; ++trait) {
        const bool ancestor = GetInfo(trait, min, max, def) == 1;
        // With n at 0 or above, number traits and the two spot traits keep their values, apart
        // from the size and the two offsets that are set below the loop.
        if (n >= 0) {
            if (ancestor && trait != kTraitSpot1 && trait != kTraitSpot2) traits[trait] = n;
        } else {
            traits[trait] = def;
        }
    }
    SyncSizeToPrimary();
    traits[kTraitLegOffset] = NumberRange(kTraitLegOffset).def;
    traits[kTraitBodyOffset] = NumberRange(kTraitBodyOffset).def;
}

// The ancestor list is not copied. It must hold the young bodies in the order of the adult's list,
// or the copied indices would name the wrong ones.
void XPhenotype::SyncKittenToAdult(const XPhenotype& adult)
{
    std::memcpy(traits, adult.traits, sizeof traits);
    spotSeed = adult.spotSeed;
    SyncSizeToPrimary();
}

int XPhenotype::RescaledSize(int adultSize, const XPhenotype& adult) const
{
    const Zavev* young = GetPrimary();
    const Zavev* grown = adult.GetPrimary();
    // Ancestors are refused at load without a positive scale; a list without its primary keeps the size.
    if (!young || !grown || grown->mDefaultScales[0] <= 0) return adultSize;
    // The size is scaled by young over grown: scales 60 and 120 turn an adult size of 100 into 50.
    // The products are formed in 64 bits and the result is cut to a whole number.
    return int(int64_t(young->mDefaultScales[0]) * adultSize * 100 / (int64_t(grown->mDefaultScales[0]) * 100));
}

void XPhenotype::CreateKittenFromAdult(const XPhenotype& adult)
{
    std::memcpy(traits, adult.traits, sizeof traits);
    spotSeed = adult.spotSeed;
    // A new list leaves the adult's untouched, and filling it in the same order keeps the copied
    // trait indices valid. The adult must be another object, since this replaces the list before
    // the adult's is read.
    mAncestors = new AncestorList;
    const AncestorList& grown = adult.GetAncestorList();
    for (int i = 0; i < grown.GetCount(); ++i) {
        const Zavev& a = grown[i];
        char file[ZavevCache::kNameSize];
        // A body without a young form stands for its own young.
        if (!a.GetKittenLnzFileName(file, sizeof file)) SafeStringCopy(file, a.GetFileName(), sizeof file);
        mAncestors->ancestors.Append(LoadAncestor(file, a.GetRandSeed(), a.GetLibraryList()));
    }
    // This has to follow the loop, because RescaledSize finds the young primary in the list just
    // filled.
    traits[kTraitSize] = RescaledSize(adult.traits[kTraitSize], adult);
}

int XPhenotype::AdjustKittenSizeTrait(int trait, int value, const XPhenotype& adult) const
{
    return trait == kTraitSize ? RescaledSize(value, adult) : value;
}
