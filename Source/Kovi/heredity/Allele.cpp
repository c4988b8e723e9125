/*
 * Compares, breeds and streams genes and the attitudes expressed from them. Combine turns the two
 * alleles of one gene into a DataValue, whose offset fades with time; the decay is worked out on
 * demand, so Center and the other methods that depend on the offset call Update first. A value of
 * kAny is a marker and not a number, which is why Combine and Overlap test for it before doing
 * arithmetic. Records are read into a temporary and copied over once they pass, and each
 * WriteRecord must keep the field order of its ReadRecord.
 */
#include "Kovi/heredity/Allele.h"

#include "Engine/core/StreamReader.h"
#include "Engine/core/XMath.h"
#include "Platform/Clock.h"

#include <algorithm>
#include <cstdlib>

namespace {

int32_t Mean(int32_t a, int32_t b) { return int32_t((int64_t(a) + b) / 2); }

// The percent draw every heredity choice uses.
int Percent() { return rand2(0, 99); }

} // namespace

Allele& Allele::operator=(const Allele& other)
{
    value = other.value;
    // Tests the source's flag, since this object's own still holds its old kind here.
    if (!other.isStateSet) spread = other.spread;
    weight = other.weight;
    weighting = other.weighting;
    noBlend = other.noBlend;
    isStateSet = other.isStateSet;
    return *this;
}

bool Allele::operator==(const Allele& o) const
{
    if (weight != o.weight || weighting != o.weighting || noBlend != o.noBlend || value != o.value) return false;
    return isStateSet == o.isStateSet || spread == o.spread;
}

void Allele::AddState(int n)
{
    if (n < 0 || n > 31) return;
    if (value == kAny) value = 0;
    value = int32_t(uint32_t(value) | 1u << n);
}

bool Allele::HasState(int n) const
{
    if (value == kAny) return true;
    return n >= 0 && n <= 31 && (uint32_t(value) >> n & 1u);
}

int Allele::PickState() const
{
    // Counting trailing zeros is undefined for 0, so the empty mask must leave here. A mask of 40
    // (bits 3 and 5) gives 3.
    if (value == kAny || value == 0) return -1;
    return __builtin_ctz(uint32_t(value));
}

// With weight 80 and p 25 the share t is 20: the inverse weighting returns 60, any other weighting
// 20. The 64-bit product keeps large weights from overflowing.
int32_t Allele::GetAdjustedWeight(int32_t p) const
{
    if (weight == 0) return 0;
    const int64_t t = int64_t(weight) * p / 100;
    return int32_t(weighting == kWeightingInverse ? weight - t : t);
}

// The kind of `a` alone decides between mask and number, so both alleles are taken to be of one
// kind. Masks are joined: 3 and 6 give 7. Where one side is kAny, the other passes through
// unblended.
DataValue Allele::Combine(const Allele& a, const Allele& b)
{
    DataValue result;
    if (a.isStateSet) {
        if (a.value == kAny) result.value = b.value;
        else if (b.value == kAny) result.value = a.value;
        else result.value = int32_t(uint32_t(a.value) | uint32_t(b.value));
    } else if (a.value == kAny) {
        result.value = b.Center();
        result.spread = b.spread;
    } else if (b.value == kAny) {
        result.value = a.Center();
        result.spread = a.spread;
    } else if (!a.noBlend) {
        const int32_t ca = a.Center(), cb = b.Center();
        // About half the draws take one parent's centre whole. Of the rest, a quarter pick a
        // number between the two and the others take the mean: 20 and 60 give 20 or 60, something
        // from 20 to 60, or 40.
        if (Percent() < 50) {
            result.value = Percent() < 50 ? ca : cb;
        } else if (Percent() < 25) {
            result.value = rand2(std::min(ca, cb), std::max(ca, cb));
        } else {
            result.value = Mean(ca, cb);
        }
        result.spread = Mean(a.spread, b.spread);
    }
    result.weight = Mean(a.weight, b.weight);
    result.weighting = Percent() < 50 ? a.weighting : b.weighting;
    result.noBlend = 0;
    result.isStateSet = a.isStateSet;
    return result;
}

void Allele::WriteRecord(StreamWriter& out) const
{
    out.I32(value);
    out.I32(spread);
    out.U8(isStateSet);
    out.I32(weight);
    out.U8(weighting);
    out.U8(noBlend);
}

void Allele::ReadRecord(StreamReader& in, bool spreadIsTolerance)
{
    Allele read;
    read.value = in.I32();
    read.spread = in.I32();
    read.isStateSet = in.Bool();
    read.weight = in.I32();
    read.weighting = in.U8();
    read.noBlend = in.U8();
    if (spreadIsTolerance && read.spread < 0) in.Fail();
    // Copied field by field because operator= would leave out a state allele's spread.
    value = read.value;
    spread = read.spread;
    isStateSet = read.isStateSet;
    weight = read.weight;
    weighting = read.weighting;
    noBlend = read.noBlend;
}

void Allele::StreamOut(std::ostream& out) const
{
    StreamWriter writer(out);
    WriteRecord(writer);
}

void Allele::StreamIn(std::istream& in)
{
    StreamReader reader(in);
    ReadRecord(reader, true);
}

// One tick is 17 ms, so the default decay period of 60 units is 3600 ticks, about 61 seconds.
uint64_t DataValue::Now() { return platform::MillisecondCount() / 17; }

DataValue& DataValue::operator=(const DataValue& other)
{
    other.Update();
    Allele::operator=(other);
    offset = other.offset;
    decayPeriod = other.decayPeriod;
    return *this;
}

bool DataValue::operator==(const DataValue& o) const
{
    Update();
    o.Update();
    if (!Allele::operator==(o)) return false;
    return isStateSet || (offset == o.offset && decayPeriod == o.decayPeriod);
}

int32_t DataValue::Center() const
{
    Update();
    return AddClamped(value, offset);
}

void DataValue::Update() const
{
    if (isStateSet || offset == 0) return;
    const uint64_t now = Now();
    // A period below one tick (only a value made in code can hold one) decays once per 60 ticks.
    const uint64_t period = uint64_t(std::max(decayPeriod, 1)) * 60;
    if (nextDecayTick < now) {
        const uint64_t steps = std::min<uint64_t>((now - nextDecayTick) / period, uint64_t(INT32_MAX));
        if (offset > 0) offset = int32_t(std::max<int64_t>(0, int64_t(offset) - int64_t(steps)));
        else offset = int32_t(std::min<int64_t>(0, int64_t(offset) + int64_t(steps)));
    }
    nextDecayTick = now + period;
}

// Any value agrees half way with everything. Masks score 100 if they share a state, else 0.
// Numbers lose score with distance: 10 apart with spreads 9 and 10 divides by 20 and gives 50, and
// from 20 apart the score is 0.
int32_t DataValue::Overlap(const DataValue& other) const
{
    Update();
    if (value == kAny || other.value == kAny) return 50;
    if (isStateSet) return (uint32_t(value) & uint32_t(other.value)) ? 100 : 0;
    const int64_t distance = std::llabs(int64_t(Center()) - other.Center());
    // Spreads read from a file are never negative; one made in code must not turn the divisor to 0 or below.
    const int64_t divisor = std::max<int64_t>(1, int64_t(spread) + other.spread + 1);
    return int32_t(std::max<int64_t>(0, 100 - 100 * distance / divisor));
}

void DataValue::WriteRecord(StreamWriter& out) const
{
    Update();
    Allele::WriteRecord(out);
    out.I32(offset);
    out.I32(decayPeriod);
}

void DataValue::ReadRecord(StreamReader& in)
{
    DataValue read;
    read.Allele::ReadRecord(in, true);
    read.offset = in.I32();
    read.decayPeriod = in.I32();
    if (read.decayPeriod < 1) in.Fail();
    Allele::operator=(read);
    spread = read.spread;
    offset = read.offset;
    decayPeriod = read.decayPeriod;
    nextDecayTick = 0;
}

// WriteRecord is not virtual; this override is what makes an attitude streamed through an Allele
// reference write its offset and period too.
void DataValue::StreamOut(std::ostream& out) const
{
    StreamWriter writer(out);
    WriteRecord(writer);
}

void DataValue::StreamIn(std::istream& in)
{
    StreamReader reader(in);
    ReadRecord(reader);
}
