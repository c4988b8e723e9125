/*
 * Works out whether a scene is in night from a mode and the local clock. The stored mode is read
 * once, at construction, and copied to the shell globals; after that Tick compares the global with
 * its own copy and runs Enter when they differ. Three states then set the night flag outright,
 * while the cycle only flips it, so it relies on the start values Enter gave it.
 */
#include "Kovi/world/AreaDayNight.h"

#include "Engine/files/CDataFile.h"
#include "Engine/files/XPlatGlobals.h"
#include "Platform/Clock.h"

namespace {

int ReadMode()
{
    int32_t mode = AreaDayNight::kModeCycle;
    if (!g_DataFile.GetInstData("Day-Night Mode", &mode, sizeof mode, CDataFile::kTypeBinary))
        mode = AreaDayNight::kModeCycle;
    if (mode < AreaDayNight::kModeDay || mode > AreaDayNight::kModeNight) mode = AreaDayNight::kModeCycle;
    return mode;
}

} // namespace

AreaDayNight::EState AreaDayNight::StateOfMode(int mode)
{
    switch (mode) {
    case kModeDay: return eAlwaysDay;
    case kModeNight: return eAlwaysNight;
    case kModeRealTime: return eRealClock;
    default: return eCycle;
    }
}

int32_t AreaDayNight::MinuteAfter(int minute)
{
    const int next = minute + 20;
    // Minute 50 gives 70, past the hour, so the result is 50 - 40 = 10; minute 15 simply gives 35.
    return next >= 60 ? minute - 40 : next;
}

AreaDayNight::AreaDayNight()
{
    const int mode = ReadMode();
    if (CShlGlobals* g = Get_ShlGlobals()) g->mDayNightMode = mode;
    Enter(mode);
}

void AreaDayNight::Enter(int mode)
{
    mMode = mode;
    mState = StateOfMode(mode);
    const std::tm now = platform::LocalTime().local;
    mLastChange[0] = uint16_t(now.tm_year + 1900);
    mLastChange[1] = uint16_t(now.tm_mon + 1);
    mLastChange[2] = uint16_t(now.tm_wday);
    mLastChange[3] = uint16_t(now.tm_mday);
    mLastChange[4] = uint16_t(now.tm_hour);
    mLastChange[5] = uint16_t(now.tm_min);
    mLastChange[6] = uint16_t(now.tm_sec);
    mLastChange[7] = 0;
    // The cycle starts with day.
    if (mState == eCycle) {
        mNight = 0;
        mNextToggle = MinuteAfter(now.tm_min);
    }
}

void AreaDayNight::Tick()
{
    if (const CShlGlobals* g = Get_ShlGlobals(); g && g->mDayNightMode != mMode) {
        const int mode = g->mDayNightMode;
        Enter(mode < kModeDay || mode > kModeNight ? kModeCycle : mode);
    }
    const std::tm now = platform::LocalTime().local;
    switch (mState) {
    case eAlwaysDay: mNight = 0; break;
    case eAlwaysNight: mNight = 1; break;
    // Night runs from 18:00 up to and including 05:59.
    case eRealClock: mNight = (now.tm_hour >= 18 || now.tm_hour < 6) ? 1 : 0; break;
    case eCycle:
        if (now.tm_min == mNextToggle) {
            mNight = !mNight;
            // Moving the target on at once keeps later ticks within the same minute from flipping
            // the flag again.
            mNextToggle = MinuteAfter(now.tm_min);
        }
        break;
    }
}
