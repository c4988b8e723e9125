// Shared random pickers and the integer angle arithmetic on a circle of 256 steps with its sine and cosine
// tables (256 times the value, so products are shifted right by 8).
#pragma once
#include "Platform/XGeometry.h"

#include <cstdint>

// Indexed with the angles -128 to 128: they point at the entry of angle 0.
extern const int32_t* const theSinTablePtr;
extern const int32_t* const theCosTablePtr;

// Seeds the generator from the millisecond clock.
void Randomize();
// Randomize, then (re)builds the sine and cosine tables.
void InitMath();

// Nearest integer, halves away from zero.
int RoundToInt(double value);

// Every draw is the generator's 15-bit number shifted right by 2 (0 to 8191).
int rand2(int a, int b);             // a..b inclusive; a without a draw when b - a < 1
int randNonInclusive2(int a, int b); // strictly between; a without a draw when b - a < 2
// a..b inclusive for spans rand2 cannot reach (above 8191): four draws of 15 bits make one of 60.
int64_t rand2Wide(int64_t a, int64_t b);
int PickFrom2(int a, int b);
int PickFrom3(int a, int b, int c);
int PickFrom4(int a, int b, int c, int d);
int PickFrom5(int a, int b, int c, int d, int e);
int PickFrom6(int a, int b, int c, int d, int e, int f);
// a + (b - a) * percent / 100, truncated toward zero.
int MapValue(int a, int b, int percent);
// a + b held to the 32-bit range instead of wrapping.
int32_t AddClamped(int32_t a, int32_t b);
// A 64-bit value held to the 32-bit range.
inline int32_t Clamp32(int64_t v) { return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int32_t(v); }

int DiffAngle(int a, int b);    // b - a made non-negative by whole turns
int MinDiffAngle(int a, int b); // signed difference, -127 to 128
int NormalizeAngleFunc(int a);  // into -128..128 by whole turns
int ShortestAngle(int a);       // folded by at most one turn
int ReflectAngle(int a);
// The slope's angle to the horizontal, 0 to 64.
int Inclination(const XTPoint<int>& p0, const XTPoint<int>& p1);
// Moves p distance steps along angle: x -= sin * d / 256, y += cos * d / 256.
void ProjectPoint(XTPoint<int>* p, int angle, long distance);
// Scales v to length along its direction rounded to 256ths of a turn; a zero vector stays zero.
void NormalizeVector(XTPoint<int>* v, int length);
