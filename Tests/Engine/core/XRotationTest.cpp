/*
 * Checks rotations in their several forms: XRotation matrices of doubles, Euler angles in 24 axis
 * orders, AxisRotate pairs, and integer ball angles with 256 units to a turn. Round trips between
 * Euler or axis form and matrix are judged by the matrix, because different angles can describe
 * the same turn. The helpers build reference turns by hand; Euler and AxisRotate produce the
 * transpose of these, which the expected values take into account.
 */
#include "Engine/core/XRotation.h"
#include "Model/balls/XGlomz.h"

#include "Platform/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;

double MaxDifference(const XRotation& a, const XRotation& b)
{
    double worst = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(a.m[r][c] - b.m[r][c]));
    return worst;
}

XRotation Transposed(const XRotation& a)
{
    XRotation t;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) t.m[r][c] = a.m[c][r];
    return t;
}

// Right-handed turns of column vectors.
// A pose turned about y, x and z and tilted, the rest cleared.
BallState Turned(int y, int x, int z, int tilt)
{
    // The arguments come in the order y, x, z, so calls must not pass x first.
    BallState state;
    state.rotationY = y, state.rotationX = x, state.rotationZ = z, state.tilt = tilt;
    return state;
}

// Relies on a new XRotation being the identity and fills just the four entries that turn y towards
// z.
XRotation TurnX(double a)
{
    XRotation r;
    r.m[1][1] = std::cos(a), r.m[1][2] = -std::sin(a);
    r.m[2][1] = std::sin(a), r.m[2][2] = std::cos(a);
    return r;
}
// Turns z towards x, so the minus sign lies below the diagonal, opposite to the other two.
XRotation TurnY(double a)
{
    XRotation r;
    r.m[0][0] = std::cos(a), r.m[0][2] = std::sin(a);
    r.m[2][0] = -std::sin(a), r.m[2][2] = std::cos(a);
    return r;
}
XRotation TurnZ(double a)
{
    XRotation r;
    r.m[0][0] = std::cos(a), r.m[0][1] = -std::sin(a);
    r.m[1][0] = std::sin(a), r.m[1][1] = std::cos(a);
    return r;
}

// Rotations to convert: seeded random ones plus the awkward ones (identity, half turns, gimbal lock).
std::vector<XRotation> SampleRotations()
{
    // At a quarter turn of the middle axis the two outer angles cannot be told apart, and at a
    // half turn the matrix equals its transpose; both are hard cases for reading angles back.
    std::vector<XRotation> out{XRotation(),     TurnX(kPi),
                               TurnY(kPi),      TurnZ(kPi),
                               TurnY(kPi / 2),  TurnX(-kPi / 2) * TurnZ(0.3),
                               TurnZ(kPi / 2) * TurnX(0.7) * TurnY(kPi / 2)};
    platform::Random random(7);
    auto angle = [&random] { return (random.Next() / 32767.0 * 2 - 1) * kPi; };
    for (int n = 0; n < 40; ++n) out.push_back(TurnZ(angle()) * TurnY(angle()) * TurnX(angle()));
    return out;
}

// Three axes times three two-way flags give 24 orders, built by or-ing the flags into the axis
// number.
std::vector<Euler::Order> EveryOrder()
{
    std::vector<Euler::Order> orders;
    for (int axis = 0; axis < 3; ++axis)
        for (int parity : {0, Euler::kOddParity})
            for (int repeated : {0, Euler::kRepeatedAxis})
                for (int frame : {0, Euler::kRotatingFrame}) orders.push_back(axis | parity | repeated | frame);
    return orders;
}

} // namespace

TEST(Euler, EveryOrderGivesBackTheMatrix)
{
    auto rotations = SampleRotations();
    for (Euler::Order order : EveryOrder()) {
        for (size_t n = 0; n < rotations.size(); ++n) {
            Euler angles(order, rotations[n]);
            XRotation back;
            angles.AsRotation(back);
            EXPECT_LT(MaxDifference(back, rotations[n]), 1e-9) << "order " << order << " rotation " << n;
        }
        // And from angles: the matrix of the angles, read back, gives the same matrix.
        Euler chosen(order, 0.4, -0.9, 2.1);
        XRotation first, second;
        chosen.AsRotation(first);
        EXPECT_TRUE(first.isRotationMatrix(1e-12)) << "order " << order;
        Euler(order, first).AsRotation(second);
        EXPECT_LT(MaxDifference(first, second), 1e-9) << "order " << order;
    }
}

TEST(Euler, ReadsTheStoredMatrixTransposed)
{
    // Static x, y, z: the turns a about x, then b about y, then c about z, stored transposed.
    XRotation m = Transposed(TurnZ(0.3) * TurnY(-0.5) * TurnX(1.2));
    // Order 0 is axis 0 with no flag set: x, y, z about fixed axes.
    Euler e(0, m);
    EXPECT_NEAR(e.angle[0], 1.2, 1e-12);
    EXPECT_NEAR(e.angle[1], -0.5, 1e-12);
    EXPECT_NEAR(e.angle[2], 0.3, 1e-12);

    // Turns about moving axes compose the other way round, so the same matrix gives the angles in
    // reverse: 0.3 first and 1.2 last, the middle one unchanged.
    Euler rotating(Euler::kRotatingFrame, m);
    EXPECT_NEAR(rotating.angle[0], 0.3, 1e-12);
    EXPECT_NEAR(rotating.angle[2], 1.2, 1e-12);
}

TEST(XRotation, ProductsAndTransposeTimes)
{
    XRotation a = TurnX(0.4) * TurnZ(1.1);
    XRotation b = TurnY(-0.8);
    XRotation out;
    a.TransposeTimes(b, out);
    EXPECT_LT(MaxDifference(out, Transposed(a) * b), 1e-15);
    // For a rotation the transpose is the inverse, so a with itself gives the identity, provided
    // no entry of a is overwritten while it is still needed.
    a.TransposeTimes(a, a); // the result may land on an operand
    EXPECT_TRUE(a.isAlmostIdentity(1e-12));
    EXPECT_GT(MaxDifference(TurnX(0.4) * TurnZ(1.1), TurnZ(1.1) * TurnX(0.4)), 0.1);

    XRotation sum = b;
    // b + b - b is b again and doubling is exact in binary, so the comparison below needs no
    // tolerance.
    sum += b;
    sum -= b;
    sum *= 2.0;
    b *= 2.0;
    EXPECT_EQ(MaxDifference(sum, b), 0);
}

TEST(XRotation, AlmostIdentityIsStrict)
{
    struct Case {
        int row, col;
        double value;
        bool almost;
    };
    // Binary fractions: the differences are exact.
    for (const Case& c : {Case{0, 1, 0.25, true}, Case{0, 1, 0.5, false}, Case{2, 0, -0.5, false},
                          Case{1, 1, 1.5, false}, Case{1, 1, 0.5, false}, Case{2, 2, 0.625, true}}) {
        XRotation r;
        // Changes one entry of the identity. A gap equal to the tolerance fails, as 0.5 does;
        // 0.625 on the diagonal is 0.375 off and passes.
        r.m[c.row][c.col] = c.value;
        EXPECT_EQ(r.isAlmostIdentity(0.5), c.almost) << c.row << "," << c.col << " = " << c.value;
    }
}

TEST(XRotation, RotationMatrixTest)
{
    EXPECT_TRUE((TurnX(0.3) * TurnY(2)).isRotationMatrix(1e-9));
    XRotation mirror;
    mirror.m[2][2] = -1;
    EXPECT_FALSE(mirror.isRotationMatrix(1e-4)); // orthonormal, but not a turn
    XRotation scaled = TurnZ(0.5);
    scaled *= 1.01;
    EXPECT_FALSE(scaled.isRotationMatrix(1e-4));
}

TEST(XRotation, OrthogonalizeRestoresARotation)
{
    XRotation exact = TurnZ(0.7) * TurnX(-1.3);
    XRotation cleaned = exact;
    cleaned.Orthogonalize(4);
    EXPECT_LT(MaxDifference(cleaned, exact), 1e-14);

    XRotation scaled = exact;
    scaled *= 1.01;
    // With one term or fewer the matrix stays exactly as it was.
    for (int terms : {-3, 0, 1}) {
        XRotation same = scaled;
        same.Orthogonalize(terms);
        EXPECT_EQ(MaxDifference(same, scaled), 0) << terms << " terms";
    }
    // From three terms on, the 1 percent scale is removed to within 0.0001, for odd and even
    // counts.
    for (int terms : {3, 4, 5, 9}) {
        XRotation r = scaled;
        r.Orthogonalize(terms);
        EXPECT_TRUE(r.isRotationMatrix(0.0001)) << terms << " terms";
        EXPECT_LT(MaxDifference(r, exact), 0.0001) << terms << " terms";
    }

    // A drifted matrix (not a multiple of a rotation) comes back as well.
    XRotation drifted = exact;
    // Two entries move by different amounts, so exact is no longer the precise answer and only the
    // rotation property is checked.
    drifted.m[0][1] += 0.01;
    drifted.m[2][0] -= 0.008;
    drifted.Orthogonalize(5);
    EXPECT_TRUE(drifted.isRotationMatrix(0.0001));
}

TEST(AxisRotate, NormalisesAxisAndDropsVanishingTurns)
{
    AxisRotate quarter({0, 0, 2}, kPi / 2);
    EXPECT_DOUBLE_EQ(quarter.axis.z, 1.0);
    EXPECT_EQ(quarter.axis.x, 0);
    XRotation m(quarter);
    EXPECT_NEAR(m.m[0][0], 0, 1e-15);
    // TurnZ has -sin here; the plus sign shows that the axis form is stored transposed.
    EXPECT_NEAR(m.m[0][1], 1, 1e-15);
    EXPECT_NEAR(m.m[0][2], 0, 1e-15);

    struct Case {
        XTVector3<double, double> axis;
        double angle;
    };
    // A nearly zero axis has no usable direction and a tiny angle hardly turns; 0.00005 is below
    // the limit for both. The result is then a turn of 0 about x, whatever axis was given.
    for (const Case& c : {Case{{0, 0, 0}, 1}, Case{{0, 0.00005, 0}, 1}, Case{{0, 3, 0}, 0.00005},
                          Case{{0, 3, 0}, -0.00005}, Case{{0, 3, 0}, 0}}) {
        AxisRotate a(c.axis, c.angle);
        EXPECT_EQ(a.angle, 0);
        EXPECT_EQ(a.axis, (XTVector3<double, double>(1, 0, 0)));
        EXPECT_TRUE(XRotation(a).isAlmostIdentity(1e-300));
    }
}

TEST(AxisRotate, ReadsAxisAndAngleBackFromTheMatrix)
{
    struct Case {
        XTVector3<double, double> axis;
        double angle;
    };
    // At pi the matrix is symmetric, so the axis cannot be read from differences across the
    // diagonal; just below pi and at 1e-6 they are tiny. A turn of -1.2 about z equals 1.2 about
    // -z, so the matrices are compared, not the angles.
    for (const Case& c : {Case{{1, 2, 3}, 0.8}, Case{{0, -1, 0}, 2.5}, Case{{1, 1, 0}, kPi},
                          Case{{-2, 1, 5}, kPi - 1e-7}, Case{{3, -1, 2}, 1e-6}, Case{{0, 0, 1}, -1.2}}) {
        AxisRotate given(c.axis, c.angle);
        XRotation m(given);
        AxisRotate back(m);
        EXPECT_LT(MaxDifference(XRotation(back), m), 1e-9) << c.angle;
        EXPECT_NEAR(std::sqrt(back.axis.Dot(back.axis)), 1.0, 1e-12);
    }
    // Braces keep this from being parsed as a function declaration.
    AxisRotate none{XRotation()};
    EXPECT_EQ(none.angle, 0);
    EXPECT_EQ(none.axis, (XTVector3<double, double>(1, 0, 0)));
}

TEST(BallRotation, IntegerRuleOnTheTables)
{
    struct Case {
        XTVector3<int32_t> in;
        int y, z, x, extra;
        XTVector3<int32_t> out;
    };
    // Table products are shifted right by 8: 181 >> 8 is 0, but -181 >> 8 is -1. The last two
    // cases fix the order: once the y turn has moved z to x, the z turn sends it to -y.
    for (const Case& c : {
             Case{{256, 0, 0}, 64, 0, 0, 0, {0, 0, -256}},  // y: x goes to -z
             Case{{256, 0, 0}, 0, 64, 0, 0, {0, -256, 0}},  // z: x goes to -y
             Case{{0, 256, 0}, 0, 0, 64, 0, {0, 0, -256}},  // x: y goes to -z
             Case{{0, 256, 0}, 0, 0, 32, 32, {0, 0, -256}}, // the extra x turn adds to the first
             Case{{1, 0, 0}, 32, 0, 0, 0, {0, 0, -1}},      // shifts round toward minus infinity
             Case{{256, 0, 0}, 64, 64, 0, 0, {0, 0, -256}}, // y first: nothing left for z to turn
             Case{{0, 0, 256}, 64, 64, 0, 0, {0, -256, 0}},
         }) {
        XTVector3<int32_t> p = c.in;
        XGlomz::sRotatePoint(p, c.y, c.z, c.x, c.extra);
        EXPECT_EQ(p, c.out) << "y " << c.y << " z " << c.z << " x " << c.x << " extra " << c.extra;
    }

    // Angles a whole number of turns away turn alike (and stay inside the tables).
    for (auto [angle, same] : {std::pair{256 + 32, 32}, {-200, 56}, {-256, 0}, {128, -128}, {1000, -24}}) {
        for (int slot = 0; slot < 4; ++slot) {
            int a[4] = {}, b[4] = {};
            a[slot] = angle, b[slot] = same;
            XTVector3<int32_t> p(100, -50, 7), q = p;
            XGlomz::sRotatePoint(p, a[0], a[1], a[2], a[3]);
            XGlomz::sRotatePoint(q, b[0], b[1], b[2], b[3]);
            EXPECT_EQ(p, q) << angle << " in slot " << slot;
        }
    }
}

TEST(BallRotation, IntegerMatrixColumnsAreTurnedUnitVectors)
{
    // An entry of 256 stands for 1.
    EXPECT_EQ(XIntRotation(BallState{}).m[1][1], 256);
    BallState quarterY = Turned(64, 0, 0, 0);
    XIntRotation r(quarterY);
    // Read by columns: x goes to -z, y stays, z goes to x.
    int32_t expected[3][3] = {{0, 0, 256}, {0, 256, 0}, {-256, 0, 0}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) EXPECT_EQ(r.m[row][col], expected[row][col]) << row << "," << col;
}

TEST(BallRotation, ConvertToGivesBackTheBallAngles)
{
    struct Case {
        XRotation m;
        int x, y, z;
    };
    // A half turn is stored as -128, not 128, and the one about z as two half turns that leave z
    // at 0.
    for (const Case& c : {Case{XRotation(), 0, 0, 0}, Case{TurnX(kPi), -128, 0, 0}, Case{TurnY(kPi), 0, -128, 0},
                          Case{TurnZ(kPi), -128, -128, 0}}) { // a half turn about z is x and y half turns
        XPointRot3_16 p;
        // Values placed beforehand show that ConvertTo writes the angles and leaves these two
        // members alone.
        p.x = 11, p.carried = 0xA5;
        c.m.ConvertTo(p);
        EXPECT_EQ(p.rotX, c.x);
        EXPECT_EQ(p.rotY, c.y);
        EXPECT_EQ(p.rotZ, c.z);
        EXPECT_EQ(p.x, 11);
        EXPECT_EQ(p.carried, 0xA5);
    }

    // The stored angles reproduce the ball's own turn, within the tables' rounding.
    auto steps = [](int a, int b) { return std::abs(((a - b) % 256 + 384) % 256 - 128); };
    // z stops at 60, short of the quarter turn of 64, where the y and x turns would merge into one
    // and could not be read back.
    for (int y = -128; y < 128; y += 9)
        for (int z = -60; z <= 60; z += 15)
            for (int x = -128; x < 128; x += 13) {
                BallState state = Turned(y, x, z, 0);
                // The default Euler adds no turn. Table entries are rounded to 1/256, so passing
                // at 1e-6 asks more of this constructor than dividing by 256.
                XRotation m{Euler(), XIntRotation(state)};
                ASSERT_TRUE(m.isRotationMatrix(1e-6));
                XPointRot3_16 p;
                m.ConvertTo(p);
                // The gap is taken around the circle: 126 against -128 differs by 254, which steps
                // turns into 2.
                ASSERT_LE(steps(p.rotX, x), 2) << y << " " << z << " " << x;
                ASSERT_LE(steps(p.rotY, y), 2) << y << " " << z << " " << x;
                ASSERT_LE(steps(p.rotZ, z), 2) << y << " " << z << " " << x;
            }
}

TEST(BallRotation, EulerTurnFollowsTheIntegerMatrix)
{
    Euler turn(0, 0.2, -0.4, 0.9);
    XRotation e;
    turn.AsRotation(e);
    EXPECT_LT(MaxDifference(XRotation(turn, XIntRotation()), e), 1e-15);

    BallState state = Turned(40, -20, 10, 5);
    XRotation combined{turn, XIntRotation(state)};
    EXPECT_TRUE(combined.isRotationMatrix(1e-6));
    XRotation base{Euler(), XIntRotation(state)};
    // The ball's turn stands on the left; swapping the factors would in general give another
    // rotation.
    EXPECT_LT(MaxDifference(combined, base * e), 1e-15);
}
