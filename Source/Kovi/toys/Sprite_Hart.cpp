#include "Kovi/toys/Sprite_Hart.h"

#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Clock.h"

namespace {
XTSmartPtr<Sprite_Hart> theOne;
}

Sprite_Hart* Get_g_Hart() { return theOne.get(); }

void Sprite_Hart::InitHart(int16_t sessionID)
{
    SetLoadInfo(LoadInfo(sessionID, "Heart"));
    SetPhysical(false);
    SetSaveable(false);
    theOne = this;
}

int Sprite_Hart::Start(XPoint at, const char* first, const char* second, const char* word)
{
    mShowing = mShowing == INT32_MAX ? 1 : mShowing + 1;
    mStartMs = platform::MillisecondClock();
    mCaption = std::string(first ? first : "") + " + " + (second ? second : "");
    mWord = word ? word : "";
    if (g_Oberon.GetCurrentArea()) g_Oberon.MoveVrelToHere(*this, -1);
    SetDrawPoint(at);
    return mShowing;
}

bool Sprite_Hart::IsFinished(int showing) const
{
    // Unsigned difference: the millisecond clock may wrap while the heart shows.
    return showing != mShowing || !GetIsInHere() || platform::MillisecondClock() - mStartMs >= kShowMs;
}

void Sprite_Hart::RunUpdate()
{
    VrelSprite::RunUpdate();
    if (!GetIsInHere() || platform::MillisecondClock() - mStartMs < kShowMs) return;
    if (Area* crib = g_Oberon.GetArea("Crib")) g_Oberon.MoveVrelToHost(*this, *crib, -1);
}
