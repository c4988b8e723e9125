/*
 * Tiles a small 8-bit picture over the bounds a texture asks for and hands out the result as
 * palette indices or as ready blue-green-red pixels. Textures with the same name and own ramp
 * share one XTiled entry, which holds the tiled pixels, the recoloured copies and the expanded
 * pixels, while the shade and ramp chosen by SetRemap stay with the texture. A texture made by
 * name loads nothing until its bits are first asked for, so load errors surface there and not in
 * the constructor. SetRemap has to come before GetBits or GetExpandedBits, because the selection
 * decides which block they return.
 */
#include "Engine/draw/XTexture.h"

#include "Engine/core/XApex.h"
#include "Engine/draw/XPixelSpan.h"
#include "Engine/files/XLibraryList.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

tlvector<XTSmartPtr<XTexture::XTiled>> XTexture::XTiled::s_XTiledTextures;

namespace {

// Shade rows, ramp-place columns: recolour mode without an own ramp.
constexpr uint8_t kRecolorA[10][10] = {
    {0, 1, 1, 2, 2, 3, 3, 4, 4, 5}, {0, 1, 1, 2, 3, 3, 4, 5, 5, 6}, {0, 1, 2, 2, 3, 4, 5, 6, 6, 7},
    {0, 1, 2, 3, 4, 5, 5, 6, 7, 8}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 5, 6, 7, 8, 9},
    {2, 3, 4, 4, 5, 6, 7, 7, 8, 9}, {3, 4, 4, 5, 6, 6, 7, 8, 8, 9}, {4, 5, 5, 6, 6, 7, 7, 8, 8, 9},
    {5, 5, 6, 6, 7, 7, 8, 8, 9, 9},
};
// Every other texture.
constexpr uint8_t kRecolorB[10][10] = {
    {0, 0, 0, 1, 1, 1, 2, 2, 2, 2}, {1, 1, 1, 1, 2, 2, 3, 3, 4, 4}, {2, 2, 2, 2, 2, 3, 4, 4, 5, 6},
    {3, 3, 3, 3, 4, 5, 5, 6, 7, 8}, {4, 4, 4, 4, 4, 5, 6, 7, 8, 9}, {5, 6, 6, 7, 7, 8, 8, 8, 9, 9},
    {5, 5, 6, 6, 7, 7, 8, 8, 9, 9}, {6, 6, 6, 7, 7, 7, 8, 8, 9, 9}, {6, 5, 5, 6, 6, 7, 7, 8, 8, 9},
    {7, 7, 7, 8, 8, 8, 8, 9, 9, 9},
};

// The picture repeated from the top-left corner; rows of both are stored bottom-up.
void Tile(const XTexturePicture& pic, const XTextureSpec& spec, std::vector<uint8_t>& pixels)
{
    const int w = spec.bounds.Width(), h = spec.bounds.Height();
    for (int ty = 0; ty < h; ty += pic.height) {
        for (int tx = 0; tx < w; tx += pic.width) {
            // The last column is cut to fit: a 32-wide picture over 100 pixels copies 32, 32, 32
            // and then 4.
            const int cw = std::min(pic.width, w - tx);
            for (int py = 0; py < pic.height && ty + py < h; ++py) {
                // Both row numbers count down because row 0 in memory is the bottom one. With 32
                // rows over a height of 100, the last band starts at 96 and puts the picture's top
                // four rows into stored rows 3 to 0.
                const uint8_t* from = pic.bits.data() + static_cast<size_t>(pic.height - 1 - py) * pic.rowBytes;
                uint8_t* to = pixels.data() + static_cast<size_t>(h - 1 - (ty + py)) * spec.rowBytes + tx;
                std::memcpy(to, from, static_cast<size_t>(cw));
            }
        }
    }
}

// Gives about half the size, kept to whole pictures where they fit exactly: picture 32 in 128
// gives 64, in 96 gives 32. A size of 100, or a picture as large as the size, is traced and gives
// plain half. The picture size must not be zero; InitAndTile checks that first.
int TileSize(const char* name, int picture, int size, const char* axis)
{
    const int n = size / picture;
    if (n >= 2 && n * picture == size) return picture * (n / 2);
    platform::Trace(platform::kTraceWarning, "#### WARNING: %s can't tile exactly in given %s bounds (%d in %d)", name,
                    axis, picture, size);
    return size / 2;
}

} // namespace

// Negative sizes become 0, and rows are padded to a multiple of four bytes, so a width of 101
// gives rowBytes 104.
XTextureSpec::XTextureSpec(const char* n, int width, int height, bool recolor, int own)
    : bounds(0, 0, std::max(width, 0), std::max(height, 0)), rowBytes((std::max(width, 0) + 3) & ~3),
      recolorMode(recolor), ownRamp(own)
{
    std::snprintf(name, sizeof name, "%s", n ? n : "");
}

XTexture::XTexture(const XLibraryList* libs, const char* n, int width, int height, bool recolor, int own)
    : XTextureSpec(n, width, height, recolor, own), mLibraryList(libs ? libs->Clone() : nullptr)
{
    mTiled = XTiled::FindTiled(*this);
}

XTexture::XTexture(const XTexturePicture& picture, const char* n, int width, int height, bool recolor, int own)
    : XTextureSpec(n, width, height, recolor, own)
{
    mTiled = XTiled::FindTiled(*this);
    // An entry already loaded under this name and ramp wins, and the given picture is then
    // ignored. Otherwise the entry keeps its own copy, which InitAndTile prefers to loading by
    // name.
    if (!mTiled->mLoaded) {
        mTiled->mSource = std::make_unique<XTexturePicture>(picture);
        XTiled::InitAndTile(*this);
    }
}

// The copy shares the cache entry but clones the library list, since each destructor deletes its
// own.
XTexture::XTexture(const XTexture& other)
    : XAbstractDraw(), XTextureSpec(other), mLibraryList(other.mLibraryList ? other.mLibraryList->Clone() : nullptr),
      mTiled(other.mTiled), mShade(other.mShade), mRamp(other.mRamp)
{
}

XTexture::~XTexture() { delete mLibraryList; }

XTexture::XTiled* XTexture::XTiled::FindTiled(const XTexture& texture)
{
    int freeSlot = -1;
    // Walking down leaves freeSlot at the lowest empty slot.
    for (int i = s_XTiledTextures.GetCount() - 1; i >= 0; --i) {
        XTiled* entry = s_XTiledTextures[i];
        if (!entry) {
            freeSlot = i;
            continue;
        }
        if (strcasecmp(entry->name, texture.name) == 0 && entry->ownRamp == texture.ownRamp && !entry->mBarSharing)
            return entry;
    }
    auto* entry = new XTiled(static_cast<const XTextureSpec&>(texture));
    if (freeSlot >= 0)
        s_XTiledTextures[freeSlot] = entry;
    else
        s_XTiledTextures.Append(entry);
    // The list does not keep the entry alive; the caller must store it in mTiled.
    return entry;
}

void XTexture::XTiled::InitAndTile(XTexture& texture)
{
    XTiled& entry = *texture.mTiled;
    platform::Trace(platform::kTraceDraw, "NOW I'M ACTUALLY GETTING THE REAL BITMAP %s", entry.name);
    entry.mTileWidth = entry.mTileHeight = -1;
    XTexturePicture loaded;
    const XTexturePicture* picture = entry.mSource.get();
    if (!picture) {
        XTextureLoadPicture(texture.mLibraryList, entry.name, loaded);
        picture = &loaded;
    }
    // Tile steps by the picture's width and height, so a zero would loop forever, and short rows
    // or bits would be read past their end.
    if (picture->width <= 0 || picture->height <= 0 || picture->rowBytes < picture->width ||
        picture->bits.size() < static_cast<size_t>(picture->rowBytes) * picture->height)
        KoviRaiseText(kErrDataCorruption, entry.name);

    entry.mPixels.assign(static_cast<size_t>(entry.rowBytes) * entry.bounds.Height(), 0);
    Tile(*picture, entry, entry.mPixels);
    entry.mTileWidth = TileSize(entry.name, picture->width, entry.bounds.Width(), "x");
    entry.mTileHeight = TileSize(entry.name, picture->height, entry.bounds.Height(), "y");
    // These copies were made from the previous pixels.
    for (auto& remap : entry.mRemaps) remap.reset();
    entry.mExpanded.clear();
    // Set last, so that an error raised above leaves the entry unloaded and the next request tries
    // again.
    entry.mLoaded = true;
}

void XTexture::SetRemap(int colour)
{
    if (colour >= 10 && colour <= 149) {
        // Colour 57 gives shade 7, and ramp 4 in recolour mode or 0 otherwise.
        mShade = (colour - 10) % 10;
        mRamp = recolorMode ? (colour - 10) / 10 : 0;
    } else {
        mShade = mRamp = -1;
    }
}

uint8_t* XTexture::GetBaseBits()
{
    if (!mTiled->mLoaded) XTiled::InitAndTile(*this);
    return mTiled->mPixels.data();
}

uint8_t* XTexture::GetBits()
{
    uint8_t* base = GetBaseBits();
    if (mShade < 0 || mRamp < 0) return base;
    // Built once per shade and then shared through the entry; the ramp plays no part in choosing
    // the block.
    if (!mTiled->mRemaps[mShade]) {
        mBusy = true;
        CreateRemap();
        mBusy = false;
    }
    return mTiled->mRemaps[mShade]->data();
}

void XTexture::CreateRemap()
{
    // Must come first: it loads the pixels whose size the new block takes.
    const uint8_t* base = GetBaseBits();
    const int shade = std::clamp(mShade, 0, 9);
    auto block = std::make_unique<std::vector<uint8_t>>(mTiled->mPixels.size());
    uint8_t* out = block->data();
    const bool tableA = recolorMode && ownRamp < 0;
    for (size_t i = 0; i < block->size(); ++i) {
        const uint8_t p = base[i];
        if (p < 10 || p > 149) {
            out[i] = p;
            continue;
        }
        const int r = (p - 10) / 10, s = (p - 10) % 10;
        // Take byte 57 (ramp 4, place 7) at shade 7. The first table folds every ramp onto 10 to
        // 19 and gives 18. The second keeps the byte on its ramp and gives 58, unless ramp 4 is
        // the texture's own: then it gives 8, in the range below 10 that a lowOnly shade lifts.
        if (tableA)
            out[i] = static_cast<uint8_t>(kRecolorA[shade][s] + 10);
        else
            out[i] = static_cast<uint8_t>(kRecolorB[shade][s] + (r != ownRamp ? 10 * r + 10 : 0));
    }
    mTiled->mRemaps[shade] = std::move(block);
}

const uint8_t* XTexture::GetExpandedBits(int shade, bool lowOnly)
{
    // Fetched before the cache is searched, because a first load clears mExpanded.
    const uint8_t* bits = GetBits();
    const int block = (mShade >= 0 && mRamp >= 0) ? mShade : -1;
    // Without lowOnly the sum wraps at 256, so shades 5 and 261 give the same pixels and share one
    // entry.
    shade = lowOnly ? shade : (shade & 0xFF);
    auto& cache = mTiled->mExpanded;
    for (XTiled::Expanded& e : cache)
        if (e.block == block && e.shade == shade && e.lowOnly == lowOnly && e.paletteSerial == theirPaletteSerial)
            return e.bgr.data();
    // A handful of shade rules per texture are in use at a time; the oldest goes first.
    constexpr size_t kKept = 16;
    if (cache.size() >= kKept) cache.erase(cache.begin());
    XTiled::Expanded e{block, shade, lowOnly, theirPaletteSerial, {}};
    // Source rows are padded to rowBytes but expanded rows are packed: a width of 101 reads every
    // 104 bytes and writes every 303.
    const int w = bounds.Width(), h = bounds.Height();
    e.bgr.resize(static_cast<size_t>(w) * h * 3 + 1);
    const xpix::ShadeRule rule{shade, lowOnly};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            xpix::Put24(e.bgr.data() + (static_cast<size_t>(y) * w + x) * 3,
                        xpix::PaletteBGR(rule(bits[static_cast<size_t>(y) * rowBytes + x])));
    // The colours are baked in, which is why the palette serial is part of the key. Moving an
    // entry keeps its pixel buffer, so a returned pointer lasts until its own entry is dropped or
    // the picture is tiled again.
    cache.push_back(std::move(e));
    return cache.back().bgr.data();
}

bool XTexture::VerifyActualLoad()
{
    try {
        GetBits();
        CloseBits();
        return true;
    } catch (ErrorType) {
        // The failure is reported by the result alone, so the recorded error is cleared as well.
        // Exceptions of other types pass through.
        XApex::ClearError();
        return false;
    }
}
