// Makers of weather: each owns a pool of particles, wakes one every few frames while it runs and, when stopped,
// lets each falling particle finish its fall. The weather controller runs them; the world does not.
#pragma once
#include "Kovi/world/Sprite_WeatherParticle.h"

#include <cstdint>

class Sprite_WeatherMaker : public VrelSprite {
public:
    Sprite_WeatherMaker(int32_t interval, bool ownsParticles);
    ~Sprite_WeatherMaker() override;

    void RunUpdate() override;

    // The operations this class adds, in slot order.
    virtual void Start() { mRunning = true; }
    virtual void Stop() { mRunning = false; }
    virtual bool Emit();
    // Nothing asks it; it keeps the slot.
    virtual int GetMakerKind() const { return 0; }
    // Some particle is free to be woken (not repeating).
    virtual bool HasIdleParticle() const;

    const tlvector<XTSmartPtr<Sprite_WeatherParticle>>& GetParticles() const { return mParticles; }
    bool GetRunning() const { return mRunning; }
    bool GetPaused() const { return mPaused; }
    int32_t GetInterval() const { return mInterval; }

protected:
    // Takes the record and, unless paused or not owning them, builds `count` sleeping particles.
    template <class Particle>
    void InitMaker(int16_t id, bool paused, const char* name, int32_t count);
    // Wakes the first sleeping particle on `group`; false when every one is busy.
    bool WakeParticle(const char* group);
    // Sets a woken particle falling on its group.
    void StartParticle(Sprite_WeatherParticle& particle, const char* group);
    // Stop for the rain and snow: the particles finish their falls.
    void StopParticles();

    // Watched, so a particle the world deleted first is not deleted twice.
    tlvector<XTSmartPtr<Sprite_WeatherParticle>> mParticles;
    bool mRunning = false;
    bool mOwnsParticles = true;
    int32_t mFrameCounter = 0;
    int32_t mInterval = 1;
    int32_t mParticleCount = 0;
    bool mPaused = false;
};

class Sprite_RainMaker : public Sprite_WeatherMaker {
public:
    static constexpr int32_t kParticles = 256;
    static constexpr const char* kGroup = "MedRainFall";
    Sprite_RainMaker() : Sprite_WeatherMaker(1, true) {}
    void InitRainMaker(int16_t id, bool paused);
    void Stop() override;
    bool Emit() override;

private:
    int32_t mBuildCount = kParticles;
};

class Sprite_SnowMaker : public Sprite_WeatherMaker {
public:
    static constexpr int32_t kParticles = 64;
    static const char* const kGroups[6];
    explicit Sprite_SnowMaker(bool ownsParticles = true) : Sprite_WeatherMaker(10, ownsParticles) {}
    void InitSnowMaker(int16_t id, bool paused);
    void Stop() override;
    bool Emit() override;

private:
    int32_t mBuildCount = kParticles;
};
