/*
 * Keeps dated number series by event code and a short run of biorhythm snapshots, and stores both
 * as one binary record. Record finds or makes the series for a code and passes the value to
 * AddInfo, which holds the series to its limit; both forms of RecordBiorhythms go through Keep,
 * which does the same for the snapshots. The history owns the objects behind its two pointer
 * lists, so copies are deep and Free deletes them. Reading fills a separate history in the same
 * field order as writing and swaps it in at the end.
 */
#include "Kovi/heredity/VeterinaryHistory.h"

#include "Engine/core/StreamReader.h"
#include "Kovi/heredity/KoviInfo.h"

#include <ctime>
#include <memory>
#include <utility>

namespace {

// Gives the local day of the year, from 0 to 365. The year is not part of it, so Keep takes the
// same date in two different years for the same day.
int DayOfYear(const XTimestamp& when)
{
    const time_t t = when.GetTime();
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_yday;
}

} // namespace

void VeterinaryInfo::AddInfo(const XTimestamp& when, int value)
{
    // A series read from a file may hold more values than its limit, hence the loop: with limit 30
    // and 35 values it drops six, and the append then makes 30. The first test ends the loop on an
    // empty series when the limit is 0 or less.
    while (values.GetCount() > 0 && values.GetCount() >= maxEntries) {
        values.RemoveAt(0);
        timestamps.RemoveAt(0);
    }
    timestamps.Append(when);
    values.Append(value);
}

void VeterinaryInfo::SynchTime(long delta)
{
    for (XTimestamp& t : timestamps) t = XTimestamp(t.GetTime() + delta);
}

void VeterinaryInfo::WriteRecord(StreamWriter& out) const
{
    out.U32(code);
    out.I32(maxEntries);
    out.I32(timestamps.GetCount());
    for (const XTimestamp& t : timestamps) out.I32(int32_t(t.GetTime()));
    out.I32(values.GetCount());
    for (int32_t v : values) out.I32(v);
}

void VeterinaryInfo::ReadRecord(StreamReader& in)
{
    // The data goes into a local record that is moved over at the end, so a failure halfway cannot
    // leave lists of different lengths here.
    VeterinaryInfo read;
    read.code = in.U32();
    read.maxEntries = in.I32();
    if (read.maxEntries < 1) in.Fail();
    read.timestamps.SetSize(in.Count(kMostStored, 4));
    for (XTimestamp& t : read.timestamps) t = XTimestamp(time_t(in.I32()));
    // The two lists are parallel: values must match the timestamps one for one.
    const int32_t count = in.Count(kMostStored, 4);
    if (count != read.timestamps.GetCount()) in.Fail();
    read.values.SetSize(count);
    for (int32_t& v : read.values) v = in.I32();
    *this = std::move(read);
}

void VeterinaryInfo::StreamOut(std::ostream& out) const
{
    StreamWriter writer(out);
    WriteRecord(writer);
}

void VeterinaryInfo::StreamIn(std::istream& in)
{
    StreamReader reader(in);
    ReadRecord(reader);
}

BiorhythmInfo::BiorhythmInfo() : time(XTimestamp::Now()) {}

BiorhythmInfo::BiorhythmInfo(const int32_t (&v)[kCount]) : time(XTimestamp::Now())
{
    for (int i = 0; i < kCount; ++i) values[i] = v[i];
}

BiorhythmInfo::BiorhythmInfo(const KoviInfo& record) : time(XTimestamp::Now())
{
    // Biorhythms the record lacks keep the 0 from the member's initialiser; entries past the ninth
    // are ignored.
    for (int i = 0; i < kCount && i < record.biorhythms.GetCount(); ++i) values[i] = record.biorhythms[i].GetVal();
}

void BiorhythmInfo::WriteRecord(StreamWriter& out) const
{
    for (int32_t v : values) out.I32(v);
    out.I32(int32_t(time.GetTime()));
}

void BiorhythmInfo::ReadRecord(StreamReader& in)
{
    // The values precede the time in the stream. They wait in a local until the time has been read
    // too, so a failed read changes neither member.
    int32_t read[kCount];
    for (int32_t& v : read) v = in.I32();
    time = XTimestamp(time_t(in.I32()));
    for (int i = 0; i < kCount; ++i) values[i] = read[i];
}

void BiorhythmInfo::StreamOut(std::ostream& out) const
{
    StreamWriter writer(out);
    WriteRecord(writer);
}

void BiorhythmInfo::StreamIn(std::istream& in)
{
    StreamReader reader(in);
    ReadRecord(reader);
}

VeterinaryHistory::VeterinaryHistory(const VeterinaryHistory& other) { *this = other; }

VeterinaryHistory& VeterinaryHistory::operator=(const VeterinaryHistory& other)
{
    if (this == &other) return *this;
    // The copy is complete before Free runs, so an allocation that throws leaves this history
    // intact. After the swaps its destructor has two empty lists to handle.
    VeterinaryHistory copy;
    for (const VeterinaryInfo* s : other.series) copy.series.Append(new VeterinaryInfo(*s));
    for (const BiorhythmInfo* b : other.snapshots) copy.snapshots.Append(new BiorhythmInfo(*b));
    Free();
    std::swap(series, copy.series);
    std::swap(snapshots, copy.snapshots);
    return *this;
}

VeterinaryHistory::~VeterinaryHistory() { Free(); }

void VeterinaryHistory::Free()
{
    for (VeterinaryInfo* s : series) delete s;
    for (BiorhythmInfo* b : snapshots) delete b;
    // Emptying the lists keeps a later Free, or the destructor, from deleting the same objects
    // again.
    series.Clear();
    snapshots.Clear();
}

int VeterinaryHistory::FindDiagnosticInfo(uint32_t code) const
{
    for (int i = 0; i < series.GetCount(); ++i)
        if (series[i]->code == code) return i;
    return -1;
}

void VeterinaryHistory::Record(uint32_t code, int value, long minSeconds)
{
    const XTimestamp now = XTimestamp::Now();
    const int found = FindDiagnosticInfo(code);
    if (found < 0) {
        auto made = std::make_unique<VeterinaryInfo>(code, VeterinaryInfo::kMaxEntries);
        made->AddInfo(now, value);
        series.Append(made.release());
        return;
    }
    VeterinaryInfo& s = *series[found];
    // A series read empty from a file has no last entry to wait for.
    if (s.timestamps.GetCount() > 0) {
        // With minSeconds 60, a last entry 60 seconds old still blocks the new value and one 61
        // seconds old lets it in.
        const int64_t since = int64_t(now.GetTime()) - s.timestamps[s.timestamps.GetCount() - 1].GetTime();
        if (since <= minSeconds) return;
    }
    s.AddInfo(now, value);
}

void VeterinaryHistory::RecordBiorhythms(const int32_t (&values)[BiorhythmInfo::kCount])
{
    Keep(std::make_unique<BiorhythmInfo>(values));
}

void VeterinaryHistory::RecordBiorhythms(const KoviInfo& record) { Keep(std::make_unique<BiorhythmInfo>(record)); }

void VeterinaryHistory::Keep(std::unique_ptr<BiorhythmInfo> snapshot)
{
    // The new snapshot is compared with the newest kept one alone. When the days match, its
    // unique_ptr frees it on return.
    if (snapshots.GetCount() > 0 && DayOfYear(snapshots[snapshots.GetCount() - 1]->time) == DayOfYear(snapshot->time))
        return;
    // The list holds plain pointers, so the oldest snapshot is deleted before its slot is removed.
    // A loaded list may be longer than the limit, which is why this loops.
    while (snapshots.GetCount() >= kMaxSnapshots) {
        delete snapshots[0];
        snapshots.RemoveAt(0);
    }
    snapshots.Append(snapshot.release());
}

void VeterinaryHistory::SynchTime(long delta)
{
    for (VeterinaryInfo* s : series) s->SynchTime(delta);
}

void VeterinaryHistory::StreamOut(std::ostream& out) const
{
    StreamWriter writer(out);
    writer.I32(series.GetCount());
    for (const VeterinaryInfo* s : series) s->WriteRecord(writer);
    writer.I32(snapshots.GetCount());
    for (const BiorhythmInfo* b : snapshots) b->WriteRecord(writer);
}

void VeterinaryHistory::StreamIn(std::istream& in)
{
    StreamReader reader(in);
    VeterinaryHistory read;
    // The smallest series record is its code, limit and two zero counts.
    const int32_t seriesCount = reader.Count(kMostSeries, 16);
    for (int32_t i = 0; i < seriesCount; ++i) {
        auto s = std::make_unique<VeterinaryInfo>();
        s->ReadRecord(reader);
        read.series.Append(s.release());
    }
    const int32_t snapshotCount = reader.Count(kMostSnapshots, BiorhythmInfo::kRecordBytes);
    for (int32_t i = 0; i < snapshotCount; ++i) {
        auto b = std::make_unique<BiorhythmInfo>();
        b->ReadRecord(reader);
        read.snapshots.Append(b.release());
    }
    Free();
    std::swap(series, read.series);
    std::swap(snapshots, read.snapshots);
}
