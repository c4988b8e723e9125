/*
 * Checks how BMP and JPEG bytes become packed DIBs (a 40-byte header, a colour table, then rows
 * stored bottom first) and what is then done with them. The usual path is to make picture bytes in
 * memory, read them with the reader under test, and compare the DIB byte by byte or turn it into a
 * 24-bit port and compare pixels. Tests that need files run on a fixture that points the path
 * resolver at a temporary folder. The game palette and the pending and last cleared errors are
 * static state shared by the tests, so a test sets or clears what it depends on before it looks.
 */
#include "Engine/pictures/Xdib.h"

#include "Engine/core/XApex.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/draw/XTexture.h"
#include "Engine/files/XMemory.h"
#include "Engine/pictures/JpegReader.h"
#include "Platform/PathResolver.h"
#include "Support/BmpMaker.h"
#include "Support/JpegMaker.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace fs = std::filesystem;

namespace {

// The BGR of pixel (x, y), y from the top, of a 24-bit port.
uint32_t PortPixel(XDrawPort& port, int x, int y)
{
    // Rows lie bottom first in memory, so the y from the top is flipped: in a port 4 high, y 0 is
    // memory row 3. GetRowBytes is used rather than 3 times the width because a row may end in
    // padding.
    const uint8_t* p = port.GetBits() + static_cast<size_t>(port.GetSize().y - 1 - y) * port.GetRowBytes() + 3 * x;
    return p[0] | p[1] << 8 | p[2] << 16;
}

XBitmapInfoHeader HeaderOf(const DibBlock& dib)
{
    XBitmapInfoHeader h;
    // Copying the header out avoids reading it through a cast pointer into a byte array. The block
    // must hold at least sizeof h bytes, which is not checked here.
    std::memcpy(&h, dib.data(), sizeof h);
    return h;
}

std::vector<uint8_t> XdibBytes(const XMemory& block)
{
    // XLock is not a const method, hence the casts; the bytes are only read. They are copied into
    // the vector before XUnlock, so the result doesn't depend on the lock.
    const auto* p = static_cast<const uint8_t*>(const_cast<XMemory&>(block).XLock());
    std::vector<uint8_t> v(p, p + block.size);
    const_cast<XMemory&>(block).XUnlock();
    return v;
}

std::unique_ptr<XMemory> Block(const std::vector<uint8_t>& bytes)
{
    auto block = std::make_unique<XMemory>();
    block->XAllocate(static_cast<long>(bytes.size()), 0);
    // An empty vector may hand out a null data pointer, which memcpy must not be given, so the
    // copy is skipped when there are no bytes.
    if (!bytes.empty()) std::memcpy(block->XLock(), bytes.data(), bytes.size());
    block->XUnlock();
    return block;
}

// A game palette whose every entry sits alone in its own cell of the inverse table, so nearest-colour
// lookups of a palette colour find that very entry.
void DistinctGamePalette()
{
    // Red is the low four bits and green the high four, each times 17, so those two alone tell all
    // 256 entries apart. Entry 231 (0xE7) gets red 7 * 17 = 119, green 14 * 17 = 238 and blue 17 *
    // ((231 * 7) & 15) = 17.
    for (int i = 0; i < 256; ++i)
        XAbstractDraw::theirIdealBitmap.colors[i] = {static_cast<uint8_t>(17 * ((i * 7) & 15)),
                                                     static_cast<uint8_t>(17 * ((i >> 4) & 15)),
                                                     static_cast<uint8_t>(17 * (i & 15)), 0};
    // Must follow the loop, as the inverse table is made from the colours just stored. Both are
    // static and outlive the test, so a test that relies on them calls this function itself.
    XDrawPort::CreateITable();
}

// An 8-bit packed DIB over the game palette with the given indices, rows listed top first.
DibBlock IndexedDib(int width, const std::vector<std::vector<uint8_t>>& rows)
{
    // Rows are padded to a multiple of four bytes: a width of 5 gives a row of 8, a width of 4
    // stays 4. The padding stays zero, because the vector starts out zeroed.
    const int height = static_cast<int>(rows.size()), row = (width + 3) & ~3;
    DibBlock dib(40 + 1024 + static_cast<size_t>(row) * height);
    XBitmapInfoHeader h;
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = 8;
    std::memcpy(dib.data(), &h, 40);
    for (int i = 0; i < 256; ++i) {
        // The table is unlike the game palette on purpose, so a test can tell whose colour was
        // used. Index 1 becomes blue 1, green 0x54, red 254.
        const XRGBQuad q{static_cast<uint8_t>(i), static_cast<uint8_t>(i ^ 0x55), static_cast<uint8_t>(255 - i), 0};
        std::memcpy(&dib[40 + 4 * i], &q, 4);
    }
    // Turns the top-first list into bottom-first memory. Pixels begin at 1064, which is 40 + 1024;
    // with two rows, rows[0] goes to 1064 + row and rows[1] to 1064. Each listed row must hold at
    // least width bytes.
    for (int y = 0; y < height; ++y)
        std::memcpy(&dib[1064 + static_cast<size_t>(height - 1 - y) * row], rows[y].data(), static_cast<size_t>(width));
    return dib;
}

// Gives a test empty content and user folders of its own. The resolver is shared by the whole
// process, so its roots are saved before they are replaced and put back in TearDown; otherwise
// later tests would look in this test's folder.
class PictureFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::PathResolver& resolver = platform::ThePathResolver();
        savedContent = resolver.ContentRoot();
        savedUser = resolver.UserRoot();
        fs::create_directories(temp / "content");
        fs::create_directories(temp / "user" / "KoviPix");
        resolver.SetRoots(temp / "content", temp / "user");
        // An error left pending by an earlier test would otherwise be mistaken for one raised
        // here.
        XApex::theirError = kErrNone;
    }
    void TearDown() override { platform::ThePathResolver().SetRoots(savedContent, savedUser); }

    testfiles::TempFolder temp;
    fs::path savedContent, savedUser;
};

// A JPEG made here with the encoder: RGB (or one grey component), best quality, no subsampling.
std::vector<uint8_t> EncodeJpeg(int width, int height, bool grey, const std::function<uint32_t(int, int)>& rgb)
{
    jpegmaker::Shape shape;
    shape.width = width, shape.height = height, shape.grey = grey;
    return jpegmaker::Make(shape, rgb);
}

} // namespace

TEST(Dib, CountsAndPaletteSizes)
{
    XBitmapInfoHeader h;
    // The bit depth sets the count when biClrUsed is 0, and a nonzero biClrUsed replaces it, even
    // at 24 bits. Entries take four bytes, or three under a 12-byte core header: 16 colours give
    // 64 bytes with the one and 48 with the other.
    const struct {
        uint16_t bits;
        uint32_t size, used;
        int colours, bytes;
    } cases[] = {
        {1, 40, 0, 2, 8},     {4, 40, 0, 16, 64},  {8, 40, 0, 256, 1024}, {24, 40, 0, 0, 0},
        {32, 40, 0, 0, 0},    {8, 40, 20, 20, 80}, {24, 40, 3, 3, 12},    {4, 12, 0, 16, 48},
        {8, 40, 70000, 70000, 280000}, // never cut to 16 bits
    };
    for (const auto& c : cases) {
        h.biBitCount = c.bits, h.biSize = c.size, h.biClrUsed = c.used;
        EXPECT_EQ(DibNumColors(h), c.colours) << c.bits << "/" << c.used;
        EXPECT_EQ(PaletteSize(h), c.bytes) << c.bits << "/" << c.used;
    }
}

TEST(Dib, BmpReadsAtEveryDepthAndLayout)
{
    struct Case {
        int bits;
        bool fileHeader, core;
        uint32_t clrUsed;
    };
    const Case cases[] = {
        {1, true, false, 0},  {4, true, false, 0},  {8, true, false, 0}, {16, true, false, 0},
        {24, true, false, 0}, {32, true, false, 0}, {4, true, true, 0},  {8, true, true, 0},
        {1, true, true, 0},   {24, true, true, 0},  {8, false, false, 0}, {24, false, false, 0},
        {4, false, true, 0},  {8, true, false, 40}, {24, true, false, 7}, // a short table; a table before true colour
    };
    for (const Case& c : cases) {
        bmpmaker::Shape shape;
        shape.bits = c.bits, shape.fileHeader = c.fileHeader, shape.core = c.core, shape.clrUsed = c.clrUsed;
        // A width of 13 ends partway through a byte at 1 and 4 bits and needs row padding at each
        // depth but 32, so mistakes in bit order or row size show up.
        shape.width = 13, shape.height = 3;
        SCOPED_TRACE(testing::Message() << c.bits << " bits, file header " << c.fileHeader << ", core " << c.core
                                        << ", colours used " << c.clrUsed);
        const std::vector<uint8_t> file = bmpmaker::Make(shape);
        DibBlock dib;
        ASSERT_EQ(ReadBmpBytes(file.data(), file.size(), dib), kErrNone);

        const XBitmapInfoHeader h = HeaderOf(dib);
        const int colours = bmpmaker::TableSize(shape);
        // The size expected after reading counts padded rows: at 24 bits, 13 pixels take 39 bytes,
        // padded to 40, so three rows make 120.
        const uint32_t image = static_cast<uint32_t>(bmpmaker::RowBytes(c.bits, 13) * 3);
        // Whatever header the file had, the DIB carries the 40-byte one with the image size and
        // colour count filled in, even where the file left the count at 0.
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, 13);
        EXPECT_EQ(h.biHeight, 3);
        EXPECT_EQ(h.biBitCount, c.bits);
        EXPECT_EQ(h.biSizeImage, image);
        EXPECT_EQ(h.biClrUsed, static_cast<uint32_t>(colours));
        // For 8 bits with a table of 40 colours this is 40 + 160 + 48 = 248 bytes: a short table
        // stays short and the pixels follow it directly.
        ASSERT_EQ(dib.size(), 40 + 4 * static_cast<size_t>(colours) + image);
        for (int i = 0; i < colours; ++i) {
            // Core entries are widened to four bytes with a zero fourth.
            const uint32_t e = bmpmaker::TableEntry(i);
            ASSERT_EQ(std::vector<uint8_t>(&dib[40 + 4 * i], &dib[44 + 4 * i]),
                      (std::vector<uint8_t>{uint8_t(e), uint8_t(e >> 8), uint8_t(e >> 16), 0}));
        }
        // The second half of the check: the port is read as 24-bit pixels, so the same comparison
        // serves each source depth, and core and short tables are followed through to real
        // colours.
        std::unique_ptr<XDrawPort> port = BitmapFromDib(dib);
        ASSERT_TRUE(port);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 13; ++x) ASSERT_EQ(PortPixel(*port, x, y), bmpmaker::ExpectedBGR(shape, x, y)) << x << "," << y;
    }
}

TEST_F(PictureFiles, WrittenBmpReadsBackAsTheSameDib)
{
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        bmpmaker::Shape shape;
        shape.bits = bits, shape.width = 7, shape.height = 4;
        const std::vector<uint8_t> source = bmpmaker::Make(shape);
        DibBlock dib;
        ASSERT_EQ(ReadBmpBytes(source.data(), source.size(), dib), kErrNone);
        // The name resolves into the user folder's KoviPix, which SetUp created. Each depth writes
        // over the file of the one before, so the size check below would also catch leftover bytes
        // of a longer file.
        ASSERT_TRUE(WriteDIB("\\KoviPix\\Photo.bmp", dib)) << bits;
        const std::vector<uint8_t> file = testfiles::ReadFile(temp / "user" / "KoviPix" / "Photo.bmp");
        ASSERT_EQ(file.size(), dib.size() + 14);
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        uint32_t fileSize, offset;
        // The file is the DIB behind a 14-byte file header, with the file size at offset 2 and the
        // pixel offset at 10. The offset grows with the table: 54 without one, 1078 with 256
        // colours.
        std::memcpy(&fileSize, &file[2], 4);
        std::memcpy(&offset, &file[10], 4);
        EXPECT_EQ(fileSize, file.size());
        EXPECT_EQ(offset, 14 + 40 + 4 * static_cast<uint32_t>(bmpmaker::TableSize(shape)));
        EXPECT_EQ(std::vector<uint8_t>(file.begin() + 14, file.end()), dib) << bits;
        EXPECT_EQ(OpenDIB("\\KoviPix\\Photo.bmp"), dib) << bits;
    }
    // A damaged DIB is not written and leaves the old photo alone.
    DibBlock damaged(30, 0);
    EXPECT_FALSE(WriteDIB("\\KoviPix\\Photo.bmp", damaged));
    EXPECT_FALSE(OpenDIB("\\KoviPix\\Photo.bmp").empty());
    // The DIB passed here is a good one, so the failure can only come from the folder that doesn't
    // exist.
    EXPECT_FALSE(WriteDIB("\\NoSuchFolder\\Photo.bmp", OpenDIB("\\KoviPix\\Photo.bmp")));
}

// Damages one thing at a time in a good file and expects a particular error and an empty result.
// The good file is 5 x 3 at 8 bits: rows of 8 bytes, 24 bytes of pixels, 14 + 40 + 1024 + 24 =
// 1102 bytes in all.
TEST(Dib, DamagedHeadersAreRefused)
{
    bmpmaker::Shape shape;
    shape.bits = 8, shape.width = 5, shape.height = 3;
    const std::vector<uint8_t> good = bmpmaker::Make(shape);
    using Patch = std::function<void(std::vector<uint8_t>&)>;
    // The patches capture offset and value by copy, because they run long after these lambdas have
    // returned. Offsets count from the start of the file: 10 is the pixel offset, 14 the header
    // size, 18 the width, 22 the height, 28 the depth, 30 the compression and 46 the colours used.
    auto field32 = [](size_t at, uint32_t v) { return Patch([=](std::vector<uint8_t>& b) { bmpmaker::Put32(b, at, v); }); };
    auto field16 = [](size_t at, uint32_t v) { return Patch([=](std::vector<uint8_t>& b) { bmpmaker::Put16(b, at, v); }); };
    const struct {
        const char* what;
        Patch patch;
        ErrorType error;
    } cases[] = {
        {"huge width", field32(18, 0x7FFFFFFF), kErrInvalidBmp},
        {"huge height", field32(22, 0x7FFFFFFF), kErrInvalidBmp},
        {"width and height whose product overflows", [&](std::vector<uint8_t>& b) {
             // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits; a size check done in 32-bit
             // arithmetic would find that such a picture fits.
             bmpmaker::Put32(b, 18, 0x10000), bmpmaker::Put32(b, 22, 0x10000);
         }, kErrInvalidBmp},
        {"negative width", field32(18, uint32_t(-5)), kErrInvalidBmp},
        {"zero width", field32(18, 0), kErrInvalidBmp},
        {"negative height", field32(22, uint32_t(-3)), kErrInvalidBmp},
        {"one row too many", field32(22, 4), kErrInvalidBmp},
        {"colours past the 8-bit table", field32(46, 257), kErrInvalidBmp},
        {"colour count that 16 bits would cut to 1", field32(46, 65537), kErrInvalidBmp},
        {"pixel offset past the end", field32(10, 100000), kErrInvalidBmp},
        {"pixel offset leaving too few rows", field32(10, uint32_t(good.size() - 10)), kErrInvalidBmp},
        {"odd depth", field16(28, 7), kErrInvalidBmp},
        {"run-length coded", field32(30, 1), kErrRleBmp},
        {"bit fields", field32(30, 3), kErrInvalidBmp},
        {"unknown header size", field32(14, 64), kErrReadingFile},
        {"file header only", [](std::vector<uint8_t>& b) { b.resize(14); }, kErrInvalidBmp},
        {"mark and little else", [](std::vector<uint8_t>& b) { b.resize(9); }, kErrInvalidBmp},
        {"info header cut", [](std::vector<uint8_t>& b) { b.resize(30); }, kErrInvalidBmp},
        {"last row cut", [](std::vector<uint8_t>& b) { b.pop_back(); }, kErrInvalidBmp},
        {"colour table cut", [](std::vector<uint8_t>& b) { b.resize(54 + 100); }, kErrInvalidBmp},
        {"nothing", [](std::vector<uint8_t>& b) { b.clear(); }, kErrInvalidBmp},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.patch(bytes);
        // The block starts with three bytes in it, so finding it empty afterwards proves that a
        // refusal clears the caller's block rather than leaving it as it was.
        DibBlock dib{1, 2, 3};
        EXPECT_EQ(ReadBmpBytes(bytes.data(), bytes.size(), dib), c.error) << c.what;
        EXPECT_TRUE(dib.empty()) << c.what;
    }
    // A core header whose table does not fit, and one of 16-bit sizes that do not match the file.
    bmpmaker::Shape core;
    core.core = true, core.bits = 8;
    std::vector<uint8_t> bytes = bmpmaker::Make(core);
    // A full core table would end at 14 + 12 + 3 * 256 = 794; the cut at 626 leaves room for 200
    // of its 256 entries.
    bytes.resize(14 + 12 + 3 * 200);
    DibBlock dib;
    EXPECT_EQ(ReadBmpBytes(bytes.data(), bytes.size(), dib), kErrInvalidBmp);
    bytes = bmpmaker::Make(core);
    // In a core header the width is a 16-bit field, also at offset 18. A width of 65535 needs far
    // more row bytes than the file holds.
    bmpmaker::Put16(bytes, 18, 0xFFFF);
    EXPECT_EQ(ReadBmpBytes(bytes.data(), bytes.size(), dib), kErrInvalidBmp);
}

// XOpenDIB reports a bad picture by throwing and records the file name as the error's parameter,
// while OpenDIB gives back an empty DIB for the same file. The last argument of XOpenDIB decides
// whether a missing file is an error or just a null result.
TEST_F(PictureFiles, OpenDibRaisesTheReadersErrorWithTheName)
{
    bmpmaker::Shape shape;
    std::vector<uint8_t> truncated = bmpmaker::Make(shape);
    // Six bytes off the end cut into the pixels while the headers stay whole, so the refusal comes
    // from comparing sizes.
    truncated.resize(truncated.size() - 6);
    testfiles::WriteFile(temp / "content" / "Art" / "Cut.bmp", truncated);
    try {
        XOpenDIB("\\Art\\Cut.bmp", nullptr, true);
        ADD_FAILURE() << "a truncated BMP was read";
    } catch (ErrorType e) {
        EXPECT_EQ(e, kErrInvalidBmp);
        EXPECT_STREQ(XApex::theirErrorParamString1, "\\Art\\Cut.bmp");
        // The thrown error also stays recorded in XApex, so it is cleared here to keep it out of
        // the checks that follow.
        XApex::ClearError();
    }
    EXPECT_TRUE(OpenDIB("\\Art\\Cut.bmp").empty());

    // Missing: the loader's error when it must exist, else no picture.
    EXPECT_EQ(XOpenDIB("\\Art\\None.bmp", nullptr, false), nullptr);
    EXPECT_THROW(XOpenDIB("\\Art\\None.bmp", nullptr, true), ErrorType);
    EXPECT_EQ(XApex::theirError, kErrAssetNotFound);
    XApex::ClearError();

    testfiles::WriteFile(temp / "content" / "Art" / "Good.bmp", bmpmaker::Make(shape));
    std::unique_ptr<XMemory> dib = XOpenDIB("\\Art\\Good.bmp", nullptr, true);
    ASSERT_TRUE(dib);
    XBitmapInfoHeader h;
    ASSERT_TRUE(XDibInfo(dib.get(), h));
    EXPECT_EQ(h.biWidth, shape.width);
    EXPECT_EQ(h.biClrUsed, 256u);
}

TEST(Dib, BmpIsReadFromTheBlocksPosition)
{
    bmpmaker::Shape shape;
    shape.bits = 24;
    // Seven junk bytes stand before the file. Offsets inside the BMP must then be counted from the
    // block's position and not from its start.
    std::vector<uint8_t> bytes(7, 0xEE);
    const std::vector<uint8_t> file = bmpmaker::Make(shape);
    bytes.insert(bytes.end(), file.begin(), file.end());
    std::unique_ptr<XMemory> source = Block(bytes);
    source->fseek(7, 0);
    // Starting from another value shows that the reader itself stores kErrNone on success.
    ErrorType why = kErrUndefined;
    std::unique_ptr<XMemory> dib = XReadBMP(source.get(), &why);
    ASSERT_TRUE(dib);
    EXPECT_EQ(why, kErrNone);
    DibBlock expected;
    ASSERT_EQ(ReadBmpBytes(file.data(), file.size(), expected), kErrNone);
    EXPECT_EQ(XdibBytes(*dib), expected);
    // Back at the start, the reader meets the junk bytes instead of the BMP mark and returns null;
    // a null block is answered the same way.
    source->rewind();
    EXPECT_EQ(XReadBMP(source.get(), &why), nullptr);
    EXPECT_EQ(XReadBMP(nullptr, &why), nullptr);
}

TEST(Jpeg, ColourAndGreyDecodeBottomUpWithinTolerance)
{
    // Both patterns are smooth, since sharp edges would cost JPEG more accuracy than the test
    // allows. At these sizes no channel passes 255: the largest grey is 40 + 9 * 16 + 5 * 5 = 209.
    auto colour = [](int x, int y) { return uint32_t((x * 20) & 255) << 16 | uint32_t((y * 30) & 255) << 8 | uint32_t(100 + x + y); };
    auto grey = [](int x, int y) { return uint32_t(40 + 9 * x + 5 * y); };
    const struct {
        bool grey;
        int width, height;
    } cases[] = {{false, 3, 5}, {false, 13, 9}, {true, 3, 4}, {true, 17, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.grey ? "grey " : "colour ") << c.width << "x" << c.height);
        const std::vector<uint8_t> jpeg = EncodeJpeg(c.width, c.height, c.grey, c.grey ? std::function<uint32_t(int, int)>(grey) : colour);
        XMemory block;
        ASSERT_TRUE(XReadJPEG(jpeg.data(), jpeg.size(), block));
        const std::vector<uint8_t> dib = XdibBytes(block);
        const XBitmapInfoHeader h = HeaderOf(dib);
        // Widths of 3, 13 and 17 give rows of 9, 39 and 51 bytes, padded to 12, 40 and 52, so each
        // case has padding to get right.
        const size_t row = (static_cast<size_t>(c.width) * 3 + 3) & ~size_t{3};
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, c.width);
        EXPECT_EQ(h.biHeight, c.height);
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biBitCount, 24);
        EXPECT_EQ(h.biSizeImage, 0u);
        EXPECT_EQ(h.biClrUsed, 0u);
        ASSERT_EQ(dib.size(), 40 + row * c.height);
        if (c.width == 3) {
            EXPECT_EQ(row, 12u);
        }
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                // The top scanline is the last row; each pixel blue, green, red.
                const uint8_t* p = &dib[40 + static_cast<size_t>(c.height - 1 - y) * row + 3 * x];
                // Multiplying by 0x010101 repeats the grey value in all three bytes, as a grey
                // JPEG is also decoded to 24 bits. The tolerance of 6 is there because JPEG is
                // lossy even at best quality.
                const uint32_t want = c.grey ? grey(x, y) * 0x010101u : colour(x, y);
                for (int k = 0; k < 3; ++k)
                    ASSERT_NEAR(p[k], int((want >> (8 * k)) & 255), 6) << x << "," << y << " byte " << k;
            }
    }
}

TEST(Jpeg, RefusedDataLeavesNoPicture)
{
    const std::vector<uint8_t> jpeg = EncodeJpeg(16, 16, false, [](int x, int y) { return uint32_t(x * 9 + y * 700); });
    std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"empty", {}},
        {"not a JPEG", std::vector<uint8_t>(100, 0x42)},
        {"header only", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20)},
        {"cut in the scan", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() * 3 / 4))},
    };
    // A frame header claiming a picture too large for a memory block.
    std::vector<uint8_t> huge = jpeg;
    // FF C0 marks the baseline frame header. Two bytes of length and one of precision follow it,
    // so the height lies at i + 5 and i + 6 and the width at i + 7 and i + 8, high byte first. The
    // loop bound keeps i + 8 inside the vector.
    for (size_t i = 0; i + 8 < huge.size(); ++i)
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = huge[i + 6] = huge[i + 7] = huge[i + 8] = 0xFF;
            break;
        }
    cases.emplace_back("too large", huge);
    for (const auto& [what, bytes] : cases) {
        XMemory block;
        // The block owns five bytes beforehand, so the test shows that a failed read also releases
        // old storage, not just that it adds none.
        block.XAllocate(5, 0);
        EXPECT_FALSE(XReadJPEG(bytes.data(), bytes.size(), block)) << what;
        EXPECT_FALSE(block.HasStorage()) << what;
    }
}

TEST_F(PictureFiles, OpenDibDecodesJpegNamesAndRaises65ForBadOnes)
{
    const std::vector<uint8_t> jpeg = EncodeJpeg(8, 2, false, [](int, int) { return 0x204080u; });
    testfiles::WriteFile(temp / "content" / "Art" / "Photo.JPEG", jpeg);
    // The file was stored as Photo.JPEG and is asked for in lower case: neither the lookup nor the
    // choice of decoder may depend on case.
    std::unique_ptr<XMemory> dib = XOpenDIB("\\Art\\photo.jpeg", nullptr, true);
    ASSERT_TRUE(dib);
    XBitmapInfoHeader h;
    ASSERT_TRUE(XDibInfo(dib.get(), h));
    EXPECT_EQ(h.biBitCount, 24);
    // Two rows of 24 bytes make 48. XReadJPEG itself leaves biSizeImage at 0, so the size has been
    // worked out by the time XDibInfo hands over the header.
    EXPECT_EQ(h.biSizeImage, 8u * 3 * 2);

    // The name decides: BMP bytes under a JPEG name are refused by the decoder.
    testfiles::WriteFile(temp / "content" / "Art" / "Fake.jpg", bmpmaker::Make({}));
    try {
        XOpenDIB("\\Art\\Fake.jpg", nullptr, true);
        ADD_FAILURE() << "BMP bytes decoded as a JPEG";
    } catch (ErrorType e) {
        EXPECT_EQ(e, kErrInvalidBmp);
        EXPECT_STREQ(XApex::theirErrorParamString1, "\\Art\\Fake.jpg");
        XApex::ClearError();
    }
}

// Probes two limits: a side may be 16384 but not 16385, and the decoded pixels as a whole may not
// grow too large even when both sides are allowed.
TEST_F(PictureFiles, PicturesTooLargeToUseAreRefusedWith65)
{
    // A frame header claiming other dimensions: the scan behind it is far too short, which the decoder pads.
    auto claiming = [](int width, int height) {
        std::vector<uint8_t> jpeg = EncodeJpeg(16, 16, false, [](int x, int y) { return uint32_t(x * 9 + y * 700); });
        for (size_t i = 0; i + 8 < jpeg.size(); ++i)
            if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
                jpeg[i + 5] = uint8_t(height >> 8), jpeg[i + 6] = uint8_t(height);
                jpeg[i + 7] = uint8_t(width >> 8), jpeg[i + 8] = uint8_t(width);
                break;
            }
        return jpeg;
    };
    auto bmp = [](int bits, int width, int height) {
        bmpmaker::Shape shape;
        shape.bits = bits, shape.width = 1, shape.height = 1;
        std::vector<uint8_t> bytes = bmpmaker::Make(shape);
        bmpmaker::Put32(bytes, 18, uint32_t(width));
        bmpmaker::Put32(bytes, 22, uint32_t(height));
        // Swaps the single 4-byte row of the 1 x 1 picture for all the rows the new size needs.
        // The file is therefore complete, and a refusal can only be about its dimensions and not
        // about missing pixels.
        bytes.resize(bytes.size() - 4 + size_t(bmpmaker::RowBytes(bits, width)) * size_t(height));
        bmpmaker::Put32(bytes, 2, uint32_t(bytes.size()));
        return bytes;
    };
    const auto flat = [](int, int) { return 0x336699u; };
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool accepted;
    } cases[] = {
        {"Wide.jpg", EncodeJpeg(16384, 8, false, flat), true},
        {"Wider.jpg", EncodeJpeg(16385, 8, false, flat), false},
        {"Tall.jpg", EncodeJpeg(8, 16385, true, flat), false},
        {"Claims1.8GB.jpg", claiming(55557, 10751), false},
        {"Claims69MB.jpg", claiming(4800, 4800), false},
        {"Wide.bmp", bmp(1, 16384, 1), true},
        {"Wider.bmp", bmp(1, 16385, 1), false},
        {"Tall.bmp", bmp(8, 4, 16385), false},
        {"Holds67MB.bmp", bmp(32, 4096, 4097), false},
    };
    for (const auto& c : cases) {
        testfiles::WriteFile(temp / "content" / "Art" / c.name, c.bytes);
        const std::string name = std::string("\\Art\\") + c.name;
        try {
            EXPECT_TRUE(XOpenDIB(name.c_str(), nullptr, true)) << c.name;
            // Reached only when nothing was thrown. Together with the check in the handler it
            // makes both outcomes count: a refused good picture fails the test as surely as an
            // accepted bad one.
            EXPECT_TRUE(c.accepted) << c.name << " was read";
        } catch (ErrorType e) {
            EXPECT_FALSE(c.accepted) << c.name << " was refused";
            EXPECT_EQ(e, kErrInvalidBmp) << c.name;
            EXPECT_EQ(XApex::theirErrorParamString1, name) << c.name;
            XApex::ClearError();
        }
    }
}

TEST(Dib, RemapChangesTheKeyPixelsAndTheTargetEntryOnly)
{
    DistinctGamePalette();
    // The rows hold 252 and 254 next to the key 253, to catch a remap of neighbouring values, and
    // one pixel that is already 231. After the remap that pixel can't be told from the former key
    // pixels.
    const DibBlock original = IndexedDib(5, {{253, 1, 2, 253, 231}, {0, 253, 252, 254, 253}});
    std::unique_ptr<XMemory> block = Block(original);
    ASSERT_TRUE(XRemapDibColor(block.get(), 253, 231));
    const std::vector<uint8_t> after = XdibBytes(*block);
    const XRGBQuad& menu = XAbstractDraw::theirIdealBitmap.colors[231];
    // Only blue, green and red are compared. The remap writes the game palette's colour 231 into
    // the DIB's own entry 231, so the remapped pixels show the game's colour and not the
    // picture's.
    EXPECT_EQ(std::vector<uint8_t>(&after[40 + 4 * 231], &after[40 + 4 * 231 + 3]),
              (std::vector<uint8_t>{menu.blue, menu.green, menu.red}));
    for (size_t i = 40; i < 1064; ++i)
        if (i / 4 != 10 + 231) {
            ASSERT_EQ(after[i], original[i]) << "colour byte " << i;
        }
    for (size_t i = 1064; i < original.size(); ++i)
        ASSERT_EQ(after[i], original[i] == 253 ? 231 : original[i]) << "pixel byte " << i;

    // The picture made with a remap shows the key in the replacement colour; the caller's DIB is kept.
    std::unique_ptr<XDrawPort> port = BitmapFromDibWithRemap(original, 253, 243);
    ASSERT_TRUE(port);
    const XRGBQuad& high = XAbstractDraw::theirIdealBitmap.colors[243];
    EXPECT_EQ(PortPixel(*port, 0, 0), uint32_t(high.blue | high.green << 8 | high.red << 16));
    EXPECT_EQ(PortPixel(*port, 1, 0), uint32_t(1 | (1 ^ 0x55) << 8 | 254 << 16));
    // Byte 1064 + 8 is the first pixel of the top row, since rows of five pixels take 8 bytes and
    // the bottom row comes first. It still holds the key, so the remap worked on a copy.
    EXPECT_EQ(original[1064 + 8], 253);

    // In a true-colour picture a byte of 253 is part of a colour and stays.
    bmpmaker::Shape shape;
    shape.bits = 24;
    std::vector<uint8_t> file = bmpmaker::Make(shape);
    // Without a colour table the pixels of a 24-bit file start at 14 + 40 = 54.
    std::fill(file.begin() + 54, file.end(), 253);
    DibBlock truecolour;
    ASSERT_EQ(ReadBmpBytes(file.data(), file.size(), truecolour), kErrNone);
    block = Block(truecolour);
    // A true-colour DIB counts as success, not failure, though no byte of it changes.
    ASSERT_TRUE(XRemapDibColor(block.get(), 253, 231));
    EXPECT_EQ(XdibBytes(*block), truecolour);
}

TEST(Dib, ResizeTakesTheNearestPixel)
{
    const DibBlock small = IndexedDib(3, {{1, 2, 3}, {4, 5, 6}});
    std::unique_ptr<XMemory> block = Block(small);
    // Only the rectangle's size matters: 16 - 10 = 6 wide and 24 - 20 = 4 high. Its position
    // leaves no trace in the result.
    ASSERT_TRUE(XResizeDib(block.get(), XRect(10, 20, 16, 24)));
    DibBlock grown = XdibBytes(*block);
    XBitmapInfoHeader h = HeaderOf(grown);
    EXPECT_EQ(h.biWidth, 6);
    EXPECT_EQ(h.biHeight, 4);
    EXPECT_EQ(h.biSizeImage, 8u * 4);
    ASSERT_EQ(grown.size(), 1064u + 32);
    EXPECT_TRUE(std::equal(small.begin() + 40, small.begin() + 1064, grown.begin() + 40)) << "the table stays";
    const std::vector<std::vector<uint8_t>> want = {{1, 1, 2, 2, 3, 3}, {1, 1, 2, 2, 3, 3}, {4, 4, 5, 5, 6, 6}, {4, 4, 5, 5, 6, 6}};
    // Doubling in both directions repeats each pixel twice. Want lists rows from the top, so row y
    // is looked up at memory row 3 - y, and the two padding bytes of each 8-byte row are left out.
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(std::vector<uint8_t>(&grown[1064 + (3 - y) * 8], &grown[1064 + (3 - y) * 8 + 6]), want[y]) << y;

    bmpmaker::Shape shape;
    shape.bits = 24, shape.width = 5, shape.height = 3;
    const std::vector<uint8_t> file = bmpmaker::Make(shape);
    DibBlock colour;
    ASSERT_EQ(ReadBmpBytes(file.data(), file.size(), colour), kErrNone);
    block = Block(colour);
    ASSERT_TRUE(XResizeDib(block.get(), XRect(0, 0, 2, 2)));
    std::unique_ptr<XDrawPort> port = XBitmapFromDib(block.get());
    ASSERT_TRUE(port);
    // Memory row 0 is the bottom: source row (y * 3 / 2) counted from the bottom.
    EXPECT_EQ(PortPixel(*port, 0, 1), bmpmaker::ExpectedBGR(shape, 0, 2));
    EXPECT_EQ(PortPixel(*port, 1, 1), bmpmaker::ExpectedBGR(shape, 2, 2));
    EXPECT_EQ(PortPixel(*port, 1, 0), bmpmaker::ExpectedBGR(shape, 2, 1));

    // Depths below a byte, damaged DIBs and empty sizes are left alone.
    shape.bits = 4;
    const std::vector<uint8_t> four = bmpmaker::Make(shape);
    DibBlock nibbles;
    ASSERT_EQ(ReadBmpBytes(four.data(), four.size(), nibbles), kErrNone);
    block = Block(nibbles);
    EXPECT_FALSE(XResizeDib(block.get(), XRect(0, 0, 8, 8)));
    block = Block(colour);
    EXPECT_FALSE(XResizeDib(block.get(), XRect(0, 0, 0, 5)));
    // The right edge lies left of the left edge, a width of -2, which is refused like a width of
    // 0. The comparison below shows that neither attempt altered the block.
    EXPECT_FALSE(XResizeDib(block.get(), XRect(4, 4, 2, 8)));
    EXPECT_EQ(XdibBytes(*block), colour);
    block = Block(DibBlock(20, 0));
    EXPECT_FALSE(XResizeDib(block.get(), XRect(0, 0, 4, 4)));
}

TEST(XDibStream, RoundTripKeepsTheBytesAndShowsTheKeyAsHighlight)
{
    DistinctGamePalette();
    XDib dib;
    // An object that holds no picture writes no record and says so by returning false.
    EXPECT_FALSE(dib.Write(*std::make_unique<std::ostringstream>()));
    const DibBlock picture = IndexedDib(4, {{253, 7, 253, 9}, {1, 2, 3, 253}});
    // The key colour given to Init affects only the bitmap that is shown. The stored DIB keeps its
    // 253 bytes, which is why the record read back equals the picture exactly.
    dib.Init(picture, kColorMenu);
    ASSERT_TRUE(dib.GetBitmap());
    const XRGBQuad& menu = XAbstractDraw::theirIdealBitmap.colors[231];
    EXPECT_EQ(PortPixel(*dib.GetBitmap(), 0, 0), uint32_t(menu.blue | menu.green << 8 | menu.red << 16));

    std::ostringstream out;
    // Text on both sides of the record shows that reading starts at the stream's position and
    // takes exactly the record's bytes, so other data can follow it in the same stream.
    out << "pet";
    ASSERT_TRUE(dib.Write(out));
    out << "tail";
    std::istringstream in(out.str());
    char skip[3];
    in.read(skip, 3);
    XDib back;
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(back.GetDib(), picture);
    std::string tail(4, '\0');
    in.read(tail.data(), 4);
    EXPECT_EQ(tail, "tail");
    const XRGBQuad& high = XAbstractDraw::theirIdealBitmap.colors[243];
    // Pixel (2, 0) holds the key. It was shown in the menu colour before writing and appears in
    // the highlight colour after reading, so Read picks its own colour for the key.
    EXPECT_EQ(PortPixel(*back.GetBitmap(), 2, 0), uint32_t(high.blue | high.green << 8 | high.red << 16));

    XDib copy(back);
    EXPECT_EQ(copy.GetDib(), picture);
    ASSERT_TRUE(copy.GetBitmap());
    // The copy makes a port of its own; sharing one would tie it to the lifetime of the object it
    // was copied from.
    EXPECT_NE(copy.GetBitmap(), back.GetBitmap());
}

namespace {

// A stream that cannot seek, so the reader cannot ask how much is left.
class OneWay : public std::streambuf {
public:
    // The read area points into m_bytes, so the string is moved into the member first and the
    // object must not be copied or moved afterwards. Seeking fails because the base class's
    // default answer is left in place, and reading past the area gives end of file.
    explicit OneWay(std::string bytes) : m_bytes(std::move(bytes)) { setg(m_bytes.data(), m_bytes.data(), m_bytes.data() + m_bytes.size()); }

private:
    std::string m_bytes;
};

} // namespace

// A record is a 4-byte count, low byte first, followed by the DIB. Each kind of damage is read
// from a stream that can seek and from one that can't, because the remaining length can be known
// beforehand in the first case only.
TEST(XDibStream, ShortOrDamagedRecordsLeaveNothingAndClear9)
{
    const DibBlock picture = IndexedDib(4, {{1, 2, 3, 4}});
    XDib source;
    source.Init(picture, kColorHighlight);
    std::ostringstream out;
    ASSERT_TRUE(source.Write(out));
    const std::string record = out.str();

    std::vector<std::pair<std::string, std::string>> cases;
    // The cuts fall before the count, inside it, right after it, inside the header, right after
    // the header (4 + 40) and one byte before the end.
    for (size_t cut : {size_t{0}, size_t{2}, size_t{4}, size_t{30}, size_t{44}, record.size() - 1})
        cases.emplace_back("cut at " + std::to_string(cut), record.substr(0, cut));
    std::string huge = record;
    huge[3] = 0x7F; // a count of about 2 GB with a few bytes behind it
    cases.emplace_back("huge count", huge);
    std::string damaged = record;
    damaged[4] = 41; // header size
    cases.emplace_back("damaged DIB", damaged);
    std::string tiny = record;
    // Sets the count to 8, less than the 40 bytes of a header, though plenty of bytes follow.
    tiny[0] = 8, tiny[1] = tiny[2] = tiny[3] = 0;
    cases.emplace_back("count below a header", tiny);

    for (const auto& [what, bytes] : cases) {
        for (bool seekable : {true, false}) {
            SCOPED_TRACE(what + (seekable ? " (seekable)" : " (one way)"));
            XDib dib;
            // The object starts with a picture, so the empty state checked below shows that a
            // failed read discards the old one.
            dib.Init(picture, kColorMenu);
            // This static keeps its value from the previous round, which would otherwise satisfy
            // the check below even if this read reported nothing.
            XApex::lastClearedError = kErrNone;
            std::istringstream seekableIn(bytes);
            OneWay oneWay(bytes);
            std::istream oneWayIn(&oneWay);
            EXPECT_FALSE(dib.Read(seekable ? static_cast<std::istream&>(seekableIn) : oneWayIn));
            EXPECT_EQ(dib.GetBitmap(), nullptr);
            EXPECT_TRUE(dib.GetDib().empty());
            EXPECT_EQ(XApex::lastClearedError, kErrDataCorruption);
            // Read clears the error itself and reports failure by its return value, leaving
            // nothing pending for the caller.
            EXPECT_EQ(XApex::theirError, kErrNone);
        }
    }
}

TEST(Dib, PalettesFromTablesAndTheColourCube)
{
    bmpmaker::Shape shape;
    shape.bits = 4;
    std::vector<uint8_t> file = bmpmaker::Make(shape);
    DibBlock dib;
    ASSERT_EQ(ReadBmpBytes(file.data(), file.size(), dib), kErrNone);
    std::unique_ptr<XLogPalette> table = CreateDibPalette(dib);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->palVersion, 0x300);
    EXPECT_EQ(table->palNumEntries, 16);
    const uint32_t e5 = bmpmaker::TableEntry(5);
    // Table entries are stored blue first while palette entries are red first, so red comes from
    // the third byte.
    EXPECT_EQ(table->palPalEntry[5].peRed, uint8_t(e5 >> 16));
    EXPECT_EQ(table->palPalEntry[5].peGreen, uint8_t(e5 >> 8));
    EXPECT_EQ(table->palPalEntry[5].peBlue, uint8_t(e5));
    EXPECT_EQ(table->palPalEntry[5].peFlags, 0);

    shape.bits = 24;
    file = bmpmaker::Make(shape);
    ASSERT_EQ(ReadBmpBytes(file.data(), file.size(), dib), kErrNone);
    std::unique_ptr<XLogPalette> cube = CreateDibPalette(dib);
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->palNumEntries, 256);
    // A true-colour DIB has no table and gets a colour cube instead: red from the low three bits
    // of the index and green from the next three, in steps of 32, and blue from the top two in
    // steps of 64. Index 255 gives 7 * 32 = 224 twice and 3 * 64 = 192.
    const struct {
        int index, red, green, blue;
    } entries[] = {{0, 0, 0, 0}, {1, 32, 0, 0}, {8, 0, 32, 0}, {9, 32, 32, 0}, {64, 0, 0, 64}, {255, 224, 224, 192}};
    for (const auto& e : entries) {
        EXPECT_EQ(cube->palPalEntry[e.index].peRed, e.red) << e.index;
        EXPECT_EQ(cube->palPalEntry[e.index].peGreen, e.green) << e.index;
        EXPECT_EQ(cube->palPalEntry[e.index].peBlue, e.blue) << e.index;
    }
    shape.bits = 16;
    file = bmpmaker::Make(shape);
    ASSERT_EQ(ReadBmpBytes(file.data(), file.size(), dib), kErrNone);
    EXPECT_EQ(CreateDibPalette(dib), nullptr);
    // Twelve bytes are too few for a header, so there is no palette, just as for 16-bit pictures,
    // which get neither table nor cube.
    EXPECT_EQ(CreateDibPalette(DibBlock(12, 0)), nullptr);
}

TEST(Dib, PortsMakeDibsAndDibsDrawClippedToBothSides)
{
    DistinctGamePalette();
    XDrawPort port;
    const XRect size(0, 0, 6, 4);
    port.XInitPort(&size, 24, false, true, false);
    // Each pixel gets its own palette index, 16 * y + x, and the palette has no repeated colour.
    // Comparing one pixel is therefore enough to tell which source pixel landed there.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) port.XFillRect(XRect(x, y, x + 1, y + 1), 16 * y + x);
    // A depth of 0 keeps the port's own depth, here 24 bits.
    DibBlock dib = DibFromBitmap(&port, 0);
    XBitmapInfoHeader h;
    ASSERT_TRUE(DibInfo(dib, h));
    EXPECT_EQ(h.biBitCount, 24);
    EXPECT_EQ(h.biWidth, 6);
    std::unique_ptr<XDrawPort> back = BitmapFromDib(dib);
    ASSERT_TRUE(back);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) ASSERT_EQ(PortPixel(*back, x, y), PortPixel(port, x, y));
    // An 8-bit DIB of the same pixels holds their palette indices and the game palette.
    DibBlock indexed = DibFromBitmap(&port, 8);
    ASSERT_TRUE(DibInfo(indexed, h));
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(h.biClrUsed, 256u);
    // Six one-byte pixels are padded to a row of 8. The top row is memory row 3, so pixel (5, 0)
    // is at 3 * 8 + 5; pixel (2, 3) is in memory row 0 and has index 16 * 3 + 2 = 50.
    EXPECT_EQ(indexed[1064 + 3 * 8 + 5], 5) << "top row, column 5";
    EXPECT_EQ(indexed[1064 + 0 * 8 + 2], 48 + 2) << "bottom row, column 2";
    EXPECT_TRUE(DibFromBitmap(&port, 4).empty());
    EXPECT_TRUE(DibFromBitmap(nullptr, 0).empty());

    // Copies and stretches that hang over both edges of both pictures write only what overlaps.
    XDrawPort target;
    const XRect small(0, 0, 3, 3);
    target.XInitPort(&small, 24, false, true, false);
    target.XFillRect(small, CXRGBColor{1, 1, 1});
    const uint32_t blank = PortPixel(target, 0, 0);
    // Target pixel (x, y) takes source pixel (x + 5, y + 1). The source has columns 4 and 5 from
    // its starting point, which fall on target columns -1 and 0, so just column 0 of rows 1 and 2
    // is drawn.
    EXPECT_TRUE(DibBlt(&target, -1, 1, 10, 10, dib, 4, 2));
    EXPECT_EQ(PortPixel(target, 0, 0), blank);
    EXPECT_EQ(PortPixel(target, 0, 1), PortPixel(port, 5, 2));
    EXPECT_EQ(PortPixel(target, 0, 2), PortPixel(port, 5, 3));
    EXPECT_EQ(PortPixel(target, 1, 1), blank) << "past the source's right edge";

    target.XFillRect(small, CXRGBColor{1, 1, 1});
    // Twice the size: source (4, 2, 8, 4) into (-2, 0, 6, 4); columns 6-7 of the source do not exist.
    EXPECT_TRUE(StretchDibBlt(&target, XRect(-2, 0, 6, 4), dib, XRect(4, 2, 8, 4)));
    EXPECT_EQ(PortPixel(target, 0, 0), PortPixel(port, 5, 2));
    EXPECT_EQ(PortPixel(target, 0, 1), PortPixel(port, 5, 2));
    EXPECT_EQ(PortPixel(target, 1, 0), PortPixel(port, 5, 2));
    EXPECT_EQ(PortPixel(target, 0, 2), PortPixel(port, 5, 3));
    EXPECT_EQ(PortPixel(target, 2, 0), blank);
    EXPECT_FALSE(StretchDibBlt(&target, XRect(0, 0, 3, 3), DibBlock(10, 0), XRect(0, 0, 3, 3)));
    EXPECT_FALSE(DibBlt(&target, 0, 0, 3, 3, DibBlock(), 0, 0));

    // A whole bitmap stretched to half size, hanging off the bottom right.
    target.XFillRect(small, CXRGBColor{1, 1, 1});
    // The 6 x 4 port shrinks to 3 x 2 at (1, 1), so target (2, 2) takes source ((2 - 1) * 2, (2 -
    // 1) * 2) = (2, 2). Target column 3 lies outside the port and is clipped.
    EXPECT_TRUE(StretchBitmap(&target, 1, 1, 3, 2, &port));
    EXPECT_EQ(PortPixel(target, 0, 0), blank);
    EXPECT_EQ(PortPixel(target, 1, 1), PortPixel(port, 0, 0));
    EXPECT_EQ(PortPixel(target, 2, 2), PortPixel(port, 2, 2));
    // Shifted by (-5, -3), only the port's last pixel, (5, 3), still falls on the target.
    EXPECT_TRUE(DrawBitmap(&target, -5, -3, &port));
    EXPECT_EQ(PortPixel(target, 0, 0), PortPixel(port, 5, 3));
}

TEST_F(PictureFiles, TexturesLoadThroughThePictureReaders)
{
    DistinctGamePalette();
    // An 8-bit picture: index 1 is the game palette's own colour, index 2 carries game colour 40.
    bmpmaker::Shape shape;
    shape.bits = 8, shape.width = 4, shape.height = 2;
    std::vector<uint8_t> file = bmpmaker::Make(shape);
    // Copies three bytes, so the entry's fourth byte stays as the maker wrote it. The table begins
    // at 54, after the two headers.
    auto setEntry = [&](int i, const XRGBQuad& q) { std::memcpy(&file[54 + 4 * i], &q, 3); };
    setEntry(1, XAbstractDraw::theirIdealBitmap.colors[1]);
    setEntry(2, XAbstractDraw::theirIdealBitmap.colors[40]);
    std::fill(file.begin() + 54 + 1024, file.end(), 1);
    file[54 + 1024 + 1] = 2; // bottom row, column 1
    testfiles::WriteFile(temp / "content" / "Art" / "Fur.bmp", file);

    // The texture is twice the picture's size each way, so the 4 x 2 picture repeats. Memory is
    // bottom first with rows of 8: the odd pixel at column 1 appears again at column 5 and two
    // rows further on, at 2 * 8 + 1.
    XTexture fur(nullptr, "\\Art\\Fur.bmp", 8, 4, false, -1);
    ASSERT_TRUE(fur.VerifyActualLoad());
    const uint8_t* bits = fur.GetBits();
    EXPECT_EQ(bits[0], 1);
    // The pixel's own index was 2. The texture stores the game palette index of its colour
    // instead, so indices are translated by colour and not copied.
    EXPECT_EQ(bits[1], 40);
    EXPECT_EQ(bits[5], 40) << "tiled";
    EXPECT_EQ(bits[2 * 8 + 1], 40) << "tiled upward";

    // A true-colour picture takes the nearest palette entries.
    shape.bits = 24;
    file = bmpmaker::Make(shape);
    for (size_t i = 54; i + 3 <= file.size(); i += 3) std::memcpy(&file[i], &XAbstractDraw::theirIdealBitmap.colors[77], 3);
    // Row padding: rows of 12 bytes hold exactly 4 pixels, so the fill above covers only pixels.
    testfiles::WriteFile(temp / "content" / "Art" / "Spots.bmp", file);
    XTexture spots(nullptr, "\\Art\\Spots.bmp", 4, 2, false, -1);
    EXPECT_EQ(spots.GetBits()[0], 77);
    // Byte 7 is the last of the 4 x 2 pixels, so the first and last pixels are both checked.
    EXPECT_EQ(spots.GetBits()[7], 77);

    shape.bits = 4;
    testfiles::WriteFile(temp / "content" / "Art" / "Nibbles.bmp", bmpmaker::Make(shape));
    XTexture nibbles(nullptr, "\\Art\\Nibbles.bmp", 4, 2, false, -1);
    // Four-bit pictures are read as DIBs elsewhere but can't become textures. The load fails
    // without throwing, and the reason is found in the last cleared error.
    EXPECT_FALSE(nibbles.VerifyActualLoad());
    EXPECT_EQ(XApex::lastClearedError, kErrDataCorruption);
}
