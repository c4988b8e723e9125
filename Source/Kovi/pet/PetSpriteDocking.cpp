// Where a pet docks with a sprite: its location (kept on the ground), the utility sprite's, or one of its balls.
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"

XPoint PetSprite::GetBounceDockPoint(VrelSprite* sprite, int ball)
{
    if (ball == MapFromUBall(UBall(29))) {
        Sprite_Util* util = GetUtilitySprite(0);
        return util ? util->GetDrawPoint() : GetDrawPoint();
    }
    if (!sprite) return GetDrawPoint();
    if (ball != -1) return sprite->GetBallPoint(ball);
    XPoint at = GetSpriteLocation1(sprite);
    // A sprite standing on the ground with its centre above the horizon is docked at its feet.
    Area* area = g_Oberon.GetCurrentArea();
    const int horizon = area ? area->GetHorizonAt(at) : 0;
    if (at.y < horizon && GetSpriteDrawRect1(sprite).bottom >= horizon) at.y = horizon + 1;
    return at;
}
