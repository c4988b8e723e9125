// A pet's toy and prop finders on the real world objects: tables of small toys in the scene and in the carrying
// case, with seeded draws.
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/HandWorld.h"
#include "Kovi/world/Match.h"
#include "Platform/Random.h"
#include "Support/TestBreed.h"

#include <set>

namespace worldtest {
namespace {

// A pet that knows every sprite; the test decides what counts as shut in, how it feels and how doggy others are.
class FinderPet : public TestBreed<PetSprite> {
public:
    // Leaves the list as it is and returns its full count, so the finders go on with each
    // candidate they gathered.
    int RemoveSpritesWeDontKnowAbout(tlvector<XTSmartPtr<VrelSprite>>& sprites) override { return sprites.GetCount(); }
    bool IsSpriteInContainer1(VrelSprite* s) const override
    {
        // Adds to the real check instead of replacing it, so a sprite that really lies in a
        // container still counts as shut in.
        return contained.count(s) || TestBreed<PetSprite>::IsSpriteInContainer1(s);
    }
    // The hand is the one sprite this pet can object to, and okAboutCursor lifts that.
    bool IFeelOKAbout(VrelSprite* s) override { return s != VrelSprite::s_CursorSprite.get() || okAboutCursor; }
    int GetTraitValue2(const CharacterSprite* c, BehaviorTrait trait) const override
    {
        // Only the dogginess of other characters is adjustable; the pet's own traits and all other
        // traits read 50.
        return c != this && trait == eTraitDogginess ? dogginess : 50;
    }
    // Gives each sprite the same relationship, so liking one more than another can't tip the
    // choice in a finder.
    int GetSpriteRelationship(VrelSprite*, RelationshipType& type, bool) override
    {
        type = 1;
        return 50;
    }
    std::set<VrelSprite*> contained;
    bool okAboutCursor = false;
    int dogginess = 100;
};

class PetFindersTest : public HandWorldTest {
protected:
    void SetUp() override
    {
        HandWorldTest::SetUp();
        m_pet = &PutPet("Pet", XRect(450, 420, 550, 480));
    }
    void TearDown() override
    {
        // The global still points to the case a test may have put there. It is cleared before the
        // base class tears the world down, so it can't dangle into the next test.
        g_Case = nullptr;
        HandWorldTest::TearDown();
    }

    FinderPet& PutPet(const char* name, XRect where)
    {
        FinderPet& pet = Put<FinderPet>(where, name);
        pet.SetPhysical(false);
        // Makes the pet a host, which the ball test relies on when it moves used toys into it.
        pet.InitHost(eOpenAll, false, 0);
        return pet;
    }

    struct Adj {
        EAdj adj;
        int value;
    };
    // Makes a toy of type 6 and size 20 in the scene, or in the host given. The listed adjectives
    // are set after these defaults and can override them, as {eAdjSize, 100} does for the toy that
    // is too big.
    VrelSprite& Toy(XRect where, std::initializer_list<Adj> adjectives, Host* in = nullptr)
    {
        VrelSprite& toy = MakeSprite("Toy", -1, where);
        toy.SetPhysical(false);
        toy.SetAdjValue(eAdjType, 6);
        toy.SetAdjValue(eAdjSize, 20);
        for (const Adj& a : adjectives) toy.SetAdjValue(a.adj, a.value);
        g_Oberon.MoveVrelToHost(toy, in ? *in : *m_area, -1);
        return toy;
    }

    Sprite_Case& PutCase()
    {
        Sprite_Case& carryingCase = Put<Sprite_Case>(XRect(0, 500, 300, 700), "Case");
        carryingCase.InitHost(eOpenAll, false, 0);
        // The finders learn of the case through this global, so a test without PutCase runs as if
        // there were none.
        g_Case = &carryingCase;
        return carryingCase;
    }

    // What the finder returns over forty seeds.
    template <class Find>
    std::multiset<VrelSprite*> Over(Find find)
    {
        // A null result is counted like any other, so the counts for one call of Over add up to
        // 40.
        std::multiset<VrelSprite*> seen;
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            platform::GlobalRandom().Seed(seed);
            seen.insert(find());
        }
        return seen;
    }

    FinderPet* m_pet = nullptr;
};

// The only toy lies in the case and the scene has none, so all 40 seeds must return it. At case
// size 0 the generic finder stops looking there and returns null for all of them.
TEST_F(PetFindersTest, WithNoToysInTheSceneTheCaseIsSearchedUnlessItIsMinimised)
{
    Sprite_Case& carryingCase = PutCase();
    VrelSprite& inCase = Toy(XRect(20, 550, 60, 590), {}, &carryingCase);
    AdjMatch any;
    any.Append(eAdjType, eTestEqual, 6);
    auto generic = [&] { return m_pet->GenericFindToyMatch(any, false); };
    auto desktop = [&] { return m_pet->GenericFindDesktopToyMatch(any, false); };
    EXPECT_EQ(Over(generic).count(&inCase), 40u);
    EXPECT_EQ(Over(desktop).count(nullptr), 40u) << "the desktop finder never looks in the case";
    carryingCase.SetCaseSize(0);
    EXPECT_EQ(Over(generic).count(nullptr), 40u);
}

// With one of two toys shut in, a pick hits it half the time, and two picks in a row do so 1/2 *
// 1/2 = 1/4 of the time, which gives null. With both shut in, null is the only result.
TEST_F(PetFindersTest, TheDesktopFinderGivesUpAfterTwoPicksInContainers)
{
    VrelSprite& shut = Toy(XRect(100, 100, 120, 120), {});
    VrelSprite& open = Toy(XRect(200, 100, 220, 120), {});
    m_pet->contained.insert(&shut);
    AdjMatch any;
    any.Append(eAdjType, eTestEqual, 6);
    const std::multiset<VrelSprite*> seen = Over([&] { return m_pet->GenericFindDesktopToyMatch(any, false); });
    EXPECT_EQ(seen.count(&shut), 0u);
    EXPECT_GT(seen.count(&open), 0u);
    EXPECT_GT(seen.count(nullptr), 0u) << "a quarter of the time both picks are shut in";
    m_pet->contained.insert(&open);
    EXPECT_EQ(Over([&] { return m_pet->GenericFindDesktopToyMatch(any, false); }).count(nullptr), 40u);
}

// The second toy is as pretty as the first and differs only in its size of 100, so its absence
// from the results is due to size. Once a toy with eAdjAphrodisiac is there the finder no longer
// comes back empty; which of the two it returns is not checked.
TEST_F(PetFindersTest, ARomanticToyCanBeMissedThoughAPrettyOneLiesThere)
{
    VrelSprite& pretty = Toy(XRect(100, 100, 120, 120), {{eAdjPretty, 60}});
    Toy(XRect(200, 100, 220, 120), {{eAdjPretty, 60}, {eAdjSize, 100}});
    const std::multiset<VrelSprite*> seen = Over([&] { return m_pet->FindRomanticToy(); });
    EXPECT_GT(seen.count(&pretty), 0u);
    EXPECT_GT(seen.count(nullptr), 0u);
    EXPECT_EQ(seen.count(&pretty) + seen.count(nullptr), 40u) << "too big is never romantic";
    VrelSprite& scent = Toy(XRect(300, 100, 320, 120), {{eAdjAphrodisiac, 1}});
    EXPECT_EQ(Over([&] { return m_pet->FindRomanticToy(); }).count(nullptr), 0u);
    (void)scent;
}

TEST_F(PetFindersTest, FoodOnlyHalfEdibleIsFoundOnlyWhileTheShelfIsShown)
{
    VrelSprite& snack = Toy(XRect(100, 100, 120, 120), {{eAdjEdible, 60}});
    EXPECT_EQ(Over([&] { return m_pet->FindAFoodProp(); }).count(nullptr), 40u);
    // Nothing is put in the case; its presence alone turns the result for the snack in the scene
    // from null into a find.
    PutCase();
    EXPECT_EQ(Over([&] { return m_pet->FindAFoodProp(); }).count(&snack), 40u);
    VrelSprite& meal = Toy(XRect(200, 100, 220, 120), {{eAdjEdible, 100}});
    EXPECT_EQ(Over([&] { return m_pet->FindAFoodProp(); }).count(&meal), 40u) << "wholly edible comes first";
}

// The rectangle grows by 20 on each side, and touching edges do not overlap. A toy whose left edge
// is at 160 is out and one at 159 is in; likewise a right edge at 80 is out and one at 81 is in.
TEST_F(PetFindersTest, ABallNearASpriteMustOverlapItsWidenedRectangle)
{
    VrelSprite& s = Toy(XRect(100, 100, 140, 140), {});
    struct Case {
        XRect toy;
        bool near;
    };
    // The widened rectangle is (80, 80) to (160, 160).
    const Case cases[] = {{XRect(160, 100, 180, 120), false}, {XRect(159, 100, 179, 120), true},
                          {XRect(60, 100, 80, 120), false},   {XRect(61, 100, 81, 120), true},
                          {XRect(100, 160, 120, 180), false}, {XRect(100, 60, 120, 81), true}};
    for (const Case& c : cases) {
        VrelSprite& toy = Toy(c.toy, {});
        EXPECT_EQ(m_pet->FindBouncyBallishPropNearSprite(&s), c.near ? &toy : nullptr) << c.toy.left << "," << c.toy.top;
        // Takes the toy out of the scene and clears its type, so it can't be found in place of the
        // next row's toy.
        g_Oberon.MoveVrelToHost(toy, *m_pet, -1);
        toy.SetAdjValue(eAdjType, 0);
    }
    // By now s is the only toy left in the scene, and it lies within its own widened rectangle, so
    // the finder has to leave it out explicitly.
    EXPECT_EQ(m_pet->FindBouncyBallishPropNearSprite(&s), nullptr) << "never the sprite itself";
}

// The two candidates are judged apart: the other pet needs a dogginess of 100, so 99 is too
// little, and the hand needs the pet to feel all right about it. If neither qualifies, as in the
// second row, neither is returned.
TEST_F(PetFindersTest, AFetchPartnerIsAFullyDoggyPetOrTheHand)
{
    FinderPet& other = PutPet("Other", XRect(700, 420, 800, 480));
    struct Case {
        int dogginess;
        bool okAboutCursor;
        bool partner, cursor;
    };
    const Case cases[] = {
        {100, false, true, false}, {99, false, false, false}, {99, true, false, true}, {100, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dogginess);
        m_pet->dogginess = c.dogginess;
        m_pet->okAboutCursor = c.okAboutCursor;
        const std::multiset<VrelSprite*> seen = Over([&] { return m_pet->FindFetchPartner(); });
        EXPECT_EQ(seen.count(&other) > 0, c.partner);
        EXPECT_EQ(seen.count(m_cursor) > 0, c.cursor);
        if (c.partner && c.cursor) {
            // Only the order of the two counts is checked, which leaves room for the spread over
            // 40 seeds.
            EXPECT_GT(seen.count(m_cursor), seen.count(&other)) << "the hand three times in four";
        }
    }
    // The settings of the last row still hold, with both the pet and the hand fit for fetching,
    // yet no tug partner is found.
    EXPECT_EQ(m_pet->FindTugPartner(), nullptr);
}

} // namespace
} // namespace worldtest
