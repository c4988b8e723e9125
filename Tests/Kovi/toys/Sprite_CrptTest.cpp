/*
 * Checks how a toy carpet changes between its rolled and flat states, and how that state survives
 * in the data file. Most tests put a rolled carpet in a hall whose floor has a special surface on
 * either side, drop it, and run frames until it has unrolled or stayed rolled. They then click it,
 * float it, move it between hosts or destroy it, and read back its state, depth, filmstrip group
 * or stored record. That record is keyed by name and session id, so both must be set before
 * InitToyExtraCode runs.
 */
#include "Kovi/toys/Sprite_Crpt.h"

#include "Engine/files/CDataFile.h"
#include "FurnitureFixture.h"
#include "Kovi/toys/Sprite_Lair.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using namespace furnituretest;

// A floor of surface 14 left of x 100 and of surface 13 right of x 600.
class SurfaceArea : public worldtest::FloorArea {
public:
    using FloorArea::FloorArea;
    // The limits matter to the rows below: x 99 gives 14, x 100 and 599 give 0, and x 600 gives
    // 13. The y is ignored.
    int GetSurfaceAt(const XPoint& p) const override { return p.x < 100 ? 14 : p.x >= 600 ? 13 : 0; }
};

// A toy that counts how often it was used.
class UsedToy : public SmallToy {
public:
    void SetUsed(VrelSprite* user) override
    {
        ++used;
        SmallToy::SetUsed(user);
    }
    int used = 0;
};

// Replaces the fixture's area with the hall, so that the floor under a carpet depends on its x
// alone.
class CarpetTest : public FurnitureTest {
protected:
    void SetUp() override
    {
        FurnitureTest::SetUp();
        auto area = std::make_unique<SurfaceArea>("Hall");
        // The raw pointer is taken before the move below, which leaves `area` null; m_areas owns
        // the hall from then on.
        m_hall = area.get();
        m_areas.push_back(std::move(area));
        g_Oberon.AddArea(*m_hall);
        m_hall->InitHost(eOpenAll, false, 0);
        g_Oberon.SetNextArea("Hall");
        g_Oberon.RunTransitions();
        g_Oberon.MoveVrelToHost(*m_cursor, *m_hall, -1);
        // Tests that move sprites to *m_area must land in the hall and not in the area the base
        // fixture set up.
        m_area = m_hall;
        // Rolled it is 60 x 20; flat it spreads 70 to the left and 20 up of its rolled corner, 200 x 40.
        m_art = WriteArt("Carpet", {{"RestingA", -30, -20, 60, 20},
                                    {"GrabbedA", -30, -20, 60, 20},
                                    {"DroppedA", -30, -20, 60, 20},
                                    {"Unroll", -100, -40, 200, 40, 3},
                                    {"RestingB", -100, -40, 200, 40},
                                    {"Roll", -30, -20, 60, 20, 2},
                                    {"Float", -100, -50, 200, 40, 2}});
    }
    // The id goes in before InitToyExtraCode, which looks up the stored roll state under it. A
    // test that wants a stored state must therefore write the record before calling this.
    Sprite_Crpt& PutCarpet(int left, short id = 4701)
    {
        Sprite_Crpt& carpet = Put<Sprite_Crpt>(XRect(left, 480, left + 60, 500), "Blue Carpet");
        carpet.SetSessionID(id);
        carpet.SetFilmstrip(LoadArt(m_art));
        carpet.InitToyExtraCode(true, nullptr);
        return carpet;
    }
    // Lets go of the carpet where it lies (the hand would hold it by its own grip point) and runs frames until
    // its drop has played.
    void DropInPlace(Sprite_Crpt& carpet)
    {
        carpet.RunClicksDropped("DroppedA", "RestingA");
        Idle(6);
    }
    // Takes a sprite out of play without destroying it: it can no longer be grabbed, and its
    // rectangle lies far from those the tests use.
    void PutAway(VrelSprite& s)
    {
        s.SetGrabable(false);
        s.SetDrawRect(XRect(-900, -900, -890, -890));
    }

    SurfaceArea* m_hall = nullptr;
    std::string m_art;
};

TEST_F(CarpetTest, ADroppedCarpetUnrollsOnlyWhereBothTopCornersOfItsFlatShapeAreOpenFloor)
{
    struct Row {
        const char* what;
        int left; // the rolled carpet's left edge; flat it spans left - 70 to left + 130
        bool unrolls;
    };
    // With the left edge at 500 the flat carpet spans 430 to 630, so its right corner is past 600.
    // At 150 it spans 80 to 280, so its left corner is below 100. At 170 it spans 100 to 300, and
    // x 100 is already open floor.
    const Row rows[] = {
        {"open floor", 300, true},
        {"right corner on surface 13", 500, false},
        {"left corner on surface 14", 150, false},
        {"just clear of both", 170, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Sprite_Crpt& carpet = PutCarpet(row.left);
        DropInPlace(carpet);
        EXPECT_EQ(carpet.GetFloatState(), row.unrolls ? CFloatCarpet::kUnrolled : CFloatCarpet::kRolled);
        EXPECT_EQ(carpet.GetGrabable(), !row.unrolls);
        EXPECT_EQ(carpet.GetDepth(), row.unrolls ? -50000 : 0);
        EXPECT_EQ(carpet.GetAdjValue(eAdjToyz), row.unrolls ? 68 : -1);
        if (!row.unrolls) {
            // Around x 400 the flat shape reaches neither special surface, so this second drop
            // makes an unroll due. No further frames run, which is why the state is not kUnrolled
            // yet.
            PickUpAndRelease(carpet.GetDrawPoint(), XPoint(400, 200), 0);
            EXPECT_EQ(carpet.GetFloatState(), CFloatCarpet::kUnrollDue) << "a rolled carpet is picked up again";
        }
        // Earlier carpets stay alive through the loop, so each is moved away before the next row
        // reuses the same floor.
        PutAway(carpet);
    }
}

TEST_F(CarpetTest, UnrollingUsesTheToysUnderTheFlatCarpetOnly)
{
    // A carpet put at 300 lies flat from x 230 to 430 and y 460 to 500. The first toy is inside
    // that; the second starts at 700. The first is also left of the rolled carpet, so only the
    // flat shape can reach it.
    UsedToy& under = Put<UsedToy>(XRect(250, 470, 270, 490), "Under");
    UsedToy& beside = Put<UsedToy>(XRect(700, 470, 720, 490), "Beside");
    Sprite_Crpt& carpet = PutCarpet(300);
    DropInPlace(carpet);
    ASSERT_EQ(carpet.GetFloatState(), CFloatCarpet::kUnrolled);
    EXPECT_EQ(under.used, 1);
    EXPECT_EQ(beside.used, 0);
}

TEST_F(CarpetTest, AClickRollsAnUnrolledCarpetAndOnlyARolledOneCanBeTaken)
{
    Sprite_Crpt& carpet = PutCarpet(300);
    DropInPlace(carpet);
    ASSERT_EQ(carpet.GetFloatState(), CFloatCarpet::kUnrolled);
    const XPoint on = carpet.GetDrawPoint();
    // The press starts the roll at once, and the carpet stays ungrabable until the roll has played
    // out.
    Frame(on, true);
    EXPECT_EQ(carpet.GetFloatState(), CFloatCarpet::kRolling);
    EXPECT_EQ(carpet.GetGrabbing(), nullptr) << "the click rolls it; it does not pick it up";
    EXPECT_FALSE(carpet.GetGrabable());
    Frame(on, false);
    Idle(3);
    EXPECT_EQ(carpet.GetFloatState(), CFloatCarpet::kRolled);
    EXPECT_TRUE(carpet.GetGrabable());
    EXPECT_EQ(carpet.GetDepth(), 0);
    // The draw point is read again after rolling, and the cursor spends a frame there before the
    // press that takes the carpet.
    const XPoint rolled = carpet.GetDrawPoint();
    Frame(rolled);
    Frame(rolled, true);
    EXPECT_NE(carpet.GetGrabbing(), nullptr);
}

TEST_F(CarpetTest, FloatingNeedsAnUnrolledCarpetWithNothingOverIt)
{
    Sprite_Crpt& carpet = PutCarpet(300);
    // A refusal returns false and leaves the state as it was, whether the carpet is rolled or
    // covered.
    EXPECT_FALSE(carpet.DoFloatCarpet()) << "rolled";
    EXPECT_EQ(carpet.GetFloatState(), CFloatCarpet::kRolled);
    DropInPlace(carpet);
    ASSERT_EQ(carpet.GetFloatState(), CFloatCarpet::kUnrolled);
    // This toy lies wholly within the flat carpet, which is enough to stop it from floating.
    SmallToy& over = Put<SmallToy>(XRect(300, 460, 320, 480), "Over");
    EXPECT_FALSE(carpet.DoFloatCarpet());
    EXPECT_EQ(carpet.GetFloatState(), CFloatCarpet::kUnrolled);
    PutAway(over);
    EXPECT_TRUE(carpet.DoFloatCarpet());
    EXPECT_EQ(carpet.GetFloatState(), CFloatCarpet::kFloatDue);
    // kFloatDue lasts until the next frame, which enters the Float group and sets the state back
    // to kUnrolled. During a float the group tells, not the state.
    Idle(1);
    EXPECT_EQ(carpet.GetFloatState(), CFloatCarpet::kUnrolled);
    EXPECT_STREQ(carpet.GetFilmstrip()->GetGroupEntered(), "Float");
}

TEST_F(CarpetTest, AnUnrolledCarpetLeavingAHostRestsFlatAndTheCaseRollsIt)
{
    Sprite_Crpt& carpet = PutCarpet(300);
    DropInPlace(carpet);
    ASSERT_EQ(carpet.GetFloatState(), CFloatCarpet::kUnrolled);
    Sprite_Lair& lair = MakeSprite<Sprite_Lair>("Lair", 4790, XRect());
    lair.InitLair(4790, nullptr, nullptr, XRect(600, 400, 660, 440));
    g_Oberon.MoveVrelToHost(lair, *m_area, -1);
    // Both moves happen before any frame runs, so the single frame after them has to bring the
    // carpet to its flat resting group.
    g_Oberon.MoveVrelToHost(carpet, lair, -1);
    g_Oberon.MoveVrelToHost(carpet, *m_area, -1);
    Idle(1);
    EXPECT_STREQ(carpet.GetFilmstrip()->GetGroupEntered(), "RestingB");
}

TEST_F(CarpetTest, ACarpetWhoseDropEndsOutsideASceneStaysRolled)
{
    Sprite_Crpt& carpet = PutCarpet(300);
    Sprite_Lair& lair = MakeSprite<Sprite_Lair>("Lair", 4791, XRect());
    lair.InitLair(4791, nullptr, nullptr, XRect(300, 400, 360, 440));
    g_Oberon.MoveVrelToHost(lair, *m_area, -1);
    carpet.RunClicksDropped("DroppedA", "RestingA");
    // The carpet changes host after the drop has begun but before it has played. At 300 the hall
    // floor would let it unroll, so it is the lair that keeps it rolled.
    g_Oberon.MoveVrelToHost(carpet, lair, -1);
    for (int i = 0; i < 3; ++i) carpet.RunUpdate();
    EXPECT_EQ(carpet.GetFloatState(), CFloatCarpet::kRolled);
    EXPECT_TRUE(carpet.GetGrabable());
}

TEST_F(CarpetTest, OnlyAStoredTwoBringsACarpetBackUnrolledBehindEverything)
{
    struct Row {
        const char* what;
        int stored; // -1: none
        bool unrolled;
    };
    for (const Row row : {Row{"none", -1, false}, Row{"rolled", 1, false}, Row{"unrolled", 2, true},
                          Row{"unknown", 7, false}, Row{"zero", 0, false}}) {
        SCOPED_TRACE(row.what);
        if (row.stored >= 0) {
            const int32_t v = row.stored;
            g_DataFile.SetInstData("Blue Carpet 4720's rolled", &v, 4, CDataFile::kTypeBinary);
        } else {
            // The record is removed explicitly, since an earlier run of this key could have left
            // one.
            g_DataFile.DelInstData("Blue Carpet 4720's rolled");
        }
        // No filmstrip is set and no frame runs, so state and depth come from InitToyExtraCode
        // alone and not from an unroll being played.
        auto carpet = std::make_unique<Sprite_Crpt>();
        std::strcpy(carpet->GetLoadInfo().name, "Blue Carpet");
        carpet->SetSessionID(4720);
        carpet->InitToyExtraCode(true, nullptr);
        EXPECT_EQ(carpet->GetFloatState(), row.unrolled ? CFloatCarpet::kUnrolled : CFloatCarpet::kRolled);
        EXPECT_EQ(carpet->GetDepth(), row.unrolled ? -50000 : 0);
        carpet->SetSaveable(false);
    }

    // A one-byte value is not a roll value.
    const uint8_t b = 2;
    // The value is the same 2 that unrolls a carpet when stored as four bytes, so the length alone
    // makes the difference.
    g_DataFile.SetInstData("Blue Carpet 4721's rolled", &b, 1, CDataFile::kTypeBinary);
    {
        Sprite_Crpt carpet;
        std::strcpy(carpet.GetLoadInfo().name, "Blue Carpet");
        carpet.SetSessionID(4721);
        carpet.InitToyExtraCode(true, nullptr);
        EXPECT_EQ(carpet.GetFloatState(), CFloatCarpet::kRolled);
        carpet.SetSaveable(false);
    }
}

TEST_F(CarpetTest, GoingAwayKeepsTheRollStateOrRemovesItWhenPetsAreNotSaved)
{
    struct Row {
        bool saving;
        bool unrolled;
        std::vector<uint8_t> stored; // empty: removed
    };
    // The expected bytes are the 32-bit values 2 for unrolled and 1 for rolled, lowest byte first.
    const Row rows[] = {{true, true, {2, 0, 0, 0}}, {true, false, {1, 0, 0, 0}}, {false, true, {}}};
    for (const Row& row : rows) {
        Get_ShlGlobals()->mSavePets = row.saving;
        // A 9 loads as rolled and equals neither expected value, so a record the carpet failed to
        // rewrite or remove would show.
        const int32_t v = 9;
        g_DataFile.SetInstData("Blue Carpet 4730's rolled", &v, 4, CDataFile::kTypeBinary);
        {
            Sprite_Crpt& carpet = PutCarpet(300, 4730);
            if (row.unrolled) DropInPlace(carpet);
            ASSERT_EQ(carpet.GetFloatState() == CFloatCarpet::kUnrolled, row.unrolled);
            // Resetting the owning slot destroys the carpet and leaves a null entry, so the vector
            // does not change size during the loop. The `carpet` reference must not be used after
            // this.
            for (auto& s : m_sprites)
                if (s.get() == &carpet) s.reset();
        }
        if (row.stored.empty())
            EXPECT_FALSE(Has("Blue Carpet 4730's rolled"));
        else
            EXPECT_EQ(Stored("Blue Carpet 4730's rolled"), row.stored);
    }
}

} // namespace
