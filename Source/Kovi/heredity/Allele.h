// One gene of a chromosome: a value with the tolerance and weight it carries when two values are compared, or,
// in a state allele, a set of states as a bit mask. In a looks chromosome a breed trait's allele holds the
// breed's class identifier and the seed of its body. DataValue is the attitude built from two alleles.
#pragma once
#include <cstdint>
#include <iosfwd>

class DataValue;
class StreamReader;
class StreamWriter;

class Allele {
public:
    // Any value, or any state.
    static constexpr int32_t kAny = -1;
    // How `weight` scales with agreement.
    static constexpr uint8_t kWeightingInverse = 2;
    // The stream record's size in bytes.
    static constexpr int kRecordBytes = 15;

    enum class Kind { kValue, kStates };

    Allele() = default;
    Allele(int32_t v, int32_t s, int32_t w = 100, uint8_t wt = 1, uint8_t nb = 0)
        : value(v), spread(s), weight(w), weighting(wt), noBlend(nb)
    {
    }
    // Any value or any state.
    Allele(Kind kind, int32_t w, uint8_t wt) : weight(w), weighting(wt), isStateSet(kind == Kind::kStates) {}
    // A state allele's spread means nothing, so copying one keeps the destination's.
    Allele(const Allele& other) { *this = other; }
    Allele& operator=(const Allele& other);
    virtual ~Allele() = default;

    virtual int32_t Center() const { return value; }
    virtual void StreamOut(std::ostream& out) const;
    // A record that cannot be right raises 9 and leaves the allele as it was.
    virtual void StreamIn(std::istream& in);
    virtual void Print() const {}

    bool operator==(const Allele& other) const;

    bool DontCare() const { return value == kAny; }
    // On an any-state mask the mask first becomes empty; states outside 0 to 31 are ignored.
    void AddState(int n);
    bool HasState(int n) const;
    // The lowest state of the mask (never a random one); -1 for any state and for the empty mask.
    int PickState() const;
    // The part of the weight that counts at an agreement of p (0 to 100).
    int32_t GetAdjustedWeight(int32_t p) const;
    // The attitude that the two alleles of one gene express.
    static DataValue Combine(const Allele& a, const Allele& b);

    // The record fields, for the readers of chromosomes and descriptors. `spreadIsTolerance` refuses a negative
    // spread; a looks allele's spread is a body seed and may be any number.
    void WriteRecord(StreamWriter& out) const;
    void ReadRecord(StreamReader& in, bool spreadIsTolerance);

    int32_t value = kAny;
    int32_t spread = 0;
    int32_t weight = 100;
    uint8_t weighting = 1;
    uint8_t noBlend = 0;
    uint8_t isStateSet = 0;
};

// An expressed attitude: an allele with an offset that decays towards 0 by one unit per period.
class DataValue : public Allele {
public:
    static constexpr int kRecordBytes = Allele::kRecordBytes + 8;
    static constexpr int32_t kDefaultDecayPeriod = 60;

    DataValue() = default;
    DataValue(int32_t v, int32_t s) : Allele(v, s) {}
    explicit DataValue(bool stateSet) : Allele(stateSet ? Kind::kStates : Kind::kValue, 100, 1) {}
    DataValue(const DataValue& other) : Allele() { *this = other; }
    // Brings the source's offset up to date first; the due tick is not copied.
    DataValue& operator=(const DataValue& other);

    // Value plus the decayed offset.
    int32_t Center() const override;
    void StreamOut(std::ostream& out) const override;
    void StreamIn(std::istream& in) override;

    bool operator==(const DataValue& other) const;

    // Lets the offset decay by the periods that have passed since it was last due.
    void Update() const;
    // Agreement with the other value, 0 to 100.
    int32_t Overlap(const DataValue& other) const;

    void WriteRecord(StreamWriter& out) const;
    // A decay period below 1 raises 9.
    void ReadRecord(StreamReader& in);

    // Decay ticks (the millisecond count over 17), counted in 64 bits so decay goes on past 49 days.
    static uint64_t Now();

    mutable int32_t offset = 0;
    // In units of 60 ticks.
    int32_t decayPeriod = kDefaultDecayPeriod;
    mutable uint64_t nextDecayTick = 0;
};
