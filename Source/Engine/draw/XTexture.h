// Textures: small 8-bit pictures tiled over the size a ball or line asks for, shared by name in a
// cache that also keeps one recoloured copy per shade of the palette ramps.
#pragma once
#include "Engine/core/XDLink.h"
#include "Engine/core/XStruct.h"
#include "Engine/draw/XAbstractDraw.h"

#include <cstdint>
#include <memory>
#include <vector>

class XLibraryList;

struct XTextureSpec {
    XRect bounds;
    int32_t rowBytes = 0;
    char name[260] = {};
    bool recolorMode = false;
    int32_t ownRamp = -1;

    XTextureSpec() = default;
    XTextureSpec(const char* name, int width, int height, bool recolorMode, int ownRamp);
};

// A decoded 8-bit picture of palette indices, rows stored bottom-up.
struct XTexturePicture {
    int width = 0;
    int height = 0;
    int rowBytes = 0;
    std::vector<uint8_t> bits;
};

// Loads the named picture for a texture from the modules or loose files as a one-frame filmstrip; raises the
// loader's error, and 9 for a picture that is not 8-bit art.
void XTextureLoadPicture(const XLibraryList* libs, const char* name, XTexturePicture& out);

class XTexture : public XAbstractDraw, public XTextureSpec {
public:
    // Owned by the textures that use it: the last one to let go deletes it.
    class XTiled : public XRefCountSmartObject, public XTextureSpec {
    public:
        explicit XTiled(const XTextureSpec& spec) : XTextureSpec(spec) {}

        static XTiled* FindTiled(const XTexture& texture);
        static void InitAndTile(XTexture& texture);

        // Entries read null once the last texture using them is gone; their slots are reused.
        static tlvector<XTSmartPtr<XTiled>> s_XTiledTextures;

        bool mBarSharing = false;
        bool mLoaded = false;
        std::vector<uint8_t> mPixels;
        std::unique_ptr<std::vector<uint8_t>> mRemaps[10];
        int32_t mTileWidth = -1;
        int32_t mTileHeight = -1;
        // The picture of a texture made from pixels, tiled in place of a loaded one.
        std::unique_ptr<const XTexturePicture> mSource;
        // Pixels already turned into blue, green, red for a shade rule, newest last.
        struct Expanded {
            int block;  // -1 the base pixels, else the recoloured block of that shade
            int shade;
            bool lowOnly;
            uint32_t paletteSerial;
            std::vector<uint8_t> bgr;
        };
        std::vector<Expanded> mExpanded;
    };

    XTexture(const XLibraryList* libs, const char* name, int width, int height, bool recolorMode, int ownRamp);
    // A texture over a picture already in memory.
    XTexture(const XTexturePicture& picture, const char* name, int width, int height, bool recolorMode,
             int ownRamp);
    XTexture(const XTexture& other);
    XTexture& operator=(const XTexture&) = delete;
    ~XTexture() override;

    uint8_t* GetBits() override;
    void CloseBits() override {}
    XRect GetBounds() override { return bounds; }
    int GetRowBytes() const override { return rowBytes; }
    int GetDepth() const override { return 8; }

    // A ramp colour 10..149 selects the shade (and, in recolour mode, the ramp) drawn; others clear it.
    void SetRemap(int colour);
    uint8_t* GetBaseBits();
    void CloseBaseBits() {}
    // False when the picture cannot be loaded.
    bool VerifyActualLoad();
    // The pixels GetBits gives, each turned into the blue, green and red of its palette colour after
    // the shade rule (shade added to every byte, or with lowOnly only to bytes below 10); rows of
    // width x 3 bytes, bottom-up. Kept per shade rule, so drawing does no lookups.
    const uint8_t* GetExpandedBits(int shade, bool lowOnly);
    int GetExpandedRowBytes() const { return bounds.Width() * 3; }
    void CreateRemap();

    int GetShade() const { return mShade; }
    int GetRamp() const { return mRamp; }
    int GetTileWidth() const { return mTiled ? mTiled->mTileWidth : -1; }
    int GetTileHeight() const { return mTiled ? mTiled->mTileHeight : -1; }
    const XTiled* GetTiled() const { return mTiled.get(); }

private:
    XLibraryList* mLibraryList = nullptr;
    XTRefCountSmartPtr<XTiled> mTiled;
    bool mBusy = false;
    int32_t mShade = -1;
    int32_t mRamp = -1;
};
