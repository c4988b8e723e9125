/*
 * Weather is emitted from a pool of particles that are reused rather than rebuilt. InitMaker fills
 * the pool with sleeping particles, RunUpdate counts frames and calls the virtual Emit, and the
 * rain and snow versions pick an art group and pass it to WakeParticle, which starts the first
 * free particle. Two flags on each particle carry the state: active means it is falling, repeating
 * means it will fall again. Stopping clears only the second, so the particle puts itself to sleep
 * at the bottom.
 */
#include "Kovi/world/Sprite_WeatherMaker.h"

#include "Engine/draw/Kovi5Filmstrip.h"
#include "Platform/Random.h"

namespace {
// The C library's random number shifted right by 2, as the weather draws it.
} // namespace

const char* const Sprite_SnowMaker::kGroups[6] = {"MedSnowFall1", "MedSnowFall2", "MedSnowFall3",
                                                  "MedSnowFall4", "LiteSnowFall", "SnowflakeBiganim"};

Sprite_WeatherMaker::Sprite_WeatherMaker(int32_t interval, bool ownsParticles)
    : mOwnsParticles(ownsParticles), mInterval(interval)
{
    mClassID = Sprite_WeatherParticle::kClassID;
    mPhysical = false;
    mGrabable = false;
    mSaveable = false;
}

// Only an owning maker deletes its particles; an entry whose sprite has already gone reads as
// null, which delete accepts.
Sprite_WeatherMaker::~Sprite_WeatherMaker()
{
    if (!mOwnsParticles) return;
    for (XTSmartPtr<Sprite_WeatherParticle>& particle : mParticles) delete particle.get();
}

// The template's body is in this source file, so it can be instantiated only here, as the rain and
// snow set-ups do. A paused maker gets its record but no pool.
template <class Particle>
void Sprite_WeatherMaker::InitMaker(int16_t id, bool paused, const char* name, int32_t count)
{
    mPaused = paused;
    InitVrelSprite(LoadInfo(id, name), 4);
    if (!mOwnsParticles || mPaused) return;
    for (int32_t i = 0; i < count; ++i) {
        auto* particle = new Particle(-1, -1);
        mParticles.Append(particle);
        particle->InitParticle(GetNewSessionID(1000), const_cast<XLibraryList*>(GetLibraryList()));
        particle->SetActive(false);
        particle->SetRepeating(false);
    }
    mParticleCount = mParticles.GetCount();
}

void Sprite_WeatherMaker::RunUpdate()
{
    VrelSprite::RunUpdate();
    if (!mRunning || mPaused) return;
    ++mFrameCounter;
    // The counter must pass the interval: an interval of 1 emits on every second update, 10 on
    // every eleventh. While no particle is idle the count keeps growing, so the first one freed is
    // used at the next update.
    if (mFrameCounter > mInterval && HasIdleParticle()) {
        mFrameCounter = 0;
        Emit();
    }
}

bool Sprite_WeatherMaker::Emit()
{
    for (XTSmartPtr<Sprite_WeatherParticle>& particle : mParticles)
        if (particle && !particle->GetRepeating()) {
            particle->OnParticleWake();
            return true;
        }
    return false;
}

bool Sprite_WeatherMaker::HasIdleParticle() const
{
    for (const XTSmartPtr<Sprite_WeatherParticle>& particle : mParticles)
        if (particle && !particle->GetRepeating()) return true;
    return false;
}

bool Sprite_WeatherMaker::WakeParticle(const char* group)
{
    // Stricter than HasIdleParticle: a particle still finishing its last fall no longer repeats
    // but is active, and waking it would cut that fall short. Emit can therefore fail although an
    // idle particle was reported, and the wait starts over.
    for (XTSmartPtr<Sprite_WeatherParticle>& particle : mParticles)
        if (particle && !particle->GetRepeating() && !particle->GetActive()) {
            StartParticle(*particle, group);
            return true;
        }
    return false;
}

void Sprite_WeatherMaker::StartParticle(Sprite_WeatherParticle& particle, const char* group)
{
    particle.SetRepeating(true);
    particle.SetActive(true);
    if (Kovi5Filmstrip* strip = particle.GetFilmstrip()) {
        strip->Reset(false);
        strip->PushGroup(group);
        XRect rect = strip->GetBounds(group);
        const XPoint at = particle.GetPosition();
        rect.Offset(at.x + particle.GetRangeWidth(), particle.GetRangeHeight() - at.y);
        particle.SetDrawRect(rect);
    }
    particle.SetVelocity(XTPoint<int>(0, particle.GetFallSpeed()));
    particle.UpdateFilmstripAndRect();
}

// Particles stay active here, so those in the air keep moving until their own update ends the
// fall.
void Sprite_WeatherMaker::StopParticles()
{
    mRunning = false;
    for (XTSmartPtr<Sprite_WeatherParticle>& particle : mParticles)
        if (particle) particle->SetRepeating(false);
}

void Sprite_RainMaker::InitRainMaker(int16_t id, bool paused)
{
    InitMaker<Sprite_RainDrop>(id, paused, "Rain_Maker", mBuildCount);
}

void Sprite_RainMaker::Stop() { StopParticles(); }

bool Sprite_RainMaker::Emit() { return WakeParticle(kGroup); }

void Sprite_SnowMaker::InitSnowMaker(int16_t id, bool paused)
{
    InitMaker<Sprite_SnowFlake>(id, paused, "Snow_Maker", mBuildCount);
}

void Sprite_SnowMaker::Stop() { StopParticles(); }

bool Sprite_SnowMaker::Emit()
{
    // The group is drawn before a free flake is looked for, so a random number is used up even
    // when none can be woken.
    const char* group = kGroups[platform::GameDraw() % 6];
    if (mOwnsParticles) return WakeParticle(group);
    // Without ownership there is no pool to draw on: each call builds another flake, and the
    // destructor leaves it alone.
    auto* flake = new Sprite_SnowFlake(-1, -1);
    mParticles.Append(flake);
    flake->InitParticle(GetNewSessionID(1000), const_cast<XLibraryList*>(GetLibraryList()));
    StartParticle(*flake, group);
    mParticleCount = mParticles.GetCount();
    return true;
}
