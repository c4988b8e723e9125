// How a pet picks something to play with, chew, bury, fetch, toss, tug, attack, sniff, ride or groom with: each
// finder describes the wanted sprite by its adjectives and picks one of those that fit at random, or none.
#include "Kovi/pet/PetSprite.h"

#include "Engine/core/XMath.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Match.h"
#include "Platform/Random.h"

#include <initializer_list>

namespace {

// One condition of a search. AdjMatch::Append takes the same three values in the same order, so a
// finder can spell out its wishes as a braced list.
struct AdjTest {
    EAdj adj;
    ETest test;
    int value;
};

// An empty list is allowed and gives a match without conditions; FindPlayToy builds on that
// through AdjSafe({}), where just the four tests of AppendSafePlay remain.
AdjMatch Adj(std::initializer_list<AdjTest> tests)
{
    AdjMatch match;
    for (const AdjTest& t : tests) match.Append(t.adj, t.test, t.value);
    return match;
}

// Nothing dosed, disciplining or painting.
void AppendSafePlay(AdjMatch& match)
{
    // At most 0 means the adjective must be absent: a toy with a value of 1 for one of these four
    // already fails its test.
    for (EAdj adj : {eAdjDrug, eAdjMedicine, eAdjDiscipline, eAdjPaint}) match.Append(adj, eTestAtMost, 0);
}

AdjMatch AdjSafe(std::initializer_list<AdjTest> tests)
{
    AdjMatch match = Adj(tests);
    AppendSafePlay(match);
    return match;
}

// The count must not be zero, since a remainder by zero is undefined. Both callers give up before
// they get here when nothing passed the screening.
int Pick(int count) { return platform::GameDraw() % count; }

// Room for the toys of a busy scene and its case in one allocation.
constexpr int kToyRoom = 64;

// The preference matters only when both are there; otherwise the one that exists is returned, or
// null for two nulls. Callers put their percentChance behind a && b, so a random draw is spent
// only on a real choice.
VrelSprite* Either(VrelSprite* a, VrelSprite* b, bool preferA) { return a && b ? (preferA ? a : b) : a ? a : b; }

} // namespace

// Gathers toys, strikes out the unsuitable ones and draws one of the rest. With preferFavourite, a
// favourite that is not in a container is returned three times in four without being held against
// the match, so a caller must not assume that the result has the adjectives it asked for.
VrelSprite* PetSprite::GenericFindToyMatch(Match const& match, bool preferFavourite)
{
    if (preferFavourite) {
        VrelSprite* favourite = GetFavoriteToy();
        if (favourite && !IsSpriteInContainer1(favourite) && !percentChance(25)) return favourite;
    }
    tlvector<XTSmartPtr<VrelSprite>> toys(kToyRoom);
    GetAllToys(false, nullptr, toys, false, false);
    // An empty scene goes on to the case without a draw; otherwise the case joins in half the
    // time. Either way the shelf must be there and not minimized, and the toys of the case are
    // added to the same list.
    if (toys.GetCount() == 0 || percentChance(50))
        if (IsShelfHere0() && !IsShelfMinimized0()) GetAllToys(false, Get_g_Case(), toys, false, true);
    RemoveSpritesWeDontKnowAbout(toys);
    if (RemoveRootedSprites(toys) == 0) return nullptr;
    // The pick indexes the first `passing` entries, so it relies on ScreenList leaving the toys
    // that fit at the front of the list.
    const int passing = match.ScreenList(toys, false);
    return passing > 0 ? toys[Pick(passing)].get() : nullptr;
}

// Differs from GenericFindToyMatch in that it never looks into the case, does not drop toys the
// pet doesn't know, and takes the favourite 60 times in 100 instead of 75.
VrelSprite* PetSprite::GenericFindDesktopToyMatch(Match const& match, bool preferFavourite)
{
    if (preferFavourite) {
        VrelSprite* favourite = GetFavoriteToy();
        if (favourite && !IsSpriteInContainer1(favourite) && !percentChance(40)) return favourite;
    }
    tlvector<XTSmartPtr<VrelSprite>> toys(kToyRoom);
    GetAllToys(false, nullptr, toys, false, false);
    if (RemoveRootedSprites(toys) == 0) return nullptr;
    const int passing = match.ScreenList(toys, false);
    if (passing == 0) return nullptr;
    VrelSprite* toy = toys[Pick(passing)].get();
    if (!IsSpriteInContainer1(toy)) return toy;
    // A toy in a container gets one second draw from the same list, which can hit the same toy
    // again. With a single passing toy that sits in a container, both draws find it and the result
    // is null.
    toy = toys[Pick(passing)].get();
    return IsSpriteInContainer1(toy) ? nullptr : toy;
}

// Half the calls go by type and half by the chew adjective. A size of at most 99 leaves out toys
// of size 100 in both.
VrelSprite* PetSprite::FindChewToy()
{
    if (percentChance(50)) return GenericFindToyMatch(Adj({{eAdjType, eTestEqual, 6}, {eAdjSize, eTestAtMost, 99}}), true);
    return GenericFindToyMatch(Adj({{eAdjChew, eTestAtLeast, 1}, {eAdjSize, eTestAtMost, 99}}), true);
}

VrelSprite* PetSprite::FindPlayToy()
{
    if (percentChance(50)) return GenericFindToyMatch(Adj({{eAdjType, eTestEqual, 6}}), true);
    return GenericFindToyMatch(AdjSafe({}), true);
}

// The edible toy is looked for without the favourite, which could otherwise stand in for it. When
// the coin then goes against it, it is dropped for good: the result is that of the second search,
// even if that is null.
VrelSprite* PetSprite::FindChildToy()
{
    VrelSprite* edible = GenericFindToyMatch(Adj({{eAdjEdible, eTestAtLeast, 1}}), false);
    if (edible && percentChance(50)) return edible;
    return GenericFindToyMatch(AdjSafe({{eAdjSize, eTestAtMost, 99}}), true);
}

// Same pattern as FindChildToy: a pretty toy is kept half the time, and otherwise the aphrodisiac
// search decides alone, null included.
VrelSprite* PetSprite::FindRomanticToy()
{
    VrelSprite* pretty = GenericFindToyMatch(Adj({{eAdjPretty, eTestAtLeast, 50}, {eAdjSize, eTestAtMost, 99}}), false);
    if (pretty && percentChance(50)) return pretty;
    return GenericFindToyMatch(Adj({{eAdjAphrodisiac, eTestAtLeast, 1}, {eAdjSize, eTestAtMost, 99}}), false);
}

VrelSprite* PetSprite::FindGroomVanityToy()
{
    VrelSprite* groom = GenericFindToyMatch(Adj({{eAdjGroom, eTestAtLeast, 1}}), false);
    VrelSprite* vain = GenericFindToyMatch(Adj({{eAdjVain, eTestAtLeast, 1}}), false);
    return Either(groom, vain, groom && vain && percentChance(50));
}

// Both searches may hand back the favourite in place of the kind they ask for. Only when neither
// finds a thing does the choice pass to FindChildToy.
VrelSprite* PetSprite::FindSweetKindToy()
{
    VrelSprite* a = GenericFindToyMatch(Adj({{eAdjToyz, eTestEqual, 18}}), true);
    VrelSprite* b = GenericFindToyMatch(Adj({{eAdjToyz, eTestEqual, 7}}), true);
    if (!a && !b) return FindChildToy();
    return Either(a, b, a && b && percentChance(50));
}

VrelSprite* PetSprite::FindRideableToy()
{
    // The threshold is drawn anew on each call, so a toy of rideable value 70 fits on some calls
    // and not on others.
    return GenericFindToyMatch(Adj({{eAdjRideable, eTestAtLeast, PickFrom2(50, 90)}}), false);
}

VrelSprite* PetSprite::FindSharpenableToy()
{
    if (VrelSprite* toy = GenericFindToyMatch(Adj({{eAdjRideable, eTestAtLeast, PickFrom2(50, 90)}}), false))
        return toy;
    // The case itself is the answer here, not something in it.
    return IsShelfHere0() ? Get_g_Case() : nullptr;
}

VrelSprite* PetSprite::FindSniffableToy()
{
    VrelSprite* big = GenericFindToyMatch(Adj({{eAdjSize, eTestEqual, 100}}), false);
    VrelSprite* carryingCase = IsShelfHere0() ? Get_g_Case() : nullptr;
    // With both at hand the big toy wins 75 times in 100 and the case 25.
    return Either(big, carryingCase, big && carryingCase && percentChance(75));
}

// The narrow search runs first so that small toys win: one of size 60 is considered only after the
// search up to 40 came back empty.
VrelSprite* PetSprite::FindTossToy()
{
    if (VrelSprite* toy = GenericFindToyMatch(Adj({{eAdjSize, eTestAtMost, 40}}), false)) return toy;
    return GenericFindToyMatch(Adj({{eAdjSize, eTestAtMost, 80}}), false);
}

VrelSprite* PetSprite::FindTugToy()
{
    if (VrelSprite* toy = GenericFindToyMatch(Adj({{eAdjToyz, eTestEqual, 35}}), false)) return toy;
    return GenericFindToyMatch(Adj({{eAdjToyz, eTestEqual, 29}}), false);
}

VrelSprite* PetSprite::FindBuryToy()
{
    if (percentChance(50)) return GenericFindToyMatch(Adj({{eAdjSize, eTestAtMost, 99}}), false);
    VrelSprite* r1 = GenericFindToyMatch(Adj({{eAdjToyz, eTestEqual, 29}}), false);
    VrelSprite* r2 = GenericFindToyMatch(Adj({{eAdjToyz, eTestEqual, 4}}), false);
    // The 75 percent draw happens only if one of the two kinds was found. Counting the coin at the
    // top, a found r1 or r2 is therefore used in 37.5 percent of calls (0.5 x 0.75); the rest go
    // to the wider searches.
    if ((!r1 && !r2) || !percentChance(75)) return GenericFindToyMatch(AdjSafe({{eAdjSize, eTestAtMost, 99}}), false);
    return Either(r1, r2, r1 && r2 && percentChance(50));
}

VrelSprite* PetSprite::FindFetchToy()
{
    if (percentChance(25)) return GenericFindToyMatch(Adj({{eAdjSize, eTestAtMost, 99}}), false);
    VrelSprite* r1 = GenericFindToyMatch(Adj({{eAdjToyz, eTestEqual, 29}}), false);
    VrelSprite* r2 = GenericFindToyMatch(Adj({{eAdjToyz, eTestEqual, 1}}), false);
    VrelSprite* r3 = GenericFindToyMatch(Adj({{eAdjToyz, eTestEqual, 34}}), false);
    if ((!r1 && !r2 && !r3) || !percentChance(75))
        return GenericFindToyMatch(AdjSafe({{eAdjSize, eTestAtMost, 99}}), false);
    // Each candidate in turn gets a 30 percent chance, and if all are passed over the first one
    // found is taken. With all three present, r1 is chosen at 30 + 34.3 = 64.3 percent, r2 at 21
    // and r3 at 14.7.
    for (VrelSprite* r : {r1, r2, r3})
        if (r && percentChance(30)) return r;
    return r1 ? r1 : r2 ? r2 : r3;
}

VrelSprite* PetSprite::FindAttackableToy()
{
    VrelSprite* r1 = GenericFindToyMatch(Adj({{eAdjMouselike, eTestAtLeast, 1}, {eAdjSize, eTestAtMost, 99}}), false);
    VrelSprite* r2 = GenericFindToyMatch(Adj({{eAdjToyz, eTestEqual, 11}}), false);
    VrelSprite* r3 = GenericFindToyMatch(Adj({{eAdjFuzzy, eTestAtLeast, 50}, {eAdjSize, eTestAtMost, 99}}), false);
    // A fuzzy toy sets the other two aside half the time. With all three kinds found, r1 or r2
    // comes out in 50 percent of calls, r3 in 37.5 (0.5 x 0.75), and the remaining 12.5 fall
    // through to FindPlayToy.
    const bool skipToFuzzy = r3 && !percentChance(50);
    if (!skipToFuzzy && (r1 || r2)) return Either(r1, r2, r1 && r2 && percentChance(50));
    if (r3 && percentChance(75)) return r3;
    return FindPlayToy();
}

VrelSprite* PetSprite::FindSmallDesktopToy()
{
    if (VrelSprite* toy = GenericFindDesktopToyMatch(Adj({{eAdjSize, eTestAtMost, 40}}), false)) return toy;
    return GenericFindDesktopToyMatch(Adj({{eAdjSize, eTestAtMost, 80}}), false);
}

namespace {

// A search of the carrying case's contents, only while the shelf is shown.
template <class Pet, class... Triples>
VrelSprite* CaseSearch(Pet& pet, Triples... triples)
{
    if (!pet.IsShelfHere0()) return nullptr;
    // The closing -1 ends the list of adjective, test and value triples, as in the direct calls
    // below.
    return pet.MyGet1VrelByAdj(false, Get_g_Case(), int(triples)..., -1);
}

} // namespace

// Goes from the best fit to the loosest within the scene, and only then to the case. A ball locked
// in a strong container doesn't end the search: the type search of the case still follows.
VrelSprite* PetSprite::FindABouncyBallishProp()
{
    if (VrelSprite* s = MyGet1VrelByAdj(false, nullptr, eAdjRound, eTestEqual, 100, eAdjBounce, eTestEqual, 100, -1))
        return s;
    if (VrelSprite* s = MyGet1VrelByAdj(false, nullptr, eAdjBounce, eTestEqual, 100, -1)) return s;
    if (VrelSprite* s = MyGet1VrelByAdj(false, nullptr, eAdjType, eTestEqual, 6, -1)) return s;
    VrelSprite* ball = CaseSearch(*this, eAdjRound, eTestEqual, 100, eAdjBounce, eTestEqual, 100);
    if (ball && !IsSpriteInStrongContainer1(ball)) return ball;
    VrelSprite* toy = CaseSearch(*this, eAdjType, eTestEqual, 6);
    return toy && !IsSpriteInStrongContainer1(toy) ? toy : nullptr;
}

VrelSprite* PetSprite::FindAFetchProp()
{
    VrelSprite* favourite = GetFavoriteToy();
    // A favourite whose host is an area is taken at once. One that is elsewhere, or has no host,
    // waits until the three scene searches have failed, but still goes before the case.
    if (favourite && dynamic_cast<Area*>(favourite->GetInHost())) return favourite;
    if (VrelSprite* s = MyGet1VrelByAdj(false, nullptr, eAdjRound, eTestEqual, 100, eAdjBounce, eTestEqual, 100, -1))
        return s;
    if (VrelSprite* s = MyGet1VrelByAdj(false, nullptr, eAdjChew, eTestAtLeast, 1, -1)) return s;
    if (VrelSprite* s = MyGet1VrelByAdj(false, nullptr, eAdjType, eTestEqual, 6, -1)) return s;
    if (favourite) return favourite;
    VrelSprite* toy = CaseSearch(*this, eAdjType, eTestEqual, 6);
    return toy && !IsSpriteInStrongContainer1(toy) ? toy : nullptr;
}

VrelSprite* PetSprite::FindAFoodProp()
{
    if (VrelSprite* s = MyGet1VrelByAdj(false, nullptr, eAdjEdible, eTestEqual, 100, -1)) return s;
    if (!IsShelfHere0()) return nullptr;
    VrelSprite* food = CaseSearch(*this, eAdjEdible, eTestEqual, 100);
    if (food && !IsSpriteInStrongContainer1(food)) return food;
    // Reached only when neither the scene nor the case gave usable food of value 100; half-edible
    // things are second choice in both places.
    if (VrelSprite* s = MyGet1VrelByAdj(false, nullptr, eAdjEdible, eTestAtLeast, 50, -1)) return s;
    VrelSprite* some = CaseSearch(*this, eAdjEdible, eTestAtLeast, 50);
    return some && !IsSpriteInStrongContainer1(some) ? some : nullptr;
}

VrelSprite* PetSprite::FindBouncyBallishPropNearSprite(VrelSprite* s)
{
    if (!s) return nullptr;
    const XRect r = GetSpriteDrawRect1(s);
    const XRect near(r.left - 20, r.top - 20, r.right + 20, r.bottom + 20);
    tlvector<XTSmartPtr<VrelSprite>> toys;
    GetAllToys(false, nullptr, toys, true, false);
    for (VrelSprite* toy : toys) {
        if (!toy || toy == s || toy->GetAdjValue(eAdjType) != 6 || IsSpriteBeingHeldByCursor1(toy)) continue;
        const XRect t = GetSpriteDrawRect1(toy);
        // The rectangles must really overlap; touching edges don't count. If s ends at x = 100,
        // the widened edge is 120: a toy starting at 119 can match, one starting at 120 cannot.
        // The first match in list order is returned, not the nearest.
        if (near.left < t.right && near.top < t.bottom && near.right > t.left && near.bottom > t.top) return toy;
    }
    return nullptr;
}

VrelSprite* PetSprite::FindFetchPartner()
{
    VrelSprite* partner = nullptr;
    XTSmartPtr<CharacterSprite> other;
    if (GetOtherSuitablePet(other, -1) && other) {
        RelationshipType record = 0;
        GetSpriteRelationship(other.get(), record, false);
        // The record starts at 0, so a pet for which no relationship is filled in is not accepted.
        // IFeelOKAbout can draw by chance, so the same pet may qualify on one call and not on the
        // next.
        if (GetTraitValue2(other.get(), eTraitDogginess) >= 100 && record != 0 && IFeelOKAbout(other.get()))
            partner = other.get();
    }
    VrelSprite* cursor = VrelSprite::s_CursorSprite.get();
    // With both available the cursor is chosen 75 times in 100. If the pet doesn't feel OK about
    // the cursor, the other pet or null is the answer.
    if (cursor && IFeelOKAbout(cursor)) return partner && !percentChance(75) ? partner : cursor;
    return partner;
}

VrelSprite* PetSprite::FindTugPartner() { return nullptr; }
