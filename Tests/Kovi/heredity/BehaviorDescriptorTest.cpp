/*
 * Checks lists of expected values: how similar two of them are, how a sprite's adjectives become
 * such a list, and how a list is streamed. Similarity goes through the positions both lists have,
 * takes the overlap of each pair as agreement, weights it with the weight adjusted for that
 * agreement, and divides by the sum of those weights. Sprite and goal descriptors differ in length
 * and in which positions hold state masks.
 */
#include "Kovi/heredity/BehaviorDescriptor.h"

#include "HereditySupport.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace heredity_test;

namespace {

DataValue Value(int32_t v, int32_t spread, int32_t weight = 100, uint8_t weighting = 1)
{
    // The defaults, weight 100 with direct weighting, make the adjusted weight equal to the
    // agreement.
    DataValue d(v, spread);
    d.weight = weight;
    d.weighting = weighting;
    return d;
}

} // namespace

TEST(BehaviorDescriptor, SimilarityWeighsTheAgreementOfTheValuesBothDefine)
{
    struct Case {
        const char* what;
        tlvector<DataValue> own, other;
        int32_t similarity;
    };
    auto list = [](std::initializer_list<DataValue> values) {
        tlvector<DataValue> v;
        for (const DataValue& d : values) v.Append(d);
        return v;
    };
    // The result is the sum of w * agreement over the sum of w. When that sum is 0 the answer is a
    // neutral 50, which is why both nothing defined and no agreement give 50. Weight and weighting
    // come from the own list, as the inverse row shows: the other side there has direct weighting.
    // Positions past the end of the shorter list are skipped.
    const Case cases[] = {
        {"nothing defined", list({DataValue(), DataValue()}), list({Value(5, 0), DataValue()}), 50},
        {"full agreement", list({Value(50, 0), Value(20, 0)}), list({Value(50, 0), Value(20, 0)}), 100},
        {"no agreement", list({Value(0, 0)}), list({Value(100, 0)}), 50},
        {"weight 0 never counts", list({Value(50, 0, 0), Value(30, 0)}), list({Value(0, 0), Value(30, 0)}), 100},
        // Agreement 80 with weight 100 gives w 80; agreement 0 with weight 100 gives w 0: (80*80)/80.
        {"direct weights", list({Value(48, 4), Value(0, 0)}), list({Value(50, 5), Value(90, 0)}), 80},
        // Inverse: agreement 80 -> w 20, agreement 0 -> w 100: (20*80 + 0) / 120 = 13.
        {"inverse weights", list({Value(48, 4, 100, 2), Value(0, 0, 100, 2)}), list({Value(50, 5), Value(90, 0)}),
         13},
        {"shorter other", list({Value(50, 0), Value(10, 0)}), list({Value(50, 0)}), 100},
    };
    for (const Case& c : cases) EXPECT_EQ(BehaviorDescriptor(c.own).Similarity(BehaviorDescriptor(c.other)), c.similarity)
        << c.what;
}

TEST(BehaviorDescriptor, ASpritesDescriptionTakesItsAdjectivesAsStatesAndNumbers)
{
    int32_t adjectives[SpriteDescriptor::kAdjectives];
    // -1 marks an adjective as not given, and it must come out as an any value in both kinds of
    // position.
    for (int32_t& a : adjectives) a = -1;
    // In a state position the adjective is a bit number, so 4 becomes the mask 16. In a number
    // position such as 8 it is kept as it is.
    adjectives[0] = 4;
    adjectives[8] = 70;
    // Zero is a real value and must not be mistaken for an adjective not given.
    adjectives[36] = 0;
    const SpriteDescriptor d(adjectives);
    ASSERT_EQ(d.GetCount(), 41);
    EXPECT_TRUE(d[0].isStateSet);
    EXPECT_EQ(d[0].value, 1 << 4);
    EXPECT_TRUE(d[1].isStateSet);
    EXPECT_EQ(d[1].value, -1);
    EXPECT_FALSE(d[8].isStateSet);
    EXPECT_EQ(d[8].value, 70);
    EXPECT_EQ(d[9].value, -1);
    EXPECT_EQ(d[36].value, 0);
    for (int i = 37; i < 41; ++i) EXPECT_EQ(d[i].value, -1);
    EXPECT_EQ(GoalDescriptor().GetCount(), 22);
}

TEST(BehaviorDescriptor, StreamRoundTripsAndRefusesBadRecords)
{
    InstalledClock clock;
    GoalDescriptor d;
    d[3] = Value(61, 4, 70, 2);
    d[3].offset = 5;
    d[3].decayPeriod = 9;
    const std::string bytes = Bytes(d);
    EXPECT_EQ(bytes.size(), size_t(4 + 22 * 23));
    GoalDescriptor back;
    // Three values instead of 22, so the read has to take its length from the stream and not from
    // the object.
    back.values.SetSize(3);
    std::istringstream in(bytes);
    back.StreamIn(in);
    ASSERT_EQ(back.GetCount(), 22);
    EXPECT_TRUE(back[3] == d[3]);
    EXPECT_EQ(Bytes(back), bytes);

    // A record that lacks its last field, the decay period, so each row can supply a good one, a
    // bad one or too few records.
    const std::string one = I32(50) + I32(0) + '\0' + I32(100) + '\1' + '\0' + I32(0);
    const std::string cases[] = {I32(-2), I32(BehaviorDescriptor::kMostValues + 1), I32(2) + one + I32(60),
                                 I32(1) + one + I32(0), bytes.substr(0, 30)};
    for (const std::string& bad : cases) {
        GoalDescriptor kept;
        // Marks the first value. Rows with a sound first record would overwrite it if values were
        // stored while reading.
        kept[0] = Value(9, 1);
        std::istringstream badIn(bad);
        EXPECT_EQ(Raised([&] { kept.StreamIn(badIn); }), kErrDataCorruption);
        EXPECT_EQ(kept.GetCount(), 22);
        EXPECT_EQ(kept[0].value, 9);
    }
}
