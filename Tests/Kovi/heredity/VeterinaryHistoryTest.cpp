/*
 * Drives a VeterinaryHistory against a clock that the tests set by hand. Two kinds of data are
 * checked: series of values kept under a four-character key, and snapshots of nine biorhythms.
 * Both take their times from the fixture's clock, so what Record and RecordBiorhythms accept
 * depends on the Advance calls made before them. The later tests check the byte layout that the
 * history writes, and that a failed read leaves the old contents in place.
 */
#include "Kovi/heredity/VeterinaryHistory.h"

#include "HereditySupport.h"
#include "Kovi/heredity/KoviInfo.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace heredity_test;

namespace {

constexpr uint32_t kPlay = FourCharCode("PLAY");
constexpr uint32_t kMate = FourCharCode("MATE");
constexpr int64_t kVeterinaryHistoryDay = 86400;

// Uneven values at indices 6 to 8 let the stream tests notice a shifted or swapped order; index 6
// must come back as 10.
const int32_t kRhythms[BiorhythmInfo::kCount] = {50, 50, 50, 0, 0, 0, 10, 3, 40};

class VeterinaryHistoryTest : public ::testing::Test {
protected:
    // The clock counts in milliseconds, hence the factor 1000. The cast to unsigned means that a
    // negative number of seconds would become a huge step forward.
    void Advance(int64_t seconds) { m_clock.clock.Advance(uint64_t(seconds) * 1000); }

    // Declared before the history, so the clock is in place before the history is built and
    // outlives it.
    InstalledClock m_clock{1000, 1700000000}; // mid-November
    VeterinaryHistory m_history;
};

} // namespace

TEST_F(VeterinaryHistoryTest, RecordingWaitsOutTheMinimumAndKeepsThirtyEntries)
{
    m_history.Record(kMate, 1, 60);
    Advance(60);
    // Exactly 60 seconds have passed, which is not yet more than the minimum of 60, so this value
    // is dropped.
    m_history.Record(kMate, 1, 60);
    ASSERT_EQ(m_history.FindDiagnosticInfo(kMate), 0);
    EXPECT_EQ(m_history.series[0]->GetCount(), 1);
    Advance(1);
    // Now 61 seconds lie between this call and the stored entry. The dropped call one second ago
    // did not restart the wait.
    m_history.Record(kMate, 2, 60);
    EXPECT_EQ(m_history.series[0]->GetCount(), 2);
    EXPECT_EQ(m_history.FindDiagnosticInfo(kPlay), -1);

    // The values 0 to 30 are one more than the series holds, so the oldest, 0, falls out and 1 to
    // 30 remain. The one-second step keeps the elapsed time above the minimum of 0.
    for (int i = 0; i < 31; ++i) {
        m_history.Record(kPlay, i, 0);
        Advance(1);
    }
    const VeterinaryInfo& play = *m_history.series[m_history.FindDiagnosticInfo(kPlay)];
    EXPECT_EQ(play.maxEntries, 30);
    ASSERT_EQ(play.GetCount(), 30);
    EXPECT_EQ(play.values[0], 1);
    EXPECT_EQ(play.values[29], 30);
    // Times and values are parallel lists, so the oldest time must go together with the oldest
    // value.
    EXPECT_EQ(play.timestamps.GetCount(), 30);
}

TEST_F(VeterinaryHistoryTest, SnapshotsAreDailyAndTheLastTenAreKept)
{
    m_history.RecordBiorhythms(kRhythms);
    Advance(60);
    m_history.RecordBiorhythms(kRhythms);
    EXPECT_EQ(m_history.snapshots.GetCount(), 1);
    const time_t first = m_history.snapshots[0]->time.GetTime();
    // Ten more days make eleven snapshots against a limit of ten. Each carries its day number at
    // index 8, so slot 0 must hold day 1 and slot 9 day 10.
    for (int day = 1; day <= 10; ++day) {
        Advance(kVeterinaryHistoryDay);
        int32_t values[BiorhythmInfo::kCount] = {};
        values[8] = day;
        m_history.RecordBiorhythms(values);
    }
    ASSERT_EQ(m_history.snapshots.GetCount(), 10);
    EXPECT_NE(m_history.snapshots[0]->time.GetTime(), first);
    EXPECT_EQ(m_history.snapshots[0]->values[8], 1);
    EXPECT_EQ(m_history.snapshots[9]->values[8], 10);

    // A snapshot of a record takes its nine biorhythms.
    KoviInfo record;
    record.biorhythms[KoviInfoPOD::kNeglect].SetVal(44);
    VeterinaryHistory fromRecord;
    fromRecord.RecordBiorhythms(record);
    ASSERT_EQ(fromRecord.snapshots.GetCount(), 1);
    EXPECT_EQ(fromRecord.snapshots[0]->values[0], 50);
    EXPECT_EQ(fromRecord.snapshots[0]->values[6], 10);
    EXPECT_EQ(fromRecord.snapshots[0]->values[7], 44);

    // A year on, the same day of the year counts as the same day.
    VeterinaryHistory yearly;
    yearly.RecordBiorhythms(kRhythms);
    // Because 2024 has a leap day, 365 days lead from 24 November to 23 November in UTC, yet both
    // are day 328 of their year.
    Advance(365 * kVeterinaryHistoryDay);
    yearly.RecordBiorhythms(kRhythms);
    EXPECT_EQ(yearly.snapshots.GetCount(), 1);
}

TEST_F(VeterinaryHistoryTest, SynchTimeMovesTheSeriesButNotTheSnapshots)
{
    m_history.Record(kPlay, 1, 0);
    m_history.RecordBiorhythms(kRhythms);
    const time_t series = m_history.series[0]->timestamps[0].GetTime();
    const time_t snapshot = m_history.snapshots[0]->time.GetTime();
    m_history.SynchTime(9 * kVeterinaryHistoryDay);
    EXPECT_EQ(m_history.series[0]->timestamps[0].GetTime(), series + 9 * kVeterinaryHistoryDay);
    EXPECT_EQ(m_history.snapshots[0]->time.GetTime(), snapshot);
}

TEST_F(VeterinaryHistoryTest, StreamRoundTripsAndCopiesAreDeep)
{
    m_history.Record(kPlay, 4, 0);
    Advance(10);
    m_history.Record(kPlay, 5, 0);
    m_history.Record(FourCharCode("MSCK"), -3, 0);
    m_history.RecordBiorhythms(kRhythms);
    const std::string bytes = Bytes(m_history);
    // In order: the series count, a series of two entries, a series of one, the snapshot count and
    // one snapshot. A series takes 16 bytes for its key, limit and two counts, plus 8 for each
    // time and value pair. A snapshot is nine values and a time, 40 bytes.
    EXPECT_EQ(bytes.size(), size_t(4 + (16 + 16) + (16 + 8) + 4 + 40));
    EXPECT_EQ(bytes.substr(4, 4), I32(int32_t(kPlay)));

    VeterinaryHistory back;
    std::istringstream in(bytes);
    back.StreamIn(in);
    EXPECT_EQ(Bytes(back), bytes);
    EXPECT_EQ(back.snapshots[0]->values[6], 10);

    VeterinaryHistory copy(back);
    // The source is changed after the copy was made; a copy that shared its series would now read
    // 99.
    back.series[0]->values[0] = 99;
    EXPECT_EQ(copy.series[0]->values[0], 4);
    copy = m_history;
    EXPECT_EQ(Bytes(copy), bytes);

    // A lone snapshot is the nine values, then the time.
    const std::string one = Bytes(*m_history.snapshots[0]);
    EXPECT_EQ(one.substr(0, 4), I32(50));
    EXPECT_EQ(one.substr(36), I32(int32_t(XTimestamp::Now().GetTime())));
}

TEST_F(VeterinaryHistoryTest, BadStreamsRaiseNineAndLeaveTheHistoryAsItWas)
{
    const std::string head = I32(1) + I32(int32_t(kPlay));
    // After the key come the limit, the number of times, the times, the number of values and the
    // values; the snapshot count follows the last series.
    const std::string cases[] = {
        "",
        I32(-1),
        I32(VeterinaryHistory::kMostSeries + 1),
        head + I32(30) + I32(2) + I32(1) + I32(2) + I32(1) + I32(7) + I32(0), // two times, one value
        head + I32(30) + I32(0) + I32(1) + I32(7) + I32(0),                  // a value without a time
        head + I32(0) + I32(0) + I32(0) + I32(0),                            // a limit of 0
        head + I32(30) + I32(VeterinaryInfo::kMostStored + 1),
        head + I32(30) + I32(0) + I32(0) + I32(2) + std::string(40, '\0'),    // one snapshot of two
        I32(0) + I32(5000),
    };
    for (const std::string& bytes : cases) {
        VeterinaryHistory h;
        // An entry made beforehand shows that a read which fails halfway has not yet touched the
        // history.
        h.Record(kMate, 8, 0);
        std::istringstream in(bytes);
        EXPECT_EQ(Raised([&] { h.StreamIn(in); }), kErrDataCorruption) << bytes.size();
        ASSERT_EQ(h.series.GetCount(), 1);
        EXPECT_EQ(h.series[0]->values[0], 8);
    }
    // A series read empty still records.
    VeterinaryHistory h;
    std::istringstream empty(head + I32(30) + I32(0) + I32(0) + I32(0));
    h.StreamIn(empty);
    // With no earlier entry to measure from, the minimum of 1000 seconds does not hold back the
    // first value.
    h.Record(kPlay, 3, 1000);
    EXPECT_EQ(h.series[0]->GetCount(), 1);
}
