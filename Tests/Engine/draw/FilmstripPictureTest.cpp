/*
 * Checks how Kovi5Filmstrip takes in plain pictures and skins, and what its bitmap check answers.
 * Bmp8 and Bmp24 build BMP files in memory from known pixels, Install writes them under the test's
 * content root, and the strip loads them by their backslash names. What it draws into an XDrawPort
 * is then compared pixel by pixel with the values the file was built from. The palette has to be
 * loaded before Bmp8 copies it, which SetUp sees to. The error state is static, so a test that
 * provokes an error clears it before going on.
 */
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/ui/XDialog.h"

#include "Engine/draw/XDrawPort.h"
#include "Engine/files/XMemory.h"
#include "Platform/Trace.h"
#include "Support/BmpMaker.h"
#include "Support/RenderTestSupport.h"
#include "Support/SprTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The two constants must agree: ports are filled bytewise with the first and read back as 24-bit
// pixels equal to the second.
constexpr uint8_t kFilmstripPictureBackByte = 0x40;
constexpr uint32_t kFilmstripPictureBack = 0x404040;

// An 8-bit BMP whose colour table is the game palette; pixels given top row first.
std::vector<uint8_t> Bmp8(int width, int height, const std::vector<uint8_t>& indices)
{
    bmpmaker::Shape shape;
    shape.bits = 8, shape.width = width, shape.height = height;
    std::vector<uint8_t> file = bmpmaker::Make(shape);
    // The colour table follows the 54 bytes of headers and takes 256 entries of 4 bytes, so the
    // pixels begin at byte 1078.
    std::memcpy(file.data() + 54, XAbstractDraw::theirIdealBitmap.colors, 1024);
    const int row = bmpmaker::RowBytes(8, width);
    // BMP rows are stored bottom first and padded to four bytes: with 9 x 6 pixels, row 0 goes to
    // stored row 5, and rows lie 12 bytes apart.
    for (int y = 0; y < height; ++y)
        std::memcpy(file.data() + 54 + 1024 + size_t(height - 1 - y) * row, indices.data() + size_t(y) * width, size_t(width));
    return file;
}

// A 24-bit BMP of the colour bgr(x, y).
std::vector<uint8_t> Bmp24(int width, int height, const std::function<uint32_t(int, int)>& bgr)
{
    bmpmaker::Shape shape;
    shape.bits = 24, shape.width = width, shape.height = height;
    std::vector<uint8_t> file = bmpmaker::Make(shape);
    const int row = bmpmaker::RowBytes(24, width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The low three bytes are copied in little-endian order, so blue comes first: 0x123456
            // is stored as 56 34 12.
            const uint32_t c = bgr(x, y);
            std::memcpy(file.data() + 54 + size_t(height - 1 - y) * row + 3 * size_t(x), &c, 3);
        }
    return file;
}

class FilmstripPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        rendertest::LoadBuiltPalette();
        XApex::ClearError();
    }
    // Leaves no trace sink behind for the next test.
    void TearDown() override { platform::SetTraceSink({}); }

    // Writes the file into the Art folder of the content root and returns the name the program
    // would use for it.
    std::string Install(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        testfiles::WriteFile(m_root / "Art" / name, bytes);
        return "\\Art\\" + name;
    }

    sprtest::ContentRoot m_root;
};

} // namespace

TEST_F(FilmstripPicture, EightBitPicturesAreCroppedToWhatIsNotKeyColour)
{
    // A 9 x 6 picture: a frame of key colour 250 two columns wide at the left, one elsewhere, and one key
    // pixel inside.
    const int w = 9, h = 6;
    std::vector<uint8_t> px(size_t(w) * h, 250);
    // The picture inside the frame holds indices 32 to 67, so none of them is taken for key colour
    // by accident.
    for (int y = 1; y < 5; ++y)
        for (int x = 2; x < 8; ++x) px[size_t(y) * w + x] = uint8_t(20 + x + 10 * y);
    // A key pixel with picture all round it must survive the crop; it ends up at (2, 1) of the
    // cropped picture.
    px[2 * w + 4] = 250;
    const std::string name = Install("Cropped.bmp", Bmp8(w, h, px));

    Kovi5Filmstrip strip(nullptr);
    ASSERT_TRUE(strip.LoadBMP(name.c_str()));
    EXPECT_TRUE(strip.IsLoaded());
    EXPECT_EQ(strip.GetMode(), Kovi5Filmstrip::kModePicture);
    EXPECT_EQ(strip.GetNumFrames(), 1);
    EXPECT_EQ(strip.GetBounds(), XRect(0, 0, 6, 4));
    EXPECT_EQ(strip.GetBounds(short(7)), XRect(0, 0, 6, 4)) << "every frame is the picture";
    EXPECT_EQ(strip.GetDepth(), 8);
    // The cropped rows are packed without padding: six bytes, not eight.
    EXPECT_EQ(strip.GetRowBytes(), 6);
    const uint8_t* bits = strip.GetBits();
    // Cropping took two columns and one row off, hence the offsets into the 9-pixel rows of the
    // source.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(bits[y * 6 + x], px[size_t(y + 1) * w + x + 2]) << x << "," << y;

    // Into a 24-bit port the key colour stays undrawn; into an 8-bit one the bytes are copied.
    XDrawPort wide, narrow;
    rendertest::MakePort(wide, 10, 10, 24);
    rendertest::MakePort(narrow, 10, 10, 8);
    std::memset(wide.GetBits(), kFilmstripPictureBackByte, size_t(wide.GetByteSize()));
    const XRect where(3, 2, 9, 6);
    strip.DrawFilmstripImage(0, &wide, &where, nullptr);
    strip.DrawFilmstripImage(0, &narrow, &where, nullptr);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // The inner key pixel lands on port pixel (5, 3): the 24-bit port keeps its background
            // there, while the 8-bit port receives index 250. Outside the rectangle the 8-bit port
            // is expected to hold 0.
            const bool inside = where.Contains(XPoint(x, y));
            const uint8_t index = inside ? bits[(y - 2) * 6 + (x - 3)] : 0;
            const uint32_t want = !inside || index == 250 ? kFilmstripPictureBack : rendertest::PaletteBGR(index);
            EXPECT_EQ(rendertest::Pixel24(wide, x, y), want) << x << "," << y;
            EXPECT_EQ(rendertest::Pixel8(narrow, x, y), index) << x << "," << y;
        }

    // All key colour: an empty picture.
    const std::string blank = Install("Blank.bmp", Bmp8(4, 3, std::vector<uint8_t>(12, 250)));
    // The strip already holds a picture, so this also shows that a second LoadBMP replaces the
    // first.
    ASSERT_TRUE(strip.LoadBMP(blank.c_str()));
    EXPECT_TRUE(strip.GetBounds().IsNull());
}

TEST_F(FilmstripPicture, TrueColourPicturesDrawClipped)
{
    // Blue follows x and green follows y, so a shifted or flipped picture shows up. The largest
    // values are 120, so nothing spills into the next byte, and red 0x80 keeps every pixel unlike
    // the background.
    auto colour = [](int x, int y) { return uint32_t(x * 20) | uint32_t(y * 30) << 8 | 0x800000u; };
    const std::string name = Install("Photo.bmp", Bmp24(7, 5, colour));
    Kovi5Filmstrip strip(nullptr);
    ASSERT_TRUE(strip.LoadBMP(name.c_str()));
    EXPECT_EQ(strip.GetDepth(), 24);
    EXPECT_EQ(strip.GetBounds(), XRect(0, 0, 7, 5));
    XDrawPort port;
    rendertest::MakePort(port, 8, 8, 24);
    std::memset(port.GetBits(), kFilmstripPictureBackByte, size_t(port.GetByteSize()));
    // The rectangle hangs over the left and bottom edges of the port, and the clip cuts its right
    // side. Columns 0 to 3 and rows 4 to 7 remain, and port pixel (0, 4) shows picture pixel (2,
    // 0), which is 0x800028.
    const XRect where(-2, 4, 5, 9), clip(0, 0, 4, 8);
    strip.DrawFilmstripImage(0, &port, &where, &clip);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool shown = x < 4 && y >= 4;
            EXPECT_EQ(rendertest::Pixel24(port, x, y), shown ? colour(x + 2, y - 4) : kFilmstripPictureBack) << x << "," << y;
        }

    // Through the memory-block form, as a module's resource would come.
    XMemory block;
    block.XLoadFromFile(name.c_str(), "rb", 0, true);
    Kovi5Filmstrip fromBlock(nullptr);
    ASSERT_TRUE(fromBlock.LoadBMP(&block));
    EXPECT_EQ(std::memcmp(fromBlock.GetBits(), strip.GetBits(), 7 * 5 * 3), 0);

    Kovi5Filmstrip missing(nullptr);
    // A file that isn't there makes LoadBMP throw, where a refused skin makes LoadSkin return
    // false.
    EXPECT_THROW(missing.LoadBMP("\\Art\\Missing.bmp"), ErrorType);
    EXPECT_EQ(XApex::theirError, kErrAssetNotFound);
    XApex::ClearError();
    EXPECT_FALSE(missing.IsLoaded());
}

TEST_F(FilmstripPicture, CheckForValidBitmap)
{
    std::vector<uint8_t> good = Bmp24(3, 2, [](int, int) { return 0x123456u; });
    std::vector<uint8_t> rle = good;
    // Byte 30 is the compression field of the BMP info header; 1 marks 8-bit run-length coding.
    rle[30] = 1;
    std::vector<uint8_t> unmarked = good;
    unmarked[0] = 'X';
    const std::vector<uint8_t> jpeg = testfiles::ReadFile(std::string(KOVI_TEST_FIXTURES) + "/fuzz/corpus/jpeg/colour.jpg");
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        ErrorType result;
    };
    // Short.bmp is one byte less than the 54 bytes of headers. A JPEG extension alone isn't
    // enough: the text file and the empty file are refused as well.
    const Case cases[] = {
        {"Good.bmp", good, kErrNone},
        {"Short.bmp", std::vector<uint8_t>(good.begin(), good.begin() + 53), kErrInvalidBmp},
        {"Unmarked.bmp", unmarked, kErrInvalidBmp},
        {"Packed.bmp", rle, kErrRleBmp},
        {"Photo.JPEG", jpeg, kErrNone},
        {"Text.jpg", {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'}, kErrInvalidBmp},
        {"Empty.jpg", {}, kErrInvalidBmp},
    };
    Kovi5Filmstrip strip(nullptr);
    for (const Case& c : cases) {
        const std::string name = Install(c.file, c.bytes);
        // The second argument asks for a warning box, the third for an exception. With both off,
        // the result code is all the caller gets.
        EXPECT_EQ(strip.CheckForValidBitmap(name.c_str(), false, false), c.result) << c.file;
        if (c.result == kErrNone) continue;
        EXPECT_THROW(strip.CheckForValidBitmap(name.c_str(), false, true), ErrorType) << c.file;
        EXPECT_EQ(XApex::theirError, c.result) << c.file;
        EXPECT_EQ(std::string(XApex::theirErrorParamString1), name);
        XApex::ClearError();
    }
    EXPECT_EQ(strip.CheckForValidBitmap("\\Art\\Gone.bmp", false, false), kErrAssetNotFound);
    EXPECT_THROW(strip.CheckForValidBitmap("\\Art\\Gone.bmp", false, true), ErrorType);
    XApex::ClearError();

    // The warning is a box, shown when the shell settings exist.
    const bool ownGlobals = !Get_ShlGlobals();
    if (ownGlobals) NewGlobals();
    XDialogScript script;
    XDialogScript::Install(&script);
    // Packed.bmp is still on disk from the loop above.
    EXPECT_EQ(strip.CheckForValidBitmap("\\Art\\Packed.bmp", true, false), kErrRleBmp);
    XDialogScript::Install(nullptr);
    if (ownGlobals) DeleteGlobals();
    // The assertion waits until the script is uninstalled and the globals are gone, because a
    // failing ASSERT leaves the test at once and would skip that clean-up.
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].title, "Error loading BMP");
}

TEST_F(FilmstripPicture, SkinsAreCutIntoTheirGroups)
{
    // Black and the transparent colour are see-through; everything else shows. ToyzA's rows are 152 pixels of
    // colour, SizeBA's hold a see-through stretch of 200.
    const XRGBQuad& clear = XAbstractDraw::theirIdealBitmap.colors[XDrawPort::kTransparent];
    const uint32_t magenta = clear.blue | clear.green << 8 | clear.red << 16;
    // Gives the colour of any skin pixel, both for building the file and for checking the drawing.
    // Red is 1 to 200 in the coloured part, so those pixels are never black; left of column 250
    // every seventh diagonal is.
    auto skin = [&](int x, int y) -> uint32_t {
        if (x >= 300 && x < 500 && y >= 100 && y < 200) return y % 2 ? 0 : magenta;
        if (x < 250 && (x + y) % 7 == 0) return 0;
        return uint32_t(x & 255) | uint32_t(y & 255) << 8 | uint32_t(1 + (x + y) % 200) << 16;
    };
    const std::string name = Install("Skin.bmp", Bmp24(800, 600, skin));
    Kovi5Filmstrip strip(nullptr);
    ASSERT_TRUE(strip.LoadSkin(name.c_str()));
    EXPECT_TRUE(strip.IsLoaded());
    ASSERT_NE(strip.GetData(), nullptr);
    EXPECT_EQ(strip.GetData()->name, "Skinz");
    EXPECT_EQ(strip.GetNumFrames(), 47);
    EXPECT_EQ(strip.GetDepth(), 32);
    const std::pair<const char*, int> firsts[] = {{"SizeAA", 0},  {"SizeCB", 5},         {"ButtA", 6},
                                                  {"ButtD2", 18}, {"ToyzA", 28},         {"Scroll_Cursor", 29},
                                                  {"ButtIconA", 31}, {"ButtIconB", 39}};
    for (auto [group, first] : firsts) EXPECT_EQ(strip.GetCommentIndex(group), first) << group;
    // ButtA's first frame: (296, 133, 381, 155) at origin (276, 64).
    EXPECT_EQ(strip.GetBounds(short(6)), XRect(20, 69, 105, 91));
    // The origin may lie right of the cut, which makes the left edge negative: this rectangle is
    // (-42, 28, 103, 81).
    EXPECT_EQ(strip.GetBounds(short(2)), XRect(603 - 645, 325 - 297, 748 - 645, 378 - 297));

    // Each frame draws the picture's rectangle, see-through pixels left as they were.
    const struct {
        short frame;
        XRect cut;
    } frames[] = {{28, {397, 107, 549, 271}}, {1, {275, 64, 582, 296}}, {46, {240, 466, 261, 488}}};
    for (const auto& f : frames) {
        XDrawPort port;
        rendertest::MakePort(port, f.cut.Width(), f.cut.Height(), 24);
        std::memset(port.GetBits(), kFilmstripPictureBackByte, size_t(port.GetByteSize()));
        // The target starts at (0, 0) whatever the frame's own bounds are, so port pixel (x, y)
        // matches skin pixel (cut.left + x, cut.top + y).
        const XRect at(0, 0, f.cut.Width(), f.cut.Height());
        strip.DrawFilmstripImage(f.frame, &port, &at, nullptr);
        for (int y = 0; y < f.cut.Height(); ++y)
            for (int x = 0; x < f.cut.Width(); ++x) {
                const uint32_t c = skin(f.cut.left + x, f.cut.top + y);
                ASSERT_EQ(rendertest::Pixel24(port, x, y), c == 0 || c == magenta ? kFilmstripPictureBack : c)
                    << "frame " << f.frame << " at " << x << "," << y;
            }
    }

    // Only an 800 x 600 picture at 24 bits is a skin.
    const std::string small = Install("Small.bmp", Bmp24(800, 599, skin));
    const std::string eight = Install("Eight.bmp", Bmp8(800, 600, std::vector<uint8_t>(800 * 600, 30)));
    for (const std::string& other : {small, eight}) {
        Kovi5Filmstrip refused(nullptr);
        EXPECT_FALSE(refused.LoadSkin(other.c_str())) << other;
        EXPECT_FALSE(refused.IsLoaded());
        EXPECT_EQ(refused.GetNumFrames(), 0);
    }
}
