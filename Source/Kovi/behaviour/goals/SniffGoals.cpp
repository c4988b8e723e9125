/*
 * Decides when a pet sniffs and plans it. Sniffing another pet goes through the shared
 * face-to-face helpers, with a relationship range and two actions supplied here. Sniffing a toy or
 * a spot is chosen in Filter, which leaves its choice in target1; Execute then names the plan and
 * ends the goal on either outcome.
 */
#include "Kovi/behaviour/goals/SniffGoals.h"

#include "Engine/core/XRegion.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/goals/GoalFilterSupport.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"

namespace {


constexpr EAreaAdj kSniffRegion = 5;
constexpr int kSniffPriority = 75;
constexpr int kSnifferAction = 331;
constexpr int kSniffedAction = 332;

} // namespace

// ---- Sniffing another pet ----

GoalSniffPet::GoalSniffPet() : Goal(20091, "sniffPet", true, kDefaultOwnerTag)
{
    SetFlagMask(kAlignment | kNoPauseBefore | kKeep | kAllowWhenPaired | kAllowInfant);
}

int GoalSniffPet::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                         XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,
                         int& parameter2, int& parameter3)
{
    return goalfilter::FaceToFaceFilter(*this, character, context, event, priority, target1, target2, parameter1,
                                        parameter2, parameter3, goalfilter::Range(2, 1, 2, 2, 0));
}

void GoalSniffPet::Execute(CharacterSprite& character, GoalToken& token)
{
    goalfilter::FaceToFaceExecute(character, token, UAction(kSnifferAction), UAction(kSniffedAction), 0);
}

// ---- Sniffing a toy or a spot of the room ----

GoalSniffSprite::GoalSniffSprite() : Goal(20092, "sniffSprite", true, kDefaultOwnerTag)
{
    SetFlagMask(kKeep | kAllowInfant);
}

// Returns a reference, so the fallback for no current area has to be a static object that outlives
// the call.
const XRegion& GoalSniffSprite::SniffSpots()
{
    static const XRegion kNone;
    const Area* area = g_Oberon.GetCurrentArea();
    return area ? area->GetAdjRegion(kSniffRegion) : kNone;
}

int GoalSniffSprite::Filter(CharacterSprite& character, GoalSearchContext context, EventName, int& priority,
                            XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || context != eSearchIdling) return 0;
    if (pet->GetAdjValue(eAdjChrz) != 1 || !pet->AmIOKToDoStuff()) return 0;
    if (!IsEmpty(target1.get())) return 0;

    VrelSprite* found = pet->FindSniffableToy();
    const XRegion& spots = SniffSpots();
    Sprite_Util* marker = pet->GetUtilitySprite(0);
    VrelSprite* target = nullptr;
    // With no toy a spot is certain and nothing is drawn for the choice; with both, a draw below
    // kSpotChance takes the spot. The count test also keeps the remainder below from dividing by
    // zero. Without a marker only a toy can be chosen.
    if (spots.GetCount() > 0 && marker && (!found || platform::GamePercent() < kSpotChance)) {
        const auto& spot = spots.GetRect(platform::GameDraw() % spots.GetCount());
        marker->SetDrawPoint(XPoint(int(spot.left), int(spot.top)));
        target = marker;
    } else if (!found) {
        return 0;
    } else {
        target = found;
    }

    int attitude = 0;
    // A spot skips the liking tests and keeps an attitude of 0, since the marker only stands for a
    // place.
    if (target != marker) {
        if (!pet->IFeelOKAbout(target) || pet->IFeelFinickyAbout(target)) return 0;
        const Personality* personality = pet->GetPersonality();
        if (personality && !IsEmpty(target)) attitude = personality->MatchAttitude(DataValue(100, 100), target);
    }

    // The hand on the pet halves the wish; any other second target rules the goal out.
    const bool handOnPet = !IsEmpty(target2.get()) && target2.get() == Get_g_CursorSprite();
    if (!IsEmpty(target2.get()) && !handOnPet) return 0;
    target1 = target;
    // The hand only lowers the weight; it is not carried on as a second target.
    target2 = Get_EmptySprite();
    priority = kSniffPriority;
    // A toy with attitude 60 weighs 20 + 75 = 95, or 47 under the hand; a spot weighs 75, or 37.
    // The priority stays 75 either way.
    const int weight = attitude / 3 + kSniffPriority;
    return handOnPet ? weight / 2 : weight;
}

void GoalSniffSprite::Execute(CharacterSprite&, GoalToken& token)
{
    switch (token.status) {
    case eGoalNew: token.plan.kind = ePlanSniffSprite; return;
    case eGoalPlanSucceeded:
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}
