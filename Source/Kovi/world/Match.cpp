/*
 * Puts sprites through a match's tests, singly or by the list. The list and count functions all
 * end in a template that calls the virtual ScreenVrel for each entry, so a subclass changes their
 * results by overriding Test or ScreenVrel alone. The plain ScreenVrel asks Test once, with index
 * 0; the many-test classes go through ScreenMany, which combines the answers by kind. Both refuse
 * null and dying sprites first, so the Test overrides use the sprite without checking it.
 */
#include "Kovi/world/Match.h"

#include "Kovi/pet/PetSprite.h"

#include <cstdlib>

namespace {

// These two let one template read plain and smart-pointer lists; an entry whose sprite has died
// gives null, which ScreenVrel refuses.
VrelSprite* Raw(VrelSprite* entry) { return entry; }
VrelSprite* Raw(const XTSmartPtr<VrelSprite>& entry) { return entry.get(); }

template <class In, class Out>
int ScreenInto(const Match& match, const In& in, Out& out, bool keepPlaces)
{
    if (in.GetCount() == 0) return 0;
    // Screening a list into itself reads a copy, since appending may move the entries.
    if (static_cast<const void*>(&in) == static_cast<const void*>(&out)) {
        // The copy has an address of its own, so the inner call takes the normal path and the
        // recursion ends there.
        const In copy(in);
        return ScreenInto(match, copy, out, keepPlaces);
    }
    // Room for every entry passing, so the loop need not grow the list: 3 held and 5 read ask for
    // 8.
    const int wanted = out.GetCount() + in.GetCount();
    if (wanted > out.GetCapacity()) out.SetCapacity(wanted);
    int appended = 0;
    for (const auto& entry : in) {
        VrelSprite* passed = match.ScreenVrel(Raw(entry));
        if (!passed && !keepPlaces) continue;
        out.Append() = passed;
        ++appended;
    }
    return appended;
}

template <class List>
int ScreenInPlace(const Match& match, List& list, bool keepPlaces)
{
    int kept = 0;
    for (int i = 0; i < list.GetCount(); ++i) {
        VrelSprite* passed = match.ScreenVrel(Raw(list[i]));
        if (keepPlaces) {
            list[i] = passed;
        } else if (passed) {
            // kept never runs ahead of i, so this overwrites only entries already screened. Of A,
            // B, C with B failing, C moves to slot 1 and SetSize cuts the list to 2.
            list[kept++] = passed;
        }
    }
    if (!keepPlaces) list.SetSize(kept);
    return list.GetCount();
}

template <class List>
int CountPassing(const Match& match, const List& list)
{
    int count = 0;
    for (const auto& entry : list)
        if (match.ScreenVrel(Raw(entry))) ++count;
    return count;
}

// The many-test rule: `passes(i)` answers test i.
template <class Passes>
VrelSprite* ScreenMany(EMatch kind, int tests, VrelSprite* sprite, Passes passes)
{
    if (!sprite || sprite->GetShouldIBeDeleted()) return nullptr;
    // With no tests the loops do not run: eMatchAll and eMatchNone then accept any living sprite,
    // and eMatchAny refuses them all.
    switch (kind) {
    case eMatchAll:
        for (int i = 0; i < tests; ++i)
            if (!passes(i)) return nullptr;
        return sprite;
    case eMatchAny:
        for (int i = 0; i < tests; ++i)
            if (passes(i)) return sprite;
        return nullptr;
    case eMatchNone:
        for (int i = 0; i < tests; ++i)
            if (passes(i)) return nullptr;
        return sprite;
    default: return nullptr;
    }
}

} // namespace

Match::~Match() = default;

VrelSprite* Match::ScreenVrel(VrelSprite* sprite) const
{
    if (!sprite || sprite->GetShouldIBeDeleted()) return nullptr;
    const bool passed = Test(sprite, 0);
    // A KoviMatch of kind eMatchNone passes a living toy, but a sprite marked for deletion fails
    // under either kind because it never gets this far.
    return (mKind == eMatchNone ? !passed : passed) ? sprite : nullptr;
}

// Each subclass repeats this with its own type; an inherited Clone would cut the copy down to the
// base class and lose its Test.
Match* Match::Clone() const { return new Match(*this); }

bool Match::Test(VrelSprite*, int) const { return true; }

int Match::ScreenList(tlvector<VrelSprite*>& list, bool keepPlaces) const
{
    return ScreenInPlace(*this, list, keepPlaces);
}

int Match::ScreenList(tlvector<XTSmartPtr<VrelSprite>>& list, bool keepPlaces) const
{
    return ScreenInPlace(*this, list, keepPlaces);
}

int Match::ScreenList(const tlvector<VrelSprite*>& in, tlvector<VrelSprite*>& out, bool keepPlaces) const
{
    return ScreenInto(*this, in, out, keepPlaces);
}

int Match::ScreenList(const tlvector<VrelSprite*>& in, tlvector<XTSmartPtr<VrelSprite>>& out, bool keepPlaces) const
{
    return ScreenInto(*this, in, out, keepPlaces);
}

int Match::ScreenList(const tlvector<XTSmartPtr<VrelSprite>>& in, tlvector<VrelSprite*>& out, bool keepPlaces) const
{
    return ScreenInto(*this, in, out, keepPlaces);
}

int Match::ScreenList(const tlvector<XTSmartPtr<VrelSprite>>& in, tlvector<XTSmartPtr<VrelSprite>>& out,
                      bool keepPlaces) const
{
    return ScreenInto(*this, in, out, keepPlaces);
}

int Match::CountMatch(const tlvector<VrelSprite*>& list) const { return CountPassing(*this, list); }

int Match::CountMatch(const tlvector<XTSmartPtr<VrelSprite>>& list) const { return CountPassing(*this, list); }

VrelSprite* ManyMatch::ScreenVrel(VrelSprite* sprite) const
{
    return ScreenMany(mKind, GetTestSize(), sprite, [&](int i) { return Test(sprite, i); });
}

Match* ManyMatch::Clone() const { return new ManyMatch(*this); }

Match* KoviMatch::Clone() const { return new KoviMatch(*this); }
bool KoviMatch::Test(VrelSprite* sprite, int) const { return sprite->GetIsKovi(); }

Match* MiceMatch::Clone() const { return new MiceMatch(*this); }
bool MiceMatch::Test(VrelSprite* sprite, int) const { return sprite->GetIsMice(); }

Match* ToyzMatch::Clone() const { return new ToyzMatch(*this); }
bool ToyzMatch::Test(VrelSprite* sprite, int) const { return sprite->GetIsToyz(); }

Match* ChrzMatch::Clone() const { return new ChrzMatch(*this); }
bool ChrzMatch::Test(VrelSprite* sprite, int) const { return sprite->GetIsChrz(); }

Match* ClotMatch::Clone() const { return new ClotMatch(*this); }
bool ClotMatch::Test(VrelSprite* sprite, int) const { return sprite->GetIsClot(); }

Match* BaskMatch::Clone() const { return new BaskMatch(*this); }
bool BaskMatch::Test(VrelSprite* sprite, int) const { return sprite->IsBasketLike(); }

Match* DoorMatch::Clone() const { return new DoorMatch(*this); }
bool DoorMatch::Test(VrelSprite* sprite, int) const { return sprite->GetAdjValue(eAdjType) == 2; }

Match* LiveMatch::Clone() const { return new LiveMatch(*this); }

bool LiveMatch::Test(VrelSprite* sprite, int) const
{
    // Under eMatchNone this false counts as a pass, so the match then accepts every living sprite
    // except the one pet.
    if (!sprite->GetIsKovi()) return false;
    const auto* pet = dynamic_cast<const PetSprite*>(sprite);
    return pet && pet->GetMyAdoptedPetIndex(true) == mAdoptedIndex;
}

Match* AdjMatch::Clone() const { return new AdjMatch(*this); }

void AdjMatch::Append(EAdj adjective, ETest test, int value)
{
    const AdjTest added{adjective, test, value};
    // Tests 0 to 7 fill the fixed array and test 8 lands in mMore[0], the split that At undoes.
    if (mCount < kInPlace) mInPlace[mCount] = added;
    else mMore.Append(added);
    // Raised last, so the count covers only stored tests if growing mMore throws.
    ++mCount;
}

bool AdjMatch::Passes(VrelSprite& sprite, const AdjTest& t)
{
    // Wide enough that the difference of any two values fits.
    const int64_t a = sprite.GetAdjValue(t.adjective);
    const int64_t v = t.value;
    switch (t.test) {
    case eTestEqual: return a == v;
    case eTestAtLeast: return a >= v;
    case eTestAtMost: return a <= v;
    case eTestNotEqual: return a != v;
    // The limits are strict: for v = 50 this passes 41 to 59, and the next case 31 to 69.
    case eTestNear10: return std::llabs(a - v) < 10;
    case eTestNear20: return std::llabs(a - v) < 20;
    default: return false;
    }
}

bool AdjMatch::Test(VrelSprite* sprite, int index) const
{
    // At does not check its index, and an unused slot holds zeros, which would read as an equality
    // test against 0.
    if (index < 0 || index >= mCount) return false;
    return Passes(*sprite, At(index));
}

// The tests run in place rather than through one virtual call each.
VrelSprite* AdjMatch::ScreenVrel(VrelSprite* sprite) const
{
    // An override of Test or GetTestSize in a class derived from this one has no say here.
    return ScreenMany(mKind, mCount, sprite, [&](int i) { return Passes(*sprite, At(i)); });
}

MaxiMatch::~MaxiMatch()
{
    // Every entry is deleted, so a match may be appended only once and to a single owner.
    for (Match* match : mMatches) delete match;
}

Match* MaxiMatch::Clone() const
{
    // Sharing the pointers would give the members two owners, so each is cloned. If that throws,
    // deleting the partial copy frees the clones it already holds.
    auto* copy = new MaxiMatch(mKind);
    try {
        for (const Match* match : mMatches) copy->Append(match->Clone());
    } catch (...) {
        delete copy;
        throw;
    }
    return copy;
}

void MaxiMatch::Append(Match* match)
{
    if (!match) return;
    try {
        mMatches.Append(match);
    } catch (...) {
        // Ownership passes on entry, even when the list cannot grow, so a caller must not delete
        // the match after an exception. Clone relies on this for the clones it hands over.
        delete match;
        throw;
    }
}

bool MaxiMatch::Test(VrelSprite* sprite, int index) const
{
    if (index < 0 || index >= mMatches.GetCount()) return false;
    // Asking ScreenVrel rather than Test keeps the member's own kind in force, so a KoviMatch of
    // kind eMatchNone counts here as "not a pet".
    return mMatches[index]->ScreenVrel(sprite) != nullptr;
}

Match* GUIDMatch::Clone() const { return new GUIDMatch(*this); }

bool GUIDMatch::Test(VrelSprite* sprite, int index) const
{
    if (index < 0 || index >= mSessionIDs.GetCount()) return false;
    // A sprite has one identifier, so a list of 12 and 15 needs eMatchAny to pass either; under
    // eMatchAll no sprite could equal both.
    return sprite->GetSessionID() == mSessionIDs[index];
}
