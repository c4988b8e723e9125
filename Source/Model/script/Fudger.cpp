/*
 * Turns the value a sprite's frames give for one pose parameter into the value to use, one
 * InternalUpdate per frame. The setters store parameters and pick mState; the update switches on
 * that state and passes the result through Clamp. Modes share fields: mTarget serves aiming,
 * swinging and the one-off value, mVelocity serves aiming and decay, and mDriftOffset is also the
 * base of a decay. InitFudgers fills each parameter from a table and calls Reset last.
 */
#include "Model/script/Fudger.h"

#include "Engine/core/XMath.h"
#include "Platform/Trace.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Nearest integer, halves away from zero, kept within 64 bits (and 0 for a NaN).
int64_t RoundWide(double x)
{
    if (std::isnan(x)) return 0;
    constexpr double kBound = 9.0e15;
    if (x > kBound) x = kBound;
    if (x < -kBound) x = -kBound;
    return std::llround(x);
}

int32_t Saturate(int64_t v)
{
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

} // namespace

Fudger::Fudger() = default;

void Fudger::InitFudger(const char*, FudgeMode mode) { mMode = mode; }

double Fudger::AccelerationFor(double rate) const
{
    // The rate is reached in mSteps frames; none counts as one, so the speed stays finite.
    double acceleration = rate / (mSteps > 0 ? mSteps : 1);
    // A rate of 2 over 3 frames would give 0.67 and is raised to 1, so even a zero rate leaves an
    // acceleration that ends the braking sum in DoFudgeModeAim.
    return acceleration < 1.0 ? 1.0 : acceleration;
}

// The steps must be stored before AccelerationFor reads them. A rate of 1000 with 3 steps and 90
// percent gives a speed limit of 10, an acceleration of 3.33 and a damping of 0.9.
void Fudger::SetDefaultAimRate(int rate, int steps, int percent, int extra)
{
    mHasDefaults = true;
    if (steps >= 0) mSteps = steps;
    if (percent >= 0) mDamping = percent * 0.01;
    if (extra >= 0) mBrakeExtra = extra;
    mAimRate = mDefaultAimRate = rate * 0.01;
    mAcceleration = mDefaultAcceleration = AccelerationFor(mAimRate);
    mDefaultDamping = mDamping;
}

void Fudger::SetAimRate(int rate)
{
    mAimRate = rate * 0.01;
    mAcceleration = AccelerationFor(mAimRate);
}

void Fudger::SetAimTarget(int target)
{
    mTarget = ToValue(target);
    mState = kFudgeAim;
}

void Fudger::SetFudgerNow(int value)
{
    mState = kFudgeIdle;
    mTarget = mValue = value;
    mSetNow = true;
}

void Fudger::Suspend()
{
    // A second Suspend would save the suspended state itself, and Resume could then not get back
    // to the earlier mode.
    if (mState == kFudgeSuspended) return;
    mSavedState = mState;
    mState = kFudgeSuspended;
}

void Fudger::Resume()
{
    if (mState == kFudgeSuspended) mState = mSavedState;
}

void Fudger::Reset()
{
    mAcceleration = mDefaultAcceleration;
    mAimRate = mDefaultAimRate;
    mDamping = mDefaultDamping;
    if (mDefaultTarget != kNoDefaultTarget) {
        mTarget = ToValue(mDefaultTarget);
        mState = kFudgeAim;
    } else {
        mState = kFudgeIdle;
    }
}

void Fudger::SetDriftTarget(int offset)
{
    mDriftOffset = offset;
    mState = kFudgeDrift;
}

void Fudger::SetupAlign(int target)
{
    mAlignTarget = target;
    mAlignArmed = true;
}

void Fudger::AlignOverStepsGo(int steps)
{
    if (!mAlignArmed) return;
    // Disarmed even when the steps are refused, so each alignment needs its own SetupAlign.
    mAlignArmed = false;
    if (steps < 1) {
        platform::Trace(platform::kTraceError, "###ERROR: alignment over %d frames refused", steps);
        return;
    }
    mAlignSteps = steps;
    mAlignCount = 0;
    mAlignSum = 0;
    // The correction carries the value to the target.
    double difference = mMode == kFudgeAngle ? MinDiffAngle(mValue, mAlignTarget) : double(mAlignTarget) - mValue;
    mAlignStep = difference / steps;
    mState = kFudgeAlign;
}

void Fudger::DecayToTarget(int, int amount, int step)
{
    mVelocity = amount;
    mDecayStep = step;
    mState = kFudgeDecay;
}

// Both swing states run the same step. A repeated call in the same state keeps the speed and makes
// the old target the anchor, which the update sees as a push; entering from another state starts
// at rest.
void Fudger::SetSwingTarget(int target, bool held, int length, double damping)
{
    FudgeState state = held ? kFudgeSwingHeld : kFudgeSwing;
    mSwingAnchor = mTarget;
    mTarget = target;
    mSwingLength = length < 5 ? 5 : length;
    // The comparison is written so that a NaN also becomes 0.001.
    mSwingDamping = damping >= 0.001 ? damping : 0.001;
    if (mState != state) {
        mSwingSpeed = 0;
        mSwingAnchor = target;
    }
    mState = state;
}

int32_t Fudger::ToValue(int64_t v) const
{
    // The remainder is taken in 64 bits first, so the cast to int cannot overflow.
    if (mMode == kFudgeAngle || mMode == kFudgeAnglePlain) return NormalizeAngleFunc(static_cast<int>(v % 256));
    return Saturate(v);
}

int32_t Fudger::Clamp(int32_t v) const
{
    if (v < mLowerLim) return mLowerLim;
    if (v > mUpperLim) return mUpperLim;
    return v;
}

int Fudger::InternalUpdate(int v)
{
    mPreviousValue = mValue;
    if (mSetNow) {
        mSetNow = false;
        mValue = mTarget;
    } else {
        switch (mState) {
        case kFudgeIdle:
        case kFudgeSuspended:
            mValue = v;
            break;
        case kFudgeAim:
            DoFudgeModeAim(v);
            break;
        case kFudgeDrift:
            mValue = ToValue(int64_t(v) + mDriftOffset);
            break;
        case kFudgeAlign: {
            double sum = mAlignSum + mAlignStep;
            // Subtracting whole parts of the running sum loses no fractions: a step of 2.5 adds 2,
            // 3, 2 and 3, which is 10 after four frames.
            mValue = ToValue(int64_t(v) + int64_t(std::trunc(sum)) - int64_t(std::trunc(mAlignSum)));
            mAlignSum = sum;
            if (++mAlignCount >= mAlignSteps) mState = kFudgeIdle;
            break;
        }
        case kFudgeDecay: {
            // Only the moved value is folded: the offset is added on top of it.
            mValue = Saturate(int64_t(mDriftOffset) + ToValue(RoundWide(v + mVelocity)));
            bool wasAbove = mVelocity > 0;
            // An amount of 10 with step 4 adds 10, 6 and 2, then turns to -2 and ends. A positive
            // amount that reaches 0 ends there; a negative one takes one more frame, adding 0.
            mVelocity += mVelocity <= 0 ? mDecayStep : -mDecayStep;
            if ((mVelocity > 0) != wasAbove) mState = kFudgeIdle;
            break;
        }
        case kFudgeSwing:
        case kFudgeSwingHeld:
            DoFudgeModeSwing(v);
            break;
        }
    }
    mValue = Clamp(mValue);
    return mValue;
}

void Fudger::DoFudgeModeAim(int v)
{
    if (mAimDisabled) {
        mValue = v;
        return;
    }
    double difference = mMode == kFudgeAngle ? MinDiffAngle(v, mTarget) : double(mTarget) - v;
    // Where the target lies seen from v: for a short-way angle, on v's side of the circle.
    double target = v + difference;

    double braking = 0;
    if (mVelocity != 0) {
        double term = mVelocity;
        // Sums the way still covered while slowing to a stop: velocity 10 and acceleration 3 give
        // 10 + 7 + 4 + 1 = 22. The cap ends the loop if the acceleration is 0, as before any rate
        // is set.
        for (int i = 0; i < 10000 && (mVelocity > 0 ? term > 0 : term < 0); ++i) {
            braking += term;
            term += mVelocity > 0 ? -mAcceleration : mAcceleration;
        }
        braking /= mBrakeExtra + 1;
    }

    // Lands exactly on the target once the speed and the remaining miss are both within one
    // acceleration step; without this the value could keep passing back and forth over it.
    if (mVelocity >= -mAcceleration && mVelocity <= mAcceleration && target >= v + mVelocity - mAcceleration &&
        target <= v + mVelocity + mAcceleration) {
        mValue = mTarget;
        mVelocity = 0;
    } else {
        // Slows down if braking from here would reach or pass the target, else speeds up toward
        // it. With limit 10, acceleration 3.33, damping 0.9, v 0 and target 100, the value becomes
        // 3 and a speed of 3.0 remains.
        if ((v <= target && v + braking >= target) || (v > target && v + braking <= target))
            mVelocity += mVelocity <= 0 ? mAcceleration : -mAcceleration;
        else
            mVelocity += difference >= 1 ? mAcceleration : -mAcceleration;
        if (mVelocity > mAimRate) mVelocity = mAimRate;
        else if (mVelocity < -mAimRate) mVelocity = -mAimRate;
        mValue = ToValue(RoundWide(v + mVelocity));
    }

    mVelocity *= mDamping;
    mValue = ToValue(mValue);
    // Running into a limit drops the speed, so none is left pushing against it.
    if (mValue < mLowerLim || mValue > mUpperLim) {
        mValue = Clamp(mValue);
        mVelocity = 0;
    }
}

void Fudger::DoFudgeModeSwing(int v)
{
    constexpr double kTurn = 2 * std::numbers::pi;
    double angle = v * kTurn / 256;
    double length = mSwingLength;
    // A moved anchor pushes the pendulum.
    if (mTarget != mSwingAnchor)
        angle = std::atan2(std::sin(angle) * length + (double(mTarget) - mSwingAnchor), std::cos(angle) * length);
    // One pendulum step, pulled toward angle 0 and weaker for a longer length. At v 64 with speed
    // 0 and length 147 the acceleration is -0.068, and the result is 63.
    double acceleration = -std::sin(angle) * 10 / length - mSwingDamping * mSwingSpeed;
    double next = angle + mSwingSpeed + acceleration * 0.5;
    mSwingSpeed += acceleration;
    mValue = ToValue(RoundWide(next * 256 / kTurn));
}

namespace {

constexpr int kLo = Fudger::kNoLowerLimit;
constexpr int kHi = Fudger::kNoUpperLimit;
constexpr int kNone = Fudger::kNoDefaultTarget;

// Most parameters aim plainly at 0 with the common rate.
constexpr FudgerSetup Plain(const char* name) { return {name, kFudgePlain, 1000, 3, 90, kLo, kHi, 0, false}; }
constexpr FudgerSetup Angle(const char* name, FudgeMode mode, int limit)
{
    return {name, mode, 1000, 3, 90, limit ? -limit : kLo, limit ? limit : kHi, 0, false};
}
constexpr FudgerSetup Unused(const char* name) { return {name, kFudgePlain, 0, 0, 0, kLo, kHi, kNone, false}; }

// Rows match EFudger by position alone; leaving one out shifts those after it and still compiles,
// with a zeroed last row.
const FudgerSetup kSetups[kNumFudgers] = {
    {"rotation", kFudgeAngle, 1000, 3, 90, kLo, kHi, kNone, true},
    Angle("roll", kFudgeAngle, 70),
    Angle("tilt", kFudgeAngle, 70),
    Angle("head rotation", kFudgeAnglePlain, 80),
    Angle("head tilt", kFudgeAngle, 75),
    Angle("head cock", kFudgeAngle, 70),
    {"rEyelid height", kFudgePlain, 5000, 3, 90, kLo, kHi, 30, false},
    {"lEyelid height", kFudgePlain, 5000, 3, 90, kLo, kHi, 30, false},
    Plain("rEyelid tilt"),
    Plain("lEyelid tilt"),
    {"eyeTargetX", kFudgePlain, 1000, 1, 90, kLo, kHi, 0, false},
    {"eyeTargetY", kFudgePlain, 1000, 1, 90, kLo, kHi, 0, false},
    Unused("XTrans"),
    Unused("YTrans"),
    Plain("sizeDiff14"),
    Plain("sizeDiff15"),
    Plain("sizeDiff16"),
    Plain("sizeDiff17"),
    Plain("sizeDiff18"),
    Plain("sizeDiff19"),
    Plain("sizeDiff20"),
    Unused(nullptr),
    Unused(nullptr),
    Unused(nullptr),
    Unused(nullptr),
    Unused(nullptr),
    Unused(nullptr),
    Unused(nullptr),
    Unused(nullptr),
    Unused(nullptr),
    Plain("Body Extend"),
    Plain("Front Leg Extend"),
    Plain("hind Leg Extend"),
    Plain("Face Extend"),
    Plain("Head Enlarge"),
    Plain("Head Enlarge Balance"),
    Plain("Ear Extend"),
    Plain("Foot Enlarge"),
    Plain("Foot Enlarge Balance"),
    Angle("PreRotation", kFudgeAngle, 0),
    Angle("PreRoll", kFudgeAngle, 0),
    Angle("PreTilt", kFudgeAngle, 0),
    Plain("addGlomz42"),
    Plain("addGlomz43"),
    Plain("addGlomz44"),
    Plain("addGlomz45"),
    Plain("addGlomz46"),
    Plain("addGlomz47"),
    Plain("addGlomz48"),
    Plain("addGlomz49"),
    Plain("addGlomz50"),
    Plain("addGlomz51"),
    Plain("addGlomz52"),
    Plain("addGlomz53"),
    Plain("addGlomz54"),
    Plain("addGlomz55"),
    Plain("addGlomz56"),
    Plain("addGlomz57"),
    Unused("Morph"),
};

} // namespace

const FudgerSetup& GetFudgerSetup(int index)
{
    if (index < 0 || index >= kNumFudgers) {
        platform::Trace(platform::kTraceError, "###ERROR: no pose parameter %d", index);
        // This slot is set up as unused, and using it keeps the returned reference valid for any
        // index.
        index = kFudgerMorph;
    }
    return kSetups[index];
}

void InitFudgers(Fudger (&fudgers)[kNumFudgers])
{
    for (int i = 0; i < kNumFudgers; ++i) {
        const FudgerSetup& s = kSetups[i];
        Fudger& f = fudgers[i];
        // A fresh object drops the state, speed and limits of an earlier use. Reset must come
        // last, since it reads the default rates and target and folds the target by the mode.
        f = Fudger();
        f.InitFudger(s.name, s.mode);
        if (s.rate != 0) f.SetDefaultAimRate(s.rate, s.steps, s.percent, 0);
        f.SetLowerLim(s.lower);
        f.SetUpperLim(s.upper);
        f.SetDefaultTarget(s.defaultTarget);
        f.SetAimDisabled(s.aimDisabled);
        f.Reset();
    }
}
