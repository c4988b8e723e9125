// Sprite predicates: a Match says whether a sprite qualifies (a pet, a toy, this adopted pet, adjective A at
// least V) and screens whole lists of sprites. Hosts answer their list and count queries with them; pets, goals
// and toys pass them around and clone the ones they keep.
// Add-on modules build on these classes: keep the virtual operations in their order.
#pragma once
#include "Engine/core/XDLink.h"
#include "Engine/core/XStruct.h"
#include "Kovi/world/VrelSprite.h"

#include <cstdint>

// How a match combines its tests. A single-test match passes with its test for every kind but 2, where it passes
// when the test fails. A many-test match: 0 every test passes, 1 at least one, 2 none, any other kind never.
using EMatch = int32_t;
inline constexpr EMatch eMatchAll = 0;
inline constexpr EMatch eMatchAny = 1;
inline constexpr EMatch eMatchNone = 2;

// An adjective comparison of a with the stored value v; any other comparison never passes.
using ETest = int32_t;
inline constexpr ETest eTestEqual = 0;    // a = v
inline constexpr ETest eTestAtLeast = 1;  // a >= v
inline constexpr ETest eTestAtMost = 2;   // a <= v
inline constexpr ETest eTestNotEqual = 3; // a != v
inline constexpr ETest eTestNear10 = 4;   // |a - v| < 10
inline constexpr ETest eTestNear20 = 5;   // |a - v| < 20

class Match : public XSmartObject {
public:
    explicit Match(EMatch kind = eMatchAll) : mKind(kind) {}
    ~Match() override;

    // The sprite when it passes, else null. Null and sprites marked for deletion never pass.
    virtual VrelSprite* ScreenVrel(VrelSprite* sprite) const;
    // A new heap copy of the same class with the same kind and tests; the caller owns it.
    virtual Match* Clone() const;
    // The class's own test number `index`; the plain match accepts every sprite.
    virtual bool Test(VrelSprite* sprite, int index) const;

    EMatch GetKind() const { return mKind; }

    // In place: with keepPlaces each entry becomes its ScreenVrel (null where it failed), else the list keeps
    // only the passing sprites in their order. Answers the resulting count.
    int ScreenList(tlvector<VrelSprite*>& list, bool keepPlaces) const;
    int ScreenList(tlvector<XTSmartPtr<VrelSprite>>& list, bool keepPlaces) const;
    // Appends to `out` the passing sprites of `in`, or with keepPlaces one entry per input entry (null for a
    // failure). Answers the number appended.
    int ScreenList(const tlvector<VrelSprite*>& in, tlvector<VrelSprite*>& out, bool keepPlaces) const;
    int ScreenList(const tlvector<VrelSprite*>& in, tlvector<XTSmartPtr<VrelSprite>>& out, bool keepPlaces) const;
    int ScreenList(const tlvector<XTSmartPtr<VrelSprite>>& in, tlvector<VrelSprite*>& out, bool keepPlaces) const;
    int ScreenList(const tlvector<XTSmartPtr<VrelSprite>>& in, tlvector<XTSmartPtr<VrelSprite>>& out,
                   bool keepPlaces) const;
    // The number of entries that pass.
    int CountMatch(const tlvector<VrelSprite*>& list) const;
    int CountMatch(const tlvector<XTSmartPtr<VrelSprite>>& list) const;

protected:
    EMatch mKind;
};

// A match of several tests, combined by its kind.
class ManyMatch : public Match {
public:
    using Match::Match;
    VrelSprite* ScreenVrel(VrelSprite* sprite) const override;
    Match* Clone() const override;
    virtual int GetTestSize() const { return 1; }
};

// Pets.
class KoviMatch : public Match {
public:
    using Match::Match;
    Match* Clone() const override;
    bool Test(VrelSprite* sprite, int index) const override;
};

// The mouse.
class MiceMatch : public Match {
public:
    using Match::Match;
    Match* Clone() const override;
    bool Test(VrelSprite* sprite, int index) const override;
};

// Toys.
class ToyzMatch : public Match {
public:
    using Match::Match;
    Match* Clone() const override;
    bool Test(VrelSprite* sprite, int index) const override;
};

// Characters.
class ChrzMatch : public Match {
public:
    using Match::Match;
    Match* Clone() const override;
    bool Test(VrelSprite* sprite, int index) const override;
};

// Clothing.
class ClotMatch : public Match {
public:
    using Match::Match;
    Match* Clone() const override;
    bool Test(VrelSprite* sprite, int index) const override;
};

// Sprites that act as baskets.
class BaskMatch : public Match {
public:
    using Match::Match;
    Match* Clone() const override;
    bool Test(VrelSprite* sprite, int index) const override;
};

// Doors: Type adjective 2.
class DoorMatch : public Match {
public:
    using Match::Match;
    Match* Clone() const override;
    bool Test(VrelSprite* sprite, int index) const override;
};

// The pet at one index of the adopted-pet list.
class LiveMatch : public Match {
public:
    LiveMatch(EMatch kind, int adoptedIndex) : Match(kind), mAdoptedIndex(adoptedIndex) {}
    Match* Clone() const override;
    bool Test(VrelSprite* sprite, int index) const override;

private:
    int32_t mAdoptedIndex;
};

// Adjective comparisons, one test per entry.
class AdjMatch : public ManyMatch {
public:
    using ManyMatch::ManyMatch;
    VrelSprite* ScreenVrel(VrelSprite* sprite) const override;
    Match* Clone() const override;
    bool Test(VrelSprite* sprite, int index) const override;
    int GetTestSize() const override { return mCount; }

    void Append(EAdj adjective, ETest test, int value);

private:
    struct AdjTest {
        EAdj adjective;
        ETest test;
        int32_t value;
    };
    // Searches make and drop matches all the time: the few tests one holds stay in place, with no heap block.
    static constexpr int kInPlace = 8;

    const AdjTest& At(int index) const { return index < kInPlace ? mInPlace[index] : mMore[index - kInPlace]; }
    static bool Passes(VrelSprite& sprite, const AdjTest& test);

    AdjTest mInPlace[kInPlace] = {};
    tlvector<AdjTest> mMore;
    int32_t mCount = 0;
};

// Other matches combined, one test per member; it owns its members.
class MaxiMatch : public ManyMatch {
public:
    using ManyMatch::ManyMatch;
    MaxiMatch(const MaxiMatch&) = delete;
    MaxiMatch& operator=(const MaxiMatch&) = delete;
    ~MaxiMatch() override;

    Match* Clone() const override;
    bool Test(VrelSprite* sprite, int index) const override;
    int GetTestSize() const override { return mMatches.GetCount(); }

    // Takes ownership; null is ignored.
    void Append(Match* match);

private:
    tlvector<Match*> mMatches;
};

// Sprites by session identifier, one test per identifier.
class GUIDMatch : public ManyMatch {
public:
    using ManyMatch::ManyMatch;
    Match* Clone() const override;
    bool Test(VrelSprite* sprite, int index) const override;
    int GetTestSize() const override { return mSessionIDs.GetCount(); }

    void Append(int16_t sessionID) { mSessionIDs.Append(sessionID); }

private:
    tlvector<int16_t> mSessionIDs;
};
