/*
 * Runs a fixed cast of sprites through the match classes and compares the names of those that pass
 * with an expected string. The table from KindRows builds a new match on each use and serves both
 * the test of kinds and clones and the test of sprites marked for deletion. The remaining tests
 * cover the number comparisons of AdjMatch and the screening of whole lists, in place or into
 * another list, with raw or weak pointers and with failing entries either kept as null or left
 * out.
 */
#include "Kovi/world/Match.h"

#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/WorldFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>
#include "Support/TestBreed.h"

using namespace worldtest;

namespace {

// A stage object whose kind the test chooses.
class KindSprite : public VrelSprite {
public:
    bool GetIsMice() const override { return mouse; }
    bool GetIsToyz() const override { return toy; }
    bool GetIsChrz() const override { return character; }
    bool GetIsClot() const override { return clothing; }
    bool IsBasketLike() override { return basket; }

    bool mouse = false, toy = false, character = false, clothing = false, basket = false;
};

// A pet that also counts as a character, which is why the ChrzMatch rows pass P and Q along with
// the mouse.
class CharacterPet : public TestBreed<> {
public:
    bool GetIsChrz() const override { return true; }
};

// The members arrive as raw pointers that the caller gives up: rows pass them straight from new or
// through release().
std::unique_ptr<Match> Maxi(EMatch kind, std::vector<Match*> members)
{
    auto m = std::make_unique<MaxiMatch>(kind);
    for (Match* member : members) m->Append(member);
    return m;
}

std::unique_ptr<Match> Adj(EMatch kind, std::vector<std::tuple<EAdj, ETest, int>> tests)
{
    auto m = std::make_unique<AdjMatch>(kind);
    for (auto [adj, test, value] : tests) m->Append(adj, test, value);
    return m;
}

// Nine tests of a size of at least 30, then `last`.
std::vector<std::tuple<EAdj, ETest, int>> AtLeast30Then(std::tuple<EAdj, ETest, int> last)
{
    // The parentheses make nine copies of one test. With braces around both arguments the list
    // would not be read as a count and a value.
    std::vector<std::tuple<EAdj, ETest, int>> tests(9, {eAdjSize, eTestAtLeast, 30});
    tests.push_back(last);
    return tests;
}

std::unique_ptr<Match> Guids(EMatch kind, std::vector<int16_t> ids)
{
    auto m = std::make_unique<GUIDMatch>(kind);
    for (int16_t id : ids) m->Append(id);
    return m;
}

class MatchTest : public WorldTest {
protected:
    // The order of creation is the order in m_all, so an expected string lists its names in the
    // order PQMTCBD. The list tests also rely on it, taking P from index 0 and T from index 3.
    void SetUp() override
    {
        WorldTest::SetUp();
        // Two adopted pets, a mouse, a toy, a clothing item, a basket and a door, named by one letter each.
        for (int i = 0; i < 2; ++i) {
            CharacterPet& pet = MakeSprite<CharacterPet>(i == 0 ? "P" : "Q", int16_t(101 + i));
            // The guid is set before the LoadInfo is appended, so the adopted entry carries the
            // same guid as its pet. P becomes entry 0 and Q entry 1, the indexes that the
            // LiveMatch rows use.
            pet.GetLoadInfo().guid.bytes[0] = uint8_t(i + 1);
            KoviInfo::s_AdoptedPetLoadInfo.Append(pet.GetLoadInfo());
            m_all.push_back(&pet);
        }
        MakeKind("M", 103).mouse = true;
        // The mouse is a character too, so that "MaxiMatch all" can take the characters P, Q and M
        // and drop M through a MiceMatch of kind 2. The cast holds because MakeKind has just put a
        // KindSprite at the back.
        static_cast<KindSprite*>(m_all.back())->character = true;
        KindSprite& toy = MakeKind("T", 104);
        toy.toy = true;
        // With 40 the toy lies between the 30 and 50 of the "all" row, and its distance of 5 from
        // 45 counts as near.
        toy.SetAdjValue(eAdjSize, 40);
        MakeKind("C", 105).clothing = true;
        MakeKind("B", 106).basket = true;
        // The door has no kind flag, only this type value, and is the one sprite the DoorMatch row
        // expects to pass.
        MakeKind("D", 107).SetAdjValue(eAdjType, 2);
    }

    KindSprite& MakeKind(const char* name, int16_t id)
    {
        KindSprite& s = MakeSprite<KindSprite>(name, id);
        m_all.push_back(&s);
        return s;
    }

    // The names of the sprites that pass, in order.
    std::string Passing(const Match& match) const
    {
        std::string out;
        for (VrelSprite* s : m_all)
            if (VrelSprite* passed = match.ScreenVrel(s)) {
                // A match hands back the very sprite it was given, or null.
                EXPECT_EQ(passed, s);
                out += passed->GetLoadInfo().name;
            }
        return out;
    }

    std::vector<VrelSprite*> m_all;
};

struct MatchRow {
    const char* name;
    // A factory and not a finished match, so each test gets an object of its own to clone and
    // destroy.
    std::function<std::unique_ptr<Match>()> make;
    const char* passing;
};

// Without tests or members the kind alone decides: "all" passes everyone because nothing fails,
// "any" passes nobody because nothing succeeds, and "none" passes everyone in the AdjMatch row.
std::vector<MatchRow> KindRows()
{
    // Wraps a derived match as a pointer to the base, so that every lambda returns the type that
    // MatchRow expects.
    auto one = [](auto* m) { return std::unique_ptr<Match>(m); };
    // Kind 0 asks for all, 1 for any and 2 for none. Other numbers are treated differently by
    // class: Match(7) passes everyone, ManyMatch(7) and an AdjMatch of kind 9 pass nobody, and
    // KoviMatch(5) answers like KoviMatch(0). In "AdjMatch none", type 2 removes D and a size near
    // 45 removes T, which leaves PQMCB.
    return {
        {"Match all", [=] { return one(new Match(0)); }, "PQMTCBD"},
        {"Match any", [=] { return one(new Match(1)); }, "PQMTCBD"},
        {"Match none", [=] { return one(new Match(2)); }, ""},
        {"Match other kind", [=] { return one(new Match(7)); }, "PQMTCBD"},
        {"ManyMatch all", [=] { return one(new ManyMatch(0)); }, "PQMTCBD"},
        {"ManyMatch any", [=] { return one(new ManyMatch(1)); }, "PQMTCBD"},
        {"ManyMatch none", [=] { return one(new ManyMatch(2)); }, ""},
        {"ManyMatch other kind", [=] { return one(new ManyMatch(7)); }, ""},
        {"KoviMatch", [=] { return one(new KoviMatch(0)); }, "PQ"},
        {"KoviMatch none", [=] { return one(new KoviMatch(2)); }, "MTCBD"},
        {"KoviMatch other kind", [=] { return one(new KoviMatch(5)); }, "PQ"},
        {"MiceMatch", [=] { return one(new MiceMatch(0)); }, "M"},
        {"ToyzMatch", [=] { return one(new ToyzMatch(1)); }, "T"},
        {"ChrzMatch", [=] { return one(new ChrzMatch(0)); }, "PQM"},
        {"ClotMatch", [=] { return one(new ClotMatch(0)); }, "C"},
        {"BaskMatch", [=] { return one(new BaskMatch(0)); }, "B"},
        {"BaskMatch none", [=] { return one(new BaskMatch(2)); }, "PQMTCD"},
        {"DoorMatch", [=] { return one(new DoorMatch(0)); }, "D"},
        {"LiveMatch second adopted pet", [=] { return one(new LiveMatch(0, 1)); }, "Q"},
        {"LiveMatch none of the first", [=] { return one(new LiveMatch(2, 0)); }, "QMTCBD"},
        {"LiveMatch of no adopted pet", [=] { return one(new LiveMatch(0, -1)); }, ""},
        {"AdjMatch without tests, all", [] { return Adj(0, {}); }, "PQMTCBD"},
        {"AdjMatch without tests, any", [] { return Adj(1, {}); }, ""},
        {"AdjMatch without tests, none", [] { return Adj(2, {}); }, "PQMTCBD"},
        {"AdjMatch all", [] { return Adj(0, {{eAdjSize, eTestAtLeast, 30}, {eAdjSize, eTestAtMost, 50}}); }, "T"},
        {"AdjMatch any", [] { return Adj(1, {{eAdjType, eTestEqual, 2}, {eAdjSize, eTestEqual, 40}}); }, "TD"},
        {"AdjMatch none", [] { return Adj(2, {{eAdjType, eTestEqual, 2}, {eAdjSize, eTestNear10, 45}}); }, "PQMCB"},
        {"AdjMatch other kind", [] { return Adj(9, {{eAdjType, eTestNotEqual, 2}}); }, ""},
        // Tests past the first eight are kept and run as well.
        {"AdjMatch all of ten", [] { return Adj(0, AtLeast30Then({eAdjSize, eTestAtMost, 50})); }, "T"},
        {"AdjMatch all of ten, the tenth failing", [] { return Adj(0, AtLeast30Then({eAdjSize, eTestAtMost, 20})); },
         ""},
        {"MaxiMatch any", [] { return Maxi(1, {new KoviMatch(0), new ToyzMatch(0)}); }, "PQT"},
        {"MaxiMatch all", [] { return Maxi(0, {new ChrzMatch(0), new MiceMatch(2)}); }, "PQ"},
        {"MaxiMatch none", [] { return Maxi(2, {new ChrzMatch(0), new BaskMatch(0)}); }, "TCD"},
        {"MaxiMatch without members, all", [] { return Maxi(0, {}); }, "PQMTCBD"},
        {"MaxiMatch without members, any", [] { return Maxi(1, {}); }, ""},
        {"MaxiMatch nested",
         [] {
             auto inner = Maxi(0, {new ToyzMatch(0)});
             auto adj = Adj(0, {{eAdjSize, eTestEqual, 40}});
             // P passes through the LiveMatch, T through both inner matches and D through the
             // DoorMatch. T is still named once, and the names follow the order of the sprites,
             // not of the members.
             return Maxi(1, {new LiveMatch(0, 0), inner.release(), adj.release(), new DoorMatch(0)});
         },
         "PTD"},
        {"GUIDMatch any", [] { return Guids(1, {104, 107}); }, "TD"},
        {"GUIDMatch none", [] { return Guids(2, {101}); }, "QMTCBD"},
        {"GUIDMatch all of two", [] { return Guids(0, {101, 102}); }, ""},
    };
}

} // namespace

TEST_F(MatchTest, EachKindAndTestPassesItsSpritesAndClonesAnswerAlike)
{
    for (const MatchRow& row : KindRows()) {
        const std::unique_ptr<Match> match = row.make();
        EXPECT_EQ(Passing(*match), row.passing) << row.name;
        EXPECT_EQ(match->ScreenVrel(nullptr), nullptr) << row.name;
        std::unique_ptr<Match> clone(match->Clone());
        // Dereferencing gives the dynamic type, so a Clone that returned only a plain base object
        // would be caught.
        EXPECT_EQ(typeid(*clone), typeid(*match)) << row.name;
        EXPECT_EQ(clone->GetKind(), match->GetKind()) << row.name;
        const std::unique_ptr<Match> cloneOfClone(clone->Clone());
        clone.reset(); // a clone owns everything it holds
        EXPECT_EQ(Passing(*cloneOfClone), row.passing) << row.name << " (clone)";
    }
}

TEST_F(MatchTest, ASpriteMarkedForDeletionNeverPasses)
{
    // The mark outranks the kind: even Match(0) and the "none" rows, which pass sprites for
    // failing a test, must now give an empty string.
    for (VrelSprite* s : m_all) s->SetShouldIBeDeleted(true);
    for (const MatchRow& row : KindRows()) EXPECT_EQ(Passing(*row.make()), "") << row.name;
}

TEST_F(MatchTest, AdjectiveComparisons)
{
    struct Case {
        ETest test;
        int a, v;
        bool passes;
    };
    // The near tests leave out the limit itself: against 50, near 10 passes 41 to 59 and fails 40
    // and 60, while near 20 passes 31 to 69. Unknown tests such as 6 and -1 fail even for equal
    // values. INT_MAX minus INT_MIN would wrap to -1 in 32 bits and look near, so the distance has
    // to be taken in a wider range.
    const Case cases[] = {
        {eTestEqual, 5, 5, true},       {eTestEqual, 5, 6, false},       {eTestAtLeast, 6, 5, true},
        {eTestAtLeast, 5, 5, true},     {eTestAtLeast, 4, 5, false},     {eTestAtMost, 4, 5, true},
        {eTestAtMost, 5, 5, true},      {eTestAtMost, 6, 5, false},      {eTestNotEqual, 5, 6, true},
        {eTestNotEqual, 5, 5, false},   {eTestNear10, 59, 50, true},     {eTestNear10, 41, 50, true},
        {eTestNear10, 60, 50, false},   {eTestNear10, 40, 50, false},    {eTestNear20, 69, 50, true},
        {eTestNear20, 31, 50, true},    {eTestNear20, 70, 50, false},    {eTestNear20, 30, 50, false},
        {eTestNear10, -1, -1, true},    {6, 5, 5, false},                {-1, 5, 5, false},
        // The difference of the extremes does not wrap round into a small number.
        {eTestNear10, INT_MAX, INT_MIN, false}, {eTestNear20, INT_MIN, INT_MIN + 19, true},
    };
    VrelSprite& s = MakeSprite("S");
    for (const Case& c : cases) {
        s.SetAdjValue(eAdjBounce, c.a);
        // A new match for each case, since Append adds to the tests already there and the count
        // below must be 1.
        AdjMatch match(0);
        match.Append(eAdjBounce, c.test, c.v);
        EXPECT_EQ(match.ScreenVrel(&s) != nullptr, c.passes) << "test " << c.test << " a " << c.a << " v " << c.v;
        EXPECT_EQ(match.GetTestSize(), 1);
    }
}

namespace {

// A null entry is written as a dash, so the string shows the places in the list as well as the
// names.
std::string MatchNames(const tlvector<VrelSprite*>& list)
{
    std::string out;
    for (VrelSprite* s : list) out += s ? s->GetLoadInfo().name : "-";
    return out;
}
std::string MatchNames(const tlvector<XTSmartPtr<VrelSprite>>& list)
{
    std::string out;
    for (const XTSmartPtr<VrelSprite>& s : list) out += s ? s->GetLoadInfo().name : "-";
    return out;
}

template <class List>
List ListOf(const std::vector<VrelSprite*>& sprites)
{
    List list;
    // Append() gives a reference to the new slot. Assigning a raw pointer to it works for both
    // list kinds, which lets one template fill either.
    for (VrelSprite* s : sprites) list.Append() = s;
    return list;
}

} // namespace

TEST_F(MatchTest, ScreeningInPlaceKeepsPlacesOrShrinks)
{
    VrelSprite* pet = m_all[0];
    VrelSprite* toy = m_all[3];
    VrelSprite& gone = MakeSprite<KindSprite>("X");
    // Being a toy, X would pass but for its deletion mark, so the dash in its place can only come
    // from that mark.
    static_cast<KindSprite&>(gone).toy = true;
    gone.SetShouldIBeDeleted(true);
    const std::vector<VrelSprite*> input{pet, nullptr, toy, &gone, toy};
    const ToyzMatch toys(0);

    auto raw = ListOf<tlvector<VrelSprite*>>(input);
    // With true, failing entries become null and the size stays 5. With false they are taken out
    // and the rest close up, so both copies of the toy remain and the count is 2.
    EXPECT_EQ(toys.ScreenList(raw, true), 5);
    EXPECT_EQ(MatchNames(raw), "--T-T");
    // The list is filled again because the previous call changed it in place.
    raw = ListOf<tlvector<VrelSprite*>>(input);
    EXPECT_EQ(toys.ScreenList(raw, false), 2);
    EXPECT_EQ(MatchNames(raw), "TT");

    auto weak = ListOf<tlvector<XTSmartPtr<VrelSprite>>>(input);
    EXPECT_EQ(toys.ScreenList(weak, true), 5);
    EXPECT_EQ(MatchNames(weak), "--T-T");
    weak = ListOf<tlvector<XTSmartPtr<VrelSprite>>>(input);
    EXPECT_EQ(toys.ScreenList(weak, false), 2);
    EXPECT_EQ(MatchNames(weak), "TT");

    tlvector<VrelSprite*> empty;
    EXPECT_EQ(toys.ScreenList(empty, false), 0);
    EXPECT_EQ(toys.ScreenList(empty, true), 0);
}

TEST_F(MatchTest, ScreeningIntoAnotherListAppendsForEveryPairingOfListKinds)
{
    VrelSprite* pet = m_all[0];
    VrelSprite* toy = m_all[3];
    auto dying = std::make_unique<KindSprite>();
    dying->toy = true;
    const std::vector<VrelSprite*> input{pet, nullptr, toy, dying.get()};
    auto weakIn = ListOf<tlvector<XTSmartPtr<VrelSprite>>>(input);
    // The weak list had to be filled before this. From here on the last pointer in input no longer
    // points to a sprite, so rawLive is built from its own list with null in that place.
    dying.reset(); // the weak list's entry becomes null
    const auto rawLive = ListOf<tlvector<VrelSprite*>>({pet, nullptr, toy, nullptr});
    const ToyzMatch toys(0);

    // The output is taken by value, so each pairing starts with an empty list of its own kind.
    auto check = [&](const auto& in, auto out, const char* what) {
        out.Append() = pet; // what the output held before stays in front
        // The return value counts what this call added, not the whole list: four places here,
        // giving P--T- after the P already there, and then one more T when failing entries are
        // left out.
        EXPECT_EQ(toys.ScreenList(in, out, true), 4) << what;
        EXPECT_EQ(MatchNames(out), "P--T-") << what;
        EXPECT_EQ(toys.ScreenList(in, out, false), 1) << what;
        EXPECT_EQ(MatchNames(out), "P--T-T") << what;
        decltype(out) fresh;
        // The input's type is a const reference, so both parts are stripped to declare an empty
        // list of the same kind.
        std::remove_cvref_t<decltype(in)> none;
        EXPECT_EQ(toys.ScreenList(none, fresh, true), 0) << what;
        EXPECT_EQ(fresh.GetCount(), 0) << what;
    };
    check(rawLive, tlvector<VrelSprite*>(), "raw into raw");
    check(rawLive, tlvector<XTSmartPtr<VrelSprite>>(), "raw into weak");
    check(weakIn, tlvector<VrelSprite*>(), "weak into raw");
    check(weakIn, tlvector<XTSmartPtr<VrelSprite>>(), "weak into weak");

    EXPECT_EQ(toys.CountMatch(rawLive), 1);
    EXPECT_EQ(toys.CountMatch(weakIn), 1);
    // Null entries never count, whatever the kind: Match(0) finds just the pet and the toy among
    // four entries, and Match(2) finds none.
    EXPECT_EQ(Match(0).CountMatch(weakIn), 2);
    EXPECT_EQ(Match(2).CountMatch(weakIn), 0);

    // A list screened into itself sees only its own entries.
    auto self = ListOf<tlvector<VrelSprite*>>({pet, toy});
    // The number of entries has to be fixed before the first append, or the loop would keep
    // meeting what it has just added. Two entries go in, two are added, and the list ends as PTPT.
    EXPECT_EQ(Match(0).ScreenList(self, self, false), 2);
    EXPECT_EQ(MatchNames(self), "PTPT");
}
