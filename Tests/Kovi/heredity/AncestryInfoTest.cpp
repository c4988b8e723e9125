/*
 * Builds small family trees and checks their depth, copying and streaming. A node points to its
 * mother and father, and a tree is written and read from its root, parents included. The tests
 * delete no parent themselves: a node made with new goes either to another node or into a
 * unique_ptr holding the root. Depth is kept up to date by the Adopt calls, and these also cut a
 * tree to the generation limit that reading enforces.
 */
#include "Kovi/heredity/AncestryInfo.h"

#include "HereditySupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>

using namespace heredity_test;

namespace {

AncestryInfo* Node(const char* name, bool female = false)
{
    // The caller owns the result until it is linked into a tree.
    auto* node = new AncestryInfo(female, true);
    node->SetName(name);
    return node;
}

// A line of n generations: each node's mother is the next.
AncestryInfo* AncestryInfoLine(int n)
{
    // The parents are linked directly, not through AdoptMother, so the depths are not updated and
    // the line may grow longer than the limit. Tests rely on both.
    AncestryInfo* root = Node("0");
    AncestryInfo* at = root;
    for (int i = 1; i < n; ++i) {
        at->mother = Node("m");
        at = at->mother;
    }
    return root;
}

int Generations(const AncestryInfo* node)
{
    // Follows the actual links and does not look at the depth field, so it can serve as a check on
    // it. A missing parent counts 0.
    if (!node) return 0;
    return 1 + std::max(Generations(node->mother), Generations(node->father));
}

} // namespace

TEST(AncestryInfo, ANodeWithoutTextsStreamsThreeZeroLengthsAndReadsBackWithoutThem)
{
    AncestryInfo node(true, false);
    node.guid.bytes[3] = 9;
    node.firstValue = 11;
    node.secondValue = 22;
    const std::string bytes = Bytes(node);
    // After the 16 bytes of the guid come the three text lengths, and then secondValue before
    // firstValue, the reverse of the order in which they are set above.
    const std::string want = std::string(3, '\0') + '\x09' + std::string(12, '\0') + I32(0) + I32(0) + I32(0) +
                             I32(22) + I32(11) + I32(1) + '\x02' + '\0' + '\0';
    EXPECT_EQ(bytes, want);

    AncestryInfo back;
    // Gives the reader an old text to drop: a zero length must leave a null pointer, not the
    // previous name or an empty string.
    back.SetName("old");
    std::istringstream in(bytes);
    back.StreamIn(in);
    EXPECT_EQ(back.name, nullptr);
    EXPECT_EQ(back.breed, nullptr);
    EXPECT_EQ(back.adopter, nullptr);
    EXPECT_EQ(back.firstValue, 11);
    EXPECT_EQ(back.secondValue, 22);
    EXPECT_TRUE(back.female);
    EXPECT_FALSE(back.pureBreed);
    EXPECT_EQ(back.guid, node.guid);
}

TEST(AncestryInfo, DepthFollowsTheDeeperParentWhenParentsAreReplaced)
{
    AncestryInfo root;
    AncestryInfo* mother = Node("Mum", true);
    mother->AdoptMother(Node("Gran", true));
    EXPECT_EQ(mother->depth, 2);
    root.AdoptMother(mother);
    root.AdoptFather(Node("Dad"));
    EXPECT_EQ(root.depth, 3);
    // Mum had depth 2 and gave the root 3. Step and Dad both have depth 1, so the root must fall
    // back to 2; depth cannot just be raised as parents arrive.
    root.AdoptMother(Node("Step", true));
    EXPECT_EQ(root.depth, 2);
    root.AdoptMother(nullptr); // refused: the mother stays
    EXPECT_STREQ(root.mother->name, "Step");

    std::unique_ptr<AncestryInfo> tree(AncestryInfoLine(3));
    // A wrong depth on purpose: the copy must count its own generations and arrive at 3 instead of
    // taking over 77.
    tree->depth = 77;
    std::unique_ptr<AncestryInfo> copy(AncestryInfo::CloneAncestry(*tree));
    EXPECT_EQ(copy->depth, 3);
    EXPECT_NE(copy->mother, tree->mother);
    EXPECT_STREQ(copy->mother->name, "m");
    EXPECT_NE(copy->mother->name, tree->mother->name);
    // The copy constructor takes the texts but no parents, unlike CloneAncestry, which duplicates
    // nodes and texts all the way up.
    AncestryInfo alone(*tree);
    EXPECT_EQ(alone.mother, nullptr);
    EXPECT_STREQ(alone.name, "0");
}

TEST(AncestryInfo, TreesRoundTripWithTheirTexts)
{
    AncestryInfo root(false, true);
    root.SetName("Biscuit");
    root.SetBreed("Terrier");
    root.SetAdopter("Ann");
    AncestryInfo* mother = Node("Mum", true);
    mother->AdoptFather(Node("Granddad"));
    root.AdoptMother(mother);
    const std::string bytes = Bytes(root);
    AncestryInfo back;
    std::istringstream in(bytes);
    back.StreamIn(in);
    // Equal bytes compare every node and text of the tree at once.
    EXPECT_EQ(Bytes(back), bytes);
    EXPECT_STREQ(back.adopter, "Ann");
    ASSERT_NE(back.mother, nullptr);
    ASSERT_NE(back.mother->father, nullptr);
    EXPECT_STREQ(back.mother->father->name, "Granddad");
    EXPECT_EQ(back.father, nullptr);
    EXPECT_EQ(back.depth, 3);
}

TEST(AncestryInfo, TreesKeepAtMost64GenerationsSoEveryTreeKeptReadsBack)
{
    AncestryInfo root;
    // The root counts as a generation, so of the 100 adopted only 63 remain.
    root.AdoptMother(AncestryInfoLine(100));
    EXPECT_EQ(Generations(&root), AncestryInfo::kMostGenerations);
    EXPECT_EQ(root.depth, AncestryInfo::kMostGenerations);
    AncestryInfo back;
    std::istringstream in(Bytes(root));
    back.StreamIn(in);
    EXPECT_EQ(Generations(&back), AncestryInfo::kMostGenerations);

    // A stored tree one generation deeper is not ours.
    std::unique_ptr<AncestryInfo> deep(AncestryInfoLine(AncestryInfo::kMostGenerations + 1));
    AncestryInfo kept;
    kept.SetName("kept");
    // Writing does not enforce the limit, so a tree of 65 generations can be streamed out here and
    // is refused only on reading.
    std::istringstream deepIn(Bytes(*deep));
    EXPECT_EQ(Raised([&] { kept.StreamIn(deepIn); }), kErrDataCorruption);
    EXPECT_STREQ(kept.name, "kept");
}

TEST(AncestryInfo, BadStreamsRaiseNineAndLeaveTheNodeAsItWas)
{
    std::unique_ptr<AncestryInfo> tree(AncestryInfoLine(3));
    const std::string good = Bytes(*tree);
    const std::string guid(16, '\0');
    // In the last three rows the guid is whole, so the number after it is taken as the length of
    // the first text: negative, one above the limit, and 1000 with just three characters
    // following.
    const std::string cases[] = {
        "",
        good.substr(0, good.size() - 1),
        guid + I32(-4),
        guid + I32(AncestryInfo::kMostText + 1),
        guid + I32(1000) + "abc",
    };
    for (const std::string& bytes : cases) {
        AncestryInfo node;
        node.SetBreed("Setter");
        std::istringstream in(bytes);
        EXPECT_EQ(Raised([&] { node.StreamIn(in); }), kErrDataCorruption) << bytes.size();
        EXPECT_STREQ(node.breed, "Setter");
        EXPECT_EQ(node.mother, nullptr);
    }
}
