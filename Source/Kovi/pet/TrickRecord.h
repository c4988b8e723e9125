// The tricks a pet has learned and how it was disciplined: one trick and its strength for every treat flavour,
// gesture and alternative, kept little-endian in the record's 2400-byte block, and the pet's current trick and
// discipline history between frames.
#pragma once
#include "Kovi/heredity/KoviInfo.h"

#include <cstdint>
#include <span>

// One candidate trick: its plan, the plan's parameter, an alternative parameter and a third value (-1 none).
struct TrickMemoryType {
    int32_t plan = -1;
    int32_t parameter = -1;
    int32_t altParameter = -1;
    int32_t third = -1;
    bool operator==(const TrickMemoryType&) const = default;
};

struct TrickSlot {
    TrickMemoryType trick;
    int32_t strength = 0;
};

namespace trickmemory {

constexpr int kFlavours = 8;
constexpr int kGestures = 5;
constexpr int kAlternatives = 3;
constexpr int kSlots = kFlavours * kGestures * kAlternatives;
constexpr int kSlotBytes = 5 * 4;
static_assert(kSlots * kSlotBytes == KoviInfoPOD::kBlockBytes, "the trick memory fills the record's block");
constexpr int kMostStrength = 100;
constexpr int kFreshStrength = 10;

// -1 for a flavour or gesture out of range.
constexpr int SlotIndex(int flavour, int gesture, int alternative)
{
    if (flavour < 0 || flavour >= kFlavours || gesture < 0 || gesture >= kGestures || alternative < 0 ||
        alternative >= kAlternatives)
        return -1;
    return (flavour * kGestures + gesture) * kAlternatives + alternative;
}

inline TrickSlot GetSlot(const KoviInfoPOD& record, int index)
{
    const uint8_t* p = record.block + index * kSlotBytes;
    auto word = [&p] {
        const int32_t v =
            int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        p += 4;
        return v;
    };
    TrickSlot slot;
    slot.trick.plan = word();
    slot.trick.parameter = word();
    slot.trick.altParameter = word();
    slot.trick.third = word();
    slot.strength = word();
    return slot;
}

inline void SetSlot(KoviInfoPOD& record, int index, const TrickSlot& slot)
{
    uint8_t* p = record.block + index * kSlotBytes;
    for (int32_t v : {slot.trick.plan, slot.trick.parameter, slot.trick.altParameter, slot.trick.third,
                      slot.strength}) {
        for (int b = 0; b < 4; ++b) *p++ = uint8_t(uint32_t(v) >> (8 * b));
    }
}

// A trick plan (99 to 105 but the pre-wait plan 103) and a strength of 0 to 100.
inline bool IsValidSlot(const TrickSlot& slot)
{
    const int plan = slot.trick.plan;
    return plan >= 99 && plan <= 105 && plan != 103 && slot.strength >= 0 && slot.strength <= kMostStrength;
}

// Gives every slot that is not valid the fresh trick fresh(gesture) at strength 10; answers how many it replaced.
template <class Fresh>
int RepairSlots(KoviInfoPOD& record, Fresh&& fresh)
{
    int replaced = 0;
    for (int i = 0; i < kSlots; ++i) {
        if (IsValidSlot(GetSlot(record, i))) continue;
        SetSlot(record, i, {fresh(i / kAlternatives % kGestures), kFreshStrength});
        ++replaced;
    }
    return replaced;
}

// The fresh tricks a pet may get for a gesture (0..4): a dog's when `dog`, acrobatic or ordinary, else any other
// pet's; empty for a gesture out of range.
std::span<const TrickMemoryType> FreshTricks(int gesture, bool dog, bool acrobatic);

// Every slot a fresh trick at strength 10, as a new pet's memory is formed, for a pet that does not qualify for an
// acrobatic trick (one made outside a scene, or not yet adult); row(n) draws which of a cell's n rows (0..n-1).
template <class Row>
void FillFreshTricks(KoviInfoPOD& record, bool dog, Row&& row)
{
    for (int i = 0; i < kSlots; ++i) {
        const std::span<const TrickMemoryType> cell = FreshTricks(i / kAlternatives % kGestures, dog, false);
        SetSlot(record, i, {cell[size_t(row(int(cell.size())))], kFreshStrength});
    }
}

} // namespace trickmemory

struct TrickRecord {
    static constexpr int kDisciplineFrames = 10;
    // The trick last chosen; -1 when none is, so nothing is learned.
    int32_t flavour = -1;
    int32_t gesture = -1;
    int32_t alternative = -1;
    // Shell frames of the last disciplines, newest first; 0 none.
    int32_t disciplineFrames[kDisciplineFrames] = {};
    int32_t disciplineBursts = 0;
    // Trainings that may still end in the celebration in place of a set-up; nothing in the pet raises it yet.
    int32_t celebrations = 0;
};
