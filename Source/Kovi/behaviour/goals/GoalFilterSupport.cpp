/*
 * Answers common questions for goal filters with plain values: a missing personality, sprite or
 * manager gives 0 or false. The face-to-face pair does little deciding of its own; it checks that
 * the character is a pet and hands the work to PetSprite, the filter for whether to propose the
 * meeting and the execute for playing it.
 */
#include "Kovi/behaviour/goals/GoalFilterSupport.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/toys/EmptySprite.h"

namespace goalfilter {

bool InScreenSaver()
{
    const CShlGlobals* g = Get_ShlGlobals();
    return g && g->mShlMode == eShlScreenSaver;
}

bool Screened(VrelSprite* target)
{
    // No sprite counts as not screened, so a caller that needs a target must test for one itself.
    if (!target) return false;
    const int kind = target->GetAdjValue(EAdj(0));
    return kind == 4 || kind == 5;
}

int Attitude(PetSprite& pet, int c, int r, int n)
{
    Personality* personality = pet.GetPersonality();
    return personality ? personality->MatchAttitude(DataValue(c, r), n) : 0;
}

int SpriteAttitude(PetSprite& pet, VrelSprite* target, int c, int r)
{
    Personality* personality = pet.GetPersonality();
    if (!personality || IsEmpty(target)) return 0;
    return personality->MatchAttitude(DataValue(c, r), target);
}

bool AlreadyAfter(PetSprite& pet, int goal, VrelSprite* target1, int priority)
{
    GoalManager* goals = pet.GetGoalManager();
    return goals && goals->GetCurrentGoalOf(goal, target1, nullptr, priority);
}

// Range(2, 1, 2, 2, 1) runs from type 2 level 1 up to type 2 level 2, with adult rule 1.
RelationshipRange Range(int lowType, int lowLevel, int highType, int highLevel, int adultRule)
{
    RelationshipRange range;
    range.low.affinityType = lowType;
    range.low.affinityModifier = lowLevel;
    range.high.affinityType = highType;
    range.high.affinityModifier = highLevel;
    range.adultRule = adultRule;
    return range;
}

int FaceToFaceFilter(const Goal& goal, CharacterSprite& character, GoalSearchContext context, EventName event,
                     int& priority, XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2,
                     int& parameter1, int& parameter2, int& parameter3, const RelationshipRange& range)
{
    // The goal's own gates come first, so a goal they bar never reaches the relationship filter.
    if (!goal.PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) return 0;
    return pet->MCIFilter(goal.GetRegistryIndex(), character, context, event, priority, target1, target2, parameter1,
                          parameter2, parameter3, range, EventName(-1));
}

void FaceToFaceExecute(CharacterSprite& character, GoalToken& token, UAction mine, UAction theirs, int distance)
{
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) {
        token.status = eGoalFinished;
        return;
    }
    pet->StandardFaceToFaceGoalLogic(token, mine, theirs, distance);
}

}  // namespace goalfilter
