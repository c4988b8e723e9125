/*
 * Starts and ends spells of snow or rain and drives the particle makers that show them. Each tick
 * reads the clock, ends a spell that has run out or been switched off, looks for a new one, and
 * last updates the makers. The drawn minute, kind and length carry over between ticks. Start has
 * to come first, because ticks do nothing until a maker exists.
 */
#include "Kovi/world/WeatherController.h"

#include "Engine/files/XPlatGlobals.h"
#include "Platform/Random.h"

namespace {
// The C library's random number shifted right by 2, as the weather draws it.

bool Chance25() { return platform::GameChance(25); }

bool WeatherOn()
{
    const CShlGlobals* g = Get_ShlGlobals();
    return g && g->mWeatherEnabled;
}

// Rounds down for negative times too: -1 second gives minute -1, where plain division would give
// 0.
int64_t WholeMinutes(const platform::LocalTimeValue& t)
{
    return t.seconds >= 0 ? t.seconds / 60 : (t.seconds - 59) / 60;
}
} // namespace

WeatherController::WeatherController()
{
    mNow = platform::LocalTime();
    mSpellStart = mNow;
    mNextChange = DrawNextChange(mNow.local.tm_min);
}

WeatherController::~WeatherController() = default;

// The remainder by 29 adds at most 28, so one subtraction of 60 is enough: 50 plus 15 gives 65,
// stored as 5.
int32_t WeatherController::DrawNextChange(int32_t minute) const
{
    int32_t next = minute + platform::GameDraw() % (mMaximum - mMinimum);
    if (next >= 60) next -= 60;
    return next;
}

void WeatherController::Start(bool rainAllowed, bool snowAllowed, bool paused)
{
    mRainAllowed = rainAllowed;
    mSnowAllowed = snowAllowed;
    mPaused = paused;
    if (mSnowAllowed) {
        mSnowMaker = std::make_unique<Sprite_SnowMaker>();
        mSnowMaker->InitSnowMaker(GetNewSessionID(4000), mPaused);
    }
    if (mRainAllowed) {
        mRainMaker = std::make_unique<Sprite_RainMaker>();
        mRainMaker->InitRainMaker(GetNewSessionID(4000), mPaused);
    }
}

bool WeatherController::IsTimeToChange()
{
    if (!WeatherOn() || (!mSnowAllowed && !mRainAllowed)) return false;
    if (mNow.local.tm_min != mNextChange) return false;
    mSpellLength = platform::GameDraw() % (mMaximum - mMinimum);
    if (mSnowAllowed && mRainAllowed)
        mChoice = (platform::GameDraw() % 2 == 0) ? eSnow : eRain;
    else
        mChoice = mSnowAllowed ? eSnow : eRain;
    if (!Chance25()) mChoice = eNone;
    // A minute that chose nothing waits for the next drawn minute, so each change minute is one draw.
    if (mChoice == eNone) mNextChange = DrawNextChange(mNow.local.tm_min == 59 ? 0 : mNow.local.tm_min + 1);
    return mChoice != eNone;
}

void WeatherController::Stop()
{
    if (mRaining && mRainMaker) mRainMaker->Stop();
    mRaining = false;
    if (mSnowing && mSnowMaker) mSnowMaker->Stop();
    mSnowing = false;
}

void WeatherController::Tick()
{
    if (!mSnowMaker && !mRainMaker) return;
    mNow = platform::LocalTime();
    if (mSnowing || mRaining) {
        const bool on = WeatherOn();
        bool goesOn = false;
        if (on) {
            // The end minute is included: a spell begun in minute 100 with length 5 runs through
            // minute 105.
            goesOn = WholeMinutes(mSpellStart) + mSpellLength >= WholeMinutes(mNow);
            if (!goesOn) {
                mNextChange = DrawNextChange(mNow.local.tm_min);
                mChoice = eNone;
            }
        }
        if (!goesOn) Stop();
    }
    if (!mSnowing && !mRaining && IsTimeToChange()) {
        mSpellStart = mNow;
        if (mChoice == eSnow && mSnowMaker) {
            mSnowMaker->Start();
            mSnowing = true;
        } else if (mChoice == eRain && mRainMaker) {
            mRainMaker->Start();
            mRaining = true;
        }
    }
    // Updated even between spells, so that particles already in the air keep falling after Stop.
    if (mRainMaker) mRainMaker->RunUpdate();
    if (mSnowMaker) mSnowMaker->RunUpdate();
}
