// The mouse's life of its own: waiting in its hole, peeking, walking to what it is curious about, sniffing and
// nibbling, carrying food home, and running from the pets and the hand.
#include "Kovi/behaviour/engine/BehaviorTrace.h"
#include "Kovi/pet/MouseSprite.h"
#include "Kovi/pet/PetSprite.h"

#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/stage/XCursor.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/Sprite_Food.h"
#include "Kovi/toys/Sprite_Lair.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/BannerSprite.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Clock.h"
#include "Platform/Random.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The game draw is already the generator's number divided by four.
int Pick(int count) { return count > 0 ? platform::GameDraw() % count : 0; }

// The comparisons are strict, so rectangles that merely share an edge do not overlap: one ending
// at x 10 and one starting at x 10 give false.
bool Overlap(const XRect& a, const XRect& b)
{
    return a.left < b.right && a.top < b.bottom && a.right > b.left && a.bottom > b.top;
}

XRect Around(XPoint p, int by) { return XRect(p.x - by, p.y - by, p.x + by, p.y + by); }

// Nothing stops the result from turning inside out when the rectangle is narrower or lower than
// twice by.
XRect Shrunk(XRect r, int by) { return XRect(r.left + by, r.top + by, r.right - by, r.bottom - by); }

using shellstate::PlayAreaOr;

// The sprites of the current area (and of every host in it) with adjective `adj` compared by `test` with value.
void CollectByAdj(tlvector<VrelSprite*>& out, EAdj adj, ETest test, int value)
{
    // Cleared before the area check, so a caller that reuses its list finds it empty, not stale,
    // when there is no current area.
    out.Clear();
    Area* area = g_Oberon.GetCurrentArea();
    if (!area) return;
    AdjMatch match;
    match.Append(adj, test, value);
    area->GetHostList(out, match, kHostAll);
}

void CollectPets(tlvector<VrelSprite*>& out)
{
    out.Clear();
    if (Area* area = g_Oberon.GetCurrentArea()) area->GetHostList(out, KoviMatch(), kHostAll);
}

bool IsCheese(const VrelSprite* s) { return s && s->GetAdjValue(eAdjFlavor) == 7; }

// Indexed by state number, with "-" at 0. NameOf carries the table sizes, 9 here and 4 below, as
// plain numbers, so a new state needs a change in both places.
const char* const kStateNames[] = {"-",        "waitInHole",   "mightComeOut", "locomote", "sniffingInterest",
                                   "lookAround", "dangling", "postDangling", "playDead"};
const char* const kGlobalNames[] = {"-", "inHole", "explore", "flee"};

const char* NameOf(bool global, int state)
{
    if (global) return state >= 0 && state < 4 ? kGlobalNames[state] : "-";
    return state >= 0 && state < 9 ? kStateNames[state] : "-";
}

} // namespace

void MouseSprite::TraceChange(bool global, int from, int to) const
{
    if (!BehaviorTrace::IsOn()) return;
    // Stays -1 for a mouse that is not in the list; the trace line is written all the same.
    int index = -1;
    for (int i = 0; i < g_MouseSprite.GetCount(); ++i)
        if (g_MouseSprite[i].get() == this) index = i;
    BehaviorTrace::MouseLine(index, global ? "global" : "state", from, to, NameOf(global, from), NameOf(global, to));
}

bool MouseSprite::IsHome(VrelSprite* sprite) const
{
    // The first utility sprite is the marker GetMouseHole moves and returns. A mouse is homeward
    // bound exactly when its curiosity is that marker, so this is a pointer comparison and not a
    // test of position.
    return sprite && sprite == static_cast<VrelSprite*>(mUtilitySprites[0].get());
}

bool MouseSprite::AnyThreatNear()
{
    // A null argument asks about the pets as a whole, the second call about the hand.
    return IsSpriteTooCloseForComfort(nullptr) || IsSpriteTooCloseForComfort(VrelSprite::s_CursorSprite.get());
}

void MouseSprite::DoGSInMouseHole(bool entering, bool)
{
    if (!entering) return;
    // What a mouse carries home is gone.
    if (auto* carried = dynamic_cast<VrelSprite*>(GetControlSprite())) {
        XTSmartPtr<VrelSprite> keep(carried);
        DetachSprites(-1, 666);
        carried->SetShouldIBeDeleted(true);
    }
    // The global state does its work on entry alone; from here on DoMouseWaitInHole runs the stay
    // in the hole.
    NewState(eMouseWaitInHole);
}

// Entry starts the walk towards the present curiosity. Later calls only watch for the two reasons
// to break off, danger and a spent urge, while the local states do the moving.
void MouseSprite::DoGSMouseExplore(bool entering, bool leaving)
{
    if (leaving) return;
    const CShlGlobals* g = Get_ShlGlobals();
    if (entering) {
        if (mCuriosity) SetHeadTracking(true, mCuriosity.get(), eHeadTrackPlain, 2500, false);
        NewState(eMouseLocomote);
        return;
    }
    // With the hole covered the flee state would hand straight back to this one, so the mouse
    // stays exploring. IsMouseInDanger is asked first and may raise the fear even then.
    if (IsMouseInDanger() && !(g && g->mCoverMouseHole)) {
        ResetStack(eResetHard, 5);
        mGlobalMachine->NewState(eMouseGSFlee);
        return;
    }
    // Walking and sniffing use up this urge. Below 10 the mouse turns for home; the IsHome test
    // keeps the walk from being restarted on later calls.
    if (mBiorhythms[eMouseBio0].GetVal() < 10 && !IsHome(mCuriosity.get())) {
        mCuriosity = GetMouseHole();
        NewState(eMouseLocomote);
    }
}

void MouseSprite::DoGSMouseFlee(bool entering, bool leaving)
{
    const CShlGlobals* g = Get_ShlGlobals();
    // With the hole covered there is nowhere to run to.
    if (g && g->mCoverMouseHole) {
        // The leaving call already belongs to a change of state, so no second change is asked for
        // then.
        if (!leaving) mGlobalMachine->NewState(eMouseGSExplore);
        return;
    }
    if (leaving) return;
    if (entering && mCuriosity) SetHeadTracking(true, mCuriosity.get(), eHeadTrackPlain, 2500, false);
    const int state = GetCurState();
    // These three states run to their own end; resetting the stack here would cut them off.
    if (state == eMouseDangling || state == eMousePostDangling || state == eMousePlayDead) return;
    if (mCaptor && mCaptor->GetIsKovi()) {
        ResetStack(eResetHard, 5);
        PushLayeredAction(kGrabLayer, -1, 1, 0, -1);
        // A pet has caught the mouse: it hangs from it and does not run. The state test above
        // keeps this from being repeated while it dangles.
        NewState(eMouseDangling);
    } else if (!IsHome(mCuriosity.get())) {
        ResetStack(eResetHard, 5);
        ResetLayeredAction(0);
        if (!mCockroach) PushStoredAction(kFleeAction, -1, false);
        // Making home the curiosity is what turns the walk into a flight. It also makes the IsHome
        // test fail next time, so the stack is reset once per flight.
        mCuriosity = GetMouseHole();
        NewState(eMouseLocomote);
    }
}

void MouseSprite::DoMouseWaitInHole(bool entering, bool leaving)
{
    Area* area = g_Oberon.GetCurrentArea();
    if (!area || (mCockroach ? !area->GetHasCockroaches() : !area->GetHasMice())) {
        // Off the stage, where a mouse that may not live here neither shows nor takes a click.
        if (entering) {
            SetClipable(false);
            SetDrawPoint(XPoint(-10000, -10000));
        }
        if (leaving) SetClipable(true);
        return;
    }
    if (leaving) {
        mNoBait = false;
        SetClipable(true);
        return;
    }
    if (entering) {
        mFacing = 0;
        mPeekDone = false;
        mStepCounter = 0;
        mCuriosity = nullptr;
        SetHeadTracking(false, nullptr, eHeadTrackPlain, 2500, false);
        PushStoredAction(kHoleAction, -1, false);
        tlvector<VrelSprite*> bait;
        CollectByAdj(bait, eAdjToyz, eTestEqual, 32);
        mNoBait = bait.GetCount() == 0;
        // Called for its side effect: it moves the home marker to the present hole. The result is
        // not needed.
        GetMouseHole();
        return;
    }
    // The request waits in a flag until an ordinary step of this state, then the mouse goes
    // straight to dangling from the hand, without the look out of the hole.
    if (mPullOutRequest) {
        mPullOutRequest = false;
        VrelSprite* cursor = VrelSprite::s_CursorSprite.get();
        SetGrabbing(cursor, nullptr);
        mCaptor = cursor;
        PushLayeredAction(kGrabLayer, -1, 1, 0, -1);
        NewState(eMouseDangling);
        return;
    }
    if (mStepCounter < 0) mStepCounter = 0;
    // From 0 the counter takes 101 calls to reach 101, and the call after that looks out and
    // starts again, so there is one look in 102 calls.
    if (mStepCounter <= 100) {
        ++mStepCounter;
    } else {
        mStepCounter = 0;
        if (EvaluateInHole()) return;
    }
    VrelSprite* home = mUtilitySprites[0].get();
    // While the hole action still has steps the mouse is held on the home marker. When it first
    // runs out the mouse is put inside the lair; mPeekDone serves here as the mark that this has
    // been done.
    if (!(PopScript() & kStepStackRanOut)) {
        SetDrawPoint(home->GetDrawPoint());
    } else if (!mPeekDone) {
        mPeekDone = true;
        const tlvector<Sprite_Lair*>& lairs = area->GetLairList();
        if (mHoleIndex >= 0 && mHoleIndex < lairs.GetCount() && lairs[mHoleIndex])
            lairs[mHoleIndex]->MoveVrelInside(*this, nullptr);
    }
}

// One look out of the hole: what lures the mouse, whether it dares, and out it comes. True when it left the hole.
bool MouseSprite::EvaluateInHole()
{
    XBrain& urge = mBiorhythms[eMouseBio0];
    XBrain& fear = mBiorhythms[eMouseBio1];
    XBrain& fill = mBiorhythms[eMouseBio2];
    const int curiosity = mBiorhythms[eMouseBio3].GetVal();
    SetDrawPoint(GetMouseHole()->GetDrawPoint());
    // Each look adds a little urge even with nothing to lure the mouse, so a long wait makes
    // coming out more likely.
    urge.Increment(5);

    tlvector<VrelSprite*> cheeses;
    CollectByAdj(cheeses, eAdjFlavor, eTestEqual, 7);
    // The arguments are triples of adjective, test and value, closed by -1. A mouse wants food of
    // size 20 at most; a cockroach takes any size.
    VrelSprite* lure = mCockroach ? MyGet1VrelByAdj(false, nullptr, int(eAdjEdible), int(eTestAtLeast), 2, -1)
                                  : MyGet1VrelByAdj(false, nullptr, int(eAdjEdible), int(eTestAtLeast), 2,
                                                    int(eAdjSize), int(eTestAtMost), 20, -1);
    if (lure && IsSpriteAboveHorizon1(lure)) lure = nullptr;

    VrelSprite* candidate = nullptr;
    if (cheeses.GetCount() == 0) {
        if (lure) {
            urge.Increment(20);
            fear.Decrement(20);
            fill.Decrement(20);
            candidate = lure;
        }
    } else {
        const XPoint at = GetDrawPoint();
        for (VrelSprite* cheese : cheeses) {
            // Only cheese below the horizon and nearer than 100 sways the mood, and it adds up:
            // three such pieces give urge +30, fear -30 and fill -15.
            if (IsSpriteAboveHorizon1(cheese) || GetRoundedDistance(at, GetSpriteLocation1(cheese)) >= 100) continue;
            urge.Increment(10);
            fear.Decrement(10);
            fill.Decrement(5);
        }
        // Drawn from all the cheese, near or far. If the piece drawn lies above the horizon there
        // is no candidate for this look, even when another piece could be reached.
        VrelSprite* drawn = cheeses[Pick(cheeses.GetCount())];
        candidate = IsSpriteAboveHorizon1(drawn) ? nullptr : drawn;
    }
    // mLureShy is set when the mouse starts to come out, so this strong pull works only before
    // that. It leaves fear at 10, which makes the daring below 90, or 97 under the screen saver.
    if (candidate && !mLureShy && percentChance(90)) {
        urge.SetVal(100);
        fear.SetVal(10);
        fill.SetVal(10);
    }
    if (mCockroach) mCuriosity = GetNextCuriosity();
    // A fuller mouse is less likely to go for the food. When that roll fails, the curiosity value
    // decides whether it looks for something else or has no goal, and without a goal it stays in.
    if (candidate && percentChance(100 - fill.GetVal()))
        mCuriosity = candidate;
    else if (percentChance(curiosity))
        mCuriosity = GetNextCuriosity();
    else
        mCuriosity = nullptr;

    const CShlGlobals* g = Get_ShlGlobals();
    // The screen saver lifts the odds into the range 70 to 100: fear 40 gives 88 instead of 60.
    // The limit of fear below 50 holds in both cases.
    const int daring = g && g->mScreenSaverRunning ? 70 + int(0.3 * (100 - fear.GetVal())) : 100 - fear.GetVal();
    const bool dares = percentChance(daring) && fear.GetVal() < 50;
    MouseSprite* other = GetOther();
    // The order matters: IsMouseInDanger can raise the fear, and it is reached only once the rolls
    // and the constraints before it have passed. The last term keeps two from peeking at the same
    // time.
    bool out = percentChance(urge.GetVal()) && TechnicalConstraintsOkay() && mCuriosity && dares &&
               !IsMouseInDanger() && !AnyThreatNear() && (!mCockroach || lure) &&
               !(other && other != this && other->GetCurState() == eMouseMightComeOut);
    if (out && mCockroach && percentChance(25)) {
        // A cockroach that loses its nerve is set back fully: with fear at 100 it cannot dare
        // again until later looks have brought the fear below 50.
        fear.SetVal(100);
        urge.SetVal(0);
        out = false;
    }
    if (!out) return false;
    // Drawn anew just before leaving, so the mouse may come out of another hole than the one it
    // waited in; the next GetMouseHole call moves the marker there.
    mHoleIndex = GetNewMouseholeIndex();
    ResetStack(eResetHard, 5);
    mFacing = 0;
    NewState(eMouseMightComeOut);
    return true;
}

void MouseSprite::DoMouseMightComeOut(bool entering, bool leaving)
{
    if (leaving) return;
    SetDrawPoint(GetMouseHole()->GetDrawPoint());
    const CShlGlobals* g = Get_ShlGlobals();
    if (entering) {
        mStepCounter = 0;
        mStepLimit = 20;
        mPeekDone = false;
        // The entries from index 2 on share the flag, so after one cockroach has announced itself
        // the others do so only on the 10 percent roll.
        if (mCockroach && (!mBannerShown || percentChance(10))) {
            if (BannerSprite* banner = Get_g_BannerSprite()) BannerAble::s_BEvent = banner->GetBanner();
            for (int i = 2; i < g_MouseSprite.GetCount(); ++i)
                if (g_MouseSprite[i]) g_MouseSprite[i]->mBannerShown = true;
        }
        mLureShy = true;
        g_Oberon.MoveVrelToHere(*this, -1);
        if (!mCockroach && IsShelfHere0()) {
            Sprite_Case* carryingCase = Get_g_Case();
            SetTarget(carryingCase, carryingCase ? 0 : -1);
        }
        mCaptor = nullptr;
        if (mCuriosity) SetHeadTracking(true, mCuriosity.get(), eHeadTrackPlain, 2500, false);
        // A cockroach, or a mouse under the screen saver, skips the peeking and goes straight out
        // to explore.
        if (mCockroach || (g && g->mScreenSaverRunning))
            mGlobalMachine->NewState(eMouseGSExplore);
        else
            PushStoredAction(kPeekAction, -1, false);
        return;
    }
    // Asked again on each step, because the hole may be covered or the area changed while the
    // mouse peeks.
    if (!TechnicalConstraintsOkay()) {
        ResetStack(eResetHard, 5);
        NewState(eMouseWaitInHole);
        return;
    }
    // Tested before the counter moves on, so toys are bumped once in a round, and not at all when
    // the limit drawn below is under 10.
    if (mStepCounter == 10) BumpAnyToys();
    if (mStepCounter < mStepLimit) {
        ++mStepCounter;
    } else {
        VrelSprite* held = VrelSprite::s_UserGrab.get();
        // Cheese in the hand makes a near hand harmless, which lets the user lure the mouse out.
        // It does not excuse pets or an already high fear.
        const bool threat = IsMouseInDanger() || IsSpriteTooCloseForComfort(nullptr) ||
                            (IsSpriteTooCloseForComfort(VrelSprite::s_CursorSprite.get()) && !IsCheese(held));
        if (threat) {
            ResetStack(eResetSoft, 5);
            NewState(eMouseWaitInHole);
            return;
        }
        if (mPeekDone && percentChance(80)) {
            ResetStack(eResetSoft, 5);
            mGlobalMachine->NewState(eMouseGSExplore);
            return;
        }
        mStepCounter = 0;
        // The next pause is drawn from the fear: at 40 it is 0 to 49 steps, so a frightened mouse
        // tends to hesitate longer.
        mStepLimit = Pick(mBiorhythms[eMouseBio1].GetVal() + 10);
        if (percentChance(mBiorhythms[eMouseBio3].GetVal()) && GetLayeredFramesRemaining(0) == 0)
            PushLayeredAction(kKickLayer, -1, 1, 0, -1);
    }
    if (PopScript() & kStepStackRanOut) {
        // From now on the end of a pause may let the mouse out. The second PopScript takes a step
        // of the action just pushed within the same call.
        mPeekDone = true;
        PushStoredAction(kPeekAction, -1, false);
        PopScript();
    }
}

// Called when the previous action has run out, so the step counter counts whole walk actions, not
// frames, and each one costs a point of urge.
void MouseSprite::WalkStep(int action)
{
    PushStoredAction(action, -1, false);
    ++mStepCounter;
    mBiorhythms[eMouseBio0].Decrement(1);
    PopScript();
    BumpAnyToys();
}

// On each step the target sets the weight and the gait, threats and target are summed into a
// heading, and the mouse moves along it. What to do next is decided only when the current action
// has run out.
void MouseSprite::DoMouseLocomote(bool entering, bool leaving)
{
    if (leaving) return;
    if (entering) {
        mStepCounter = 0;
        // Whatever swung it last, a walking mouse keeps level.
        ResetTiltAndRoll();
        return;
    }
    const CShlGlobals* g = Get_ShlGlobals();
    const int fear = mBiorhythms[eMouseBio1].GetVal();
    VrelSprite* home = GetMouseHole();
    int weight = 0;
    int action = kRunAction;
    if (!mCuriosity) mCuriosity = GetNextCuriosity();
    // A target that has moved above the horizon cannot be reached, so it is replaced; looking on
    // every 20th frame is enough for that.
    if (!mCockroach && g && g->mFrameCount % 20 == 0 && !IsHome(mCuriosity.get()) && mCuriosity &&
        IsSpriteAboveHorizon1(mCuriosity.get()))
        mCuriosity = GetNextCuriosity();
    VrelSprite* target = mCuriosity.get();
    if (IsHome(target)) {
        weight = mCockroach ? 100 : fear;
        const XRect play = PlayAreaOr(XRect(0, 0, 640, 480));
        const Area* area = g_Oberon.GetCurrentArea();
        XRect hole = Around(home->GetDrawPoint(), 5);
        if (area && mHoleIndex >= 0 && mHoleIndex < area->GetLairList().GetCount() && area->GetLairList()[mHoleIndex])
            hole = area->GetLairList()[mHoleIndex]->GetDrawRect();
        // Home may lie outside the play area, as it does when there is no usable hole. Once the
        // mouse is out of view too it counts as home, with no need to touch the marker.
        if (!Overlap(hole, play) && !Overlap(GetDrawRect(), play)) {
            ResetStack(eResetSoft, 5);
            mGlobalMachine->NewState(eMouseGSInHole);
            return;
        }
    } else if (mCockroach) {
        weight = 100;
    } else if (IsCheese(target)) {
        weight = 100 - mBiorhythms[eMouseBio2].GetVal();
        action = kWalkAction;
    } else {
        weight = mBiorhythms[eMouseBio3].GetVal();
        action = mBiorhythms[eMouseBio0].GetVal() < 26 ? kSlowWalkAction : kWalkAction;
    }
    // Keeps some pull even for a full or incurious mouse: cheese at fill 90 would weigh 10 and is
    // raised to 25.
    weight = std::max(weight, 25);

    XTPoint<int> sum(0, 0);
    bool threat = false;
    tlvector<VrelSprite*> pets;
    CollectPets(pets);
    for (VrelSprite* pet : pets)
        if (pet && ComputeComfort(pet)) {
            // Each near pet pushes with twice the fear, so at fear 60 a single pet gives 120, more
            // than the 100 at which the pull of a target ends.
            ModifyVector(&sum, pet, eMouseInterestAway, 2 * fear);
            threat = true;
        }
    if (VrelSprite* cursor = VrelSprite::s_CursorSprite.get(); cursor && IsSpriteTooCloseForComfort(cursor)) {
        ModifyVector(&sum, cursor, eMouseInterestAway, 2 * fear);
        threat = true;
    }
    // Under threat the target counts only on a roll against the fear; otherwise the mouse simply
    // runs away from what is near.
    if (target && (!threat || percentChance(100 - fear))) ModifyVector(&sum, target, eMouseInterestTowards, weight);
    // A full turn is 256 units and heading 0 points down the screen: a sum of (0, 10) gives 64 -
    // 64 = 0, and (10, 0) gives -64. If pushes and pulls cancel out, the old heading stays.
    if (sum.x != 0 || sum.y != 0)
        mFacing = NormalizeAngleFunc(RoundToInt(std::atan2(double(sum.y), double(sum.x)) * 256 / (2 * kPi)) - 64);
    GetFudger(kFudgerRotation).SetAimTarget(mFacing);
    mWalkAction = action;

    // The scurry frames stay on the spot: the mouse moves itself along its heading on every walking frame.
    const int current = GetCurrentAction();
    // The speed follows the action now playing, not the one just chosen, so a new gait changes the
    // stride only once its own action is on.
    if (current == kWalkAction || current == kSlowWalkAction || current == kRunAction) {
        XTPoint<int> step(0, 0);
        ProjectPoint(&step, mFacing, current == kRunAction ? 8 : current == kWalkAction ? 5 : 3);
        const XPoint at = GetDrawPoint();
        SetDrawPoint(XPoint(at.x + step.x, at.y + step.y));
    }
    if (!(PopScript() & kStepStackRanOut)) return;
    // More than 30 walk actions without arriving means giving up: a curious mouse looks for
    // something else, the others go home. Runs are exempt, which covers the way home and
    // cockroaches.
    if (mStepCounter > 30 && action != kRunAction) {
        if (mBiorhythms[eMouseBio3].GetVal() >= 50) {
            mCuriosity = GetNextCuriosity();
            NewState(eMouseLookAround);
        } else {
            mCuriosity = home;
            NewState(eMouseLocomote);
        }
        return;
    }
    if (percentChance(50) && GetLayeredFramesRemaining(0) == 0) PushLayeredAction(kKickLayer, -1, 1, 0, -1);
    if (!CollisionDetect(target)) {
        if (!IsHome(target) && percentChance(5)) {
            NewState(eMouseLookAround);
            return;
        }
        WalkStep(action);
        return;
    }
    if (IsHome(target)) {
        // At fear 100 the mouse will not dare to come out again until cheese or another lure has
        // calmed it.
        if (g && g->mShlMode == 0) mBiorhythms[eMouseBio1].SetVal(100);
        ResetStack(eResetSoft, 5);
        mGlobalMachine->NewState(eMouseGSInHole);
        return;
    }
    // With a threat about, or the target on the shelf, the mouse keeps moving although it has
    // arrived.
    if (threat || IsSpriteInShelf1(target)) {
        WalkStep(action);
        return;
    }
    NewState(eMouseSniffingInterest);
}

void MouseSprite::ModifyVector(XTPoint<int>* sum, VrelSprite* sprite, MouseInterestLevel level, int weight)
{
    if (!sum || !sprite) return;
    const XPoint at = GetDrawPoint(), there = GetSpriteLocation1(sprite);
    XTPoint<int> d = level == eMouseInterestTowards ? XTPoint<int>(there.x - at.x, there.y - at.y)
                                                    : XTPoint<int>(at.x - there.x, at.y - there.y);
    // Exactly on the sprite there is no direction to go.
    if (d.x == 0 && d.y == 0) return;
    // Brings the direction to the length of the weight, so distance has no say: a target 30 right
    // and 40 down at weight 100 adds about (60, 80).
    NormalizeVector(&d, weight);
    sum->x += d.x;
    sum->y += d.y;
}

// Gives the heading from the mouse to the point on the scale of mFacing. The vector runs from the
// point to the mouse, hence +64 and not -64: a point to the right gives 128 + 64 = 192, which is
// -64 in a turn of 256. For no point, or the mouse's own spot, the answer is 32767.
int MouseSprite::MouseToPtAngle(XTPoint<int>* point)
{
    if (!point) return 32767;
    const XPoint at = GetDrawPoint();
    const int dx = at.x - point->x, dy = at.y - point->y;
    if (dx == 0 && dy == 0) return 32767;
    return ShortestAngle(RoundToInt(std::atan2(double(dy), double(dx)) * 256 / (2 * kPi)) + 64);
}

bool MouseSprite::CollisionDetect(VrelSprite* sprite)
{
    if (!sprite) return false;
    XPoint focusBall = GetBallPoint(9);
    XRect focus;
    MakeFocusRect(&focus, &focusBall, 40, 40, 4);
    XRect other;
    if (sprite == VrelSprite::s_CursorSprite.get()) {
        other = Around(sprite->GetDrawPoint(), 15);
    } else if (IsHome(sprite)) {
        other = Around(sprite->GetDrawPoint(), 5);
    } else if (mCockroach) {
        // A cockroach has arrived when its whole drawn rectangle covers the middle of the target;
        // the focus rectangle is not used for it.
        return Overlap(Around(GetSpriteLocation1(sprite), 1), GetDrawRect());
    } else {
        other = GetSpriteDrawRect1(sprite);
    }
    return Overlap(focus, other);
}

void MouseSprite::DoMouseSniffingInterest(bool entering, bool leaving)
{
    if (leaving) return;
    if (entering) {
        PushStoredAction(kSniffAction, -1, false);
        return;
    }
    VrelSprite* target = mCuriosity.get();
    // CollisionDetect is false for a null target, so this return also guards the uses of target
    // below.
    if (AnyThreatNear() || !CollisionDetect(target)) {
        ResetStack(eResetSoft, 5);
        NewState(eMouseLocomote);
        return;
    }
    if (!(PopScript() & kStepStackRanOut)) return;
    // Not food: each sniff costs 5 urge, and the mouse goes on sniffing until a roll sends it to
    // look around or it loses touch with a newly chosen target.
    if (target->GetAdjValue(eAdjEdible) < 2) {
        mBiorhythms[eMouseBio0].Decrement(5);
        if (percentChance(20) && GetLayeredFramesRemaining(0) == 0) PushLayeredAction(kKickLayer, -1, 1, 0, -1);
        if (percentChance(mBiorhythms[eMouseBio3].GetVal())) mCuriosity = GetNextCuriosity();
        if (percentChance(10)) {
            NewState(eMouseLookAround);
            return;
        }
        PushStoredAction(kSniffAction, -1, false);
        PopScript();
        return;
    }
    XPoint nose = GetBallPoint(10);
    const XRect food = GetSpriteDrawRect1(target);
    const XRect grown(food.left - 5, food.top - 5, food.right + 5, food.bottom + 5);
    const bool reached = nose.x >= grown.left && nose.x < grown.right && nose.y >= grown.top && nose.y < grown.bottom;
    // Headings beyond 96 either way lie within 32 units of straight up the screen; facing that way
    // the mouse may take the food without its nose reaching it.
    const bool takes = !mCockroach && (reached || std::abs(mFacing) > 96);
    // Too big to carry whole: food that crumbles gives a crumb to carry off; anything else is nibbled where it lies.
    bool nibble = !takes;
    if (takes && target->GetAdjValue(eAdjSize) > 10) {
        auto* food = target->GetAdjValue(eAdjToyz) == 14 ? dynamic_cast<Sprite_Food*>(target) : nullptr;
        VrelSprite* crumb = food ? food->GetNewCrum() : nullptr;
        nibble = !crumb;
        if (crumb) {
            PushLayeredAction(kNibbleLayer, -1, 1, 0, -1);
            // The crumb replaces the food both as curiosity and as target, so the code below picks
            // up the crumb and leaves the big piece lying.
            mCuriosity = crumb;
            target = crumb;
        }
    }
    if (nibble) {
        // Our scurry stays on the spot, so a mouse short of the food creeps up to it between bites.
        if (!mCockroach && !reached) {
            XTPoint<int> creep(0, 0);
            ModifyVector(&creep, target, eMouseInterestTowards, 3);
            const XPoint at = GetDrawPoint();
            SetDrawPoint(XPoint(at.x + creep.x, at.y + creep.y));
        }
        Nibble();
        return;
    }
    if (target == VrelSprite::s_UserGrab.get()) {
        // The hand has to let go before the mouse takes the food to its own ball.
        target->SetGrabbing(nullptr, nullptr);
        if (XCursor* hand = XCursor::theirCursor) hand->PushTransitionToNeutral(0);
    }
    AttachSprite(target, 10, E3DToyAttach(0), -1, nullptr, true, eStackModePlain);
    PushStoredAction(kTakeAction, -1, false);
    // With home as the curiosity the walk becomes a run to the hole, where DoGSInMouseHole
    // disposes of what is carried.
    mCuriosity = GetMouseHole();
    NewState(eMouseLocomote);
}

void MouseSprite::Nibble()
{
    XBrain& fill = mBiorhythms[eMouseBio2];
    if (percentChance(50) && GetLayeredFramesRemaining(0) == 0) {
        PushLayeredAction(kNibbleLayer, -1, 1, 0, -1);
        fill.Increment(10);
    }
    // The limit is drawn afresh at each bite, 70 to 99, so a mouse may stop at 70 or go on eating
    // up to 99.
    if (fill.GetVal() >= 70 + Pick(30)) {
        mCuriosity = GetNextCuriosity();
        NewState(eMouseLookAround);
        return;
    }
    PushStoredAction(kSniffAction, -1, false);
    PopScript();
}

void MouseSprite::DoMouseLookAround(bool entering, bool leaving)
{
    if (leaving) {
        // Entry switched the head tracking off so the look actions could play; it is taken up
        // again for whatever the curiosity is by now.
        if (mCuriosity) SetHeadTracking(true, mCuriosity.get(), eHeadTrackPlain, 2500, false);
        return;
    }
    if (entering) {
        SetHeadTracking(false, nullptr, eHeadTrackPlain, 2500, false);
        PushStoredAction(percentChance(20) ? kLookUpAction : kLookAction, -1, false);
        return;
    }
    if (AnyThreatNear()) {
        ResetStack(eResetSoft, 5);
        NewState(eMouseLocomote);
        return;
    }
    if (!(PopScript() & kStepStackRanOut)) return;
    if (percentChance(30)) {
        PushStoredAction(kLookAgainAction, -1, false);
        PopScript();
    } else {
        NewState(eMouseLocomote);
    }
}

void MouseSprite::DoMousePlayDead(bool, bool leaving)
{
    if (leaving) return;
    const bool done = (PopScript() & kStepStackRanOut) != 0;
    // The captor is looked at before the script, so a mouse let go stops playing dead at once;
    // while still held it repeats the action.
    if (!mCaptor) {
        NewState(eMousePostDangling);
    } else if (done) {
        PushStoredAction(kPlayDeadAction, -1, false);
        PopScript();
    }
}

bool MouseSprite::ComputeComfort(VrelSprite* sprite)
{
    if (!sprite) return false;
    const int fear = mBiorhythms[eMouseBio1].GetVal();
    // The radius grows with fear from 100 to 150: at fear 40 a sprite nearer than 120 is too
    // close.
    return GetRoundedDistance(GetSpriteLocation1(sprite), GetDrawPoint()) < 100 + 50 * fear / 100;
}

bool MouseSprite::IsSpriteTooCloseForComfort(VrelSprite* sprite)
{
    if (sprite) return ComputeComfort(sprite);
    tlvector<VrelSprite*> pets;
    CollectPets(pets);
    for (VrelSprite* pet : pets)
        if (pet && ComputeComfort(pet)) return true;
    return false;
}

// More than a question: a pet that startles the mouse also raises its fear, and that keeps the
// answer true on later calls.
bool MouseSprite::IsMouseInDanger()
{
    XBrain& fear = mBiorhythms[eMouseBio1];
    if (fear.GetVal() > 90) return true;
    tlvector<VrelSprite*> pets;
    CollectPets(pets);
    const XPoint at = GetDrawPoint();
    for (VrelSprite* sprite : pets) {
        auto* pet = dynamic_cast<CharacterSprite*>(sprite);
        if (!pet) continue;
        // From fear 50 up, a pet anywhere in the area is enough, however far away, young or
        // asleep.
        if (fear.GetVal() >= 50) return true;
        const tlvector<XBrain>* drives = pet->GetBiorhythms();
        const int age = drives && drives->GetCount() > eBioAge ? (*drives)[eBioAge].GetVal() : 0;
        // A calm mouse is startled only by an awake pet of age 20 or more within 200. A pet
        // without a readable age counts as 0 and does not alarm it.
        if (GetRoundedDistance(GetSpriteLocation1(pet), at) < 201 && age > 19 && !pet->AreWeAsleep()) {
            fear.SetVal(50 + Pick(50));
            return true;
        }
    }
    return false;
}

// The kinds are tried in order and a later one counts only if nothing of the earlier ones is below
// the horizon. With nothing found the answer is the carrying case for a cockroach when the shelf
// is here, or else the hand.
VrelSprite* MouseSprite::GetNextCuriosity()
{
    struct Kind {
        EAdj adj;
        ETest test;
        int value;
        bool miceOnly;
    };
    static const Kind kinds[] = {{eAdjFlavor, eTestEqual, 7, true},
                                 {eAdjEdible, eTestAtLeast, 2, false},
                                 {eAdjToyz, eTestEqual, 16, true},
                                 {eAdjType, eTestEqual, 6, false}};
    tlvector<VrelSprite*> list;
    for (const Kind& kind : kinds) {
        if (kind.miceOnly && mCockroach) continue;
        CollectByAdj(list, kind.adj, kind.test, kind.value);
        if (list.GetCount() == 0) continue;
        VrelSprite* drawn = list[Pick(list.GetCount())];
        // The random pick goes first; if it is out of reach, the first reachable sprite in list
        // order takes its place.
        if (!IsSpriteAboveHorizon1(drawn)) return drawn;
        for (VrelSprite* s : list)
            if (!IsSpriteAboveHorizon1(s)) return s;
    }
    if (mCockroach && IsShelfHere0())
        if (Sprite_Case* carryingCase = Get_g_Case()) return carryingCase;
    return VrelSprite::s_CursorSprite.get();
}

bool MouseSprite::TechnicalConstraintsOkay()
{
    const Area* area = g_Oberon.GetCurrentArea();
    const CShlGlobals* g = Get_ShlGlobals();
    if (!area) return false;
    if (mCockroach ? !area->GetHasCockroaches() : !area->GetHasMice()) return false;
    // Mice are decided here; the rest of the conditions are for cockroaches.
    if (!mCockroach) return !IsMouseHoleCovered() && !(g && g->mRunMode == CShlGlobals::kRunModeRuvo);
    for (int i = 2; i < g_MouseSprite.GetCount(); ++i)
        if (g_MouseSprite[i] && g_MouseSprite[i]->mBusy) return false;
    if (!g || g->mFrameCount < kCockroachFrames) return false;
    const int64_t seconds = platform::LocalTime().seconds - int64_t(g->mTimeFirstLaunched);
    // Whole days, rounded down: 86399 seconds after the first launch still count as 0.
    return seconds / 86400 >= kCockroachDays;
}

// Moves the home marker to where home is now and returns it, so callers use it to refresh the
// position as well as to get a target.
VrelSprite* MouseSprite::GetMouseHole()
{
    Sprite_Util* holder = mUtilitySprites[0].get();
    if (!holder) return nullptr;
    const CShlGlobals* g = Get_ShlGlobals();
    const Area* area = g_Oberon.GetCurrentArea();
    const int lairs = area ? area->GetLairList().GetCount() : 0;
    if (!(g && g->mScreenSaverRunning) && lairs > 0 && !(g && g->mCoverMouseHole)) {
        // The index may be left over from an area with more holes, so it is drawn again when it
        // does not fit this list.
        if (mHoleIndex < 0 || mHoleIndex >= lairs) mHoleIndex = GetNewMouseholeIndex();
        if (const Sprite_Lair* lair = area->GetLairList()[mHoleIndex]) {
            const XRect r = lair->GetDrawRect();
            holder->SetDrawPoint(XPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
            return holder;
        }
    }
    // No hole to go to: home lies just off the left of the play area.
    const XRect play = PlayAreaOr(XRect(0, 0, 640, 480));
    // For a play area of 640 by 480 at the origin this is (-25, 240).
    holder->SetDrawPoint(XPoint(play.left - 25, play.top + (play.bottom - play.top) / 2));
    return holder;
}

int MouseSprite::GetNewMouseholeIndex()
{
    const Area* area = g_Oberon.GetCurrentArea();
    const int lairs = area ? area->GetLairList().GetCount() : 0;
    return lairs == 0 ? 0 : Pick(lairs);
}

void MouseSprite::BumpAnyToys()
{
    if (mCockroach) return;
    // The drawn rectangle is cut down so that toys are hit by the body and not by its margins,
    // more so while the mouse only peeks out.
    const XRect body = Shrunk(GetDrawRect(), GetCurState() == eMouseMightComeOut ? 15 : 10);
    tlvector<XTSmartPtr<VrelSprite>> toys;
    GetAllToys(false, nullptr, toys, false, false);
    for (VrelSprite* toy : toys) {
        // Left alone are the mouse's own target, toys held by a sprite or the hand, big ones, and
        // those whose host is not an area itself.
        if (!toy || toy == mCuriosity.get() || GetSpriteHoldingSprite1(toy) || IsSpriteBeingHeldByCursor1(toy) ||
            toy->GetAdjValue(eAdjSize) >= 100 || !dynamic_cast<Area*>(toy->GetInHost()))
            continue;
        if (!Overlap(toy->GetDrawRect(), body)) continue;
        if (!toy->GetRooted()) {
            XTPoint<int> push(0, 0);
            // The toy flies off roughly the way the mouse is heading, up to 40 of 256 units to
            // either side, at a speed of 2 to 10.
            ProjectPoint(&push, mFacing + rand2(-40, 40), rand2(2, 10));
            toy->SetVelocity(push);
        }
        if (percentChance(25)) toy->SetUsed(this);
    }
}

void MouseSprite::CheeseJustTakenOut()
{
    XBrain& fear = mBiorhythms[eMouseBio1];
    XBrain& fill = mBiorhythms[eMouseBio2];
    // Only a mouse waiting in its hole and free to come out reacts; one that is very frightened or
    // full ignores the cheese.
    if (fear.GetVal() >= 90 || fill.GetVal() >= 90 || GetCurState() != eMouseWaitInHole || !TechnicalConstraintsOkay())
        return;
    const CShlGlobals* g = Get_ShlGlobals();
    if (!g || g->mShlMode == 0 || !percentChance(50)) {
        fear.SetVal(10);
        fill.SetVal(10);
    }
    mCuriosity = MyGet1VrelByAdj(false, nullptr, int(eAdjFlavor), int(eTestEqual), 7, -1);
    // Skips the rolls of EvaluateInHole, but the peeking state still checks for threats before the
    // mouse goes out.
    NewState(eMouseMightComeOut);
}
