// The exchanges of two pets: whether a pet proposes or answers one, how its relationship with the other pet is
// matched against what the goal accepts, and the two stages every face-to-face goal runs (meet, then play a pair
// of actions). The other pet is read afresh every time: a pet that has gone counts as no pet.
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/heredity/Allele.h"
#include "Kovi/heredity/AssociationMatrix.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"

namespace {


PetSprite* AsOtherPet(const PetSprite& me, VrelSprite* sprite)
{
    if (IsEmpty(sprite) || !me.IsThisAPet(sprite)) return nullptr;
    return dynamic_cast<PetSprite*>(sprite);
}

// The other pet's running goal token; null when it has none or is gone.
const GoalToken* RunningGoalOf(PetSprite* pet)
{
    GoalManager* goals = pet ? pet->GetGoalManager() : nullptr;
    const GoalToken* top = goals ? goals->GetActiveGoalToken() : nullptr;
    return top && top->kind != -1 ? top : nullptr;
}

bool Within(int value, int low, int high) { return low <= value && value <= high; }

constexpr int kNoticedPetEvent = 19;
constexpr int kFirstPetEvent = 24;
constexpr int kLastPetEvent = 37;
constexpr int kMeetingPriority = 98;
// The general attitude the weight of every two-pet goal is measured against.
constexpr int kSociableAttitude = 2;

} // namespace

bool PetSprite::MatchRelationshipRangeCheck(RelationshipRange range, bool adultPair)
{
    if (range.adultRule == 1) return true;
    if (adultPair && range.adultRule == 0) return false;
    if (!adultPair && range.adultRule == 2) return false;
    return true;
}

bool PetSprite::MatchRelationships(XTSmartPtr<VrelSprite>& sprite, RelationshipRange range, bool initiating)
{
    if (range.low.affinityType == -1) return true;
    PetSprite* other = AsOtherPet(*this, sprite.get());
    if (!other) return false;
    const RelationshipRecord mine = ReadSpriteRelationship(other, true);
    if (range.low.affinityType < 1)
        return !initiating || Within(mine.affinityType, range.low.affinityType, range.high.affinityType);
    const RelationshipRecord theirs = other->ReadSpriteRelationship(this, true);
    if (!IFeelOKAbout(other) || IFeelFinickyAbout(other)) return false;
    if (!Within(mine.affinityType, range.low.affinityType, range.high.affinityType) ||
        !Within(theirs.affinityType, range.low.affinityType, range.high.affinityType))
        return false;
    if (range.low.affinityType < 2) return true;
    return Within(mine.affinityModifier, range.low.affinityModifier, range.high.affinityModifier) &&
           Within(theirs.affinityModifier, range.low.affinityModifier, range.high.affinityModifier);
}

int PetSprite::MCIFilter(int goal, CharacterSprite&, GoalSearchContext context, EventName event, int& priority,
                         XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int& p1, int&, int&,
                         RelationshipRange range, EventName answerEvent)
{
    if (context != eSearchEvent) return 0;
    if (!AmIOKToDoStuff()) return 0;
    if (!IsEmpty(target1.get())) {
        const int kind = target1->GetAdjValue(eAdjType);
        if (kind == 4 || kind == 5) return 0;
    }
    PetSprite* other = AsOtherPet(*this, target2.get());
    if (!other) return 0;
    if (AlreadyInvolvedWith(other, event, false)) return 0;
    const bool adultPair = AmIAnAdultToYou(other) || other->AmIAnAdultToYou(this);
    if (!MatchRelationshipRangeCheck(range, adultPair)) return 0;
    if (answerEvent == -1 && Within(event, kFirstPetEvent, kLastPetEvent)) {
        // An invitation is answered only while the inviting pet runs this same goal.
        const GoalToken* theirs = RunningGoalOf(other);
        if (!theirs || theirs->kind != goal) return 0;
        answerEvent = event;
    } else if (event != kNoticedPetEvent && event != answerEvent) {
        return 0;
    }
    if (!IsEmpty(target1.get())) return 0;
    target1 = Get_EmptySprite();
    const bool answering = event == answerEvent;
    if (!adultPair && !MatchRelationships(target2, range, !answering)) return 0;

    Personality* personality = GetPersonality();
    if (!personality) return 0;
    const int partnerScore =
        IsEmpty(target2.get()) ? 0
                               : personality->MatchAttitude(DataValue(range.low.affinityType >= 1 ? 100 : 0, 100),
                                                            target2.get());
    if (answering) {
        p1 = 0;
    } else {
        if (!percentChance(ChanceOfInteractingWithNearbyPet())) return 0;
        p1 = 1;
    }
    priority = kMeetingPriority;
    const int generalScore = personality->MatchAttitude(DataValue(100, 100), kSociableAttitude);
    return (partnerScore / 3 + generalScore) * 10;
}

bool PetSprite::StandardFaceToFaceGoalLogic(GoalToken& token, UAction first, UAction second, int meetDistance)
{
    int& stage = token.goalValue1;
    switch (token.status) {
    case eGoalNew:
        if (stage == 0) {
            DetachSprites(-1, 666);
            return SetupFaceToFaceMaltoscript(token, meetDistance, EventName(26), 50);
        }
        return StartFaceToFaceMaltoscript(token, first, second);
    case eGoalPlanSucceeded:
        if (stage == 0) {
            // Met: the pair of actions starts within this same update.
            stage = 1;
            if (GoalManager* goals = GetGoalManager()) goals->RestartGoal(token);
            else token.status = eGoalNew;
            return true;
        }
        token.status = eGoalFinished;
        return true;
    case eGoalPlanFailed: token.status = eGoalFinished; return true;
    default: return false;
    }
}

bool PetSprite::SetupFaceToFaceMaltoscript(GoalToken& token, int meetDistance, EventName invitation, int contactKind)
{
    token.plan.kind = ePlanGetFaceToFace;
    PetSprite* other = AsOtherPet(*this, token.target2.get());
    // Both pets set out to meet each other: the second to set up answers.
    if (const GoalToken* theirs = RunningGoalOf(other); theirs && theirs->kind == token.kind && theirs->parameters[0] != 0) {
        token.parameters[0] = 0;
        token.parameters[2] = -1;
    }
    token.plan.parameters[0] = token.parameters[0];
    token.plan.parameters[1] = contactKind;
    if (token.parameters[0] != 0) {
        token.plan.parameters[2] = meetDistance;
        if (other) other->PushEvent(invitation, Get_EmptySprite(), this);
    }
    return true;
}

bool PetSprite::StartFaceToFaceMaltoscript(GoalToken& token, UAction first, UAction second)
{
    PetSprite* other = AsOtherPet(*this, token.target2.get());
    if (Personality* personality = GetPersonality(); personality && other) {
        AffinityDescriptor affinity;
        if (!personality->DoIKnowOfSprite(other) || !personality->GetAffinity(other->GetLoadInfo().guid, affinity))
            SetFreshPetAffinity(other);
    }
    token.plan.kind = ePlanMaltoscript;
    if (token.parameters[0] != 0) {
        token.plan.parameters[0] = first;
        token.plan.parameters[1] = second;
    } else {
        // The answering pet plays the pair its partner chose; a partner that is gone leaves this pet's own pair,
        // and the pair plan fails for want of a partner.
        const GoalToken* theirs = RunningGoalOf(other);
        const bool chosen = theirs && theirs->plan.kind == ePlanMaltoscript;
        token.plan.parameters[0] = chosen ? theirs->plan.parameters[0] : first;
        token.plan.parameters[1] = chosen ? theirs->plan.parameters[1] : second;
    }
    token.plan.parameters[2] = 0;
    token.replace = true;
    return true;
}
