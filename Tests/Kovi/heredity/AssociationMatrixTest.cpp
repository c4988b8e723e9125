/*
 * Exercises the memory of how a pet feels about sprites and goals. Each association is one slot in
 * the parallel lists values and times, and its index is held by one sprite key and one goal key,
 * so a lookup goes from key to indices to values. Rewards create or change slots, while Cleanup
 * and DeleteSpriteKey remove them and must renumber the indices in both key lists. Affinities are
 * a separate list of relations looked up by guid. All of these lists go through the stream, where
 * counts and indices are checked before the matrix changes.
 */
#include "Kovi/heredity/AssociationMatrix.h"

#include "HereditySupport.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace heredity_test;

namespace {

SpriteIdentifier AssociationMatrixToy(int16_t classId)
{
    SpriteIdentifier id;
    // The guid keeps its default, so toys made here differ only in their class.
    id.classId = classId;
    return id;
}

SpriteIdentifier Pet(uint8_t tag, int16_t classId = 4001)
{
    SpriteIdentifier id;
    // One differing guid byte is enough to make pets of the same class distinct.
    id.guid.bytes[0] = tag;
    id.classId = classId;
    return id;
}

int Association(const AssociationMatrix& m, const SpriteIdentifier& id)
{
    // The timestamp is required by the call but of no interest to these callers.
    XTimestamp ts;
    return m.GetAssociation(id, ts);
}

int GoalAssociation(const AssociationMatrix& m, int16_t goal, const SpriteIdentifier* target = nullptr)
{
    // A null target asks for the mean over all sprites that share the goal.
    XTimestamp ts;
    return m.GetGoalAssociation(goal, target, ts);
}

class AssociationMatrixTest : public ::testing::Test {
protected:
    // Must stay above the matrix: members are built in this order and destroyed in reverse, so the
    // clock is in place for the whole life of the matrix.
    InstalledClock m_clock;
    AssociationMatrix m_matrix;
};

} // namespace

TEST_F(AssociationMatrixTest, RewardsBuildOneAssociationOwnedByTheSpriteAndTheGoalUpTo100)
{
    const SpriteIdentifier ball = AssociationMatrixToy(1234);
    m_matrix.ReinforceAssociation(ball, 20047, 3);
    ASSERT_EQ(m_matrix.values.GetCount(), 1);
    EXPECT_EQ(m_matrix.values[0], 3);
    EXPECT_EQ(m_matrix.times[0], int32_t(XTimestamp::Now().GetTime()));
    const int s = m_matrix.LookUpSpriteKey(ball), g = m_matrix.LookUpGoalKey(20047);
    ASSERT_GE(s, 0);
    ASSERT_GE(g, 0);
    // The same index 0 sits in both keys; that pair is what ties the value to this sprite and this
    // goal.
    EXPECT_TRUE(m_matrix.spriteKeys[s].Holds(0));
    EXPECT_TRUE(m_matrix.goalKeys[g].Holds(0));
    EXPECT_EQ(m_matrix.FindGoalKeyFor(0), g);

    m_matrix.ReinforceAssociation(ball, 20047, 3);
    EXPECT_EQ(m_matrix.values.GetCount(), 1);
    EXPECT_EQ(m_matrix.values[0], 6);
    // 6 + 40 * 5 would be 206, so the upper bound has to hold on repeated additions.
    for (int i = 0; i < 40; ++i) m_matrix.ReinforceAssociation(ball, 20047, 5);
    EXPECT_EQ(m_matrix.values[0], 100);
    // A different goal opens a second slot, and the bound of -100 applies to its very first reward
    // too.
    m_matrix.ReinforceAssociation(ball, 20012, -500);
    EXPECT_EQ(m_matrix.values[1], -100);
}

TEST_F(AssociationMatrixTest, OnlyNegativeAssociationsRelaxAndNeverPastZero)
{
    m_matrix.ReinforceAssociation(AssociationMatrixToy(1), 20001, -40);
    m_matrix.ReinforceAssociation(AssociationMatrixToy(2), 20001, 40);
    m_matrix.ReinforceAssociation(AssociationMatrixToy(3), 20001, -1);
    // Each call moves a negative value one step up: -40 becomes -39 and -1 becomes 0, where the
    // second call leaves it.
    m_matrix.RelaxAssociations();
    EXPECT_EQ(m_matrix.values[0], -39);
    EXPECT_EQ(m_matrix.values[1], 40);
    EXPECT_EQ(m_matrix.values[2], 0);
    m_matrix.RelaxAssociations();
    EXPECT_EQ(m_matrix.values[2], 0);
}

TEST_F(AssociationMatrixTest, ASpritesAssociationIsTheMeanOverItsGoalsWithTheLatestTime)
{
    const SpriteIdentifier bowl = AssociationMatrixToy(77);
    m_matrix.ReinforceAssociation(bowl, 20001, -1);
    // Separates the two rewards in time, so that the returned timestamp can be told to be the
    // later one.
    m_clock.clock.Advance(5000);
    m_matrix.ReinforceAssociation(bowl, 20002, 2);
    XTimestamp ts;
    // The mean of -1 and 2 is 0.5, and the fraction is dropped. With 8 added it is 9 / 3 = 3.
    EXPECT_EQ(m_matrix.GetAssociation(bowl, ts), 0);
    EXPECT_EQ(ts.GetTime(), XTimestamp::Now().GetTime());
    m_matrix.ReinforceAssociation(bowl, 20003, 8);
    EXPECT_EQ(Association(m_matrix, bowl), 3);

    // Unknown sprites and empty keys mean nothing either way.
    EXPECT_EQ(m_matrix.GetAssociation(AssociationMatrixToy(78), ts), 0);
    EXPECT_EQ(ts.GetTime(), 0);
    // A key with no indices, made by hand. Its mean would divide by zero, so it has to be answered
    // as 0.
    m_matrix.spriteKeys.Append().id = AssociationMatrixToy(79);
    EXPECT_EQ(Association(m_matrix, AssociationMatrixToy(79)), 0);
}

TEST_F(AssociationMatrixTest, AGoalsAssociationIsTheMeanOrTheTargetsOwn)
{
    m_matrix.ReinforceAssociation(AssociationMatrixToy(10), 20030, 10);
    m_matrix.ReinforceAssociation(AssociationMatrixToy(11), 20030, 31);
    m_matrix.ReinforceAssociation(AssociationMatrixToy(11), 20031, -50);
    // (10 + 31) / 2 is 20 after rounding down. The -50 belongs to another goal and stays out.
    EXPECT_EQ(GoalAssociation(m_matrix, 20030), 20);
    const SpriteIdentifier eleven = AssociationMatrixToy(11), twelve = AssociationMatrixToy(12);
    EXPECT_EQ(GoalAssociation(m_matrix, 20030, &eleven), 31);
    EXPECT_EQ(GoalAssociation(m_matrix, 20031, &eleven), -50);
    EXPECT_EQ(GoalAssociation(m_matrix, 20030, &twelve), 0);
    EXPECT_EQ(GoalAssociation(m_matrix, 20099), 0);
    // Starts at 5 to show that the call overwrites it: a goal lookup reports time 0 even when the
    // association was found.
    XTimestamp ts(5);
    m_matrix.GetGoalAssociation(20030, &eleven, ts);
    EXPECT_EQ(ts.GetTime(), 0);
}

TEST_F(AssociationMatrixTest, ToysOfOneClassShareAKeyWhilePetsKeepTheirOwn)
{
    m_matrix.ReinforceAssociation(AssociationMatrixToy(500), 20001, 4);
    m_matrix.ReinforceAssociation(AssociationMatrixToy(500), 20001, 4);
    m_matrix.ReinforceAssociation(Pet(1), 20001, 4);
    m_matrix.ReinforceAssociation(Pet(2), 20001, 4);
    EXPECT_EQ(m_matrix.spriteKeys.GetCount(), 3);
    EXPECT_EQ(Association(m_matrix, AssociationMatrixToy(500)), 8);
    EXPECT_EQ(Association(m_matrix, Pet(2)), 4);
}

TEST_F(AssociationMatrixTest, AffinitiesKeepLastingAndTemporaryRelations)
{
    const XGUID other = Pet(9).guid;
    // Filled with odd values first, because a failed lookup must still write the default pair of 1
    // and 0.
    AffinityDescriptor out{7, 7};
    EXPECT_FALSE(m_matrix.GetAffinity(other, out));
    EXPECT_EQ(out, (AffinityDescriptor{1, 0}));

    // Temporary relations and resets need a record first.
    m_matrix.SetTemporaryAffinity(other, {5, 5});
    m_matrix.ResetAffinity(other, {});
    EXPECT_EQ(m_matrix.relations.GetCount(), 0);

    m_matrix.SetAffinity(other, {3, 20});
    ASSERT_TRUE(m_matrix.GetAffinity(other, out));
    EXPECT_EQ(out, (AffinityDescriptor{3, 20}));
    m_matrix.SetTemporaryAffinity(other, {4, -10});
    m_matrix.GetAffinity(other, out);
    EXPECT_EQ(out, (AffinityDescriptor{4, -10}));
    // While a temporary relation is in force, SetAffinity changes that one and leaves the lasting
    // 3 and 20 alone. ResetAffinity then brings the lasting pair back, and the temporary pair
    // stays stored but unused.
    m_matrix.SetAffinity(other, {4, -11}); // writes the pair in force
    m_matrix.ResetAffinity(other, {});
    m_matrix.GetAffinity(other, out);
    EXPECT_EQ(out, (AffinityDescriptor{3, 20}));
    EXPECT_EQ(m_matrix.relations[0].temporaryRelations, (AffinityDescriptor{4, -11}));
}

TEST_F(AssociationMatrixTest, CleanupRemovesZerosRenumbersAndDropsEmptyKeys)
{
    m_matrix.ReinforceAssociation(AssociationMatrixToy(1), 20001, 5);  // 0
    m_matrix.ReinforceAssociation(AssociationMatrixToy(2), 20002, 0);  // 1
    // A reward of 0 still takes a slot and creates its keys, which gives Cleanup something to
    // remove.
    m_matrix.ReinforceAssociation(AssociationMatrixToy(1), 20003, -7); // 2
    m_matrix.ReinforceAssociation(AssociationMatrixToy(3), 20001, 0);  // 3
    // Slots 1 and 3 go, so slot 2 becomes 1 and its index must change in the keys of both sprite 1
    // and goal 20003. Goal 20001 loses one of its two indices but survives.
    m_matrix.Cleanup();
    ASSERT_EQ(m_matrix.values.GetCount(), 2);
    EXPECT_EQ(m_matrix.times.GetCount(), 2);
    EXPECT_EQ(m_matrix.LookUpSpriteKey(AssociationMatrixToy(2)), -1);
    EXPECT_EQ(m_matrix.LookUpSpriteKey(AssociationMatrixToy(3)), -1);
    EXPECT_EQ(m_matrix.LookUpGoalKey(20002), -1);
    const SpriteIdentifier one = AssociationMatrixToy(1);
    EXPECT_EQ(GoalAssociation(m_matrix, 20003, &one), -7);
    EXPECT_EQ(GoalAssociation(m_matrix, 20001, &one), 5);
}

TEST_F(AssociationMatrixTest, ForgettingASpritePassesItsAssociationsToTheAnonymousSprite)
{
    // A default identifier stands for the anonymous sprite.
    const SpriteIdentifier gone = Pet(5), anonymous;
    m_matrix.ReinforceAssociation(anonymous, 20010, 10);
    m_matrix.ReinforceAssociation(gone, 20010, 31);  // folds with the anonymous one: (10 + 31) / 2
    m_matrix.ReinforceAssociation(gone, 20011, -20); // passes over whole
    m_matrix.ReinforceAssociation(Pet(6), 20010, 2);
    // Of the four slots the one with 31 is folded away, leaving 20, -20 and 2. The goal 20010 mean
    // is then (20 + 2) / 2 = 11.
    m_matrix.DeleteSpriteKey(gone);
    m_matrix.DeleteSpriteKey(Pet(99)); // unknown: nothing happens

    EXPECT_EQ(m_matrix.LookUpSpriteKey(gone), -1);
    EXPECT_EQ(m_matrix.values.GetCount(), 3);
    EXPECT_EQ(GoalAssociation(m_matrix, 20010, &anonymous), 20);
    EXPECT_EQ(GoalAssociation(m_matrix, 20011, &anonymous), -20);
    const SpriteIdentifier six = Pet(6);
    EXPECT_EQ(GoalAssociation(m_matrix, 20010, &six), 2);
    // The folded value is counted once by its goal.
    EXPECT_EQ(GoalAssociation(m_matrix, 20010), 11);
    // An index not renumbered after the removal would point past the end of values.
    for (const GoalKey& key : m_matrix.goalKeys)
        for (int32_t i : key.indices) EXPECT_LT(i, m_matrix.values.GetCount());

    // With no anonymous key yet, one is made.
    AssociationMatrix fresh;
    fresh.ReinforceAssociation(AssociationMatrixToy(3), 20001, 9);
    fresh.DeleteSpriteKey(AssociationMatrixToy(3));
    EXPECT_EQ(Association(fresh, anonymous), 9);

    // Forgetting the anonymous sprite itself leaves nobody to take its associations.
    fresh.DeleteSpriteKey(anonymous);
    EXPECT_EQ(fresh.values.GetCount(), 0);
    EXPECT_EQ(fresh.goalKeys.GetCount(), 0);
}

TEST_F(AssociationMatrixTest, StreamRoundTripsEveryList)
{
    m_matrix.ReinforceAssociation(AssociationMatrixToy(7), 20001, 12);
    m_matrix.ReinforceAssociation(Pet(3), 20002, -8);
    m_matrix.SetAffinity(Pet(3).guid, {2, 30});
    m_matrix.SetTemporaryAffinity(Pet(3).guid, {6, 1});
    const std::string bytes = Bytes(m_matrix);
    // In stream order: sprite keys with one index and an 18-byte identifier each, goal keys with
    // one index and a 2-byte goal each, two values, two times and one relation of 33 bytes. Every
    // list begins with its 4-byte count.
    EXPECT_EQ(bytes.size(), size_t(4 + 2 * (4 + 4 + 18) + 4 + 2 * (4 + 4 + 2) + 4 + 8 + 4 + 8 + 4 + 33));
    AssociationMatrix back;
    std::istringstream in(bytes);
    back.StreamIn(in);
    EXPECT_EQ(Bytes(back), bytes);
    AffinityDescriptor out;
    EXPECT_TRUE(back.GetAffinity(Pet(3).guid, out));
    EXPECT_EQ(out, (AffinityDescriptor{6, 1}));
    EXPECT_EQ(Association(back, Pet(3)), -8);
}

TEST_F(AssociationMatrixTest, BadStreamsRaiseNineAndLeaveTheMatrixAsItWas)
{
    // A sprite key as stored: one index, which is 0, then 16 guid bytes and class 7.
    const std::string key = I32(1) + I32(0) + std::string(16, '\0') + I16(7);
    const std::string noGoals = I32(0), oneValue = I32(1) + I32(5), oneTime = I32(1) + I32(100), none = I32(0);
    // The counts and indices disagree with the data in different ways. Values and times must be
    // equally long, and an index must lie from 0 to one below the number of values.
    const std::string cases[] = {
        "",
        I32(-1),
        I32(AssociationMatrix::kMostKeys + 1),
        I32(3000) + key,                                                   // more keys than the data holds
        I32(1) + I32(1) + I32(1) + std::string(16, '\0') + I16(7) + noGoals + oneValue + oneTime + none, // index 1
        I32(1) + I32(1) + I32(-1) + std::string(16, '\0') + I16(7) + noGoals + oneValue + oneTime + none,
        I32(1) + key + noGoals + oneValue + I32(0) + none,                 // no time for the value
        I32(1) + key + noGoals + oneValue + I32(2) + I32(1) + I32(2) + none, // two times for one value
        I32(1) + key + noGoals + oneValue + oneTime + I32(1) + std::string(20, '\0'), // a relation cut short
    };
    for (const std::string& bytes : cases) {
        AssociationMatrix m;
        // Something to lose: the key and its 42 must still be there after each failed read.
        m.ReinforceAssociation(AssociationMatrixToy(1), 20001, 42);
        std::istringstream in(bytes);
        EXPECT_EQ(Raised([&] { m.StreamIn(in); }), kErrDataCorruption) << bytes.size();
        EXPECT_EQ(Association(m, AssociationMatrixToy(1)), 42);
        EXPECT_EQ(m.spriteKeys.GetCount(), 1);
    }
    // The same record with its index inside the values reads.
    AssociationMatrix m;
    std::istringstream good(I32(1) + key + noGoals + oneValue + oneTime + none);
    m.StreamIn(good);
    EXPECT_EQ(Association(m, AssociationMatrixToy(7)), 5);
}
