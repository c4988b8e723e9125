/*
 * Checks how the 256 game colours are loaded, looked up and converted. CreateKoviPalette reads
 * palette.bmp or pal.out under the content root into XAbstractDraw::theirIdealBitmap, which
 * CXRGBColor then reads by index. That table outlives each test, so the tests that swap it for
 * another end by loading the built palette again. The two file readers and BuildLogicalPalette are
 * also called directly on tables the tests own, so that refusals and reserved entries can be
 * checked one by one.
 */
#include "Engine/core/XApex.h"
#include "Engine/draw/CXRGBColor.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/draw/XPalette.h"
#include "Engine/files/XPlatGlobals.h"
#include "Platform/Presenter.h"
#include "Platform/SystemColors.h"
#include "Platform/Trace.h"
#include "Support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using rendertest::ScopedRoot;

namespace {

// The weights add up to 1000 and the sum is not divided, so two close shades do not round to a
// tie.
int Luma(const XRGBQuad& q) { return 299 * q.red + 587 * q.green + 114 * q.blue; }

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A palette BMP of ours whose entry i is (i, 255 - i, i / 2), with entry 5 given.
std::string PaletteBmp(XRGBQuad entry5)
{
    // The headers take 54 bytes, the colour table 1024 and the pixels 256. Past the two magic
    // letters the headers stay zero, so a reader that needs their size or offset fields would fail
    // on this picture.
    std::string bmp(54 + 1024 + 256, '\0');
    bmp[0] = 'B', bmp[1] = 'M';
    for (int i = 0; i < 256; ++i) {
        // XRGBQuad is blue first, like the table of a BMP: entry 100 is red 100, green 155, blue
        // 50. Callers give entry5 blue first as well.
        XRGBQuad q{static_cast<uint8_t>(i / 2), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i), 0};
        if (i == 5) q = entry5;
        std::memcpy(&bmp[54 + 4 * i], &q, 4);
    }
    return bmp;
}

// Three header lines, then a line for each of the 256 entries, grey i at entry i. line5 replaces
// the whole line of entry 5, index column included, so a test can damage one line of a good file.
std::string PalOut(const std::string& line5, const char* eol = "\n")
{
    std::string text = std::string("header") + eol + "1" + eol + "256" + eol;
    for (int i = 0; i < 256; ++i) {
        if (i == 5) {
            text += line5 + eol;
            continue;
        }
        char line[32];
        std::snprintf(line, sizeof line, "%3d %02x %02x %02x", i, i, i, i);
        text += line;
        text += eol;
    }
    return text;
}

XRGBQuad Entry(int i) { return XAbstractDraw::theirIdealBitmap.colors[i]; }

} // namespace

TEST(Palette, BuiltPaletteHasItsRampsAndFixedEntries)
{
    rendertest::LoadBuiltPalette();
    // Fourteen ramps, each going from light to dark; ramps 0 and 1 together are one grey scale.
    for (int ramp = 0; ramp < 14; ++ramp)
        for (int s = 1; s < 10; ++s)
            EXPECT_LT(Luma(Entry(10 + 10 * ramp + s)), Luma(Entry(9 + 10 * ramp + s))) << "ramp " << ramp << " shade " << s;
    for (int i = 10; i < 30; ++i) {
        EXPECT_EQ(Entry(i).red, Entry(i).green);
        EXPECT_EQ(Entry(i).green, Entry(i).blue);
    }
    // The ramp loop compares neighbours inside one ramp, so the step from 19 to 20, where the two
    // greys meet, needs its own check.
    EXPECT_LT(Luma(Entry(20)), Luma(Entry(19)));
    // The specular shine steps 27, 20, 19, 17, 14, 12, 10 get lighter each time.
    const int shine[] = {27, 20, 19, 17, 14, 12, 10};
    for (int i = 1; i < 7; ++i) EXPECT_GT(Luma(Entry(shine[i])), Luma(Entry(shine[i - 1])));

    auto rgb = [](int i) { return CXRGBColor(i); };
    EXPECT_EQ(rgb(244), CXRGBColor(0, 0, 0));
    EXPECT_EQ(rgb(245), CXRGBColor(255, 255, 255));
    EXPECT_EQ(rgb(253), CXRGBColor(255, 0, 255));
    EXPECT_EQ(rgb(250), CXRGBColor(0, 255, 0));
    EXPECT_EQ(rgb(0), CXRGBColor(0, 0, 0));
    // A deep display: the interface colours take their twenty places, 231 and 243 last.
    const platform::Rgb menu = platform::SystemColor(platform::kSysColorMenu);
    const platform::Rgb highlight = platform::SystemColor(platform::kSysColorHighlight);
    const platform::Rgb c19 = platform::SystemColor(19);
    EXPECT_EQ(rgb(231), CXRGBColor(menu.red, menu.green, menu.blue));
    EXPECT_EQ(rgb(243), CXRGBColor(highlight.red, highlight.green, highlight.blue));
    EXPECT_EQ(rgb(255), CXRGBColor(c19.red, c19.green, c19.blue));
}

TEST(Palette, ThePicturesBackgroundKeyComesBackAsTheKeyFromADeepPicture)
{
    rendertest::LoadBuiltPalette();
    // A head shot is drawn deep on the key's colour and kept in eight bits: the colour cube holds the same
    // magenta at a lower index, and the key must not be taken for it.
    const CXRGBColor key(XDrawPort::kTransparent);
    // Index to colour and back must end at the same index, although two entries hold this magenta.
    EXPECT_EQ(XDrawPort::ITableLookup(key.red, key.green, key.blue), XDrawPort::kTransparent);
    // Near colours of pictures still find the cube.
    EXPECT_NE(XDrawPort::ITableLookup(238, 17, 238), XDrawPort::kTransparent);
}

TEST(Palette, EightBitDisplayKeepsSystemEntriesAndWhite)
{
    // The display goes in first, then the globals, whose mBitsPerPixel must come out as 8, and the
    // palette last, because its system entries depend on the display.
    platform::HeadlessPresenter display(1024, 768, 8);
    platform::SetCurrentPresenter(&display);
    NewGlobals();
    rendertest::LoadBuiltPalette();
    EXPECT_EQ(Get_ShlGlobals()->mBitsPerPixel, 8);
    for (int i : {8, 9, 246, 247}) {
        const platform::Rgb s = platform::SystemPaletteEntry(i);
        EXPECT_EQ(CXRGBColor(i), CXRGBColor(s.red, s.green, s.blue)) << i;
    }
    EXPECT_EQ(CXRGBColor(255), CXRGBColor(255, 255, 255));
    EXPECT_EQ(CXRGBColor(0), CXRGBColor(0, 0, 0));
    // The display is a local object, so the presenter pointer has to be cleared before it goes.
    // The reload then gives later tests their usual table.
    DeleteGlobals();
    platform::SetCurrentPresenter(nullptr);
    rendertest::LoadBuiltPalette();
}

TEST(Palette, BmpIsPreferredAndPalOutIsTheFallback)
{
    const auto dir = rendertest::TempDir("palette-files");
    ScopedRoot root(dir.string());
    WriteBytes(dir / "Art" / "palette.bmp", PaletteBmp({0x33, 0x22, 0x11, 0}));
    // Whatever the first three characters hold, the colour starts at the fourth.
    WriteBytes(dir / "Art" / "pal.out", PalOut("zz9 1f 80 ff"));
    // Both files exist at this point. Entry 100 is (100, 155, 50) in the BMP but plain grey in
    // pal.out, so the checks on it and on entry 5 show which file was read.
    XAbstractDraw::CreateKoviPalette();
    EXPECT_EQ(CXRGBColor(5), CXRGBColor(0x11, 0x22, 0x33));
    EXPECT_EQ(CXRGBColor(100), CXRGBColor(100, 155, 50));

    std::filesystem::remove(dir / "Art" / "palette.bmp");
    XAbstractDraw::CreateKoviPalette();
    EXPECT_EQ(CXRGBColor(5), CXRGBColor(0x1f, 0x80, 0xff));
    EXPECT_EQ(CXRGBColor(100), CXRGBColor(100, 100, 100));

    // CRLF lines read alike.
    WriteBytes(dir / "Art" / "pal.out", PalOut("abc 0x1f 80 ff", "\r\n"));
    XAbstractDraw::CreateKoviPalette();
    EXPECT_EQ(CXRGBColor(5), CXRGBColor(0x1f, 0x80, 0xff));

    std::filesystem::remove(dir / "Art" / "pal.out");
    EXPECT_THROW(XAbstractDraw::CreateKoviPalette(), ErrorType);
    EXPECT_EQ(XApex::theirError, kErrFileNotFound);
    XApex::ClearError();
    std::filesystem::remove_all(dir);
    rendertest::LoadBuiltPalette();
}

TEST(Palette, DamagedFilesGiveDataCorruptionAndKeepThePalette)
{
    rendertest::LoadBuiltPalette();
    const tagBIGBITMAPHEADER before = XAbstractDraw::theirIdealBitmap;
    const std::string good = PalOut(" 05 01 02 03");
    // The colour table ends after 1078 bytes; this picture stops at 1077.
    const std::string shortBmp = PaletteBmp({}).substr(0, 54 + 1023);
    struct Case {
        const char* what;
        std::string bytes;
        bool bmp;
    };
    // Most pal.out cases spoil one line of a good file. rfind finds the start of the last line,
    // which cuts the file to 255 entries, and 100 is read as hex, so it is 256, one more than a
    // byte holds.
    const Case cases[] = {
        {"bmp one byte short of its colour table", shortBmp, true},
        {"empty bmp", "", true},
        {"pal.out missing its last line", good.substr(0, good.rfind("255")), false},
        {"pal.out with a three-character line", PalOut("abc"), false},
        {"pal.out with two numbers", PalOut("  5 10 20"), false},
        {"pal.out with a value above 255", PalOut("  5 100 20 30"), false},
        {"pal.out with no digits", PalOut("  5 zz yy xx"), false},
        {"pal.out header only", "a\nb\nc\n", false},
    };
    // A reader must check everything before it writes. The table starts as a copy of the palette
    // in use, and even a file with 255 good lines and the last one missing has to leave it
    // unchanged.
    for (const Case& c : cases) {
        XRGBQuad table[256];
        std::memcpy(table, before.colors, sizeof table);
        const auto* data = reinterpret_cast<const uint8_t*>(c.bytes.data());
        try {
            if (c.bmp)
                ReadPaletteBmp(data, c.bytes.size(), table);
            else
                ReadPalOut(data, c.bytes.size(), table);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (ErrorType e) {
            EXPECT_EQ(e, kErrDataCorruption) << c.what;
        }
        EXPECT_EQ(std::memcmp(table, before.colors, sizeof table), 0) << c.what;
        XApex::ClearError();
    }

    // Through CreateKoviPalette the palette in use stays as it was.
    const auto dir = rendertest::TempDir("palette-damaged");
    {
        ScopedRoot root(dir.string());
        WriteBytes(dir / "Art" / "palette.bmp", shortBmp);
        EXPECT_THROW(XAbstractDraw::CreateKoviPalette(), ErrorType);
        XApex::ClearError();
    }
    EXPECT_EQ(std::memcmp(before.colors, XAbstractDraw::theirIdealBitmap.colors, sizeof before.colors), 0);
    std::filesystem::remove_all(dir);
}

TEST(Palette, LogicalPaletteFollowsTheDisplaysPaletteUse)
{
    XRGBQuad table[256];
    platform::Rgb system[256];
    for (int i = 0; i < 256; ++i) {
        // Red tells the sources apart: 2 comes from the table and 3 from the system colours. Blue
        // carries the index in both.
        table[i] = {static_cast<uint8_t>(i), 1, 2, 0};
        system[i] = {3, 4, static_cast<uint8_t>(i)};
    }
    auto pal = BuildLogicalPalette(1, 20, table, system);
    ASSERT_TRUE(pal);
    EXPECT_EQ(pal->palVersion, 0x300);
    EXPECT_EQ(pal->palNumEntries, 256);
    for (int i = 0; i < 256; ++i) {
        // Twenty reserved entries make ten at each end, 0 to 9 and 246 to 255. They take the
        // system colour with flags 0, the others the table's colour with flags 1.
        const bool reserved = i < 10 || i > 245;
        EXPECT_EQ(pal->palPalEntry[i].peFlags, reserved ? 0 : 1) << i;
        EXPECT_EQ(pal->palPalEntry[i].peRed, reserved ? 3 : 2) << i;
    }
    // Under use 2 the entries 0 and 255 get reds of 0 and 255, which neither input holds there,
    // while entry 100 still comes from the table.
    pal = BuildLogicalPalette(2, 20, table, system);
    ASSERT_TRUE(pal);
    EXPECT_EQ(pal->palPalEntry[0].peFlags, 0);
    EXPECT_EQ(pal->palPalEntry[0].peRed, 0);
    EXPECT_EQ(pal->palPalEntry[255].peRed, 255);
    EXPECT_EQ(pal->palPalEntry[255].peFlags, 0);
    EXPECT_EQ(pal->palPalEntry[100].peFlags, 1);
    EXPECT_EQ(pal->palPalEntry[100].peBlue, 100);

    std::vector<std::string> lines;
    platform::SetTraceSink([&](unsigned, const char* line) { lines.emplace_back(line); });
    // Neither use gives a palette, yet the two calls together must trace exactly one line. The
    // sink is removed before lines goes out of scope.
    EXPECT_FALSE(BuildLogicalPalette(0, 20, table, system));
    EXPECT_FALSE(BuildLogicalPalette(7, 20, table, system));
    platform::SetTraceSink({});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("#### WARNING: GetSystemPaletteUse returned"), std::string::npos);
}

TEST(Palette, ColourValues)
{
    rendertest::LoadBuiltPalette();
    const XRGBQuad q = XAbstractDraw::theirIdealBitmap.colors[57];
    EXPECT_EQ(CXRGBColor(57), CXRGBColor(q.red, q.green, q.blue));
    // The top bit marks a direct colour with red in bits 16 to 23. Without it the number is a
    // palette index.
    EXPECT_EQ(CXRGBColor(static_cast<int>(0x80123456)), CXRGBColor(0x12, 0x34, 0x56));
    // One past the last index gives the default colour, not a read beyond the table.
    EXPECT_EQ(CXRGBColor(256), CXRGBColor());
    EXPECT_EQ(static_cast<int>(CXRGBColor(0x12, 0x34, 0x56)), static_cast<int>(0x80123456));
    EXPECT_EQ(CXRGBColor(static_cast<int>(CXRGBColor(200, 100, 7))), CXRGBColor(200, 100, 7));
}
