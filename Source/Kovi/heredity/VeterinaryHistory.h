// A pet's health history: dated series of numbers under four-character event codes, and a daily snapshot of
// its nine biorhythms. Both travel inside the pet's record.
#pragma once
#include "Engine/core/XStruct.h"
#include "Engine/core/XTimestamp.h"

#include <cstdint>
#include <iosfwd>
#include <memory>

class KoviInfo;
class StreamReader;
class StreamWriter;

// A four-character event code as the history keys it: the first character in the high byte ("MATE").
constexpr uint32_t FourCharCode(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint8_t(text[3]);
}

// One dated series.
class VeterinaryInfo {
public:
    static constexpr int32_t kMaxEntries = 30;
    // Far more than a series keeps; a longer stored series is not ours.
    static constexpr int32_t kMostStored = 4096;
    // Four blanks: a series without a code.
    static constexpr uint32_t kNoCode = 0x20202020;

    VeterinaryInfo() = default;
    VeterinaryInfo(uint32_t c, int32_t most) : code(c), maxEntries(most) {}

    // Appends a dated value; a full series drops its oldest value first.
    void AddInfo(const XTimestamp& when, int value);
    // Moves every timestamp by delta seconds.
    void SynchTime(long delta);
    int GetCount() const { return values.GetCount(); }

    void StreamOut(std::ostream& out) const;
    // A limit below 1, a count past the cap or two counts that differ raise 9 and leave the series as it was.
    void StreamIn(std::istream& in);
    void WriteRecord(StreamWriter& out) const;
    void ReadRecord(StreamReader& in);

    uint32_t code = kNoCode;
    int32_t maxEntries = kMaxEntries;
    tlvector<XTimestamp> timestamps;
    tlvector<int32_t> values;
};

// One day's biorhythms: the time and the nine values in biorhythm order.
class BiorhythmInfo {
public:
    static constexpr int kCount = 9;
    static constexpr int kRecordBytes = 4 * (kCount + 1);

    // Now, all values 0.
    BiorhythmInfo();
    // Now, the given values.
    explicit BiorhythmInfo(const int32_t (&values)[kCount]);
    // Now, the record's biorhythms.
    explicit BiorhythmInfo(const KoviInfo& record);

    // The nine values, then the time.
    void StreamOut(std::ostream& out) const;
    void StreamIn(std::istream& in);
    void WriteRecord(StreamWriter& out) const;
    void ReadRecord(StreamReader& in);

    XTimestamp time;
    int32_t values[kCount] = {};
};

class VeterinaryHistory {
public:
    // At most one snapshot a day, ten days kept.
    static constexpr int kMaxSnapshots = 10;
    // Far more than the program makes; longer stored lists are not ours.
    static constexpr int32_t kMostSeries = 4096;
    static constexpr int32_t kMostSnapshots = 4096;

    VeterinaryHistory() = default;
    VeterinaryHistory(const VeterinaryHistory& other);
    VeterinaryHistory& operator=(const VeterinaryHistory& other);
    ~VeterinaryHistory();

    // Records value under code now, unless the series' last entry is at most minSeconds old.
    void Record(uint32_t code, int value, long minSeconds);
    // Takes the day's snapshot of the nine biorhythm values unless one was taken on this day of the year.
    void RecordBiorhythms(const int32_t (&values)[BiorhythmInfo::kCount]);
    void RecordBiorhythms(const KoviInfo& record);
    // Moves the series' timestamps by delta seconds; snapshot times stay.
    void SynchTime(long delta);
    // The index of the series with that code, or -1.
    int FindDiagnosticInfo(uint32_t code) const;

    void StreamOut(std::ostream& out) const;
    // A bad stream raises 9 and leaves the history as it was.
    void StreamIn(std::istream& in);

    tlvector<VeterinaryInfo*> series;
    tlvector<BiorhythmInfo*> snapshots;

private:
    void Free();
    // Appends the day's snapshot unless one was taken on this day of the year, dropping the oldest of ten.
    void Keep(std::unique_ptr<BiorhythmInfo> snapshot);
};
