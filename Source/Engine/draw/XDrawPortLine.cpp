/*
 * Draws the straight, tapered and dotted strokes of a drawing port. A thick line becomes a
 * four-cornered shape that is clamped to the port, reduced to one column span per row, then filled
 * from a texture or a flat colour. That reduction has a fixed order: CalcBounds finds the box,
 * Normalize moves the corners into it, CalcOffsetTable writes the spans. The spans live in one
 * static table shared by all shapes, so they have to be used before the next shape is scanned.
 * Thin, dashed and curved strokes plot pixels without that table.
 */
#include "Engine/core/XApex.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/draw/XPixelSpan.h"
#include "Engine/draw/XTexture.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Scratch for the shape being scanned. It only grows, so just the first sScanRows entries belong
// to the current shape.
std::vector<Vertex4List::ScanRow> Vertex4List::sScanTable(128);
int32_t Vertex4List::sScanRows = 0;
std::vector<int32_t> Vertex4List::sJitter[8];

namespace {

// One generator per fuzz value: row n of a jitter table is the same whichever lines grew it.
platform::Random& JitterRandom(int fuzz)
{
    static platform::Random generators[8] = {
        platform::Random(0x11), platform::Random(0x22), platform::Random(0x33), platform::Random(0x44),
        platform::Random(0x55), platform::Random(0x66), platform::Random(0x77), platform::Random(0x88),
    };
    return generators[fuzz];
}

int RoundToInt(double v) { return static_cast<int>(std::lround(v)); }

} // namespace

// Leaves the corners alone and widens the box for the ragged edge. Corners from x 10 to 20 with
// fuzz 3 give left 9 and width 14, columns 9 to 22. False means that all four corners coincide,
// and the caller then draws nothing.
bool Vertex4List::CalcBounds()
{
    int minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const XPoint& p : corners) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    left = minX - fuzz / 2;
    top = minY;
    width = (maxX - minX) + fuzz + 1;
    height = (maxY - minY) + 1;
    return maxX > minX || maxY > minY;
}

// Needs the box from CalcBounds, and a second call would shift the corners twice. The smallest x
// becomes fuzz / 2, not 0, which leaves room for a row to move left.
void Vertex4List::Normalize()
{
    for (XPoint& p : corners) p.x -= left, p.y -= top;
}

void Vertex4List::CalcOffsetTable()
{
    const int rows = std::max(height, 0);
    if (static_cast<int>(sScanTable.size()) < rows)
        sScanTable.resize(std::max(2 * sScanTable.size(), static_cast<size_t>(rows)));
    sScanRows = rows;
    // An empty row has its minimum above its maximum, so the first column recorded replaces both.
    for (int i = 0; i < rows; ++i) sScanTable[i] = {32767, -32768};

    // Every edge runs between two corners, whose rows lie in [0, rows) after Normalize.
    ScanRow* const table = sScanTable.data();
    auto record = [table](int x, int y) {
        ScanRow& r = table[y];
        r.minX = std::min(r.minX, x);
        r.maxX = std::max(r.maxX, x);
    };
    // A run from..to on one row: its ends in the order of the step.
    auto recordRun = [table](int lo, int hi, int y) {
        ScanRow& r = table[y];
        r.minX = std::min(r.minX, lo);
        r.maxX = std::max(r.maxX, hi);
    };
    for (int i = 3; i >= 0; --i) {
        const XPoint a = corners[i], b = corners[(i + 3) % 4];
        const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
        const int sx = b.x >= a.x ? 1 : -1, sy = b.y >= a.y ? 1 : -1;
        int x = a.x, y = a.y;
        if (dx >= dy) {
            // Only the ends of each row's run matter: the steps that stay on a row are taken at once. After the
            // first row the error left at a row's end, in [0, 2 dy), tells whether the next row takes q or q + 1
            // further steps, so no row divides.
            int err = 2 * dy - dx, runFrom = x, n = 0;
            // The first row starts in the middle of a run, so its length is worked out on its own,
            // rounding up: for dx 10 and dy 3, err -4 gives (4 + 5) / 6 = 1 further step. A level
            // edge takes all dx steps at once.
            if (err < 0) {
                const int stay = dy > 0 ? std::min(dx, (-err + 2 * dy - 1) / (2 * dy)) : dx;
                n = stay, x += stay * sx, err += stay * 2 * dy;
            }
            // From (0,0) to (10,3) the first run is 0..1 and leaves err 2, with q 2 and m 2. Row 1
            // takes 2..4 and leaves 0; row 2 needs the extra step, takes 5..8 and leaves 4; row 3
            // would reach 11, but dx - n cuts it to 9..10.
            const int q = dy > 0 ? (dx - dy) / dy : 0, m = dy > 0 ? 2 * (dx - dy) - q * 2 * dy : 0;
            for (;;) {
                if (sx > 0)
                    recordRun(runFrom, x, y);
                else
                    recordRun(x, runFrom, y);
                if (n == dx) break;
                y += sy, runFrom = x + sx, x += sx, ++n;
                int stay = q;
                if (m > err)
                    ++stay, err += 2 * dy - m;
                else
                    err -= m;
                stay = std::min(stay, dx - n);
                n += stay, x += stay * sx;
            }
        } else {
            int err = 2 * dx - dy;
            for (int n = 0; n <= dy; ++n) {
                record(x, y);
                if (err >= 0) x += sx, err -= 2 * dy;
                err += 2 * dx, y += sy;
            }
        }
    }
    if (fuzz >= 1) {
        // Values are only appended, so a row keeps its shift from one draw to the next. With fuzz
        // 3 a remainder of 0 to 3 becomes a shift of -1 to 2, the margin that CalcBounds added.
        std::vector<int32_t>& jitter = sJitter[fuzz];
        platform::Random& random = JitterRandom(fuzz);
        while (jitter.size() < sScanTable.size()) jitter.push_back((random.Next() >> 2) % (fuzz + 1) - fuzz / 2);
        for (int i = 0; i < rows; ++i) {
            // Both ends move together, so the row keeps its length.
            sScanTable[i].minX += jitter[i];
            sScanTable[i].maxX += jitter[i];
        }
    }
}

// Kinds 1 and 2 pass the corners to XFill4SystemPoly; kind 0 is filled here and needs a 24-bit
// port. For kind 0, mode picks the border: -1 none, 0 the end pixels of each row, 1 a thin line
// along each long side. Other values draw nothing.
void XDrawPort::XDrawLine(LineRenderBlock* block)
{
    if (!block || !m_bits) return;
    const int fuzz = std::clamp(block->fuzz, 0, 7);
    const XPoint a = block->start, b = block->end;
    const double length2 = 2 * std::hypot(double(b.x - a.x), double(b.y - a.y));
    int ox = 0, oy = 0, ox2 = 0, oy2 = 0;
    if (length2 > 0) {
        ox = RoundToInt((block->startWidth - 1) * double(a.y - b.y) / length2);
        oy = RoundToInt((block->startWidth - 1) * double(b.x - a.x) / length2);
        ox2 = RoundToInt((block->endWidth - 1) * double(a.y - b.y) / length2);
        oy2 = RoundToInt((block->endWidth - 1) * double(b.x - a.x) / length2);
    }
    Vertex4List v;
    v.corners[0] = {a.x + ox, a.y + oy};
    v.corners[1] = {a.x - ox, a.y - oy};
    v.corners[2] = {b.x - ox2, b.y - oy2};
    v.corners[3] = {b.x + ox2, b.y + oy2};
    v.fuzz = fuzz;

    // Corners are pulled onto the port (leaving room for the ragged edge), so the shape is squeezed, not cut.
    const int xLo = fuzz / 2 - m_originX, xHi = m_width - m_originX - fuzz + fuzz / 2 - 1;
    const int yLo = -m_originY, yHi = m_height - m_originY - 1;
    // With origin 0, width 100 and fuzz 3 the corners are held to x 1 to 97, so shifts of -1 to 2
    // stay within 0 to 99. A port no wider than fuzz leaves an empty range.
    if (xLo > xHi || yLo > yHi) return;
    for (XPoint& p : v.corners) p.x = std::clamp(p.x, xLo, xHi), p.y = std::clamp(p.y, yLo, yHi);
    if (!v.CalcBounds()) return;

    if (block->kind == 1) return XFill4SystemPoly(v.corners, block->color, block->edgeColor);
    if (block->kind == 2) return XFill4SystemPoly(v.corners, -1, 244);
    if (block->kind != 0 || m_depth != 24) return;
    const int mode = block->mode;
    if (mode != -1 && mode != 0 && mode != 1) return;

    // Normalize overwrites the corners, and the side lines of mode 1 still need the old ones.
    const XPoint portCorners[4] = {v.corners[0], v.corners[1], v.corners[2], v.corners[3]};
    v.Normalize();

    XTexture* texture = block->texture;
    const uint8_t* tex = nullptr;
    int texRowBytes = 0;
    if (texture) {
        const XRect tb = texture->GetBounds();
        // Texture pixels are copied one to one by their place in the box, so the texture has to
        // cover the whole box, ragged margin included.
        if (v.width > tb.Width() || v.height > tb.Height()) {
            platform::Trace(platform::kTraceDraw, "Polygon too big for given texture");
            return;
        }
        try {
            tex = texture->GetExpandedBits(block->shade, block->shadeLowOnly);
        } catch (ErrorType) {
            XApex::ClearError();
            return;
        }
        texRowBytes = texture->GetExpandedRowBytes();
    }
    v.CalcOffsetTable();

    const int edgeArg = block->edgeColor < 0 ? block->color : block->edgeColor;
    const int thirdArg = block->thirdColor < 0 ? block->color : block->thirdColor;
    const xpix::Fill24 fill(xpix::PaletteBGR(TranslateColor(block->color)));
    const uint32_t edge = xpix::PaletteBGR(TranslateColor(edgeArg));
    const uint32_t third = xpix::PaletteBGR(TranslateColor(thirdArg));

    const int portLeft = v.left + m_originX;
    // Rows are walked from the bounds' bottom row upward in memory; the texture row goes with them. The clamped
    // corners keep every row and span on the port; the limits below only guard that.
    const int yTop = v.top + m_originY;
    const int iFirst = std::min(v.height - 1, m_height - 1 - yTop), iLast = std::max(0, -yTop);
    const int xMin = -portLeft, xMax = m_width - 1 - portLeft;
    auto rows = [&](auto&& inside) __attribute__((always_inline)) {
        // Offsets, not pointers, are carried: after the last row they point past the buffers.
        ptrdiff_t at = static_cast<ptrdiff_t>(m_height - 1 - (yTop + iFirst)) * m_rowBytes +
                       static_cast<ptrdiff_t>(portLeft) * 3;
        // For a box 5 rows high the walk starts at i = 4 with texAt 0. The texture is thus
        // anchored to the lower left of the box and does not turn with the line.
        ptrdiff_t texAt = static_cast<ptrdiff_t>(v.height - 1 - iFirst) * texRowBytes;
        for (int i = iFirst; i >= iLast; --i, at += m_rowBytes, texAt += texRowBytes) {
            const Vertex4List::ScanRow span = Vertex4List::sScanTable[i];
            const int x0 = std::max(span.minX, xMin), x1 = std::min(span.maxX, xMax);
            if (x0 > x1) continue;
            uint8_t* const px = m_bits + at;
            const uint8_t* const texRow = tex ? tex + texAt : nullptr;
            if (mode != 0) {
                inside(px, texRow, x0, x1);
            } else if (x1 - x0 + 1 >= 3) {
                // A span of 4 to 6 gets the edge colour at 4, the filling at 5 and the third
                // colour at 6. Shorter spans have no inside and take the edge colour throughout.
                xpix::Put24(px + x0 * 3, edge);
                inside(px, texRow, x0 + 1, x1 - 1);
                xpix::Put24(px + x1 * 3, third);
            } else {
                for (int x = x0; x <= x1; ++x) xpix::Put24(px + x * 3, edge);
            }
        }
    };
    // Inclusive column ranges.
    if (tex)
        rows([](uint8_t* px, const uint8_t* texRow, int from, int to) __attribute__((always_inline)) {
            if (from <= to) xpix::CopySpan(px + from * 3, texRow + from * 3, static_cast<size_t>(to - from + 1) * 3);
        });
    else
        rows([&fill](uint8_t* px, const uint8_t*, int from, int to) __attribute__((always_inline)) {
            fill.Span(px + from * 3, to - from + 1);
        });
    if (texture) texture->CloseBits();
    if (mode == 1) {
        XDrawLine(portCorners[0], portCorners[3], edgeArg);
        XDrawLine(portCorners[1], portCorners[2], thirdArg);
    }
}

// A line with either end outside the port is dropped whole, not clipped.
void XDrawPort::XDrawLine(const XPoint& p1, const XPoint& p2, int colour)
{
    const XPoint a(p1.x + m_originX, p1.y + m_originY), b(p2.x + m_originX, p2.y + m_originY);
    const XRect port = GetBounds();
    if (!port.Contains(a) || !port.Contains(b)) return;
    PlotLine(a, b, PaletteColor(TranslateColor(colour)), true);
    CloseBits();
}

// Draws dashes, ten pixels of colour 245 and then ten of the given colour, one column to the right
// of the points. The last argument is ignored and only selects this overload.
void XDrawPort::XDrawLine(const XPoint& p1, const XPoint& p2, int colour, int)
{
    const XPoint a(p1.x + m_originX + 1, p1.y + m_originY), b(p2.x + m_originX + 1, p2.y + m_originY);
    // This also keeps steps above zero for the division below.
    if (a == b) return;
    const PortColor on = PaletteColor(TranslateColor(colour)), off = PaletteColor(TranslateColor(245));
    const int dx = b.x - a.x, dy = b.y - a.y;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int steps = xMajor ? std::abs(dx) : std::abs(dy);
    const int major0 = xMajor ? a.x : a.y, majorStep = (xMajor ? dx : dy) > 0 ? 1 : -1;
    // The minor axis in 15-bit fixed point.
    const int64_t minorStep = (int64_t{xMajor ? dy : dx} << 15) / steps;
    // The added half makes the shift round to the nearest pixel. For dx 10 and dy 3 the step is
    // 9830, and after ten steps (98300 + 16384) >> 15 gives 3, the end row.
    int64_t minor = (int64_t{xMajor ? a.y : a.x} << 15) + (1 << 14);
    for (int i = 0; i <= steps; ++i, minor += minorStep) {
        const int major = major0 + i * majorStep, m = static_cast<int>(minor >> 15);
        const PortColor c = (i / 10) % 2 == 0 ? off : on;
        if (xMajor)
            PutPixel(major, m, c);
        else
            PutPixel(m, major, c);
    }
    CloseBits();
}

void XDrawPort::XDrawWhiskerLine(const WhiskerRenderBlock& block)
{
    if (block.start == block.end) return;
    XPoint end = block.end;
    // Every sixth whisker twitches sideways each frame.
    if (block.index % 6 == 0) {
        // Since dx is taken in the opposite sense to dy, (dy, dx) is perpendicular to the whisker.
        // The tip moves j / 2 pixels before rounding: a level whisker 20 long with j 2 moves by
        // one row.
        const int j = platform::GameDraw() % 6 - 3;
        const int dx = block.start.x - block.end.x, dy = block.end.y - block.start.y;
        const double length2 = 2 * std::hypot(double(dx), double(dy));
        end.x += RoundToInt(dy * j / length2);
        end.y += RoundToInt(dx * j / length2);
    }
    XDrawLine(block.start, end, block.color);
}

// Plots a quarter ellipse centred on (p1.x, p2.y) by the midpoint method, leaving p1 level and
// reaching p2 upright. The count runs on through both loops, so the dots stay four steps apart
// where they meet.
void XDrawPort::XDrawCurveHack(const XPoint& p1, const XPoint& p2, int colour)
{
    const int64_t a = std::abs(p2.x - p1.x), b = std::abs(p2.y - p1.y);
    const int sx = p2.x >= p1.x ? 1 : -1, sy = p1.y >= p2.y ? 1 : -1;
    const int cx = p1.x + m_originX, cy = p2.y + m_originY;
    const PortColor c = PaletteColor(TranslateColor(colour));
    int count = 0;
    auto plot = [&](int64_t x, int64_t y) {
        if (count++ % 4 == 0) PutPixel(cx + sx * static_cast<int>(x), cy + sy * static_cast<int>(y), c);
    };
    const int64_t a2 = a * a, b2 = b * b;
    int64_t x = 0, y = b;
    int64_t dx = 0, dy = 2 * a2 * y;
    // Decision values are kept four times as large so that they stay whole numbers.
    int64_t d1 = 4 * b2 - 4 * a2 * b + a2;
    // dx and dy hold 2 * b2 * x and 2 * a2 * y. While dx is smaller the curve is flatter than 45
    // degrees, so x moves on every step and y only on some.
    while (dx < dy) {
        plot(x, y);
        ++x;
        dx += 2 * b2;
        if (d1 < 0) {
            d1 += 4 * (dx + b2);
        } else {
            --y;
            dy -= 2 * a2;
            d1 += 4 * (dx - dy + b2);
        }
    }
    // From here the curve is steep and the roles swap, so the decision value is worked out afresh
    // for the point (x + 1/2, y - 1).
    int64_t d2 = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
    while (y >= 0) {
        plot(x, y);
        --y;
        dy -= 2 * a2;
        if (d2 > 0) {
            d2 += 4 * (a2 - dy);
        } else {
            ++x;
            dx += 2 * b2;
            d2 += 4 * (dx - dy + a2);
        }
    }
    CloseBits();
}
