// One drive value of a character (a pet's biorhythm, the mouse's moods), kept within 0 to 100: it stays where it
// is put, drifts one step at a time towards a centre, follows a sine wave or switches as a square wave on the
// drive clock. Only the value is saved; the type, rates and phase come from the owner's set-up each time.
#pragma once
#include <cstdint>
#include <iosfwd>

// 0 and 1 keep their value (owners tell them apart), 2 drifts, 3 follows a sine, 4 a square wave.
enum BrainType : int32_t {
    eBrainConstant = 0, eBrainFixed = 1, eBrainDrifting = 2, eBrainSine = 3, eBrainSquare = 4
};

class XBrain {
public:
    // Ticks of the drive clock a periodicity or centering-rate unit lasts.
    static constexpr int kTicksPerUnit = 60;
    // Milliseconds of one tick.
    static constexpr int kTickMilliseconds = 17;

    virtual ~XBrain() = default;

    // Stores the type and the drive number; the owner sets the rates next.
    virtual void InitBrain(BrainType type, int number);
    // Moves the drive on by the clock; the owner calls it once per tick of its own update.
    virtual void Update();
    virtual int GetVal() const { return mValue; }
    // Held to 0..100; a sine drive moves its phase so that the wave passes through the value now.
    virtual void SetVal(int value);
    virtual void Increment(int by) { SetVal(int(int64_t(mValue) + by)); }
    virtual void Decrement(int by) { SetVal(int(int64_t(mValue) - by)); }
    virtual void SetPeriodicity(int units) { mPeriodicity = units; }
    virtual void SetPeriodicityWeight(int weight) { mPeriodicityWeight = weight; }
    // The change the last Update made.
    virtual int GetDerivative() const { return mValue - mPreviousValue; }
    // Held to 0..100.
    virtual void SetCenterVal(int value);
    virtual void SetCenteringRate(int units) { mCenteringRate = units; }
    virtual int GetCenterVal() const { return mCenterValue; }
    virtual BrainType GetType() const { return mType; }
    // The value as 4 bytes.
    virtual void StreamOut(std::ostream& out) const;
    // A stream that ends early raises 9 and leaves the value; a value read back is held to 0..100.
    virtual void StreamIn(std::istream& in);

    int GetNumber() const { return mNumber; }
    int GetPeriodicity() const { return mPeriodicity; }
    int GetPeriodicityWeight() const { return mPeriodicityWeight; }
    int GetCenteringRate() const { return mCenteringRate; }

    // The drive clock: milliseconds of the platform's 64-bit count over 17, so it runs on across the 32-bit
    // millisecond wrap.
    static int64_t CurrentTick();

private:
    int32_t mValue = 50;
    int32_t mPreviousValue = 50;
    int32_t mPeriodicity = 0;
    int32_t mPeriodicityWeight = 50;
    int32_t mCenterValue = 0;
    int32_t mCenteringRate = 0;
    BrainType mType = eBrainConstant;
    int32_t mNumber = 0;
    // Before every tick, so a new drifting drive steps at its first update even at tick 0.
    int64_t mNextStepTick = -1;
    int64_t mPhaseOffset = 0;
};
