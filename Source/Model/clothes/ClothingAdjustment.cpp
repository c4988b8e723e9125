/*
 * Reads, writes and blends the per-type shift and size factor that AddClothingInfo::DoPutOn
 * applies to added clothing. Records are indexed by clothing type, and only those marked present
 * are written or blended.
 */
#include "Model/clothes/ClothingAdjustment.h"

#include "Model/description/ZavevCache.h"
#include "Model/description/ZavevLine.h"

#include <algorithm>
#include <ostream>

ClothingAdjustment::ClothingAdjustment(ZavevCache& cache)
{
    while (const char* line = cache.GetNextLine()) {
        ZavevLine fields(line);
        char name[32];
        if (!fields.Word(name, sizeof name)) continue;
        const EClothType type = ClothingInfo::GetType(name);
        // Unknown names adjust nothing.
        if (type <= kClothNone || type >= kClothTypeCount) continue;
        Record& r = mRecords[type];
        // A repeated type starts again from the defaults, so the last line wins whole.
        r = Record();
        r.present = true;
        // The chain stops at the first field that cannot be read; those after it keep 0, or 1.0
        // for the factor.
        fields.Int(r.x) && fields.Int(r.y) && fields.Int(r.z) && fields.Double(r.factor);
    }
}

void ClothingAdjustment::StreamOut(std::ostream& out) const
{
    out << "[Adjust Clothing]\n";
    for (int type = 1; type < kClothTypeCount; ++type) {
        const Record& r = mRecords[type];
        if (!r.present) continue;
        out << ClothingInfo::s_ClothType[type] << ' ' << r.x << ' ' << r.y << ' ' << r.z << ' ' << r.factor << '\n';
    }
}

void ClothingAdjustment::Average(const ClothingAdjustment& a, const ClothingAdjustment& b, int percent)
{
    auto lerp = [percent](int32_t from, int32_t to) {
        // Computed in 64 bits so the difference cannot overflow. From 10 to 20 at 25 percent gives
        // 12, the fraction being dropped.
        return int32_t(std::clamp<int64_t>(from + (int64_t(to) - from) * percent / 100, INT32_MIN, INT32_MAX));
    };
    for (int type = 0; type < kClothTypeCount; ++type) {
        Record& r = mRecords[type];
        if (!r.present) continue;
        const Record& ra = a.mRecords[type];
        const Record& rb = b.mRecords[type];
        r.x = lerp(ra.x, rb.x);
        r.y = lerp(ra.y, rb.y);
        r.z = lerp(ra.z, rb.z);
        r.factor = ra.factor + (rb.factor - ra.factor) * percent * 0.01;
    }
}
