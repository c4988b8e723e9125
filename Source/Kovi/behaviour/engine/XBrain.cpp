/*
 * Computes a drive's value from the clock and the stored rates. For a sine drive SetVal and Update
 * are inverses: SetVal solves the wave for the phase that gives the wanted value, and Update adds
 * that phase to the clock. The type, periodicity and weight must therefore be in place before
 * SetVal, or the phase is not moved.
 */
#include "Kovi/behaviour/engine/XBrain.h"

#include "Engine/core/StreamReader.h"
#include "Platform/Clock.h"

#include <algorithm>
#include <cmath>
#include <numbers>

int64_t XBrain::CurrentTick() { return int64_t(platform::MillisecondCount() / kTickMilliseconds); }

void XBrain::InitBrain(BrainType type, int number)
{
    mType = type;
    mNumber = number;
}

void XBrain::SetVal(int value)
{
    value = std::clamp(value, 0, 100);
    // A wave without a period or a sine without a weight has no phase to move: it keeps its value.
    if (mType == eBrainSine && mPeriodicity > 0 && mPeriodicityWeight != 0) {
        // Inverts the formula in Update. With weight 50 the exponent is 1, so value 50 gives
        // asin(0) = 0 and value 0 gives -pi/2, which becomes three quarters of a period.
        double x = std::asin(std::clamp(2 * std::pow(value * 0.01, mPeriodicityWeight * 0.02) - 1, -1.0, 1.0));
        if (x < 0) x += 2 * std::numbers::pi;
        const int64_t p = std::llround(x * (int64_t(mPeriodicity) * kTicksPerUnit) / (2 * std::numbers::pi));
        mPhaseOffset = p - CurrentTick();
    }
    mValue = value;
}

void XBrain::SetCenterVal(int value) { mCenterValue = std::clamp(value, 0, 100); }

void XBrain::Update()
{
    const int old = mValue;
    const int64_t now = CurrentTick();
    const int64_t period = int64_t(mPeriodicity) * kTicksPerUnit;
    switch (mType) {
    case eBrainDrifting:
        if (mNextStepTick < now) {
            if (mValue < mCenterValue) ++mValue;
            else if (mValue > mCenterValue) --mValue;
            // At rate 0 the strict test above still limits the drift to one step per tick.
            mNextStepTick = now + int64_t(mCenteringRate) * kTicksPerUnit;
        }
        break;
    case eBrainSine:
        if (period > 0 && mPeriodicityWeight != 0) {
            const int64_t t = now + mPhaseOffset;
            const double s = std::sin(2 * std::numbers::pi * double(t % period) / double(period));
            const double v = 100 * std::pow((s + 1) * 0.5, 50.0 / mPeriodicityWeight);
            mValue = std::clamp(int(std::lround(v)), 0, 100);
        }
        break;
    case eBrainSquare:
        if (period > 0) {
            int64_t r = (now + mPhaseOffset) % period;
            // The remainder keeps the sign of a negative sum; without this a negative one would
            // always count as high.
            if (r < 0) r += period;
            // The weight is the high share in percent: periodicity 10 is 600 ticks, so weight 25
            // gives 100 for the first 150.
            mValue = r < int64_t(mPeriodicityWeight * period * 0.01) ? 100 : 0;
        }
        break;
    default: break;
    }
    if (mValue != old) mPreviousValue = old;
}

void XBrain::StreamOut(std::ostream& out) const { StreamWriter(out).I32(mValue); }

// A stored value outside 0..100 is held to it, as every other way of setting it is; the wave keeps its phase.
void XBrain::StreamIn(std::istream& in) { mValue = std::clamp(StreamReader(in).I32(), int32_t(0), int32_t(100)); }
