/*
 * Checks how Kovi5Filmstrip and FilmstripData handle coded frames: parsing, drawing, frame
 * numbers, the frame queue, shared data, colour remapping and the refusal of damaged files. Most
 * tests build small .spr files from GroupSpec and FrameSpec lists, one packs them from PNGs, and
 * the strip loads them by name from the content root. Drawn paints one frame over a known
 * background and returns its pixels, so an expected list can show colours and see-through places
 * alike. Loaded data is cached by name and shared between strips, so a change made through one
 * strip shows in another.
 */
#include "Engine/draw/Kovi5Filmstrip.h"

#include "Engine/draw/XDrawPort.h"
#include "Support/RenderTestSupport.h"
#include "Support/SprTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace sprtest;

namespace {

// Port fills with the byte and the checks compare with the 24-bit value, so the two must be
// changed together.
constexpr uint8_t kFilmstripBackByte = 0x40;
constexpr uint32_t kFilmstripBack = 0x404040;

// Short form for the expected tables: the 24-bit colour that a palette index is drawn in. It needs
// the palette that SetUp loads.
uint32_t P(int index) { return rendertest::PaletteBGR(index); }

class FilmstripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rendertest::LoadBuiltPalette();
        XApex::ClearError();
    }

    // Writes the bytes under the content root and answers the program's name of the file.
    std::string Install(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        testfiles::WriteFile(m_root / "Art" / name, bytes);
        return "\\Art\\" + name;
    }

    // A 24-bit port of the size, every byte the background.
    static std::unique_ptr<XDrawPort> Port(int width, int height)
    {
        auto port = std::make_unique<XDrawPort>();
        rendertest::MakePort(*port, width, height, 24);
        std::memset(port->GetBits(), kFilmstripBackByte, size_t(port->GetByteSize()));
        return port;
    }

    // The frame drawn at (0, 0) in a port of its own size, top row first.
    static std::vector<uint32_t> Drawn(Kovi5Filmstrip& strip, short frame)
    {
        // The bounds give the size alone here; the frame's own position is dropped by drawing at
        // (0, 0). Pixel (x, y) is therefore element y * width + x of the result, and untouched
        // pixels read as background.
        const XRect b = strip.GetBounds(frame);
        const XRect at(0, 0, b.Width(), b.Height());
        auto port = Port(b.Width(), b.Height());
        strip.DrawFilmstripImage(frame, port.get(), &at, nullptr);
        std::vector<uint32_t> out;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) out.push_back(rendertest::Pixel24(*port, x, y));
        return out;
    }

    ContentRoot m_root;
};

// Eleven frames in four groups, each frame at its own place and of its own size.
std::vector<GroupSpec> NumberedGroups()
{
    // The names mix upper and lower case for the lookups that ignore case, and the third group has
    // no name at all.
    std::vector<GroupSpec> groups = {{"first", 8, {}}, {"Second", 8, {}}, {"", 8, {}}, {"last", 8, {}}};
    const int counts[] = {3, 5, 2, 1};
    // k counts on across the groups, so they start at frames 0, 3, 8 and 10. Frame 4, for example,
    // is the second of "Second": at (7, 8), 6 wide and 2 high, from index 14 on.
    int k = 0;
    for (int g = 0; g < 4; ++g)
        for (int i = 0; i < counts[g]; ++i, ++k)
            groups[size_t(g)].frames.push_back(
                Literal(int16_t(3 * k - 5), int16_t(2 * k), uint16_t(k + 2), uint16_t(k % 3 + 1), uint8_t(10 + k)));
    return groups;
}

} // namespace

TEST_F(FilmstripTest, RunsDecodeToTheirPixels)
{
    // Per channel, light is (2 * background + colour) / 3 and heavy is (background + 2 * colour) /
    // 3, rounded down. For red that gives (128 + 240) / 3 = 122 = 0x7A and (64 + 480) / 3 = 181 =
    // 0xB5.
    const uint32_t light = 0x7A3050, heavy = 0xB52060, colour = 0xF01070; // over the background
    auto repeat = [](std::vector<uint8_t> unit, int times) {
        std::vector<uint8_t> out;
        for (int i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
        return out;
    };
    struct Case {
        const char* what;
        int32_t encoding, depth;
        uint16_t width, height;
        std::vector<uint8_t> coded;
        std::vector<uint32_t> expected;
    };
    // In encodings 1 and 2 the top bit of a control byte means skip and the low seven bits are the
    // count, with 0 standing for 128. Encoding 3 uses the top two bits for skip, a third, two
    // thirds or copy, and six bits for the count, with 0 standing for 64. In encoding 4 the top
    // bit means a fill with the one index that follows. The first case covers 5 of its 6 pixels: a
    // stream may end early and leaves the rest undrawn.
    std::vector<Case> cases = {
        {"encoding 1: a skip, then a literal run on across the row end", 1, 8, 3, 2, {0x82, 0x03, 12, 13, 14},
         {kFilmstripBack, kFilmstripBack, P(12), P(13), P(14), kFilmstripBack}},
        {"encoding 1: control 0 copies 128 indices", 1, 8, 128, 1, {0x00}, {}},
        {"encoding 1: control 128 skips 128 pixels", 1, 8, 130, 1, {0x80, 0x02, 30, 31}, {}},
        {"encoding 2: colours as they stand, and skips", 2, 24, 3, 1, {0x01, 0x70, 0x10, 0xF0, 0x81, 0x01, 1, 2, 3},
         {colour, kFilmstripBack, 0x030201}},
        {"encoding 3: blend a third, blend two thirds, copy, skip", 3, 24, 4, 1,
         {0x41, 0x70, 0x10, 0xF0, 0x81, 0x70, 0x10, 0xF0, 0xC1, 0x70, 0x10, 0xF0, 0x01}, {light, heavy, colour, kFilmstripBack}},
        {"encoding 3: count 0 means 64", 3, 24, 64, 1, {}, std::vector<uint32_t>(64, colour)},
        {"encoding 4: 253 in a literal leaves its pixel, a fill, a fill of 253 skips", 4, 8, 7, 1,
         {0x03, 12, 253, 14, 0x82, 13, 0x82, 253}, {P(12), kFilmstripBack, P(14), P(13), P(13), kFilmstripBack, kFilmstripBack}},
        {"encoding 4: control 128 fills 128 pixels", 4, 8, 128, 1, {0x80, 40}, std::vector<uint32_t>(128, P(40))},
        {"an unknown encoding draws nothing", 5, 8, 2, 1, {0x02, 1, 2}, {kFilmstripBack, kFilmstripBack}},
    };
    // The long cases are completed here by their position in the table, so a case added before
    // them shifts the numbers 1, 2 and 5.
    for (int i = 0; i < 128; ++i) {
        cases[1].coded.push_back(uint8_t(20 + i % 5));
        cases[1].expected.push_back(P(20 + i % 5));
    }
    cases[2].expected.assign(128, kFilmstripBack);
    cases[2].expected.insert(cases[2].expected.end(), {P(30), P(31)});
    cases[5].coded = repeat({0x70, 0x10, 0xF0}, 64);
    // 0xC0 is copy with a count of 0, so all 64 colours belong to one run.
    cases[5].coded.insert(cases[5].coded.begin(), 0xC0);

    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // A file name for each case keeps the cache from mixing them up.
        const std::string name =
            Install("runs" + std::to_string(i) + ".spr",
                    Build({{"runs", c.depth, {FrameSpec{0, 0, c.width, c.height, c.encoding, c.coded}}}}));
        Kovi5Filmstrip strip(nullptr);
        ASSERT_TRUE(strip.LoadFilmstrip(name.c_str())) << c.what;
        EXPECT_EQ(Drawn(strip, 0), c.expected) << c.what;
    }
}

TEST_F(FilmstripTest, EachEncodingDrawsTheFramesOurToolPacked)
{
    // Palette colours with see-through pixels and long runs of one colour (rows 2 and 3).
    const int w = 100, h = 4;
    std::vector<uint8_t> solid;
    std::vector<int> indices;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Besides the scattered clear pixels, row 1 has a gap of 40, which gives the packer a
            // long skip to code.
            const bool clear = (x + 2 * y) % 17 == 0 || (y == 1 && x >= 20 && x < 60);
            // Rows 0 and 1 use indices 10 to 149 in changing order; rows 2 and 3 are one colour,
            // broken only by clear pixels.
            const int index = y >= 2 ? 87 : 10 + ((x / 3 + y) % 14) * 10 + x % 10;
            const XRGBQuad& q = XAbstractDraw::theirIdealBitmap.colors[index];
            solid.insert(solid.end(), {q.red, q.green, q.blue, uint8_t(clear ? 0 : 255)});
            // -1 marks a clear pixel, for which the background is expected later.
            indices.push_back(clear ? -1 : index);
        }
    // True colours at four strengths.
    const int sw = 20, sh = 6;
    std::vector<uint8_t> soft;
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            // The four alphas are none, one third, two thirds and full, the strengths that
            // encoding 3 can express.
            static constexpr uint8_t kAlpha[4] = {0, 85, 170, 255};
            soft.insert(soft.end(), {uint8_t(x * 12), uint8_t(y * 40), uint8_t(200 - x * 5), kAlpha[(x + y) % 4]});
        }
    // One colour all over, and every pixel unlike its neighbour.
    std::vector<uint8_t> flat, noisy;
    for (int i = 0; i < 50 * 50; ++i) {
        const XRGBQuad& f = XAbstractDraw::theirIdealBitmap.colors[64];
        flat.insert(flat.end(), {f.red, f.green, f.blue, 255});
        // Stepping by 7 gives neighbouring pixels different indices, so there are no runs to gain
        // from.
        const XRGBQuad& n = XAbstractDraw::theirIdealBitmap.colors[10 + (i * 7) % 140];
        noisy.insert(noisy.end(), {n.red, n.green, n.blue, 255});
    }
    WritePng(m_root / "src" / "solid.png", w, h, solid);
    WritePng(m_root / "src" / "soft.png", sw, sh, soft);
    WritePng(m_root / "src" / "flat.png", 50, 50, flat);
    WritePng(m_root / "src" / "noisy.png", 50, 50, noisy);
    // The numbers after a file name are the frame's position. Group Auto names no encoding and
    // leaves the choice to the packer.
    testfiles::WriteFile(m_root / "src" / "art.txt",
                         "# every encoding\n"
                         "group One\nencoding 1\nframe solid.png 5 -3\n"
                         "group Two\nencoding 2\nframe soft.png 0 0\n"
                         "group Three\nencoding 3\nframe soft.png 1 2   # half see-through\n"
                         "group Four\nencoding 4\nframe solid.png -7 4\n"
                         "group Auto\nframe flat.png 0 0\nframe noisy.png 0 0\n");
    ASSERT_EQ(Pack(m_root / "src" / "art.txt", m_root / "Art" / "tool.spr"), 0);

    Kovi5Filmstrip strip(nullptr);
    ASSERT_TRUE(strip.LoadFilmstrip("\\Art\\tool.spr"));
    ASSERT_EQ(strip.GetNumFrames(), 6);
    const FilmstripData* data = strip.GetData();
    // The last two are the packer's own choices: encoding 4 for the single colour and encoding 1
    // for the noise.
    const int encodings[] = {1, 2, 3, 4, 4, 1};
    for (short f = 0; f < 6; ++f) {
        int index = 0;
        // FindGroup turns a number counted over the whole strip into a group and an index within
        // it: frame 5 is index 1 of Auto.
        const FilmstripGroup* g = data->FindGroup(f, &index);
        EXPECT_EQ(g->frames[size_t(index)].encoding, encodings[f]) << "frame " << f;
    }
    EXPECT_EQ(strip.GetBounds(short(0)), XRect(5, -3, 5 + w, -3 + h));
    EXPECT_EQ(strip.GetBounds(short(3)), XRect(-7, 4, -7 + w, 4 + h));
    EXPECT_EQ(strip.GetDepth(short(1)), 24);
    EXPECT_EQ(strip.GetDepth(short(3)), 8);

    // Frames 0 and 3 come from the same PNG, so encodings 1 and 4 must draw the same pixels.
    std::vector<uint32_t> palette;
    for (int i : indices) palette.push_back(i < 0 ? kFilmstripBack : P(i));
    EXPECT_EQ(Drawn(strip, 0), palette);
    EXPECT_EQ(Drawn(strip, 3), palette);
    std::vector<uint32_t> two, three;
    // Works out both expected pictures from the PNG's RGBA bytes. Encoding 2 has no blending, so
    // alpha 85 becomes clear and 170 becomes solid, while encoding 3 mixes by thirds. Pixel (1, 0)
    // is red 12, green 0, blue 195 at alpha 85: background in the first, and red 46, green 42,
    // blue 107 in the second.
    for (size_t p = 0; p < soft.size(); p += 4) {
        const uint8_t bgr[3] = {soft[p + 2], soft[p + 1], soft[p]};
        const uint8_t a = soft[p + 3];
        uint32_t t = 0, s = 0;
        for (int k = 0; k < 3; ++k) {
            const int blended = a == 85 ? (2 * kFilmstripBackByte + bgr[k]) / 3 : a == 170 ? (kFilmstripBackByte + 2 * bgr[k]) / 3 : bgr[k];
            t |= uint32_t(a >= 128 ? bgr[k] : kFilmstripBackByte) << (8 * k);
            s |= uint32_t(a == 0 ? kFilmstripBackByte : blended) << (8 * k);
        }
        two.push_back(t);
        three.push_back(s);
    }
    EXPECT_EQ(Drawn(strip, 1), two);
    EXPECT_EQ(Drawn(strip, 2), three);
    EXPECT_EQ(Drawn(strip, 4), std::vector<uint32_t>(2500, P(64)));
}

TEST_F(FilmstripTest, DrawingKeepsToWhereClipAndPort)
{
    // Skips and literal runs that go on across row ends.
    FrameSpec frame{2, 3, 9, 7, 1, {}};
    int covered = 0;
    while (covered < 63) {
        // The second limit ends the last run exactly at pixel 63, since a run past the frame would
        // be refused on loading. The runs begin with 1 literal, 2 skipped and 4 literals; the
        // literals at 15 to 18 are the first to cross a row end, which lies before pixel 18.
        const int n = std::min(1 + covered % 6, 63 - covered);
        if (covered % 4 == 1) {
            frame.coded.push_back(uint8_t(128 | n));
        } else {
            frame.coded.push_back(uint8_t(n));
            for (int k = 0; k < n; ++k) frame.coded.push_back(uint8_t(20 + (covered + k) % 90));
        }
        covered += n;
    }
    const std::string name = Install("clip.spr", Build({{"clip", 8, {frame}}}));
    Kovi5Filmstrip strip(nullptr);
    ASSERT_TRUE(strip.LoadFilmstrip(name.c_str()));
    // The frame drawn without any cutting serves as the reference for the cases below.
    const std::vector<uint32_t> whole = Drawn(strip, 0);

    struct Case {
        const char* what;
        XRect where;
        // Tells a missing clip, passed as null, from a clip rectangle that is given.
        bool hasClip;
        XRect clip;
        XPoint origin;
    };
    // A smaller rectangle cuts the frame and doesn't scale it. With origin (5, -13) the
    // rectangle's corner lands at port pixel (15, -3), so the frame's top three rows fall outside
    // the port.
    const Case cases[] = {
        {"inside", {10, 10, 19, 17}, false, {}, {0, 0}},
        {"off the left and top", {-3, -2, 6, 5}, false, {}, {0, 0}},
        {"off the right and bottom", {35, 36, 44, 43}, false, {}, {0, 0}},
        {"clipped", {10, 10, 19, 17}, true, {12, 11, 15, 30}, {0, 0}},
        {"a clip equal to where is no clip", {10, 10, 19, 17}, true, {10, 10, 19, 17}, {0, 0}},
        {"where smaller than the frame", {10, 10, 14, 12}, false, {}, {0, 0}},
        {"port origin", {10, 10, 19, 17}, false, {}, {5, -13}},
        {"clip elsewhere", {10, 10, 19, 17}, true, {30, 30, 35, 35}, {0, 0}},
    };
    for (const Case& c : cases) {
        auto port = Port(40, 40);
        port->SetOrigin(c.origin);
        strip.DrawFilmstripImage(0, port.get(), &c.where, c.hasClip ? &c.clip : nullptr);
        // The frame is laid at the corner of the rectangle in its full 9 x 7 size, then cut by the
        // rectangle and by the clip if there is one.
        XRect visible(c.where.left, c.where.top, c.where.left + 9, c.where.top + 7);
        visible.Intersect(visible, c.where);
        if (c.hasClip) visible.Intersect(visible, c.clip);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                // The rectangles are in the port's own coordinates, so the origin is taken off the
                // pixel position before comparing.
                const XPoint at(x - c.origin.x, y - c.origin.y);
                const uint32_t want = visible.Contains(at)
                                          ? whole[size_t((at.y - c.where.top) * 9 + (at.x - c.where.left))]
                                          : kFilmstripBack;
                ASSERT_EQ(rendertest::Pixel24(*port, x, y), want) << c.what << " at " << x << "," << y;
            }
    }
    // Coded frames draw only into 24-bit draw ports.
    XDrawPort eight;
    rendertest::MakePort(eight, 20, 20, 8);
    const XRect at(0, 0, 9, 7);
    strip.DrawFilmstripImage(0, &eight, &at, nullptr);
    for (int i = 0; i < eight.GetByteSize(); ++i) ASSERT_EQ(eight.GetBits()[i], 0);
    // A filmstrip can itself be passed as the target; here the call has only to return.
    strip.DrawFilmstripImage(0, &strip, &at, nullptr);
}

TEST_F(FilmstripTest, FramesAreNumberedAcrossGroups)
{
    const std::vector<GroupSpec> groups = NumberedGroups();
    const std::string name = Install("numbers.spr", Build(groups));
    Kovi5Filmstrip strip(nullptr);
    ASSERT_TRUE(strip.LoadFilmstrip(name.c_str()));
    EXPECT_EQ(strip.GetMode(), Kovi5Filmstrip::kModeFilmstrip);
    EXPECT_EQ(strip.GetNumFrames(), 11);

    // A group's name leads to its first frame, whatever the case of the letters. The empty name
    // finds nothing although one group has no name.
    EXPECT_EQ(strip.GetCommentIndex("first"), 0);
    EXPECT_EQ(strip.GetCommentIndex("SECOND"), 3);
    EXPECT_EQ(strip.GetCommentIndex("Last"), 10);
    for (const char* none : {"", "nope", static_cast<const char*>(nullptr)}) EXPECT_EQ(strip.GetCommentIndex(none), -1);

    // The count runs from the given frame to the end of its group: frame 4 is followed by 5, 6 and
    // 7, which makes 4. Past the last frame the answer is 1.
    const std::pair<short, int> counts[] = {{0, 3}, {2, 1}, {3, 5}, {4, 4}, {8, 2}, {10, 1}, {11, 1}, {300, 1}};
    for (auto [frame, count] : counts) EXPECT_EQ(strip.GetCommentCount(frame), count) << frame;

    char comment[256] = "untouched";
    EXPECT_TRUE(strip.GetComment(3, comment));
    EXPECT_STREQ(comment, "Second");
    char small[4];
    // The size includes the terminating zero, so four bytes hold three letters.
    EXPECT_TRUE(strip.GetComment(3, small, sizeof small));
    EXPECT_STREQ(small, "Sec");
    // A name is given only at the first frame of a named group: 4 lies inside one, and 11 is past
    // the end.
    for (short frame : {4, 8, 11}) EXPECT_FALSE(strip.GetComment(frame, comment)) << frame; // 8: a group without name

    // Frame k sits at (3k - 5, 2k) and is k + 2 wide, k % 3 + 1 high.
    auto rect = [](int k) { return XRect(3 * k - 5, 2 * k, 3 * k - 5 + k + 2, 2 * k + k % 3 + 1); };
    for (short k = 0; k < 11; ++k) EXPECT_EQ(strip.GetBounds(k), rect(k)) << k;
    // Negative numbers count as frame 0, numbers past the end give an empty rectangle. An unknown
    // name gives frame 0 too, in step with the -1 from GetCommentIndex.
    EXPECT_EQ(strip.GetBounds(short(-4)), rect(0));
    EXPECT_TRUE(strip.GetBounds(short(11)).IsNull());
    EXPECT_EQ(strip.GetBounds("LAST"), rect(10));
    EXPECT_EQ(strip.GetBounds("nope"), rect(0));
    EXPECT_EQ(strip.GetBounds(), rect(0));
    // Without a frame number the answers here are those of frame 0, which is 2 pixels wide at 8
    // bits.
    EXPECT_EQ(strip.GetRowBytes(), 2);
    EXPECT_EQ(strip.GetDepth(), 8);
    EXPECT_EQ(strip.GetDepth(short(9)), 8);
    EXPECT_EQ(strip.GetDepth(short(11)), 0);
    EXPECT_EQ(strip.GetBits(short(11)), nullptr);
    // A frame's data starts with its length, which counts itself.
    const uint8_t* bits = strip.GetBits(short(4));
    ASSERT_NE(bits, nullptr);
    // Frame 4 is the second of the second group. The length field itself takes the extra 4 bytes.
    EXPECT_EQ(bits[0] | bits[1] << 8, int(groups[1].frames[1].coded.size()) + 4);

    XRect placed(100, 50, 102, 51); // frame 0 placed on the stage
    // The rectangle moves by the difference of the frames' corners and takes the new size. Frame 0
    // sits at (-5, 0) and frame 5 at (10, 10) with 7 x 3 pixels, so (100, 50) becomes (115, 60).
    // Going to -2, which counts as frame 0, undoes it.
    strip.MoveFrameRect(placed, 5, 0);
    EXPECT_EQ(placed, XRect(115, 60, 122, 63));
    strip.MoveFrameRect(placed, -2, 5);
    EXPECT_EQ(placed, XRect(100, 50, 102, 51));
}

TEST_F(FilmstripTest, FrameQueue)
{
    const std::string name = Install("queue.spr", Build(NumberedGroups()));
    Kovi5Filmstrip strip(nullptr);
    ASSERT_TRUE(strip.LoadFilmstrip(name.c_str()));
    EXPECT_EQ(strip.GetCurrentFrame(), Kovi5Filmstrip::kNoFrame);
    // Its centre is (110, 120), where the first frame shown will be placed.
    XRect r(100, 100, 120, 140);
    EXPECT_FALSE(strip.Update(r)) << "nothing queued";
    EXPECT_TRUE(strip.GetShown());
    strip.Reset(false);

    strip.PushGroup("nope");
    EXPECT_EQ(strip.GetQueue()->GetCount(), 0);
    strip.PushGroup("second");
    // The frame is still to be shown, though: the next Update succeeds on frame 3 itself, and the
    // group of five takes five updates.
    EXPECT_EQ(strip.GetCurrentFrame(), 3) << "with no frame current, the group's first is current at once";
    ASSERT_TRUE(strip.Update(r));
    // Not shown since the reset: centred on (110, 120); frame 3 is 5 x 1.
    EXPECT_EQ(r, XRect(108, 120, 113, 121));
    // The name comes back as the file spells it, not as the caller did.
    EXPECT_STREQ(strip.GetGroupEntered(), "Second");
    ASSERT_TRUE(strip.Update(r));
    EXPECT_EQ(strip.GetCurrentFrame(), 4);
    // Moved by the change of corner (3, 2) and sized to frame 4 (6 x 2).
    EXPECT_EQ(r, XRect(111, 122, 117, 124));
    for (int f = 5; f <= 7; ++f) ASSERT_TRUE(strip.Update(r));
    EXPECT_FALSE(strip.Update(r));

    strip.PushInverseGroup("FIRST");
    // The inverse group is queued from its last frame to its first.
    std::vector<int> order;
    while (strip.Update(r)) order.push_back(strip.GetCurrentFrame());
    EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
    EXPECT_STREQ(strip.GetGroupEntered(), "first");

    // Leaves frames waiting so that the jump cut has something to throw away.
    strip.PushGroup(short(5));
    strip.JumpCut(9);
    EXPECT_EQ(strip.GetCurrentFrame(), 9);
    EXPECT_FALSE(strip.Update(r)) << "a jump cut empties the queue";

    // A group pushed by number starts at that frame, not at the beginning of its group, and runs
    // to the group's end.
    strip.PushGroup(short(5));
    order.clear();
    while (strip.Update(r)) order.push_back(strip.GetCurrentFrame());
    EXPECT_EQ(order, (std::vector<int>{5, 6, 7}));
    strip.PushGroup(short(11)); // past the last frame
    EXPECT_FALSE(strip.Update(r));

    strip.Reset(false);
    strip.PushFrame(10);
    // The centre is (5, 5) and frame 10 is 12 x 2, so the rectangle reaches from -1 to 11 across
    // and from 4 to 6 down.
    r = XRect(0, 0, 10, 10);
    ASSERT_TRUE(strip.Update(r));
    EXPECT_EQ(r, XRect(-1, 4, 11, 6)) << "centred again after a reset";

    // A random choice in the queue is drawn when it is taken.
    Stack* queue = strip.GetQueue();
    // The marker goes in ahead of its two choices. One Update uses up all three entries, as the
    // failing Update after it shows.
    queue->Push(Stack::kRand2);
    queue->Push(1);
    queue->Push(2);
    ASSERT_TRUE(strip.Update(r));
    EXPECT_GE(strip.GetCurrentFrame(), 1);
    EXPECT_LE(strip.GetCurrentFrame(), 2);
    EXPECT_FALSE(strip.Update(r));

    // Frames taken make room for new ones.
    for (int round = 0; round < 3; ++round) {
        // The three rounds push 600 frames in all, yet no more than 200 wait at a time; i % 11
        // keeps the numbers within the strip.
        for (int i = 0; i < 200; ++i) strip.PushFrame(short(i % 11));
        int taken = 0;
        while (strip.Update(r)) ++taken;
        EXPECT_EQ(taken, 200) << "round " << round;
    }

    // The inverse group's last frame becomes current when none is.
    Kovi5Filmstrip fresh(nullptr);
    ASSERT_TRUE(fresh.LoadFilmstrip(name.c_str()));
    fresh.PushInverseGroup("second");
    EXPECT_EQ(fresh.GetCurrentFrame(), 7);
}

TEST_F(FilmstripTest, FilmstripsOfOneNameShareOneCopy)
{
    const std::string name = Install("shared.spr", Build({{"one", 8, {Literal(0, 0, 4, 4, 30)}}}));
    auto a = std::make_unique<Kovi5Filmstrip>(nullptr);
    auto b = std::make_unique<Kovi5Filmstrip>(nullptr);
    ASSERT_TRUE(a->LoadFilmstrip(name.c_str()));
    ASSERT_TRUE(b->LoadFilmstrip(name.c_str()));
    // The file named here doesn't exist, so the call can succeed only by not opening it.
    ASSERT_TRUE(a->LoadFilmstrip("\\Art\\not-looked-at.spr")) << "a loaded filmstrip answers at once";
    // The pointer is used after both strips are gone, which works because the cache keeps the
    // entry itself.
    const FilmstripData* data = a->GetData();
    EXPECT_EQ(b->GetData(), data);
    EXPECT_EQ(data->refCount, 2);
    EXPECT_EQ(FilmstripData::Find(name.c_str()), data);

    // Names are compared exactly: another spelling of the same file is a copy of its own.
    Kovi5Filmstrip other(nullptr);
    ASSERT_TRUE(other.LoadFilmstrip("\\art\\SHARED.spr"));
    EXPECT_NE(other.GetData(), data);

    a.reset();
    EXPECT_EQ(data->refCount, 1);
    EXPECT_EQ(b->GetNumFrames(), 1);
    b.reset();
    EXPECT_EQ(data->refCount, 0);
    EXPECT_TRUE(data->groups.empty());
    EXPECT_EQ(FilmstripData::Find(name.c_str()), data) << "an emptied entry stays in the cache";

    // The next load reads the file again, into the same entry.
    Install("shared.spr", Build({{"one", 8, {Literal(0, 0, 4, 4, 30)}}, {"two", 8, {Literal(0, 0, 2, 2, 40)}}}));
    Kovi5Filmstrip c(nullptr);
    ASSERT_TRUE(c.LoadFilmstrip(name.c_str()));
    EXPECT_EQ(c.GetData(), data);
    EXPECT_EQ(c.GetNumFrames(), 2);

    Kovi5Filmstrip missing(nullptr);
    // A null name is answered with false, a missing file with an exception.
    EXPECT_FALSE(missing.LoadFilmstrip(nullptr));
    EXPECT_THROW(missing.LoadFilmstrip("\\Art\\missing.spr"), ErrorType);
    EXPECT_EQ(XApex::theirError, kErrAssetNotFound);
    XApex::ClearError();
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(missing.GetNumFrames(), 0);
}

TEST_F(FilmstripTest, RemapColorMovesLiteralIndicesOfEncodingOne)
{
    // The value 12 occurs in all three frames: as a literal index in encoding 1, as an index in
    // encoding 4, and as colour bytes in encoding 2. Only the first may change.
    const std::string name = Install(
        "remap.spr", Build({{"eight", 8,
                             {FrameSpec{0, 0, 6, 1, 1, {0x81, 0x05, 10, 11, 12, 13, 14}},
                              FrameSpec{0, 0, 3, 1, 4, {0x01, 12, 0x82, 12}}}},
                            {"colour", 24, {FrameSpec{0, 0, 1, 1, 2, {0x01, 12, 12, 12}}}}}));
    Kovi5Filmstrip strip(nullptr), twin(nullptr);
    ASSERT_TRUE(strip.LoadFilmstrip(name.c_str()));
    ASSERT_TRUE(twin.LoadFilmstrip(name.c_str()));
    // Taken before the first remap, as the reference for the frames that must stay as they are.
    const std::vector<uint32_t> four = Drawn(strip, 1), colour = Drawn(strip, 2);

    // The arguments are first index, new first index and count: 12, 13 and 14 become 100, 101 and
    // 102.
    strip.RemapColor(12, 100, 3);
    EXPECT_EQ(Drawn(strip, 0), (std::vector<uint32_t>{kFilmstripBack, P(10), P(11), P(100), P(101), P(102)}));
    EXPECT_EQ(Drawn(twin, 0), Drawn(strip, 0)) << "the data is shared";
    EXPECT_EQ(Drawn(strip, 1), four) << "other encodings stay";
    EXPECT_EQ(Drawn(strip, 2), colour);

    // Each call starts from the pixels as loaded; the sum wraps at 256.
    strip.RemapColor(10, 250, 2);
    EXPECT_EQ(Drawn(strip, 0), (std::vector<uint32_t>{kFilmstripBack, P(250), P(251), P(12), P(13), P(14)}));
    // 13 becomes 255, and 14 would become 256, which wraps to 0.
    strip.RemapColor(13, 255, 2);
    EXPECT_EQ(Drawn(strip, 0), (std::vector<uint32_t>{kFilmstripBack, P(10), P(11), P(12), P(255), P(0)}));
}

TEST_F(FilmstripTest, DamagedFilesAreRefused)
{
    const std::vector<GroupSpec> groups = {
        {"walk", 8, {Literal(0, 0, 3, 2, 20), FrameSpec{1, 1, 2, 2, 4, {0x84, 30}}}},
        {"", 24, {FrameSpec{0, 0, 2, 1, 3, {0xC2, 1, 2, 3, 4, 5, 6}}}},
    };
    // Build notes in the layout where each field was written, so the damage below can be aimed at
    // single fields.
    Layout l;
    const std::vector<uint8_t> good = Build(groups, &l);
    auto get32 = [&](size_t at) { return uint32_t(good[at] | good[at + 1] << 8 | good[at + 2] << 16 | good[at + 3] << 24); };
    // Answers whether the bytes parse. A refusal must also carry the corruption error and the
    // given name, and must leave no groups behind, so a refusal of another kind fails the test
    // too. The data is a local object and never enters the cache.
    auto parses = [](const std::vector<uint8_t>& bytes) {
        FilmstripData d;
        try {
            d.Parse(bytes.data(), bytes.size(), "damaged.spr");
        } catch (ErrorType e) {
            EXPECT_EQ(e, kErrDataCorruption);
            EXPECT_STREQ(XApex::theirErrorParamString1, "damaged.spr");
            XApex::ClearError();
            EXPECT_TRUE(d.groups.empty());
            return false;
        }
        return true;
    };
    ASSERT_TRUE(parses(good));
    // Tries all shorter lengths, from the empty file to one that lacks just its last byte.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(parses(std::vector<uint8_t>(good.begin(), good.begin() + long(n)))) << "cut to " << n << " bytes";

    // The first group's pixel block holds frame 0's data (length 11) and then frame 1's.
    const size_t firstFrameOffset = l.recordsAt[0] + 12;
    const uint32_t blockSize = get32(l.blockSizeAt[0]);
    // The frames' data lie end to end, so the second length field starts where the first frame's
    // data stops.
    const size_t secondLength = l.blockAt[0] + get32(l.blockAt[0]);
    struct Damage {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    // The group offsets are four-byte entries from byte 4 on, so 0x40000000 of them come to 2^32
    // bytes, which is 0 in 32-bit arithmetic. The near misses are as small as possible: blockSize
    // - 3 leaves three bytes for a four-byte length, and the second frame's length is one more
    // than what remains of the block.
    const Damage damages[] = {
        {"group count past the table", [](auto& b) { Set32(b, 0, 0x40000000); }},
        {"group count at its largest", [](auto& b) { Set32(b, 0, 0xFFFFFFFF); }},
        {"group offset past the end", [&](auto& b) { Set32(b, 8, uint32_t(b.size())); }},
        {"group offset at its largest", [&](auto& b) { Set32(b, 4, 0xFFFFFFFF); }},
        {"depth of no pixel format", [&](auto& b) { Set32(b, l.depthAt[0], 7); }},
        {"frame count past the records", [&](auto& b) { Set32(b, l.frameCountAt[1], 0x0AAAAAAA); }},
        {"frame count at its largest", [&](auto& b) { Set32(b, l.frameCountAt[0], 0xFFFFFFFF); }},
        {"pixel block past the end", [&](auto& b) { Set32(b, l.blockSizeAt[1], uint32_t(b.size())); }},
        {"frame data past the block", [&](auto& b) { Set32(b, firstFrameOffset, blockSize); }},
        {"frame data leaves no room for its length", [&](auto& b) { Set32(b, firstFrameOffset, blockSize - 3); }},
        {"frame length below its own size", [&](auto& b) { Set32(b, l.blockAt[0], 3); }},
        {"frame length past the block", [&](auto& b) { Set32(b, secondLength, blockSize - get32(l.blockAt[0]) + 1); }},
        {"frame length at its largest", [&](auto& b) { Set32(b, l.blockAt[0], 0xFFFFFFFF); }},
    };
    for (const Damage& d : damages) {
        // Each damage is applied to a fresh copy, so a refusal comes from that one change.
        std::vector<uint8_t> bytes = good;
        d.apply(bytes);
        EXPECT_FALSE(parses(bytes)) << d.what;
    }

    struct BadRuns {
        const char* what;
        int32_t encoding;
        std::vector<uint8_t> coded;
    };
    // All of these are tried on a frame of 3 x 2, that is 6 pixels. The skip case passes 1 + 7 =
    // 8, the fill case 4 + 3 = 7. 0xC2 needs two colours of three bytes and finds one.
    const BadRuns runs[] = {
        {"a literal run past the frame", 1, {0x07, 1, 2, 3, 4, 5, 6, 7}},
        {"a skip past the frame", 1, {0x81, 0x87}},
        {"a literal run cut short", 1, {0x05, 1, 2}},
        {"a fill past the frame", 4, {0x04, 1, 2, 3, 4, 0x83, 9}},
        {"a fill without its index", 4, {0x82}},
        {"colours cut short", 3, {0xC2, 1, 2, 3}},
        {"control 0 is 128 pixels, not 0", 2, {0x80}},
    };
    for (const BadRuns& r : runs)
        EXPECT_FALSE(parses(Build({{"bad", 8, {FrameSpec{0, 0, 3, 2, r.encoding, r.coded}}}}))) << r.what;

    // Frame numbers are 16-bit.
    GroupSpec many{"many", 8, std::vector<FrameSpec>(32767, FrameSpec{0, 0, 1, 1, 1, {0x01, 9}})};
    EXPECT_TRUE(parses(Build({many})));
    EXPECT_FALSE(parses(Build({many, {"one more", 8, {FrameSpec{0, 0, 1, 1, 1, {0x01, 9}}}}})));

    // Through a filmstrip: the name is the detail and nothing stays loaded.
    std::vector<uint8_t> bad = good;
    // A length counts its own four bytes, so 3 can't be right.
    Set32(bad, l.blockAt[0], 3);
    const std::string name = Install("damaged.spr", bad);
    Kovi5Filmstrip strip(nullptr);
    EXPECT_THROW(strip.LoadFilmstrip(name.c_str()), ErrorType);
    EXPECT_EQ(XApex::theirError, kErrDataCorruption);
    EXPECT_EQ(std::string(XApex::theirErrorParamString1), name);
    XApex::ClearError();
    EXPECT_FALSE(strip.IsLoaded());
    // A failed load leaves no cache entry, unlike a released filmstrip, whose emptied entry stays.
    EXPECT_EQ(FilmstripData::Find(name.c_str()), nullptr);
}

TEST(FilmstripNames, JpegNamesByTheirLastExtension)
{
    // What follows the last dot decides, so a folder called folder.jpg doesn't count, nor does a
    // bare "jpg" without a dot. Case is ignored, and the 2 in "b.Jpg2" does no harm.
    const std::pair<const char*, bool> cases[] = {
        {"a.jpg", true},        {"A.JPEG", true}, {"b.Jpg2", true}, {"c.bmp", false}, {"d.jpg.bmp", false},
        {"e.jp", false},        {"jpg", false},   {"", false},      {"x.jpe", false}, {"folder.jpg\\pic.bmp", false},
    };
    for (auto [name, jpeg] : cases) EXPECT_EQ(Kovi5Filmstrip::IsJPG(name), jpeg) << name;
    EXPECT_FALSE(Kovi5Filmstrip::IsJPG(nullptr));
}
