#include "Engine/core/XApex.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/draw/XPixelSpan.h"
#include "Engine/draw/XTexture.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>
#include <numbers>

std::array<uint8_t, XDrawPort::kCircleRows> XDrawPort::sCircleWidthMemory{};
std::array<std::array<int8_t, XDrawPort::kCircleRows>, 8> XDrawPort::sCircleDeltaOffsetMemory{};
bool XDrawPort::sStaticCirclesInited = false;

namespace {

// The ragged tables come from their own generator so that every run draws the same fur.
constexpr uint32_t kCircleSeed = 0x4B6F7669;

int CircleBase(int d) { return d * (d - 1) / 2; }

int NormalizeAngle(int a)
{
    a %= 256;
    if (a > 128) a -= 256;
    if (a < -128) a += 256;
    return a;
}

// Square of side 128 - fuzz about the old centre when the disc and its fuzz pass 127 pixels.
XRect LimitBox(XRect box, int fuzz)
{
    if (box.right - box.left + fuzz - 1 > 127) {
        const int side = 128 - fuzz;
        box.left = (box.left + box.right) / 2 - side / 2;
        box.right = box.left + side;
        box.top = (box.top + box.bottom) / 2 - side / 2;
        box.bottom = box.top + side;
    }
    return box;
}

} // namespace

void XDrawPort::_initStaticCircleLookup()
{
    platform::Trace(platform::kTraceDraw, "begin InitCircleLookup");
    auto& exact = sCircleDeltaOffsetMemory[0];
    for (int d = 1; d <= kMaxCircle; ++d) {
        const int base = CircleBase(d);
        const double r = d / 2.0;
        // Area under the upper half of the circle from 0 to t.
        auto F = [r](double t) {
            t = std::clamp(t, -r, r);
            return (t * std::sqrt(std::max(0.0, r * r - t * t)) + r * r * std::asin(t / r)) / 2;
        };
        for (int y = 1; y <= (d + 1) / 2; ++y) {
            const double dy = r - y;
            int x = static_cast<int>(std::floor(r - std::sqrt(r * r - dy * dy)));
            if (dy >= 0) {
                // A boundary pixel belongs to the row only when about half of it is inside.
                const double s = std::sqrt(r * r - dy * dy);
                double a = F(x + 1 - r) - F(-s) - dy;
                while (a < 0.5 && d - 2 * (x + 1) >= 1) {
                    ++x;
                    a = F(x + 1 - r) - F(x - r) - dy;
                }
            }
            exact[base + y - 1] = static_cast<int8_t>(x);
            exact[base + d - y] = static_cast<int8_t>(x);
        }
    }
    platform::Random random(kCircleSeed);
    for (int d = 1; d <= kMaxCircle; ++d) {
        const int base = CircleBase(d);
        for (int k = 0; k < d; ++k) {
            const int offset = exact[base + k];
            sCircleWidthMemory[base + k] = static_cast<uint8_t>(d - 2 * offset);
            for (int i = 1; i < 8; ++i) {
                const int m = std::min(i, (d + 1) / 2 - 1);
                const int jitter = (random.Next() >> 2) % (m + 1) - m / 2;
                sCircleDeltaOffsetMemory[i][base + k] = static_cast<int8_t>(offset + jitter);
            }
        }
    }
    sStaticCirclesInited = true;
    platform::Trace(platform::kTraceDraw, "end InitCircleLookup");
}

void XDrawPort::_initCircleLookup()
{
    if (!sStaticCirclesInited) _initStaticCircleLookup();
}

namespace {

// One row of an outlined disc in box columns, kept inside the box: the edge colour from `from` to `to`, the fill
// over [fillFrom, fillTo) within it (empty on the rows that are all edge).
struct OutlineRow {
    uint8_t from, to;
    uint8_t fillFrom, fillTo;
};
constexpr int kOutlineThickness = 8;

// The rows of every outlined disc drawn so far, by diameter, thickness and row table; made when first asked for.
// Every span is worked out here once, so a disc only reads its rows and clips them when it must.
const OutlineRow* OutlineRows(int d, int t, int table)
{
    static std::vector<std::unique_ptr<OutlineRow[]>> made(size_t(8 * kOutlineThickness * (XDrawPort::kMaxCircle + 1)));
    std::unique_ptr<OutlineRow[]>& rows = made[size_t((table * kOutlineThickness + t) * (XDrawPort::kMaxCircle + 1) + d)];
    if (rows) return rows.get();
    rows = std::make_unique<OutlineRow[]>(size_t(d));
    const int base = CircleBase(d);
    const int inner = std::max(d - 2 * t, 1);
    const int8_t* innerOffsets = &XDrawPort::sCircleDeltaOffsetMemory[table][CircleBase(inner)];
    const uint8_t* innerWidths = &XDrawPort::sCircleWidthMemory[CircleBase(inner)];
    // Ragged rows may start left of the box or end right of it: those columns are never drawn.
    auto inBox = [d](int x) { return uint8_t(std::clamp(x, 0, d + 1)); };
    for (int k = 1; k <= d; ++k) {
        const int o = XDrawPort::sCircleDeltaOffsetMemory[table][base + k - 1], w = XDrawPort::sCircleWidthMemory[base + k - 1];
        int fillFrom = o + w, fillTo = o + w;
        if (d <= 2 * t || k <= t || k > d - t) {
            // All edge.
        } else if (t == 0) {
            fillFrom = o + std::min(1, w);
            fillTo = std::max(fillFrom, o + w - 1);
        } else {
            const int io = innerOffsets[k - t - 1], iw = innerWidths[k - t - 1];
            const int band = std::max(1, std::min(io - o + t, w - iw));
            fillFrom = o + band;
            fillTo = std::max(fillFrom, std::min(o + band + iw, o + w));
        }
        rows[size_t(k - 1)] = {inBox(o), inBox(o + w), inBox(fillFrom), inBox(fillTo)};
    }
    return rows.get();
}

} // namespace

// Draws one disc row by row. Rows are walked from the disc's bottom row upward in memory, each one
// addressed by the port's row bytes; every span is clipped to the box, the port and the clip disc.
struct XDiscPainter {
    uint8_t* bits;
    int rowBytes;
    int portHeight;
    int boxLeft;   // port column of the box's left edge
    int boxTop;    // port row of the box's top edge
    int d;
    const int8_t* offsets; // the row table of this diameter
    const uint8_t* widths;
    int clipL, clipR; // allowed port columns
    int kFirst, kLast; // rows inside the port and the box
    ptrdiff_t firstRow; // byte offset of row 1

    // Texture pixels already in blue, green, red; the window's corner.
    const uint8_t* tex = nullptr;
    int texRowBytes = 0;
    int texX = 0, texY = 0;

    bool hasClip = false;
    int cLeft = 0, cTop = 0, cd = 0, cThick = 0;
    const int8_t* cOffsets = nullptr;
    const uint8_t* cWidths = nullptr;

    int Off(int k) const { return offsets[k - 1]; }
    int Wid(int k) const { return widths[k - 1]; }

    // The row's pixels and its drawable columns (box-relative); false when nothing of it is drawn.
    bool Row(int k, uint8_t*& row, int& lo, int& hi) const
    {
        lo = clipL - boxLeft;
        hi = clipR - boxLeft;
        if (hasClip) {
            const int kc = cTop + cd - (boxTop + d - k);
            if (kc < 1 || kc > cd) return false;
            const int off = cOffsets[kc - 1], w = cWidths[kc - 1];
            lo = std::max(lo, cLeft + off + cThick - boxLeft);
            hi = std::min(hi, cLeft + off + w - cThick - boxLeft);
            if (lo >= hi) return false;
        }
        row = bits + firstRow + static_cast<ptrdiff_t>(k - 1) * rowBytes + static_cast<ptrdiff_t>(boxLeft) * 3;
        return true;
    }

    static void Solid(uint8_t* row, int a, int b, int lo, int hi, const xpix::Fill24& f)
    {
        a = std::max(a, lo), b = std::min(b, hi);
        if (a < b) f.Span(row + static_cast<ptrdiff_t>(a) * 3, b - a);
    }

    // Fill pixels: from the texture when there is one (same columns, texture row per disc row).
    void Fill(uint8_t* row, int k, int a, int b, int lo, int hi, const xpix::Fill24& f) const
    {
        if (!tex) return Solid(row, a, b, lo, hi, f);
        a = std::max(a, lo), b = std::min(b, hi);
        if (a >= b) return;
        const uint8_t* t = tex + static_cast<ptrdiff_t>(texY + k - 1) * texRowBytes + static_cast<ptrdiff_t>(texX + a) * 3;
        xpix::CopySpan(row + static_cast<ptrdiff_t>(a) * 3, t, static_cast<size_t>(b - a) * 3);
    }

    void Plain(const xpix::Fill24& fill) const
    {
        uint8_t* row;
        int lo, hi;
        if (!hasClip) {
            // The common ball: no per-row work beyond the table reads.
            lo = clipL - boxLeft, hi = clipR - boxLeft;
            row = bits + firstRow + static_cast<ptrdiff_t>(kFirst - 1) * rowBytes + static_cast<ptrdiff_t>(boxLeft) * 3;
            if (!tex) {
                for (int k = kFirst; k <= kLast; ++k, row += rowBytes) Solid(row, Off(k), Off(k) + Wid(k), lo, hi, fill);
                return;
            }
            const uint8_t* t = tex + static_cast<ptrdiff_t>(texY + kFirst - 1) * texRowBytes + static_cast<ptrdiff_t>(texX) * 3;
            for (int k = kFirst; k <= kLast; ++k, row += rowBytes, t += texRowBytes) {
                const int a = std::max(Off(k), lo), b = std::min(Off(k) + Wid(k), hi);
                if (a < b) xpix::CopySpan(row + a * 3, t + a * 3, static_cast<size_t>(b - a) * 3);
            }
            return;
        }
        for (int k = kFirst; k <= kLast; ++k)
            if (Row(k, row, lo, hi)) Fill(row, k, Off(k), Off(k) + Wid(k), lo, hi, fill);
    }

    void Emboss(const xpix::Fill24& fill, const xpix::Fill24& edge, bool edgeRight) const
    {
        uint8_t* row;
        int lo, hi;
        for (int k = kFirst; k <= kLast; ++k) {
            if (!Row(k, row, lo, hi)) continue;
            const int o = Off(k), w = Wid(k);
            if (edgeRight) {
                Fill(row, k, o, o + w - 1, lo, hi, fill);
                Solid(row, o + w - 1, o + w, lo, hi, edge);
            } else {
                Solid(row, o, o + 1, lo, hi, edge);
                Fill(row, k, o + 1, o + w, lo, hi, fill);
            }
        }
    }

    void Outline(const xpix::Fill24& fill, const xpix::Fill24& edge, int t, int table) const
    {
        uint8_t* row;
        int lo, hi;
        if (t >= kOutlineThickness) return WideOutline(fill, edge, t, table);
        const OutlineRow* rows = OutlineRows(d, t, table);
        if (!hasClip && clipL == boxLeft && clipR == boxLeft + d + 1) {
            // The common ball, wholly inside the port's columns: its rows need no clipping. The edge colour goes
            // over the whole span and the fill over its middle.
            row = bits + firstRow + static_cast<ptrdiff_t>(kFirst - 1) * rowBytes + static_cast<ptrdiff_t>(boxLeft) * 3;
            if (!tex) {
                for (int k = kFirst; k <= kLast; ++k, row += rowBytes) {
                    const OutlineRow r = rows[k - 1];
                    edge.Span(row + static_cast<ptrdiff_t>(r.from) * 3, r.to - r.from);
                    fill.Span(row + static_cast<ptrdiff_t>(r.fillFrom) * 3, r.fillTo - r.fillFrom);
                }
                return;
            }
            const uint8_t* tr = tex + static_cast<ptrdiff_t>(texY + kFirst - 1) * texRowBytes + static_cast<ptrdiff_t>(texX) * 3;
            for (int k = kFirst; k <= kLast; ++k, row += rowBytes, tr += texRowBytes) {
                const OutlineRow r = rows[k - 1];
                edge.Span(row + static_cast<ptrdiff_t>(r.from) * 3, r.to - r.from);
                if (r.fillFrom < r.fillTo)
                    xpix::CopySpan(row + static_cast<ptrdiff_t>(r.fillFrom) * 3, tr + static_cast<ptrdiff_t>(r.fillFrom) * 3,
                                   static_cast<size_t>(r.fillTo - r.fillFrom) * 3);
            }
            return;
        }
        for (int k = kFirst; k <= kLast; ++k) {
            if (!Row(k, row, lo, hi)) continue;
            const OutlineRow r = rows[k - 1];
            Solid(row, r.from, r.fillFrom, lo, hi, edge);
            Fill(row, k, r.fillFrom, r.fillTo, lo, hi, fill);
            Solid(row, r.fillTo, r.to, lo, hi, edge);
        }
    }

    // Outlines too thick for the kept rows: each row's spans worked out as it is drawn.
    void WideOutline(const xpix::Fill24& fill, const xpix::Fill24& edge, int t, int table) const
    {
        uint8_t* row;
        int lo, hi;
        const int inner = std::max(d - 2 * t, 1);
        const int8_t* innerOffsets = &XDrawPort::sCircleDeltaOffsetMemory[table][CircleBase(inner)];
        const uint8_t* innerWidths = &XDrawPort::sCircleWidthMemory[CircleBase(inner)];
        for (int k = kFirst; k <= kLast; ++k) {
            if (!Row(k, row, lo, hi)) continue;
            const int o = Off(k), w = Wid(k);
            if (d <= 2 * t || k <= t || k > d - t) {
                Solid(row, o, o + w, lo, hi, edge);
            } else {
                const int io = innerOffsets[k - t - 1], iw = innerWidths[k - t - 1];
                const int band = std::max(1, std::min(io - o + t, w - iw));
                const int fillEnd = std::min(o + band + iw, o + w);
                Solid(row, o, o + band, lo, hi, edge);
                Fill(row, k, o + band, fillEnd, lo, hi, fill);
                Solid(row, fillEnd, o + w, lo, hi, edge);
            }
        }
    }
};

namespace {

// Port, box and table set-up shared by every software fill.
XDiscPainter MakePainter(XDrawPort& port, const XRect& box, int fuzz)
{
    XDiscPainter p{};
    const XPoint o = port.GetOrigin();
    const XPoint size = port.GetSize();
    p.bits = port.GetBits();
    p.rowBytes = port.GetRowBytes();
    p.portHeight = size.y;
    p.boxLeft = box.left + o.x;
    p.boxTop = box.top + o.y;
    p.d = box.right - box.left - 1;
    p.offsets = &XDrawPort::sCircleDeltaOffsetMemory[fuzz][CircleBase(p.d)];
    p.widths = &XDrawPort::sCircleWidthMemory[CircleBase(p.d)];
    p.clipL = std::max(p.boxLeft, 0);
    p.clipR = std::min(box.right + o.x, size.x);
    // Row k lies at port row boxTop + d - k; keep those inside the port and the box.
    const int rowLo = std::max(p.boxTop, 0), rowHi = std::min(box.bottom + o.y, size.y);
    p.kFirst = std::max(1, p.boxTop + p.d - rowHi + 1);
    p.kLast = std::min(p.d, p.boxTop + p.d - rowLo);
    p.firstRow = static_cast<ptrdiff_t>(size.y - 1 - (p.boxTop + p.d - 1)) * p.rowBytes;
    return p;
}

// Texture window of side d + fuzz, moved by the block's scroll offset and wrapped by whole tiles.
bool SetupTexture(XDiscPainter& p, CircleRenderBlock& block, int fuzz)
{
    XTexture* texture = block.texture;
    const XRect tb = texture->GetBounds();
    const int tw = tb.Width(), th = tb.Height(), s = p.d + fuzz;
    if (s > tw || s > th) {
        platform::Trace(platform::kTraceDraw, "Circle too big for given texture");
        return false;
    }
    const int x0 = (tw - s) / 2, y0 = (th - s) / 2;
    int x = x0, y = y0;
    if (block.textureOffset && (block.textureOffset[0] != 0 || block.textureOffset[1] != 0)) {
        x = static_cast<int>(x0 + int64_t{block.textureOffset[0]} * s / 128);
        y = static_cast<int>(y0 + int64_t{block.textureOffset[1]} * s / 128);
        const int tileW = std::max(1, texture->GetTileWidth()), tileH = std::max(1, texture->GetTileHeight());
        auto wrap = [s](int v, int tile, int limit) {
            if (v < 0) v += static_cast<int>((static_cast<int64_t>(-v) + tile - 1) / tile * tile);
            if (v + s > limit) v -= static_cast<int>((static_cast<int64_t>(v) + s - limit + tile - 1) / tile * tile);
            return std::clamp(v, 0, limit - s);
        };
        const int wx = wrap(x, tileW, tw), wy = wrap(y, tileH, th);
        if (wx != x || wy != y) {
            x = wx, y = wy;
            block.textureOffset[0] = (x - x0) * 128 / s;
            block.textureOffset[1] = (y - y0) * 128 / s;
        }
    }
    try {
        p.tex = texture->GetExpandedBits(block.shade, block.shadeLowOnly);
    } catch (ErrorType) {
        XApex::ClearError();
        return false;
    }
    p.texRowBytes = texture->GetExpandedRowBytes();
    p.texX = x;
    p.texY = y;
    return true;
}

} // namespace

bool XDrawPort::XFillCircleEx(CircleRenderBlock* block)
{
    if (!block) return false;
    if (block->box.right - block->box.left < 2) return false;
    const int fuzz = std::clamp(block->fuzz, 0, 7);
    const XRect box = LimitBox(block->box, fuzz);
    if (!block->clip) {
        if (box.left < -m_originX || box.right > m_width - m_originX || box.top < -m_originY ||
            box.bottom > m_height - m_originY)
            return false;
    }
    if (block->kind == 1) {
        XFillSystemCircle(&box, block->color, block->color2);
        return true;
    }
    if (block->kind == 2) {
        XFillSystemCircle(&box, -1, 244);
        return true;
    }
    if (block->kind != 0 || m_depth != 24 || !m_bits) return false;
    if (!sStaticCirclesInited) _initStaticCircleLookup();

    CircleRenderBlock work = *block;
    work.fuzz = fuzz;
    bool result = true;
    // A clipped disc is drawn by the clipped fill whatever its mode: chord cuts and speculars are not
    // dispatched, so nothing reaches outside the clip disc.
    if (work.clip) {
        result = FillCircleCore(work, box);
    } else if (work.mode == -4) {
        work.angle = NormalizeAngle(128 - work.angle);
        result = XFillRotatedCircle(work, box);
    } else if (work.mode == -3) {
        result = XDrawHackSpecular(work, box);
    } else {
        result = FillCircleCore(work, box);
    }
    CloseBits();
    return result;
}

// Plain, emboss and outline discs, with or without a clip disc.
bool XDrawPort::FillCircleCore(CircleRenderBlock& block, const XRect& box)
{
    XDiscPainter p = MakePainter(*this, box, block.fuzz);
    if (block.clip) {
        const CircleRenderBlock& c = *block.clip;
        const int cf = std::clamp(c.fuzz, 0, 7);
        const XRect cb = LimitBox(c.box, cf);
        if (cb.right - cb.left < 2 || !box.Intersects(cb)) return false;
        p.hasClip = true;
        p.cLeft = cb.left + m_originX;
        p.cTop = cb.top + m_originY;
        p.cd = cb.right - cb.left - 1;
        p.cOffsets = &sCircleDeltaOffsetMemory[cf][CircleBase(p.cd)];
        p.cWidths = &sCircleWidthMemory[CircleBase(p.cd)];
        p.cThick = c.mode >= 1 ? c.mode - 1 : 0;
    }
    if (block.texture && !SetupTexture(p, block, block.fuzz)) return false;

    const xpix::Fill24 fill(xpix::PaletteBGR(TranslateColor(block.color)));
    const int second = (block.clip && block.color2 < 0) ? block.color : block.color2;
    const xpix::Fill24 edge(xpix::PaletteBGR(TranslateColor(second)));
    if (block.mode >= 1)
        p.Outline(fill, edge, block.mode - 1, block.fuzz);
    else if (!block.clip && (block.mode == -2 || block.mode == 0))
        p.Emboss(fill, edge, block.mode == -2);
    else
        p.Plain(fill);
    if (block.texture) block.texture->CloseBits();
    return true;
}

bool XDrawPort::XFillRotatedCircle(CircleRenderBlock& block, const XRect& box)
{
    XDiscPainter p = MakePainter(*this, box, block.fuzz);
    const int d = p.d;
    const int c = block.cut - 1;
    if (c < 1) return false;
    const xpix::Fill24 fill(xpix::PaletteBGR(TranslateColor(block.color)));
    const int angle = block.angle;
    uint8_t* row;
    int lo, hi;
    if (std::abs(angle) < 3 || c >= d) {
        for (int k = p.kFirst; k <= p.kLast; ++k)
            if (p.Row(k, row, lo, hi)) p.Solid(row, p.Off(k), p.Off(k) + p.Wid(k), lo, hi, fill);
        return true;
    }
    if (std::abs(angle) >= 126) {
        // Only the top c rows: the last ones walked.
        for (int k = std::max(d - c + 1, p.kFirst); k <= p.kLast; ++k)
            if (p.Row(k, row, lo, hi)) p.Solid(row, p.Off(k), p.Off(k) + p.Wid(k), lo, hi, fill);
        return true;
    }
    const double a = NormalizeAngle(angle + 64) * 2 * std::numbers::pi / 256;
    const double slope = -std::tan(a);
    const double r = d / 2.0, e = r - c;
    double x = slope * (e * std::sin(a) - r) - e * std::cos(a) + r;
    const bool fillRight = angle >= 1 && angle <= 128;
    for (int k = 1; k <= d; ++k, x += slope) {
        if (k < p.kFirst || k > p.kLast || !p.Row(k, row, lo, hi)) continue;
        const int o = p.Off(k), w = p.Wid(k);
        const double clamped = std::clamp(x, -1e6, 1e6);
        const int col = static_cast<int>(std::lround(clamped));
        if (fillRight) {
            if (col > d) continue;
            p.Solid(row, std::max(col, o), o + w, lo, hi, fill);
        } else {
            p.Solid(row, o, std::min(col, o + w), lo, hi, fill);
        }
    }
    return true;
}

bool XDrawPort::XDrawHackSpecular(CircleRenderBlock& block, const XRect& box)
{
    static constexpr int kShine[7] = {27, 20, 19, 17, 14, 12, 10};
    CircleRenderBlock disc = block;
    disc.kind = 0;
    disc.mode = -1;
    disc.texture = nullptr;
    disc.clip = nullptr;
    disc.color = 244;
    FillCircleCore(disc, box);

    XRect r = box;
    int w = r.right - r.left;
    r.Offset(-(w / 10), -(w / 10));
    r.left += w / 5, r.top += w / 5, r.right -= w / 5, r.bottom -= w / 5;
    for (int colour : kShine) {
        w = r.right - r.left;
        r.Offset(-(w / 12), -(w / 12));
        r.left += w / 6, r.top += w / 6, r.right -= w / 6, r.bottom -= w / 6;
        if (r.bottom - r.top <= 1) break;
        if (r.right - r.left < 2) break;
        disc.color = colour;
        FillCircleCore(disc, r);
    }
    return true;
}

void XDrawPort::XFillPixel(const XPoint* p, int size, int colour)
{
    if (!p) return;
    XFillRect(XRect(p->x - size / 2, p->y - size / 2, p->x + size / 2, p->y + size / 2), colour);
}
