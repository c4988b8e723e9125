#include "Model/balls/PetSavedColorInfo.h"

#include "Engine/core/StreamReader.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <ostream>

namespace {

// Far more than any record holds; a larger count is not a record of ours.
constexpr int32_t kMostValues = 1 << 20;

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
    StreamWriter w(out);
    w.U8(valid);
    w.U8(imported);
    w.I32(eyelidColor);
    w.I32(kNumBalls);
    w.Bytes(marks, kNumBalls);
    w.I32(kNumGroups);
    for (int32_t g : groupColors) w.I32(g);
    w.I32(kNumBalls);
    for (int32_t c : ballColors) w.I32(c);
}

void PetSavedColorInfo::StreamIn(std::istream& in)
{
    StreamReader r(in);
    PetSavedColorInfo read;
    read.valid = r.U8();
    read.imported = r.U8();
    read.eyelidColor = r.I32();
    const int32_t markCount = r.Count(kMostValues, 1);
    for (int32_t i = 0; i < markCount; ++i) {
        const uint8_t mark = r.U8();
        if (i < kNumBalls) read.marks[i] = mark;
    }
    const int32_t groupCount = r.Count(kMostValues, 4);
    for (int32_t i = 0; i < groupCount; ++i) {
        const int32_t colour = r.I32();
        if (i < kNumGroups) read.groupColors[i] = colour;
    }
    const int32_t colourCount = r.Count(kMostValues, 4);
    for (int32_t i = 0; i < colourCount; ++i) {
        const int32_t colour = r.I32();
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
