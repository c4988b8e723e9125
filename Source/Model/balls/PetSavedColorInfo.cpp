#include "Model/balls/PetSavedColorInfo.h"

#include "Engine/core/XApex.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <ostream>

namespace {

// Far more than any record holds; a larger count is not a record of ours.
constexpr int32_t kMostValues = 1 << 20;

void PutI32(std::ostream& out, int32_t v)
{
    const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    out.write(reinterpret_cast<const char*>(bytes), 4);
}

[[noreturn]] void Corrupt(std::istream& in)
{
    in.setstate(std::ios::failbit);
    KoviRaiseText(kErrDataCorruption, "saved colours");
}

uint8_t GetByte(std::istream& in)
{
    char c;
    if (!in.get(c)) Corrupt(in);
    return uint8_t(c);
}

int32_t GetI32(std::istream& in)
{
    uint8_t b[4];
    in.read(reinterpret_cast<char*>(b), 4);
    if (in.gcount() != 4) Corrupt(in);
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

int32_t GetCount(std::istream& in)
{
    const int32_t count = GetI32(in);
    if (count < 0 || count > kMostValues) Corrupt(in);
    return count;
}

} // namespace

PetSavedColorInfo::PetSavedColorInfo()
{
    std::fill(std::begin(groupColors), std::end(groupColors), -1);
    std::fill(std::begin(ballColors), std::end(ballColors), -1);
}

bool PetSavedColorInfo::operator==(const PetSavedColorInfo& o) const
{
    return valid == o.valid && imported == o.imported && eyelidColor == o.eyelidColor &&
           std::equal(std::begin(marks), std::end(marks), std::begin(o.marks)) &&
           std::equal(std::begin(groupColors), std::end(groupColors), std::begin(o.groupColors)) &&
           std::equal(std::begin(ballColors), std::end(ballColors), std::begin(o.ballColors));
}

void PetSavedColorInfo::StreamOut(std::ostream& out) const
{
    out.put(char(valid));
    out.put(char(imported));
    PutI32(out, eyelidColor);
    PutI32(out, kNumBalls);
    out.write(reinterpret_cast<const char*>(marks), kNumBalls);
    PutI32(out, kNumGroups);
    for (int32_t g : groupColors) PutI32(out, g);
    PutI32(out, kNumBalls);
    for (int32_t c : ballColors) PutI32(out, c);
}

void PetSavedColorInfo::StreamIn(std::istream& in)
{
    PetSavedColorInfo read;
    read.valid = GetByte(in);
    read.imported = GetByte(in);
    read.eyelidColor = GetI32(in);
    const int32_t markCount = GetCount(in);
    for (int32_t i = 0; i < markCount; ++i) {
        const uint8_t mark = GetByte(in);
        if (i < kNumBalls) read.marks[i] = mark;
    }
    const int32_t groupCount = GetCount(in);
    for (int32_t i = 0; i < groupCount; ++i) {
        const int32_t colour = GetI32(in);
        if (i < kNumGroups) read.groupColors[i] = colour;
    }
    const int32_t colourCount = GetCount(in);
    for (int32_t i = 0; i < colourCount; ++i) {
        const int32_t colour = GetI32(in);
        if (i < kNumBalls) read.ballColors[i] = colour;
    }
    *this = read;
}

void PetSavedColorInfo::ImportKoviIColor(int32_t eyelid, const int32_t* colors, int count)
{
    std::fill(std::begin(groupColors), std::end(groupColors), -1);
    std::fill(std::begin(marks), std::end(marks), uint8_t(0));
    for (int ball = 0; ball < std::min(count, int(kNumBalls)); ++ball) {
        if (!colors || colors[ball] < 0) continue;
        marks[ball] = 1;
        ballColors[ball] = colors[ball];
    }
    valid = 1;
    imported = 1;
    eyelidColor = eyelid;
}
