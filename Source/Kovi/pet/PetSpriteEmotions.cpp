// The pet's side of its emotions: dispatch with the ledge hold-off, the reactions' first visit, and the mood.
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/pet/EmotionManager.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"

#include <algorithm>
#include <cstdio>

void PetSprite::DispatchEmotions(EmotionToken& emotion)
{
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

// What every reaction shares: on the first visit a strong emotion drops the goals about its two sprites; every
// visit wears it down by one. The goal-generation work adds each reaction's own goals.
static bool FirstVisit(PetSprite& pet, EmotionToken& emotion)
{
    const bool first = emotion.handled == 0;
    if (first) {
        emotion.handled = 1;
        GoalManager* goals = pet.GetGoalManager();
        if (emotion.strength > 75 && goals) {
            goals->DeleteAllGoalsWithSprite(emotion.GetSprite1(), false);
            goals->DeleteAllGoalsWithSprite(emotion.GetSprite2(), false);
        }
    }
    --emotion.strength;
    return first;
}

void PetSprite::EmotionHappy(EmotionToken& emotion) { FirstVisit(*this, emotion); }

void PetSprite::EmotionSad(EmotionToken& emotion) { EmotionHappy(emotion); }

void PetSprite::EmotionAnger(EmotionToken& emotion)
{
    const int strength = emotion.strength;
    if (!FirstVisit(*this, emotion) || strength < 90) return;
    GoalManager* goals = GetGoalManager();
    if (!goals || goals->GetActiveGoalToken()->kind == eGoalEmotional) return;
    goals->AddGoal(GoalToken(eGoalEmotional, 98, Get_EmptySprite(), Get_EmptySprite(), 497, 0, 0));
}

void PetSprite::EmotionCrave(EmotionToken& emotion) { FirstVisit(*this, emotion); }

void PetSprite::EmotionFear(EmotionToken& emotion) { FirstVisit(*this, emotion); }

void PetSprite::EmotionJealous(EmotionToken& emotion) { FirstVisit(*this, emotion); }

void PetSprite::EmotionShame(EmotionToken& emotion) { FirstVisit(*this, emotion); }

int PetSprite::GetOverallEmotionValue(int kind) const
{
    if (kind < eEmotionHappy || kind > eEmotionShame || !mEmotionManager) return 0;
    const int odd = kind % 2 ? kind : kind - 1, even = odd + 1;
    int64_t sum = 0;
    for (const EmotionToken& e : mEmotionManager->GetTable()) {
        if (e.kind == odd) sum += e.strength;
        else if (e.kind == even) sum -= e.strength;
    }
    const int value = int(std::clamp<int64_t>(sum + 50, 0, 100));
    return kind == odd ? value : 100 - value;
}

// The label of an emotion number is the number itself, as the character's.
const char* PetSprite::GetEmotionStringName(int kind) const { return CharacterSprite::GetEmotionStringName(kind); }

int PetSprite::GetMaxPetEmotionName() const { return kEmotionKindEnd; }
