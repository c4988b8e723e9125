// The colour changes of a pet's coat (per ball, per colour group and the eyelid), kept with the pet and written
// into its file as a record of raw little-endian values.
#pragma once
#include <cstdint>
#include <iosfwd>

struct PetSavedColorInfo {
    static constexpr int kNumBalls = 512;
    static constexpr int kNumGroups = 15;

    PetSavedColorInfo();

    // Counts, then values; the counts written are always 512, 15 and 512.
    void StreamOut(std::ostream& out) const;
    // Reads the stream form. A count other than the ones written or a stream that ends early raises 9 and leaves
    // the record as it was.
    void StreamIn(std::istream& in);
    // A record from an earlier edition's per-ball colour list: every ball with a colour of 0 or more is marked.
    void ImportKoviIColor(int32_t eyelidColor, const int32_t* colors, int count);

    bool operator==(const PetSavedColorInfo& other) const;

    uint8_t valid = 0;
    uint8_t imported = 0;
    // -1: the base colour.
    int32_t eyelidColor = -1;
    uint8_t marks[kNumBalls] = {};
    int32_t groupColors[kNumGroups];
    int32_t ballColors[kNumBalls];
};
