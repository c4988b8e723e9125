/*
 * Writes and reads the coat record as a fixed sequence of fields, so StreamOut and StreamIn have
 * to change together. Reading fills a temporary record, which replaces the current one only after
 * its last value has arrived. ImportKoviIColor fills the same fields from a colour list in memory
 * instead.
 */
#include "Model/balls/PetSavedColorInfo.h"

#include "Engine/core/StreamReader.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <ostream>

namespace {

// Every record ever written holds exactly `room` values: another count is damage, not a record of another size.
int32_t RecordCount(StreamReader& r, int32_t room)
{
    const int32_t count = r.I32();
    if (count != room) r.Fail();
    return count;
}

// `room` stored int32 values into `into`.
void ReadValues(StreamReader& r, int32_t* into, int32_t room)
{
    // The buffer fits the larger of the two arrays, 512 values or 2048 bytes. RecordCount runs
    // before the copy, so a wrong count is refused before it can set the copy's length.
    uint8_t bytes[4 * PetSavedColorInfo::kNumBalls];
    r.Bytes(bytes, size_t(RecordCount(r, room)) * 4);
    // The low byte comes first on any machine: 01 02 00 00 gives 513, and four FF bytes give -1.
    for (int32_t i = 0; i < room; ++i)
        into[i] = int32_t(uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 |
                          uint32_t(bytes[4 * i + 2]) << 16 | uint32_t(bytes[4 * i + 3]) << 24);
}

} // namespace

PetSavedColorInfo::PetSavedColorInfo()
{
    // Zero counts as a real colour on import, so "no colour" has to be filled in as -1.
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
    r.Bytes(read.marks, size_t(RecordCount(r, kNumBalls)));
    ReadValues(r, read.groupColors, kNumGroups);
    ReadValues(r, read.ballColors, kNumBalls);
    *this = read;
}

void PetSavedColorInfo::ImportKoviIColor(int32_t eyelid, const int32_t* colors, int count)
{
    std::fill(std::begin(groupColors), std::end(groupColors), -1);
    std::fill(std::begin(marks), std::end(marks), uint8_t(0));
    // A longer list is cut at 512 balls, and a null list marks none.
    for (int ball = 0; ball < std::min(count, int(kNumBalls)); ++ball) {
        if (!colors || colors[ball] < 0) continue;
        marks[ball] = 1;
        ballColors[ball] = colors[ball];
    }
    valid = 1;
    imported = 1;
    eyelidColor = eyelid;
}
