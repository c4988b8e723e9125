/*
 * Builds the attachment tree of a cat or a dog from a fixed table of child and parent pairs and
 * answers which balls hang directly on each other. The constructor turns the pairs into nodes
 * indexed by ball number, notes the root and fills the child lists in a second pass. Get hands out
 * shared trees built once, and CanAttach goes through GetNode, so a number without a node is
 * refused before parents are compared.
 */
#include "Model/description/XSkeleton.h"

#include <iterator>

namespace {

struct Attach {
    int8_t child;
    int8_t parent;
};

// The pairs need no order, as the constructor indexes by child. Parent -1 marks the root, ball 2
// here. Balls 57 to 62, 65 and 66 have no entry, so GetNode returns null for them.
constexpr Attach kCatTree[] = {
    {0, 32},  {4, 24},  {8, 24},  {9, 8},   {12, 38}, {14, 24}, {16, 22}, {17, 22}, {18, 22}, {22, 63},
    {25, 3},  {27, 14}, {30, 24}, {32, 25}, {34, 41}, {38, 6},  {63, 12}, {41, 0},  {49, 34}, {50, 34},
    {51, 34}, {1, 33},  {5, 24},  {10, 24}, {11, 10}, {13, 39}, {15, 24}, {19, 23}, {20, 23}, {21, 23},
    {23, 64}, {26, 3},  {28, 15}, {31, 24}, {33, 26}, {35, 42}, {39, 6},  {64, 13}, {42, 1},  {52, 35},
    {53, 35}, {54, 35}, {2, -1},  {3, 2},   {6, 2},   {7, 29},  {24, 36}, {29, 40}, {36, 6},  {37, 40},
    {40, 24}, {43, 3},  {44, 43}, {45, 44}, {46, 45}, {47, 46}, {48, 47}, {55, 40}, {56, 40},
};

// Covers balls 0 to 64, with ball 48 as the root.
constexpr Attach kDogTree[] = {
    {0, 16},  {1, 52},  {2, 52},  {3, 52},  {4, 6},   {5, 6},   {6, 52},  {7, 18},  {8, 52},  {9, 13},
    {10, 13}, {11, 13}, {12, 0},  {13, 23}, {14, 8},  {15, 52}, {16, 19}, {17, 55}, {18, 50}, {19, 49},
    {20, 12}, {21, 12}, {22, 12}, {23, 7},  {24, 40}, {25, 52}, {26, 52}, {27, 52}, {28, 30}, {29, 30},
    {30, 52}, {31, 42}, {32, 52}, {33, 37}, {34, 37}, {35, 37}, {36, 24}, {37, 47}, {38, 32}, {39, 52},
    {40, 43}, {41, 55}, {42, 50}, {43, 49}, {44, 36}, {45, 36}, {46, 36}, {47, 31}, {48, -1}, {49, 48},
    {50, 48}, {51, 53}, {52, 54}, {53, 56}, {54, 50}, {55, 56}, {56, 52}, {57, 49}, {58, 57}, {59, 58},
    {60, 59}, {61, 60}, {62, 61}, {63, 56}, {64, 56},
};

} // namespace

XSkeleton::XSkeleton(ESpecies species) : mSpecies(species), mNodes(XSpeciesInfo::kSpeciesBalls)
{
    const Attach* first = nullptr;
    const Attach* last = nullptr;
    if (species == kSpeciesCat) first = std::begin(kCatTree), last = std::end(kCatTree);
    if (species == kSpeciesDog) first = std::begin(kDogTree), last = std::end(kDogTree);
    // Without a table the nodes stay absent and the root stays -1.
    if (!first) return;
    for (const Attach* a = last; a != first;) {
        --a;
        Node& node = mNodes[size_t(a->child)];
        node.present = true;
        node.parent = a->parent;
        if (a->parent < 0) mRoot = a->child;
    }
    std::vector<size_t> counts(mNodes.size(), 0);
    for (const Node& node : mNodes)
        if (node.present && node.parent >= 0) ++counts[size_t(node.parent)];
    for (size_t i = 0; i < mNodes.size(); ++i) mNodes[i].children.reserve(counts[i]);
    // Going through the balls upwards leaves the child lists in ascending order: cat ball 24 gets
    // 4, 5, 8, 10, 14, 15, 30, 31.
    for (int ball = 0; ball < mBallCount; ++ball) {
        const Node& node = mNodes[size_t(ball)];
        if (node.present && node.parent >= 0) mNodes[size_t(node.parent)].children.push_back(ball);
    }
}

const XSkeleton& XSkeleton::Get(ESpecies species)
{
    static const XSkeleton cat(kSpeciesCat), dog(kSpeciesDog), none(kSpeciesNone);
    return species == kSpeciesCat ? cat : species == kSpeciesDog ? dog : none;
}

const XSkeleton::Node* XSkeleton::GetNode(int ball) const
{
    if (ball < 0 || ball >= mBallCount || !mNodes[size_t(ball)].present) return nullptr;
    return &mNodes[size_t(ball)];
}

bool XSkeleton::CanAttach(int a, int b) const
{
    const Node* na = GetNode(a);
    const Node* nb = GetNode(b);
    // Without this test the root's parent of -1 would match a b of -1.
    if (!na || !nb) return false;
    return na->parent == b || nb->parent == a;
}
