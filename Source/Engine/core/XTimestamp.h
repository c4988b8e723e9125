// A point in time in seconds of the C run-time's time scale, with the date forms the program reads.
#pragma once
#include <ctime>

class XTimestamp {
public:
    explicit XTimestamp(time_t value = 0) : mTime(value) {}
    // Today's local date at 00:00:00 with each given part (day > 0, month 1..12, year > 0) replacing today's.
    XTimestamp(int month, int day, int year);

    // Reads the 24-character date text of the C run-time ("Wed Jan 15 10:20:30 2002"), daylight saving time
    // taken as in force. Returns the new value, or -1 (value unchanged) when the text is not in that form.
    time_t asctime(const char* text);

    time_t GetTime() const { return mTime; }
    // The current time from the program's clock.
    static XTimestamp Now();

private:
    time_t mTime;
};
