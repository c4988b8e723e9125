/*
 * Checks the per-species tables that sort base balls into body areas and link them into a tree.
 * Areas are filled in an XSpeciesInfo object, which answers traits and counts from them; trees are
 * fetched by species from XSkeleton::Get. The tree is checked twice, by asking whether two balls
 * may attach and by walking its nodes, and no species means an empty tree.
 */
#include "Model/description/XSkeleton.h"
#include "Model/description/XSpeciesInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(XSpeciesInfoTest, CatAreasAnswerTheirTraits)
{
    XSpeciesInfo cat;
    cat.mSpecies = kSpeciesCat;
    cat.mNumBaseBalls = XSpeciesInfo::kSpeciesBalls;
    // The species must be set first, since the defaults are chosen by it: without a species the
    // call leaves the areas as they are.
    cat.InitBodyAreaDefaults();
    cat.FixupBodyAreas();
    const struct {
        int ball;
        ETrait trait;
    } cases[] = {
        {8, kTraitEars},     {10, kTraitEars},  {24, kTraitHead}, {4, kTraitHead},  {55, kTraitHead},
        {57, kTraitWhiskers}, {16, kTraitFeet},  {34, kTraitFeet}, {0, kTraitLegs},  {12, kTraitLegs},
        {43, kTraitTail},    {2, kTraitBody},   {65, kTraitCount}, {-1, kTraitCount}, {512, kTraitCount},
    };
    // kTraitCount means no trait. Ball 65 is a base ball that has none, while -1 and 512 are no
    // base balls at all.
    for (const auto& c : cases) EXPECT_EQ(cat.GetTraitFromBall(c.ball), c.trait) << "ball " << c.ball;
    EXPECT_EQ(cat.mAreaCounts[kAreaTail], 6);
    EXPECT_EQ(cat.mAreaCounts[kAreaNone], 2);
    // Head, ears, whiskers, jowls, tongue and brows.
    EXPECT_EQ(cat.mNumHeadBalls, 6 + 4 + 6 + 8 + 2);
}

TEST(XSpeciesInfoTest, OtherSpeciesKeepTheirAreas)
{
    XSpeciesInfo none;
    none.mBodyArea[3] = kAreaTail;
    none.InitBodyAreaDefaults();
    EXPECT_EQ(none.GetBodyArea(3), kAreaTail);
    EXPECT_EQ(none.GetBodyArea(0), kAreaNone);
}

TEST(XSkeletonTest, CanAttachOnlyDirectNeighbours)
{
    const struct {
        ESpecies species;
        int a, b;
        bool attached;
    } cases[] = {
        {kSpeciesCat, 3, 2, true},    {kSpeciesCat, 2, 3, true},   {kSpeciesCat, 24, 36, true},
        {kSpeciesCat, 9, 8, true},    {kSpeciesCat, 9, 24, false}, {kSpeciesCat, 41, 34, true},
        {kSpeciesCat, 57, 40, false}, {kSpeciesCat, 65, 66, false}, {kSpeciesCat, 2, 2, false},
        {kSpeciesCat, -1, 2, false},  {kSpeciesCat, 67, 2, false},
        {kSpeciesDog, 3, 2, false},   {kSpeciesDog, 3, 52, true},  {kSpeciesDog, 49, 48, true},
        {kSpeciesDog, 52, 54, true},  {kSpeciesDog, 63, 56, true}, {kSpeciesDog, 62, 61, true},
        {kSpeciesDog, 62, 60, false}, {kSpeciesDog, 65, 48, false}, {kSpeciesDog, 48, 66, false},
        {kSpeciesNone, 3, 2, false},
    };
    // Order does not matter, as 3, 2 and 2, 3 show; a ball is not its own neighbour, and numbers
    // outside the tree answer false.
    for (const auto& c : cases)
        EXPECT_EQ(XSkeleton::Get(c.species).CanAttach(c.a, c.b), c.attached)
            << "species " << c.species << ": " << c.a << ", " << c.b;
}

TEST(XSkeletonTest, TreesHaveOneRootAndOrderedChildren)
{
    const struct {
        ESpecies species;
        int root, nodes;
    } cases[] = {{kSpeciesCat, 2, 59}, {kSpeciesDog, 48, 65}, {kSpeciesNone, -1, 0}};
    for (const auto& c : cases) {
        const XSkeleton& tree = XSkeleton::Get(c.species);
        EXPECT_EQ(tree.GetRoot(), c.root);
        int nodes = 0, children = 0;
        for (int ball = 0; ball < XSpeciesInfo::kSpeciesBalls; ++ball) {
            const XSkeleton::Node* node = tree.GetNode(ball);
            if (!node) continue;
            ++nodes;
            children += int(node->children.size());
            // Strictly rising numbers also rule out a child listed twice.
            for (size_t i = 1; i < node->children.size(); ++i) EXPECT_LT(node->children[i - 1], node->children[i]);
            for (int child : node->children) EXPECT_EQ(tree.GetNode(child)->parent, ball);
        }
        EXPECT_EQ(nodes, c.nodes);
        // The cat's 59 nodes must hold 58 children between them.
        EXPECT_EQ(children, c.nodes > 0 ? c.nodes - 1 : 0) << "every node but the root hangs on one parent";
    }
    const XSkeleton::Node* dogHead = XSkeleton::Get(kSpeciesDog).GetNode(52);
    ASSERT_NE(dogHead, nullptr);
    // Ball 54 also attaches to 52 but is not listed, because it is the parent.
    EXPECT_EQ(dogHead->children, (std::vector<int32_t>{1, 2, 3, 6, 8, 15, 25, 26, 27, 30, 32, 39, 56}));
}

} // namespace
