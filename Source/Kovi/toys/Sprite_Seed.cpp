#include "Kovi/toys/Sprite_Seed.h"

#include <climits>

void Sprite_Seed::SetDead()
{
    mLive = false;
    mRush = 0;
}

int Sprite_Seed::SetRush(int n)
{
    if (!mLive) return 0;
    // Counted without overflow however often a seed is watered.
    if (n > 0) mRush = n > INT_MAX - mRush ? INT_MAX : mRush + n;
    return mRush;
}
