/*
 * Checks how textures share, tile and recolour their pictures. An XTexture points to an XTiled
 * entry in the static cache s_XTiledTextures, found by name and own ramp, and the entry holds the
 * tiled base pixels. SetRemap picks a shade and ramp for one texture, after which GetBits returns
 * a recoloured copy, or the base pixels when there is no shade. The cache is shared by all the
 * tests, so they use names of their own and count slots relative to what is already there.
 */
#include "Engine/core/XApex.h"
#include "Engine/draw/XTexture.h"
#include "Platform/Trace.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The cache slot that holds an entry, -1 when none does.
int SlotOf(const XTexture::XTiled* entry)
{
    // Freed slots stay in the array with a null pointer, so a search for null would find the first
    // free slot. Callers pass a live entry.
    auto& cache = XTexture::XTiled::s_XTiledTextures;
    for (int i = 0; i < cache.GetCount(); ++i)
        if (cache[i].get() == entry) return i;
    return -1;
}

XTexturePicture Picture(int w, int h, uint8_t value = 12)
{
    XTexturePicture p;
    p.width = w;
    p.height = h;
    // Rows are padded to a multiple of four: a width of 10 gives 12 bytes. The padding holds the
    // same value as the pixels.
    p.rowBytes = (w + 3) & ~3;
    p.bits.assign(static_cast<size_t>(p.rowBytes) * h, value);
    return p;
}

} // namespace

TEST(Texture, EntriesAreSharedByNameIgnoringCaseAndOwnRamp)
{
    XTexture a(Picture(16, 16), "Fur/Spots", 64, 64, false, -1);
    // The recolour flag and the picture differ from those of a, but neither is part of the key, so
    // b joins a's entry and its 99s are dropped. The own ramp of c is part of the key.
    XTexture b(Picture(16, 16, 99), "fur/SPOTS", 64, 64, true, -1);
    XTexture c(Picture(16, 16), "fur/spots", 64, 64, false, 3);
    XTexture copy(a);
    EXPECT_EQ(a.GetTiled(), b.GetTiled());
    EXPECT_EQ(a.GetTiled(), copy.GetTiled());
    EXPECT_NE(a.GetTiled(), c.GetTiled());
    // The shared entry keeps the first picture.
    EXPECT_EQ(b.GetBits()[0], 12);
}

TEST(Texture, DeadEntriesFreeTheirSlotForTheNextName)
{
    auto& cache = XTexture::XTiled::s_XTiledTextures;
    int slot, slots;
    {
        XTexture t(Picture(8, 8), "slot-one", 16, 16, false, -1);
        slots = cache.GetCount();
        slot = SlotOf(t.GetTiled());
        ASSERT_GE(slot, 0);
    }
    EXPECT_EQ(cache[slot].get(), nullptr);
    XTexture u(Picture(8, 8), "slot-two", 16, 16, false, -1);
    // The count stays the same because the new entry fills an empty slot. Which one is left open,
    // since other tests may have freed slots as well.
    EXPECT_EQ(cache.GetCount(), slots);
    EXPECT_GE(SlotOf(u.GetTiled()), 0);
}

TEST(Texture, TilingAndTileSizes)
{
    std::vector<std::string> lines;
    platform::SetTraceSink([&](unsigned, const char* line) { lines.emplace_back(line); });
    XTexturePicture stripes = Picture(16, 16);
    for (int y = 0; y < 16; ++y) stripes.bits[static_cast<size_t>(y) * 16] = 77; // column 0 of every row
    XTexture exact(stripes, "tile-exact", 64, 40, false, -1);
    // Tiles here are half the texture, 64 to 32 and 40 to 20, whatever the picture's size: the
    // 24-pixel picture below gets 32 too.
    EXPECT_EQ(exact.GetTileWidth(), 32);
    EXPECT_EQ(exact.GetTileHeight(), 20);
    XTexture uneven(Picture(24, 24), "tile-uneven", 64, 64, false, -1);
    EXPECT_EQ(uneven.GetTileWidth(), 32);
    platform::SetTraceSink({});
    bool warned = false;
    for (const std::string& l : lines)
        warned |= l == "#### WARNING: tile-uneven can't tile exactly in given x bounds (24 in 64)";
    EXPECT_TRUE(warned);
    // Column 0 of the picture repeats every 16 pixels across the texture, in every row.
    const uint8_t* bits = exact.GetBits();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(bits[y * exact.GetRowBytes() + x], x % 16 == 0 ? 77 : 12) << x << "," << y;
}

TEST(Texture, RemapSelectsShadeAndRamp)
{
    XTexture recolour(Picture(4, 4), "remap-a", 8, 8, true, -1);
    XTexture plain(Picture(4, 4), "remap-b", 8, 8, false, -1);
    // Ramps start at index 10 with ten shades each: 27 - 10 = 17 is ramp 1, shade 7. A texture
    // without recolour mode takes the shade but reports ramp 0. Index 150 is the first past the
    // last ramp, so both become -1.
    recolour.SetRemap(27);
    plain.SetRemap(27);
    EXPECT_EQ(recolour.GetShade(), 7);
    EXPECT_EQ(recolour.GetRamp(), 1);
    EXPECT_EQ(plain.GetShade(), 7);
    EXPECT_EQ(plain.GetRamp(), 0);
    plain.SetRemap(150);
    EXPECT_EQ(plain.GetShade(), -1);
    EXPECT_EQ(plain.GetRamp(), -1);
}

TEST(Texture, RecolouredCopiesFollowTheTables)
{
    // Pixel values: outside the ramps, own ramp 2, another ramp.
    XTexturePicture pic = Picture(4, 1);
    pic.bits = {5, 33, 47, 200};
    XTexture own(pic, "recolour-own", 4, 1, false, 2);
    own.SetRemap(13); // shade 3
    const uint8_t* b = own.GetBits();
    EXPECT_EQ(b[0], 5);
    EXPECT_EQ(b[1], 3);           // own ramp: the table value alone (shade 3, place 3)
    EXPECT_EQ(b[2], 6 + 40);      // ramp 3: table value (shade 3, place 7) plus its base
    EXPECT_EQ(b[3], 200);
    EXPECT_EQ(own.GetBaseBits()[1], 33) << "the base pixels stay as they were";

    XTexture a(pic, "recolour-a", 4, 1, true, -1);
    // Index 19 is ramp 0, shade 9. In recolour mode the pixels of ramps 2 and 3 both move to the
    // chosen ramp, whose base is 10, so 33 (place 3) becomes 6 + 10 and 47 (place 7) becomes 8 +
    // 10.
    a.SetRemap(19); // shade 9
    const uint8_t* ra = a.GetBits();
    EXPECT_EQ(ra[1], 6 + 10);
    EXPECT_EQ(ra[2], 8 + 10);
}

TEST(Texture, MissingPictureIsReportedNotThrownByVerify)
{
    XTexture missing(nullptr, "no-such-texture", 32, 32, false, -1);
    EXPECT_FALSE(missing.VerifyActualLoad());
    EXPECT_EQ(XApex::theirError, kErrNone);
    EXPECT_THROW(missing.GetBits(), ErrorType);
    XApex::ClearError();

    XTexturePicture broken = Picture(8, 8);
    // Rows of 8 bytes times 8 rows need 64 bytes; with 10 the picture is refused in the
    // constructor, before any pixel is asked for.
    broken.bits.resize(10);
    EXPECT_THROW(XTexture(broken, "broken-texture", 16, 16, false, -1), ErrorType);
    EXPECT_EQ(XApex::theirError, kErrDataCorruption);
    XApex::ClearError();
}

TEST(Texture, ReadyPixelsFollowTheShadeRuleAndThePalette)
{
    XTexturePicture pic = Picture(4, 1);
    pic.bits = {5, 40, 250, 12};
    XTexture t(pic, "ready-pixels", 4, 1, false, -1);
    auto bgr = [](int index) {
        const XRGBQuad& q = XAbstractDraw::theirIdealBitmap.colors[index];
        return std::vector<uint8_t>{q.blue, q.green, q.red};
    };
    auto pixel = [](const uint8_t* p, int i) { return std::vector<uint8_t>(p + 3 * i, p + 3 * i + 3); };
    const uint8_t* added = t.GetExpandedBits(10, false);
    EXPECT_EQ(pixel(added, 0), bgr(15));
    EXPECT_EQ(pixel(added, 1), bgr(50));
    EXPECT_EQ(pixel(added, 2), bgr(4)) << "the sum wraps at 256";
    // With the flag set, the low index 5 still moves by 10, to 15, but 40 stays as it is.
    const uint8_t* low = t.GetExpandedBits(10, true);
    EXPECT_EQ(pixel(low, 0), bgr(15));
    EXPECT_EQ(pixel(low, 1), bgr(40));
    // The same pointer comes back after the other variant was asked for, so the two are kept side
    // by side.
    EXPECT_EQ(t.GetExpandedBits(10, false), added) << "kept, not rebuilt";

    const XRGBQuad saved = XAbstractDraw::theirIdealBitmap.colors[50];
    XAbstractDraw::theirIdealBitmap.colors[50] = {1, 2, 3, 0};
    // Ready pixels are cached with palette colours in them. Raising the serial is what makes them
    // be built again, so any direct change to the table needs it, including the one that restores
    // entry 50 below.
    ++XAbstractDraw::theirPaletteSerial;
    EXPECT_EQ(pixel(t.GetExpandedBits(10, false), 1), (std::vector<uint8_t>{1, 2, 3}));
    XAbstractDraw::theirIdealBitmap.colors[50] = saved;
    ++XAbstractDraw::theirPaletteSerial;
}

namespace {

// The pixel at (x, y), counted from the top, of rows stored bottom-up.
uint8_t TextureAt(const uint8_t* bits, int rowBytes, int height, int x, int y)
{
    return bits[static_cast<size_t>(height - 1 - y) * rowBytes + x];
}

} // namespace

TEST(Texture, TilingClipsToPictureAndTexture)
{
    struct Case {
        int pw, ph, tw, th;
    };
    // Sizes that do not divide, a picture larger than the texture, and one that divides in one direction only.
    const Case cases[] = {{10, 7, 32, 20}, {40, 30, 16, 8}, {16, 7, 64, 20}, {5, 5, 5, 3}};
    for (const Case& c : cases) {
        XTexturePicture pic = Picture(c.pw, c.ph);
        // Values run from 10 to 149, and the factor 13 makes neighbouring rows differ, so a tile
        // that is off by a row or a column is caught.
        for (int y = 0; y < c.ph; ++y)
            for (int x = 0; x < c.pw; ++x)
                pic.bits[static_cast<size_t>(c.ph - 1 - y) * pic.rowBytes + x] = static_cast<uint8_t>(10 + (x + 13 * y) % 140);
        // The name carries the picture size because entries are shared by name; with one name for
        // all cases, the later ones would get the first picture.
        const std::string name = "clip-" + std::to_string(c.pw) + "x" + std::to_string(c.ph);
        XTexture t(pic, name.c_str(), c.tw, c.th, false, -1);
        const uint8_t* bits = t.GetBits();
        // Tiling starts at the top left: in a 20-high texture a 7-high picture gives rows of 7, 7
        // and 6, with the cut tile at the bottom.
        for (int y = 0; y < c.th; ++y)
            for (int x = 0; x < c.tw; ++x)
                ASSERT_EQ(TextureAt(bits, t.GetRowBytes(), c.th, x, y), 10 + (x % c.pw + 13 * (y % c.ph)) % 140)
                    << name << " at " << x << "," << y;
    }
}

TEST(Texture, RecolouredCopiesAreMadeOncePerShade)
{
    // Ramp 0 place 3, ramp 4 place 7, and a colour outside the ramps.
    XTexturePicture pic = Picture(3, 1);
    pic.bits = {13, 57, 200, 0};
    XTexture a(pic, "per-shade-a", 3, 1, true, -1);
    XTexture b(pic, "per-shade-b", 3, 1, false, 4);
    // One row for each shade, with the values for place 3 and place 7. For shade 5, a expects 4 +
    // 10 = 14 and 7 + 10 = 17, while b expects 7 + 10 = 17 and, in its own ramp, a bare 8.
    const uint8_t tableA[10][2] = {{2, 4}, {2, 5}, {2, 6}, {3, 6}, {3, 7}, {4, 7}, {4, 7}, {5, 8}, {6, 8}, {6, 8}};
    const uint8_t tableB[10][2] = {{1, 2}, {1, 3}, {2, 4}, {3, 6}, {4, 7}, {7, 8}, {6, 8}, {7, 8}, {6, 8}, {8, 9}};
    std::vector<const uint8_t*> copies;
    for (int shade = 0; shade < 10; ++shade) {
        a.SetRemap(10 + shade);
        b.SetRemap(30 + shade); // the ramp does not matter outside recolour mode
        const uint8_t* ra = a.GetBits();
        const uint8_t* rb = b.GetBits();
        EXPECT_EQ(ra[0], tableA[shade][0] + 10) << shade;
        EXPECT_EQ(ra[1], tableA[shade][1] + 10) << shade;
        EXPECT_EQ(rb[0], tableB[shade][0] + 10) << shade << ": another ramp keeps its base";
        EXPECT_EQ(rb[1], tableB[shade][1]) << shade << ": the own ramp loses it";
        EXPECT_EQ(ra[2], 200);
        EXPECT_EQ(rb[2], 200);
        EXPECT_EQ(a.GetBits(), ra) << "kept, not made again";
        copies.push_back(ra);
    }
    // Copies made for earlier shades must stay alive, so ten shades mean ten separate buffers.
    for (size_t i = 0; i < copies.size(); ++i)
        for (size_t k = i + 1; k < copies.size(); ++k) EXPECT_NE(copies[i], copies[k]);
    EXPECT_EQ(a.GetBaseBits()[1], 57);
    a.SetRemap(5);
    EXPECT_EQ(a.GetBits(), a.GetBaseBits()) << "no shade: the base pixels";
}

TEST(Texture, EntryLivesWhileAnyTextureHoldsIt)
{
    auto& cache = XTexture::XTiled::s_XTiledTextures;
    auto first = std::make_unique<XTexture>(Picture(4, 4, 33), "held-entry", 8, 8, false, -1);
    const XTexture::XTiled* entry = first->GetTiled();
    const int slot = SlotOf(entry);
    ASSERT_GE(slot, 0);
    // No picture is passed and the case differs; the pixels can come from the entry that first
    // still holds.
    auto second = std::make_unique<XTexture>(nullptr, "HELD-ENTRY", 8, 8, false, -1);
    EXPECT_EQ(second->GetTiled(), entry);
    {
        XTexture copy(*second);
        EXPECT_EQ(entry->refCount, 3);
    }
    first.reset();
    EXPECT_EQ(entry->refCount, 1);
    EXPECT_EQ(cache[slot].get(), entry);
    EXPECT_EQ(second->GetBits()[0], 33) << "the pixels came with the first texture's picture";
    second.reset();
    // The entry is gone by now, so the check reads the cache slot and not the entry pointer.
    EXPECT_EQ(cache[slot].get(), nullptr) << "the last texture to let go deleted the entry";
}
