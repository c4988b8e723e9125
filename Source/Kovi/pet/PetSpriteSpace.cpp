// Whether two sprites stand too close on the stage for a pet that has just landed.
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/Area.h"

bool PetSprite::AmITooCloseToSprite(VrelSprite* other)
{
    if (!other || !dynamic_cast<Area*>(other->GetInHost())) return false;
    const XRect a = GetSpriteDrawRect1(this);
    const XRect b = GetSpriteDrawRect1(other);
    const bool overlap = a.left < b.right && a.top < b.bottom && a.right > b.left && a.bottom > b.top;
    if (!overlap || b.bottom - a.top <= 50) return false;
    const CShlGlobals* g = Get_ShlGlobals();
    if (!g) return false;
    const XRect& area = g->mShlRect;
    const auto inside = [&area](const XPoint& p) {
        return p.x >= area.left && p.x < area.right && p.y >= area.top && p.y < area.bottom;
    };
    return inside(a.GetCenter()) || inside(b.GetCenter());
}
