#include "Kovi/toys/Sprite_PBru.h"
#include "Kovi/toys/Sprite_PCan.h"

#include "Engine/files/CDataFile.h"
#include "FurnitureFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace furnituretest;

class TestBrush : public Sprite_PBru {
public:
    TestBrush() { SetAdjValue(eAdjToyz, kToyzBrush); }
};

class TestCan : public Sprite_PCan {
public:
    TestCan() { SetAdjValue(eAdjToyz, Sprite_PBru::kToyzCan); }
    Sprite_PBru* MakeBrush() override { return giveBrush ? new TestBrush : nullptr; }
    void SetAway(Kovi5Filmstrip* art) { mAwayFilmstrip = art; }
    bool giveBrush = true;
};

class PaintTest : public FurnitureTest {
protected:
    TestCan& PutCan(short id = 4701)
    {
        TestCan& can = Put<TestCan>(XRect(300, 300, 340, 350), "Paint Can");
        can.SetSessionID(id);
        can.giveBrush = false;
        can.InitToyHostStuff();
        can.FixRects(true);
        return can;
    }
};

TEST_F(PaintTest, TheCanAndTheBrushInsideShareTheColourChosen)
{
    TestCan& can = PutCan();
    EXPECT_EQ(can.GetColor(), 7) << "a new can";
    TestBrush& brush = Put<TestBrush>(XRect(0, 0, 10, 30), "Brush");
    EXPECT_EQ(brush.GetColor(), 7);
    can.SetColor(3);
    EXPECT_EQ(brush.GetColor(), 7) << "a brush outside the can keeps its colour";
    // Putting the brush in gives it the can's colour.
    can.MoveVrelInside(brush, m_cursor);
    ASSERT_EQ(brush.GetInHost(), static_cast<Host*>(&can));
    EXPECT_EQ(brush.GetColor(), 3);
    EXPECT_EQ(brush.GetDrawPoint(), can.GetOpening().GetCenter());
    EXPECT_EQ(brush.GetGrabRect(), can.GetOpening());
    // A colour chosen for the can reaches the brush inside.
    can.SetColor(12);
    EXPECT_EQ(brush.GetColor(), 12);
    EXPECT_FALSE(can.GetMoreRoom());
    EXPECT_EQ(can.GetOpening(), XRect(300, 300, 340, 330)) << "30 pixels of rim on the stage";
}

TEST_F(PaintTest, ADropGoesInOnlyThroughTheOpeningOfAnEmptyCan)
{
    TestCan& can = PutCan();
    TestBrush& brush = Put<TestBrush>(XRect(0, 0, 10, 30), "Brush");
    VrelSprite& plain = Put<VrelSprite>(XRect(0, 0, 10, 10), "Plain");
    Get_ShlGlobals()->mCursorHistory[0] = XPoint(1000, 10);
    struct Row {
        const char* what;
        VrelSprite* dropped;
        XPoint at;
        EDrop expected;
    };
    const Row rows[] = {
        {"brush in the opening", &brush, XPoint(320, 310), eDropTake},
        {"brush on the can's body", &brush, XPoint(320, 340), eDropRefuse},
        {"not a paint thing", &plain, XPoint(320, 310), eDropRefuse},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.dropped->SetDrawPoint(row.at);
        EXPECT_EQ(can.GetDropTest(*row.dropped), row.expected);
    }
    can.MoveVrelInside(brush, nullptr);
    TestBrush& second = Put<TestBrush>(XRect(0, 0, 10, 30), "Brush");
    second.SetDrawPoint(XPoint(320, 310));
    EXPECT_EQ(can.GetDropTest(second), eDropRefuse) << "room for one";
}

TEST_F(PaintTest, ANewCanComesWithItsBrushUnlessTheModuleHasNone)
{
    for (const bool give : {true, false}) {
        SCOPED_TRACE(give);
        TestCan& can = Put<TestCan>(XRect(300, 300, 340, 350), "Paint Can");
        can.giveBrush = give;
        can.RealFillOnce(2, false);
        EXPECT_EQ(can.HoldsSomething(), give);
        for (VrelSprite* s : can.GetHostSprites())
            if (s) {
                g_Oberon.RemVrel(*s);
                delete s;
            }
    }
}

TEST_F(PaintTest, TheStoredColourIsTakenOnlyWhenItNamesOneOfTheFourteen)
{
    struct Row {
        int stored; // -100: none stored
        int colour;
    };
    for (const Row row : {Row{-100, 7}, Row{0, 0}, Row{13, 13}, Row{14, 7}, Row{-1, 7}, Row{250, 7}}) {
        SCOPED_TRACE(row.stored);
        if (row.stored == -100)
            g_DataFile.DelInstData("Paint Can 4711's Paint Color");
        else
            g_DataFile.SetInstData("Paint Can 4711's Paint Color", &row.stored, 4, CDataFile::kTypeBinary);
        TestCan can;
        std::strcpy(can.GetLoadInfo().name, "Paint Can");
        can.SetSessionID(4711);
        can.InitToyExtraCode(true, nullptr);
        EXPECT_EQ(can.GetColor(), row.colour);
        can.SetSaveable(false);
    }
    // Kept at shutdown, forgotten when the can goes during a run.
    for (const bool quitting : {true, false}) {
        SCOPED_TRACE(quitting);
        Get_ShlGlobals()->mShuttingDown = quitting;
        {
            TestCan can;
            std::strcpy(can.GetLoadInfo().name, "Paint Can");
            can.SetSessionID(4712);
            can.SetColor(11);
        }
        if (quitting)
            EXPECT_EQ(Stored("Paint Can 4712's Paint Color"), (std::vector<uint8_t>{11, 0, 0, 0}));
        else
            EXPECT_FALSE(Has("Paint Can 4712's Paint Color"));
    }
    Get_ShlGlobals()->mShuttingDown = false;
}

TEST_F(PaintTest, AColourChosenAfterTheCanWentReachesNobody)
{
    auto can = std::make_unique<TestCan>();
    Get_ShlGlobals()->mPopupTarget = can.get();
    can.reset();
    EXPECT_EQ(Get_ShlGlobals()->mPopupTarget, nullptr);
}

TEST_F(PaintTest, TheCaseShowsAFullCanAsAwayAAndAnEmptyOneAsAwayB)
{
    TestCan& can = PutCan();
    can.SetAway(LoadArt(WriteArt("CanAway", {{"AwayA", 0, 0, 20, 20}, {"AwayB", 0, 0, 20, 24}})));
    XRect slot(0, 0, 100, 100);
    XPoint offset;
    can.MoveAwayFrameTo(0, slot, offset);
    EXPECT_EQ(can.GetAwayFilmstrip()->GetCurrentFrame(), 1) << "empty";
    TestBrush& brush = Put<TestBrush>(XRect(0, 0, 10, 30), "Brush");
    can.MoveVrelInside(brush, nullptr);
    can.MoveAwayFrameTo(0, slot, offset);
    EXPECT_EQ(can.GetAwayFilmstrip()->GetCurrentFrame(), 0) << "with its brush";
}

} // namespace
