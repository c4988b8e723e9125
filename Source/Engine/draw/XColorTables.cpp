/*
 * Turns colours into palette indices, and palette indices into deep pixels. An RGB value is cut to
 * four bits a channel and looked up in a 4096-cell table, which a nearest-colour search fills from
 * the shared palette. CreateITable also derives the table that TranslateColor reads, and marks the
 * ramp table stale so that its next lookup rebuilds it. XRemapColor swaps one translated index for
 * another in a port's pixels.
 */
#include "Engine/draw/XDrawPort.h"

#include "Platform/Trace.h"

#include <cstring>

namespace {

std::array<uint8_t, 256> IdentityTable()
{
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(i);
    return t;
}

bool g_iTableBuilt = false;
bool g_rampTableBuilt = false;
std::array<uint8_t, 4096> g_iTableRamp{};

// Red takes bits 0-3, green 4-7 and blue 8-11: (0xFF, 0x80, 0x10) gives cell 0x18F.
int Cell(uint8_t red, uint8_t green, uint8_t blue) { return (red >> 4) | (green & 0xF0) | ((blue & 0xF0) << 4); }

// Nearest palette entry in [first, last] to the colour of every cell; ties go to the lower index.
void BuildNearest(std::array<uint8_t, 4096>& table, int first, int last)
{
    const XRGBQuad* pal = XAbstractDraw::theirIdealBitmap.colors;
    for (int cell = 0; cell < 4096; ++cell) {
        // Multiplying by 17 spreads the levels 0-15 evenly over 0-255, so level 15 is compared as
        // full 255.
        const int r = 17 * (cell & 15), g = 17 * ((cell >> 4) & 15), b = 17 * (cell >> 8);
        // 196608 is above the largest possible distance, 3 * 255 * 255 = 195075, so the first
        // entry tried always replaces it.
        int best = 196608, bestIndex = first;
        for (int i = first; i <= last; ++i) {
            const int dr = r - pal[i].red, dg = g - pal[i].green, db = b - pal[i].blue;
            const int dist = dr * dr + dg * dg + db * db;
            if (dist < best) best = dist, bestIndex = i;
        }
        table[cell] = static_cast<uint8_t>(bestIndex);
    }
}

} // namespace

std::array<uint8_t, 256> XDrawPort::sColorIndexTranslateTable = IdentityTable();
std::array<uint8_t, 4096> XDrawPort::sITable{};
std::array<uint32_t, 256> XDrawPort::theirHiColorTable{};
int XDrawPort::theirHiColorDepth = 0;

void XDrawPort::CreateITable()
{
    platform::Trace(platform::kTraceDraw, "creating I-table");
    BuildNearest(sITable, 1, 254);
    const XRGBQuad* pal = theirIdealBitmap.colors;
    // The fixed interface entries always find themselves, and so does the pictures' background key: the colour
    // cube has the same magenta at a lower index, and a deep picture drawn on the key must keep its background.
    for (int i = 0; i < 256; ++i)
        if (i <= 9 || (i >= 238 && i <= 247) || i == kTransparent) sITable[Cell(pal[i].red, pal[i].green, pal[i].blue)] = static_cast<uint8_t>(i);
    // Each palette entry maps to whatever its own cell holds, so entries of nearly equal colour
    // can merge into one; the next loop exempts 10 to 149, which keep their own index.
    for (int i = 0; i < 256; ++i) sColorIndexTranslateTable[i] = sITable[Cell(pal[i].red, pal[i].green, pal[i].blue)];
    for (int i = 10; i <= 149; ++i) sColorIndexTranslateTable[i] = static_cast<uint8_t>(i);
    g_iTableBuilt = true;
    g_rampTableBuilt = false;
}

uint8_t XDrawPort::ITableLookup(uint8_t red, uint8_t green, uint8_t blue)
{
    if (!g_iTableBuilt) CreateITable();
    return sITable[Cell(red, green, blue)];
}

uint8_t XDrawPort::ITableRampLookup(uint8_t red, uint8_t green, uint8_t blue)
{
    if (!g_rampTableBuilt) {
        BuildNearest(g_iTableRamp, 10, 149);
        g_rampTableBuilt = true;
    }
    return g_iTableRamp[Cell(red, green, blue)];
}

int XDrawPort::ColorDistance(int a, int b)
{
    const XRGBQuad& p = theirIdealBitmap.colors[static_cast<uint8_t>(a)];
    const XRGBQuad& q = theirIdealBitmap.colors[static_cast<uint8_t>(b)];
    const int dr = p.red - q.red, dg = p.green - q.green, db = p.blue - q.blue;
    return dr * dr + dg * dg + db * db;
}

// Four numbers are swapped for others before the table is read, and the swaps do not chain: 8
// becomes 7 and stops there. The cast to a byte comes after the switch, so 256 reads entry 0 and
// not 245.
uint8_t XDrawPort::TranslateColor(int colour)
{
    switch (colour) {
    case 255: colour = 244; break;
    case 0: colour = 245; break;
    case 8: colour = 7; break;
    case 9: colour = 248; break;
    default: break;
    }
    return sColorIndexTranslateTable[static_cast<uint8_t>(colour)];
}

void XDrawPort::BuildHiColorTable(int depth)
{
    for (int i = 0; i < 256; ++i) {
        const XRGBQuad& q = theirIdealBitmap.colors[i];
        // At 16 bits each channel keeps five bits, so white becomes 0x7FFF; at other depths the
        // value has blue in its low byte.
        theirHiColorTable[i] = depth == 16 ? ((q.red >> 3) << 10) | ((q.green >> 3) << 5) | (q.blue >> 3)
                                           : (uint32_t{q.red} << 16) | (uint32_t{q.green} << 8) | q.blue;
    }
    theirHiColorDepth = depth;
}

void XDrawPort::XRemapColor(int from, int to)
{
    if (m_depth != 8 || !m_bits) return;
    const uint8_t f = TranslateColor(from), t = TranslateColor(to);
    // The first remap keeps the pixels as they were.
    if (!m_remapKept) {
        m_remap.assign(m_bits, m_bits + m_byteSize);
        m_remapKept = true;
    }
    for (int i = 0; i < m_byteSize; ++i)
        if (m_bits[i] == f) m_bits[i] = t;
}
