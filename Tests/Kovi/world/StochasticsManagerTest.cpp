#include "Kovi/world/StochasticsManager.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<std::string, int>> Table(StochasticsManager& m)
{
    std::vector<std::pair<std::string, int>> out;
    for (int i = 0; i < m.GetLabelCount(); ++i) out.emplace_back(m.GetLabelString(i), m.GetLabelValue(m.GetLabelString(i)));
    return out;
}

} // namespace

TEST(StochasticsManagerTest, TheFirstRegistrationOfALabelDecidesItsValue)
{
    struct Case {
        const char* name;
        int value;
        bool answer;
    };
    // One table, registered in this order.
    const Case cases[] = {
        {"Chase Ball", 30, true},  // new
        {"Chase Ball", 70, false}, // a later call site asks with another value: the first one stays
        {"Chase Ball", 30, true},  // same value
        {"Chase Ball", 0, true},   // 0 asks nothing of the value
        {"chase ball", 70, true},  // letter case counts: a second label
        {"Nap", 0, true},          // new with value 0
        {"Nap", 5, false},
    };
    StochasticsManager m;
    for (const Case& c : cases) EXPECT_EQ(m.RegisterLabel(c.name, c.value), c.answer) << c.name << " " << c.value;
    using Row = std::pair<std::string, int>;
    EXPECT_EQ(Table(m), (std::vector<Row>{{"Chase Ball", 30}, {"chase ball", 70}, {"Nap", 0}}));
    EXPECT_EQ(m.FindLabelByName("chase ball"), 1);
    EXPECT_EQ(m.FindLabelByName("Missing"), -1);
    EXPECT_EQ(m.GetLabelValue("Missing"), 0);
}

TEST(StochasticsManagerTest, SetLabelValueMovesTheLabelToTheEndWithItsNewValue)
{
    StochasticsManager m;
    m.RegisterLabel("A", 10);
    m.RegisterLabel("B", 20);
    m.RegisterLabel("C", 30);
    const char* formerName = m.GetLabelString(0);
    EXPECT_TRUE(m.SetLabelValue(0, 55));
    using Row = std::pair<std::string, int>;
    EXPECT_EQ(Table(m), (std::vector<Row>{{"B", 20}, {"C", 30}, {"A", 55}}));
    // The label taken out is replaced by a fresh copy, not edited in place.
    EXPECT_NE(static_cast<const void*>(m.GetLabelString(2)), static_cast<const void*>(formerName));
    EXPECT_TRUE(m.SetLabelValue(2, 0));
    EXPECT_EQ(m.GetLabelValue("A"), 0);
    EXPECT_FALSE(m.SetLabelValue(3, 1));
    EXPECT_FALSE(m.SetLabelValue(-1, 1));
    EXPECT_EQ(m.GetLabelCount(), 3);
}

TEST(StochasticsManagerTest, SetLabelStringInsertsAZeroLabelAtItsPosition)
{
    StochasticsManager m;
    m.RegisterLabel("A", 10);
    m.RegisterLabel("B", 20);
    EXPECT_TRUE(m.SetLabelString(1, "Mid"));
    EXPECT_TRUE(m.SetLabelString(3, "End"));
    EXPECT_TRUE(m.SetLabelString(0, "Front"));
    EXPECT_FALSE(m.SetLabelString(6, "Beyond"));
    EXPECT_FALSE(m.SetLabelString(-1, "Before"));
    EXPECT_FALSE(m.SetLabelString(0, nullptr));
    using Row = std::pair<std::string, int>;
    EXPECT_EQ(Table(m), (std::vector<Row>{{"Front", 0}, {"A", 10}, {"Mid", 0}, {"B", 20}, {"End", 0}}));
    // A name inserted twice: the first one is what the queries find.
    EXPECT_TRUE(m.SetLabelString(5, "A"));
    EXPECT_TRUE(m.SetLabelValue(5, 99));
    EXPECT_EQ(m.GetLabelValue("A"), 10);
}

TEST(StochasticsManagerTest, AllLabelStringsAreTheTablesOwnCopies)
{
    StochasticsManager m;
    char name[] = "Bark";
    m.RegisterLabel(name, 40);
    name[0] = 'P'; // the caller's buffer changes; the table kept its own copy
    m.RegisterLabel("Sniff", 60);
    tlvector<char*> out;
    out.Append(nullptr);
    EXPECT_EQ(m.GetAllLabelStrings(out), 2);
    ASSERT_EQ(out.GetCount(), 2);
    EXPECT_STREQ(out[0], "Bark");
    EXPECT_EQ(out[1], m.GetLabelString(1));
    EXPECT_EQ(m.GetLabelString(2), nullptr);
    EXPECT_FALSE(m.RegisterLabel(nullptr, 10));
    EXPECT_EQ(m.GetLabelValue(nullptr), 0);
}
