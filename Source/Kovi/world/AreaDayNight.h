// A scene's day and night: always day, always night, the real hour, or a twenty-minute cycle, chosen by the
// "Day-Night Mode" setting and re-read on every tick, all on the platform's local time (which tests set by hand).
#pragma once
#include <cstdint>

class AreaDayNight {
public:
    // The clock's states.
    enum EState : int32_t { eRealClock = 1, eCycle = 2, eAlwaysDay = 4, eAlwaysNight = 5 };

    // Reads "Day-Night Mode" (0 to 3; anything else counts as 1), stores it as the shell's setting and starts in
    // that mode.
    AreaDayNight();
    // Follows a changed setting, then decides whether it is night now.
    void Tick();

    bool GetNight() const { return mNight != 0; }
    EState GetState() const { return mState; }
    int32_t GetNextToggleMinute() const { return mNextToggle; }

    // The setting's modes.
    static constexpr int kModeDay = 0, kModeCycle = 1, kModeRealTime = 2, kModeNight = 3;
    static EState StateOfMode(int mode);

private:
    void Enter(int mode);
    // The minute twenty minutes on, wrapping within the hour.
    static int32_t MinuteAfter(int minute);

    uint16_t mLastChange[8] = {}; // year, month, weekday, day, hour, minute, second, milliseconds
    EState mState = eCycle;
    int32_t mNight = 0;
    int32_t mZero[2] = {};
    int32_t mNextToggle = 0;
    int mMode = kModeCycle;
};
