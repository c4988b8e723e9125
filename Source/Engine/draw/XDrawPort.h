// A drawing port that owns its pixel buffer: rows bottom-up, row length rounded to 4 bytes, an origin
// added to every coordinate. The stage composes in 24-bit ports; the screen port presents its buffer.
#pragma once
#include "Engine/draw/CXRGBColor.h"
#include "Engine/draw/XAbstractDraw.h"
#include "Engine/draw/XPixelStore.h"
#include "Engine/draw/XRenderBlocks.h"
#include "Platform/FontRenderer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Interface colours by name, in the order GetSysColorIndex looks them up.
enum ESysColor : int {
    eSysActiveBorder,
    eSysActiveCaption,
    eSysAppWorkspace,
    eSysBackground,
    eSysButtonFace,
    eSysButtonHighlight,
    eSysButtonShadow,
    eSysButtonText,
    eSysCaptionText,
    eSysGrayText,
    eSysHighlight,
    eSysHighlightText,
    eSysInactiveBorder,
    eSysInactiveCaption,
    eSysInactiveCaptionText,
    eSysMenu,
    eSysMenuText,
    eSysScrollbar,
    eSysWindow,
    eSysWindowFrame,
    eSysWindowText,
};

class XDrawPort : public XAbstractDraw {
public:
    static constexpr int kMaxCircle = 129;
    static constexpr int kCircleRows = kMaxCircle * (kMaxCircle + 1) / 2; // 8385
    static constexpr uint8_t kTransparent = 253;

    XDrawPort();
    ~XDrawPort() override;
    XDrawPort(const XDrawPort&) = delete;
    XDrawPort& operator=(const XDrawPort&) = delete;

    uint8_t* GetBits() override { return m_bits; }
    void CloseBits() override {}
    XRect GetBounds() override { return {0, 0, m_width, m_height}; }
    int GetRowBytes() const override { return m_rowBytes; }
    XPoint GetOrigin() override { return {m_originX, m_originY}; }
    // Fills with the palette entry itself (no colour-argument rule), right and bottom exclusive.
    void XFillRect(const XRect& r, int colour) override;
    int GetDepth() const override { return m_depth; }
    virtual void SetOrigin(int x, int y);
    virtual void SetOrigin(XPoint p);
    virtual uint8_t* GetHiColorBits();

    // Sizes the port to the rectangle at depth 8, 16, 24 or 32; options: circle tables, bits wanted,
    // high-colour companion buffer at the screen's depth.
    void XInitPort(const XRect* r, int depth, bool circleTables, bool bitsWanted, bool hiColor);
    // Makes this the screen port: a buffer of the play rectangle at the screen's depth.
    void XInitScreenPort();
    // The play rectangle changed size: the port takes the new width and height at its depth, with row bytes
    // and image size to match. What it held is cleared; the window repaints after a resize.
    void ResizeScreenPort(int width, int height);

    XPoint GetSize() const { return {m_width, m_height}; }
    int GetByteSize() const { return m_byteSize; }
    int GetHiColorRowBytes() const { return m_hiRowBytes; }
    int GetHiColorDepth() const { return m_hiDepth; }
    void EnableHiColorBitmap(bool on) { m_hiColorEnabled = on; }
    bool IsScreenPort() const { return m_screen; }

    // Copies between ports, unscaled; rectangles are moved by their port's origin and clipped in step.
    void XCopyBits(XDrawPort* dst, const XRect& srcRect, const XRect& dstRect, int brush = 0);
    // 8-bit to 8-bit copy that leaves index 253 of the source undrawn.
    void XCopyBitsTransparent(XDrawPort* dst, const XRect& srcRect, const XRect& dstRect, int unused = 0);
    // Converts a rectangle of this 8-bit port into its high-colour buffer, skipping index 253.
    void Copy8BitToHiColorWithTransparency(const XRect& r);
    // Darkens the whole buffer to the nearest of nine levels; false when none is near.
    bool ApplyBrightness(float factor);

    void XFillRect(const XRect& r, CXRGBColor colour);
    void XFrameRect(const XRect& r, int colour);
    void XFrameRect(const XRect& r, CXRGBColor colour);
    void XFrameRect(const XRect& r, int colour, int width);
    // Four-point polygon and ellipse (right and bottom inclusive) in palette colours' RGB;
    // a negative fill draws no inside, a negative edge no outline.
    void XFill4SystemPoly(const XPoint* points, int fill, int edge);
    void XFillSystemCircle(const XRect* r, int fill, int edge);
    void XLineTo(const XPoint* from, const XPoint* to, int colour);

    // Text in one of the four interface sizes (or a pixel height when size is negative). Style bits:
    // 0 bold, 1 italic, 3 centred, 4 right-aligned. A background below 0 leaves the back unpainted. With `within`,
    // nothing is drawn outside that rectangle either (a sprite redrawn within a dirty rectangle).
    void XDrawText(const char* text, XRect* r, int colour, int background, long style, int size, int maxWidth,
                   const XRect* within = nullptr);
    XRect GetTextRect(const char* text, long style, int size);
    // The font of a style and size: sizes 0-3 are the interface's four, a negative size a pixel height.
    static platform::FontSpec GetHFont(long style, int size);
    // Fits text into a width: 0 when it fits; otherwise the font drops to size 0 and, if still too
    // wide, the text is cut and ".." appended; then 2.
    static int CutTextToLength(platform::FontSpec& font, long style, std::string& text, int maxWidth);

    // A 24-bit device-independent bitmap (40-byte header, rows bottom-up) of a rectangle of the port.
    std::vector<uint8_t> MakePictureFromBuffer(const XRect& r);

    // The screen port's frame: open before drawing to it, close to show what was drawn.
    static bool OpenScreenDrawPort();
    static bool CloseScreenDrawPort();
    static void CreatePalette();
    static void ReCreatePalette();
    static int GetSysColorIndex(ESysColor c);

    // Balls.
    bool XFillCircleEx(CircleRenderBlock* block);
    void XFillPixel(const XPoint* p, int size, int colour);
    void _initCircleLookup();
    static void _initStaticCircleLookup();

    // Lines.
    void XDrawLine(LineRenderBlock* block);
    void XDrawLine(const XPoint& p1, const XPoint& p2, int colour);
    void XDrawLine(const XPoint& p1, const XPoint& p2, int colour, int unused);
    void XDrawWhiskerLine(const WhiskerRenderBlock& block);
    void XDrawCurveHack(const XPoint& p1, const XPoint& p2, int colour);

    // Colour tables.
    static void CreateITable();
    static uint8_t ITableLookup(uint8_t red, uint8_t green, uint8_t blue);
    static uint8_t ITableRampLookup(uint8_t red, uint8_t green, uint8_t blue);
    static int ColorDistance(int a, int b);
    // 8-bit ports: every pixel of one colour becomes another (both after the colour-argument rule).
    void XRemapColor(int from, int to);
    // The palette index drawn for a colour argument: 255 as 244, 0 as 245, 8 as 7, 9 as 248, then the
    // translate table.
    static uint8_t TranslateColor(int colour);
    // The high-colour pixel values of the 256 palette entries at a screen depth.
    static void BuildHiColorTable(int depth);

    static XDrawPort* theirScreenDrawPort;
    static std::unique_ptr<XLogPalette> theirPalette;
    static std::array<uint8_t, 256> sColorIndexTranslateTable;
    static std::array<uint8_t, 4096> sITable;
    static std::array<uint32_t, 256> theirHiColorTable;
    static int theirHiColorDepth;
    // Width of each row of every diameter 1..129 (row 1 of diameter d at d(d - 1) / 2), and the
    // rows' left offsets: table 0 exact, 1-7 ragged.
    static std::array<uint8_t, kCircleRows> sCircleWidthMemory;
    static std::array<std::array<int8_t, kCircleRows>, 8> sCircleDeltaOffsetMemory;
    static bool sStaticCirclesInited;

private:
    void FreeBuffers();
    void NoteScreenChange(const XRect& portRect);
    // A colour as drawn: a palette index (or -1 for a direct colour) and its blue, green, red.
    struct PortColor {
        int index;
        uint32_t bgr;
    };
    static PortColor PaletteColor(int index);
    static PortColor DirectColor(CXRGBColor c);
    void FillPortRect(const XRect& portRect, PortColor c);
    void FrameOutline(const XRect& callerRect, PortColor c, int width);
    void PutPixel(int x, int y, PortColor c);
    void PlotLine(XPoint a, XPoint b, PortColor c, bool lastPoint);

    bool FillCircleCore(CircleRenderBlock& block, const XRect& box);
    bool XFillRotatedCircle(CircleRenderBlock& block, const XRect& box);
    bool XDrawHackSpecular(CircleRenderBlock& block, const XRect& box);

    bool m_screen = false;
    int m_depth = 0;
    int m_originX = 0;
    int m_originY = 0;
    int m_width = 0;
    int m_height = 0;
    int m_rowBytes = 0;
    int m_byteSize = 0;
    bool m_bitsWanted = false;
    std::vector<uint8_t> m_remap;
    bool m_remapKept = false;
    XPixelStore m_store;
    XPixelStore m_hiStore;
    uint8_t* m_bits = nullptr;
    uint8_t* m_hiBits = nullptr;
    int m_hiRowBytes = 0;
    int m_hiDepth = 0;
    bool m_hiColorEnabled = false;
    std::vector<XRect> m_screenChanges;

    static bool theirScreenOpen;
};
