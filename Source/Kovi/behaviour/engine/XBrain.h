// One biorhythm or brain value, kept within 0 to 100. Only the value is saved; the rest comes from the owner's
// set-up. The least form: the value and its stream, until the brain's rhythm is built.
#pragma once
#include <cstdint>
#include <iosfwd>

class XBrain {
public:
    virtual ~XBrain() = default;

    int GetVal() const { return mValue; }
    // Held to 0..100.
    void SetVal(int value);
    void Increment(int by) { SetVal(int(int64_t(mValue) + by)); }
    void Decrement(int by) { SetVal(int(int64_t(mValue) - by)); }

    // The value as 4 bytes.
    void StreamOut(std::ostream& out) const;
    // A stream that ends early raises 9 and leaves the value.
    void StreamIn(std::istream& in);

private:
    int32_t mValue = 0;
};
