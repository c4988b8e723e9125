// Sprite predicates: a Match says whether a sprite qualifies and screens whole lists of sprites.
#pragma once
#include "Engine/core/XStruct.h"

class VrelSprite;

// 0 and 1: a sprite passes when the test passes; 2: when it fails.
using EMatch = int32_t;

class Match {
public:
    explicit Match(EMatch kind = 0) : mKind(kind) {}
    virtual ~Match();

    // The sprite when it passes, else null.
    virtual VrelSprite* ScreenVrel(VrelSprite* sprite) const;
    // The class's own test; the plain match accepts every sprite.
    virtual bool Test(VrelSprite* sprite, int index) const;

    // Appends to `out` the sprites of `in` that pass, or with keepPlaces one entry per input (null for a
    // failure). Answers the number appended.
    int ScreenList(const tlvector<VrelSprite*>& in, tlvector<VrelSprite*>& out, bool keepPlaces) const;

private:
    EMatch mKind;
};

// Accepts the pets.
class KoviMatch : public Match {
public:
    using Match::Match;
    bool Test(VrelSprite* sprite, int index) const override;
};
