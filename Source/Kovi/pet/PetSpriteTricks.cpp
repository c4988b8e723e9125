// Trick learning by reward and discipline, and the pet's reaction to being rewarded or disciplined: learned
// associations, the emotions that follow and the record of how often it is disciplined.
#include "Engine/core/XMath.h"
#include "Engine/core/XTimestamp.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/behaviour/engine/XBrain.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/EmotionManager.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/pet/RecordTimes.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/BannerSprite.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <ctime>
#include <span>

namespace {

using trickmemory::kAlternatives;

constexpr int kRewardBanner = 14;
constexpr int kNaughtyGoal = 61;
constexpr int kDisciplinedEvent = 44;
constexpr uint32_t kCodeDiscipline = 0x44495343; // 'DISC'
// Record words the discipline handling reads and writes.
constexpr int kNeglectIncrementWord = 3, kNeglectThresholdWord = 5;
constexpr int kDisciplineBurstTime = 4;
using recordtimes::kLastAttentionTime;
constexpr int kOverDisciplineCount = 6, kOverDisciplineFrames = 600, kBurstFrames = 3600;
constexpr int kTraitPlayfulness = 1, kTraitConfidence = 3, kTraitNaughtiness = 4, kTraitAcrobaticness = 5,
              kTraitInsanity = 13;

using T = TrickMemoryType;
// Fills the alternative parameter with -1, which GetTrickToDo reads as having none, so such a
// trick runs with its one parameter every time.
constexpr T Plain(int plan, int parameter, int third = -1) { return T{plan, parameter, -1, third}; }

// The fresh tricks by gesture: a dog that qualifies for acrobatics, an ordinary dog, any other pet.
constexpr T kDogAcrobatic0[] = {Plain(99, 561), T{105, 562, 563, -1}};
constexpr T kDog0[] = {Plain(99, 560), Plain(100, -1)};
constexpr T kOther0[] = {Plain(100, -1)};
constexpr T kDogAcrobatic1[] = {Plain(102, 535), Plain(102, 532), Plain(102, 536), Plain(102, 537),
                                Plain(102, 538), Plain(102, 539), Plain(102, 540), T{102, 541, 542, -1},
                                T{102, 543, 544, -1}, Plain(104, 1), Plain(102, 545)};
constexpr T kDog1[] = {Plain(102, 531), Plain(102, 533), Plain(102, 534)};
constexpr T kOther1[] = {Plain(102, 564), Plain(102, 565), Plain(102, 567), Plain(102, 568), Plain(102, 569)};
constexpr T kDogAcrobatic2[] = {Plain(102, 550), Plain(102, 551)};
constexpr T kDog2[] = {Plain(102, 546), Plain(102, 547), Plain(102, 548), Plain(102, 549)};
constexpr T kOther2[] = {Plain(102, 573), Plain(102, 566), Plain(102, 570)};
constexpr T kDogAcrobatic3[] = {Plain(101, 558, 64), Plain(101, 559, 64), Plain(104, 3)};
constexpr T kDog3[] = {Plain(101, 553, 0), Plain(101, 555, 0), Plain(101, 557, 0)};
constexpr T kOther3[] = {Plain(101, 574, 64), Plain(101, 571, 64), Plain(101, 572, 64)};
constexpr T kDogAcrobatic4[] = {Plain(101, 558, -64), Plain(101, 559, -64), Plain(104, 4)};
constexpr T kDog4[] = {Plain(101, 552, 0), Plain(101, 554, 0), Plain(101, 556, 0)};
constexpr T kOther4[] = {Plain(101, 574, -64), Plain(101, 571, -64), Plain(101, 572, -64)};

// Views into the constant arrays above, which differ in length; they own nothing and stay valid
// for the whole run.
struct TrickCells {
    std::span<const T> dogAcrobatic, dog, other;
};
// The row number is the gesture, so rows must stay in this order. No cell may be empty, since
// GetRandomNewTrickForThisGesture indexes into it without checking.
constexpr TrickCells kFreshTricks[trickmemory::kGestures] = {
    {kDogAcrobatic0, kDog0, kOther0}, {kDogAcrobatic1, kDog1, kOther1}, {kDogAcrobatic2, kDog2, kOther2},
    {kDogAcrobatic3, kDog3, kOther3}, {kDogAcrobatic4, kDog4, kOther4},
};

int WholeDaysSince(int32_t then)
{
    // Truncates towards zero: 36 hours ago gives 1, 23 hours gives 0. A time that was never set
    // and is still 0 gives thousands of days, so it passes any test for at least one day.
    return int(std::difftime(XTimestamp::Now().GetTime(), std::time_t(then)) / 86400);
}

int32_t ShellFrameNow()
{
    const CShlGlobals* g = Get_ShlGlobals();
    // The 0 returned without globals is also the mark of an empty entry in the discipline history.
    return g ? int32_t(g->mFrameCount) : 0;
}


} // namespace

void PetSprite::InitTrickMemory()
{
    KoviInfo* record = GetKoviInfo();
    if (!record) return;
    // Each slot gets its own random draw, so the alternatives of one gesture may hold the same
    // trick. The loop keeps the gesture in range, which is what makes dereferencing the result
    // valid.
    for (int flavour = 0; flavour < trickmemory::kFlavours; ++flavour)
        for (int gesture = 0; gesture < trickmemory::kGestures; ++gesture)
            for (int alt = 0; alt < kAlternatives; ++alt)
                trickmemory::SetSlot(*record, trickmemory::SlotIndex(flavour, gesture, alt),
                                     {*GetRandomNewTrickForThisGesture(gesture), trickmemory::kFreshStrength});
}

void PetSprite::CheckTrickMemory()
{
    KoviInfo* record = GetKoviInfo();
    if (!record) return;
    const int replaced = trickmemory::RepairSlots(
        *record, [this](int gesture) { return *GetRandomNewTrickForThisGesture(gesture); });
    if (replaced > 0)
        platform::Trace(platform::kTraceWarning, "%d trick slots of \"%s\" were not valid and got fresh tricks",
                        replaced, GetLoadInfo().name);
}

bool PetSprite::GetTrickToDo(VrelSprite* flavourSource, GestureType gesture, VrelSprite* target, PetPlanName* plan,
                             int* parameter, int* third)
{
    // The last choice is cleared before anything can fail, so a reward after a failed request
    // cannot strengthen a trick from an earlier one. LearnTrick stops when the alternative is
    // negative.
    mTricks.flavour = mTricks.gesture = mTricks.alternative = -1;
    KoviInfo* record = GetKoviInfo();
    if (!record || gesture < 0 || gesture >= trickmemory::kGestures) return false;
    int flavour = flavourSource ? flavourSource->GetAdjValue(eAdjFlavor) : 0;
    if (flavour < 0 || flavour >= trickmemory::kFlavours) flavour = 0;

    TrickSlot slots[kAlternatives];
    int sum = 0;
    for (int alt = 0; alt < kAlternatives; ++alt) {
        slots[alt] = trickmemory::GetSlot(*record, trickmemory::SlotIndex(flavour, gesture, alt));
        sum += slots[alt].strength;
    }
    // A draw weighted by strength: each slot takes its share of the sum. If the first two
    // strengths are 50 and 30 and r is 60, the first slot is passed, r drops to 10 and the second
    // is chosen. The last slot is the default if the loop picks none.
    int r = rand2(0, sum);
    int chosen = kAlternatives - 1;
    for (int alt = 0; alt < kAlternatives; ++alt) {
        if (r <= slots[alt].strength) {
            chosen = alt;
            break;
        }
        r -= slots[alt].strength;
    }
    const TrickSlot& slot = slots[chosen];
    if (plan) *plan = PetPlanName(slot.trick.plan);
    // The alternative parameter is a variation for well-learned tricks: it needs a strength of 75
    // or more and then comes up three times in four.
    if (parameter)
        *parameter = slot.trick.altParameter != -1 && slot.strength >= 75 && percentChance(75)
                         ? slot.trick.altParameter
                         : slot.trick.parameter;
    // A target replaces the trick's own third value with its session ID, so the plan must be able
    // to tell the two uses apart.
    if (third) *third = target ? int(target->GetSessionID()) : slot.trick.third;
    mTricks.flavour = flavour;
    mTricks.gesture = gesture;
    mTricks.alternative = chosen;
    return true;
}

std::span<const TrickMemoryType> trickmemory::FreshTricks(int gesture, bool dog, bool acrobatic)
{
    // An unknown gesture gives an empty span, which callers must not index.
    if (gesture < 0 || gesture >= kGestures) return {};
    const TrickCells& cells = kFreshTricks[gesture];
    return !dog ? cells.other : acrobatic ? cells.dogAcrobatic : cells.dog;
}

const TrickMemoryType* PetSprite::GetRandomNewTrickForThisGesture(GestureType gesture)
{
    if (gesture < 0 || gesture >= trickmemory::kGestures) return nullptr;
    const bool dog = GetAdjValue(eAdjChrz) == 1;
    bool acrobatic = false;
    if (dog) {
        const CShlGlobals* g = Get_ShlGlobals();
        // Acrobatics are rolled anew on each call, so one adult dog can collect both plain and
        // acrobatic tricks. The chance lies between 25 and 75 percent, depending on the trait.
        acrobatic = g && g->mShlMode != eShlAdoption && !AmIHostChar() && GetIsAdult() &&
                    percentChance(MapTraitToRange(kTraitAcrobaticness, 25, 75));
    }
    const std::span<const T> cell = trickmemory::FreshTricks(gesture, dog, acrobatic);
    // Points into constant data, so the caller must not free it and may keep it. Only an invalid
    // gesture gives null.
    return &cell[size_t(rand2(0, int(cell.size()) - 1))];
}

// Applies to the slot that GetTrickToDo last chose and does not clear that choice, so repeated
// rewards keep strengthening the same trick.
void PetSprite::LearnTrick(bool rewarded)
{
    KoviInfo* record = GetKoviInfo();
    const int first = trickmemory::SlotIndex(mTricks.flavour, mTricks.gesture, 0);
    if (!record || first < 0 || mTricks.alternative < 0 || mTricks.alternative >= kAlternatives) return;
    const int index = first + mTricks.alternative;
    TrickSlot slot = trickmemory::GetSlot(*record, index);
    const int rate = GetCurrentLearningRate(rewarded);
    int s = slot.strength;
    if (rewarded) {
        s = std::min(s + rate, trickmemory::kMostStrength);
        platform::Trace(platform::kTraceNote, "REWARDED alt %d for flavor %d gesture %d:", mTricks.alternative,
                        mTricks.flavour, mTricks.gesture);
        BannerSprite::RaiseEventCaption(kRewardBanner);
    } else {
        s = std::max(s - rate, 0);
        platform::Trace(platform::kTraceNote, "DISCOURAGED alt %d for flavor %d gesture %d:", mTricks.alternative,
                        mTricks.flavour, mTricks.gesture);
    }
    // A strength worn down to zero drops the trick for a fresh one in the same slot. Starting at
    // 50, three disciplines of 20 give 30, 10 and then 0, and the third replaces it. The draw may
    // pick the same trick again.
    if (s < 1) {
        slot = {*GetRandomNewTrickForThisGesture(mTricks.gesture), trickmemory::kFreshStrength};
        platform::Trace(platform::kTraceNote, "(picked a new trick for alt %d!)", mTricks.alternative);
    } else {
        slot.strength = s;
    }
    trickmemory::SetSlot(*record, index, slot);
    for (int alt = 0; alt < kAlternatives; ++alt) {
        const TrickSlot shown = trickmemory::GetSlot(*record, first + alt);
        platform::Trace(platform::kTraceNote, "  Plan %d param %d strength %d", shown.trick.plan,
                        shown.trick.parameter, shown.strength);
    }
}

// A reward adds more than a discipline takes away, so equal numbers of both still make a trick
// stronger, up to the cap.
int PetSprite::GetCurrentLearningRate(bool rewarded) { return rewarded ? 30 : 20; }

GestureType PetSprite::GetCurrentGesture()
{
    // The cursor's direction from the pet picks the gesture: -32 to 31 gives 2, 32 to 96 gives 3,
    // -96 to -33 gives 4 and the rest gives 1. Gesture 0 never comes from here.
    const int angle = NormalizeAngleFunc(GetAngleBetweenSprites2(VrelSprite::s_CursorSprite.get(), this));
    if (angle >= -32 && angle <= 31) return 2;
    if (angle >= 32 && angle <= 96) return 3;
    if (angle >= -96 && angle <= -33) return 4;
    return 1;
}

void PetSprite::LearnByReinforcement(GoalToken& token, bool rewarded, bool small, bool show)
{
    Personality* personality = GetPersonality();
    const Goal* prototype = token.kind >= 0 && token.kind < SBehaviorRegistry::GetGoalCount()
                                ? SBehaviorRegistry::s_registeredGoals[token.kind]
                                : nullptr;
    // A kind of -1 means no goal, only a pair of sprites, and is always learned from. A real goal
    // is learned from only when its registered prototype carries the keep flag.
    if (token.kind == -1 || (prototype && prototype->GetFlag(Goal::kKeepFlag))) {
        if (personality) personality->ReinforceAssociation(token, rewarded, small);
        if (rewarded && !small && show) BannerSprite::RaiseEventCaption(kRewardBanner);
    }
    auto* controlled = dynamic_cast<VrelSprite*>(GetControlSprite());
    // The sprite the pet is controlling shares the credit or blame through a token of its own,
    // unless it is the plan's first target.
    if (!controlled || controlled == token.plan.target1.get()) return;
    if (personality)
        personality->ReinforceAssociation(GoalToken(-1, 0, controlled, nullptr, -1, -1, -1), rewarded, small);
    if (small) platform::Trace(platform::kTraceNote, "(small)");
    platform::Trace(platform::kTraceNote, rewarded ? "Pet %s: REWARD %s" : "Pet %s: DISCIPLINE %s",
                    GetLoadInfo().name, controlled->GetLoadInfo().name);
}

void PetSprite::HandleRewarded(VrelSprite* about, VrelSprite* by, bool small, bool show)
{
    if (about == Get_EmptySprite() && by == Get_EmptySprite()) return;
    // Only about one small reward in twenty has any effect; the rest stop before any learning.
    if (small && percentChance(95)) return;
    if (GoalManager* goals = GetGoalManager()) {
        // Two lessons follow from one reward: the goal now running, then the plain link between
        // the two sprites. The token is copied, so learning works on the copy and not on the
        // manager's own.
        GoalToken running = *goals->GetActiveGoalToken();
        LearnByReinforcement(running, true, small, show);
    }
    GoalToken fresh(-1, 0, about, by, -1, -1, -1);
    LearnByReinforcement(fresh, true, small, show);
    if (small) return;
    // A pet named as its own rewarder stands for the user's hand, so the craving is directed at
    // the cursor.
    VrelSprite* from = by == this ? VrelSprite::s_CursorSprite.get() : by;
    if (EmotionManager* emotions = GetEmotionManager())
        emotions->AddEmotion(EmotionToken(eEmotionCrave, 100, about, from));
}

void PetSprite::HandleDisciplined(VrelSprite* about, VrelSprite* by, bool small)
{
    if (small && percentChance(95)) return;
    GoalManager* goals = GetGoalManager();
    GoalToken token;
    if (goals) {
        token = *goals->GetActiveGoalToken();
        const GoalToken& kept = goals->GetSavedGoal();
        const double sinceKept = std::difftime(XTimestamp::Now().GetTime(), goals->GetSavedTime().GetTime());
        // Blames the saved goal instead of the running one if the running goal is aimed at the
        // sprite in question and the saving was at most five seconds ago: 3 seconds picks the
        // saved goal, 6 the running one. The test for a negative difference covers a clock that
        // was set back.
        if (token.target1.get() == about && kept.kind != -1 && sinceKept >= 0 && int(sinceKept) <= 5) token = kept;
    }
    LearnByReinforcement(token, false, small, true);
    GoalToken fresh(-1, 0, about, by, -1, -1, -1);
    LearnByReinforcement(fresh, false, small, true);
    if (small) return;

    KoviInfo* record = GetKoviInfo();
    if (record && record->vetHistory)
        record->vetHistory->Record(kCodeDiscipline, GetTraitValue2(this, kTraitNaughtiness), 60);
    if (tlvector<XBrain>* drives = GetBiorhythms()) {
        (*drives)[eBioCatnipped].Decrement(20);
        (*drives)[eBioHorniness].Decrement(50);
    }

    bool afraid = !percentChance(MapTraitToRange(kTraitPlayfulness, 70, 10)) && !AmINeverAfraid();
    // High insanity makes the pet afraid whatever the roll said, even when AmINeverAfraid is true.
    if (!afraid) afraid = GetTraitValue2(this, kTraitInsanity) > 20;
    // Done after both lessons, so they saw the original sprite while the emotions and the neglect
    // test below see the cursor.
    if (by == this) by = VrelSprite::s_CursorSprite.get();
    const bool dog = GetAdjValue(eAdjChrz) == 1;
    // Anger is what remains when no other case applies. The naughty goal is tested first, so being
    // caught at it brings shame even to a frightened pet.
    int feeling = eEmotionAnger;
    if (token.kind == kNaughtyGoal)
        feeling = eEmotionShame;
    else if (afraid)
        feeling = eEmotionFear;
    else if (dog && percentChance(25))
        feeling = eEmotionShame;

    EmotionManager* emotions = GetEmotionManager();
    // Fetched again because the token above may be the saved goal, while the emotions need the
    // targets of the plan running now.
    const GoalToken* running = goals ? goals->GetActiveGoalToken() : nullptr;
    VrelSprite* planFirst = running ? running->plan.target1.get() : nullptr;
    VrelSprite* planSecond = running ? running->plan.target2.get() : nullptr;
    if (feeling == eEmotionAnger) {
        if (emotions) emotions->AddEmotion(EmotionToken(eEmotionAnger, 100, about, by));
    } else if (feeling == eEmotionFear) {
        const int strength = percentChance(75) ? MapTraitToRange(kTraitConfidence, 100, 95) : 97;
        if (emotions) emotions->AddEmotion(EmotionToken(eEmotionFear, strength, about, by));
        VrelSprite* towards = dynamic_cast<VrelSprite*>(GetControlSprite());
        // Fear also attaches to what the pet was busy with: the controlled sprite, or else the
        // plan's first target, but never the pet itself.
        if (!towards && planFirst != this) towards = planFirst;
        if (emotions && towards) emotions->AddEmotion(EmotionToken(eEmotionFear, 99, towards, planSecond));
    } else {
        // Returns from the whole method, so in this case no event is sent and the discipline
        // history stays unchanged.
        if (GetAdjValue(eAdjChrz) == 0) return;
        if (emotions) emotions->AddEmotion(EmotionToken(eEmotionShame, 100, planFirst, planSecond));
    }

    PushEventToAllKovi(kDisciplinedEvent, Get_EmptySprite(), this, this);

    int32_t* frames = mTricks.disciplineFrames;
    const int32_t now = ShellFrameNow();
    // Shifts the history one place towards the old end, dropping the oldest. The copy runs
    // backwards because the ranges overlap; a forward copy would spread the newest frame over the
    // whole array.
    std::copy_backward(frames, frames + TrickRecord::kDisciplineFrames - 1, frames + TrickRecord::kDisciplineFrames);
    frames[0] = now;
    // The sixth newest entry, counting this one. If it lies at frame 4500 and now is 5000, six
    // disciplines fell within 600 frames and the pet is over-disciplined. Zero means there have
    // not been six yet.
    const int32_t sixth = frames[kOverDisciplineCount - 1];
    if (sixth != 0 && now - sixth < kOverDisciplineFrames) mPerception.overDisciplined = true;

    // Only the user's hand adds neglect, only for a pet with no dependent that is not one itself,
    // and not within a day of the stamped burst time.
    if (record && by == VrelSprite::s_CursorSprite.get() && !GetIsDependent() && GetDependentID() == -1 &&
        WholeDaysSince(record->times[kDisciplineBurstTime]) >= 1) {
        XBrain& neglect = record->biorhythms[eBioNeglect];
        neglect.Increment(record->header[kNeglectIncrementWord]);
        if (neglect.GetVal() >= record->header[kNeglectThresholdWord]) record->times[kLastAttentionTime] = 0;
    }

    // A full history within the burst window counts as one burst. Clearing it makes the next burst
    // start from nothing instead of counting again at the next discipline. From the third burst
    // on, the time is stamped, which holds back the neglect above for a day, starting with the
    // next discipline.
    const int32_t tenth = frames[TrickRecord::kDisciplineFrames - 1];
    if (tenth != 0 && now - tenth < kBurstFrames) {
        std::fill(frames, frames + TrickRecord::kDisciplineFrames, 0);
        if (++mTricks.disciplineBursts >= 3 && record)
            record->times[kDisciplineBurstTime] = int32_t(XTimestamp::Now().GetTime());
    }
}
