// What an idle pet does next and the goal policy around it: the goals its situation forces, the goal search, the
// priority filter every new goal passes, the attitude tests, the relief of neglect when the user plays with the
// pet, and a trace of what the goal search would choose in a list of situations.
#include "Engine/core/XTimestamp.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/EmotionManager.h"
#include "Kovi/pet/MouseSprite.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/pet/RecordTimes.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Adpt.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <strings.h>

namespace {

// Words of the record: the daily relief of neglect when played with, and the two play times.
constexpr int kNeglectReliefWord = 4;
constexpr int kLastPlayedTime = 0;
using recordtimes::kLastAttentionTime;
using recordtimes::kSecondsPerDay;
constexpr uint32_t kCodePlay = 0x504C4159; // 'PLAY'
constexpr unsigned kDiagnostics = platform::kTraceBehaviour;

// Widened to 64 bits so that the subtraction in GotPlayedWith is not done in 32.
int64_t Now() { return int64_t(XTimestamp::Now().GetTime()); }

// Case does not matter in the name. No current area, or one without a name, counts as not being in
// the nursery.
bool InNursery()
{
    const Area* area = g_Oberon.GetCurrentArea();
    return area && area->GetName() && strcasecmp(area->GetName(), "Nursery") == 0;
}

} // namespace

// Forced goals are added first, and more than one can be added in a single call. Except for the
// carrying goal, they don't end the call: the ordinary search still runs afterwards unless the
// active goal blocks it.
void PetSprite::GenerateNewGoal()
{
    GoalManager* goals = GetGoalManager();
    if (!goals) return;
    const CShlGlobals* shell = Get_ShlGlobals();
    VrelSprite* empty = Get_EmptySprite();

    if (shell && shell->mScreenSaverRunning) {
        VrelSprite* prop = MyGet1VrelByAdj(false, nullptr, int(eAdjType), int(eTestEqual), 6, -1);
        const GoalToken* running = goals->GetActiveGoalToken();
        const bool busy = running && running->kind == eGoalSSBringProp;
        // Without a prop the goal is added at every call, with one in 30 percent of them, but not
        // while it is already running. Its first parameter tells the two apart: 1 when no prop was
        // found, 0 when there is one.
        if ((!prop || percentChance(30)) && !busy)
            goals->AddGoal(GoalToken(eGoalSSBringProp, 99, empty, empty, prop ? 0 : 1, -1, -1));
    }

    if (IsNeglectedForADay()) {
        // The more neglected the pet, the likelier it leaves: at a neglect of 80 it goes in 16
        // percent of calls (80 / 5) and acts neglected in the other 84. In the nursery a pet that
        // would take the door acts neglected instead.
        if (!percentChance(GetPetBiorhythm2(this, eBioNeglect) / 5))
            goals->AddGoal(GoalToken(eGoalActNeglected, 99, empty, empty, -1, -1, -1));
        else if (AmIHostChar())
            WalkOffTheEdge();
        else
            goals->AddGoal(GoalToken(InNursery() ? eGoalActNeglected : eGoalEnterPetDoor, 99, empty, empty, -1, -1,
                                     -1));
    }

    // The trip ends in the backyard, where a candidate is deleted: the counter keeps a candidate until it is
    // adopted or put away, so the pet the user picked does not wander off before they can adopt it.
    const bool candidate = (GetLoadInfo().flags & Sprite_Adpt::kCandidateFlag) != 0;
    // A spontaneous trip at 3 percent per call, held back while a modal box is open.
    if (shell && shell->mShlMode == 0 && percentChance(3) && shell->mModalBoxCount == 0 && !candidate)
        goals->AddGoal(GoalToken(eGoalEnterPetDoor, 98, empty, empty, -1, -1, -1));

    // Only during the pet's first 100 frames. The return keeps a search from adding a rival to the
    // carrying goal.
    if (GetDependentID() != -1 && GetControlSprite() && GetFrameCounter() < 100) {
        goals->AddGoal(GoalToken(eGoalCarryPet, 99, FindPet(GetDependentID()), empty, 1, -1, -1));
        return;
    }
    const Goal* running = GetActiveGoal();
    if (running && running->GetFlag(Goal::kBlockSearchFlag)) return;
    // With no goal active the search is always an idling one. Otherwise it is an even draw between
    // idling and personality.
    const bool idling = percentChance(50) || goals->GetActiveGoalToken()->kind == -1;
    goals->SearchAndAddGoal(idling ? eSearchIdling : eSearchPersonality, eNoEvent, empty, empty, false);
}

// Lets at most the newcomer or the older goals keep priority 75. It changes the waiting slots as
// well as the priority passed in, and does nothing for a newcomer with another priority.
void PetSprite::FilterGoal(int goal, int* priority, VrelSprite* target1, VrelSprite* target2)
{
    GoalManager* goals = GetGoalManager();
    if (!priority || *priority != 75 || !goals) return;
    for (int i = 0; i < GoalManager::kSlots; ++i) {
        GoalToken& slot = goals->GetGoal(i);
        if (slot.target1.get() == target1 && slot.target2.get() == target2 && slot.kind == goal &&
            slot.priority < 75) {
            // The same goal with the same targets is already waiting at a lower priority: the
            // repeat is counted on the first such slot only.
            ++slot.goalValue3;
            break;
        }
    }
    VrelSprite* held = GetWhatThisSpriteIsHolding1(VrelSprite::s_CursorSprite.get());
    for (int i = 0; i < GoalManager::kSlots; ++i) {
        if (goals->GetGoal(i).priority != 75) continue;
        // The newcomer wins if its first target is what the cursor holds, or if it is neither
        // eating nor investigating. Otherwise it drops to 50 and the older goal keeps its 75.
        if (held == target1 || (goal != eGoalEat && goal != eGoalInvestigateSprite)) {
            goals->GetGoal(i).priority = 60;
            // The older goal steps down to 60, and later slots already at 60 make way at 50. Slots
            // of 60, 75, 60 become 60, 60, 50: the one before the demoted goal is not touched.
            for (int k = i + 1; k < GoalManager::kSlots; ++k)
                if (goals->GetGoal(k).priority == 60) goals->GetGoal(k).priority = 50;
        } else {
            *priority = 50;
        }
    }
}

// Tells whether the pet is already busy with this sprite. Events 24 to 37 always get a no, which
// lets MCIFilter consider an invitation from a pet this one is already dealing with.
bool PetSprite::AlreadyInvolvedWith(VrelSprite* sprite, EventName event, bool ignore)
{
    if ((event >= 24 && event <= 37) || ignore) return false;
    auto* pet = dynamic_cast<PetSprite*>(sprite);
    if (pet && IsPetInAnAlignmentGoal(pet)) return true;
    GoalManager* goals = GetGoalManager();
    if (!goals || !sprite) return false;
    for (int i = 0; i < GoalManager::kSlots; ++i) {
        const GoalToken& slot = goals->GetGoal(i);
        // Below 98 a goal doesn't count as involvement. That is also the priority MCIFilter gives
        // a meeting, so an agreed meeting does count.
        if (slot.kind == -1 || slot.kind == eGoalNudged || slot.priority < 98) continue;
        if (slot.target1.get() == sprite || slot.target2.get() == sprite) return true;
    }
    return false;
}

bool PetSprite::AmIOKToDoStuff()
{
    const int energy = GetPetBiorhythm2(this, eBioEnergy);
    const int fullness = GetPetBiorhythm2(this, eBioFullness);
    const int sickness = GetPetBiorhythm2(this, eBioSickness);
    const bool ok0 = energy >= 21 || percentChance(energy);
    const bool ok1 = fullness >= 21 || percentChance(fullness);
    const bool ok3 = sickness <= 49 || percentChance(100 - sickness);
    return ok0 && ok1 && ok3;
}

// Returns whether this play brought relief. The play times are renewed either way, so relief needs
// a full day since the previous play, not since the previous relief.
bool PetSprite::GotPlayedWith()
{
    KoviInfo* record = GetKoviInfo();
    if (!record) return false;
    const int64_t now = Now();
    // Whole days only: the integer division gives 0 until a full day has gone by.
    const bool relieved = (now - record->times[kLastPlayedTime]) / kSecondsPerDay > 0;
    if (relieved) {
        if (tlvector<XBrain>* drives = GetBiorhythms())
            (*drives)[eBioNeglect].Decrement(record->header[kNeglectReliefWord]);
        platform::Trace(kDiagnostics, "\n### Feel less neglected: %d\n", GetPetBiorhythm2(this, eBioNeglect));
    }
    // Comes after the relief, so the history gets the lowered neglect: a neglect of 30 is recorded
    // as 70.
    if (record->vetHistory) record->vetHistory->Record(kCodePlay, 100 - GetPetBiorhythm2(this, eBioNeglect), 60);
    record->times[kLastPlayedTime] = int32_t(now);
    record->times[kLastAttentionTime] = int32_t(now);
    return relieved;
}

// No sprite and the empty sprite are always fine. Other sprites are judged by attitude, and pets
// by the emotions felt towards them as well.
bool PetSprite::IFeelOKAbout(VrelSprite* sprite)
{
    if (!sprite || sprite == Get_EmptySprite()) return true;
    const int attitude = ReadSpriteRelationship(sprite, false).attitude;
    // From 50 up there is no draw. Below it the refusal grows with the distance from 100: an
    // attitude of 30 is refused 70 times in 100, one of 0 always.
    if (attitude < 50 && percentChance(100 - attitude)) return false;
    if (!IsThisAPet(sprite)) return true;
    EmotionManager* emotions = GetEmotionManager();
    if (!emotions) return true;
    // One strong bad feeling is enough to refuse, however good the attitude; a value of exactly 50
    // still passes.
    for (int kind : {eEmotionSad, eEmotionAnger, eEmotionFear, eEmotionJealous, eEmotionShame})
        if (emotions->GetEmotionValueTowardsSprite(kind, sprite) > 50) return false;
    return true;
}

// Only a pet with a finickiness above 50 is ever finicky. The tests run from the special to the
// general, and the first kind that fits decides, so an edible toy is judged as food and not as a
// toy.
bool PetSprite::IFeelFinickyAbout(VrelSprite* sprite)
{
    if (!sprite || GetTraitValue2(this, eTraitFinickiness) <= 50) return false;
    // A pet that is nearly full turns from the cursor in 25 percent of calls, another in 2.5 (10
    // percent of 25).
    if (sprite == VrelSprite::s_CursorSprite.get())
        return (GetPetBiorhythm2(this, eBioFullness) > 90 || percentChance(10)) && percentChance(25);
    if (sprite->GetAdjValue(eAdjEdible) > 0) return !MeetFoodFinickinessRequirement(sprite);
    if (sprite->GetIsToyz())
        return sprite->GetAdjValue(eAdjVain) > 0 || sprite->GetAdjValue(eAdjGroom) > 0 ? false : percentChance(50);
    if (sprite->GetIsMice()) return percentChance(90);
    // Here the other pet's own trait is read: a finicky pet looks down on one that is not finicky
    // itself.
    if (auto* pet = dynamic_cast<CharacterSprite*>(sprite); pet && pet->GetIsKovi())
        return pet->GetTraitValue2(pet, eTraitFinickiness) <= 50;
    return false;
}

// Interest in company wears off with the frame counter: 90 percent up to frame 599, 70 from 600,
// and 40 from 1200 on. MCIFilter draws against it only when this pet would propose, not when it
// answers.
int PetSprite::ChanceOfInteractingWithNearbyPet()
{
    const long frames = GetFrameCounter();
    return frames < 600 ? 90 : frames < 1200 ? 70 : 40;
}

// Puts a list of situations to the goal search one by one and lets the trace show the outcome. A
// situation whose sprite can't be found is reported and skipped.
void PetSprite::RunGoalDiagnostics()
{
    GoalManager* goals = GetGoalManager();
    if (!goals) return;
    // A look, not a change: the generator, the toys' speeds and the mice stay as they were.
    const platform::Random generator = platform::GlobalRandom();
    const unsigned mask = platform::GetTraceMask();
    platform::SetTraceMask(mask | kDiagnostics);
    platform::Trace(kDiagnostics, "###\nRunning Goal Diagnostics for pet %s:", GetLoadInfo().name);

    VrelSprite* empty = Get_EmptySprite();
    VrelSprite* cursor = VrelSprite::s_CursorSprite.get();
    const auto search = [&](const char* heading, GoalSearchContext context, EventName event, VrelSprite* sprite1,
                            VrelSprite* sprite2) {
        platform::Trace(kDiagnostics, "%s", heading);
        // Reset before each search so that the results of one situation don't run into the next.
        goals->NewResetToDoList();
        goals->SearchGoals(context, event, sprite1, sprite2);
    };
    const auto cannot = [](const char* situation) {
        platform::Trace(kDiagnostics, "\n----- Cannot diagnose event: %s", situation);
    };
    // A toy found by its adjectives; a moving one is searched while it moves at speed 1.
    const auto toy = [&](const char* heading, const char* situation, EventName event, bool byCursor,
                         bool moving, VrelSprite* found) {
        if (!found) return cannot(situation);
        // Read before it is changed, as it is put back after the search.
        const double speed = found->GetSpeed();
        if (moving) found->SetSpeed(1.0);
        search(heading, eSearchEvent, event, byCursor ? cursor : empty, found);
        if (moving) found->SetSpeed(speed);
    };

    search("\n----- Idling:", eSearchIdling, eNoEvent, empty, empty);
    search("\n----- Personality:", eSearchPersonality, eNoEvent, empty, empty);
    search("\n----- Biorhythm:", eSearchBiorhythm, eNoEvent, empty, empty);

    tlvector<XTSmartPtr<CharacterSprite>> others;
    GetOtherPetSprites(others, -1);
    // The first other pet stands for all of them.
    if (others.GetCount() && others[0].get())
        search("\n----- Event: this other pet nearby", eSearchEvent, eEventNoticedPet, others[0].get(), empty);
    else
        cannot("this other pet nearby");

    // The finder makes random draws of its own in places like this; they are covered by the
    // generator saved above.
    toy("\n----- Event: ball thrown by cursor", "ball thrown by cursor", eEventThrown, true, false,
        FindABouncyBallishProp());
    toy("\n----- Event: chewtoy heldnearby by cursor", "chewtoy heldnearby by cursor", eEventPresented, true, false,
        MyGet1VrelByAdj(true, nullptr, int(eAdjToyz), int(eTestEqual), 7, -1));
    toy("\n----- Event: catdancer heldnearby by cursor", "catdancer heldnearby by cursor", eEventPresented, true,
        false, MyGet1VrelByAdj(true, nullptr, int(eAdjToyz), int(eTestEqual), 11, -1));
    toy("\n----- Event: frisbee thrown by cursor", "frisbee thrown by cursor", eEventThrown, true, true,
        MyGet1VrelByAdj(true, nullptr, int(eAdjToyz), int(eTestEqual), 34, -1));
    toy("\n----- Event: car drives by", "car drives by", eEventNearby, false, true,
        MyGet1VrelByAdj(true, nullptr, int(eAdjRideable), int(eTestEqual), 100, -1));

    // An empty list of mice leaves this null, which leads to the "cannot" line below.
    MouseSprite* mouse = g_MouseSprite.GetCount() ? g_MouseSprite[0].get() : nullptr;
    if (mouse) {
        platform::Trace(kDiagnostics, "\n----- The mouse is in its state %d", mouse->GetCurState());
        search("\n----- Event: mouse nearby", eSearchEvent, eEventNoticedPet, empty, mouse);
    } else {
        cannot("mouse nearby");
    }

    toy("\n----- Event: dropped on pillow", "dropped on pillow", eEventUsedSprite, false, false,
        MyGet1VrelByAdj(true, nullptr, int(eAdjSize), int(eTestAtLeast), 75, int(eAdjSoft), int(eTestAtLeast), 75,
                        -1));
    toy("\n----- Event: scratchingpost heldnearby by cursor", "scratchingpost heldnearby by cursor", eEventPresented,
        true, false, MyGet1VrelByAdj(true, nullptr, int(eAdjToyz), int(eTestEqual), 23, -1));
    toy("\n----- Event: basket nearby", "basket nearby", eEventNoticedPet, false, false,
        MyGet1VrelByAdj(true, nullptr, int(eAdjToyz), int(eTestEqual), 2, -1));
    toy("\n----- Event: flower nearby", "flower nearby", eEventNoticedPet, false, false,
        MyGet1VrelByAdj(true, nullptr, int(eAdjToyz), int(eTestEqual), 31, -1));
    toy("\n----- Event: beach ball held nearby", "beach ball held nearby", eEventPresented, true, false,
        MyGet1VrelByAdj(true, nullptr, int(eAdjToyz), int(eTestEqual), 1, int(eAdjSize), int(eTestEqual), 100,
                        -1));

    platform::Trace(kDiagnostics, "\n----- End of goal diagnostics");
    // Only after the closing line has been traced, as the old mask may not include these
    // diagnostics.
    platform::SetTraceMask(mask);
    // Comes last, so that no draw made during the searches shifts the random course of the game.
    platform::GlobalRandom() = generator;
}
