/*
 * Builds times from calendar parts read as local time. The date constructor and asctime both fill
 * a std::tm for mktime to convert; the constructor falls back on its own day count when that
 * fails, while asctime returns -1. The text is read at fixed columns through two helpers that
 * answer -1 on a mismatch, so the fields are checked together before mTime is touched.
 */
#include "Engine/core/XTimestamp.h"

#include "Platform/Clock.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t year, int month, int day)
{
    // Years are counted from March, which puts the leap day last. 1970-01-01 becomes year 1969,
    // era 4, yoe 369, doy 306, and the result is 0.
    year -= month <= 2;
    int64_t era = (year >= 0 ? year : year - 399) / 400;
    int64_t yoe = year - era * 400;
    int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// A right-aligned decimal field of the given width (leading blanks allowed), or -1.
int ReadField(const char* text, int width)
{
    int value = 0;
    bool digits = false;
    for (int i = 0; i < width; ++i) {
        char c = text[i];
        // Blanks count only before the first digit: " 5" gives 5, "5 " gives -1.
        if (c == ' ' && !digits) continue;
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
        digits = true;
    }
    return digits ? value : -1;
}

int FindName(const char* names, int count, const char* text)
{
    for (int i = 0; i < count; ++i)
        if (std::strncmp(names + 3 * i, text, 3) == 0) return i;
    return -1;
}

} // namespace

XTimestamp::XTimestamp(int month, int day, int year)
{
    time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    parts.tm_hour = parts.tm_min = parts.tm_sec = 0;
    if (day > 0) parts.tm_mday = day;
    if (month >= 1 && month <= 12) parts.tm_mon = month - 1;
    if (year > 0) parts.tm_year = year - 1900;
    // Midnight of the named date, whatever today's daylight saving time is.
    parts.tm_isdst = -1;
    int chosenYear = parts.tm_year + 1900, chosenMonth = parts.tm_mon + 1, chosenDay = parts.tm_mday;
    mTime = std::mktime(&parts);
    if (mTime == time_t(-1)) {
        // The fallback takes months of 30 days and no time zone: 5 March lies 2 * 30 + 5 - 1 = 64
        // days after 1 January.
        int64_t firstOfYear = DaysFromCivil(chosenYear, 1, 1) * kSecondsPerDay;
        mTime = static_cast<time_t>(firstOfYear + (int64_t(chosenMonth - 1) * 30 + chosenDay) * kSecondsPerDay -
                                    kSecondsPerDay);
    }
}

time_t XTimestamp::asctime(const char* text)
{
    if (!text || strnlen(text, 24) < 24) return -1;
    int month = FindName("JanFebMarAprMayJunJulAugSepOctNovDec", 12, text + 4);
    int day = ReadField(text + 8, 2), hour = ReadField(text + 11, 2), minute = ReadField(text + 14, 2);
    int second = ReadField(text + 17, 2), year = ReadField(text + 20, 4);
    // The weekday must be a known name but is not compared with the date.
    if (FindName("SunMonTueWedThuFriSat", 7, text) < 0 || month < 0 || day < 1 || hour < 0 || minute < 0 ||
        second < 0 || year < 0)
        return -1;
    std::tm parts{};
    parts.tm_mon = month;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_year = year - 1900;
    parts.tm_isdst = 1;
    time_t value = std::mktime(&parts);
    if (value != time_t(-1)) mTime = value;
    return value;
}

XTimestamp XTimestamp::Now() { return XTimestamp(time_t(platform::LocalTime().seconds)); }
