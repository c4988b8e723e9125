// What the walk leans on: the arrival test, the screen areas, the prediction of the pet's own path and of a
// moving target, the layered gait, the head while walking, the catch of a flying toy and the bumping of loose
// toys; and two places a goal may send the pet to.
#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/pet/WalkArea.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/Area.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

using shellstate::PlayAreaOr;

// The layered start and stop actions of the gaits that have them.
struct LayeredGait {
    int gait, start, stop;
};
constexpr LayeredGait kLayeredGaits[] = {{103, 102, 104}, {106, 105, 107}, {109, 108, 110}, {112, 111, 113}};

// Null means the gait has no layered start and stop actions; the callers then push nothing but
// still keep track of the gait.
const LayeredGait* FindLayeredGait(int gait)
{
    for (const LayeredGait& g : kLayeredGaits)
        if (g.gait == gait) return &g;
    return nullptr;
}

} // namespace

XSprite* PetSprite::GetSpritePtrFromGenericType(EScriptSpriteToken token)
{
    // A paired action keeps in step with the pet it is paired with: the other pet found otherwise is the first that
    // is no dependent, so a mother nursing her newborn waited for nobody while the newborn waited for her.
    if (token == eTokenOtherPet)
        if (auto* partner = dynamic_cast<CharacterSprite*>(mScriptStates.dialogPartner.get()); partner && partner != this)
            return partner;
    // A token above 99 may be the session number of one of the pet's own utility sprites. If none
    // has it, the base class looks the token up.
    if (token > 99)
        for (const std::unique_ptr<Sprite_Util>& util : mUtilitySprites)
            if (util && util->GetSessionID() == token) return util.get();
    return CharacterSprite::GetSpritePtrFromGenericType(token);
}

int PetSprite::WalkAngleTo(XPoint point)
{
    // In the facing's terms: a pet that faces the point has this rotation.
    XPoint here = GetSpriteLocation1(nullptr);
    const int a = PtToPtAngle(&here, &point);
    // A missing direction becomes 0, so callers can do plain arithmetic on the result.
    return a == kNoAngle ? 0 : a;
}

int PetSprite::WalkFacingOff(XPoint point) { return NormalizeAngleFunc(GetFacing() - WalkAngleTo(point)); }

// Takes half of each draw width off the distance: two sprites 100 wide whose locations are 130
// apart have a gap of 30. Overlapping sprites can give a negative gap, which passes any reach of 0
// or more.
int PetSprite::GetGapToSprite1(VrelSprite* sprite)
{
    return GetDistanceToSprite1(sprite) - (GetSpriteDrawRect1(sprite).Width() / 2 + GetDrawRect().Width() / 2);
}

// Arrival needs three things at once: close enough, an accepted facing, and a facing near enough
// to the direction of the locomotion target. A detour loosens this to one margin of reach and the
// full circle of 256 steps, because a waypoint only has to be passed, while a real target uses the
// distance and angles set for the walk.
bool PetSprite::IsLocomotionTargetReached(VrelSprite* sprite)
{
    if (!sprite || sprite == Get_EmptySprite()) return false;
    const PetPerception::Locomotion& l = mPerception.locomotion;
    const bool detour = mWalk.detouring;
    const int reach = detour ? GetInternals().edgeMarginX : l.distance;
    const int low = detour ? -128 : l.angles[0], high = detour ? 128 : l.angles[1];
    const int tolerance = detour ? 128 : l.angles[2];
    const bool centre = detour ? false : mWalk.centreDistance;

    const int distance = centre ? GetDistanceToSprite1(sprite) : GetGapToSprite1(sprite);
    if (distance > reach || AtTheCaseAwayFrom(sprite)) return false;

    const int rotation = NormalizeAngleFunc(GetFacing());
    // For a sprite in the shelf or above the horizon the requested window is ignored; the pet must
    // be turned at least 64 steps away from 0, and this holds during a detour too.
    if (IsSpriteInShelf1(sprite) || IsSpriteAboveHorizon1(sprite)) {
        if (rotation < 64 && rotation > -64) return false;
    } else if (low <= high) {
        // An ordinary window accepts what lies between its ends. With low 100 and high -100 the
        // window wraps instead, so 120 and -120 pass while 0 is refused.
        if (rotation < low || rotation > high) return false;
    } else if (rotation > high && rotation < low) {
        // A low above the high wraps round through the back.
        return false;
    }
    VrelSprite* target = mPerception.locomotionTarget.get();
    const int direction = target ? WalkAngleTo(GetSpriteLocation1(target)) : 0;
    return std::abs(NormalizeAngleFunc(rotation - direction)) <= tolerance;
}

bool PetSprite::AtTheCaseAwayFrom(VrelSprite* target)
{
    // A dock refuses a target on the other side of the case's shelf; the walk goes on until the pet is clear.
    return IsShelfHere0() && IsSpriteJuxtaposedWithShelf1(this, true) && !IsSpriteJuxtaposedWithShelf1(target, true);
}

namespace {

// Shrinks the play area by half a body margin on each side, so a location inside it keeps that
// much distance from the borders.
XRect WellInside(const XRect& play, const KoviInternals& body)
{
    const int halfWidth = body.edgeMarginX / 2, halfHeight = body.edgeMarginY / 2;
    return XRect(play.left + halfWidth, play.top + halfHeight, play.right - halfWidth, play.bottom - halfHeight);
}

} // namespace

// The answer is 1 well inside the play area, 2 inside it but close to a border, and 3 outside. The
// test looks at the sprite's location, while the border width comes from this pet's own margins,
// whichever sprite is asked about.
int PetSprite::GetSpriteScreenArea(VrelSprite* sprite)
{
    const XPoint at = GetSpriteLocation1(sprite);
    const XRect play = PlayAreaOr(XRect(0, 0, 640, 480));
    if (WellInside(play, GetInternals()).Contains(at)) return 1;
    return play.Contains(at) ? 2 : 3;
}

XPoint PointWellInside(PetSprite& pet, XPoint point)
{
    const XRect inner = WellInside(PlayAreaOr(XRect(0, 0, 640, 480)), pet.GetInternals());
    // A body too large for the play area leaves an empty inner rectangle. std::clamp must not get
    // a low bound above its high one, so the point is handed back unchanged.
    if (inner.right <= inner.left || inner.bottom <= inner.top) return point;
    return XPoint(std::clamp(point.x, inner.left, inner.right - 1), std::clamp(point.y, inner.top, inner.bottom - 1));
}

// Assumes the last step repeats: moving from x 100 to 104, ten frames ahead gives 144.
XPoint PetSprite::GetMyLocomoteFuturePt(int frames)
{
    const XPoint now = mWalk.currentLocation, before = mWalk.previousLocation;
    return XPoint(now.x + frames * (now.x - before.x), now.y + frames * (now.y - before.y));
}

void PetSprite::StartLocomotionLayering(UAction gait)
{
    // A second start is ignored until StopLocomotionLayering has cleared the field, so start and
    // stop actions stay paired. The gait is remembered even if it has no layered actions.
    if (mPerception.locomotionLayering != 0 || gait == 0) return;
    if (const LayeredGait* g = FindLayeredGait(gait)) PushLayeredUAction(g->start, 1, 1);
    mPerception.locomotionLayering = gait;
}

void PetSprite::StopLocomotionLayering()
{
    const int gait = mPerception.locomotionLayering;
    if (gait == 0) return;
    if (const LayeredGait* g = FindLayeredGait(gait)) PushLayeredUAction(g->stop, 1, 1);
    mPerception.locomotionLayering = 0;
}

int PetSprite::GetPostureLayerToDo() { return 0; }

// The order of the tests is the priority: an explicit look target wins, then the snooty pose over
// a long distance, then a carried pet, then mode 4, and only then the walk's own target. The
// distance is stored before the early return, so it stays current even with head tracking off.
void PetSprite::DoLocomoteHeadTracking(int distance)
{
    mWalk.lastDistance = distance;
    if (!mWalk.headTrackingOn) return;
    VrelSprite* target = mPerception.locomotionTarget.get();
    // A sprite in the shelf gets side tracking, whatever mode the walk asked for.
    auto modeFor = [&](VrelSprite* sprite) {
        return IsSpriteInShelf1(sprite) ? eHeadTrackSide : HeadTrackMode(mWalk.headTrackMode);
    };
    if (VrelSprite* look = mPerception.lookTarget.get()) {
        SetHeadTracking(true, look, modeFor(look), 2500, false);
    } else if (GetTraitValue2(this, 9) > 50 && distance > 300) {
        SnootyNose();
    } else if (GetPetIAmCarrying()) {
        EyeTrackSprite1(nullptr);
    } else if (mPerception.locomotion.mode == 4) {
        LookForward();
    } else if (!target || target == s_CursorSprite.get() || (distance > 300 && percentChance(50))) {
        LookAtUser();
    } else {
        SetHeadTracking(true, target, modeFor(target), 2500, false);
    }
}

int PetSprite::GetNumFramesInJumpOrSkid(UAction action)
{
    switch (action) {
    case 49: return 15;
    case 51:
    case 60: return 9;
    case 59: return 7;
    case 61: return 8;
    default: return 10;
    }
}

// Decides whether the pet can catch something arriving at the second point, and with which action.
// A previous action of 0 lets it choose, with chance and traits involved; any other value is kept
// and only checked again, so a second pass does not roll the dice anew. The out parameters are
// written only on success.
bool PetSprite::ComputeCatchToyStuff(XTPoint<int> from, XTPoint<int> to, UAction* action, XTPoint<int>* point,
                                     UAction previous)
{
    const int age = GetPetBiorhythm2(this, eBioAge);
    const bool young = age < 26;
    // The catch can only start from one neutral pose, which differs between pets younger than 26
    // and older ones.
    if (GetCurrentPosition() != MapFromUNeutral(young ? 10 : 9)) return false;
    XPoint a = from, b = to;
    const int direction = [&] {
        const int d = PtToPtAngle(&a, &b);
        return d == kNoAngle ? 0 : d;
    }();
    const int off = std::abs(NormalizeAngleFunc(direction - GetFacing()));
    const int distance = GetRoundedDistance(a, b);
    int chosen = previous;
    // The target is more than 96 steps off the facing, higher on the screen and at most 400 away:
    // this is the case for a backward catch, where reluctance and boldness decide.
    if (off > 96 && b.y < a.y && distance <= 400) {
        if (chosen == 0) {
            if (age < 5 && percentChance(50)) return false;
            if (young && percentChance(MapTraitToRange(5, 100, 50))) return false;
            const bool bold = percentChance(MapTraitToRange(5, 0, 100));
            if (young)
                chosen = bold ? 61 : 60;
            else
                chosen = bold ? PickFrom2(51, 52) : 50;
        }
    } else {
        if (off > 31) return false;
        if (chosen == 0) chosen = age > 25 ? 49 : 59;
        // A forward catch must be able to cover the distance at 10 pixels a frame. Action 49 lasts
        // 15 frames and so needs a distance below 150; action 59 lasts 7 and needs one below 70.
        if (GetNumFramesInJumpOrSkid(UAction(chosen)) * 10 <= distance) return false;
    }
    if (action) *action = UAction(chosen);
    if (point) *point = to;
    return true;
}

// Looks for a catch in two passes, since the flight time depends on the action and the action on
// where the toy will be. The first pass assumes 10 frames and picks the action; the second
// predicts both paths for that action's real length and must still agree before the destination
// and the pending action are set.
bool PetSprite::CheckForCustomLocomoteConditions()
{
    VrelSprite* target = mPerception.locomotionTarget.get();
    if (mWalk.framesWalked == 0 || mPerception.locomotion.mode != 2 || IsCat() || !target) return false;
    const XPoint now = GetSpriteDrawPointLog(target, 0), before = GetSpriteDrawPointLog(target, 1);
    const XPoint ahead = GetOltaroFuturePoint(10, now, before);
    UAction action = UAction(0);
    XTPoint<int> at;
    if (!PlayAreaOr(XRect(0, 0, 640, 480)).Contains(ahead) ||
        !ComputeCatchToyStuff(GetMyLocomoteFuturePt(10), ahead, &action, &at, UAction(0)))
        return false;
    const int frames = GetNumFramesInJumpOrSkid(action);
    if (!ComputeCatchToyStuff(GetMyLocomoteFuturePt(frames), GetOltaroFuturePoint(frames, now, before), &action, &at,
                              action))
        return false;
    mLocomoteDestination = at;
    mWalk.pendingAction = action;
    return true;
}

// Ends a walk on a moving target smoothly. It returns true only when a trial of the blend shows
// the pet landing close to the predicted point; styleTest is set instead when the chance has
// passed or does not apply.
bool PetSprite::CheckForBlendAlign()
{
    const int style = mPerception.locomotion.mode;
    if (style != 1 && style != 2) {
        mWalk.styleTest = true;
        return false;
    }
    const int position = GetCurrentPosition();
    // Nothing to blend from these poses; and as our gaits end each step standing, the closest-approach test still
    // runs there, or a walk that has reached its target would step on the spot beside it for good.
    bool posed = false;
    for (UNeutral n : {9, 10, 1})
        if (position == MapFromUNeutral(n)) posed = true;
    VrelSprite* target = mPerception.locomotionTarget.get();
    if (!target) return false;
    const int frames = position == MapFromUNeutral(5) ? 4 : 15;
    const XPoint ahead =
        GetOltaroFuturePoint(frames, GetSpriteDrawPointLog(target, 0), GetSpriteDrawPointLog(target, 1));
    const int d = GetRoundedDistance(GetSpriteLocation1(nullptr), ahead);
    if (d < 75) {
        // Tracks the closest approach within 75 pixels. Distances of 60, 40 and then 45 set
        // styleTest on the third call, because the pet has begun to move away.
        if (d <= mWalk.bestDistance[0]) {
            mWalk.bestDistance[0] = d;
            mWalk.closingFlag = true;
        } else if (mWalk.closingFlag) {
            mWalk.styleTest = true;
            return false;
        }
    }
    if (posed) return false;
    if (PlayAreaOr(XRect(0, 0, 640, 480)).Contains(ahead) && std::abs(WalkFacingOff(ahead)) <= 32 && d < 75) {
        mWalk.alignFlag = true;
        int d2 = -1;
        // The transition is played for real to see where the carry ball ends up, so the
        // environment is saved first and must be restored on every way out, including when the
        // steps run out.
        SaveEnvironment(false);
        ResetStack(eResetSoft, 5);
        PushTransitionToNeutralPos(MapFromUNeutral(1));
        // A transition that never ends must not hold the frame: try a bounded number of steps.
        for (int pop = 0; pop < kMostBlendAlignPops; ++pop) {
            if (ScriptSprite::PopScript() & kStepStackRanOut) {
                d2 = GetRoundedDistance(GetBallPoint(mPerception.locomotion.carryBall), ahead);
                break;
            }
        }
        RestoreEnvironment();
        if (d2 < 0) {
            platform::Trace(platform::kTraceBehaviour, "blend-align trial gave up after %d steps",
                            kMostBlendAlignPops);
            return false;
        }
        if (d2 < 30) {
            mLocomoteDestination = ahead;
            mWalk.blendNow = true;
            return true;
        }
        // A trial that misses by 30 or more but is no worse than the best so far leaves the walk
        // going for another try; a worse one ends the wait.
        if (d2 <= mWalk.bestDistance[1])
            mWalk.bestDistance[1] = d2;
        else
            mWalk.styleTest = true;
        return false;
    }
    // A trial was already made and the pet has since left the range for one, so it is not waited
    // for again.
    if (mWalk.alignFlag) mWalk.styleTest = true;
    return false;
}

void PetSprite::BumpAnyToys()
{
    Sprite_Case* shelf = Get_g_Case();
    // A pet behind the case and overlapping it touches no toys, as those it seems to touch may be
    // in front.
    if (shelf && IsShelfHere0() && GetIsBehind(*shelf) && GetDrawRect().Intersects(shelf->GetDrawRect())) return;
    tlvector<XTSmartPtr<VrelSprite>> toys;
    GetAllToys(false, nullptr, toys, false, false);
    XRect body = GetDrawRect();
    body = XRect(body.left + 10, body.top + 10, body.right - 10, body.bottom - 10);
    VrelSprite* target = mPerception.locomotionTarget.get();
    for (int i = 0; i < toys.GetCount(); ++i) {
        VrelSprite* toy = toys[i].get();
        // The walk's own target is left alone, or the pet would knock away what it is heading for.
        // Held toys and those of size 100 or more are skipped too.
        if (!toy || toy == target || GetSpriteHoldingSprite1(toy) || toy->GetAdjValue(eAdjSize) >= 100) continue;
        if (!dynamic_cast<Area*>(toy->GetInHost()) || !body.Intersects(toy->GetDrawRect()) || toy->GetRooted())
            continue;
        // Facing steps (0 up the screen) to the physics' radians (0 along x).
        const int heading = GetFacing() + rand2(-40, 40);
        toy->SetVelocity(double(rand2(5, 15)), (heading - 64) * 2 * std::numbers::pi / 256);
        if (percentChance(80)) toy->SetUsed(this);
    }
}

// Allows one nudge per contact. The id of the last nudged pet is kept until that same pet is no
// longer touching; there is room for one id, so nudging another pet replaces it.
bool PetSprite::TouchNudges(const PetSprite& other, bool touching, bool mayNudge)
{
    // A walker standing against a pet would otherwise nudge it at every step, and it could do nothing else.
    const int id = other.GetSessionID();
    if (!touching) {
        if (mNudgedPet == id) mNudgedPet = -1;
        return false;
    }
    if (!mayNudge || mNudgedPet == id) return false;
    mNudgedPet = id;
    return true;
}

bool PetSprite::GetOnscreenIfNeeded(XTPoint<int>* point)
{
    const XRect play = PlayAreaOr(XRect(0, 0, 640, 480));
    const XRect in(play.left + 50, play.top + 50, play.right - 50, play.bottom - 50);
    const XRect r = GetDrawRect();
    // Each test asks whether the whole rectangle lies beyond the area inset by 50. A pet that
    // still overlaps this area is left where it is, and so is a newborn.
    const bool right = r.left > in.right, left = r.right < in.left, below = r.top > in.bottom,
               above = r.bottom < in.top;
    if (!(right || left || below || above) || GetIsNewborn()) return false;
    platform::Trace(platform::kTraceBehaviour, "### NOT ONSCREEN ENOUGH; LOCOMOTING ONSCREEN");
    XPoint at = GetSpriteLocation1(nullptr);
    const int width = GetInternals().edgeMarginX, height = GetInternals().edgeMarginY;
    // Only the coordinate that is out gets changed, so the pet comes in by the shortest way and
    // keeps its other coordinate.
    if (right) at.x = in.right - width;
    if (left) at.x = in.left + width;
    if (below) at.y = in.bottom - height;
    if (above) at.y = in.top + height;
    if (point) *point = at;
    return true;
}

// Picks the corner diagonally opposite the sprite's quarter of the play area, or a random one
// without a sprite. In a 640 by 480 area at the origin, a sprite at (100, 100) sends the pet to
// the lower right. The result is true in every case.
bool PetSprite::TargetACornerToAvoidSprite(VrelSprite* sprite, XTPoint<int>* point)
{
    const XRect play = PlayAreaOr(XRect(0, 0, 640, 480));
    bool onLeft, onTop;
    if (sprite) {
        const XPoint at = GetSpriteLocation1(sprite);
        onLeft = at.x < play.left + play.Width() / 2;
        onTop = at.y < play.top + play.Height() / 2;
    } else {
        onLeft = percentChance(50);
        onTop = percentChance(50);
    }
    const int halfWidth = GetInternals().edgeMarginX / 2, halfHeight = GetInternals().edgeMarginY / 2;
    if (point) {
        point->x = onLeft ? play.right - halfWidth : play.left + halfWidth;
        point->y = onTop ? play.bottom - 2 * halfHeight : play.top + 2 * halfHeight;
    }
    return true;
}
