/*
 * Turns a request to move into a single plan and finishes as soon as that plan ends, well or
 * badly, with no stages or retries. The follow goal alone also weighs in a filter whether it
 * should be proposed, and its Execute passes the token's target and three parameters on to the
 * plan. The ocean waves goal sets no plan and finishes on any call.
 */
#include "Kovi/behaviour/goals/GoingGoals.h"

#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/plans/GoingPlans.h"
#include "Kovi/heredity/Allele.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/CursorSprite.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

namespace {

bool IsEmpty(const XTSmartPtr<VrelSprite>& sprite) { return ::IsEmpty(sprite.get()); }

bool Ended(GoalToken& token)
{
    // Either outcome becomes finished, and true tells the caller to stop; a new token comes back
    // unchanged with false.
    if (token.status != eGoalPlanSucceeded && token.status != eGoalPlanFailed) return false;
    token.status = eGoalFinished;
    return true;
}

// The pet's usual distance for walking up to something.
int ApproachDistance(const PetSprite& pet) { return const_cast<PetSprite&>(pet).GetInternals().edgeMarginX; }

} // namespace

GoalEnterPetDoor::GoalEnterPetDoor() : Goal(20027, "enterPetDoor", true, kDefaultOwnerTag)
{
    SetFlagMask(kKeep | kBlocksSearch);
}

void GoalEnterPetDoor::Execute(CharacterSprite& character, GoalToken& token)
{
    // A scene's host never leaves through the door.
    auto* pet = dynamic_cast<PetSprite*>(&character);
    // Marking the plan as failed lets Ended finish the goal in this same call, before any plan is
    // set. The host test applies in every state, the naming test only to a new token, so a pet
    // already on its way is not stopped by it.
    if (pet && pet->AmIHostChar()) token.status = eGoalPlanFailed;
    if (pet && token.status == eGoalNew && WaitsToBeNamed(*pet)) token.status = eGoalPlanFailed;
    if (Ended(token)) return;
    if (token.status != eGoalNew) return;
    token.replace = true;
    token.plan.kind = ePlanEnterPetDoor;
}

GoalExploreOceanWaves::GoalExploreOceanWaves() : Goal(20028, "exploreOceanWaves", true, kDefaultOwnerTag)
{
    SetFlagMask(kKeep);
}

// Nothing gives this goal anything to do; left running it would hold the top of the stack for ever.
void GoalExploreOceanWaves::Execute(CharacterSprite&, GoalToken& token)
{
    platform::Trace(platform::kTraceBehaviour, "goal %d (%s) has nothing to do: it finishes", int(token.kind),
                    GetName());
    token.status = eGoalFinished;
}

GoalFollowSprite::GoalFollowSprite() : Goal(20030, "followSprite", true, kDefaultOwnerTag)
{
    SetFlagMask(kKeep | kAllowInfant);
    mParameters[0] = 100;
    mParameters[1] = 1;
    mParameters[2] = 0;
}

int GoalFollowSprite::Filter(CharacterSprite& character, GoalSearchContext context, EventName event, int& priority,
                             XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& parameter1,
                             int& parameter2, int& parameter3)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet) return 0;
    if (context != eSearchEvent && context != eSearchIdling) return 0;
    if (!pet->AmIOKToDoStuff()) return 0;
    if (!IsEmpty(target1)) {
        // This test covers only a target1 the caller gave; one taken from target2 can still be a
        // pet, and then has to pass the relationship test further down.
        const int kind = target1->GetAdjValue(eAdjType);
        if (kind == 4 || kind == 5) return 0;
    } else {
        target1 = !IsEmpty(target2) ? target2.get() : static_cast<VrelSprite*>(Get_g_CursorSprite());
    }
    VrelSprite* target = target1.get();
    if (!target) return 0;
    if (pet->IsSpriteInStrongContainer1(target) && !target->GetRooted()) return 0;

    const bool moving = target->GetAdjValue(eAdjFlies) >= 50 && pet->GetSpriteSpeed1(target) >= 1;
    bool liked = false;
    Personality* personality = pet->GetPersonality();
    if (target->GetAdjValue(eAdjFlies) > 0 && target->GetAdjValue(eAdjPretty) > 0 && personality) {
        DataValue attitude;
        personality->GetSpriteAttitude(eAdjPretty, attitude);
        attitude.Update();
        // The sum of value and spread is what counts: a value of 40 with a spread of 10 is just
        // enough.
        liked = attitude.value + attitude.spread >= 50;
    }

    if (!pet->IFeelOKAbout(target) || pet->IFeelFinickyAbout(target)) return 0;
    if (pet->IsThisAPet(target) && !pet->MatchRelationships(target1, RelationshipRange{}, true)) return 0;

    double factor = 0.1;
    if ((moving && pet->GetAdjValue(eAdjChrz) == 0) || liked) {
        factor = 3.0;
        // Execute follows target2 when there is one, so it is emptied here to keep the pet on the
        // sprite that was just weighed.
        target2 = Get_EmptySprite();
    } else if (pet->GetSpriteSpeed1(target) > 0) {
        factor = 0.5;
    }

    // A seed that stays put is not worth following again so soon.
    if (target->GetRooted()) {
        GoalManager* goals = pet->GetGoalManager();
        if (goals && goals->DidGoalRecently(eGoalFollowSprite, liked ? 60 : 180) && platform::GameChance(95))
            return 0;
    }

    const bool urgent = context != eSearchEvent || event == 4 || event == 5 || event == 6 || event == 20 ||
                        event == 21;
    priority = urgent ? 75 : 25;
    parameter1 = ApproachDistance(*pet) * (moving || liked ? 2 : 1);
    // The bar for 27 is 80 when eAdjChrz is not 0 and 50 when it is; a draw of 60 gives 1 in the
    // first case and 27 in the second.
    parameter2 = platform::GamePercent() >= (pet->GetAdjValue(eAdjChrz) != 0 ? 80 : 50) ? 27 : 1;
    parameter3 = 0;

    int x = 0, a = 0, b = 0, c = 0, d = 0;
    if (personality) {
        if (!IsEmpty(target1)) x = personality->MatchAttitude(DataValue(100, 100), target);
        a = personality->MatchAttitude(DataValue(100, 100), 3);
        b = personality->MatchAttitude(DataValue(100, 50), 1);
        c = personality->MatchAttitude(DataValue(50, 50), 2);
        d = personality->MatchAttitude(DataValue(100, 50), 10);
    }
    // Each third is cut to a whole number before the factor. With a 60, b 50, c 40, d 30 and x 90
    // the sum is 50 + 10 + 30 = 90, which gives 45 at 0.5 and 270 at 3.0. Without a personality
    // all five stay 0 and so does the result.
    return int(((a + b + c) / 3 + d / 3 + x / 3) * factor);
}

void GoalFollowSprite::Execute(CharacterSprite&, GoalToken& token)
{
    if (Ended(token)) return;
    if (token.status != eGoalNew) return;
    token.plan.kind = ePlanFollowSprite;
    if (!IsEmpty(token.target2)) {
        token.plan.target1 = token.target2;
        token.target1 = token.target2;
    }
    for (int i = 0; i < 3; ++i) token.plan.parameters[i] = token.parameters[i];
}

GoalGoToOpenFullscreenArea::GoalGoToOpenFullscreenArea()
    : Goal(20033, "goToOpenFullscreenArea", true, kDefaultOwnerTag)
{
    SetFlagMask(0);
}

void GoalGoToOpenFullscreenArea::Execute(CharacterSprite&, GoalToken& token)
{
    if (Ended(token)) return;
    if (token.status != eGoalNew) return;
    token.plan.kind = ePlanGoToOpenFullscreenArea;
    token.plan.parameters[0] = token.parameters[0];
    token.plan.parameters[1] = token.parameters[1];
}

GoalGoToSprite::GoalGoToSprite() : Goal(20036, "goToSprite", true, kDefaultOwnerTag) { SetFlagMask(kKeep); }

void GoalGoToSprite::Execute(CharacterSprite& character, GoalToken& token)
{
    if (Ended(token)) return;
    if (token.status != eGoalNew) return;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    const int asked = token.parameters[0];
    token.plan.kind = ePlanGoToSprite;
    token.plan.parameters[0] = 1;
    // Both 0 and -1 mean that no distance was asked for. An asked 40 is used as it is; otherwise a
    // margin of 100 gives 50, and a character that is no pet gets 65.
    token.plan.parameters[1] = asked != 0 && asked != -1 ? asked : (pet ? ApproachDistance(*pet) : 130) / 2;
    token.plan.parameters[2] = 1;
}
