/*
 * Supplies integer angle arithmetic and random picks. Angles are 256ths of a turn and table values
 * are sines and cosines times 256, so products are divided by 256 again. The tables cover -128 to
 * 128 only, which is why ProjectPoint folds its angle first. Apart from rand2Wide, the random
 * functions share Draw, and all of them use the global generator that InitMath seeds.
 */
#include "Engine/core/XMath.h"

#include "Platform/Clock.h"
#include "Platform/Random.h"
#include "Platform/SoundRandom.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace {

int32_t gSinTable[257];
int32_t gCosTable[257];

void FillTables()
{
    for (int k = -128; k <= 128; ++k) {
        double radians = k * std::numbers::pi / 128.0;
        // At k = 64, a quarter turn, the sine entry is 256 and the cosine entry 0.
        gSinTable[k + 128] = static_cast<int32_t>(std::lround(256.0 * std::sin(radians)));
        gCosTable[k + 128] = static_cast<int32_t>(std::lround(256.0 * std::cos(radians)));
    }
}

// Code that runs before InitMath (tests, tools) still gets valid tables.
const bool gTablesFilled = (FillTables(), true);

int Draw() { return platform::GlobalRandom().Next() >> 2; }

// atan2 in 256ths of a turn, -128 to 128.
int DirectionSteps(double dx, double dy) { return RoundToInt(std::atan2(dy, dx) * 128.0 / std::numbers::pi); }

} // namespace

// Points at the middle entry, so signed angles index directly: -128 reaches gSinTable[0].
const int32_t* const theSinTablePtr = gSinTable + 128;
const int32_t* const theCosTablePtr = gCosTable + 128;

void Randomize() { platform::SeedRandom(platform::MillisecondClock() / 17); }

void InitMath()
{
    (void)gTablesFilled;
    Randomize();
    FillTables();
}

int RoundToInt(double value) { return static_cast<int>(std::lround(value)); }

int rand2(int a, int b)
{
    int64_t span = int64_t(b) - a;
    if (span < 1) return a;
    // rand2(3, 6) has span 3, and the remainder 0 to 3 gives 3 to 6.
    return static_cast<int>(a + Draw() % (span + 1));
}

int64_t rand2Wide(int64_t a, int64_t b)
{
    if (b <= a) return a;
    uint64_t bits = 0;
    for (int i = 0; i < 4; ++i) bits = (bits << 15) | uint64_t(platform::GlobalRandom().Next() & 0x7FFF);
    const uint64_t span = uint64_t(b) - uint64_t(a);
    // For the full 64-bit range span + 1 would wrap to 0 and divide by zero.
    const uint64_t offset = span == UINT64_MAX ? bits : bits % (span + 1);
    return int64_t(uint64_t(a) + offset);
}

int randNonInclusive2(int a, int b)
{
    int64_t span = int64_t(b) - a;
    if (span < 2) return a;
    // Both ends are left out: for 3 and 6 the remainder is 0 or 1, giving 4 or 5.
    return static_cast<int>(a + 1 + Draw() % (span - 1));
}

int PickFrom2(int a, int b) { return Draw() % 2 ? b : a; }

int PickFrom3(int a, int b, int c)
{
    const int v[] = {a, b, c};
    return v[Draw() % 3];
}

int PickFrom4(int a, int b, int c, int d)
{
    const int v[] = {a, b, c, d};
    return v[Draw() % 4];
}

int PickFrom5(int a, int b, int c, int d, int e)
{
    const int v[] = {a, b, c, d, e};
    return v[Draw() % 5];
}

int PickFrom6(int a, int b, int c, int d, int e, int f)
{
    const int v[] = {a, b, c, d, e, f};
    return v[Draw() % 6];
}

// The division truncates before a is added: 10, 20 and 25 percent give 12.
int MapValue(int a, int b, int percent) { return static_cast<int>(a + (int64_t(b) - a) * percent / 100); }

int32_t AddClamped(int32_t a, int32_t b) { return int32_t(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX)); }

int DiffAngle(int a, int b)
{
    int64_t d = int64_t(b) - a;
    if (d >= 0) return static_cast<int>(d);
    // Only negative differences are folded: from 100 to -100 is -200, which becomes 56.
    int64_t r = d % 256;
    return static_cast<int>(r == 0 ? 0 : r + 256);
}

int MinDiffAngle(int a, int b)
{
    int d = DiffAngle(a, b);
    // 200 becomes -56, while exactly half a turn stays 128.
    return d >= 129 ? d - 256 : d;
}

int NormalizeAngleFunc(int a)
{
    int64_t v = a;
    // Rounds the excess up to whole turns: 300 loses one and gives 44, 385 loses two and gives
    // -127. Both 128 and -128 stay as they are.
    if (v > 128) v -= 256 * ((v - 128 + 255) / 256);
    else if (v < -128) v += 256 * ((-128 - v + 255) / 256);
    return static_cast<int>(v);
}

int ShortestAngle(int a)
{
    if (a > 128) return a - 256;
    if (a < -128) return a + 256;
    return a;
}

int ReflectAngle(int a) { return a >= 1 ? 128 - a : -128 - a; }

int Inclination(const XTPoint<int>& p0, const XTPoint<int>& p1)
{
    if (p0 == p1) return 0;
    int v = DirectionSteps(double(p1.x) - p0.x, double(p1.y) - p0.y);
    // Opposite directions count as the same slope, folded into 0 to 64: -32 becomes 96 and then
    // 32.
    if (v < 0) v += 128;
    if (v >= 64) v = 128 - v;
    return v;
}

void ProjectPoint(XTPoint<int>* p, int angle, long distance)
{
    // Agrees with a one-turn fold for every angle it covers, and keeps any other angle inside the tables.
    angle = NormalizeAngleFunc(angle);
    // Angle 0 moves along +y and angle 64 along -x, each by the full distance.
    p->x -= static_cast<int>(int64_t(theSinTablePtr[angle]) * distance / 256);
    p->y += static_cast<int>(int64_t(theCosTablePtr[angle]) * distance / 256);
}

void NormalizeVector(XTPoint<int>* v, int length)
{
    // A zero vector has no direction and stays unchanged.
    if (v->x == 0 && v->y == 0) return;
    int angle = DirectionSteps(v->x, v->y);
    // The length is approximate: (5, 5) scaled to 100 uses angle 32 and table value 181, giving
    // (70, 70).
    v->x = static_cast<int>(int64_t(theCosTablePtr[angle]) * length / 256);
    v->y = static_cast<int>(int64_t(theSinTablePtr[angle]) * length / 256);
}
