/*
 * Proposes and runs a cat's drink at the sink. Filter takes the sink it is offered, refuses it if
 * the pet's feelings are against it, and returns a weight built from the pet's attitudes. Execute
 * then starts a single ledge plan, and the goal ends whether that plan succeeds or fails.
 */
#include "Kovi/behaviour/goals/SinkGoals.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/goals/GoalFilterSupport.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Engine/core/XMath.h"
#include "Platform/Random.h"

#include <cstring>

namespace {

using goalfilter::InScreenSaver;
using goalfilter::Attitude;

bool IsTheSink(VrelSprite* sprite) { return !IsEmpty(sprite) && std::strcmp(sprite->GetLoadInfo().name, "Sink") == 0; }

} // namespace

GoalSinkDrink::GoalSinkDrink() : Goal(20087, "sinkDrink", true, kDefaultOwnerTag)
{
    SetFlagMask(kKeep | kBlocksSearch);
}

int GoalSinkDrink::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                          XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1, int&,
                          int&)
{
    if (!PassesFilterGates(character)) return 0;
    if ((context != eSearchIdling && context != eSearchEvent) || InScreenSaver()) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || !pet->AmIOKToDoStuff() || !pet->GetIsMauk() || event != 17) return 0;
    VrelSprite* sink = target1.get();
    // Nothing is searched for here: the sink must already be in target1 when the filter is called.
    if (!IsTheSink(sink) || !pet->IFeelOKAbout(sink) || pet->IFeelFinickyAbout(sink)) return 0;
    // An idle search needs an active sink, while an event search takes it either way.
    if (context == eSearchIdling && !sink->GetActive()) return 0;
    if (!IsEmpty(target2.get())) return 0;
    target2 = Get_EmptySprite();
    // A draw of 20 or more gives priority 99, a lower one 98.
    priority = rand2(0, 99) >= 20 ? 99 : 98;
    parameter1 = 0;
    Personality* personality = pet->GetPersonality();
    const int sinkPart = personality ? personality->MatchAttitude(DataValue(100, 100), sink) : 0;
    // Each third is rounded down by itself: parts of 50, 40 and 20 give 16 + 40 + 6 = 62.
    return sinkPart / 3 + Attitude(*pet, 100, 75, 15) + Attitude(*pet, 100, 50, 5) / 3;
}

void GoalSinkDrink::Execute(CharacterSprite& character, GoalToken& token)
{
    switch (token.status) {
    case eGoalNew:
        token.replace = true;
        if (auto* pet = dynamic_cast<PetSprite*>(&character)) pet->DetachSprites(-1, 666);
        token.plan.kind = ePlanBeOnLedge;
        // The plan gets the empty sprite as its target, not the sink in the token's target1.
        token.plan.target1 = Get_EmptySprite();
        token.plan.parameters[0] = 0;
        return;
    case eGoalPlanSucceeded:
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}
