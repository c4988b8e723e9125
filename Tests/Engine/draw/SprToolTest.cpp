// The content tool's "spr" command: what it packs, that it packs the same bytes every time, and what it refuses.
#include "Engine/draw/Kovi5Filmstrip.h"

#include "Engine/draw/XDrawPort.h"
#include "Support/BmpMaker.h"
#include "Support/RenderTestSupport.h"
#include "Support/SprTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives each test a content root with two small source pictures, a.png and b.bmp, both made from
// the built palette so that their colours have exact indexes. Tests write a manifest, run the tool
// on it through Pack and then look at the exit code and the file it left under Art.
class SprTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        rendertest::LoadBuiltPalette();
        // A 6 x 2 PNG of palette colours with one see-through pixel.
        std::vector<uint8_t> rgba;
        for (int i = 0; i < 12; ++i) {
            const XRGBQuad& q = XAbstractDraw::theirIdealBitmap.colors[30 + i];
            // Alpha is 0 for pixel 4 of the top row and 255 for the others, so the PNG has a
            // single hole.
            rgba.insert(rgba.end(), {q.red, q.green, q.blue, uint8_t(i == 4 ? 0 : 255)});
        }
        sprtest::WritePng(m_root / "src" / "a.png", 6, 2, rgba);
        // A 5 x 3 8-bit BMP whose table is the game palette; index 253's colour is see-through.
        bmpmaker::Shape shape;
        shape.bits = 8, shape.width = 5, shape.height = 3;
        std::vector<uint8_t> bmp = bmpmaker::Make(shape);
        std::memcpy(bmp.data() + 54, XAbstractDraw::theirIdealBitmap.colors, 1024);
        const int row = bmpmaker::RowBytes(8, 5);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                // Index 253 lands at (0,0), (4,0), (3,1) and (2,2). The other pixels get 60 to 84,
                // a different index for each place, so a shifted or flipped picture cannot pass.
                m_bmpIndices.push_back(uint8_t((x + y) % 4 == 0 ? 253 : 60 + x + 10 * y));
                // BMP rows are stored bottom-up and padded to row bytes, while m_bmpIndices runs
                // from the top without padding. Row y therefore goes to file row 2 - y.
                bmp[54 + 1024 + size_t(2 - y) * row + x] = m_bmpIndices.back();
            }
        testfiles::WriteFile(m_root / "src" / "b.bmp", bmp);
    }

    // Writes the manifest over src/art.txt, next to the pictures it names, and returns the tool's
    // exit code: 0 when packed, 1 when the manifest is refused.
    int Pack(const std::string& manifest, const std::string& out)
    {
        testfiles::WriteFile(m_root / "src" / "art.txt", manifest);
        return sprtest::Pack(m_root / "src" / "art.txt", m_root / "Art" / out);
    }

    sprtest::ContentRoot m_root;
    std::vector<uint8_t> m_bmpIndices;
};

} // namespace

TEST_F(SprTool, PacksTheSameBytesEveryTime)
{
    // The second group has no name and its own encoding, and its one frame follows the two of the
    // first group, which makes it frame 2 of 3.
    const std::string manifest = "group Mixed\nframe a.png 1 2\nframe b.bmp -3 0\ngroup\nencoding 3\nframe a.png 0 0\n";
    ASSERT_EQ(Pack(manifest, "once.spr"), 0);
    ASSERT_EQ(Pack(manifest, "twice.spr"), 0);
    EXPECT_EQ(testfiles::ReadFile(m_root / "Art" / "once.spr"), testfiles::ReadFile(m_root / "Art" / "twice.spr"));

    Kovi5Filmstrip strip(nullptr);
    ASSERT_TRUE(strip.LoadFilmstrip("\\Art\\once.spr"));
    EXPECT_EQ(strip.GetNumFrames(), 3);
    EXPECT_EQ(strip.GetCommentIndex("mixed"), 0);
    char comment[256];
    EXPECT_FALSE(strip.GetComment(2, comment)) << "the second group has no name";
    // The manifest puts the 5 x 3 frame at (-3, 0), so its right edge is -3 + 5 = 2 and its bottom
    // edge 3.
    EXPECT_EQ(strip.GetBounds(short(1)), XRect(-3, 0, 2, 3));

    // The BMP's indices come through; its transparent colour is see-through.
    XDrawPort port;
    rendertest::MakePort(port, 5, 3, 24);
    // Every byte starts as 0x40, so a pixel the strip leaves alone reads back as 0x404040.
    std::memset(port.GetBits(), 0x40, size_t(port.GetByteSize()));
    const XRect at(0, 0, 5, 3);
    strip.DrawFilmstripImage(1, &port, &at, nullptr);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const uint8_t index = m_bmpIndices[size_t(y) * 5 + x];
            EXPECT_EQ(rendertest::Pixel24(port, x, y), index == 253 ? 0x404040u : rendertest::PaletteBGR(index))
                << x << "," << y;
        }
}

TEST_F(SprTool, RefusesWhatItCannotPack)
{
    bmpmaker::Shape deep;
    deep.bits = 24;
    testfiles::WriteFile(m_root / "src" / "deep.bmp", bmpmaker::Make(deep));
    testfiles::WriteFile(m_root / "src" / "broken.png", "not a picture");
    // Each manifest breaks one rule. A position must fit in a signed 16-bit number, so 40000 is
    // over the limit of 32767, and an encoding has to come before the frames of its group.
    const std::pair<const char*, std::string> cases[] = {
        {"a frame before any group", "frame a.png 0 0\n"},
        {"an encoding out of range", "group A\nencoding 7\n"},
        {"an encoding after the group's frames", "group A\nframe a.png 0 0\nencoding 1\n"},
        {"a missing frame file", "group A\nframe missing.png 0 0\n"},
        {"a position past 16 bits", "group A\nframe a.png 0 40000\n"},
        {"a statement of no meaning", "group A\npaint it\n"},
        {"a BMP that is not 8-bit", "group A\nframe deep.bmp 0 0\n"},
        {"a damaged PNG", "group A\nframe broken.png 0 0\n"},
        {"a name too long", "group " + std::string(256, 'n') + "\n"},
    };
    for (const auto& [what, manifest] : cases) {
        EXPECT_EQ(Pack(manifest, "refused.spr"), 1) << what;
        EXPECT_FALSE(fs::exists(m_root / "Art" / "refused.spr")) << what;
    }
    // Wrong arguments give exit code 2, apart from the 1 for a manifest that was refused.
    EXPECT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "spr", "only-one-argument"}), 2);
}

TEST_F(SprTool, PacksManyManifestsInOneRunAsEachAlone)
{
    const fs::path src = m_root / "src";
    testfiles::WriteFile(src / "one.txt", "group One\nframe a.png 1 2\n");
    testfiles::WriteFile(src / "two.txt", "group Two\nencoding 3\nframe b.bmp 0 0\nframe a.png 4 4\n");
    // The files packed alone are the reference for the joint run. The two manifests differ in
    // encoding and frames, so any state carried over from the first to the second would show as
    // different bytes.
    ASSERT_EQ(sprtest::Pack(src / "one.txt", m_root / "Art" / "one-alone.spr"), 0);
    ASSERT_EQ(sprtest::Pack(src / "two.txt", m_root / "Art" / "two-alone.spr"), 0);
    const fs::path palette = fs::path(KOVI_BUILD_ROOT) / "Art" / "palette.bmp";
    ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "spr-each", palette.string(), (src / "one.txt").string(),
                                     (m_root / "Art" / "one.spr").string(), (src / "two.txt").string(),
                                     (m_root / "Art" / "two.spr").string()}),
              0);
    EXPECT_EQ(testfiles::ReadFile(m_root / "Art" / "one.spr"), testfiles::ReadFile(m_root / "Art" / "one-alone.spr"));
    EXPECT_EQ(testfiles::ReadFile(m_root / "Art" / "two.spr"), testfiles::ReadFile(m_root / "Art" / "two-alone.spr"));

    // A bad manifest stops the run with no file of its own; what came before it stands.
    testfiles::WriteFile(src / "bad.txt", "frame a.png 0 0\n");
    // The good pair comes first on purpose: its output must survive the failure of the pair after
    // it, whose frame stands before any group.
    EXPECT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "spr-each", palette.string(), (src / "one.txt").string(),
                                     (m_root / "Art" / "first.spr").string(), (src / "bad.txt").string(),
                                     (m_root / "Art" / "bad.spr").string()}),
              1);
    EXPECT_TRUE(fs::exists(m_root / "Art" / "first.spr"));
    EXPECT_FALSE(fs::exists(m_root / "Art" / "bad.spr"));
    // Manifests and outputs come in pairs after the palette, so a lone manifest is a usage error.
    EXPECT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "spr-each", palette.string(), "a-manifest-without-out"}), 2);
}
