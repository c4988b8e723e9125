/*
 * Measures a swat against its target: how far in pixels the paw misses, with 1000 when the
 * carrying case blocks it or there is no target, and which of eight height codes the target gets
 * in proportion to the pet's body size.
 */
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/Sprite_Case.h"

#include <cmath>

namespace {

// A share of the pet's size, to the nearest whole pixel.
int Share(double share, int size) { return int(std::lround(share * size)); }

} // namespace

int PetSprite::GetSwatMissDistance()
{
    VrelSprite* target = mPerception.target.get();
    const XPoint paw = GetBallPoint(MapFromUBall(UBall(mSwat.paw == 1 ? 7 : 6)));
    // A paw behind the carrying case cannot reach past it.
    Sprite_Case* carryingCase = Get_g_Case();
    if (IsShelfHere0() && carryingCase && GetIsBehind(*carryingCase, true) &&
        GetSpriteDrawRect1(carryingCase).Contains(paw))
        return 1000;
    if (!target) return 1000;
    if (GetSpriteDrawRect1(target).Contains(paw)) return 0;
    return GetRoundedDistance(paw, GetSpriteLocation1(target));
}

int PetSprite::GetTargetHeight(VrelSprite* sprite, int ball)
{
    XPoint offset;
    GetOrientationInfo(ball, nullptr, sprite, nullptr, nullptr, &offset);
    const int h = -offset.y;
    const int s = mBodySize;
    // Strict comparisons run from the highest band down, so their order matters: with mBodySize
    // 100, h 46 gives 7, h 45 gives 6 and h -20 gives 1.
    if (h > Share(0.8, s)) return 8;
    if (h > Share(0.45, s)) return 7;
    if (h > Share(0.3, s)) return 6;
    if (h > Share(0.2, s)) {
        if (ball == 1 && offset.x > 0) return 4;
        if (ball == 1 && offset.x < -40) return 5;
        return 3;
    }
    return h > Share(-0.2, s) ? 2 : 1;
}
