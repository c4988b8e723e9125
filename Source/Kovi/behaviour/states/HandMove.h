// The hand's last move, from the cursor's previous point to its point now: how far and which way. A drop and
// the curled-up roll's flick both read the throw from it.
#pragma once
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/pet/CharacterSprite.h"

struct HandMove {
    int distance = 0; // rounded
    int angle = 0;    // 256 steps to the circle; 0 when the hand did not move
};

inline HandMove HandsLastMove(const CharacterSprite& character, const CShlGlobals& g)
{
    XPoint before = g.mCursorHistory[1], now = g.mCursorHistory[0];
    const int angle = character.PtToPtAngle(&before, &now);
    return {CharacterSprite::GetRoundedDistance(before, now), angle == CharacterSprite::kNoAngle ? 0 : angle};
}
