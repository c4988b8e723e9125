// Drives one integer pose parameter of an animated sprite on top of what its frames give: passes the value
// through, aims it at a target, drifts, aligns, decays or swings it, and keeps it within limits.
#pragma once
#include <cstdint>

enum FudgeMode : int32_t {
    kFudgePlain = 0,      // a plain value
    kFudgeAngle = 1,      // 256ths of a turn; differences go the short way round
    kFudgeAnglePlain = 2, // 256ths of a turn; differences taken plainly
};

enum FudgeState : int32_t {
    kFudgeIdle = 0,
    kFudgeSuspended = 1,
    kFudgeAim = 2,
    kFudgeDrift = 3,
    kFudgeAlign = 4,
    kFudgeDecay = 5,
    kFudgeSwing = 6,
    kFudgeSwingHeld = 7,
};

class Fudger {
public:
    static constexpr int32_t kNoDefaultTarget = 2147483647;
    static constexpr int32_t kNoLowerLimit = -2147483647 - 1;
    static constexpr int32_t kNoUpperLimit = 2147483646;

    Fudger();

    // The name only helps the reader of the set-up; it is not kept.
    void InitFudger(const char* name, FudgeMode mode);

    // rate and percent in hundredths; a steps, percent or extra below 0 keeps the old one.
    void SetDefaultAimRate(int rate, int steps, int percent, int extra);
    // Changes the speed limit only; the defaults stay.
    void SetAimRate(int rate);
    void SetAimTarget(int target);
    // The next update returns value once.
    void SetFudgerNow(int value);
    void SetDefaultTarget(int target) { mDefaultTarget = target; }
    void SetLowerLim(int value) { mLowerLim = value; }
    void SetUpperLim(int value) { mUpperLim = value; }
    void SetAimDisabled(bool disabled) { mAimDisabled = disabled; }
    void StopFudging() { mState = kFudgeIdle; }

    void Suspend();
    void Resume();
    // Back to the default rates, aiming at the default target when there is one.
    void Reset();

    void SetDriftTarget(int offset);
    // Arms an alignment that AlignOverStepsGo spreads over a number of frames.
    void SetupAlign(int target);
    void AlignOverStepsGo(int steps);
    // Adds amount, shrinking by step each frame, until its sign changes; the base is the drift offset.
    void DecayToTarget(int unusedTarget, int amount, int step);
    void SetSwingTarget(int target, bool held, int length, double damping);

    // One frame: v is what the frames give; returns the value to use.
    int InternalUpdate(int v);

    FudgeMode GetMode() const { return mMode; }
    FudgeState GetState() const { return mState; }
    bool GetSetNow() const { return mSetNow; }
    int GetValue() const { return mValue; }
    int GetPreviousValue() const { return mPreviousValue; }
    int GetTarget() const { return mTarget; }
    int GetDefaultTarget() const { return mDefaultTarget; }
    int GetLowerLim() const { return mLowerLim; }
    int GetUpperLim() const { return mUpperLim; }
    bool GetAimDisabled() const { return mAimDisabled; }
    double GetVelocity() const { return mVelocity; }
    double GetAcceleration() const { return mAcceleration; }
    double GetAimRate() const { return mAimRate; }
    double GetDamping() const { return mDamping; }
    int GetSwingLength() const { return mSwingLength; }
    double GetSwingDamping() const { return mSwingDamping; }

private:
    void DoFudgeModeAim(int v);
    void DoFudgeModeSwing(int v);
    // Folds angles into -128..128; plain values saturate to 32 bits.
    int32_t ToValue(int64_t v) const;
    int32_t Clamp(int32_t v) const;
    double AccelerationFor(double rate) const;

    FudgeMode mMode = kFudgePlain;
    bool mSetNow = false;
    FudgeState mState = kFudgeIdle;
    FudgeState mSavedState = kFudgeIdle;
    int32_t mTarget = 0;
    int32_t mLowerLim = kNoLowerLimit;
    int32_t mUpperLim = kNoUpperLimit;
    int32_t mPreviousValue = 0;
    int32_t mValue = 0;
    double mVelocity = 0; // the decay amount in decay mode
    int32_t mDefaultTarget = kNoDefaultTarget;
    bool mAimDisabled = false;
    double mAcceleration = 0;
    double mDefaultAcceleration = 0;
    double mAimRate = 0;
    double mDefaultAimRate = 0;
    double mDamping = 0;
    double mDefaultDamping = 0;
    int32_t mSteps = 0;
    int32_t mBrakeExtra = 0;
    bool mHasDefaults = false;
    int32_t mDriftOffset = 0;
    int32_t mAlignTarget = 0;
    bool mAlignArmed = false;
    int32_t mAlignSteps = 0;
    int32_t mAlignCount = 0;
    double mAlignSum = 0;
    double mAlignStep = 0;
    int32_t mDecayStep = 0;
    int32_t mSwingAnchor = 0;
    double mSwingSpeed = 0;
    int32_t mSwingLength = 147;
    double mSwingDamping = 0.2;
};

// The pose parameters of an animated sprite, by index.
enum EFudger : int32_t {
    kFudgerRotation = 0,
    kFudgerRoll = 1,
    kFudgerTilt = 2,
    kFudgerHeadRotation = 3,
    kFudgerHeadTilt = 4,
    kFudgerHeadCock = 5,
    kFudgerREyelidHeight = 6,
    kFudgerLEyelidHeight = 7,
    kFudgerREyelidTilt = 8,
    kFudgerLEyelidTilt = 9,
    kFudgerEyeTargetX = 10,
    kFudgerEyeTargetY = 11,
    kFudgerXTrans = 12,
    kFudgerYTrans = 13,
    kFudgerSizeDiffFirst = 14, // 14 to 20
    kFudgerBodyExtend = 30,
    kFudgerFrontLegExtend = 31,
    kFudgerHindLegExtend = 32,
    kFudgerFaceExtend = 33,
    kFudgerHeadEnlarge = 34,
    kFudgerHeadEnlargeBalance = 35,
    kFudgerEarExtend = 36,
    kFudgerFootEnlarge = 37,
    kFudgerFootEnlargeBalance = 38,
    kFudgerPreRotation = 39,
    kFudgerPreRoll = 40,
    kFudgerPreTilt = 41,
    kFudgerAddGlomzFirst = 42, // 42 to 57; 43 to 57 drive added balls 1 to 15
    kFudgerMorph = 58,
    kNumFudgers = 59,
};

// How a sprite sets up each pose parameter.
struct FudgerSetup {
    const char* name; // null where the slot is unused
    FudgeMode mode;
    int rate, steps, percent; // rate 0: no default aim rate
    int lower, upper;
    int defaultTarget;
    bool aimDisabled;
};

const FudgerSetup& GetFudgerSetup(int index);
// Sets up all the pose parameters of a sprite from their setups and resets them.
void InitFudgers(Fudger (&fudgers)[kNumFudgers]);
