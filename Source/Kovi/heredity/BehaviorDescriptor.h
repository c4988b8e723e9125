// Attitudes held as lists of values: a pet's inherited attitudes towards kinds of sprites and of behaviour, and
// the description of one sprite or goal that they are compared with.
#pragma once
#include "Engine/core/XStruct.h"
#include "Kovi/heredity/Allele.h"

#include <iosfwd>

class Chromosome;
class StreamReader;
class StreamWriter;

class BehaviorDescriptor {
public:
    // Far more than any descriptor holds; a longer stored list is not ours.
    static constexpr int kMostValues = 1024;

    BehaviorDescriptor() = default;
    // count values that match anything.
    explicit BehaviorDescriptor(int count) { values.SetSize(count); }
    explicit BehaviorDescriptor(const tlvector<DataValue>& v) : values(v) {}
    // Value i expresses allele i of the two chromosomes; past either one's length it matches anything.
    BehaviorDescriptor(int count, const Chromosome& a, const Chromosome& b);
    BehaviorDescriptor(const BehaviorDescriptor&) = default;
    BehaviorDescriptor& operator=(const BehaviorDescriptor&) = default;
    virtual ~BehaviorDescriptor() = default;

    int GetCount() const { return values.GetCount(); }
    DataValue& operator[](int i) { return values[i]; }
    const DataValue& operator[](int i) const { return values[i]; }

    // Weighted agreement (0 to 100) over the values both define; 50 when none counts.
    int32_t Similarity(const BehaviorDescriptor& other) const;

    // The count, then each value's record.
    void StreamOut(std::ostream& out) const;
    // A bad stream raises 9 and leaves the descriptor as it was.
    void StreamIn(std::istream& in);
    void WriteRecord(StreamWriter& out) const;
    void ReadRecord(StreamReader& in);

    tlvector<DataValue> values;
};

// One value per sprite gene; the first 37 follow the sprite adjectives.
class SpriteDescriptor : public BehaviorDescriptor {
public:
    static constexpr int kCount = 41;
    static constexpr int kAdjectives = 37;
    // Adjectives below this are states (kinds), the rest numbers.
    static constexpr int kStateAdjectives = 8;

    SpriteDescriptor() : BehaviorDescriptor(kCount) {}
    explicit SpriteDescriptor(const tlvector<DataValue>& v) : BehaviorDescriptor(v) {}
    SpriteDescriptor(const Chromosome& a, const Chromosome& b) : BehaviorDescriptor(kCount, a, b) {}
    // The description of a sprite from its 37 adjective values (-1 for not set).
    explicit SpriteDescriptor(const int32_t (&adjectives)[kAdjectives]);
};

// One value per behaviour gene.
class GoalDescriptor : public BehaviorDescriptor {
public:
    static constexpr int kCount = 22;

    GoalDescriptor() : BehaviorDescriptor(kCount) {}
    explicit GoalDescriptor(const tlvector<DataValue>& v) : BehaviorDescriptor(v) {}
    GoalDescriptor(const Chromosome& a, const Chromosome& b) : BehaviorDescriptor(kCount, a, b) {}
};
