// How a pet stands towards sprites: attitude and known flag, the unfamiliar-sprite event and when it stays quiet,
// the first affinity towards another pet and its proportions, the favourite toy within reach, never afraid.
#include "Kovi/heredity/AssociationMatrix.h"
#include "Kovi/heredity/Personality.h"
#include "PerceptionTestSupport.h"
#include "Platform/Random.h"

namespace perceptiontest {
namespace {

// A pet of ours that answers its relationships itself, from its record's associations.
class KnowingPet : public OurPet {
public:
    KnowingPet(bool cat, int16_t id) : OurPet(cat, id)
    {
        // ReinforceAssociation is called through this pointer in the tests, so the matrix has to
        // exist before a test starts teaching the pet.
        record.associations = std::make_unique<AssociationMatrix>();
        XGUID guid;
        // The id is split over the first two bytes, so id 200 gives 0xC8 and 0x00 and id 201 gives
        // 0xC9 and 0x00. Affinities are stored and looked up by this identifier, and two pets
        // sharing one would share an affinity.
        guid.bytes[0] = uint8_t(id);
        guid.bytes[1] = uint8_t(id >> 8);
        guid.bytes[15] = 0x5A;
        GetLoadInfo().guid = guid;
    }
    // Naming PetSprite skips any override in between, so the tests get PetSprite's own attitude,
    // known flag and event.
    int GetSpriteRelationship(VrelSprite* sprite, RelationshipType& known, bool quiet) override
    {
        return PetSprite::GetSpriteRelationship(sprite, known, quiet);
    }
};

// A toy of a class of its own: the personality knows toys by class.
class FavouriteBall : public VrelSprite {
public:
    FavouriteBall() { mClassID = 4321; }
};

class RelationshipTest : public PerceptionTest {
protected:
    // Registers the pet with the world and puts it in the area. The vector owns it through a
    // pointer, so the reference handed back stays good when a later call makes the vector grow.
    KnowingPet& Knowing(bool cat, int16_t id)
    {
        knowing.push_back(std::make_unique<KnowingPet>(cat, id));
        KnowingPet& pet = *knowing.back();
        g_Oberon.AddVrel(pet);
        area->AddVrel(pet, -1);
        return pet;
    }
    // The pets leave g_Oberon while they still exist and are destroyed afterwards. The screen
    // saver flag is global and is cleared here too, because a test that stops early would
    // otherwise hand it on to the next one.
    void TearDown() override
    {
        for (auto& pet : knowing) g_Oberon.RemVrel(*pet);
        knowing.clear();
        Get_ShlGlobals()->mScreenSaverRunning = false;
        PerceptionTest::TearDown();
    }
    // Each comparison adds 0 or 1, so other kinds of events in the list do not count.
    static int Unfamiliar(PetSprite& pet)
    {
        int n = 0;
        for (const EventToken& e : pet.GetEventList().GetEntries()) n += e.kind == eEventRelationshipMade;
        return n;
    }
    std::vector<std::unique_ptr<KnowingPet>> knowing;
};

TEST_F(RelationshipTest, UnknownSpritesAreNeutralAndKnownOnesReportTheirAttitudeAndAffinity)
{
    KnowingPet& pet = Knowing(false, 200);
    KnowingPet& other = Knowing(true, 201);
    VrelSprite& toy = Thing(300, {{eAdjType, 6}});
    pet.traits[eTraitConfidence] = 100;

    // Nothing has been learned about the toy yet: 50 is the neutral attitude, and type 1 with
    // modifier 0 is the neutral affinity.
    const PetSprite::SpriteRelationship unknown = pet.ReadSpriteRelationship(&toy, true);
    EXPECT_EQ(unknown.attitude, 50);
    EXPECT_FALSE(unknown.known);
    EXPECT_EQ(unknown.affinityType, 1);
    EXPECT_EQ(unknown.affinityModifier, 0);

    Personality& personality = *pet.GetPersonality();
    personality.LearnAboutSprite(&toy);
    pet.record.associations->ReinforceAssociation(&toy, AssociationMatrix::kNoGoalClassId, 30);
    const PetSprite::SpriteRelationship known = pet.ReadSpriteRelationship(&toy, true);
    EXPECT_TRUE(known.known);
    // The expected attitude is read back from the personality, so the check does not depend on the
    // number a reinforcement of 30 leads to.
    EXPECT_EQ(known.attitude, personality.GetAttitudeTowardsSprite(&toy));
    EXPECT_EQ(known.affinityType, 1) << "a toy has no affinity";

    personality.LearnAboutSprite(&other);
    AffinityDescriptor stored;
    stored.type = 2;
    stored.modifier = 5;
    // Type 2 and modifier 5 both differ from the neutral 1 and 0, so the checks below can tell a
    // stored affinity from a default one.
    personality.SetAffinity(other.GetLoadInfo().guid, stored);
    const PetSprite::SpriteRelationship friendPet = pet.ReadSpriteRelationship(&other, true);
    EXPECT_TRUE(friendPet.known);
    EXPECT_EQ(friendPet.affinityType, 2);
    EXPECT_EQ(friendPet.affinityModifier, 5);

    // The screen saver makes every sprite neutral, known or not.
    Get_ShlGlobals()->mScreenSaverRunning = true;
    const PetSprite::SpriteRelationship saver = pet.ReadSpriteRelationship(&other, false);
    EXPECT_EQ(saver.attitude, 50);
    // The known flag survives the screen saver, while the stored affinity of 2 and 5 is hidden
    // behind 1 and 0.
    EXPECT_TRUE(saver.known);
    EXPECT_EQ(saver.affinityType, 1);
    EXPECT_EQ(saver.affinityModifier, 0);
}

TEST_F(RelationshipTest, OnlyAnUnfamiliarPlainSpriteOutsideTheScreenSaverIsReported)
{
    struct Case {
        const char* name;
        std::initializer_list<std::pair<EAdj, int>> adjectives;
        bool quiet, saver, pet;
        int confidence;
        // The event comes by chance, so a case gives a range: 80 to 120 of 200 is a rate of 0.4 to
        // 0.6, and 8 to 35 is one of 0.04 to 0.175. A range of 0 to 0 allows no event at all.
        int lowest, highest; // events over 200 asks
    } cases[] = {
        {"plain, timid", {}, false, false, false, 0, 80, 120},
        {"plain, bold", {}, false, false, false, 100, 8, 35},
        {"quiet", {}, true, false, false, 0, 0, 0},
        {"screen saver", {}, false, true, false, 0, 0, 0},
        {"toyz 12", {{eAdjToyz, 12}}, false, false, false, 0, 0, 0},
        {"trainable treat", {{eAdjTasty, 95}, {eAdjEdible, 100}}, false, false, false, 0, 0, 0},
        {"a pet", {}, false, false, true, 0, 0, 0},
    };
    int16_t id = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KnowingPet& pet = Knowing(false, id++);
        pet.traits[eTraitConfidence] = c.confidence;
        VrelSprite* sprite = c.pet ? static_cast<VrelSprite*>(&Knowing(true, id++)) : &Thing(id++, c.adjectives);
        Get_ShlGlobals()->mScreenSaverRunning = c.saver;
        int events = 0;
        for (int i = 0; i < 200; ++i) {
            // Emptied before each ask, so Unfamiliar counts what this one call pushed and nothing
            // left over from earlier ones.
            pet.GetEventList().Empty();
            // Starting from 1 makes the check for 0 below prove that the call wrote the flag.
            RelationshipType known = 1;
            EXPECT_EQ(pet.GetSpriteRelationship(sprite, known, c.quiet), 50);
            EXPECT_EQ(known, 0);
            events += Unfamiliar(pet);
        }
        EXPECT_GE(events, c.lowest);
        EXPECT_LE(events, c.highest);
        Get_ShlGlobals()->mScreenSaverRunning = false;
    }
}

TEST_F(RelationshipTest, FirstAffinitiesFollowTheKindsProportionsAndThePetItselfDrawsNothing)
{
    KnowingPet& dog = Knowing(false, 200);
    KnowingPet& otherDog = Knowing(false, 201);
    KnowingPet& cat = Knowing(true, 202);
    platform::GlobalRandom().Seed(99);

    struct Case {
        KnowingPet* other;
        double shares[3]; // types 0, 1, 2 out of 16
    } cases[] = {{&otherDog, {3, 8, 5}}, {&cat, {7, 6, 3}}};
    // Over 16000 meetings the first row expects about 3000, 8000 and 5000 of the three types; the
    // tolerance of 0.02 is 320 meetings either way.
    constexpr int kMeetings = 16000;
    for (const Case& c : cases) {
        int counts[3] = {};
        for (int i = 0; i < kMeetings; ++i) {
            dog.SetFreshPetAffinity(c.other);
            AffinityDescriptor affinity;
            // -1 lies outside 0 to 2, so a lookup that leaves the type unwritten is caught by the
            // range check.
            affinity.type = -1;
            ASSERT_TRUE(dog.GetPersonality()->GetAffinity(c.other->GetLoadInfo().guid, affinity));
            ASSERT_GE(affinity.type, 0);
            ASSERT_LE(affinity.type, 2);
            EXPECT_EQ(affinity.modifier, 0);
            ++counts[affinity.type];
        }
        for (int t = 0; t < 3; ++t)
            EXPECT_NEAR(double(counts[t]) / kMeetings, c.shares[t] / 16, 0.02) << "type " << t;
        EXPECT_TRUE(dog.GetPersonality()->DoIKnowOfSprite(c.other));
    }

    const platform::Random before = platform::GlobalRandom();
    dog.SetFreshPetAffinity(&dog);
    // The generator is copied before and after the call and the copies' next numbers are compared:
    // a draw in between would put them at different places in the sequence. Working on copies
    // leaves the global generator where it was.
    platform::Random after = platform::GlobalRandom();
    platform::Random expected = before;
    EXPECT_EQ(after.Next(), expected.Next()) << "no draw for the pet itself";
    AffinityDescriptor self;
    self.type = -1;
    ASSERT_TRUE(dog.GetPersonality()->GetAffinity(dog.GetLoadInfo().guid, self));
    EXPECT_EQ(self.type, 1);
    EXPECT_EQ(self.modifier, 0);
}

TEST_F(RelationshipTest, TheFavouriteToyCountsOnlyWithinReachAndFullConfidenceIsNeverAfraid)
{
    KnowingPet& pet = Knowing(true, 200);
    EXPECT_EQ(pet.GetFavoriteToy(), nullptr) << "no favourite at all";
    VrelSprite& ball = MakeSprite<FavouriteBall>("Ball", 300, XRect(95, 95, 105, 105));
    ball.SetAdjValue(eAdjType, 6);
    area->AddVrel(ball, -1);
    g_Oberon.AddVrel(ball);
    pet.GetPersonality()->LearnAboutSprite(&ball);
    pet.record.associations->ReinforceAssociation(&ball, AssociationMatrix::kNoGoalClassId, 40);
    // 6 is the type the ball was given above; the personality is asked for its favourite of that
    // type.
    VrelSprite* favourite = pet.GetPersonality()->GetFavoriteSprite(6);
    ASSERT_EQ(favourite, &ball);
    EXPECT_EQ(pet.GetFavoriteToy(), &ball);
    // Out of the scene the personality still names it, but the pet cannot reach it.
    area->RemVrel(ball);
    EXPECT_EQ(pet.GetFavoriteToy(), nullptr);
    // Leaving the area did not take the ball out of the world's own list, so that is done
    // separately.
    g_Oberon.RemVrel(ball);

    // The limit lies at full confidence: 100 is never afraid, 99 already may be.
    for (auto [confidence, never] : {std::pair{100, true}, {99, false}, {0, false}}) {
        pet.traits[eTraitConfidence] = confidence;
        EXPECT_EQ(pet.AmINeverAfraid(), never) << confidence;
    }
}

} // namespace
} // namespace perceptiontest
