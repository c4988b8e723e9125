#include "Kovi/heredity/XPhenotype.h"

#include "Engine/core/XMath.h"
#include "Model/description/Zavev.h"
#include "Platform/PathResolver.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

struct Range {
    int min, max, def;
};

// The number traits' ranges, by trait.
Range NumberRange(int trait)
{
    switch (trait) {
    case kTraitSize: return {75, 160, 100};
    case kTraitEyeColor: return {0, 92, 46};
    case kTraitEyelidColor: return {0, 17, 8};
    case 14: return {0, 9, 0};
    case 15: return {0, 9, 5};
    case 16: return {0, 9, 2};
    case 17: return {0, 9, 7};
    case 18: return {0, 9, 1};
    case kTraitMarkingFactor:
    case kTraitSpotFactor: return {0, 100, 100};
    case kTraitLegOffset: return {-20, 20, 0};
    case kTraitBodyOffset: return {-50, 30, 0};
    default: return {0, -32768, 0};
    }
}

bool IsAncestorTrait(int trait)
{
    return trait == kTraitPrimary || (trait >= kTraitEars && trait <= kTraitTongue) || trait == kTraitSpot1 ||
           trait == kTraitSpot2;
}

} // namespace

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
        mAncestors = other.mAncestors.get();
    }
    return *this;
}

int XPhenotype::GetInfo(int trait, int& min, int& max, int& def) const
{
    if (IsAncestorTrait(trait)) {
        min = def = 0;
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

void XPhenotype::SetTrait(int trait, int value)
{
    if (trait < 0 || trait >= kTraitCount) return;
    int min, max, def;
    GetInfo(trait, min, max, def);
    traits[trait] = max < min ? value : std::clamp(value, min, max);
}

// Until the phenotype's own mixing rules are built, a child takes either parent's value at even odds.
int XPhenotype::MixNumericAllele(int, int a, int b) const
{
    return rand2(0, 99) < 50 ? a : b;
}

int XPhenotype::AppendAncestor(const char* fileName, uint32_t randSeed, const XLibraryList* libs)
{
    const std::string_view name = fileName ? fileName : "";
    tlvector<Zavev*>& list = mAncestors->ancestors;
    for (int i = 0; i < list.GetCount(); ++i) {
        const char* known = list[i]->GetFileName();
        if (list[i]->GetRandSeed() == randSeed && platform::SameNameIgnoringCase(known ? known : "", name)) return i;
    }
    auto ancestor = std::make_unique<Zavev>(libs);
    ancestor->LoadSexZavevFile(fileName, randSeed, nullptr);
    list.Append(ancestor.release());
    return list.GetCount() - 1;
}

int XPhenotype::CalculatePrimaryBreed()
{
    const AncestorList& list = *mAncestors;
    auto valid = [&](int index) { return index >= 0 && index < list.GetCount(); };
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
