#include "Engine/XGlomz.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// 256 x sine and cosine of k/256 of a turn for k = -128..128, rounded halves away from zero.
struct TrigTables {
    int32_t sine[257];
    int32_t cosine[257];
    TrigTables()
    {
        for (int k = -128; k <= 128; ++k) {
            sine[k + 128] = static_cast<int32_t>(std::lround(256.0 * std::sin(k * kPi / 128.0)));
            cosine[k + 128] = static_cast<int32_t>(std::lround(256.0 * std::cos(k * kPi / 128.0)));
        }
    }
};

const TrigTables& Tables()
{
    static const TrigTables tables;
    return tables;
}

// Any whole number of turns away gives the same entry, so out-of-range angles never read past the table.
int Wrap(int angle) { return static_cast<int>((static_cast<unsigned>(angle) + 128u) & 255u) - 128; }

int32_t Sin(int angle) { return Tables().sine[Wrap(angle) + 128]; }
int32_t Cos(int angle) { return Tables().cosine[Wrap(angle) + 128]; }

} // namespace

void XGlomz::sRotatePoint(XTVector3<int32_t>& p, int yAngle, int zAngle, int xAngle, int extraXAngle)
{
    if (yAngle) {
        int32_t c = Cos(yAngle), s = Sin(yAngle);
        int32_t x = (p.x * c + p.z * s) >> 8;
        p.z = (p.z * c - p.x * s) >> 8;
        p.x = x;
    }
    if (zAngle) {
        int32_t c = Cos(zAngle), s = Sin(zAngle);
        int32_t x = (p.y * s + p.x * c) >> 8;
        p.y = (p.y * c - p.x * s) >> 8;
        p.x = x;
    }
    for (int a : {xAngle, extraXAngle}) {
        if (!a) continue;
        int32_t c = Cos(a), s = Sin(a);
        int32_t y = (p.y * c + p.z * s) >> 8;
        p.z = (p.z * c - p.y * s) >> 8;
        p.y = y;
    }
}
