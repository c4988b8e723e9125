// Drawing a filmstrip's frame or picture into a draw port.
#include "Engine/draw/FilmstripRuns.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/draw/XPixelSpan.h"

#include <algorithm>
#include <cstring>

namespace {

using sprrun::Op;

constexpr uint8_t kTransparent = 253;

void PutIndices(uint8_t* dst, const uint8_t* src, int n)
{
    // Four bytes at a time but for the last pixel: each store's fourth byte is the next pixel's first.
    int i = 0;
    for (; i + 1 < n; ++i, dst += 3) {
        const uint32_t v = xpix::PaletteBGR(src[i]);
        std::memcpy(dst, &v, 4);
    }
    if (i < n) xpix::Put24(dst, xpix::PaletteBGR(src[i]));
}

void Apply(Op op, uint8_t* dst, const uint8_t* src, int n)
{
    switch (op) {
    case Op::Index:
        PutIndices(dst, src, n);
        break;
    case Op::IndexKeyed:
        for (int i = 0; i < n; ++i)
            if (src[i] != kTransparent) xpix::Put24(dst + 3 * i, xpix::PaletteBGR(src[i]));
        break;
    case Op::Fill:
        if (*src == kTransparent) break;
        if (n >= 16) {
            xpix::Fill24(xpix::PaletteBGR(*src)).Span(dst, n);
        } else {
            // Short fills are more common than long ones; packing a pattern would cost more than it saves.
            const uint32_t v = xpix::PaletteBGR(*src);
            for (int i = 0; i + 1 < n; ++i, dst += 3) std::memcpy(dst, &v, 4);
            xpix::Put24(dst, v);
        }
        break;
    case Op::Colour:
        xpix::CopySpan(dst, src, size_t(n) * 3);
        break;
    case Op::BlendLight:
        for (int k = 0; k < 3 * n; ++k) dst[k] = uint8_t((2 * dst[k] + src[k]) / 3);
        break;
    case Op::BlendHeavy:
        for (int k = 0; k < 3 * n; ++k) dst[k] = uint8_t((dst[k] + 2 * src[k]) / 3);
        break;
    case Op::Skip:
        break;
    }
}

// Decodes the frame placed at `placed` (port coordinates) into a 24-bit port, writing only `visible`.
void DecodeFrame(const FilmstripGroup& g, const FilmstripFrame& f, XDrawPort& port, const XRect& placed,
                 const XRect& visible)
{
    const int width = f.width;
    if (width <= 0) return;
    const int vx0 = visible.left - placed.left, vx1 = visible.right - placed.left;
    const int vy0 = visible.top - placed.top, vy1 = visible.bottom - placed.top;
    uint8_t* const bits = port.GetBits();
    const ptrdiff_t rowBytes = port.GetRowBytes();
    const int portHeight = port.GetSize().y;
    // Rows run upward in memory: the next row down lies one row length lower.
    auto line = [&](int row) -> uint8_t* {
        if (row < vy0) return nullptr;
        return bits + ptrdiff_t(portHeight - 1 - (placed.top + row)) * rowBytes + ptrdiff_t(visible.left) * 3;
    };
    int col = 0, row = 0;
    uint8_t* out = line(0);
    sprrun::Walk(f.encoding, g.Coded(f), g.CodedEnd(f), [&](Op op, unsigned count, const uint8_t* data) {
        const int step = int(sprrun::BytesPerPixel(op));
        int n = int(count);
        // Most runs lie within one row and inside the window, or within one row and wholly outside it.
        if (col + n < width) {
            if (out && col >= vx0 && col + n <= vx1) {
                if (op != Op::Skip) Apply(op, out + ptrdiff_t(col - vx0) * 3, data, n);
                col += n;
                return true;
            }
            if (!out || col + n <= vx0 || col >= vx1) {
                col += n;
                return true;
            }
        }
        while (n > 0) {
            const int take = std::min(n, width - col);
            if (out && op != Op::Skip) {
                const int a = std::max(col, vx0), b = std::min(col + take, vx1);
                if (a < b) Apply(op, out + ptrdiff_t(a - vx0) * 3, data + ptrdiff_t(a - col) * step, b - a);
            }
            data += ptrdiff_t(take) * step;
            col += take;
            n -= take;
            if (col == width) {
                col = 0;
                if (++row >= vy1) return false;
                out = line(row);
            }
        }
        return true;
    });
}

} // namespace

void Kovi5Filmstrip::DrawFilmstripImage(short frame, XAbstractDraw* target, XRect const* where, XRect const* clip, int)
{
    auto* port = dynamic_cast<XDrawPort*>(target);
    if (!port || !where || !port->GetBits()) return;
    const FilmstripGroup* group = nullptr;
    const FilmstripFrame* f = nullptr;
    int width, height;
    if (mMode == kModePicture) {
        if (!mPicture.loaded) return;
        width = int(mPicture.width), height = int(mPicture.height);
    } else {
        if (frame < 0 || !(f = FindFrame(frame, &group))) return;
        width = f->width, height = f->height;
    }
    XRect placed(where->left, where->top, where->left + width, where->top + height);
    XRect visible;
    visible.Intersect(placed, *where);
    if (clip && !(*clip == *where)) visible.Intersect(visible, *clip);
    const XPoint origin = port->GetOrigin();
    placed.Offset(origin);
    visible.Offset(origin);
    visible.Intersect(visible, port->GetBounds());
    if (visible.IsEmpty()) return;

    if (mMode == kModePicture) {
        // The picture draws itself into what is left, from the point the clipping cut into it.
        const XPoint cut(visible.left - placed.left, visible.top - placed.top);
        visible.Offset(-origin.x, -origin.y);
        if (mPicture.bitsPerPixel == 8 && port->GetDepth() == 8)
            mPicture.Draw8BitToPort(port, &visible, &cut);
        else
            mPicture.DrawToPort(port, &visible, &cut);
    } else if (port->GetDepth() == 24)
        DecodeFrame(*group, *f, *port, placed, visible);
    port->CloseBits();
}
