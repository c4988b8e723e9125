// What a pet asks about the things around it: toys to sleep with, hoard, haul or bump, the shelf to knock toys
// off, a ledge in reach, and the mice and their holes.
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/MouseSprite.h"
#include "Kovi/pet/PetSprite.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/Sprite_Food.h"
#include "Kovi/toys/Sprite_Lair.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"

#include <cmath>

namespace {

// The food and water bowls stand where the hand puts them: a pet eats there, it does not carry them off.
bool IsBowl(VrelSprite* sprite) { return dynamic_cast<Sprite_Bowl*>(sprite) != nullptr; }

// Gives an index from 0 to count - 1. The guard avoids a modulo by zero, but the 0 it then returns
// is no valid index into an empty list, so callers check the count first.
int Pick(int count) { return count > 0 ? platform::GameDraw() % count : 0; }

using shellstate::PlayAreaOr;

// A random place at least 50 pixels inside [low, high); the middle when there is no such room.
int HaulCoordinate(int low, int high)
{
    // With 0 and 640 the room is 540, so the result runs from 50 to 589. With 0 and 80 the room is
    // -20 and the result is the middle, 40.
    const int room = high - low - 100;
    return room > 0 ? low + 50 + Pick(room) : low + (high - low) / 2;
}

// Compacts the list in place, in order: finders call this on every search.
template <class Keep>
int KeepOnly(tlvector<XTSmartPtr<VrelSprite>>& sprites, Keep keep)
{
    // The write index never passes the read index, so no entry is overwritten before it has been
    // tested.
    int kept = 0;
    for (int i = 0; i < sprites.GetCount(); ++i) {
        if (!keep(sprites[i].get())) continue;
        if (kept != i) sprites[kept] = sprites[i];
        ++kept;
    }
    // Cuts off the tail, which still holds entries that were rejected or already moved forward.
    sprites.SetSize(kept);
    return kept;
}

} // namespace

VrelSprite* PetSprite::FindSleepToy(tlvector<VrelSprite*> const& sprites)
{
    // Takes the first match in list order, so the caller's order decides which toy wins; held or
    // stowed toys are passed over.
    for (VrelSprite* s : sprites)
        if (s && !s->GetGrabbing() && !IsSpriteInStrongContainer1(s) && !GetSpriteHoldingSprite1(s)) return s;
    return nullptr;
}

bool PetSprite::GetIsEatableSizeObject(VrelSprite* sprite)
{
    if (!sprite) return false;
    const int toyz = sprite->GetAdjValue(eAdjToyz);
    return toyz == 5 || (toyz == 31 && sprite->GetRooted());
}

VrelSprite* PetSprite::GetHoardingSprite()
{
    AdjMatch hoardable;
    hoardable.Append(eAdjType, eTestEqual, 6);
    hoardable.Append(eAdjToyz, eTestNotEqual, 27);
    hoardable.Append(eAdjToyz, eTestNotEqual, 16);
    hoardable.Append(eAdjSize, eTestAtMost, 99);
    tlvector<VrelSprite*> found, kept;
    Sprite_Case* carryingCase = Get_g_Case();
    // Half the time the shelf is searched first. When nothing there qualifies, the search goes on
    // to the current area instead of giving up.
    if (IsShelfHere0() && carryingCase && percentChance(50)) {
        carryingCase->GetHostList(found, hoardable, kHostAll);
        for (VrelSprite* s : found)
            if (!IsSpriteInStrongContainer1(s) && !IsBowl(s)) kept.Append(s);
        if (kept.GetCount()) return kept[Pick(kept.GetCount())];
    }
    // The shelf search may have left toys in the list that were rejected, and they must not mix
    // with the area's.
    found.Clear();
    kept.Clear();
    if (Area* area = g_Oberon.GetCurrentArea()) area->GetHostList(found, hoardable, 0);
    // Toys within 150 of the hoard point count as hoarded already; without this the pet could
    // fetch the same toy again and again.
    for (VrelSprite* s : found)
        if (DetermineDistance(mHoardPoint, GetSpriteLocation1(s)) > 150 && !IsBowl(s)) kept.Append(s);
    return kept.GetCount() ? kept[Pick(kept.GetCount())] : nullptr;
}

XPoint PetSprite::GetHaulToPoint()
{
    const XRect play = PlayAreaOr(XRect(0, 0, 640, 480));
    const int x = HaulCoordinate(play.left, play.right);
    return XPoint(x, HaulCoordinate(play.top, play.bottom));
}

VrelSprite* PetSprite::GetCloseToy(VrelSprite* except)
{
    tlvector<XTSmartPtr<VrelSprite>> toys;
    GetAllToys(true, nullptr, toys, true, false);
    // The first toy to pass all the tests is returned, not the nearest one. Each candidate also
    // has to pass a 90 percent roll, so the answer can vary between calls and can be null with a
    // toy in reach.
    for (VrelSprite* toy : toys) {
        if (!toy || IsSpriteInStrongContainer1(toy) || GetSpriteHoldingSprite1(toy)) continue;
        if (!dynamic_cast<Area*>(toy->GetInHost()) || GetDistanceToSprite1(toy) > 2 * mBodySize) continue;
        if (!percentChance(90)) continue;
        if (toy->GetAdjValue(eAdjSize) == 100 || toy == except) continue;
        return toy;
    }
    return nullptr;
}

void PetSprite::KnockRandomToyOffShelf()
{
    Sprite_Case* carryingCase = Get_g_Case();
    if (!IsShelfHere0() || !carryingCase) return;
    ResetStack(eResetHard, 5);
    SupressNextAutoTransition();
    // Read before the fudger is changed, because the same value also aims the push on the case
    // below. A rotation of 0, or one beyond 74 either way, leaves the fudger alone.
    const int rotation = GetSpriteRotation1(this);
    if (rotation >= 1 && rotation <= 74)
        GetFudger(kFudgerRotation).SetFudgerNow(rand2(90, 100));
    else if (rotation >= -74 && rotation <= -1)
        GetFudger(kFudgerRotation).SetFudgerNow(rand2(-100, -90));
    XTPoint<int> push(0, 0);
    ProjectPoint(&push, rotation, 25);
    carryingCase->SetVelocity(push);
    carryingCase->PlaySoundIndex(5 + Pick(7), false, 100, 0, 0);
    tlvector<XTSmartPtr<VrelSprite>> toys;
    GetAllToys(true, nullptr, toys, true, false);
    // At most one toy falls: the first one on the shelf that passes its roll. If every roll fails,
    // the case is still pushed and the sound still plays.
    for (VrelSprite* toy : toys) {
        if (!toy || !percentChance(90)) continue;
        if (toy->GetInHost() != static_cast<Host*>(carryingCase) || IsShelfMinimized0()) continue;
        // The toy leaves the case before it gets its velocity, so that it flies on the stage and
        // not inside its old host.
        g_Oberon.MoveVrelToHere(*toy, -1);
        const int x = PickFrom2(rand2(35, 50), rand2(-50, -35));
        const int y = PickFrom2(rand2(35, 50), rand2(-50, -35));
        toy->SetVelocity(XTPoint<int>(x, y));
        toy->SetUsed(this);
        return;
    }
}

void PetSprite::BumpNearbyToys()
{
    tlvector<XTSmartPtr<VrelSprite>> toys;
    GetAllToys(false, nullptr, toys, false, false);
    const XPoint at = GetSpriteLocation1(nullptr);
    for (VrelSprite* toy : toys) {
        if (!toy || GetDistanceToSprite1(toy) >= 100 || !dynamic_cast<Area*>(toy->GetInHost()) || !toy->GetGrabable())
            continue;
        const XPoint there = GetSpriteLocation1(toy);
        // The angle points from the pet's location to the toy's, so toys are driven outward, all
        // at the same speed however near they are.
        toy->SetAngle(std::atan2(double(there.y - at.y), double(there.x - at.x)));
        toy->SetSpeed(5.0);
        toy->SetUsed(this);
    }
}

Ledge* PetSprite::GetLedgeNearby()
{
    Area* area = g_Oberon.GetCurrentArea();
    if (!area) return nullptr;
    tlvector<XTSmartPtr<Ledge>> ledges;
    area->GetLedgeList(ledges, false, false);
    // Both balls must lie less than 20 pixels outside the ledge's ends, but only the second is
    // tested for height. For a ledge from 100 to 200 with its top at 300, x must be 81 to 219 and
    // the second ball's y 151 to 299.
    const XPoint p1 = GetBallPoint(MapFromUBall(UBall(6))), p2 = GetBallPoint(MapFromUBall(UBall(8)));
    for (Ledge* ledge : ledges) {
        if (!ledge) continue;
        const XRect& b = ledge->GetBounds();
        const int x1 = b.left, x2 = b.right, y = b.top;
        if (x1 - 20 < p1.x && p1.x < x2 + 20 && x1 - 20 < p2.x && p2.x < x2 + 20 && y - 150 < p2.y && p2.y < y)
            return ledge;
    }
    return nullptr;
}

void PetSprite::HandleLedgeHasMoved(Ledge const& moved)
{
    const Ledge* mine = mPerception.ledge.get();
    // The ledge is recognised by equal bounds, not by address, so the caller must pass a ledge
    // whose bounds still match those of the pet's own.
    if (!mine || mine->GetBounds() != moved.GetBounds()) return;
    if (GetCurrentState() == eStateJumpToLedge)
        HandleLedgeMoveDuringJump();
    else if (GetCurrentState() == eStateBeOnLedge)
        HandleLedgeMoveWhenOnLedge();
}

int PetSprite::RemoveSpritesWeDontKnowAbout(tlvector<XTSmartPtr<VrelSprite>>& sprites)
{
    const Personality* personality = GetPersonality();
    // Without a personality nothing counts as known, and the list comes back empty.
    return KeepOnly(sprites, [&](VrelSprite* s) { return personality && personality->DoIKnowOfSprite(s); });
}

int PetSprite::RemoveRootedSprites(tlvector<XTSmartPtr<VrelSprite>>& sprites)
{
    return KeepOnly(sprites, [](VrelSprite* s) { return s && !s->GetRooted(); });
}

bool PetSprite::PutUtilityAtMouseHole()
{
    const CShlGlobals* g = Get_ShlGlobals();
    Area* area = g_Oberon.GetCurrentArea();
    if ((g && g->mScreenSaverRunning) || !area || area->GetLairList().GetCount() == 0) return false;
    const tlvector<Sprite_Lair*>& lairs = area->GetLairList();
    const Sprite_Lair* lair = lairs[Pick(lairs.GetCount())];
    Sprite_Util* utility = GetUtilitySprite(0);
    if (!lair || !utility) return false;
    const XRect r = lair->GetDrawRect();
    XPoint p((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // One pixel below the horizon at the hole's centre. The utility sprite is moved only once this
    // point proves to be inside the play area, so a false return leaves it where it was.
    p.y = area->GetHorizonAt(p) + 1;
    const XRect play = PlayAreaOr(XRect(0, 0, 640, 480));
    if (!(play.left <= p.x && p.x < play.right && play.top <= p.y && p.y < play.bottom)) return false;
    utility->SetDrawPoint(p);
    return true;
}

bool PetSprite::GetPointNearMouseHole(XTPoint<int>* point)
{
    Sprite_Util* utility = GetUtilitySprite(0);
    if (!point || !utility) return false;
    // Reads the utility sprite's position, so the answer means a mouse hole only after
    // PutUtilityAtMouseHole has succeeded.
    const XPoint h = utility->GetDrawPoint();
    const XRect play = PlayAreaOr(XRect(0, 0, 640, 480));
    const int d = 3 * mBodySize;
    // A side is tight when stepping three body sizes that way would reach or cross the edge. With
    // mBodySize 60, a play area from 0 to 640 and h.x 100, the left is tight and the point goes to
    // x 280.
    const bool leftTight = h.x - play.left <= d, rightTight = play.right - h.x <= d;
    if (leftTight && rightTight) return false;
    point->y = h.y + 50;
    point->x = leftTight ? h.x + d : rightTight ? h.x - d : PickFrom2(h.x + d, h.x - d);
    return true;
}

bool PetSprite::AreAnyMiceOut(bool peekingIsIn)
{
    Area* area = g_Oberon.GetCurrentArea();
    if (!area) return false;
    tlvector<VrelSprite*> mice;
    area->GetHostList(mice, MiceMatch(), kHostAll);
    for (VrelSprite* s : mice) {
        const auto* mouse = dynamic_cast<MouseSprite*>(s);
        if (!mouse) continue;
        const int state = mouse->GetCurState();
        // Any state other than waiting in the hole counts as out; a mouse that might come out
        // counts as in only when the caller asks for that.
        if (!(state == eMouseWaitInHole || (peekingIsIn && state == eMouseMightComeOut))) return true;
    }
    return false;
}
