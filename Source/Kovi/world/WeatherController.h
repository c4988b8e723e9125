// A scene's weather while it is current: now and then, at a drawn minute, a spell of snow or rain starts for a
// drawn number of minutes. Made when the scene is entered, ticked every frame, deleted when it is left. Spells
// are timed on the platform's local time (tests set it by hand) and compared as full times, so a spell that
// crosses the hour lasts its whole length.
#pragma once
#include "Kovi/world/Sprite_WeatherMaker.h"
#include "Platform/Clock.h"

#include <cstdint>
#include <memory>

class WeatherController {
public:
    enum EChoice : int32_t { eNone = 0, eSnow = 1, eRain = 2 };

    WeatherController();
    ~WeatherController();
    WeatherController(const WeatherController&) = delete;
    WeatherController& operator=(const WeatherController&) = delete;

    // Makes a maker for each kind the scene allows; a paused one builds no particles and never emits.
    void Start(bool rainAllowed, bool snowAllowed, bool paused);
    // At the minute of the next change, draws the next spell's length and kind; true when a kind was chosen.
    bool IsTimeToChange();
    void Tick();
    // Ends a running spell at once (the particles finish their falls).
    void Stop();

    // Whether either kind of weather shows now.
    bool GetActive() const { return mRaining || mSnowing; }
    bool GetRaining() const { return mRaining; }
    bool GetSnowing() const { return mSnowing; }
    int32_t GetChoice() const { return mChoice; }
    int32_t GetNextChange() const { return mNextChange; }
    int32_t GetSpellLength() const { return mSpellLength; }
    Sprite_SnowMaker* GetSnowMaker() const { return mSnowMaker.get(); }
    Sprite_RainMaker* GetRainMaker() const { return mRainMaker.get(); }

private:
    // The current minute plus a drawn wait, within the hour.
    int32_t DrawNextChange(int32_t minute) const;

    std::unique_ptr<Sprite_SnowMaker> mSnowMaker;
    std::unique_ptr<Sprite_RainMaker> mRainMaker;
    int32_t mChoice = eNone;
    bool mRaining = false;
    bool mSnowing = false;
    bool mSnowAllowed = false;
    bool mRainAllowed = false;
    bool mPaused = false;
    int32_t mMinimum = 1;
    int32_t mMaximum = 30;
    int32_t mSpellLength = 0;
    int32_t mNextChange = 0;
    platform::LocalTimeValue mNow;
    platform::LocalTimeValue mSpellStart;
};
