/*
 * Holds the bitmap headers and palette serial that drawing surfaces share, and gives a default
 * rectangle fill built on a surface's own virtual methods for bounds, origin, bits and depth.
 */
#include "Engine/draw/XAbstractDraw.h"

#include "Engine/draw/XDrawPort.h"
#include "Engine/draw/XPixelSpan.h"

#include <cstring>

tagBIGBITMAPHEADER XAbstractDraw::theirIdealBitmap{};
tagBIGBITMAPHEADER XAbstractDraw::theirIdealBitmapCopy{};
uint32_t XAbstractDraw::theirPaletteSerial = 0;

XAbstractDraw::~XAbstractDraw() = default;

XPoint XAbstractDraw::GetOrigin() { return {0, 0}; }

void XAbstractDraw::XFillRect(const XRect& rect, int colour)
{
    const XRect bounds = GetBounds();
    const XPoint origin = GetOrigin();
    // The origin is applied before clipping so that no origin can move a fill outside the surface.
    XRect r = rect;
    r.Offset(origin);
    XRect c;
    c.Intersect(r, bounds);
    if (c.IsEmpty()) return;

    const uint8_t index = XDrawPort::TranslateColor(colour);
    uint8_t* bits = GetBits();
    const int rowBytes = GetRowBytes();
    const int depth = GetDepth();
    const int width = c.Width();
    if (bits && (depth == 8 || depth == 24)) {
        const xpix::Fill24 fill(xpix::PaletteBGR(index));
        for (int y = c.top; y < c.bottom; ++y) {
            // Rows are stored bottom first: with bounds.bottom at 100, y = 99 is the row at bits
            // and y = 0 lies 99 rows further on.
            uint8_t* row = bits + static_cast<ptrdiff_t>(bounds.bottom - 1 - y) * rowBytes;
            if (depth == 8)
                std::memset(row + c.left, index, static_cast<size_t>(width));
            else
                fill.Span(row + static_cast<ptrdiff_t>(c.left) * 3, width);
        }
    }
    // Runs for null bits and other depths too, so a GetBits call is paired with it.
    CloseBits();
}
