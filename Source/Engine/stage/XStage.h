// The compositor, g_Stage: keeps the background (a tile and the background sprites) in the save port, rebuilds
// only the dirty rectangles of its draw port each frame, has the sprites draw into them and copies just those
// rectangles to the screen port, which presents them.
#pragma once
#include "Engine/core/XRegion.h"
#include "Engine/core/XStruct.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/stage/XStageRegion.h"
#include "Platform/XGeometry.h"

#include <cstdint>
#include <vector>

class Kovi5Filmstrip;
class XDrawPort;
class XSprite;

// The sprites of one frame, back to front, listed as whatever sprite class the caller keeps.
class XSpriteList {
public:
    template <class Sprite>
    XSpriteList(const tlvector<Sprite*>& sprites)
        : mData(sprites.GetData()), mCount(sprites.GetCount()),
          mAt([](const void* data, int i) -> XSprite* { return static_cast<Sprite* const*>(data)[i]; })
    {
    }
    template <class Sprite>
    XSpriteList(Sprite* const* sprites, int count)
        : mData(sprites), mCount(count),
          mAt([](const void* data, int i) -> XSprite* { return static_cast<Sprite* const*>(data)[i]; })
    {
    }

    int Count() const { return mCount; }
    XSprite& operator[](int i) const { return *mAt(mData, i); }

private:
    const void* mData;
    int mCount;
    XSprite* (*mAt)(const void*, int);
};

class XStage {
public:
    // The draw port reaches this far past the play area on every side, so balls and lines that stick out
    // are drawn whole.
    static constexpr int kMargin = 128;
    static constexpr int32_t kDefaultFillColour = 244;
    // Desktop mode's background (0xRRGGBB): no art of ours has it, and the window lets the screen behind show
    // wherever it is shown.
    static constexpr uint32_t kSeeThroughKey = 0x010001;

    XStage();
    virtual ~XStage();
    XStage(const XStage&) = delete;
    XStage& operator=(const XStage&) = delete;

    // Makes the ports for the shell's screen rectangle: the save port and/or the draw port (grown by the margin).
    void InitStage(bool makeSavePort, bool makeDrawPort);
    // InitStage with the ports that exist now, after a change of play area or display.
    void RedoStage();
    // The next frame copies everything; in desktop mode the background is the see-through key.
    void FillStage(EShlMode mode);

    // The scene's background picture (a picture or frame 0 of a filmstrip), repeated over the stage.
    void LoadTilePort(Kovi5Filmstrip& picture);
    // How a picture of size `from` covers a width x height stage: its scale, and what is cut from its left and top
    // (in stage pixels). A stage point p shows the picture's point ((p.x + cutX) / scale, (p.y + cutY) / scale).
    struct CoverFit {
        double scale = 1.0, cutX = 0.0, cutY = 0.0;
    };
    static CoverFit FitCover(XPoint from, int width, int height);
    // The picture scaled to cover a width x height stage, the overflow cut evenly from both sides.
    void LoadCoverPort(Kovi5Filmstrip& picture, int width, int height);
    void KillTilePort();
    // Covers r of dst with tiles on a grid that follows the stage origin.
    void CopyTilePort(XDrawPort& dst, const XRect& r);
    // Copies r of the background into dst (the fill colour without one).
    void CopySavePort(XDrawPort& dst, const XRect& r);
    void FillSavePort(const XRect& r);
    void FillDrawPort(const XRect& r);

    // A rectangle to redraw: when `background` is set the background changed there and is rebuilt, otherwise
    // it is only redrawn and copied to the screen in the next frame.
    void SetDirty(const XRect& r, bool background);
    // The next frame rebuilds and copies everything.
    void SetFullRedraw() { mFullRedraw = true; }

    // One frame: the sprites in drawing order, back to front.
    void DrawSprites(const XSpriteList& sprites);
    // Draws one sprite clipped to a region, then marks it clean.
    static void Draw(XSprite* sprite, XDrawPort* port, XStageRegion& region);

    // A 24-bit packed bitmap (40-byte header, rows bottom-up) of r of the play area: mode 0 draws the listed
    // sprites alone over colour 245, any other mode takes what the screen port shows. Empty when r is.
    std::vector<uint8_t> MakePicture(const XSpriteList& sprites, const XRect& r, int mode);
    // Gives the screen port what frames nobody was shown left out of it (see mScreenBehind).
    void CatchUpScreen();

    // A timing aid: random still and moving rectangles drawn for a number of frames; the figures go to the trace.
    void DrawProfile(int still, int moving, int frames);

    // 1.0 is full brightness, 0.0 black; anything else redraws every frame darkened.
    void SetBrightness(float brightness) { mBrightness = brightness; }
    float GetBrightness() const { return mBrightness; }
    // Without a background the fill colour shows behind the sprites.
    void SetNoBackground(bool on) { mNoBackground = on; }
    bool GetNoBackground() const { return mNoBackground; }
    void SetFillColour(int32_t colour) { mFillColour = colour; }
    int32_t GetFillColour() const { return mFillColour; }

    XDrawPort* GetTilePort() const { return mTilePort; }
    XDrawPort* GetSavePort() const { return mSavePort; }
    XDrawPort* GetDrawPort() const { return mDrawPort; }
    const XStageRegion& GetSaveRegion() const { return mSaveRegion; }
    const XStageRegion& GetScreenRegion() const { return mScreenRegion; }

    // What the last frame copied to the screen port: rectangles and pixels.
    int GetLastBlits() const { return mLastBlits; }
    int64_t GetLastPixels() const { return mLastPixels; }

    // The brightness last applied to a frame, shared by every stage.
    static float theirLastBrightness;

private:
    static void FillSeeThrough(XDrawPort& port, const XRect& r);
    void DrawFrame(const XSpriteList& sprites);
    // Brings r of the draw port back to the background before the sprites draw.
    void RestoreDrawRect(const XRect& r);
    void RebuildSaveRect(const XRect& r);
    bool BrightnessActive() const;

    XDrawPort* mTilePort = nullptr;
    XDrawPort* mSavePort = nullptr;
    XDrawPort* mDrawPort = nullptr;
    bool mFullRedraw = true;
    bool mCopyAll = true;
    XStageRegion mSaveRegion;
    XStageRegion mScreenRegion;
    XStageRegion mDrawRegion;
    int32_t mFillColour = kDefaultFillColour;
    bool mNoBackground = false;
    float mBrightness = 1.0f;

    int mLastBlits = 0;
    int64_t mLastPixels = 0;
    // While the presenter shows nobody the frames, the screen port is not copied to every frame: this part of it
    // is behind the draw port, which still holds the picture there, until something reads the screen port.
    XRect mScreenBehind;
};

// Null until the game's global data makes it.
extern XStage* g_Stage;
