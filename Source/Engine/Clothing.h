// The set of clothing items a body description lists for its model, at most one per slot. For now it reads
// and holds no items: the items, and putting them on a model, come with the clothing code.
#pragma once
#include "Engine/XSpeciesInfo.h"

#include <cstdint>
#include <iosfwd>

class XGlomz;
class ZavevCache;

class Clothing {
public:
    Clothing(ZavevCache& cache, ESpecies species);
    // A copy lists the same items, not worn, with clear ball flags.
    Clothing(const Clothing& other);
    Clothing& operator=(const Clothing&) = delete;

    // The model the items were worn on (null when none); every worn item comes off.
    XGlomz* TakeOffAll();
    void PutOnAll(XGlomz& model, bool deferUpdate);
    bool IsBallClothed(int ball) const { return ball >= 0 && ball < XSpeciesInfo::kMaxBalls && mBallFlags[ball]; }
    void StreamOut(std::ostream& out) const;

    uint8_t mBallFlags[XSpeciesInfo::kMaxBalls] = {};
};
