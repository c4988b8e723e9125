// The pet's side of its emotions: dispatch with the ledge hold-off, each reaction's own goals, and the mood.
#include "Engine/core/XTimestamp.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/EmotionManager.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/pet/RecordTimes.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

namespace {

// Words of the record: the neglect that counts as neglected, and the time of the pet's last attention.
constexpr int kNeglectThresholdWord = 5;
using recordtimes::kLastAttentionTime;
using recordtimes::kSecondsPerDay;

// Never returns null, because the result goes straight into strcasecmp.
const char* CurrentAreaName()
{
    const Area* area = g_Oberon.GetCurrentArea();
    return area && area->GetName() ? area->GetName() : "";
}

} // namespace

void PetSprite::DispatchEmotions(EmotionToken& emotion)
{
    // The emotion is left untouched while the pet is held off: neither its strength nor its
    // first-visit mark changes, so it resumes later where it stood.
    if (GetPetCurrentState1(this) == eStateBeOnLedge || WithinLedgeHoldOff()) return;
    switch (emotion.kind) {
    case eEmotionHappy: EmotionHappy(emotion); break;
    case eEmotionSad: EmotionSad(emotion); break;
    case eEmotionAnger: EmotionAnger(emotion); break;
    case eEmotionCrave: EmotionCrave(emotion); break;
    case eEmotionFear: EmotionFear(emotion); break;
    case eEmotionJealous: EmotionJealous(emotion); break;
    case eEmotionShame: EmotionShame(emotion); break;
    default: break;
    }
}

namespace {

// On its first visit a strong emotion drops the goals about its two sprites.
void FirstVisit(PetSprite& pet, EmotionToken& emotion, int clearAbove)
{
    // The mark is set even when the strength is too low to clear anything, so the clearing has one
    // chance only. Without it, every later visit would delete the goals that the reactions
    // themselves have added.
    if (emotion.handled != 0) return;
    emotion.handled = 1;
    GoalManager* goals = pet.GetGoalManager();
    if (emotion.strength > clearAbove && goals) {
        goals->DeleteAllGoalsWithSprite(emotion.GetSprite1(), false);
        goals->DeleteAllGoalsWithSprite(emotion.GetSprite2(), false);
    }
}

// Needs a goal manager; callers test for null before asking.
bool HasGoalFor(GoalManager* goals, int goal, VrelSprite* sprite)
{
    return goals->GetCurrentGoalOf(goal, sprite, nullptr, 0) != nullptr;
}

} // namespace

// This reaction adds no goal of its own. Like the others it loses one point of strength per visit,
// which is how an emotion fades.
void PetSprite::EmotionHappy(EmotionToken& emotion)
{
    FirstVisit(*this, emotion, 75);
    --emotion.strength;
}

void PetSprite::EmotionSad(EmotionToken& emotion) { EmotionHappy(emotion); }

void PetSprite::EmotionAnger(EmotionToken& emotion)
{
    FirstVisit(*this, emotion, 75);
    GoalManager* goals = GetGoalManager();
    // The goal can be added on any visit from 90 upwards: anger starting at 92 has three chances,
    // at 92, 91 and 90. The check for an existing goal keeps these visits from piling up copies.
    if (goals && emotion.strength >= 90 && !HasGoalFor(goals, eGoalEmotional, emotion.GetSprite1()))
        goals->AddGoal(GoalToken(eGoalEmotional, 98, emotion.target1, emotion.target2, 497, 1, 1));
    --emotion.strength;
}

void PetSprite::EmotionCrave(EmotionToken& emotion)
{
    // Old goals are cleared only above 90, but a search may start from 86. A craving of 86 to 90
    // therefore searches only if no goal about either sprite is in the way.
    FirstVisit(*this, emotion, 90);
    GoalManager* goals = GetGoalManager();
    if (goals && emotion.strength > 85 && !goals->GetCurrentGoalOf(-1, emotion.GetSprite1(), nullptr, 0) &&
        !goals->GetCurrentGoalOf(-1, nullptr, emotion.GetSprite2(), 0))
        goals->SearchAndAddGoal(eSearchEvent, eEventPresented, emotion.GetSprite1(), emotion.GetSprite2(), false);
    --emotion.strength;
}

void PetSprite::EmotionFear(EmotionToken& emotion)
{
    FirstVisit(*this, emotion, 75);
    GoalManager* goals = GetGoalManager();
    // At 75 or below fear only fades.
    if (emotion.strength <= 75 || !goals) {
        --emotion.strength;
        return;
    }
    VrelSprite* empty = Get_EmptySprite();
    if (IsNeglectedForADay() && strcasecmp(CurrentAreaName(), "Nursery") != 0) {
        // A neglected pet runs home and the fear waits for it, at full strength. It leaves once: not again while
        // that way out is still on the stack.
        if (!AmIHostChar()) {
            if (!goals->GetCurrentGoalOf(eGoalEnterPetDoor, nullptr, nullptr, 0))
                goals->AddGoal(GoalToken(eGoalEnterPetDoor, 99, empty, empty, -1, -1, -1));
        } else if (!goals->GetCurrentGoalOf(eGoalGoToSprite, GetUtilitySprite(0), nullptr, 0)) {
            WalkOffTheEdge();
        }
        return;
    }
    // The trait gives the percentage, and the draw is repeated on each visit. When it succeeds,
    // the pet does not run away on this visit, even if the insanity goal already exists.
    if (percentChance(MapTraitToRange(eTraitInsanity, 0, 100))) {
        if (!goals->GetCurrentGoalOf(eGoalInsanity, nullptr, nullptr, 0))
            goals->AddGoal(GoalToken(eGoalInsanity, 99, empty, empty, -1, -1, -1));
    } else {
        // Above 85 distance does not matter. From 76 to 85 the sprite must be closer than 5 to 1
        // body sizes, depending on confidence: with a body size of 40, a factor of 5 reaches 200
        // and a factor of 1 only 40.
        const bool reaches = emotion.strength > 85 ||
                             GetDistanceToSprite1(emotion.GetSprite1()) <
                                 MapTraitToRange(eTraitConfidence, 5, 1) * mBodySize;
        if (reaches && !HasGoalFor(goals, eGoalRunAwayFromSprite, emotion.GetSprite1())) {
            const bool full = emotion.strength == 100;
            goals->AddGoal(GoalToken(eGoalRunAwayFromSprite, full ? 99 : 98, emotion.target1, empty, full ? 1 : 0,
                                     -1, -1));
        }
    }
    --emotion.strength;
}

void PetSprite::EmotionJealous(EmotionToken& emotion)
{
    FirstVisit(*this, emotion, 75);
    GoalManager* goals = GetGoalManager();
    // Strength drops on every visit, so only a visit at exactly 100 can add the goal; jealousy
    // that starts at 99 just fades.
    if (goals && emotion.strength == 100 && !HasGoalFor(goals, eGoalEmotional, emotion.GetSprite1())) {
        const SpriteRelationship relationship = ReadSpriteRelationship(emotion.GetSprite1(), false);
        // The relationship picks the variant: 497 without an affinity type, 498 with one. The last
        // value is 1 only for an attitude of 0.
        goals->AddGoal(GoalToken(eGoalEmotional, 98, emotion.target1, emotion.target2,
                                 497 + (relationship.affinityType != 0 ? 1 : 0), 1,
                                 relationship.attitude == 0 ? 1 : 0));
    }
    --emotion.strength;
}

void PetSprite::EmotionShame(EmotionToken& emotion)
{
    FirstVisit(*this, emotion, 75);
    GoalManager* goals = GetGoalManager();
    // As with jealousy, only a visit at full strength counts, and only for a pet whose eAdjChrz is
    // 1.
    if (goals && emotion.strength == 100 && !HasGoalFor(goals, eGoalEmotional, emotion.GetSprite1()) &&
        GetAdjValue(eAdjChrz) == 1)
        goals->AddGoal(GoalToken(eGoalEmotional, 98, emotion.target1, emotion.target2, 500, 1, 0));
    --emotion.strength;
}

// Needs both a neglect at or above the record's threshold and a full day without attention. Shell
// mode 0, a running screen saver or a missing record gives false.
bool PetSprite::IsNeglectedForADay() const
{
    const CShlGlobals* shell = Get_ShlGlobals();
    const KoviInfo* record = GetKoviInfo();
    if (!shell || shell->mShlMode == 0 || shell->mScreenSaverRunning || !record) return false;
    // A record that sets no threshold (a new one holds 0) would count even a pet with no neglect as neglected.
    const int threshold = record->header[kNeglectThresholdWord];
    if (threshold <= 0 || GetPetBiorhythm2(this, eBioNeglect) < threshold) return false;
    const int64_t now = int64_t(XTimestamp::Now().GetTime());
    // Integer division counts whole days: 23 hours give 0 and false, 24 hours give 1 and true.
    return (now - record->times[kLastAttentionTime]) / kSecondsPerDay > 0;
}

// The order matters. The marker is moved to the exit point before it becomes the target, and the
// old goals are deleted before the new one is added, since the deletion would take it too. If the
// manager or the marker is missing, nothing changes.
void PetSprite::WalkOffTheEdge()
{
    GoalManager* goals = GetGoalManager();
    Sprite_Util* marker = GetUtilitySprite(0);
    if (!goals || !marker) return;
    GetAnyOffEdgePoint(*this, mOffEdgePoint);
    marker->SetDrawPoint(XPoint(mOffEdgePoint.x, mOffEdgePoint.y));
    goals->DeleteAllGoalsBeyondIndex(-1, false);
    DetachSprites(5, 666);
    mExitFlag = true;
    goals->AddGoal(GoalToken(eGoalGoToSprite, 99, marker, Get_EmptySprite(), mBodySize, -1, -1));
}

// Every one of the 30 entries counts: an entry of kind 0 or an empty one between live ones hides nothing.
int PetSprite::GetOverallEmotionValue(int kind) const
{
    if (kind < eEmotionHappy || kind > eEmotionShame || !mEmotionManager) return 0;
    const int odd = kind % 2 ? kind : kind - 1, even = odd + 1;
    int64_t sum = 0;
    for (const EmotionToken& e : mEmotionManager->GetTable()) {
        if (e.kind <= 0) continue;
        if (e.kind == odd) sum += e.strength;
        else if (e.kind == even) sum -= e.strength;
    }
    // The sum is clamped while still 64 bits wide, so many strong entries end at 0 or 100 instead
    // of overflowing.
    const int value = int(std::clamp<int64_t>(sum + 50, 0, 100));
    return kind == odd ? value : 100 - value;
}

// The label of an emotion number is the number itself, as the character's.
const char* PetSprite::GetEmotionStringName(int kind) const { return CharacterSprite::GetEmotionStringName(kind); }

int PetSprite::GetMaxPetEmotionName() const { return kEmotionKindEnd; }
