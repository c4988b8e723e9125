/*
 * Exercises a clock toy in a scene with a real wall: where its hands point, when a released clock
 * stays hung, and how its hanging state is stored. The fixture builds that scene before each test
 * and makes it the current one, with the cursor moved into it. The hanging tests pass clocks
 * through InitToyExtraCode, which picks up the stored state, and then read GetHanging together
 * with GetDepth. The stored state lives in the global data file under a key made of the clock's
 * name and session id, so both must be set before that call.
 */
#include "Kovi/toys/Sprite_Cloc.h"

#include "Engine/core/XRegion.h"
#include "Engine/files/CDataFile.h"
#include "FurnitureFixture.h"
#include "Platform/Clock.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace furnituretest;

// A scene whose walls (adjective region 3) cover its top 300 rows.
class WallArea : public worldtest::FloorArea {
public:
    using FloorArea::FloorArea;
    // Both arms are lvalues, so the returned reference is to the member or to the base's own
    // region, not to a temporary.
    const XRegion& GetAdjRegion(EAreaAdj adj) const override { return adj == 3 ? wall : FloorArea::GetAdjRegion(adj); }
    XRegion wall;
};

class ClockTest : public FurnitureTest {
protected:
    void SetUp() override
    {
        FurnitureTest::SetUp();
        auto area = std::make_unique<WallArea>("Kitchen");
        // The wall is two rectangles that meet at x 600, so a clock released there lies across the
        // seam.
        area->wall.RealAppend(XRect(0, 0, 600, 300));
        area->wall.RealAppend(XRect(600, 0, 1024, 300));
        // The raw pointer is taken before the move; the scene itself stays where it is when its
        // owner moves into m_areas.
        m_wall = area.get();
        m_areas.push_back(std::move(area));
        g_Oberon.AddArea(*m_wall);
        m_wall->InitHost(eOpenAll, false, 0);
        g_Oberon.SetNextArea("Kitchen");
        g_Oberon.RunTransitions();
        g_Oberon.MoveVrelToHost(*m_cursor, *m_wall, -1);
        m_area = m_wall;
    }
    Sprite_Cloc& PutClock(const XRect& at, short id = 4501)
    {
        Sprite_Cloc& clock = Put<Sprite_Cloc>(at, "School Clock");
        // The id is part of the stored key, so it must be set before InitToyExtraCode looks the
        // state up.
        clock.SetSessionID(id);
        clock.InitToyExtraCode(true, nullptr);
        return clock;
    }

    WallArea* m_wall = nullptr;
};

TEST_F(ClockTest, TheHandsShowTheTimeAndAnAfternoonHourPointsAsTheMorningOne)
{
    // A face 80 wide: the unit is 11, the minute hand 33 long and the hour hand 22.
    const XRect face(100, 100, 180, 180);
    struct Row {
        int hours, minutes;
        XPoint minute, hour;
    };
    // Angles run clockwise from twelve. At 3:30 the hour hand stands at 105 degrees: 22 * 0.966
    // gives 21 to the right and 22 * 0.259 gives 6 down, hence (161, 146).
    const Row rows[] = {
        {3, 30, XPoint(140, 173), XPoint(161, 146)},  // minute straight down, hour between 3 and 4
        {15, 30, XPoint(140, 173), XPoint(161, 146)}, // the same picture
        {0, 0, XPoint(140, 107), XPoint(140, 118)},   // both straight up
        {9, 0, XPoint(140, 107), XPoint(118, 140)},   // hour to the left
        {6, 15, XPoint(173, 140), XPoint(137, 162)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.hours << ":" << row.minutes);
        const Sprite_Cloc::Hands h = Sprite_Cloc::HandsAt(face, row.hours, row.minutes);
        EXPECT_EQ(h.centre, XPoint(140, 140));
        EXPECT_EQ(h.minute, row.minute);
        EXPECT_EQ(h.hour, row.hour);
    }
}

TEST_F(ClockTest, ALetGoClockHangsOnlyWhenStillClearOfToysAndWhollyOnAWall)
{
    struct Row {
        const char* what;
        XPoint to;
        int lastMove;
        bool blocker;
        bool hangs;
    };
    // The wall ends at y 300, so a clock released at y 295 reaches past it. A last move of 1 still
    // hangs, 2 does not.
    const Row rows[] = {
        {"still over the wall", XPoint(300, 150), 0, false, true},
        {"across two wall rectangles", XPoint(600, 150), 1, false, true},
        {"moving faster than 1", XPoint(300, 150), 2, false, false},
        {"below the wall", XPoint(300, 400), 0, false, false},
        {"half on the wall", XPoint(300, 295), 0, false, false},
        {"over another toy", XPoint(300, 150), 0, true, false},
    };
    // A fresh id for each row keeps one clock's stored state from reaching the next.
    short id = 4510;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Sprite_Cloc& clock = PutClock(XRect(800, 400, 840, 440), id++);
        // The blocking toy is 30 by 30 and contains the release point.
        VrelSprite* blocker = row.blocker ? &Put<SmallToy>(XRect(row.to.x - 5, row.to.y - 5, row.to.x + 25, row.to.y + 25)) : nullptr;
        PickUpAndRelease(XPoint(820, 420), row.to, row.lastMove);
        ASSERT_EQ(clock.GetGrabbing(), nullptr);
        EXPECT_EQ(clock.GetHanging(), row.hangs);
        EXPECT_EQ(clock.GetDepth(), row.hangs ? -50000 : 0);
        // Out of the next row's way.
        for (VrelSprite* s : {static_cast<VrelSprite*>(&clock), blocker})
            if (s) {
                // Later clocks start from the same rectangle, so the used sprites must neither be
                // picked up nor overlap them.
                s->SetGrabable(false);
                s->SetDrawRect(XRect(-500, -500, -460, -460));
            }
    }
}

TEST_F(ClockTest, WhetherItLiesFreeIsKeptPerClockAndAMissingValueHangsIt)
{
    struct Row {
        const char* what;
        int stored; // -1: none
        bool hanging;
    };
    // The stored byte says whether the clock lies free: 1 is free, 0 is hanging, and no value
    // counts as hanging.
    for (const Row row : {Row{"none", -1, true}, Row{"free", 1, false}, Row{"hanging", 0, true}}) {
        SCOPED_TRACE(row.what);
        if (row.stored >= 0) {
            const uint8_t b = uint8_t(row.stored);
            g_DataFile.SetInstData("School Clock 4520's Physical", &b, 1, CDataFile::kTypeBinary);
        } else {
            g_DataFile.DelInstData("School Clock 4520's Physical");
        }
        auto clock = std::make_unique<Sprite_Cloc>();
        std::strcpy(clock->GetLoadInfo().name, "School Clock");
        clock->SetSessionID(4520);
        clock->InitToyExtraCode(true, nullptr);
        EXPECT_EQ(clock->GetHanging(), row.hanging);
        EXPECT_EQ(clock->GetDepth(), row.hanging ? -50000 : 0);
        clock->SetSaveable(false);
    }

    // Going with the saving switch on keeps the value; with it off the value is removed.
    for (const bool saving : {true, false}) {
        SCOPED_TRACE(saving);
        Get_ShlGlobals()->mSavePets = saving;
        // Removed first, so a value found afterwards can only have come from the clock below.
        g_DataFile.DelInstData("School Clock 4521's Physical");
        {
            // The inner scope destroys the clock before the checks, since its going is what
            // settles the stored value.
            Sprite_Cloc clock;
            std::strcpy(clock.GetLoadInfo().name, "School Clock");
            clock.SetSessionID(4521);
            clock.SetPhysical(true);
        }
        if (saving)
            EXPECT_EQ(Stored("School Clock 4521's Physical"), std::vector<uint8_t>{1});
        else
            EXPECT_FALSE(Has("School Clock 4521's Physical"));
    }
}

} // namespace
