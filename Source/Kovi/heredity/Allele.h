// One gene of a chromosome: a value with the tolerance and weight it carries when two values are compared.
// In a looks chromosome a breed trait's allele holds the breed's class identifier and the seed of its body.
#pragma once
#include <cstdint>

class Allele {
public:
    Allele() = default;
    Allele(int32_t v, int32_t s, int32_t w = 100, uint8_t wt = 1, uint8_t nb = 0)
        : value(v), spread(s), weight(w), weighting(wt), noBlend(nb)
    {
    }
    Allele(const Allele&) = default;
    Allele& operator=(const Allele&) = default;
    virtual ~Allele() = default;

    virtual int32_t Center() const { return value; }
    // Any value: -1.
    bool DontCare() const { return value == -1; }

    int32_t value = -1;
    int32_t spread = 0;
    int32_t weight = 100;
    uint8_t weighting = 1;
    uint8_t noBlend = 0;
    uint8_t isStateSet = 0;
};
