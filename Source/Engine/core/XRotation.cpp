/*
 * Converts orientations between matrices, Euler angles, axis and angle, and the byte angles of a
 * ball record, with the double matrix as the common form. The Euler and AxisRotate constructors
 * read angles out of a matrix, and their AsRotation methods write one back. Both write a
 * right-handed turn in the row-vector layout, so a quarter turn about x has m[1][2] = 1 and
 * m[2][1] = -1. Changing a sign or index in one direction needs the matching change in the other.
 */
#include "Engine/core/XRotation.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr double kPi = std::numbers::pi;

// Below this an axis length or a turn counts as none, and an Euler middle angle counts as
// degenerate.
constexpr double kTiny = 0.0001;

// The axes (i, j, k) an Euler order names.
struct Axes {
    int i, j, k;
};

// Even parity takes the other two axes in cyclic order, odd parity in reverse: order 4 gives (0,
// 2, 1), order 0 gives (0, 1, 2).
Axes AxesOf(Euler::Order order)
{
    int i = (order & 3) % 3; // 3 names no axis; keep the index inside the matrix
    bool odd = (order & Euler::kOddParity) != 0;
    return {i, odd ? (i + 2) % 3 : (i + 1) % 3, odd ? (i + 1) % 3 : (i + 2) % 3};
}

// Expects radians within -pi to pi, as atan2 returns them; pi / 2 becomes 64. A half turn rounds
// to 128, which int8_t cannot hold, so it becomes -128, the same angle.
int8_t ToTurnSteps(double radians)
{
    long v = std::lround(radians * 256.0 / (2.0 * kPi));
    if (v == 128) v = -128;
    return static_cast<int8_t>(v);
}

} // namespace

XRotation::XRotation(const AxisRotate& axis) { axis.AsRotation(*this); }

XRotation::XRotation(const Euler& angles, const XIntRotation& base)
{
    XRotation r;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) r.m[row][col] = base.m[row][col] / 256.0;
    // Entries rounded to 256ths are not exactly orthonormal, so the drift is removed before the
    // product can carry it on.
    r.Orthogonalize(4);
    XRotation e;
    angles.AsRotation(e);
    *this = r * e;
}

void XRotation::SetToIdentity()
{
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) m[row][col] = row == col ? 1.0 : 0.0;
}

XRotation& XRotation::operator*=(double factor)
{
    for (auto& row : m)
        for (double& v : row) v *= factor;
    return *this;
}

XRotation& XRotation::operator+=(const XRotation& b)
{
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) m[row][col] += b.m[row][col];
    return *this;
}

XRotation& XRotation::operator-=(const XRotation& b)
{
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) m[row][col] -= b.m[row][col];
    return *this;
}

XRotation XRotation::operator*(const XRotation& b) const
{
    XRotation out;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            out.m[row][col] = m[row][0] * b.m[0][col] + m[row][1] * b.m[1][col] + m[row][2] * b.m[2][col];
    return out;
}

void XRotation::TransposeTimes(const XRotation& b, XRotation& out) const
{
    XRotation r; // out may be this or b
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r.m[row][col] = m[0][row] * b.m[0][col] + m[1][row] * b.m[1][col] + m[2][row] * b.m[2][col];
    out = r;
}

double XRotation::Determinant() const
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// The test is written as a negated "less than" so that a NaN entry fails it too.
bool XRotation::isAlmostIdentity(double tolerance) const
{
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            if (!(std::fabs(m[row][col] - (row == col ? 1.0 : 0.0)) < tolerance)) return false;
    return true;
}

// The transpose times the matrix is the identity for any orthonormal matrix; the determinant then
// rules out mirrorings, which have -1.
bool XRotation::isRotationMatrix(double tolerance) const
{
    XRotation gram;
    TransposeTimes(*this, gram);
    return gram.isAlmostIdentity(tolerance) && std::fabs(Determinant() - 1.0) < tolerance;
}

// The count includes the constant term, so 1 or less changes nothing. For 1.01 times the identity,
// X is 0.0201: two terms give a scale of about 0.99985, three about 1.0000025. The series needs a
// small X to converge.
void XRotation::Orthogonalize(int terms)
{
    // Taylor series of (I + X)^(-1/2): R x (RtR)^(-1/2) is the nearest rotation when R is close to one.
    static constexpr double kCoefficient[5] = {1.0, -1.0 / 2, 3.0 / 8, -5.0 / 16, 35.0 / 128};
    int n = std::min(terms, 5);
    if (n <= 1) return;
    XRotation x;
    TransposeTimes(*this, x);
    // A default XRotation is the identity: subtracted here it leaves X, and below it starts both
    // the sum and the powers.
    x -= XRotation();
    XRotation series;
    XRotation power;
    for (int t = 1; t < n; ++t) {
        power = power * x;
        XRotation term = power;
        term *= kCoefficient[t];
        series += term;
    }
    *this = *this * series;
}

// With this order angle[2] turns about x, angle[1] about z and angle[0] about y, the last stored
// negated. Only the three angle bytes of the record are written.
void XRotation::ConvertTo(XPointRot3_16& out) const
{
    Euler e(Euler::kRotatingFrame | Euler::kOddParity, *this);
    out.rotX = ToTurnSteps(e.angle[2]);
    out.rotY = ToTurnSteps(-e.angle[0]);
    out.rotZ = ToTurnSteps(e.angle[1]);
}

// Undoes AsRotation. The middle angle comes from atan2 with a root that is never negative, so it
// stays within 0 to pi for a repeated axis and -pi/2 to pi/2 otherwise.
Euler::Euler(Order order, const XRotation& rotation) : order(order)
{
    auto [i, j, k] = AxesOf(order);
    // The angles read the matrix transposed.
    auto m = [&rotation](int r, int c) { return rotation.m[c][r]; };
    double a1, a2, a3;
    if (order & kRepeatedAxis) {
        double sy = std::sqrt(m(i, j) * m(i, j) + m(i, k) * m(i, k));
        if (sy > kTiny) {
            a1 = std::atan2(m(i, j), m(i, k));
            a2 = std::atan2(sy, m(i, i));
            a3 = std::atan2(m(j, i), -m(k, i));
        } else {
            // With a vanishing sine the first and last turns share one axis and only their
            // combination is known, so a1 takes all of it.
            a1 = std::atan2(-m(j, k), m(j, j));
            a2 = std::atan2(sy, m(i, i));
            a3 = 0;
        }
    } else {
        double cy = std::sqrt(m(i, i) * m(i, i) + m(j, i) * m(j, i));
        if (cy > kTiny) {
            a1 = std::atan2(m(k, j), m(k, k));
            a2 = std::atan2(-m(k, i), cy);
            a3 = std::atan2(m(j, i), m(i, i));
        } else {
            // The middle angle is a quarter turn here, which lines up the outer axes; again a1
            // takes the whole turn and a3 is zero.
            a1 = std::atan2(-m(j, k), m(j, j));
            a2 = std::atan2(-m(k, i), cy);
            a3 = 0;
        }
    }
    // AsRotation applies the same sign change and swap before building the matrix, so the two must
    // stay in step.
    if (order & kOddParity) a1 = -a1, a2 = -a2, a3 = -a3;
    if (order & kRotatingFrame) std::swap(a1, a3);
    angle[0] = a1;
    angle[1] = a2;
    angle[2] = a3;
}

void Euler::AsRotation(XRotation& out) const
{
    auto [i, j, k] = AxesOf(order);
    double a1 = angle[0], a2 = angle[1], a3 = angle[2];
    if (order & kRotatingFrame) std::swap(a1, a3);
    if (order & kOddParity) a1 = -a1, a2 = -a2, a3 = -a3;
    double c1 = std::cos(a1), s1 = std::sin(a1);
    double c2 = std::cos(a2), s2 = std::sin(a2);
    double c3 = std::cos(a3), s3 = std::sin(a3);
    double cc = c1 * c3, cs = c1 * s3, sc = s1 * c3, ss = s1 * s3;
    // Written transposed, as the constructor reads it.
    auto m = [&out](int r, int c) -> double& { return out.m[c][r]; };
    if (order & kRepeatedAxis) {
        m(i, i) = c2;
        m(i, j) = s2 * s1;
        m(i, k) = s2 * c1;
        m(j, i) = s2 * s3;
        m(j, j) = -c2 * ss + cc;
        m(j, k) = -c2 * cs - sc;
        m(k, i) = -s2 * c3;
        m(k, j) = c2 * sc + cs;
        m(k, k) = c2 * cc - ss;
    } else {
        m(i, i) = c2 * c3;
        m(i, j) = s2 * sc - cs;
        m(i, k) = s2 * cc + ss;
        m(j, i) = c2 * s3;
        m(j, j) = s2 * ss + cc;
        m(j, k) = s2 * cs - sc;
        m(k, i) = -s2;
        m(k, j) = c2 * s1;
        m(k, k) = c2 * c1;
    }
}

AxisRotate::AxisRotate(const XTVector3<double, double>& a, double turn)
{
    double length = std::sqrt(a.Dot(a));
    if (length < kTiny || std::fabs(turn) < kTiny) return; // (1, 0, 0), no turn
    axis = {a.x / length, a.y / length, a.z / length};
    angle = turn;
}

AxisRotate::AxisRotate(const XRotation& r)
{
    const auto& m = r.m;
    // The antisymmetric part holds 2 sin(angle) x axis, the trace 1 + 2 cos(angle).
    XTVector3<double, double> v(m[1][2] - m[2][1], m[2][0] - m[0][2], m[0][1] - m[1][0]);
    // Half the length of v is the sine, never negative, so the angle comes out between 0 and pi
    // and the axis carries the sense. The clamp keeps rounding from pushing the cosine out of
    // range.
    double s = std::sqrt(v.Dot(v)) / 2;
    double c = std::clamp((m[0][0] + m[1][1] + m[2][2] - 1) / 2, -1.0, 1.0);
    if (s == 0 && c >= 0) return; // the identity: (1, 0, 0), no turn
    angle = std::atan2(s, c);
    if (c >= 0 || s > 1e-3) {
        axis = {v.x / (2 * s), v.y / (2 * s), v.z / (2 * s)};
    } else {
        // Near a half turn the sine vanishes: read the axis from the symmetric part, t a aT + c I.
        double t = 1 - c;
        // Starting from the largest diagonal entry keeps the divisor a[big] well away from zero. A
        // half turn about z has the diagonal (-1, -1, 1), so big is 2 and a[2] = sqrt((1 + 1) / 2)
        // = 1.
        int big = 0;
        for (int n = 1; n < 3; ++n)
            if (m[n][n] > m[big][big]) big = n;
        double a[3];
        a[big] = std::sqrt(std::max(0.0, (m[big][big] - c) / t));
        for (int n = 0; n < 3; ++n)
            if (n != big) a[n] = (m[big][n] + m[n][big]) / (2 * t * a[big]);
        // The symmetric part leaves the axis sign open, so v decides it; at an exact half turn v
        // is zero and either sign describes the same rotation.
        if (a[0] * v.x + a[1] * v.y + a[2] * v.z < 0) a[0] = -a[0], a[1] = -a[1], a[2] = -a[2];
        axis = {a[0], a[1], a[2]};
    }
    double length = std::sqrt(axis.Dot(axis));
    axis = {axis.x / length, axis.y / length, axis.z / length};
}

// Relies on a unit axis: the constructors normalise it, but code that sets the field directly must
// do so itself.
void AxisRotate::AsRotation(XRotation& out) const
{
    if (angle == 0) {
        out.SetToIdentity();
        return;
    }
    double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    double x = axis.x, y = axis.y, z = axis.z;
    out.m[0][0] = x * x * t + c;
    out.m[0][1] = x * y * t + s * z;
    out.m[0][2] = x * z * t - s * y;
    out.m[1][0] = x * y * t - s * z;
    out.m[1][1] = y * y * t + c;
    out.m[1][2] = y * z * t + s * x;
    out.m[2][0] = x * z * t + s * y;
    out.m[2][1] = y * z * t - s * x;
    out.m[2][2] = z * z * t + c;
}
