/*
 * Answers a character's questions about its scene: where sprites are, who holds or contains them,
 * how far and at what angle they lie, and which toys, holes, pets and marks are around. It also
 * steers gaze and eyelids, reads traits and handles screen-saver props. Searches start from the
 * current area and find nothing when there is none. Distances, angles and orientation take
 * positions from GetSpriteLocation1, so they agree about pets in a minimised case. Angles count
 * 256 steps to a full turn. The goal, plan and emotion methods are neutral defaults.
 */
#include "Kovi/pet/CharacterSprite.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/heredity/BehaviorDescriptor.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/Sprite_Adpt.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Model/script/StateMachine.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>

// Two slots serve all characters together, so a new mark can push out another character's. An
// owner of 0 means the slot is free.
TerritoryMarking CharacterSprite::s_TerritoryMarkings[2];
// A sort callback receives just the two elements, so the character to measure from has to be
// placed here before sorting with GetPetDistanceSort.
XTSmartPtr<CharacterSprite> CharacterSprite::s_DistanceSortReference;

namespace {

// The generator's 15-bit number shifted right by 2, reduced to 0..count-1 (count above 0).
int PickIndex(int count) { return platform::GameDraw() % count; }

// The frame counter that stamps territory marks and measures elapsed time; it reads 0 while the
// shell globals do not exist.
long ShellFrame()
{
    const CShlGlobals* shl = Get_ShlGlobals();
    return shl ? long(shl->mFrameCount) : 0;
}

// The sprites directly in the current area that pass the match, in host order.
tlvector<VrelSprite*> CurrentAreaSprites(const Match& match, int flags = 0)
{
    tlvector<VrelSprite*> found;
    if (Area* area = g_Oberon.GetCurrentArea()) area->GetHostList(found, match, flags);
    return found;
}

// The sprite whose host part holds this one; null in an area or nowhere.
VrelSprite* ContainingSprite(const VrelSprite& sprite)
{
    return dynamic_cast<VrelSprite*>(sprite.GetInHost());
}

// Collects the passing sprites of host, or of the current area and the host part of each of its pets.
void CollectFromAreaAndPets(bool deep, VrelSprite* host, const Match& match, tlvector<VrelSprite*>& out)
{
    const int flags = deep ? kHostAll : 0;
    if (host) {
        host->GetHostList(out, match, flags);
        return;
    }
    Area* area = g_Oberon.GetCurrentArea();
    if (!area) return;
    area->GetHostList(out, match, flags);
    // Fixes the end of the area's results, because the loop below appends to the same list it
    // searches. Without this bound each check would also run over the pets' items just added.
    const int fromArea = out.GetCount();
    tlvector<VrelSprite*> pets, held;
    area->GetHostList(pets, KoviMatch(), 0);
    for (VrelSprite* pet : pets) pet->GetHostList(held, match, flags);
    // A deep search of the area has been inside the pets already: what they hold is counted once.
    for (VrelSprite* sprite : held) {
        bool listed = false;
        for (int i = 0; i < fromArea && !listed; ++i) listed = out[i] == sprite;
        if (!listed) out.Append(sprite);
    }
}

// One of the pet doors of the current area, when the case allows one here.
VrelSprite* FindRandomPetDoor()
{
    Sprite_Case* shelf = Get_g_Case();
    Area* area = g_Oberon.GetCurrentArea();
    if (!shelf || !area) return nullptr;
    // At case size 2, doors are offered in the Adoption Center alone; in other areas the answer is
    // null.
    if (shelf->GetCaseSize() == 2 && std::strcmp(area->GetHostName(), "Adoption Center") != 0) return nullptr;
    tlvector<VrelSprite*> doors;
    area->GetHostList(doors, DoorMatch(), kHostAll);
    return doors.GetCount() ? doors[PickIndex(doors.GetCount())] : nullptr;
}

// Mice are told by their kind test or by their class.
bool IsMouse(const VrelSprite& sprite) { return sprite.GetIsMice() || sprite.GetClassID() == 300; }

// A mouse runs its own state machine; state 1 is in its hole.
bool IsMouseInHole(const VrelSprite& sprite)
{
    const auto* machine = dynamic_cast<const StateMachine*>(&sprite);
    return machine && machine->GetCurState() == 1;
}

bool HeldByAPet(VrelSprite* sprite)
{
    VrelSprite* holder = GetSpriteHoldingThis(sprite);
    return holder && holder->GetIsKovi();
}

} // namespace

void CharacterSprite::DispatchGoals(int, GoalToken&) {}

void CharacterSprite::DispatchPlans(PlanToken&) {}

std::string CharacterSprite::GetGoalStringName(int goal) const { return std::to_string(goal); }

std::string CharacterSprite::GetPlanStringName(int plan) const { return std::to_string(plan); }

bool CharacterSprite::MaybeAddPauseGoal(int) { return false; }

void CharacterSprite::CleanUpAfterPreviousGoal() {}

void CharacterSprite::GenerateNewGoal() {}

void CharacterSprite::FilterGoal(int, int*, VrelSprite*, VrelSprite*) {}

bool CharacterSprite::AreWeAsleep() const { return false; }

Goal* CharacterSprite::GetActiveGoal() const { return nullptr; }

Personality* CharacterSprite::GetPersonality() const { return nullptr; }

tlvector<XBrain>* CharacterSprite::GetBiorhythms() const { return nullptr; }

int CharacterSprite::GetOverallEmotionValue(int) const { return 0; }

void CharacterSprite::DispatchEmotions(EmotionToken&) {}

const char* CharacterSprite::GetEmotionStringName(int kind) const
{
    // The returned text lives in one buffer shared by all characters, so the next call overwrites
    // it. Sixteen bytes hold the longest 32-bit number, -2147483648, with its terminator.
    static char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", kind);
    return buffer;
}

int CharacterSprite::GetMaxPetEmotionName() const { return 0; }

WatchWindow* CharacterSprite::GetGoalWatchWindow() const { return nullptr; }

void CharacterSprite::RequestRemoveDownloadedScripts()
{
    // This only records the request and forgets the current downloaded action and its goal; no
    // script is removed here.
    mDownloadAction = false;
    mRemoveDownloadRequest = true;
    mDownloadedScriptsGoal = -1;
}

XPoint CharacterSprite::GetSpriteLocation1(VrelSprite* sprite)
{
    // Null stands for this character itself. Callers rely on that to get their own position, as
    // GetDistanceToSprite1 does.
    if (!sprite) return GetDrawPoint();
    Sprite_Case* shelf = Get_g_Case();
    if (shelf && sprite->GetInHost() == shelf && IsShelfMinimized0()) {
        // A pet in the minimised case is where the case (or, in the adoption centre, its counter) is shown.
        const CShlGlobals* shl = Get_ShlGlobals();
        Sprite_Adpt* centre = Get_g_Adpt();
        if ((shl && shl->mShlMode != 0) || !centre) return shelf->GetDrawPoint();
        return centre->GetDrawPoint();
    }
    return sprite->GetDrawPoint();
}

XRect CharacterSprite::GetSpriteDrawRect1(VrelSprite* sprite)
{
    // Here null stands for the cursor, unlike in GetSpriteLocation1, where it means this
    // character. Without a cursor sprite the result is a default rectangle.
    if (!sprite) {
        VrelSprite* cursor = s_CursorSprite;
        return cursor ? cursor->GetDrawRect() : XRect();
    }
    Sprite_Case* shelf = Get_g_Case();
    if (shelf && sprite->GetInHost() == shelf && IsShelfMinimized0()) {
        // For a sprite in the minimised case a box of 20 by 20 around its shown place serves as
        // its rectangle: a place at (200, 100) gives (190, 90) to (210, 110).
        const XPoint p = GetSpriteLocation1(sprite);
        return XRect(p.x - 10, p.y - 10, p.x + 10, p.y + 10);
    }
    return sprite->GetDrawRect();
}

int CharacterSprite::GetSpriteSpeed1(VrelSprite* sprite) const
{
    if (!sprite) return 0;
    // While the cursor has the sprite, its speed is the distance between the two latest cursor
    // positions rather than the sprite's own figure; without shell globals it is 0.
    if (IsSpriteBeingHeldByCursor1(sprite)) {
        const CShlGlobals* shl = Get_ShlGlobals();
        return shl ? GetRoundedDistance(shl->mCursorHistory[0], shl->mCursorHistory[1]) : 0;
    }
    return int(sprite->GetSpeed());
}

bool CharacterSprite::IsSpriteBeingHeldByAPetOrMouse1(VrelSprite* sprite) const
{
    Area* area = g_Oberon.GetCurrentArea();
    if (!sprite || !area) return false;
    tlvector<VrelSprite*> characters;
    area->GetHostList(characters, ChrzMatch(), kHostAll);
    // This character is left out, so the answer is about being held by someone else. The deep
    // search also reaches characters inside other hosts, such as the case.
    for (VrelSprite* character : characters)
        if (character != this && character->GetControlSprite() == sprite) return true;
    return false;
}

bool CharacterSprite::IsSpriteBeingHeldByCursor1(VrelSprite* sprite) const
{
    VrelSprite* cursor = s_CursorSprite;
    // The cursor sprite counts as held by itself, so callers may pass the cursor where they would
    // pass a toy.
    return sprite && cursor && (sprite == cursor || sprite->GetGrabbing() == cursor);
}

bool CharacterSprite::IsSpriteBeingHeldBySprite2(VrelSprite* sprite, VrelSprite* holder) const
{
    // The cursor holds by grabbing, while pets and mice hold through their control sprite, so the
    // two kinds of holder need different tests.
    if (holder && holder == s_CursorSprite.get()) return IsSpriteBeingHeldByCursor1(sprite);
    return IsSpriteBeingHeldByThisPetOrMouse2(sprite, holder);
}

bool CharacterSprite::IsSpriteBeingHeldByThisPetOrMouse2(VrelSprite* sprite, VrelSprite* holder) const
{
    if (!holder || !(IsThisAPet(holder) || IsThisAMouse(holder))) return false;
    return holder->GetControlSprite() == sprite;
}

VrelSprite* CharacterSprite::GetSpriteHoldingSprite1(VrelSprite* sprite) const
{
    return GetSpriteHoldingThis(sprite);
}

VrelSprite* CharacterSprite::GetWhatThisSpriteIsHolding1(VrelSprite* sprite) const
{
    if (!sprite) return nullptr;
    // What the user holds is kept in a shared pointer of its own, not in a control sprite of the
    // cursor.
    if (sprite == s_CursorSprite.get()) return s_UserGrab;
    if (IsThisAPet(sprite) || IsThisAMouse(sprite)) return dynamic_cast<VrelSprite*>(sprite->GetControlSprite());
    return nullptr;
}

bool CharacterSprite::IsSpriteInShelf1(VrelSprite* sprite) const
{
    // For a mouse its hole takes the place of the case, and the test works even where no case is
    // present.
    if (sprite && IsMouse(*sprite)) return IsMouseInHole(*sprite);
    if (!sprite || !IsShelfHere0()) return false;
    return sprite->GetInHost() == Get_g_Case();
}

// IsShelfHere0 has to be tested first: it establishes that the case exists before its size is
// read.
bool CharacterSprite::IsShelfMinimized0() const { return IsShelfHere0() && Get_g_Case()->GetCaseSize() == 0; }

bool CharacterSprite::IsShelfHere0() const
{
    Sprite_Case* shelf = Get_g_Case();
    Area* area = g_Oberon.GetCurrentArea();
    return shelf && area && shelf->GetInHost() == static_cast<Host*>(area);
}

bool CharacterSprite::IsSpriteJuxtaposedWithShelf1(VrelSprite* sprite, bool strict)
{
    if (!sprite || !IsShelfHere0()) return false;
    const XRect s = sprite->GetDrawRect();
    const XRect c = Get_g_Case()->GetDrawRect();
    const bool horizontal = (s.left >= c.left && s.left <= c.right) || (s.right >= c.left && s.right <= c.right);
    // The sprite's bottom edge may lie up to half its height above the case's top, but must stay
    // above the case's bottom. For a sprite 80 high and a case top at 400, the bottom must be
    // greater than 360.
    const bool vertical = c.top - (s.bottom - s.top) / 2 < s.bottom && s.bottom < c.bottom;
    const bool touching = horizontal && vertical;
    // The strict form accepts only this contact. The loose form also accepts a sprite whose draw
    // point is lower on the screen than the middle of the case, wherever it is horizontally.
    if (strict || touching) return touching;
    return sprite->GetDrawPoint().y > (c.top + c.bottom) / 2;
}

bool CharacterSprite::IsSpriteInContainer1(VrelSprite* sprite) const
{
    // A sprite held by a pet is ruled out first, so being carried does not count as being in a
    // container.
    if (!sprite || HeldByAPet(sprite)) return false;
    VrelSprite* container = ContainingSprite(*sprite);
    if (container && !container->GetIsKovi()) return true;
    // With no container around it, or with a pet as its host, a sprite still counts as contained
    // when it is rooted.
    return sprite->GetRooted();
}

bool CharacterSprite::IsSpriteInStrongContainer1(VrelSprite* sprite) const
{
    if (!sprite || HeldByAPet(sprite)) return false;
    // A mouse is decided by its hole alone; none of the tests below applies to it.
    if (IsMouse(*sprite)) return IsMouseInHole(*sprite);
    // A sprite that can be neither grabbed nor is active counts as firmly held, even with no
    // container around it.
    if (!sprite->GetGrabable() && !sprite->GetActive()) return true;
    if (sprite->GetInHost() == Get_g_Case() && sprite->GetInHost() && IsShelfMinimized0()) return true;
    // A rooted sprite is fixed in place. One of toy kind 10 counts the same way until it has been
    // moved for the first time.
    if (sprite->GetRooted() || (sprite->GetAdjValue(eAdjToyz) == 10 && !sprite->GetMoved())) return true;
    VrelSprite* container = ContainingSprite(*sprite);
    if (!container) return false;
    // A container class that keeps a number of its own (-1 where it keeps none) is strong only for a character
    // that is itself a hole. So is the case's shelf while it is shown open: pets swat things off it (minimised,
    // above, it holds them).
    const int32_t value = container->GetContainerValue(0);
    if ((value != 0 && value != -1) || container == Get_g_Case()) return GetAdjValue(eAdjToyz) == 16;
    return true;
}

bool CharacterSprite::IsSpriteInThisContainer2(VrelSprite* sprite, VrelSprite* container) const
{
    if (!sprite || !container) return false;
    return sprite->GetIsInside(*container);
}

bool CharacterSprite::IsSpriteAboveHorizon1(VrelSprite* sprite) const
{
    return sprite && IsPointAboveHorizon1(const_cast<CharacterSprite*>(this)->GetSpriteLocation1(sprite));
}

bool CharacterSprite::IsPointAboveHorizon1(XPoint point) const
{
    Area* area = g_Oberon.GetCurrentArea();
    // Screen y grows downwards, so a point is above the horizon when the horizon's y is the
    // larger. The horizon is asked for at this point because it is a function of the place.
    return area && area->GetHorizonAt(point) > point.y;
}

bool CharacterSprite::AmIAttachedToSprite1(VrelSprite* sprite) const
{
    // Passing null asks whether this character has no control sprite at all.
    return const_cast<CharacterSprite*>(this)->GetControlSprite() == sprite;
}

bool CharacterSprite::AmIOverlappingWithSprite1(VrelSprite* sprite) const
{
    // A null sprite tests the overlap with the cursor, because GetSpriteDrawRect1 reads null that
    // way.
    const XRect other = const_cast<CharacterSprite*>(this)->GetSpriteDrawRect1(sprite);
    return GetDrawRect().Intersects(other);
}

int CharacterSprite::GetDistanceToSprite1(VrelSprite* sprite) const
{
    auto* self = const_cast<CharacterSprite*>(this);
    // Both ends go through GetSpriteLocation1, so a null sprite measures this character against
    // itself and gives 0.
    return GetRoundedDistance(self->GetSpriteLocation1(nullptr), self->GetSpriteLocation1(sprite));
}

int CharacterSprite::GetAngleBetweenSprites2(VrelSprite* from, VrelSprite* to) const
{
    auto* self = const_cast<CharacterSprite*>(this);
    XPoint a = self->GetSpriteLocation1(from);
    XPoint b = self->GetSpriteLocation1(to);
    // The direction from a to b: PtToPtAngle measures from its second point to its first.
    const int angle = PtToPtAngle(&b, &a);
    // Sprites at the same place have no direction between them. They report 0, which cannot be
    // told from a real angle of 0.
    return angle == kNoAngle ? 0 : angle;
}

int CharacterSprite::GetDistanceFromPointToSprite2(XPoint point, VrelSprite* sprite) const
{
    return GetRoundedDistance(point, const_cast<CharacterSprite*>(this)->GetSpriteLocation1(sprite));
}

// The shell's frames are counted as 20 to the second, and fractions are dropped: 50 frames give 2
// seconds.
int CharacterSprite::GetSecondsSinceFrame(long frame) const { return int((ShellFrame() - frame) / 20); }

int CharacterSprite::PtToPtAngle(XPoint* p, XPoint* q) const
{
    if (*p == *q) return kNoAngle;
    // The added 64 turns the zero direction from right to up, as screen y grows downwards. With p
    // straight above q, atan2 gives -64 and the result is 0; with p to the right of q it is 0 + 64
    // = 64.
    const double turn = std::atan2(double(p->y) - q->y, double(p->x) - q->x) * 256.0 / (2 * std::numbers::pi);
    return NormalizeAngleFunc(RoundToInt(turn) + 64);
}

bool CharacterSprite::ArePointsTooFarApart(XPoint a, XPoint b, int limit) const
{
    // Each axis is tested on its own, so the limit describes a square. With limit 100, an offset
    // of (90, 90) is not too far although the straight distance is about 127. The 64-bit
    // differences cannot overflow.
    return std::abs(int64_t(a.x) - b.x) > limit || std::abs(int64_t(a.y) - b.y) > limit;
}

XPoint CharacterSprite::GetOltaroFuturePoint(int k, XPoint now, XPoint before)
{
    // Carries the last step on in a straight line for k more steps: moving from x 100 to x 110
    // with k 3 gives 110 + 3 * 10 = 140.
    return XPoint(now.x + k * (now.x - before.x), now.y + k * (now.y - before.y));
}

XPoint CharacterSprite::ProjectPointGivenRotation(XPoint start, int angle, XPoint move, bool limits)
{
    XPoint p = start;
    // The move is relative to the facing: y runs along the angle and x runs a quarter turn (64
    // steps) from it. A zero part is skipped and adds no movement.
    if (move.x != 0) ProjectPoint(&p, angle + 64, move.x);
    if (move.y != 0) ProjectPoint(&p, angle, move.y);
    if (limits && GetIsKovi()) {
        // A point that did not move gives no direction to turn within: the limits stay as they were.
        const int direction = PtToPtAngle(&p, &start);
        if (direction != kNoAngle) {
            // The pet may turn 32 steps, or 45 degrees, to either side of the direction in which
            // the point was projected.
            mTurnLimits[0] = NormalizeAngleFunc(direction - 32);
            mTurnLimits[1] = NormalizeAngleFunc(direction + 32);
        }
    }
    return p;
}

bool CharacterSprite::GetStrongestTerritoryMarking(XPoint* out)
{
    const XPoint here = GetSpriteLocation1(nullptr);
    const TerritoryMarking* best = nullptr;
    int bestScore = 0;
    for (const TerritoryMarking& mark : s_TerritoryMarkings) {
        // Free slots and the character's own marks are passed over, so it reacts only to marks
        // left by others.
        if (mark.owner == 0 || mark.owner == GetSessionID()) continue;
        const int d = GetRoundedDistance(here, XPoint(mark.x, mark.y));
        const int divisor = d / 10 >= 2 ? d / 10 : 1;
        // Strength fades with each ten pixels of distance, from 20 pixels on. A mark of strength
        // 100 scores 100 / 25 = 4 at distance 250 and the full 100 at distance 15. The floor of 1
        // keeps a weak or distant mark in the running.
        const int score = std::max(mark.strength / divisor, 1);
        // Only a higher score replaces the best so far, so on a tie the mark in the earlier slot
        // wins.
        if (!best || score > bestScore) best = &mark, bestScore = score;
    }
    if (!best) return false;
    if (out) *out = XPoint(best->x, best->y);
    return true;
}

void CharacterSprite::SetTerritoryMarking(XPoint point, int strength)
{
    TerritoryMarking* slot = nullptr;
    for (TerritoryMarking& mark : s_TerritoryMarkings)
        if (!slot && mark.owner == 0) slot = &mark;
    if (!slot) {
        TerritoryMarking* marks = s_TerritoryMarkings;
        // With both slots taken, the mark with the older frame stamp is overwritten, whoever owns
        // it; equal stamps give up the first slot.
        slot = marks[1].frame < marks[0].frame ? &marks[1] : &marks[0];
    }
    *slot = TerritoryMarking{GetSessionID(), point.x, point.y, strength, 1, int32_t(ShellFrame())};
}

VrelSprite* CharacterSprite::GetHoleToBuryInto()
{
    AdjMatch holes;
    holes.Append(eAdjToyz, eTestEqual, 16);
    const tlvector<VrelSprite*> found = CurrentAreaSprites(holes);
    // The first hole with a size above 0 is taken at once; the random choice below applies only
    // when there is none.
    for (VrelSprite* hole : found)
        if (hole->GetAdjValue(eAdjSize) > 0) return hole;
    // A single empty hole is the one just dug: choosing it would bury into the digger's own hole.
    return found.GetCount() >= 2 ? found[PickIndex(found.GetCount())] : nullptr;
}

VrelSprite* CharacterSprite::GetHoleToDigUp()
{
    AdjMatch holes;
    holes.Append(eAdjToyz, eTestEqual, 16);
    // The hole must have something in it, as its host size shows; the first such hole in host
    // order is returned.
    for (VrelSprite* hole : CurrentAreaSprites(holes))
        if (hole->GetHostSize(0) > 0) return hole;
    return nullptr;
}

VrelSprite* CharacterSprite::GetBasketNearby()
{
    const XPoint here = GetSpriteLocation1(nullptr);
    for (VrelSprite* basket : CurrentAreaSprites(BaskMatch())) {
        XRect r = basket->GetDrawRect();
        // The test rectangle is the basket's, moved up by 50 pixels, so it is matched by a
        // character standing over the basket rather than level with it.
        r.Offset(0, -50);
        if (r.Contains(here)) return basket;
    }
    return nullptr;
}

VrelSprite* CharacterSprite::GetPillowWeWereDroppedOn()
{
    // The probe lies 15 pixels below the character's drawn bottom, where the thing it rests on
    // should be.
    const XPoint probe(GetDrawPoint().x, GetDrawRect().bottom + 15);
    AdjMatch soft;
    soft.Append(eAdjSize, eTestAtLeast, 75);
    soft.Append(eAdjSoft, eTestAtLeast, 75);
    for (VrelSprite* pillow : CurrentAreaSprites(soft)) {
        XRect r = pillow->GetDrawRect();
        // The pillow's rectangle reaches 40 pixels further down. With its bottom at 300 the probe
        // is accepted to about 340, which means a character whose own bottom is at about 325.
        r.bottom += 40;
        if (r.Contains(probe)) return pillow;
    }
    return nullptr;
}

int CharacterSprite::GetAllToys(bool deep, VrelSprite* host, tlvector<XTSmartPtr<VrelSprite>>& out, bool wider,
                                bool append)
{
    AdjMatch toys;
    toys.Append(eAdjType, eTestEqual, 6);
    // Toy kind 16 is the holes that GetHoleToDigUp searches, so holes do not appear among the
    // toys.
    toys.Append(eAdjToyz, eTestNotEqual, 16);
    toys.Append(eAdjToyz, eTestNotEqual, 28);
    // Setting wider adds conditions and so can only shorten the list: kind 33 and sizes of 100 and
    // above drop out as well.
    if (wider) {
        toys.Append(eAdjToyz, eTestNotEqual, 33);
        toys.Append(eAdjSize, eTestAtMost, 99);
    }
    tlvector<VrelSprite*> found;
    CollectFromAreaAndPets(deep, host, toys, found);
    // With append set, earlier entries stay in the list and are included in the returned count.
    if (!append) out.Clear();
    for (VrelSprite* toy : found)
        if (toy) out.Append() = toy;
    return out.GetCount();
}

VrelSprite* CharacterSprite::MyGet1VrelByAdj(bool deep, VrelSprite* host, ...) const
{
    AdjMatch match;
    va_list args;
    va_start(args, host);
    // The arguments after host come in threes of adjective, test and value, all read as int. The
    // list must end with -1 in the adjective's place, since nothing else stops the reading.
    for (;;) {
        const int adjective = va_arg(args, int);
        if (adjective == -1) break;
        const int test = va_arg(args, int);
        const int value = va_arg(args, int);
        match.Append(EAdj(adjective), test, value);
    }
    va_end(args);
    tlvector<VrelSprite*> found;
    CollectFromAreaAndPets(deep, host, match, found);
    // One of the matching sprites is drawn at random. The check for an empty list must come first,
    // as PickIndex divides by the count.
    return found.GetCount() ? found[PickIndex(found.GetCount())] : nullptr;
}

bool CharacterSprite::GetOtherPetSprites(tlvector<XTSmartPtr<CharacterSprite>>& out, int kind) const
{
    if (Area* area = g_Oberon.GetCurrentArea()) {
        // Kind -1 asks for characters of every kind and takes them from the scene's pets, leaving
        // out this one and those due for deletion. Other kinds are searched for through the area.
        // In both cases out is added to, not cleared.
        if (kind == -1) {
            for (VrelSprite* sprite : g_Oberon.GetScenePets())
                if (sprite != this && !sprite->GetShouldIBeDeleted())
                    if (auto* character = dynamic_cast<CharacterSprite*>(sprite)) out.Append() = character;
            return out.GetCount() > 0;
        }
        tlvector<VrelSprite*> found;
        {
            AdjMatch sameKind;
            sameKind.Append(eAdjChrz, eTestEqual, kind);
            area->GetHostList(found, sameKind, kHostAll);
        }
        for (VrelSprite* sprite : found)
            if (auto* character = dynamic_cast<CharacterSprite*>(sprite); character && character != this)
                out.Append() = character;
    }
    return out.GetCount() > 0;
}

bool CharacterSprite::GetOtherSuitablePet(XTSmartPtr<CharacterSprite>& out, int) const
{
    tlvector<XTSmartPtr<CharacterSprite>> others;
    out = nullptr;
    // The partner is looked at only after this test, so a character with no others in the scene
    // gets false even if it still has a partner set.
    if (!GetOtherPetSprites(others, -1)) return false;
    // A partner that is a pet comes before the others and is not tested for being dependent.
    // Otherwise the first independent one in the list is chosen.
    if (mPartner && mPartner->GetIsKovi()) {
        out = mPartner.get();
        return true;
    }
    for (const XTSmartPtr<CharacterSprite>& other : others)
        if (other && !other->GetIsDependent()) {
            out = other.get();
            return true;
        }
    return false;
}

bool CharacterSprite::AreWeNearPetDoor() const
{
    // One door is drawn for each call, so where there are several the answer concerns only the one
    // drawn.
    VrelSprite* door = FindRandomPetDoor();
    if (!door) return false;
    const XPoint here = const_cast<CharacterSprite*>(this)->GetSpriteLocation1(nullptr);
    return GetRoundedDistance(here, door->GetDrawRect().GetCenter()) < 75;
}

int CharacterSprite::GetSpriteRotation1(VrelSprite* sprite) const
{
    if (!sprite) return 0;
    // A pet's facing allows for the angle at which its current frame is drawn.
    if (IsThisAPet(sprite)) return sprite->GetFacing();
    if (!IsThisAMouse(sprite)) return 0;
    int tilt = 0, rotation = 0, roll = 0;
    sprite->GetXYZRotation(&tilt, &rotation, &roll);
    return rotation;
}

bool CharacterSprite::IsUserHoldingBrush() const
{
    VrelSprite* held = s_UserGrab;
    return held && held->GetAdjValue(eAdjToyz) == 6;
}

XSprite* CharacterSprite::GetSpritePtrFromGenericType(EScriptSpriteToken token)
{
    // Tokens above 99 are session IDs of particular sprites. The small ones name roles that are
    // looked up at the moment of the call, and an unknown token gives null.
    if (token > 99) {
        for (VrelSprite* sprite : g_Oberon.GetAllSprites())
            if (sprite && sprite->GetSessionID() == token) return sprite;
        return nullptr;
    }
    switch (int(token)) {
    case 1:
        return s_CursorSprite.get();
    case 2:
        return Get_g_Case();
    case 3: {
        XTSmartPtr<CharacterSprite> other;
        return GetOtherSuitablePet(other, -1) ? other.get() : nullptr;
    }
    default:
        return nullptr;
    }
}

int CharacterSprite::GetPetDistanceSort(const void* a, const void* b)
{
    CharacterSprite* reference = s_DistanceSortReference;
    if (!reference) return 0;
    const int da = reference->GetDistanceToSprite1(*static_cast<const XTSmartPtr<CharacterSprite>*>(a));
    const int db = reference->GetDistanceToSprite1(*static_cast<const XTSmartPtr<CharacterSprite>*>(b));
    // The nearer character compares as greater, so an ascending sort puts the farthest first.
    // Distances of 50 for a and 200 for b return 1, which places a after b. Without a reference
    // all compare equal.
    return da < db ? 1 : da == db ? 0 : -1;
}

void CharacterSprite::LookAtRandomPoint()
{
    SetHeadTracking(false, nullptr, HeadTrackMode(0), 2500, false);
    const XRect r = GetDrawRect();
    // A rectangle without width or height still gives its corner.
    const int width = std::max(r.right - r.left, 1);
    const int height = std::max(r.bottom - r.top, 1);
    // x is drawn in a statement of its own so that it takes the first random number and y the
    // second. C++ does not fix the order in which the arguments of one call are evaluated.
    const int x = r.left + platform::GameDraw() % width;
    XPoint p(x, r.top + platform::GameDraw() % height);
    SetHeadTarget(&p, 0);
}

void CharacterSprite::LookForward()
{
    SetHeadTracking(false, nullptr, HeadTrackMode(0), 2500, false);
    // Tracking is switched off first and then the three head angles are aimed at 0, so the head
    // lines up with the body again.
    for (int i : {kFudgerHeadRotation, kFudgerHeadTilt, kFudgerHeadCock}) GetFudger(i).SetAimTarget(0);
}

void CharacterSprite::LookAtUser()
{
    SetHeadTracking(false, nullptr, HeadTrackMode(0), 2500, false);
    BallState& pose = GetNextBallState();
    // Turning the head against the body's rotation points the face out of the screen.
    GetFudger(kFudgerHeadRotation).SetAimTarget(-pose.rotationY);
    GetFudger(kFudgerHeadTilt).SetAimTarget(0);
    GetFudger(kFudgerHeadCock).SetAimTarget(0);
    pose.lookMode = 2;
    pose.eyeEnlargement = 0;
}

void CharacterSprite::AimEyelids(int closure, int angle)
{
    // Closure runs from 0 for wide open to 100 for shut, and both eyes get the same value. These
    // are aim targets.
    GetFudger(kFudgerLEyelidHeight).SetAimTarget(closure);
    GetFudger(kFudgerREyelidHeight).SetAimTarget(closure);
    // kKeepAngle leaves the tilt targets as they are, so a pet that shuts its eyes keeps the slant
    // of its last expression.
    if (angle == kKeepAngle) return;
    GetFudger(kFudgerLEyelidTilt).SetAimTarget(angle);
    GetFudger(kFudgerREyelidTilt).SetAimTarget(angle);
}

void CharacterSprite::ResetEyelids()
{
    // The four eyelid fudgers are reset before new targets are set, so no earlier expression
    // carries over; the neutral aim is 20 closed with no tilt.
    for (int i : {kFudgerREyelidHeight, kFudgerLEyelidHeight, kFudgerREyelidTilt, kFudgerLEyelidTilt})
        GetFudger(i).Reset();
    AimEyelids(20, 0);
}

// In these expressions the first number is closure and the second tilt. Sad and mean share a
// closure of 30 and differ only in the sign of the tilt, 40 against -40.
void CharacterSprite::EyesNormal() { AimEyelids(20, 10); }
void CharacterSprite::EyesClosed() { AimEyelids(100, kKeepAngle); }
void CharacterSprite::EyesWideOpen() { AimEyelids(0, kKeepAngle); }
void CharacterSprite::EyesSad() { AimEyelids(30, 40); }
void CharacterSprite::EyesMean() { AimEyelids(30, -40); }
void CharacterSprite::EyesPleased() { AimEyelids(65, 20); }
void CharacterSprite::EyesTired() { AimEyelids(70, 10); }

int CharacterSprite::MapBiorhythmToRange(PetBiorhythm which, int a, int b)
{
    // A character that is not a pet gives 0 whatever the range, even when 0 lies outside a to b.
    if (!GetIsKovi()) return 0;
    return Map0To100ToRange(PetSprite::GetPetBiorhythm2(this, which), a, b);
}

int CharacterSprite::MapTraitToRange(BehaviorTrait trait, int a, int b) const
{
    return Map0To100ToRange(GetTraitValue2(this, trait), a, b);
}

int CharacterSprite::GetTraitValue2(const CharacterSprite* character, BehaviorTrait trait) const
{
    // Null means this character. One without a personality, or a trait outside its list, reads as
    // the middle value 50, so MapTraitToRange then lands halfway between its bounds.
    if (!character) character = this;
    const Personality* personality = character->GetPersonality();
    const GoalDescriptor* traits = personality ? personality->GetGoalAttitudes() : nullptr;
    // Read in place: a copy of a value does not carry its decay tick, and its offset would decay away at once.
    if (traits && trait >= 0 && trait < traits->GetCount()) return (*traits)[trait].Center();
    return 50;
}

void CharacterSprite::DecrementTraitValue3(const CharacterSprite*, BehaviorTrait, int) {}

void CharacterSprite::IncrementTraitValue3(const CharacterSprite*, BehaviorTrait, int) {}

void CharacterSprite::GetGoalInfo5(VrelSprite* character, int* goal, int* parameter, VrelSprite** target1,
                                   VrelSprite** target2) const
{
    auto* pet = dynamic_cast<PetSprite*>(character);
    GoalManager* goals = pet ? pet->GetGoalManager() : nullptr;
    const GoalToken* token = goals ? goals->GetActiveGoalToken() : nullptr;
    // Each output is optional. Without a pet, a goal manager or an active goal the numbers become
    // -1 and the targets null, so callers never read stale values.
    if (goal) *goal = token ? token->kind : -1;
    if (parameter) *parameter = token ? token->parameters[0] : -1;
    if (target1) *target1 = token ? token->target1.get() : nullptr;
    if (target2) *target2 = token ? token->target2.get() : nullptr;
}

void CharacterSprite::GetOrientationInfo(int ball, XPoint* ballPoint, VrelSprite* sprite, XPoint* location,
                                         int* facing, XPoint* offset)
{
    const XPoint from = GetBallPoint(ball);
    const XPoint to = GetSpriteLocation1(sprite);
    if (ballPoint) *ballPoint = from;
    if (location) *location = to;
    if (offset) *offset = to - from;
    if (!facing) return;
    // The facing falls into four quarters centred on 0, 64, -64 and the half turn. A rotation of 0
    // gives 1 in the scene and 3 for a sprite in the case; 64 gives 0 and 2.
    const int r = GetSpriteRotation1(this);
    // The case is seen from another side than the scene, so its quarters are turned.
    if (!IsSpriteInShelf1(sprite)) *facing = r < -96 ? 3 : r <= -32 ? 2 : r <= 32 ? 1 : r <= 96 ? 0 : 3;
    else *facing = r <= -96 ? 1 : r <= -64 ? 0 : r < 64 ? 3 : r <= 96 ? 2 : 1;
}

void CharacterSprite::EnterBackyard()
{
    // The shell's last petted pet is passed on to another suitable pet, or cleared, before this
    // one leaves.
    if (CShlGlobals* shl = Get_ShlGlobals(); shl && shl->mLastPettedPet.get() == this) {
        XTSmartPtr<CharacterSprite> other;
        shl->mLastPettedPet = GetOtherSuitablePet(other, -1) ? other.get() : nullptr;
    }
    // The mark is set before the linked pet is visited. If the two link to each other, the
    // partner's call finds this pet already marked and the recursion ends.
    SetShouldIBeDeleted(true);
    auto* pet = dynamic_cast<PetSprite*>(this);
    // A link of 65535 means no linked pet. Only the low 16 bits of a session ID are compared
    // below, because the stored link is compared in that width.
    if (!pet || pet->mLinkedSpriteID == 65535) return;
    for (VrelSprite* sprite : g_Oberon.GetAllSprites())
        if (auto* linked = dynamic_cast<CharacterSprite*>(sprite);
            linked && linked != this && uint16_t(linked->GetSessionID()) == pet->mLinkedSpriteID) {
            if (!linked->GetShouldIBeDeleted()) linked->EnterBackyard();
            return;
        }
}

ToySprite* CharacterSprite::GetNewSSProp()
{
    // Clothing is left out before the draw: drawing until a toy turns up never ends when there is none.
    tlvector<const LoadInfo*> candidates;
    for (const LoadInfo& info : DownloadInfo::s_DownloadedToyz)
        if (!std::strstr(info.DName, "clothes") && !std::strstr(info.DName, ".clo")) candidates.Append(&info);
    if (candidates.GetCount() == 0) return nullptr;
    const LoadInfo& chosen = *candidates[PickIndex(candidates.GetCount())];
    platform::Trace(platform::kTraceBehaviour, "GetNewSSProp: Attempting to choose toy %s", chosen.name);

    XDownload* built = XDownload::DLLNew(kLoadTypeToy, chosen.DName, chosen.itemNumber);
    // A download that is not a toy is deleted here, since this function built it and nobody else
    // has received it.
    auto* toy = dynamic_cast<ToySprite*>(built);
    if (!toy) {
        delete built;
        return nullptr;
    }
    toy->InitToy(true, nullptr);
    // A screen-saver prop is never saved with the scene.
    toy->GetLoadInfo().flags |= 0x200;
    // These tests read the adjectives of the finished sprite, so they can run only after the toy
    // has been built and initialised. A rejected toy is deleted and the caller gets null; no
    // second draw is made.
    if (toy->GetAdjValue(eAdjType) != 6 || toy->GetAdjValue(eAdjToyz) == 9 || toy->GetAdjValue(eAdjSize) == 100 ||
        toy->GetDontBringToScreenSaver()) {
        delete toy;
        return nullptr;
    }
    platform::Trace(platform::kTraceBehaviour, "GetNewSSProp: picked toy %s", toy->GetLoadInfo().name);
    g_Oberon.MoveVrelToHere(*toy, -1);
    // A pet carries its prop in the mouth; ReturnSSProp finds it there.
    if (GetIsKovi()) SetControlSprite(toy, eShiftCarry, eStackModePlain, MapFromUBall(UBall(3)), -1);
    toy->SetUsed(this);
    return toy;
}

void CharacterSprite::ReturnSSProp()
{
    auto* prop = dynamic_cast<VrelSprite*>(GetControlSprite());
    // The prop is whatever the character holds at this moment, so one that has already been let go
    // is not found. Something whose part value is 100 is left in place.
    if (!prop || prop->GetAdjValue(eAdjPart) == 100) return;
    // The hold is ended before the prop is marked for deletion, so the character does not go on
    // controlling a sprite that is about to disappear.
    EndControlSprite();
    platform::Trace(platform::kTraceBehaviour, "ReturnSSProp: Killing %s", prop->GetLoadInfo().name);
    prop->SetShouldIBeDeleted(true);
}

int CharacterSprite::Map0To100ToRange(int value, int a, int b)
{
    const int64_t lo = std::min(a, b);
    const int64_t span = std::abs(int64_t(b) - a);
    // Value 0 maps to a and 100 to b, whichever is larger. From 20 to 60, value 25 gives 20 + 40 *
    // 25 / 100 = 30; from 60 to 20 it gives 20 + 40 * 75 / 100 = 50. Values outside 0 to 100 are
    // not clamped.
    if (b > a) return int(lo + span * value / 100);
    return int(lo + span * (100 - int64_t(value)) / 100);
}

int CharacterSprite::MapValueTo0To100Range(int value, int a, int b)
{
    const int64_t span = std::abs(int64_t(b) - a);
    // Equal bounds leave no range to place the value in.
    if (span == 0) return 0;
    if (b > a) return int(100 * int64_t(value) / span);
    return int(100 * (span - value) / span);
}

int CharacterSprite::GetRoundedDistance(XPoint a, XPoint b)
{
    // The differences are widened before squaring, as a distance of 46341 squared already exceeds
    // a 32-bit int.
    const int64_t dx = int64_t(a.x) - b.x;
    const int64_t dy = int64_t(a.y) - b.y;
    return RoundToInt(std::sqrt(double(dx * dx + dy * dy)));
}
