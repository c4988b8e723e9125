// How a breed shifts and scales each kind of added clothing: one record per clothing type, read from the
// body description's "[Adjust Clothing]" section.
#pragma once
#include "Model/clothes/ClothingInfo.h"

#include <iosfwd>

class ZavevCache;

class ClothingAdjustment {
public:
    struct Record {
        bool present = false;
        int32_t x = 0;
        int32_t y = 0;
        int32_t z = 0;
        double factor = 1.0;
    };

    ClothingAdjustment() = default;
    // Reads the lines of the current section: a type name, then x, y, z and the size factor.
    explicit ClothingAdjustment(ZavevCache& cache);

    void StreamOut(std::ostream& out) const;
    // Every record present here takes a's values moved toward b's by percent.
    void Average(const ClothingAdjustment& a, const ClothingAdjustment& b, int percent);

    Record mRecords[kClothTypeCount];
};
