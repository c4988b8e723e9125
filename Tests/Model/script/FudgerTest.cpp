#include "Model/script/Fudger.h"

#include "Platform/Trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// Runs frames updates; with feedBack each result is the next frame's value (as a sprite stores it back),
// otherwise every frame gives start again.
std::vector<int> Frames(Fudger& f, int start, int frames, bool feedBack = true)
{
    std::vector<int> out;
    int v = start;
    for (int i = 0; i < frames; ++i) {
        int r = f.InternalUpdate(v);
        out.push_back(r);
        if (feedBack) v = r;
    }
    return out;
}

Fudger Common(FudgeMode mode)
{
    Fudger f;
    f.InitFudger("test", mode);
    f.SetDefaultAimRate(1000, 3, 90, 0);
    return f;
}

} // namespace

TEST(FudgerTest, SteppingOfEachState)
{
    struct Case {
        const char* what;
        FudgeMode mode;
        std::function<void(Fudger&)> setUp;
        int start;
        bool feedBack;
        std::vector<int> values;
    };
    const Case cases[] = {
        // Accelerates by 3.33 to the limit of 10 (9 after damping), brakes and lands on the target.
        {"aim 0 to 100", kFudgePlain, [](Fudger& f) { f.SetAimTarget(100); }, 0, true,
         {3, 9, 18, 28, 38, 48, 58, 68, 78, 88, 94, 96, 100, 100}},
        {"aim 100 to 0", kFudgePlain, [](Fudger& f) { f.SetAimTarget(0); }, 100, true,
         {97, 91, 82, 72, 62, 52, 42, 32, 22, 12, 6, 4, 0, 0}},
        {"aim within reach", kFudgePlain, [](Fudger& f) { f.SetAimTarget(3); }, 0, true, {3, 3}},
        // The short way round: up through 128 and on from -128.
        {"arc through 128", kFudgeAngle, [](Fudger& f) { f.SetAimTarget(-120); }, 120, true, {123, -127, -125, -120, -120}},
        {"arc next to 128", kFudgeAngle, [](Fudger& f) { f.SetAimTarget(128); }, -127, true, {128, 128}},
        {"drift", kFudgePlain, [](Fudger& f) { f.SetDriftTarget(5); }, 10, false, {15, 15, 15}},
        {"idle passes through", kFudgePlain, [](Fudger&) {}, 42, false, {42, 42}},
        {"set now, once", kFudgePlain, [](Fudger& f) { f.SetFudgerNow(7); }, 42, false, {7, 42}},
        {"suspended passes through", kFudgePlain, [](Fudger& f) { f.SetAimTarget(100); f.Suspend(); }, 5, true, {5, 5}},
        {"resumed aims again", kFudgePlain,
         [](Fudger& f) {
             f.SetAimTarget(100);
             f.Suspend();
             f.Suspend();
             f.Resume();
         },
         0, true, {3, 9}},
        // Whole parts of the running sums 2.5, 5, 7.5, 10.
        {"align over 4", kFudgePlain, [](Fudger& f) { f.SetupAlign(30); f.AlignOverStepsGo(4); }, 20, false, {22, 23, 22, 23, 20}},
        {"align unarmed does nothing", kFudgePlain, [](Fudger& f) { f.AlignOverStepsGo(4); }, 20, false, {20}},
        {"decay 10 by 2", kFudgePlain, [](Fudger& f) { f.DecayToTarget(500, 10, 2); }, 0, false, {10, 8, 6, 4, 2, 0, 0}},
        // The throw's fall: base 20, an upward speed of 7 running out by 6 a frame.
        {"decay on a base", kFudgePlain, [](Fudger& f) { f.SetDriftTarget(20); f.DecayToTarget(0, -7, 6); }, 0, false,
         {13, 19, 0, 0}},
        // Let go at an eighth of a turn, the pendulum swings through the bottom and comes to rest.
        {"swing", kFudgePlain, [](Fudger& f) { f.SetSwingTarget(0, false, 147, 0.2); }, 32, true,
         {31, 28, 24, 19, 14, 9, 4, 0, -4, -7, -9, -10, -10, -9, -8, -7, -5, -3, -1, 0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        Fudger f = Common(c.mode);
        // The start is also the last result, which an alignment measures from.
        f.SetFudgerNow(c.start);
        f.InternalUpdate(c.start);
        c.setUp(f);
        EXPECT_EQ(Frames(f, c.start, int(c.values.size()), c.feedBack), c.values) << c.what;
    }
}

TEST(FudgerTest, AimLandsAndStays)
{
    Fudger f = Common(kFudgePlain);
    EXPECT_NEAR(f.GetAcceleration(), 10.0 / 3, 1e-9);
    EXPECT_DOUBLE_EQ(f.GetAimRate(), 10.0);
    f.SetAimTarget(100);
    std::vector<int> values = Frames(f, 0, 40);
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_GE(values[i], values[i - 1]);
    EXPECT_EQ(values.back(), 100);
    EXPECT_EQ(f.GetVelocity(), 0);
    EXPECT_EQ(f.GetState(), kFudgeAim);
}

TEST(FudgerTest, AngleModesChooseTheirWayRound)
{
    // The short-way angle never leaves the arc through 128; the plain angle goes back through 0.
    Fudger shortWay = Common(kFudgeAngle);
    shortWay.SetAimTarget(-120);
    for (int v : Frames(shortWay, 120, 30))
        EXPECT_TRUE(v >= 120 || v <= -120) << v;
    EXPECT_EQ(shortWay.GetValue(), -120);

    Fudger plain = Common(kFudgeAnglePlain);
    plain.SetAimTarget(-120);
    std::vector<int> values = Frames(plain, 120, 40);
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_LE(values[i], values[i - 1]);
    EXPECT_EQ(values.back(), -120);

    // Targets and results are folded into -128..128.
    Fudger folded = Common(kFudgeAngle);
    folded.SetAimTarget(300);
    EXPECT_EQ(folded.GetTarget(), 44);
    folded.SetDriftTarget(100);
    EXPECT_EQ(folded.InternalUpdate(100), -56);
}

TEST(FudgerTest, TableSetsUpThePoseParameters)
{
    Fudger f[kNumFudgers];
    InitFudgers(f);
    EXPECT_STREQ(GetFudgerSetup(kFudgerRotation).name, "rotation");
    EXPECT_STREQ(GetFudgerSetup(kFudgerREyelidHeight).name, "rEyelid height");
    EXPECT_STREQ(GetFudgerSetup(17).name, "sizeDiff17");
    EXPECT_EQ(GetFudgerSetup(25).name, nullptr);
    EXPECT_STREQ(GetFudgerSetup(kFudgerHindLegExtend).name, "hind Leg Extend");
    EXPECT_STREQ(GetFudgerSetup(kFudgerPreTilt).name, "PreTilt");
    EXPECT_STREQ(GetFudgerSetup(57).name, "addGlomz57");
    EXPECT_STREQ(GetFudgerSetup(kFudgerMorph).name, "Morph");

    // Without a default target: idle. With one: aiming at it.
    for (int i = 0; i < kNumFudgers; ++i) {
        bool none = i == kFudgerRotation || i == kFudgerXTrans || i == kFudgerYTrans || (i >= 21 && i <= 29) ||
                    i == kFudgerMorph;
        EXPECT_EQ(f[i].GetState(), none ? kFudgeIdle : kFudgeAim) << i;
        if (!none) {
            EXPECT_EQ(f[i].GetTarget(), i == 6 || i == 7 ? 30 : 0) << i;
        }
    }
    EXPECT_TRUE(f[kFudgerRotation].GetAimDisabled());
    EXPECT_EQ(f[kFudgerHeadRotation].GetMode(), kFudgeAnglePlain);
    EXPECT_EQ(f[kFudgerPreRoll].GetMode(), kFudgeAngle);
    EXPECT_EQ(f[kFudgerEyeTargetX].GetMode(), kFudgePlain);
    EXPECT_DOUBLE_EQ(f[kFudgerEyeTargetX].GetAcceleration(), 10.0);
    EXPECT_DOUBLE_EQ(f[kFudgerLEyelidHeight].GetAimRate(), 50.0);
    EXPECT_EQ(f[kFudgerXTrans].GetAcceleration(), 0);

    // The rotation passes its value through even when told to aim, until its aim is enabled.
    f[kFudgerRotation].SetAimTarget(50);
    EXPECT_EQ(f[kFudgerRotation].InternalUpdate(10), 10);
    f[kFudgerRotation].SetAimDisabled(false);
    EXPECT_EQ(f[kFudgerRotation].InternalUpdate(10), 13);
}

TEST(FudgerTest, ClampsAtTheTableLimits)
{
    Fudger f[kNumFudgers];
    InitFudgers(f);
    struct Case {
        int index, target, lower, upper;
    };
    const Case cases[] = {{kFudgerRoll, 100, -70, 70},       {kFudgerTilt, -100, -70, 70},
                          {kFudgerHeadRotation, 110, -80, 80}, {kFudgerHeadTilt, -110, -75, 75},
                          {kFudgerHeadCock, 90, -70, 70}};
    for (const Case& c : cases) {
        Fudger& d = f[c.index];
        EXPECT_EQ(d.GetLowerLim(), c.lower);
        EXPECT_EQ(d.GetUpperLim(), c.upper);
        d.SetAimTarget(c.target);
        int limit = c.target > 0 ? c.upper : c.lower;
        int v = 0;
        for (int i = 0; i < 30; ++i) {
            v = d.InternalUpdate(v);
            ASSERT_GE(v, c.lower);
            ASSERT_LE(v, c.upper);
        }
        EXPECT_EQ(v, limit) << c.index;
        // Held at the limit it has no speed left to carry it on: turned back, it starts from rest.
        EXPECT_EQ(d.GetVelocity(), 0) << c.index;
        d.SetAimTarget(0);
        EXPECT_EQ(d.InternalUpdate(v), limit > 0 ? limit - 3 : limit + 3) << c.index;
    }

    // Every state is clamped, not only aiming.
    Fudger& roll = f[kFudgerRoll];
    roll.SetFudgerNow(100);
    EXPECT_EQ(roll.InternalUpdate(0), 70);
    roll.SetDriftTarget(-90);
    EXPECT_EQ(roll.InternalUpdate(0), -70);
    EXPECT_EQ(roll.InternalUpdate(100), 10);
}

TEST(FudgerTest, AlignCarriesTheValueToTheTarget)
{
    // From the last result 20 to 30 plain; from 120 to -120 the short way (16 steps up, through 128).
    Fudger plain = Common(kFudgePlain);
    plain.SetFudgerNow(20);
    plain.InternalUpdate(0);
    plain.SetupAlign(30);
    plain.AlignOverStepsGo(4);
    EXPECT_EQ(Frames(plain, 20, 5), (std::vector<int>{22, 25, 27, 30, 30}));
    EXPECT_EQ(plain.GetState(), kFudgeIdle);

    Fudger angle = Common(kFudgeAngle);
    angle.SetFudgerNow(120);
    angle.InternalUpdate(0);
    angle.SetupAlign(-120);
    angle.AlignOverStepsGo(4);
    EXPECT_EQ(Frames(angle, 120, 5), (std::vector<int>{124, 128, -124, -120, -120}));

    // No frames to spread it over: refused, and the armed alignment is spent.
    platform::SetTraceSink([](unsigned, const char*) {}, platform::kTraceError);
    Fudger none = Common(kFudgePlain);
    none.SetupAlign(30);
    none.AlignOverStepsGo(0);
    platform::SetTraceSink({});
    EXPECT_EQ(none.GetState(), kFudgeIdle);
    none.AlignOverStepsGo(2);
    EXPECT_EQ(none.GetState(), kFudgeIdle);
}

TEST(FudgerTest, ResetAndDefaults)
{
    Fudger f = Common(kFudgePlain);
    f.SetAimRate(300);
    EXPECT_DOUBLE_EQ(f.GetAimRate(), 3.0);
    EXPECT_DOUBLE_EQ(f.GetAcceleration(), 1.0); // 3 / 3 frames, raised to 1
    f.Reset();
    EXPECT_DOUBLE_EQ(f.GetAimRate(), 10.0);
    EXPECT_NEAR(f.GetAcceleration(), 10.0 / 3, 1e-9);
    EXPECT_EQ(f.GetState(), kFudgeIdle);
    f.SetDefaultTarget(-5);
    f.Reset();
    EXPECT_EQ(f.GetState(), kFudgeAim);
    EXPECT_EQ(f.GetTarget(), -5);

    // Negative steps, percent and extra keep the old ones.
    f.SetDefaultAimRate(600, -1, -1, -1);
    EXPECT_DOUBLE_EQ(f.GetAcceleration(), 2.0);
    EXPECT_DOUBLE_EQ(f.GetDamping(), 0.9);

    // No steps at all: the rate is reached in one frame, and nothing becomes infinite or undefined.
    Fudger g;
    g.SetAimRate(0);
    EXPECT_DOUBLE_EQ(g.GetAcceleration(), 1.0);
    g.SetDefaultAimRate(500, 0, 100, 0);
    EXPECT_DOUBLE_EQ(g.GetAcceleration(), 5.0);
    g.SetAimTarget(12);
    EXPECT_EQ(Frames(g, 0, 4), (std::vector<int>{5, 12, 12, 12}));
}

TEST(FudgerTest, SwingSettings)
{
    Fudger f;
    f.InitFudger("roll", kFudgeAngle);
    EXPECT_EQ(f.GetSwingLength(), 147);
    EXPECT_DOUBLE_EQ(f.GetSwingDamping(), 0.2);
    f.SetSwingTarget(0, true, 2, 0.0);
    EXPECT_EQ(f.GetState(), kFudgeSwingHeld);
    EXPECT_EQ(f.GetSwingLength(), 5);
    EXPECT_DOUBLE_EQ(f.GetSwingDamping(), 0.001);
    EXPECT_EQ(f.InternalUpdate(0), 0); // hanging straight down stays

    // Moving the target pushes a hanging pendulum the way it moved.
    f.SetSwingTarget(-40, true, 147, 0.2);
    f.InternalUpdate(0);
    f.SetSwingTarget(-80, true, 147, 0.2);
    EXPECT_LT(f.InternalUpdate(0), 0);
}
