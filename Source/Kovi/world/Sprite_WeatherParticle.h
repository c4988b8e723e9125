// Falling weather: one raindrop or snowflake that falls down the play area and, while it repeats, starts again
// at the top. Its maker wakes it and lets it finish its last fall when the spell ends.
#pragma once
#include "Kovi/world/VrelSprite.h"

#include <cstdint>

class XLibraryList;

class Sprite_WeatherParticle : public VrelSprite {
public:
    static constexpr uint16_t kClassID = 209;
    // How far below the fall distance a particle goes before it starts again.
    static constexpr int kFallOverrun = 10;

    // A width or height of -1 takes the play area's.
    Sprite_WeatherParticle(int32_t rangeWidth, int32_t rangeHeight, int32_t fallSpeed);

    void RunUpdate() override;

    // The operations this class adds, in slot order. The kind query and the two hooks do nothing; they keep the
    // slots that add-on modules count on.
    virtual int GetParticleKind() const { return 0; }
    virtual bool InitParticle(int16_t, XLibraryList*) { return false; }
    virtual void OnParticleWake() {}
    virtual void OnParticleSleep() {}
    // Back to the top at a random place across the range; a range narrower than 1 takes the play width.
    virtual void Respawn();

    int32_t GetFallSpeed() const { return mFallSpeed; }
    int32_t GetRangeWidth() const { return mRangeWidth; }
    int32_t GetRangeHeight() const { return mRangeHeight; }
    void SetRange(int32_t width, int32_t height)
    {
        mRangeWidth = width;
        mRangeHeight = height;
    }
    XPoint GetPosition() const { return XPoint(mX, mY); }
    bool GetRepeating() const { return mRepeating; }
    void SetRepeating(bool on) { mRepeating = on; }
    bool GetActive() const override { return mActive; }
    void SetActive(bool on) { mActive = on; }

protected:
    // The shared part of the raindrop's and snowflake's set-up: record, art, registration, place.
    bool InitWeatherParticle(int16_t id, XLibraryList* list, const char* name, const char* art);

    int32_t mFallSpeed = 1;
    int32_t mRangeWidth = -1;
    int32_t mRangeHeight = -1;
    int32_t mX = 0;
    int32_t mY = 0;
    bool mRepeating = false;
    bool mActive = false;
};

class Sprite_RainDrop : public Sprite_WeatherParticle {
public:
    static constexpr const char* kArt = "\\Art\\Sprites\\Weather\\MedRain.spr";
    Sprite_RainDrop(int32_t rangeWidth = -1, int32_t rangeHeight = -1)
        : Sprite_WeatherParticle(rangeWidth, rangeHeight, 4) {}
    bool InitParticle(int16_t id, XLibraryList* list) override;
};

class Sprite_SnowFlake : public Sprite_WeatherParticle {
public:
    static constexpr const char* kArt = "\\Art\\Sprites\\Weather\\Snow.spr";
    Sprite_SnowFlake(int32_t rangeWidth = -1, int32_t rangeHeight = -1)
        : Sprite_WeatherParticle(rangeWidth, rangeHeight, 1) {}
    bool InitParticle(int16_t id, XLibraryList* list) override;
};
