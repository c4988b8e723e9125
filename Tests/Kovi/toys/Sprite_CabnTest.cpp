/*
 * Checks a cabinet with doors and a grid of spots: opening and shutting by clicks, taking sprites
 * in, throwing them out when it is full, remembering whether it was open and choosing its stock.
 * The cabinet is built from art written for the test and records the sounds it plays. Its doors
 * must be open before it takes a drop, so tests about contents click on them first. The last test
 * puts a treat box in the cabinet, which makes a host within a host, and follows drawing and the
 * hand through both.
 */
#include "Kovi/toys/Sprite_Cabn.h"
#include "Kovi/toys/Sprite_SBox.h"
#include "Kovi/world/Match.h"

#include "FurnitureFixture.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/CDataFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

namespace {

using namespace furnituretest;

using Cabinet = Recording<Sprite_Cabn>;

// A toy that records how it is thrown out.
class SpurtToy : public SmallToy {
public:
    // Notes the speed and angle and leaves the toy where it is, so that a throw can be checked
    // without any motion.
    void SpurtFromShelf(int speed, int angle) override { spurts.emplace_back(speed, angle); }
    std::vector<std::pair<int, int>> spurts;
};

// A treat that notes where it was last drawn.
class Treat : public SmallToy {
public:
    Treat() { mLoadInfo.flags = 0; }
    // Gives the treat the kind that a treat box deals out.
    void InitToyExtraCode(bool, Host*) override { SetAdjValue(eAdjToyz, Sprite_TBox::kItemKind); }
    // Without a target rectangle the note becomes an empty one, which cannot be mistaken for the
    // treat's real place.
    void Draw(XRect*, XRect* where, XDrawPort*, EStackDraw) override { drawnAt = where ? *where : XRect(); }
    XRect drawnAt;
};

// A treat box of 40 x 48 that deals out 16 x 12 treats.
class Sprite_CabnTreatBox : public Sprite_TBox {
public:
    // The cabinet turns away sprites that are not meant for containers, so the box has to be
    // marked before it is offered.
    Sprite_CabnTreatBox() { mCaseable = true; }
    void InitToyResources() override { SetDrawRect(XRect(0, 0, 40, 48)); }
    ToySprite* NewTrea() override
    {
        auto* treat = new Treat;
        treat->SetDrawRect(XRect(0, 0, 16, 12));
        return treat;
    }
    // Gives null unless the box holds exactly one sprite and that sprite is a Treat, so a non-null
    // result also proves that there is no second one.
    Treat* Held() const
    {
        tlvector<VrelSprite*> held;
        GetHostList(held, Match(), kHostClearFirst);
        return held.GetCount() == 1 ? dynamic_cast<Treat*>(held[0]) : nullptr;
    }
};

class CabinetTest : public FurnitureTest {
protected:
    void SetUp() override
    {
        FurnitureTest::SetUp();
        // Shut it is 120 x 100 at the origin; its doors cover the inside, opened they swing to the left side.
        m_art = WriteArt("Cabinet", {{"DoorA", 0, 0, 120, 100},
                                     {"ShutA", 10, 10, 100, 80},
                                     {"OpenA", 0, 0, 10, 100},
                                     {"ToyzA", 10, 10, 90, 80}});
    }
    // A cabinet of the kind with 3 x 2 spots, standing at (x, y).
    Cabinet& PutCabinet(int kind = 2, int x = 300, int y = 200, short id = 4301)
    {
        // Starts with an empty rectangle, because the size comes from the art during InitCabn. The
        // offset below then moves the cabinet without changing that size, so shut at the default
        // place it covers 300, 200 to 420, 300.
        Cabinet& c = MakeSprite<Cabinet>("Cupboard", id, XRect());
        c.InitCabn(id, "Cupboard", kind, nullptr, m_art.c_str(), 3, 2, nullptr);
        g_Oberon.MoveVrelToHost(c, *m_area, -1);
        XRect r = c.GetDrawRect();
        r.Offset(x - r.left, y - r.top);
        c.SetDrawRect(r);
        // The spots and doors have to follow the new place, so this comes after the move.
        c.FixRects(true);
        return c;
    }
    void Click(XPoint at)
    {
        // Three frames with the button up, down and up again, so that the press and the release
        // are both seen as changes.
        Frame(at);
        Frame(at, true);
        Frame(at);
    }

    std::string m_art;
};

TEST_F(CabinetTest, OpeningAndShuttingPlayTheirOwnSoundsAndTellThePets)
{
    Cabinet& c = PutCabinet();
    ASSERT_FALSE(c.IsOpen()) << "a cabinet with no saved value starts shut";
    std::set<int> opening, shutting;
    // The cabinet picks among several sounds at each turn, so it is opened and shut often enough
    // to collect the full sets of four and three.
    for (int round = 0; round < 40; ++round) {
        c.sounds.clear();
        Click(XPoint(360, 250)); // on the shut doors
        ASSERT_TRUE(c.IsOpen());
        ASSERT_EQ(c.sounds.size(), 1u);
        opening.insert(c.sounds[0]);
        c.sounds.clear();
        // Open, the door covers the leftmost 10 pixels, x 300 to 310 here, so shutting needs a
        // click there and not where the shut doors were.
        Click(XPoint(305, 250)); // on the open door
        ASSERT_FALSE(c.IsOpen());
        ASSERT_EQ(c.sounds.size(), 1u);
        shutting.insert(c.sounds[0]);
    }
    EXPECT_EQ(opening, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(shutting, (std::set<int>{4, 5, 6}));
    EXPECT_EQ(Count(17), 40);
    EXPECT_EQ(Count(18), 40);

    // A click on the inside of an open cabinet, off the door, leaves it open.
    Click(XPoint(360, 250));
    // The cabinet was shut after the last round, so the click before this one opened it. This one
    // hits the inside and must not shut it again.
    Click(XPoint(360, 250));
    EXPECT_TRUE(c.IsOpen());
}

TEST_F(CabinetTest, DropsGoIntoAnOpenCabinetAndAFullOneThrowsTheSpriteOut)
{
    Cabinet& c = PutCabinet();
    SmallToy& toy = Put<SmallToy>(XRect(0, 0, 20, 20), "Toy");
    VrelSprite& plain = Put<VrelSprite>(XRect(0, 0, 20, 20), "Plain");
    toy.SetDrawPoint(XPoint(350, 250));
    plain.SetDrawPoint(XPoint(350, 250));
    // Keeps the pointer off the cabinet, so that the answer depends on the place of the sprite.
    Get_ShlGlobals()->mCursorHistory[0] = XPoint(1000, 10);
    EXPECT_EQ(c.GetDropTest(toy), eDropNo) << "shut";
    Click(XPoint(360, 250));
    ASSERT_TRUE(c.IsOpen());
    toy.SetDrawPoint(XPoint(350, 250));
    EXPECT_EQ(c.GetDropTest(toy), eDropTake);
    EXPECT_EQ(c.GetDropTest(plain), eDropNo) << "not for containers";
    toy.SetDrawPoint(XPoint(800, 600));
    Get_ShlGlobals()->mCursorHistory[0] = XPoint(1000, 10);
    EXPECT_EQ(c.GetDropTest(toy), eDropNo) << "elsewhere";

    // Six spots, each toy in the free one nearest to it.
    std::vector<SmallToy*> toys;
    // All six toys aim at the same point in the top left corner. The first gets spot 0, and the
    // later ones find it taken and move on to the nearest free spot, until the 3 x 2 grid is full.
    for (int i = 0; i < 6; ++i) {
        SmallToy& t = Put<SmallToy>(XRect(0, 0, 16, 16), "Toy");
        t.SetDrawPoint(XPoint(315, 215));
        ASSERT_TRUE(c.MoveVrelInside(t, m_cursor));
        toys.push_back(&t);
    }
    const tlvector<VrelSprite*>& held = c.GetHostSprites();
    for (int i = 0; i < 6; ++i) EXPECT_NE(held[i], nullptr) << i;
    EXPECT_EQ(held[0], toys[0]) << "the top left spot is the nearest to the first";
    EXPECT_EQ(Count(1), 6);
    for (SmallToy* t : toys) {
        // Sprites and spots share their index, so the place of a toy in the host's list also gives
        // its spot.
        const XRect spot = c.GetSpots()[size_t(std::find(held.begin(), held.end(), t) - held.begin())];
        // A toy stands 5 pixels above the bottom of its spot and may be up to 3 pixels off its
        // centre sideways.
        EXPECT_EQ(t->GetDrawRect().bottom, spot.bottom - 5);
        EXPECT_LE(std::abs(t->GetDrawRect().GetCenter().x - spot.GetCenter().x), 3);
    }

    SpurtToy& extra = Put<SpurtToy>(XRect(0, 0, 16, 16), "Toy");
    extra.SetDrawPoint(XPoint(350, 250));
    // A full cabinet answers false, and the sprite ends up in the room and not in the cabinet. It
    // is thrown at a speed of 30, with an angle from -128 up to but not including 128.
    EXPECT_FALSE(c.MoveVrelInside(extra, m_cursor));
    EXPECT_EQ(extra.GetInHost(), static_cast<Host*>(m_area));
    ASSERT_EQ(extra.spurts.size(), 1u) << "spurts out";
    EXPECT_EQ(extra.spurts[0].first, 30);
    EXPECT_GE(extra.spurts[0].second, -128);
    EXPECT_LT(extra.spurts[0].second, 128);
}

TEST_F(CabinetTest, ADropSoundPlaysOnlyWhenAskedFor)
{
    Cabinet& c = PutCabinet();
    Click(XPoint(360, 250));
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        c.SetDoDropSound(on);
        // Drops the sounds recorded so far, among them that of the doors opening, so that what
        // follows belongs to this drop.
        c.sounds.clear();
        SmallToy& t = Put<SmallToy>(XRect(0, 0, 16, 16), "Toy");
        ASSERT_TRUE(c.MoveVrelInside(t, m_cursor));
        if (on) {
            ASSERT_EQ(c.sounds.size(), 1u);
            EXPECT_TRUE(c.sounds[0] == 7 || c.sounds[0] == 8) << c.sounds[0];
        } else {
            EXPECT_TRUE(c.sounds.empty());
        }
    }
}

TEST_F(CabinetTest, OpennessIsKeptPerCabinetAndAnUnknownStoredValueCountsAsShut)
{
    {
        auto c = std::make_unique<Cabinet>();
        c->InitCabn(4310, "Cupboard", 2, nullptr, m_art.c_str(), 3, 2, nullptr);
        g_Oberon.MoveVrelToHost(*c, *m_area, -1);
        c->SetOpenMode(eOpenClicks);
    }
    // The value is read after the cabinet has gone. It is a 32-bit number with its low byte first,
    // so 2, the mode of an open cabinet, is stored as 2, 0, 0, 0.
    EXPECT_EQ(Stored("Cupboard 4310's Openness"), (std::vector<uint8_t>{2, 0, 0, 0}));
    struct Row {
        int32_t stored;
        bool open;
    };
    for (const Row row : {Row{2, true}, Row{0, false}, Row{1, false}, Row{3, false}, Row{-5, false}}) {
        SCOPED_TRACE(row.stored);
        // The key contains the cabinet's id, and the value must be in place before InitCabn reads
        // it. Of the numbers tried, 2 opens the cabinet and the others leave it in the shut mode,
        // so a stored value is not taken over unchecked.
        g_DataFile.SetInstData("Cupboard 4311's Openness", &row.stored, sizeof row.stored, CDataFile::kTypeBinary);
        Cabinet c;
        c.InitCabn(4311, "Cupboard", 2, nullptr, m_art.c_str(), 3, 2, nullptr);
        EXPECT_EQ(c.IsOpen(), row.open);
        EXPECT_TRUE(c.GetOpenMode() == eOpenShut || c.GetOpenMode() == eOpenClicks);
        c.SetSaveable(false);
    }
}

TEST_F(CabinetTest, EachKindStocksItsOwnItemsForTheEdition)
{
    using Names = std::vector<std::pair<std::string, int>>;
    auto stock = [](int kind, ERunMode mode, bool refill) {
        Names out;
        for (const Sprite_Cabn::Stock& s : Sprite_Cabn::StockFor(kind, mode, refill)) out.emplace_back(s.name, s.spot);
        // Sorted by name, so the table does not depend on the order in which the stock is listed.
        std::sort(out.begin(), out.end());
        return out;
    };
    struct Row {
        int kind;
        ERunMode mode;
        bool refill;
        Names expected;
    };
    // A kind's stock can differ with the mode: kind 4 has the fish box in mode 0, the chicken box
    // in mode 1 and both in mode 2. Kinds 1 and 3 have rows with nothing to stock, and an empty
    // list is a proper answer.
    const Row rows[] = {
        {0, 0, false, {{"Cheese", 2}, {"Milk Bottle", 0}, {"Plate of Leftovers", 4}}},
        {0, 1, false, {{"Plate of Leftovers", 4}}},
        {0, 2, true, {{"Cheese", 2}, {"Milk Bottle", 0}}},
        {1, 0, false, {{"Flea Spray Bottle", 0}}},
        {1, 2, true, {}},
        {2, 2, false, {}},
        {3, 0, false, {}},
        {3, 1, false, {{"Bone", 1}}},
        {3, 2, true, {{"Bone", 1}}},
        {4, 0, false, {{"Fish Treat Box", 2}}},
        {4, 1, false, {{"Chicken Treat Box", 1}}},
        {4, 2, false, {{"Chicken Treat Box", 1}, {"Fish Treat Box", 2}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << row.kind << " mode " << row.mode << " refill " << row.refill);
        EXPECT_EQ(stock(row.kind, row.mode, row.refill), row.expected);
    }
}

// The shelf's treat boxes: the treat lies in the box's opening wherever the cabinet puts the box, it is drawn
// there, and the hand takes the treat out of the box (not the box out of the cabinet), which deals out the next.
TEST_F(CabinetTest, TheHandTakesATreatOutOfABoxStandingInTheCabinet)
{
    Cabinet& c = PutCabinet();
    Click(XPoint(360, 250));
    ASSERT_TRUE(c.IsOpen());
    auto* made = new Sprite_CabnTreatBox;
    // The box is set up before it goes into the cabinet, since setting it up is what puts the
    // first treat inside.
    made->InitToy(true, nullptr);
    Sprite_CabnTreatBox& box = *made;
    box.SetDrawPoint(XPoint(360, 220));
    ASSERT_TRUE(c.MoveVrelInside(box, m_cursor));
    ASSERT_EQ(box.GetInHost(), static_cast<Host*>(&c));
    Treat* first = box.Held();
    ASSERT_NE(first, nullptr);
    // The opening is the top 20 pixels of the box at its full width. It is read after the box has
    // been placed, because it moves with the box.
    const XRect opening = box.GetOpening();
    EXPECT_EQ(opening, XRect(box.GetDrawRect().left, box.GetDrawRect().top, box.GetDrawRect().right,
                             box.GetDrawRect().top + 20));
    EXPECT_EQ(first->GetDrawPoint(), opening.GetCenter());
    EXPECT_EQ(first->GetGrabRect(), opening);

    // Drawn with the cabinet, over the box, in the opening.
    XDrawPort port;
    const XRect all(0, 0, 1024, 768);
    port.XInitPort(&all, 8, false, true, false);
    XRect clip = all, where = c.GetDrawRect();
    // The call goes from the cabinet to the box and on to the treat, so the rectangle noted by the
    // treat shows that its place survived both hosts.
    c.Draw(&clip, &where, &port, eStackDrawPlain);
    EXPECT_EQ(first->drawnAt, first->GetDrawRect());

    // Pressed in the opening and dragged off: the hand holds the treat, the box stays with a new one.
    const XPoint at = opening.GetCenter();
    Frame(at);
    Frame(at, true);
    // The button stays down while the pointer leaves the cabinet, and by then the treat has
    // changed its host from the box to the room.
    Frame(XPoint(at.x + 200, at.y + 300), true);
    EXPECT_EQ(first->GetGrabbing(), static_cast<VrelSprite*>(m_cursor));
    EXPECT_EQ(first->GetInHost(), static_cast<Host*>(m_area));
    EXPECT_EQ(box.GetGrabbing(), nullptr);
    EXPECT_EQ(box.GetInHost(), static_cast<Host*>(&c));
    // Asked for again, because the box has dealt out a new treat in the meantime and the earlier
    // pointer is the one now in the hand.
    Treat* next = box.Held();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, first);
    EXPECT_EQ(next->GetDrawPoint(), opening.GetCenter());
    // Lets the first treat go well away from the cabinet, so that the hand is free for the next
    // press.
    Frame(XPoint(at.x + 200, at.y + 300));

    // Pressed on the box below its opening: the hand takes the box.
    Frame(XPoint(at.x, box.GetDrawRect().bottom - 8));
    // The box is 48 high, so this point is 40 pixels below its top and under the opening, which
    // ends at 20.
    Frame(XPoint(at.x, box.GetDrawRect().bottom - 8), true);
    EXPECT_EQ(box.GetGrabbing(), static_cast<VrelSprite*>(m_cursor));
    EXPECT_EQ(next->GetInHost(), static_cast<Host*>(&box));
}

} // namespace
