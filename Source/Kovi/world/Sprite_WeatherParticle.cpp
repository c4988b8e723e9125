/*
 * One particle's life is a fall from y 0 to a little below its range. InitWeatherParticle loads
 * the art, puts the sprite into the world and settles the range; after that RunUpdate moves an
 * active particle and calls Respawn at the bottom. The repeating flag, set by the maker, decides
 * there whether it falls again or sleeps.
 */
#include "Kovi/world/Sprite_WeatherParticle.h"

#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"

namespace {
// The C library's random number shifted right by 2, as the weather draws it.

XRect ShellPlayRect()
{
    const CShlGlobals* g = Get_ShlGlobals();
    return g ? g->mShlRect : XRect(0, 0, 1024, 768);
}
} // namespace

Sprite_WeatherParticle::Sprite_WeatherParticle(int32_t rangeWidth, int32_t rangeHeight, int32_t fallSpeed)
    : mFallSpeed(fallSpeed), mRangeWidth(rangeWidth), mRangeHeight(rangeHeight)
{
    mClassID = kClassID;
    // Weather falls through everything: no physics, no hand, not kept inside the play area while it leaves it.
    mPhysical = false;
    mGrabable = false;
    mClipable = false;
    mSaveable = false;
    mPhotable = false;
}

void Sprite_WeatherParticle::Respawn()
{
    int32_t width = mRangeWidth;
    if (width < 1) width = ShellPlayRect().Width();
    // The test keeps an empty play area from causing a division by zero.
    mX = width > 0 ? platform::GameDraw() % width : 0;
    mY = 0;
}

void Sprite_WeatherParticle::RunUpdate()
{
    VrelSprite::RunUpdate();
    if (!mActive) return;
    // With a height of 768 the fall ends at 778: a raindrop at 4 a frame gets there on its 195th
    // update, at 780, a snowflake at 1 on its 778th.
    const int32_t bottom = mRangeHeight + kFallOverrun;
    if (mY < bottom) {
        mY += mFallSpeed;
        if (percentChance(5)) mX += (platform::GameDraw() & 1) ? 1 : -1;
        SetDrawPoint(XPoint(mX, mY));
    }
    if (mY >= bottom) {
        // The new place is chosen before the particle may go to sleep, so a sleeping one already
        // waits at the top of a fresh column.
        Respawn();
        if (!mRepeating) mActive = false;
    }
    UpdateFilmstripAndRect();
}

bool Sprite_WeatherParticle::InitWeatherParticle(int16_t id, XLibraryList* list, const char* name, const char* art)
{
    InitVrelSprite(LoadInfo(id, name), 4);
    auto* strip = new Kovi5Filmstrip(list);
    SetFilmstrip(strip);
    strip->LoadFilmstrip(art);
    strip->Reset(false);
    g_Oberon.AddVrel(*this);
    // One negative side replaces both with the play area's. This has to come before Respawn, which
    // draws the column from the width.
    if (mRangeWidth < 0 || mRangeHeight < 0) {
        const XRect play = ShellPlayRect();
        mRangeWidth = play.Width();
        mRangeHeight = play.Height();
    }
    Respawn();
    g_Oberon.MoveVrelToHere(*this, -1);
    SetHeldMarker(true);
    return true;
}

bool Sprite_RainDrop::InitParticle(int16_t id, XLibraryList* list)
{
    return InitWeatherParticle(id, list, "RainDrop", kArt);
}

bool Sprite_SnowFlake::InitParticle(int16_t id, XLibraryList* list)
{
    return InitWeatherParticle(id, list, "SnowFlake", kArt);
}
