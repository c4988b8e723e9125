#include "Kovi/behaviour/goals/HairballGoals.h"

#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Platform/Random.h"

namespace {

bool IsEmpty(VrelSprite* sprite) { return !sprite || sprite == Get_EmptySprite(); }

constexpr int kHairballTrait = 11;
// The quiet states a cat coughs from.
constexpr int kQuietStates[] = {0, 3};

} // namespace

GoalHairball::GoalHairball() : Goal(20042, "hairball", true, kDefaultOwnerTag) { SetFlagMask(0); }

void GoalHairball::GroomedWell(PetSprite& pet)
{
    pet.mHairballDue = true;
    pet.mHairballDueFrame = pet.GetFrameCounter();
}

void GoalHairball::CoughedUp(PetSprite& pet) { pet.mHairballDue = false; }

int GoalHairball::Filter(CharacterSprite& character, GoalSearchContext context, EventName, int& priority,
                         XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || (context != eSearchBiorhythm && context != eSearchIdling)) return 0;
    if (pet->GetAdjValue(eAdjChrz) != 0) return 0;
    const int state = pet->GetCurrentState();
    if (state != kQuietStates[0] && state != kQuietStates[1]) return 0;
    if (!pet->mHairballDue) return 0;
    const bool recent = pet->GetFrameCounter() - pet->mHairballDueFrame < kRecentFrames;
    if (!(platform::GamePercent() < kAnyTimeChance || (recent && platform::GamePercent() < kRecentChance))) return 0;
    if (!IsEmpty(target1.get()) || !IsEmpty(target2.get())) return 0;
    target1 = Get_EmptySprite();
    target2 = Get_EmptySprite();
    priority = 99;
    if (pet->GetTraitValue2(pet, kHairballTrait) < 1) return 200;
    const Personality* personality = pet->GetPersonality();
    return personality ? personality->MatchAttitude(DataValue(100, 75), kHairballTrait) : 0;
}

void GoalHairball::Execute(CharacterSprite& character, GoalToken& token)
{
    switch (token.status) {
    case eGoalNew:
        character.DetachSprites(-1, 666);
        token.plan.kind = ePlanHairball;
        return;
    case eGoalPlanSucceeded:
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}
