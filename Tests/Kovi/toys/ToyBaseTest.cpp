/*
 * Checks what the toy base class does for flat toys, drawn from a filmstrip, and for ball-model
 * toys, told apart by adjective 5 (100 for a ball model). The tests build small filmstrips in
 * memory, write them under a temporary content root and load them into a toy, then call the grab,
 * drop or away methods directly. Results are read from the frames the filmstrip plays, the toy's
 * rectangle or the shared caption. The last test goes further and packs real modules to see which
 * toy names may load art.
 */
#include "Kovi/toys/ToySprite.h"

#include "Engine/core/XApex.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/LoadedModule.h"
#include "Engine/files/XLibraryList.h"
#include "Kovi/world/HandWorld.h"
#include "Support/SprTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using sprtest::Literal;

// Frames 0 "RestingA", 1 "GrabbedA", 2-3 "DroppedA", 4 "Named".
std::vector<uint8_t> FlatToyArt()
{
    // The frame numbers in the tests below follow from this order, so a new group belongs at the
    // end.
    return sprtest::Build({{"RestingA", 8, {Literal(0, 0, 8, 8, 1)}},
                           {"GrabbedA", 8, {Literal(0, 0, 8, 8, 2)}},
                           {"DroppedA", 8, {Literal(0, 0, 8, 8, 3), Literal(0, 0, 8, 8, 4)}},
                           {"Named", 8, {Literal(0, 0, 8, 8, 5)}}});
}

// "AwayA": frame 0 is 20 x 10, frame 1 60 x 10.
std::vector<uint8_t> AwayArt()
{
    return sprtest::Build({{"AwayA", 8, {Literal(0, 0, 20, 10, 1), Literal(0, 0, 60, 10, 2)}}});
}

// Opens protected members of the toy, its captions and its away filmstrip, so a test can fill them
// without a module.
class ShownToy : public ToySprite {
public:
    void AddBanner(const char* text)
    {
        Banner b;
        // A text too long for the banner is cut and still ends in a null.
        std::snprintf(b.text, sizeof b.text, "%s", text);
        b.kind = 0;
        mBanners.Append(b);
    }
    void GiveAway(Kovi5Filmstrip* away) { mAwayFilmstrip = away; }
};

class ToyBaseTest : public worldtest::HandWorldTest {
protected:
    void TearDown() override
    {
        // The base deletes the toys first; a module must not go while a toy made from it still
        // lives.
        HandWorldTest::TearDown();
        // The modules of the toys just deleted.
        XLibraryList::s_FreeDLLs();
    }

    // A filmstrip of the given bytes, written under the content root.
    Kovi5Filmstrip* Art(const char* file, const std::vector<uint8_t>& bytes)
    {
        testfiles::WriteFile(m_root / "Art" / file, std::string(bytes.begin(), bytes.end()));
        auto* art = new Kovi5Filmstrip(nullptr);
        EXPECT_TRUE(art->LoadFilmstrip((std::string("\\Art\\") + file).c_str()));
        // Starts from a known frame, so that a toy which leaves its art alone can be seen to stay
        // on 0.
        art->JumpCut(0);
        return art;
    }

    // The frames the filmstrip plays from now until its queue runs out.
    static std::vector<int> Played(Kovi5Filmstrip& art)
    {
        std::vector<int> frames;
        XRect changed;
        // The limit of 20 ends the loop even if a group repeats for ever.
        for (int i = 0; i < 20 && art.Update(changed); ++i) frames.push_back(art.GetCurrentFrame());
        return frames;
    }

    sprtest::ContentRoot m_root;
};

TEST_F(ToyBaseTest, GrabAndDropSwitchTheFlatToysGroupsAndNeverABallModelToys)
{
    struct Row {
        const char* name;
        int adjective5;
        const char* grabbedGroup;
        const char* droppedGroup;
        const char* restingGroup;
        int grabbedFrame;
        std::vector<int> dropped;
    };
    // The dropped column holds the drop group followed by the resting group: 2, 3 and then 0 by
    // default, or 4 and then 1 when "Named" and "GrabbedA" are asked for. The ball-model toy stays
    // on frame 0 and queues nothing.
    const Row rows[] = {
        {"flat toy, default groups", -1, nullptr, nullptr, nullptr, 1, {2, 3, 0}},
        {"flat toy, named groups", -1, "Named", "Named", "GrabbedA", 4, {4, 1}},
        {"ball-model toy", 100, nullptr, nullptr, nullptr, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto& toy = MakeSprite<ShownToy>("Toy", 300, XRect(100, 100, 108, 108));
        toy.SetFilmstrip(Art("Flat.spr", FlatToyArt()));
        toy.SetAdjValue(EAdj(5), row.adjective5);
        Kovi5Filmstrip& art = *toy.GetFilmstrip();
        toy.RunClicksGrabbed(row.grabbedGroup);
        // A grab shows its group at once.
        EXPECT_EQ(art.GetCurrentFrame(), row.grabbedFrame);
        // The grab jumps to its frame and leaves nothing queued, so what is played after the drop
        // belongs to the drop alone.
        EXPECT_EQ(Played(art), std::vector<int>{});
        toy.RunClicksDropped(row.droppedGroup, row.restingGroup);
        EXPECT_EQ(Played(art), row.dropped);
        // Each row makes its own toy and gives it up here, so no state carries into the next.
        toy.SetShouldIBeDeleted(true);
    }
}

TEST_F(ToyBaseTest, ADroppedBallModelToyIsKeptInsideThePlayAreaAndAFlatOneAnimatesInstead)
{
    XRect bounds;
    m_area->GetWorldBoundary(bounds);
    ASSERT_FALSE(bounds.IsEmpty());
    // The toy is 8 wide and starts 40 past the right edge, so it lies wholly outside.
    const XRect outside(bounds.right + 40, 100, bounds.right + 48, 108);
    for (const int adjective5 : {-1, 100}) {
        SCOPED_TRACE(adjective5);
        auto& toy = Put<ShownToy>(XRect(100, 100, 108, 108), "Toy");
        toy.SetFilmstrip(Art("Clip.spr", FlatToyArt()));
        toy.SetAdjValue(EAdj(5), adjective5);
        // Clipping is off while the toy is placed, so the outside rectangle stands as given, and
        // on again before the drop, so that any pull back inside comes from the drop.
        toy.SetClipable(false);
        toy.SetDrawRect(outside);
        toy.SetClipable(true);
        toy.RunClicksDropped(nullptr, nullptr);
        if (adjective5 == 100)
            EXPECT_LE(toy.GetDrawRect().right, bounds.right);
        else
            EXPECT_EQ(toy.GetDrawRect(), outside);
        toy.SetShouldIBeDeleted(true);
    }
}

TEST_F(ToyBaseTest, AGrabShowsTheToysFirstEventCaptionAndAToyWithoutCaptionsLeavesTheShownOne)
{
    // The shown caption is static and shared by all toys, so it is cleared here and again at the
    // end to keep it out of other tests.
    BannerAble::s_BEvent = Banner();
    std::snprintf(BannerAble::s_BEvent.text, sizeof BannerAble::s_BEvent.text, "before");
    auto& silent = MakeSprite<ShownToy>("Silent", 300, XRect(0, 0, 8, 8));
    silent.RunClicksGrabbed(nullptr);
    EXPECT_STREQ(BannerAble::s_BEvent.text, "before");
    auto& talking = MakeSprite<ShownToy>("Talking", 301, XRect(0, 0, 8, 8));
    talking.AddBanner("first");
    talking.AddBanner("second");
    talking.RunClicksGrabbed(nullptr);
    // Two captions were added, so this also shows that the later one does not replace the first.
    EXPECT_STREQ(BannerAble::s_BEvent.text, "first");
    BannerAble::s_BEvent = Banner();
}

TEST_F(ToyBaseTest, AnAwayFrameIsCentredStandsOnTheBottomAndAWideOneEndsFlushLeft)
{
    struct Row {
        const char* name;
        int n;
        XPoint offset;
        XRect expected;
    };
    // The 20 x 10 frame gets left 100 + (40 - 20) / 2 = 110 and top 140 - 10 = 130; an offset of
    // (5, -3) then moves it to (115, 127). Centring the 60-wide frame would put its left at 90, so
    // it is held at 100 and runs past the right edge to 160.
    const XRect target(100, 100, 140, 140);
    const Row rows[] = {
        {"narrow frame", 0, XPoint(0, 0), XRect(110, 130, 130, 140)},
        {"narrow frame, offset", 0, XPoint(5, -3), XRect(115, 127, 135, 137)},
        {"frame wider than the rectangle", 1, XPoint(0, 0), XRect(100, 130, 160, 140)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto& toy = MakeSprite<ShownToy>("Away", 300, XRect(0, 0, 8, 8));
        toy.GiveAway(Art("Away.spr", AwayArt()));
        XRect rect = target;
        XPoint offset = row.offset;
        toy.MoveAwayFrameTo(row.n, rect, offset);
        EXPECT_EQ(toy.GetDrawRect(), row.expected);
        EXPECT_EQ(toy.GetAwayFilmstrip()->GetCurrentFrame(), row.n);
        toy.SetShouldIBeDeleted(true);
    }
}

TEST_F(ToyBaseTest, AwayArtWithoutAnAwayRunIsNeitherPlacedNorDrawn)
{
    auto& toy = MakeSprite<ShownToy>("Away", 300, XRect(0, 0, 8, 8));
    // The flat art has no "AwayA" group, so there is no frame to place.
    toy.GiveAway(Art("NoAway.spr", FlatToyArt()));
    XRect rect(100, 100, 140, 140);
    XPoint offset;
    toy.MoveAwayFrameTo(0, rect, offset);
    EXPECT_EQ(toy.GetDrawRect(), XRect(0, 0, 8, 8));
    XDrawPort port;
    const XRect size(0, 0, 20, 20);
    port.XInitPort(&size, 24, false, true, false);
    // Copies all 20 rows at their full stride, so a single changed byte anywhere in the port shows
    // up.
    const std::vector<uint8_t> before(port.GetBits(), port.GetBits() + port.GetRowBytes() * 20);
    toy.DrawAwayFrameTo(&port);
    EXPECT_EQ(std::vector<uint8_t>(port.GetBits(), port.GetBits() + port.GetRowBytes() * 20), before);
}

// The toy's name (its module's string 1002) becomes a folder and a file name: only a plain name loads art.
TEST_F(ToyBaseTest, OnlyAPlainToyNameLoadsArtAndAnEmptyOrRefusedOneLoadsNone)
{
    struct Row {
        const char* name;
        bool loads;
    };
    // Besides the plain name, the rows cover an empty one, the parent folder, both kinds of path
    // separator, a drive colon and a leading space.
    const Row rows[] = {
        {"Plain Toy", true}, {"", false}, {"..", false}, {"..\\Toyz\\Plain Toy", false},
        {"Plain/Toy", false}, {"C:Plain", false}, {" Plain Toy", false},
    };
    for (const char* file : {"Plain Toy.spr", "Plain Toy_Away.spr"})
        testfiles::WriteFile(m_root / "Art" / "Sprites" / "Toyz" / "Plain Toy" / file,
                             [] { auto b = AwayArt(); return std::string(b.begin(), b.end()); }());
    // Each module is opened over the bytes held here, so the packs must stay while the toys use
    // them. Reserving room for all rows keeps the elements, and the references to them, in place
    // as the vector fills.
    std::vector<std::vector<uint8_t>> packs;
    packs.reserve(std::size(rows));
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path work = m_root / "packs" / std::to_string(index);
        // The string table writes a backslash as two.
        std::string stored;
        for (const char* c = row.name; *c; ++c) stored += *c == '\\' ? std::string("\\\\") : std::string(1, *c);
        testfiles::WriteFile(work / "strings.txt", "1000\tA Toy\n1002\t" + stored + "\n");
        // The folder and the pack share one number; it moves on only after both paths are made.
        const fs::path pack = m_root / "packs" / (std::to_string(index++) + ".pack");
        ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "pack", work.string(), pack.string()}), 0);
        const std::vector<uint8_t>& bytes = packs.emplace_back(testfiles::ReadFile(pack));
        HINSTANCE module = LoadedModule::OpenEmbedded({bytes.data(), bytes.size()}, "A Toy");
        ASSERT_NE(module, nullptr);
        auto& toy = MakeSprite<ShownToy>("A Toy", 300, XRect(0, 0, 8, 8));
        LoadInfo info = toy.GetLoadInfo();
        toy.InitDownload(info, new XLibraryListSmall(module));
        EXPECT_NO_THROW(toy.InitToyResources());
        // A refused name is a quiet outcome: no exception and no error code, just a toy without
        // art. The error is global, so it is cleared for the next row.
        EXPECT_EQ(XApex::theirError, kErrNone);
        XApex::ClearError();
        EXPECT_EQ(toy.GetFilmstrip() != nullptr, row.loads);
        EXPECT_EQ(toy.GetAwayFilmstrip() != nullptr, row.loads);
        toy.SetShouldIBeDeleted(true);
    }
}

} // namespace
