// The family tree panel: how many generations it offers, its size, which boxes a repaint draws, where its
// window goes.
#include "Engine/draw/XDrawPort.h"
#include "Kovi/dialogs/FamilyTree.h"
#include "Engine/ui/XMenu.h"
#include "Kovi/heredity/AncestryInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Checks the family tree's numbers, menu and painting straight through their functions, with no
// window opened. FullTree supplies the ancestry: it calls itself once for each parent until the
// generations run out, so a tree of n generations has 2^n - 1 pets, seven for three. Each parent
// is released from its unique_ptr into the child's node, so the pointer returned for the youngest
// pet holds the whole tree. The generation count feeds both the menu and MeasureTree, and the
// geometry measured there is what PaintFamilyTree draws by.
std::unique_ptr<AncestryInfo> FullTree(int generations, bool female = false)
{
    auto node = std::make_unique<AncestryInfo>(female, true);
    node->SetName("Pip");
    if (generations > 1) {
        node->AdoptMother(FullTree(generations - 1, true).release());
        node->AdoptFather(FullTree(generations - 1, false).release());
    }
    return node;
}

TEST(FamilyTree, OffersItsGenerationsUpToEight)
{
    // Ten generations deep still offers eight, so the cap is tried from above as well as exactly
    // at it.
    const struct {
        int depth;
        int offered;
    } cases[] = {{1, 1}, {2, 2}, {3, 3}, {8, 8}, {10, 8}};
    // The temporary tree lives until the end of this statement, which is long enough for the raw
    // pointer passed from it.
    for (const auto& c : cases) EXPECT_EQ(TreeGenerations(FullTree(c.depth).get()), c.offered) << c.depth;
    EXPECT_EQ(TreeGenerations(nullptr), 1);
}

// The menu offers 2 up to the tree's generations; a pet with no ancestry gets only a greyed "No Family History".
TEST(FamilyTree, TheGenerationsMenuOffersTwoUpToTheTreesGenerations)
{
    struct Item {
        int id;
        std::string caption;
        bool enabled;
    };
    const struct {
        int generations;
        std::vector<Item> items;
    } cases[] = {
        {1, {{28000, "No Family History", false}}},
        {2, {{28001, "2 Generations", true}}},
        {3, {{28001, "2 Generations", true}, {28002, "3 Generations", true}}},
        {8, {{28001, "2 Generations", true}, {28002, "3 Generations", true}, {28003, "4 Generations", true},
             {28004, "5 Generations", true}, {28005, "6 Generations", true}, {28006, "7 Generations", true},
             {28007, "8 Generations", true}}},
    };
    // A tree of n generations gives n - 1 items, and the item for n has the id 27999 + n: three
    // generations end at 28002.
    for (const auto& c : cases) {
        const uint32_t handle = MakeGenerationsMenu(c.generations);
        const XMenu* menu = XMenu::Find(handle);
        ASSERT_NE(menu, nullptr) << c.generations;
        ASSERT_EQ(menu->GetItemCount(), int(c.items.size())) << c.generations;
        for (size_t i = 0; i < c.items.size(); ++i) {
            const XMenuItem* item = menu->ItemAt(int(i));
            EXPECT_EQ(item->id, c.items[i].id) << c.generations << " item " << i;
            EXPECT_EQ(item->caption, c.items[i].caption) << c.generations << " item " << i;
            EXPECT_EQ(item->enabled, c.items[i].enabled) << c.generations << " item " << i;
        }
        XMenu::Destroy(handle);
    }
    // Ten generations of ancestry offer eight at most.
    const uint32_t deep = MakeGenerationsMenu(TreeGenerations(FullTree(10).get()));
    ASSERT_NE(XMenu::Find(deep), nullptr);
    // Two to eight makes seven items, so the last is at index 6 with the id 28007.
    EXPECT_EQ(XMenu::Find(deep)->GetItemCount(), 7);
    EXPECT_EQ(XMenu::Find(deep)->ItemAt(6)->id, 28007);
    XMenu::Destroy(deep);
}

TEST(FamilyTree, ItsSizeFollowsTheGenerationsAndTheTextHeight)
{
    const TreeGeometry three = MeasureTree(3, 60);
    EXPECT_EQ(three.unit, 85);
    EXPECT_EQ(three.width, 209 * 3 - 21);
    // With a unit of 85 the height is 2 * 340 + 120 = 800, and the width above is 627 - 21 = 606.
    EXPECT_EQ(three.height, 2 * (85 << 2) + 120);
    EXPECT_EQ(MeasureTree(12, 60).generations, 8);
}

TEST(FamilyTree, ARepaintDrawsTheBoxesThatMeetThePanelAndNothingOutsideIt)
{
    const auto tree = FullTree(3);
    const TreeGeometry g = MeasureTree(3, TreeBoxTextHeight());
    XDrawPort port;
    // The port is 200 larger than the tree each way, so no box is left out for lack of room and
    // there is white to check around the small panel.
    XRect bounds(0, 0, g.width + 200, g.height + 200);
    port.XInitPort(&bounds, 24, false, true, false);
    const XRect whole(0, 0, g.width + 200, g.height + 200);
    EXPECT_EQ(PaintFamilyTree(port, whole, *tree, g, XPoint(0, 0), nullptr), 7) << "three generations, all shown";

    EXPECT_EQ(PaintFamilyTree(port, XRect(0, 0, 100, 100), *tree, g, XPoint(g.width + 600, 0), nullptr), 0)
        << "scrolled past the tree";

    // A panel over the pet's own box: not every box, and the port outside the panel is left as it was.
    port.XFillRect(whole, CXRGBColor(255, 255, 255));
    const XRect small(10, 10, 130, 110);
    const int drawn = PaintFamilyTree(port, small, *tree, g, XPoint(30, g.height / 2 - 90), nullptr);
    EXPECT_GE(drawn, 1);
    EXPECT_LT(drawn, 7);
    const uint8_t* bits = port.GetBits();
    // Rows are kept bottom-up.
    for (int y = 0; y < bounds.Height(); y += 7)
        for (int x = 0; x < bounds.Width(); x += 7) {
            if (x >= small.left && x < small.right && y >= small.top && y < small.bottom) continue;
            // Row y from the top is stored at height - 1 - y, and 24 bits make three bytes a
            // pixel. Only every seventh pixel each way is sampled.
            const uint8_t* p = bits + (bounds.Height() - 1 - y) * port.GetRowBytes() + x * 3;
            ASSERT_TRUE(p[0] == 255 && p[1] == 255 && p[2] == 255)
                << x << "," << y << " depth " << port.GetDepth() << " row " << port.GetRowBytes();
        }
}

TEST(FamilyTree, ItsWindowIsKeptOnTheWorkArea)
{
    const XRect work(0, 0, 1024, 740);
    // A stored window keeps its size where it fits and is moved inside: 500 wide at 3000 goes to
    // 1024 - 500 = 524. One larger than the work area is cut to it, and an empty one grows to 200
    // by 150.
    const struct {
        XRect stored;
        XRect placed;
    } cases[] = {
        {{100, 100, 600, 600}, {100, 100, 600, 600}},
        {{-400, -300, 100, 200}, {0, 0, 500, 500}},
        {{3000, 2000, 3500, 2500}, {524, 240, 1024, 740}},
        {{0, 0, 5000, 5000}, {0, 0, 1024, 740}},
        {{10, 10, 10, 10}, {10, 10, 210, 160}},
    };
    for (const auto& c : cases) {
        const XRect r = PlaceTreeWindow(c.stored, work);
        EXPECT_EQ(r.left, c.placed.left) << c.stored.left;
        EXPECT_EQ(r.top, c.placed.top) << c.stored.left;
        EXPECT_EQ(r.right, c.placed.right) << c.stored.left;
        EXPECT_EQ(r.bottom, c.placed.bottom) << c.stored.left;
    }
}

} // namespace
