// The pet's events: the queue's walk with its rule chain, the ledge hold-off and the sixteen fixed reactions.
#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/BehaviorHelpers.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/XBrain.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/EmotionManager.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Clock.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cstring>

namespace {

using behaviorhelpers::IsCursorSprite;

// Handlers that keep pushing to their own pet would otherwise keep one walk going for ever.
constexpr int kMostEventsPerWalk = 256;

constexpr uint32_t kCodeFleaMedicine = 0x4D464C45;    // 'MFLE'
constexpr uint32_t kCodeSicknessMedicine = 0x4D53434B; // 'MSCK'

VrelSprite* Empty() { return Get_EmptySprite(); }


using shellstate::ScreenSaverRunning;

// Answers -1 when the shell globals are absent, so a test for mode 0 fails then instead of passing
// by accident.
int ShellMode()
{
    const CShlGlobals* shell = Get_ShlGlobals();
    return shell ? int(shell->mShlMode) : -1;
}

// A null sprite gives -1, the same answer HandleOneEvent treats as an unset adjective. Tests such
// as == 100 or >= 90 therefore fail for a null sprite without a separate check.
int Adj(const VrelSprite* sprite, EAdj adjective) { return sprite ? sprite->GetAdjValue(adjective) : -1; }

bool IsMouseLike(const VrelSprite* sprite)
{
    return sprite && (sprite->GetAdjValue(eAdjMouselike) > 50 || sprite->GetAdjValue(eAdjToyz) == 3);
}

// The banner's pending event caption; the banner sprite's own captions come with the banners.
void RefreshBannerEvent() {}

// A pet's standing with a sprite: the signed level it answers and whether the sprite is known yet.
struct Standing {
    int level;
    bool known;
};

Standing StandingWith(PetSprite& pet, VrelSprite* sprite, bool make)
{
    // GetSpriteRelationship reports through this reference whether the sprite is known. It starts
    // at 0, so a call that leaves it alone reads as unknown.
    RelationshipType known = 0;
    const int level = pet.GetSpriteRelationship(sprite, known, make);
    return {level, known != 0};
}

} // namespace

EventList& PetSprite::GetEventList() { return GetInternals().events; }

void PetSprite::PushEvent(EventName kind, VrelSprite* sprite1, VrelSprite* sprite2)
{
    // HandleEvents wipes valid events that lack a sprite, so a caller's null becomes the empty
    // sprite here. Without that, an event with one real sprite or none would never reach
    // HandleOneEvent.
    GetEventList().PushEvent(*this, EventToken(kind, sprite1 ? sprite1 : Empty(), sprite2 ? sprite2 : Empty()));
}

void PetSprite::HandleEvents()
{
    // This is a reference to the live list, so pushes made by handlers during the walk show up in
    // GetCount. The work goes in three passes: settle destroyed sprites, wipe events with a
    // missing sprite, then handle what remains.
    tlvector<EventToken>& entries = GetEventList().GetEntries();
    bool changed = false;
    for (int i = entries.GetCount() - 1; i >= 0; --i) {
        // The bound is tested again because HandleSpriteDestroyed runs inside this loop and the
        // list may not be the length it was when i was set.
        if (i >= entries.GetCount() || entries[i].kind != eEventSpriteGone) continue;
        VrelSprite* gone = entries[i].GetSprite1();
        HandleSpriteDestroyed(gone, gone ? gone->GetSessionID() : int16_t(-1));
        for (EventToken& e : entries)
            if (e.IsValid() && (e.GetSprite1() == gone || e.GetSprite2() == gone)) {
                // Events naming the gone sprite on either side are wiped before the handling pass,
                // the announcing event included, so no reaction is run for a sprite that has been
                // destroyed.
                e.Initialize();
                changed = true;
            }
    }
    for (EventToken& e : entries)
        if (e.IsValid() && (!e.GetSprite1() || !e.GetSprite2())) {
            e.Initialize();
            changed = true;
        }

    // By index, on a copy: a handler's push to this pet is handled in this walk and may grow the array.
    int walked = 0;
    for (int i = 0; i < entries.GetCount(); ++i) {
        if (entries[i].kind < 0) continue;
        // The count covers entries with a kind of 0 or more, including those skipped below for
        // lacking a sprite. Once 256 have been counted, the next such entry ends the walk, and the
        // Empty call at the end discards it with the rest.
        if (walked == kMostEventsPerWalk) {
            platform::Trace(platform::kTraceWarning | platform::kTraceBehaviour,
                            "## WARNING: %s handled %d events in one walk; the rest are dropped", GetLoadInfo().name,
                            kMostEventsPerWalk);
            break;
        }
        ++walked;
        EventToken event = entries[i];
        // The sprites are checked again here because an event handled earlier in this same walk
        // may have ended one of them.
        if (event.GetSprite1() && event.GetSprite2()) HandleOneEvent(event);
    }

    GoalManager* goals = GetGoalManager();
    // GetSpriteDestroyed has to be read before Empty is called on the same list.
    if ((changed || GetEventList().GetSpriteDestroyed()) && goals) goals->PrintOutGoals();
    GetEventList().Empty();
}

void PetSprite::HandleOneEvent(EventToken& event)
{
    GoalManager* goals = GetGoalManager();
    if (!goals) return;
    const int kind = event.kind;
    VrelSprite* s1 = event.GetSprite1();
    VrelSprite* s2 = event.GetSprite2();
    // Handed to SearchAndAddGoal at the very end. Types 4 and 5 set it here, and a trainable treat
    // can set it further down.
    bool force = Adj(s1, eAdjType) == 4 || Adj(s1, eAdjType) == 5;

    const int topGoal = goals->GetActiveGoalToken()->kind;
    // This comes before the carried test, so something presented to a carried pet still breaks off
    // a pause or a look around at the toys, although nothing further happens for it.
    if (kind == eEventPresented && (topGoal == eGoalPause || topGoal == eGoalLookAroundAtToys))
        ResetStack(eResetFinish, 5);
    if (mPerception.carriedBy || mPerception.notYetOut) return;

    if (kind == eEventDropped || kind == eEventThrown) {
        const GoalToken& top = *goals->GetActiveGoalToken();
        // Letting go of the very sprite used in the current training counts as the reward when a
        // trick is in progress. The pet must be closer than twice nearDistance to learn: with
        // nearDistance 100, a distance of 199 counts and 200 does not. The sprites are detached in
        // either case.
        if (top.kind == eGoalTrainTricks && top.target1.get() == s1 && mPerception.trickInTraining != -1) {
            DetachSprites(-1, 666);
            if (GetDistanceToSprite1(s1) < 2 * mPerception.nearDistance) LearnTrick(true);
        }
    }
    const bool newborn = GetIsNewborn();
    // Stands before the secondMute test, so a newborn is still fed while that flag is set. It ends
    // the event, so none of the adjective reactions run for this sprite.
    if (newborn && kind == eEventPresented && Adj(s1, eAdjToyz) == 18 && IsSpriteBeingHeldByCursor1(s1)) {
        AddGoalRequest(eGoalSuckleSprite, 99, s1, s2, -1, -1, -1);
        return;
    }
    if (mPerception.secondMute) return;

    // The adjective reactions, each on its own.
    // An unset aphrodisiac is none, unless a module's sprite says it stands for love when the cabinet is clicked.
    int aphrodisiac = Adj(s1, eAdjAphrodisiac);
    // s1 is dereferenced here without a test, which relies on HandleEvents passing on just the
    // events that have both sprites. An unset value with a cabinet click and GetLove true gives
    // 50, and otherwise 0, which skips the reaction below. Negative values other than -1 pass
    // through and do reach it.
    if (aphrodisiac == -1) aphrodisiac = kind == eEventCabinetClicked && s1->GetLove() ? 50 : 0;
    if (Adj(s1, eAdjDiscipline) == 100) EventDisciplineToy(event, 100);
    if (Adj(s1, eAdjMedicine) == 100) EventMedicine(event, 100);
    if (aphrodisiac != 0) EventAphrodisiac(event, 100);
    if (kind == eEventLoudNoise)
        EventLoudNoise(event, 100);
    else if (kind == eEventIngested)
        EventIngested(event, 100);
    else if (kind == eEventOverDisciplined)
        EventOverDisciplined(event, 100);
    if (Adj(s1, eAdjPaint) >= 90) EventPaint(event, 100);
    if (kind == eEventClothingDropped || kind == eEventClothingClicked) EventClothed(event, 100);
    if (Adj(s1, eAdjToyz) == 37 || (AmICatlike() && Adj(s1, eAdjToyz) == 36)) EventWateringCan(event, 100);
    if (kind == eEventLedgesRemoved)
        EventLedgesRemoved(event, 100);
    else if ((kind == eEventGrabbed || kind == eEventDropped) && s2 == this)
        return;
    // A reaction may have ended a sprite's life.
    s1 = event.GetSprite1(), s2 = event.GetSprite2();
    // From here on the local pointers are the freshly read ones. An ingested sprite, for example,
    // has just been marked for deletion.
    if (!s1 || !s2) return;

    const Goal* active = GetActiveGoal();
    // The reactions above apply even to a newborn or to a pet whose goal blocks searching. What
    // follows, including the goal search, does not.
    if ((active && active->GetFlag(Goal::kBlockSearchFlag)) || newborn) return;

    const bool saver = ScreenSaverRunning();
    if (kind == eEventPhoto) EventCamera(event, 100);
    // For something other than a pet, being put away usually makes this pet drop the goals about
    // it and pause, with a chance taken from independence between 75 and 50 percent. While the
    // screen saver runs it is certain. If the roll fails, the event goes on to the later rules.
    if (kind == eEventPutIn && !IsThisAPet(s1) &&
        (percentChance(MapTraitToRange(eTraitIndependence, 75, 50)) || saver)) {
        goals->DeleteAllGoalsWithSprite(s1, false);
        MaybeAddPauseGoal(-1);
        goals->PrintOutGoals();
        return;
    }
    if (kind == eEventNearby) {
        mPerception.nearbyThrottle += 5;
        // Thins out reports of distant sprites. Starting from 0, the first far report raises the
        // throttle to 5 and is dropped, the second raises it to 10, passes and resets it. A sprite
        // within nearDistance passes at once and also resets it.
        if (mPerception.nearbyThrottle < 6 && GetDistanceToSprite1(s1) > mPerception.nearDistance) return;
        mPerception.nearbyThrottle = 0;
    }
    if (kind == eEventMisted && mResumeSocialDiversion) LookAtSprite1(s1);

    // Meeting strangers is left out while the screen saver runs, so events then go straight on to
    // the reactions and the goal search.
    if (!saver) {
        if (IsThisAPet(s2) && (kind < kFirstPetOnPetEvent || kind > kLastPetOnPetEvent)) {
            auto* other = dynamic_cast<PetSprite*>(s2);
            // A newborn pet is considered for a greeting on about a quarter of its events, while
            // an older one is considered on each. When the roll fails, the relationship is not
            // asked for at all.
            if (!(other && other->GetIsNewborn()) || percentChance(25)) {
                const Standing relation = StandingWith(*this, s2, true);
                // A stranger is greeted and the event ends there, so neither EventPet nor the goal
                // search sees it. eEventRelationshipMade leads to the greeting even when the pet
                // is already known.
                if ((!relation.known && s2 != this) || kind == eEventRelationshipMade) {
                    AddGoalRequest(eGoalGreetPet, 98, Empty(), s2, 360, -1, -1);
                    return;
                }
            }
        }
        if (Adj(s1, eAdjType) == 6 || IsThisAMouse(s1)) {
            // A trainable treat skips the stranger test, so it is never handed to
            // EventUnfamiliarSprite. It goes on to EventTreat and to a forced goal search instead.
            if (IsThisATrainableTreat(s1)) {
                force = true;
            } else {
                const Standing relation = StandingWith(*this, s1, true);
                if ((!relation.known && s1 != this) || kind == eEventRelationshipMade) {
                    EventUnfamiliarSprite(event, 100);
                    return;
                }
            }
        }
    }

    // The answers of these reactions are not looked at. An event that one of them acted on still
    // goes to the goal search below, so a reaction's own request and the search can both come from
    // one event.
    if (IsCursorSprite(s2)) EventCursor(event, 100);
    if (event.GetSprite2() && IsThisAPet(event.GetSprite2())) EventPet(event, 100);
    if (IsThisATrainableTreat(event.GetSprite1())) EventTreat(event, 100);
    if (kind == eEventBackgroundChange) EventBackgroundChange(event, 100);
    if (IsCursorSprite(s2) && kind != eEventNoticedPet && kind != eEventNoPlay) GotPlayedWith();

    s1 = event.GetSprite1(), s2 = event.GetSprite2();
    // Last step of the chain, reached when no rule above returned early. The sprites are read once
    // more because the reactions just run may have ended one.
    if (s1 && s2) goals->SearchAndAddGoal(eSearchEvent, EventName(kind), s1, s2, force);
}

bool PetSprite::IsThisATrainableTreat(VrelSprite* sprite)
{
    return sprite && sprite->GetAdjValue(eAdjTasty) >= 90 && sprite->GetAdjValue(eAdjToyz) != 5 &&
           sprite->GetAdjValue(eAdjEdible) == 100;
}

bool PetSprite::WithinLedgeHoldOff() const
{
    // The flag tells "no ledge event yet" apart from a stamp of 0. The unsigned difference stays
    // right when the 32-bit millisecond count wraps: a stamp of 0xFFFFFFF0 and a clock of 0x10
    // give 32 ms.
    return mPerception.ledgeEventStamped &&
           uint32_t(platform::MillisecondClock() - mPerception.lastLedgeEventMs) < kLedgeHoldOffMs;
}

bool PetSprite::HandleOnLedge(EventToken& event)
{
    // True tells the caller to stop and ask for no goal. Within the hold-off the new event is not
    // stored, so the pending one stays as it was and the stamp is not renewed. Otherwise a pet on
    // a ledge keeps the event as pending and starts the hold-off. What a caller did before this
    // call stays done.
    if (WithinLedgeHoldOff()) return true;
    if (GetPetCurrentState1(this) != eStateBeOnLedge) return false;
    mPerception.pendingLedgeEvent = event;
    mPerception.lastLedgeEventMs = platform::MillisecondClock();
    mPerception.ledgeEventStamped = true;
    return true;
}

void PetSprite::AddGoalRequest(int goal, int priority, VrelSprite* sprite1, VrelSprite* sprite2, int value1,
                               int value2, int value3)
{
    // Without a goal manager the request is quietly lost, so callers that need to know must test
    // for one themselves. What the three values mean depends on the goal.
    if (GoalManager* goals = GetGoalManager())
        goals->AddGoal(GoalToken(goal, priority, sprite1, sprite2, value1, value2, value3));
}

int PetSprite::GetTopGoalPriority() const
{
    // Priority 0 without a manager passes the "no higher than 98" tests in the reactions.
    return mGoalManager ? int(mGoalManager->GetActiveGoalToken()->priority) : 0;
}

// Each reaction answers whether it acted on the event: asked for a goal or changed the pet.
bool PetSprite::EventAphrodisiac(EventToken& event, int)
{
    VrelSprite* s1 = event.GetSprite1();
    VrelSprite* s2 = event.GetSprite2();
    const int a = Adj(s1, eAdjAphrodisiac);
    // Old enough to breed and without a dependent. A pet that fails either test keeps its
    // horniness when the sprite is applied and just shows an emotion.
    const bool free = GetIsAtBreedableAge() && GetDependentID() == -1;
    if (event.kind == eEventApplied) {
        if (!free) {
            DetachSprites(-1, 666);
            if (HandleOnLedge(event)) return false;
            AddGoalRequest(eGoalEmotional, 99, Empty(), Empty(), 408, 0, 0);
        } else if (a > 0) {
            // Raises the level to the sprite's strength but never lowers it: with a strength of
            // 50, a level of 30 becomes 50 and a level of 70 stays 70. This is done before the
            // ledge check, so it holds even if the visible reaction is put off.
            SetPetBiorhythm3(this, eBioHorniness, std::max(GetPetBiorhythm2(this, eBioHorniness), a));
            DetachSprites(50, 666);
            if (HandleOnLedge(event)) return false;
            ResetStack(eResetHard, 5);
            AddGoalRequest(eGoalEmotional, 99, Empty(), Empty(), 409, 0, 0);
        } else if (a < -1) {
            SetPetBiorhythm3(this, eBioHorniness, 0);
            HandleDisciplined(s1, s2, false);
            if (HandleOnLedge(event)) return false;
            DetachSprites(50, 666);
            AddGoalRequest(eGoalSprayed, 100, s1, s2, 473, 1, -1);
        }
    } else if (event.kind == eEventCabinetClicked && GetIsAtBreedableAge()) {
        // A click on the cabinet adds 20 up to a ceiling of 50: 10 becomes 30, and 40 becomes 50.
        SetPetBiorhythm3(this, eBioHorniness, std::min(GetPetBiorhythm2(this, eBioHorniness) + 20, 50));
        MapAndPlayPetSound(1);
    }
    return true;
}

bool PetSprite::EventBackgroundChange(EventToken& event, int)
{
    // The goals go before the ledge check, so a pet on a ledge loses them even though its reaction
    // is put off.
    if (GoalManager* goals = GetGoalManager()) goals->DeleteAllGoalsBeyondIndex(-1, false);
    if (HandleOnLedge(event)) return false;
    DetachSprites(20, 666);
    AddGoalRequest(eGoalMetascript, 99, Empty(), Empty(), 379, 1, 0);
    return true;
}

bool PetSprite::EventCamera(EventToken&, int)
{
    const bool proceed = percentChance(MapTraitToRange(eTraitIndependence, 75, 5)) ||
                         (GetTraitValue2(this, eTraitFinickiness) > 50 && percentChance(80));
    // Goals at 99 or 100 are not disturbed for a photo, since this reaction asks at 98.
    // Finickiness above 50 gives a second roll, at 80 percent, when the independence roll fails.
    if (!proceed || GetTopGoalPriority() > 98) return false;
    AddGoalRequest(eGoalEmotional, 98, Empty(), Empty(), 514, 0, -1);
    return true;
}

bool PetSprite::EventClothed(EventToken& event, int)
{
    if (event.kind == eEventClothingDropped)
        AddGoalRequest(eGoalClothed, 99, event.GetSprite1(), event.GetSprite2(), -1, -1, -1);
    else if (event.kind == eEventClothingClicked)
        AddGoalRequest(eGoalMetascript, 99, event.GetSprite1(), event.GetSprite2(), 383, 1, -1);
    return true;
}

bool PetSprite::EventCursor(EventToken& event, int)
{
    GoalManager* goals = GetGoalManager();
    if (!goals) return false;
    VrelSprite* s2 = event.GetSprite2();
    const bool hasDependent = GetDependentID() != -1;
    switch (event.kind) {
    case eEventCursorUpdate: {
        GotPlayedWith();
        if (mResumeSocialDiversion) LookAtSprite1(s2);
        // One roll serves twice below: a pet that comes out independent does not go for a ledge,
        // and it starts following at priority 75 instead of 98.
        const bool independent = percentChance(MapTraitToRange(eTraitIndependence, 0, 50));
        if (AmICatlike() && !independent && !hasDependent) {
            const XPoint at = GetSpriteLocation1(s2);
            const Area* area = g_Oberon.GetCurrentArea();
            // The ledge is worth going to when the cursor lies at a smaller y than the area's
            // horizon at that point. Without a current area the pet falls through to following.
            if (area && at.y < area->GetHorizonAt(at)) {
                AddGoalRequest(eGoalBeOnLedge, 99, Empty(), Empty(), 0, -1, -1);
                return true;
            }
        }
        // The cursor is already the pet's target or partner, so another request to follow it would
        // add nothing.
        if (s2 == mPerception.target.get() || s2 == mPerception.partner.get()) return false;
        const GoalToken* following = goals->GetCurrentGoalOf(eGoalFollowSprite, s2, nullptr, 0);
        // A pet already following the cursor asks at 98 whatever the roll says, so its following
        // does not sink to 75 halfway through.
        const int priority = !following && independent ? 75 : 98;
        const bool close = AmICatlike() ? percentChance(50) : percentChance(80);
        AddGoalRequest(eGoalFollowSprite, priority, Empty(), s2, mPerception.nearDistance, close ? 1 : 27, 0);
        break;
    }
    case eEventCursorWiggled: {
        if (hasDependent) return false;
        const CShlGlobals* shell = Get_ShlGlobals();
        const bool saver = ScreenSaverRunning();
        if (!saver && shell && shell->mShlMode == 0 && shell->mWiggleWord == 0) {
            AddGoalRequest(eGoalEnterPetDoor, 99, Empty(), Empty(), -1, -1, -1);
            return true;
        }
        // The period is a whole number of steps of 1200 still frames, and max keeps it above 0 for
        // the modulo below. A mapped value of 5 gives 6000, so the pet can react at 6000, 12000
        // and 18000 still frames and not in between.
        const int period = 1200 * std::max(1, MapTraitToRange(eTraitIndependence, 2, 15));
        const auto* cursor = dynamic_cast<const CursorSprite*>(VrelSprite::s_CursorSprite.get());
        const int still = cursor ? cursor->mStillFrames : 0;
        if (still < period || still % period != 0 || saver) return false;
        XTSmartPtr<CharacterSprite> other;
        if (GetOtherSuitablePet(other, -1)) {
            int goal = -1;
            GetGoalInfo5(other, &goal, nullptr, nullptr, nullptr);
            // One lonely pet at a time: if the other pet already has that goal, this one does
            // nothing.
            if (goal == eGoalLonely) return false;
        }
        const Area* area = g_Oberon.GetCurrentArea();
        const bool nursery = area && area->GetName() && std::strcmp(area->GetName(), "Nursery") == 0;
        // In the area named "Nursery" the pet door is ruled out, so the pet turns lonely instead.
        // Elsewhere the door is taken about one time in four.
        if (percentChance(25) && !nursery)
            AddGoalRequest(eGoalEnterPetDoor, 99, Empty(), Empty(), -1, -1, -1);
        else
            AddGoalRequest(eGoalLonely, 99, Empty(), Empty(), -1, -1, -1);
        break;
    }
    case eEventFullscreenEntered:
        ResetStack(eResetFinish, 5);
        AddGoalRequest(eGoalEmotional, 99, Empty(), Empty(), 515, 0, -1);
        break;
    case eEventBedtime: {
        VrelSprite* basket = MyGet1VrelByAdj(true, nullptr, int(eAdjToyz), int(eTestEqual), 2, -1);
        // Tested before the goals are deleted, so a pet with no basket to go to, or one already in
        // it, keeps what it was doing.
        if (!basket || goals->GetActiveGoalToken()->kind == eGoalInBasket) return false;
        goals->DeleteAllGoalsBeyondIndex(-1, false);
        AddGoalRequest(eGoalInBasket, 98, basket, Empty(), 0, -1, -1);
        break;
    }
    default: break;
    }
    return true;
}

bool PetSprite::EventDisciplineToy(EventToken& event, int)
{
    if (event.kind != eEventApplied) return false;
    DetachSprites(50, 666);
    // The scolding is applied before the ledge check, so it counts even for a pet on a ledge. The
    // sprayed goal is the part that gets put off.
    HandleDisciplined(event.GetSprite1(), event.GetSprite2(), false);
    if (HandleOnLedge(event)) return false;
    AddGoalRequest(eGoalSprayed, 100, event.GetSprite1(), event.GetSprite2(), 473, 1, -1);
    RefreshBannerEvent();
    return true;
}

bool PetSprite::EventIngested(EventToken& event, int)
{
    DetachSprites(-1, 666);
    // The sprite is marked rather than deleted on the spot, as HandleOneEvent goes on to read the
    // event's sprites after this returns.
    if (VrelSprite* eaten = event.GetSprite1()) eaten->SetShouldIBeDeleted(true);
    return true;
}

bool PetSprite::EventLedgesRemoved(EventToken&, int)
{
    GoalManager* goals = GetGoalManager();
    if (!goals) return false;
    // HandleOnLedge is not used here: its answer would be to wait, but the ledge the pet stands on
    // is what is going away. Goals are cleared and goal processing is switched off before the pet
    // is put into the dropped state.
    if (GetPetCurrentState1(this) == eStateBeOnLedge) {
        goals->DeleteAllGoalsBeyondIndex(-1, false);
        ResetStack(eResetHard, 5);
        goals->SetGoalProcessing(false);
        DetachSprites(20, 666);
        SupressNextAutoTransition();
        NewState(eStateDropped);
        return false;
    }
    // A pet not on a ledge may still be planning to go to one, so those goals are removed. Going
    // downwards keeps the slots still to be looked at in place, even if a deletion moves the ones
    // above.
    for (int slot = GoalManager::kSlots - 1; slot >= 0; --slot)
        if (goals->GetGoal(slot).kind == eGoalBeOnLedge) goals->DeleteGoal(slot, true);
    return true;
}

bool PetSprite::EventLoudNoise(EventToken& event, int)
{
    VrelSprite* s1 = event.GetSprite1();
    const bool hasDependent = GetDependentID() != -1;
    // The order of the tests decides the reaction. Insanity is used directly as a percentage, so
    // 30 means 30 in 100. Next comes closeness, the one case that also applies to a pet with a
    // dependent. Of the rest, eAdjChrz 1 reacts one time in five and 0 always runs away.
    if (percentChance(GetTraitValue2(this, eTraitInsanity)) && !hasDependent)
        AddGoalRequest(eGoalInsanity, 99, Empty(), Empty(), -1, -1, -1);
    else if (GetDistanceToSprite1(s1) < 2 * mPerception.nearDistance)
        AddGoalRequest(eGoalSprayed, 100, s1, event.GetSprite2(), 510, 0, -1);
    else if (GetAdjValue(eAdjChrz) == 1 && percentChance(20) && !hasDependent)
        AddGoalRequest(eGoalEmotional, 98, Empty(), Empty(), 502, 0, 0);
    else if (GetAdjValue(eAdjChrz) == 0 && !hasDependent)
        AddGoalRequest(eGoalRunAwayFromSprite, 98, s1, Empty(), 0, -1, -1);
    return true;
}

bool PetSprite::EventMedicine(EventToken& event, int)
{
    if (event.kind != eEventApplied) return false;
    VeterinaryHistory* history = GetKoviInfo() ? GetKoviInfo()->vetHistory.get() : nullptr;
    switch (Adj(event.GetSprite1(), eAdjFlavor)) {
    case 26:
        // The level is recorded before it is set to 0, so the history keeps what the medicine was
        // given for.
        if (history) history->Record(kCodeFleaMedicine, GetPetBiorhythm2(this, eBioFleas), 60);
        SetPetBiorhythm3(this, eBioFleas, 0);
        IncrementPetBiorhythm3(this, eBioSickness, 20);
        // Read after the increase, so the dose itself can tip the pet over: a sickness of 65
        // becomes 85 and leads to the sprayed goal, while 60 becomes 80 and gives the milder
        // emotion.
        if (GetPetBiorhythm2(this, eBioSickness) > 80) {
            AddGoalRequest(eGoalSprayed, 100, event.GetSprite1(), event.GetSprite2(), 473, 1, -1);
        } else {
            DetachSprites(-1, 666);
            AddGoalRequest(eGoalEmotional, 99, Empty(), Empty(), 408, 0, 0);
        }
        break;
    case 25:
        if (history) history->Record(kCodeSicknessMedicine, GetPetBiorhythm2(this, eBioSickness), 60);
        SetPetBiorhythm3(this, eBioSickness, 0);
        break;
    default: break;
    }
    return true;
}

bool PetSprite::EventOverDisciplined(EventToken& event, int)
{
    // The ledge check comes before the goals are deleted, so a pet on a ledge keeps its goals,
    // unlike in EventBackgroundChange.
    if (HandleOnLedge(event)) return false;
    if (GoalManager* goals = GetGoalManager()) goals->DeleteAllGoalsBeyondIndex(-1, false);
    AddGoalRequest(eGoalEmotional, 99, Empty(), Empty(), 503, 0, 0);
    return true;
}

bool PetSprite::EventPaint(EventToken& event, int)
{
    if (event.GetSprite2() == this) return false;
    // Being shown the paint asks for the same goal below but does not mark the pet as painted.
    if (event.kind == eEventApplied) mPerception.painted = true;
    if (event.kind == eEventApplied || event.kind == eEventPresented)
        AddGoalRequest(eGoalPainted, 99, event.GetSprite1(), event.GetSprite2(), -1, -1, -1);
    return true;
}

bool PetSprite::EventPet(EventToken& event, int)
{
    VrelSprite* s1 = event.GetSprite1();
    VrelSprite* s2 = event.GetSprite2();
    const Standing relation = StandingWith(*this, s2, false);
    const bool self = s2 == this;
    // When the event is about this pet itself, just being taken out and being wiggled over are of
    // interest. The other cases below can therefore count on s2 being a different pet.
    if (self && event.kind != eEventTakenOut && event.kind != eEventWiggledOver) return false;
    const bool hasDependent = GetDependentID() != -1;
    switch (event.kind) {
    case eEventTakenOut:
        if (!self)
            AddGoalRequest(eGoalGreetPet, 98, Empty(), s2, -1, -1, -1);
        else if (hasDependent)
            AddGoalRequest(eGoalCarryPet, 99, Empty(), GetDependentPet(), 1, -1, -1);
        else
            AddGoalRequest(eGoalGreetUser, 98, Empty(), Empty(), -1, -1, -1);
        break;
    case eEventPutIn:
        // A level of 0 or less and one of 2 or more give different emotions, and level 1 gives
        // none. A top goal at 99 or 100 is left alone.
        if (relation.level <= 0 && GetTopGoalPriority() <= 98)
            AddGoalRequest(eGoalEmotional, 98, Empty(), Empty(), 509, 1, 0);
        else if (relation.level >= 2 && GetTopGoalPriority() <= 98)
            AddGoalRequest(eGoalEmotional, 98, Empty(), Empty(), 501, 0, 0);
        if (ShellMode() == 0) GetPersonality()->ForgetAboutSprite(s2);
        break;
    // This also clears the flag: wiggling over another pet sets it to false for this one.
    case eEventWiggledOver: mPerception.wiggledAt = self; break;
    case eEventBumped:
        // A nudge asks at 100, so it is not requested while the top goal already has that
        // priority.
        if (GetTopGoalPriority() != 100) AddGoalRequest(eGoalNudged, 100, Empty(), s2, -1, -1, -1);
        break;
    case eEventAmbushed:
    case eEventWrestled:
        if (!hasDependent)
            AddGoalRequest(eGoalWrestlePet, 100, Empty(), s2, 0, event.kind == eEventWrestled ? 1 : 0, -1);
        break;
    case eEventCatFight:
        if (!hasDependent) AddGoalRequest(eGoalCatFight, 100, Empty(), s2, 0, 1, -1);
        break;
    case eEventPetted:
        // A pet that likes s2 turns jealous just on a roll, with a chance between 25 and 0 percent
        // taken from independence. With a level of 0 or less there is no roll and the jealousy is
        // certain.
        if (relation.level > 0 && !percentChance(MapTraitToRange(eTraitIndependence, 25, 0))) break;
        if (mEmotionManager) mEmotionManager->AddEmotion(EmotionToken(eEmotionJealous, 100, s2, s2));
        break;
    case eEventDisciplined:
        if (relation.level <= 0) AddGoalRequest(eGoalEmotional, 98, Empty(), Empty(), 508, 1, 0);
        break;
    case eEventBehindPetDoor: AddGoalRequest(eGoalAdoptionKitFaceoff, 98, s1, s2, -1, -1, -1); break;
    default: break;
    }
    return true;
}

bool PetSprite::EventTreat(EventToken& event, int)
{
    VrelSprite* s2 = event.GetSprite2();
    const int kind = event.kind;
    if (IsCursorSprite(s2) && kind != eEventNoticedPet && kind != eEventNoPlay) GotPlayedWith();
    if (GetTraitValue2(this, eTraitDogginess) != 100) return false;
    if (kind != eEventTakenOut && kind != eEventGrabbed && kind != eEventWiggledOver && kind != eEventPresented)
        return false;
    GoalManager* goals = GetGoalManager();
    if (!goals) return false;
    for (int slot = 0; slot < GoalManager::kSlots; ++slot) {
        const GoalToken& goal = goals->GetGoal(slot);
        VrelSprite* food = goal.target1.get();
        // A loose treat the pet already means to eat comes first, so no training starts. One in a
        // strong container or held by the cursor does not count as loose.
        if (goal.kind == eGoalEat && IsThisATrainableTreat(food) && !IsSpriteInStrongContainer1(food) &&
            !IsSpriteBeingHeldByCursor1(food))
            return false;
    }
    if (s2 == this) return false;
    // The held treat is reported again every few seconds; a training already under way with it would be replaced
    // by a fresh one, back at its first wait.
    if (goals->GetCurrentGoalOf(eGoalTrainTricks, event.GetSprite1(), nullptr, 99)) return false;
    AddGoalRequest(eGoalTrainTricks, 99, event.GetSprite1(), s2, -1, -1, -1);
    return true;
}

bool PetSprite::EventUnfamiliarSprite(EventToken& event, int)
{
    GoalManager* goals = GetGoalManager();
    if (!goals) return false;
    VrelSprite* s1 = event.GetSprite1();
    VrelSprite* s2 = event.GetSprite2();
    const bool timid = GetTraitValue2(this, eTraitConfidence) < 30 &&
                       percentChance(MapTraitToRange(eTraitConfidence, 20, 0));
    // A pet with a dependent never runs away here. It falls through to investigating, as a
    // confident one does.
    if (timid && GetDependentID() == -1) {
        // A thing the pet never comes to know is noticed again every few seconds; the flight under way from it
        // would be replaced by a fresh one, back at its first step, and the pet would do nothing else.
        const int priority = IsCursorSprite(s2) ? 98 : 75;
        if (goals->GetCurrentGoalOf(eGoalRunAwayFromSprite, s1, nullptr, priority)) return false;
        AddGoalRequest(eGoalRunAwayFromSprite, priority, s1, Empty(), 0, -1, -1);
        return true;
    }
    const int priority = Adj(s1, eAdjChrz) == 2 ? 99 : IsCursorSprite(s2) ? 98 : 75;
    const GoalToken* investigating = goals->GetCurrentGoalOf(eGoalInvestigateSprite, nullptr, nullptr, priority);
    // An investigation already under way is kept, with two exceptions: the new sprite is being
    // presented, or it is mouselike and the current target is not. A mouse thus takes over from a
    // ball, but a second mouse does not take over from the first.
    if (investigating && event.kind != eEventPresented &&
        !(IsMouseLike(s1) && !IsMouseLike(investigating->target1.get())))
        return false;
    AddGoalRequest(eGoalInvestigateSprite, priority, s1, Empty(), -1, -1, -1);
    return true;
}

bool PetSprite::EventWateringCan(EventToken& event, int)
{
    if (event.kind != eEventApplied) return false;
    GoalManager* goals = GetGoalManager();
    if (!goals) return false;
    VrelSprite* s1 = event.GetSprite1();
    VrelSprite* s2 = event.GetSprite2();
    const bool timid = GetTraitValue2(this, eTraitConfidence) < 50 &&
                       percentChance(MapTraitToRange(eTraitConfidence, 20, 0));
    if (AmICatlike() || timid) {
        // Checked before the scolding, so a pet still reacting to the water is not disciplined
        // again by further water.
        if (goals->GetActiveGoalToken()->kind == eGoalSprayed) return false;
        HandleDisciplined(s1, s2, false);
        SetPetBiorhythm3(this, eBioHorniness, 0);
        DetachSprites(50, 666);
        if (HandleOnLedge(event)) return false;
        AddGoalRequest(eGoalSprayed, 100, s1, s2, 473, 1, -1);
        return true;
    }
    if (HandleOnLedge(event)) return false;
    if (AreWeAsleep()) {
        EyesWideOpen();
        MakeVocalSound(s1);
        // The pet is woken before the active goal is read below, so the test there sees the goal
        // that is left after slot 0 is cleared.
        goals->DeleteGoal(0, true);
    }
    const GoalToken& top = *goals->GetActiveGoalToken();
    // A reaction at 99 or a goal at 100 is allowed to finish, so steady watering does not restart
    // the play over and over.
    if ((top.kind == eGoalEmotional && top.priority == 99) || goals->GetCurrentGoalOf(-1, nullptr, nullptr, 100))
        return false;
    if (GetAdjValue(eAdjChrz) == 1 && percentChance(50)) MapAndPlayPetSound(PickFrom5(52, 29, 45, 52, 15));
    int action;
    // The first group is chosen half of the time and the other two a quarter each, since the
    // second roll is made when the first one fails.
    if (percentChance(50))
        action = PickFrom5(180, 175, 176, 178, 179);
    else if (percentChance(50))
        action = PickFrom5(188, 181, 182, 183, 184);
    else
        action = PickFrom5(187, 172, 194, 197, 200);
    ResetStack(eResetFinish, 5);
    AddGoalRequest(eGoalEmotional, 99, Empty(), Empty(), action, 0, 0);
    return true;
}

PetSprite* PetSprite::GetDependentPet() const
{
    // Matching is by session ID among the other pets. The answer is null when there is no
    // dependent or when it is not among those pets, so callers must be ready for null.
    if (GetDependentID() == -1) return nullptr;
    tlvector<XTSmartPtr<CharacterSprite>> pets;
    GetOtherPetSprites(pets, -1);
    for (const XTSmartPtr<CharacterSprite>& pet : pets)
        if (pet && pet->GetSessionID() == GetDependentID()) return dynamic_cast<PetSprite*>(pet.get());
    return nullptr;
}
