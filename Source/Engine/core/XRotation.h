// Orientation in its four forms (float matrix, fixed-point matrix from a ball's angles, Euler angles,
// axis and angle) and the stored ball record that keeps it as three signed bytes.
#pragma once
#include "Platform/XGeometry.h"

#include <cstddef>
#include <cstdint>

struct AxisRotate;
struct Euler;
struct XIntRotation;
struct BallState;

// One ball of a stored frame: position in model units, then its orientation in 256ths of a turn.
struct XPointRot3_16 {
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    int8_t rotX = 0; // byte 6
    int8_t rotY = 0; // byte 7
    int8_t rotZ = 0; // byte 8
    uint8_t carried = 0; // byte 9, kept as it is
};
static_assert(sizeof(XPointRot3_16) == 10);
static_assert(offsetof(XPointRot3_16, rotX) == 6 && offsetof(XPointRot3_16, carried) == 9);

// A 3 x 3 matrix held row by row.
struct XRotation {
    double m[3][3];

    XRotation() { SetToIdentity(); }
    explicit XRotation(const AxisRotate& axis);
    // The fixed-point matrix cleaned up to a rotation, times the Euler angles' matrix.
    XRotation(const Euler& angles, const XIntRotation& base);

    void SetToIdentity();
    XRotation& operator*=(double factor);
    XRotation& operator+=(const XRotation& b);
    XRotation& operator-=(const XRotation& b);
    XRotation operator*(const XRotation& b) const;
    // out = transpose(this) x b.
    void TransposeTimes(const XRotation& b, XRotation& out) const;
    double Determinant() const;

    bool isAlmostIdentity(double tolerance) const;
    bool isRotationMatrix(double tolerance) const;
    // Pulls a matrix that has drifted a little back to a rotation (a series of up to five terms).
    void Orthogonalize(int terms);

    // The ball-record angles: bytes 6, 7 and 8 of the record.
    void ConvertTo(XPointRot3_16& out) const;
};

// A fixed-point matrix, 256 standing for 1.0.
struct XIntRotation {
    int32_t m[3][3] = {{256, 0, 0}, {0, 256, 0}, {0, 0, 256}};

    XIntRotation() = default;
    // The columns are the unit vectors turned as the ball model turns a ball in this state.
    explicit XIntRotation(const BallState& state);
};

// Three angles in radians, applied in the axis order and sense that the order names.
struct Euler {
    // Bits 0-1: first axis (0 x, 1 y, 2 z); 4: odd parity; 8: first axis repeated; 16: rotating frame.
    using Order = int;
    static constexpr Order kOddParity = 4;
    static constexpr Order kRepeatedAxis = 8;
    static constexpr Order kRotatingFrame = 16;

    Order order = 0;
    double angle[3] = {0, 0, 0};

    Euler() = default;
    Euler(Order order, double a1, double a2, double a3) : order(order), angle{a1, a2, a3} {}
    Euler(Order order, const XRotation& m);

    void AsRotation(XRotation& out) const;
};

// A unit axis and an angle in radians.
struct AxisRotate {
    XTVector3<double, double> axis{1, 0, 0};
    double angle = 0;

    AxisRotate() = default;
    // Normalises the axis; a vanishing axis or angle gives no turn at all.
    AxisRotate(const XTVector3<double, double>& axis, double angle);
    explicit AxisRotate(const XRotation& m);

    void AsRotation(XRotation& out) const;
};
