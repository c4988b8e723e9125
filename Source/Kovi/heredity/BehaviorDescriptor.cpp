/*
 * Builds value lists from a pair of chromosomes or from a sprite's adjectives, and scores how well
 * one list agrees with another. The record methods write and read a list in the same layout, count
 * first, and the stream methods only wrap them.
 */
#include "Kovi/heredity/BehaviorDescriptor.h"

#include "Engine/core/StreamReader.h"
#include "Kovi/heredity/Chromosome.h"

#include <algorithm>
#include <utility>

BehaviorDescriptor::BehaviorDescriptor(int count, const Chromosome& a, const Chromosome& b)
{
    values.SetSize(count);
    for (int i = 0; i < count && i < a.GetCount() && i < b.GetCount(); ++i)
        values[i] = Chromosome::MapToPhenotype(a, b, i);
}

SpriteDescriptor::SpriteDescriptor(const int32_t (&adjectives)[kAdjectives]) : BehaviorDescriptor(kCount)
{
    for (int i = 0; i < kAdjectives; ++i) {
        const int32_t adjective = adjectives[i];
        if (i < kStateAdjectives) {
            // A state is a defined value even before a state is added, while an unset number below
            // keeps the default that matches anything, as do the values from 37 on.
            values[i] = DataValue(true);
            if (adjective != Allele::kAny) values[i].AddState(adjective);
        } else if (adjective != Allele::kAny) {
            values[i] = DataValue(adjective, 0);
        }
    }
}

int32_t BehaviorDescriptor::Similarity(const BehaviorDescriptor& other) const
{
    int64_t weighted = 0, weights = 0;
    const int count = GetCount() < other.GetCount() ? GetCount() : other.GetCount();
    for (int i = 0; i < count; ++i) {
        const DataValue& own = values[i];
        const DataValue& theirs = other.values[i];
        if (own.weight == 0 || own.DontCare() || theirs.DontCare()) continue;
        const int32_t o = own.Overlap(theirs);
        const int32_t w = own.GetAdjustedWeight(o);
        // Only this side's weights count, so swapping the descriptors can change the result.
        // Adjusted weights 3 and 1 with overlaps 80 and 20 give (240 + 20) / 4 = 65.
        weighted += int64_t(w) * o;
        weights += w;
    }
    if (weights <= 0) return 50;
    // Weights are never negative in a genome of ours; one from a damaged file must not leave the range.
    return int32_t(std::clamp<int64_t>(weighted / weights, 0, 100));
}

void BehaviorDescriptor::WriteRecord(StreamWriter& out) const
{
    out.I32(GetCount());
    for (const DataValue& v : values) v.WriteRecord(out);
}

void BehaviorDescriptor::ReadRecord(StreamReader& in)
{
    const int count = in.Count(kMostValues, DataValue::kRecordBytes);
    tlvector<DataValue> read;
    read.SetSize(count);
    for (DataValue& v : read) v.ReadRecord(in);
    // Replaced only after the whole record was read, so a raise midway leaves the old values.
    values = std::move(read);
}

void BehaviorDescriptor::StreamOut(std::ostream& out) const
{
    StreamWriter writer(out);
    WriteRecord(writer);
}

void BehaviorDescriptor::StreamIn(std::istream& in)
{
    StreamReader reader(in);
    ReadRecord(reader);
}
