/*
 * Checks how a pet's personality turns inherited attitudes and learned associations into feelings,
 * rewards and favourites. The fixture wires a record, a pet and a Personality together; tests
 * teach values through Learn or the Personality's own methods and read back attitudes, fears and
 * the favourite toy. What was learned lives in the record's association matrix, which Personality
 * reaches through the pet. Relaxing depends on the installed clock, and picking a favourite
 * depends on the sprites registered in g_Oberon.
 */
#include "Kovi/heredity/Personality.h"

#include "HereditySupport.h"
#include "Kovi/heredity/BehaviorDescriptor.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/Oberon.h"

#include <gtest/gtest.h>

#include <memory>
#include "Support/TestBreed.h"

using namespace heredity_test;

namespace {

class TestToy : public VrelSprite {
public:
    TestToy(uint16_t classId, int32_t type)
    {
        mClassID = classId;
        SetAdjValue(eAdjType, type);
    }
};

class TestPet : public TestBreed<> {
public:
    TestPet(uint16_t classId, uint8_t tag, int16_t session)
    {
        mClassID = classId;
        LoadInfo info;
        info.guid.bytes[0] = tag;
        info.id = session;
        SetLoadInfo(info);
    }
};

// A pet with a record holding a matrix and attitudes, and a temperament (goal attitude 10) of 80.
class PersonalityTest : public ::testing::Test {
protected:
    PersonalityTest()
    {
        m_record.associations = std::make_unique<AssociationMatrix>();
        m_record.spriteAttitudes = std::make_unique<SpriteDescriptor>();
        m_record.goalAttitudes = std::make_unique<GoalDescriptor>();
        (*m_record.goalAttitudes)[Personality::kTemperamentAttitude] = DataValue(80, 0);
        m_pet.SetKoviInfo(&m_record);
        // Built after the record and its temperament of 80 are in place, since nothing later in
        // the fixture sets relaxPeriod, which the first test expects at 90.
        m_personality = Personality(&m_pet);
        m_personality.pet = &m_pet;
    }

    AssociationMatrix& Matrix() { return *m_record.associations; }
    void Learn(VrelSprite* sprite, int16_t goal, int value)
    {
        Matrix().ReinforceAssociation(Personality::IdentifierOf(sprite), goal, value);
    }

    InstalledClock m_clock;
    // Declared before the pet and the personality: members are destroyed in reverse order, so the
    // record outlives the objects that point to it.
    KoviInfo m_record;
    TestPet m_pet{4001, 1, 200};
    Personality m_personality;
};

} // namespace

TEST_F(PersonalityTest, TheRelaxPeriodAndReinforcementFollowTheTemperament)
{
    EXPECT_EQ(m_personality.relaxPeriod, 90);
    // The first argument picks the sign and the second the weaker strength: 4 or 1 at temperament
    // 80, against 3 at the neutral 50 below.
    EXPECT_EQ(m_personality.CalcReinforcementStrength(true, false), 4);
    EXPECT_EQ(m_personality.CalcReinforcementStrength(false, false), -4);
    EXPECT_EQ(m_personality.CalcReinforcementStrength(true, true), 1);
    EXPECT_EQ(m_personality.CalcReinforcementStrength(false, true), -1);

    // Without a record the pet is even-tempered.
    Personality alone;
    DataValue v;
    alone.GetBehavioralAttitude(10, v);
    EXPECT_EQ(v.value, 50);
    EXPECT_EQ(alone.CalcReinforcementStrength(true, false), 3);
    AffinityDescriptor out{9, 9};
    EXPECT_FALSE(alone.GetAffinity(XGUID(), out));
    EXPECT_EQ(out, (AffinityDescriptor{1, 0}));
}

TEST_F(PersonalityTest, AttitudeTowardsASpriteIsItsSimilarityPlusWhatWasLearned)
{
    (*m_record.spriteAttitudes)[eAdjSize] = DataValue(60, 10);
    TestToy small(30, 3), apt(31, 3);
    small.SetAdjValue(eAdjSize, 10);
    apt.SetAdjValue(eAdjSize, 55);
    TestPet other(4001, 2, 300);
    struct Case {
        VrelSprite* sprite;
        int learned;
        // The sum is kept within 0 to 100: 55 + 80 ends at 100 and 50 - 70 at 0. A null sprite,
        // another pet, or a size too far away, such as 10 against 60, starts from a neutral 50.
        int attitude;
    };
    // Size 55 against 60 with spreads 0 and 10: overlap 55, weight 55, so a similarity of 55.
    const Case cases[] = {
        {nullptr, 0, 50}, {&apt, 0, 55}, {&apt, -10, 45}, {&apt, 80, 100}, {&small, 0, 50}, {&other, -70, 0},
        {&other, 12, 62},
    };
    for (const Case& c : cases) {
        Matrix() = AssociationMatrix();
        if (c.sprite && c.learned) Learn(c.sprite, 20000, c.learned);
        EXPECT_EQ(m_personality.GetAttitudeTowardsSprite(c.sprite), c.attitude) << c.learned;
        DataValue wanted(c.attitude, 0);
        EXPECT_EQ(m_personality.MatchAttitude(wanted, c.sprite), 100);
    }
}

TEST_F(PersonalityTest, FearAndAttractionNeedBothTheAttitudeAndTheAssociation)
{
    TestPet other(4001, 2, 300); // a pet's inherited part is always 50
    struct Case {
        int learned;
        bool afraid, attracted;
    };
    // The learned value moves the attitude from 50: -25 gives 25 and is not yet fear, -26 gives 24
    // and is. On the other side 25 gives 75 and is not yet attraction, 26 gives 76 and is.
    const Case cases[] = {{0, false, false}, {-25, false, false}, {-26, true, false}, {25, false, false},
                          {26, false, true}};
    for (const Case& c : cases) {
        Matrix() = AssociationMatrix();
        if (c.learned) Learn(&other, 20000, c.learned);
        EXPECT_EQ(m_personality.IsAfraidOf(&other), c.afraid) << c.learned;
        EXPECT_EQ(m_personality.IsAttractedTo(&other), c.attracted) << c.learned;
    }
    EXPECT_FALSE(m_personality.IsAfraidOf(nullptr));
}

TEST_F(PersonalityTest, RewardsReachBothSpritesButNeverThePetItself)
{
    TestToy ball(40, 3);
    m_personality.ReinforceAssociation(GoalToken(-1, 50, &ball, &m_pet, 0, 0, 0), true, false);
    XTimestamp ts;
    EXPECT_EQ(Matrix().GetAssociation(Personality::IdentifierOf(&ball), ts), 4);
    // The pet itself stands as no sprite: the anonymous key takes the reward.
    EXPECT_EQ(Matrix().GetAssociation(SpriteIdentifier(), ts), 4);
    EXPECT_EQ(Matrix().LookUpSpriteKey(Personality::IdentifierOf(&m_pet)), -1);
    EXPECT_GE(Matrix().LookUpGoalKey(AssociationMatrix::kNoGoalClassId), 0);

    // A weak punishment of -1 takes both the ball's and the anonymous key's 4 down to 3, so the
    // attitude below is 50 + 3.
    m_personality.ReinforceAssociation(GoalToken(-1, 50, &ball, nullptr, 0, 0, 0), false, true);
    EXPECT_EQ(Matrix().GetAssociation(Personality::IdentifierOf(&ball), ts), 3);
    EXPECT_EQ(m_personality.GetAttitudeTowardsGoal(GoalToken(-1, 50, &ball, nullptr, 0, 0, 0)), 53);
    // Without a target the goal's associations are averaged: (3 + 3) / 2.
    EXPECT_EQ(m_personality.GetAttitudeTowardsGoal(GoalToken(-1, 50, nullptr, nullptr, 0, 0, 0)), 53);
    // A number no goal is registered at counts as no goal.
    EXPECT_EQ(GetGoalClassID(57), AssociationMatrix::kNoGoalClassId);
}

TEST_F(PersonalityTest, ToysOfOneClassAreKnownTogetherAndPetsOneByOne)
{
    TestToy first(50, 3), second(50, 3), third(51, 3);
    TestPet rex(4001, 7, 301), fido(4001, 8, 302);
    EXPECT_FALSE(m_personality.DoIKnowOfSprite(&first));
    m_personality.LearnAboutSprite(&first);
    m_personality.LearnAboutSprite(&first);
    m_personality.LearnAboutSprite(nullptr);
    m_personality.LearnAboutSprite(&rex);
    EXPECT_TRUE(m_personality.DoIKnowOfSprite(&second));
    EXPECT_FALSE(m_personality.DoIKnowOfSprite(&third));
    EXPECT_TRUE(m_personality.DoIKnowOfSprite(&rex));
    EXPECT_FALSE(m_personality.DoIKnowOfSprite(&fido));
    // Two keys: the toy learned twice counts once, the null adds nothing, and the pet has its own.
    EXPECT_EQ(Matrix().spriteKeys.GetCount(), 2);
    EXPECT_EQ(Matrix().values[0], 0);
    // The matrix takes the sprites themselves too: a toy of the same class shares the first one's key.
    Matrix().ReinforceAssociation(&second, 20001, 6);
    XTimestamp ts;
    // The class key now holds 0 from being learned about and 6 for goal 20001; the answer is their
    // average, 3.
    EXPECT_EQ(Matrix().GetAssociation(&first, ts), 3);
    EXPECT_EQ(Matrix().GetAssociation(static_cast<VrelSprite*>(nullptr), ts), 0);

    m_personality.ForgetAboutSprite(&rex);
    EXPECT_FALSE(m_personality.DoIKnowOfSprite(&rex));
}

TEST_F(PersonalityTest, NegativeAssociationsRelaxOneStepOncePerPeriod)
{
    TestToy spray(60, 3);
    Learn(&spray, 20000, -40);
    Learn(&spray, 20001, 40);
    m_clock.clock.Advance(90 * 1000);
    m_personality.RelaxAssociations();
    EXPECT_EQ(Matrix().values[0], -40);
    // An advance of 90 * 1000 was not yet enough for a step. After ten more periods the first call
    // takes one step, not ten, and the second, at the same moment, none. The positive 40 does not
    // relax.
    m_clock.clock.Advance(10 * 90 * 1000);
    m_personality.RelaxAssociations();
    m_personality.RelaxAssociations();
    EXPECT_EQ(Matrix().values[0], -39);
    EXPECT_EQ(Matrix().values[1], 40);
}

TEST_F(PersonalityTest, TheFavouriteSpriteIsTheBestScoringKnownToyOfTheKind)
{
    TestToy liked(70, 3), lessLiked(71, 3), otherKind(72, 4), food(73, 3), unknown(74, 3);
    food.SetAdjValue(eAdjToyz, 5);
    TestToy* all[] = {&liked, &lessLiked, &otherKind, &food, &unknown};
    for (TestToy* toy : all) g_Oberon.AddVrel(*toy);
    g_Oberon.AddVrel(m_pet);
    // food and otherKind are taught 50, above liked's 30, so liked winning for kind 3 shows that
    // the type and eAdjToyz count and not the score alone.
    Learn(&lessLiked, 20000, 10);
    Learn(&liked, 20000, 30);
    Learn(&otherKind, 20000, 50);
    Learn(&food, 20000, 50);
    Learn(&m_pet, 20000, 50);
    EXPECT_EQ(m_personality.GetFavoriteSprite(3), &liked);
    EXPECT_EQ(m_personality.GetFavoriteSprite(4), &otherKind);
    EXPECT_EQ(m_personality.GetFavoriteSprite(9), nullptr);
    // A score of 0 never wins.
    Matrix() = AssociationMatrix();
    Learn(&liked, 20000, -100);
    EXPECT_EQ(m_personality.GetFavoriteSprite(3), nullptr);
    // g_Oberon outlives this test while the sprites are its locals, so they are taken out again.
    // EXPECT rather than ASSERT above lets the run get here after a failure.
    for (TestToy* toy : all) g_Oberon.RemVrel(*toy);
    g_Oberon.RemVrel(m_pet);
}
