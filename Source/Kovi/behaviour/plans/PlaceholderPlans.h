// The plans not built yet. Each one, when run, reports the plan failed, so its goal decides what follows. A plan
// that gets built removes its row here and brings its own file.
#pragma once
#include "Kovi/behaviour/engine/Plan.h"

class PlaceholderPlan : public Plan {
public:
    using Plan::Plan;
    void Execute(CharacterSprite& pet, PlanToken& token) override;
};

// Number, class, name, id (the owner tag, or the plan's own number for the naughty and trick plans).
#define KOVI_PLACEHOLDER_PLANS(X) \
    X(5, PlanBeOnLedge, "beOnLedge", kDefaultOwnerTag) \
    X(8, PlanBounceOffShelf, "bounceOffShelf", kDefaultOwnerTag) \
    X(18, PlanClimbWall, "climbWall", kDefaultOwnerTag) \
    X(19, PlanComfortPet, "comfortPet", kDefaultOwnerTag) \
    X(20, PlanDefendToy, "defendToy", kDefaultOwnerTag) \
    X(22, PlanDropZone, "dropZone", kDefaultOwnerTag) \
    X(25, PlanEmotional, "emotional", kDefaultOwnerTag) \
    X(28, PlanFierceInfant, "fierceInfant", kDefaultOwnerTag) \
    X(31, PlanGivingGifts, "givingGifts", kDefaultOwnerTag) \
    X(38, PlanHideBehindSprite, "hideBehindSprite", kDefaultOwnerTag) \
    X(39, PlanHoardSprites, "hoardSprites", kDefaultOwnerTag) \
    X(40, PlanInBasket, "inBasket", kDefaultOwnerTag) \
    X(41, PlanInsanity, "insanity", kDefaultOwnerTag) \
    X(43, PlanJumpThroughHoop, "jumpThroughHoop", kDefaultOwnerTag) \
    X(44, PlanJumpToCeiling, "jumpToCeiling", kDefaultOwnerTag) \
    X(48, PlanLookAtLover, "lookAtLover", kDefaultOwnerTag) \
    X(49, PlanLureMouse, "lureMouse", kDefaultOwnerTag) \
    X(51, PlanMarkTerritory, "markTerritory", kDefaultOwnerTag) \
    X(52, PlanMate, "mate", kDefaultOwnerTag) \
    X(54, PlanMothering, "mothering", kDefaultOwnerTag) \
    X(55, PlanMountSprite, "mountSprite", kDefaultOwnerTag) \
    X(56, PlanNaughtyHideAllToys, "naughtyHideAllToys", 56) \
    X(57, PlanNaughtyMetascript, "naughtyMetascript", 57) \
    X(58, PlanNaughtyMakeAMess, "naughtyMakeAMess", 58) \
    X(59, PlanNewbornCrawl, "newbornCrawl", kDefaultOwnerTag) \
    X(60, PlanNipAtPet, "nipAtPet", kDefaultOwnerTag) \
    X(61, PlanNudged, "nudged", kDefaultOwnerTag) \
    X(62, PlanNurse, "nurse", kDefaultOwnerTag) \
    X(63, PlanPainted, "painted", kDefaultOwnerTag) \
    X(67, PlanPostMating, "postMating", kDefaultOwnerTag) \
    X(68, PlanPotatoBug, "potatoBug", kDefaultOwnerTag) \
    X(71, PlanReactToSound, "reactToSound", kDefaultOwnerTag) \
    X(79, PlanSinkDrink, "sinkDrink", kDefaultOwnerTag) \
    X(81, PlanSleepTogether, "sleepTogether", kDefaultOwnerTag) \
    X(82, PlanSleepWalk, "sleepWalk", kDefaultOwnerTag) \
    X(90, PlanSSBringProp, "sSBringProp", kDefaultOwnerTag) \
    X(91, PlanSSIdle, "sSIdle", kDefaultOwnerTag) \
    X(94, PlanSuckleSprite, "suckleSprite", kDefaultOwnerTag) \
    X(95, PlanSunYourself, "sunYourself", kDefaultOwnerTag) \
    X(97, PlanSwitchSprite, "switchSprite", kDefaultOwnerTag) \
    X(98, PlanTossSpriteWithPet, "tossSpriteWithPet", kDefaultOwnerTag) \
    X(99, PlanTrickBounceOnSprite, "trickBounceOnSprite", 99) \
    X(100, PlanTrickFetchSprite, "trickFetchSprite", 100) \
    X(101, PlanTrickPerformLeftOrRight, "trickPerformLeftOrRight", 101) \
    X(102, PlanTrickPerformMetascript, "trickPerformMetascript", 102) \
    X(104, PlanTrickSlideOnWall, "trickSlideOnWall", 104) \
    X(105, PlanTrickToyBalance, "trickToyBalance", 105) \
    X(106, PlanTugOnSprite, "tugOnSprite", kDefaultOwnerTag) \
    X(108, PlanWatchClouds, "watchClouds", kDefaultOwnerTag) \
    X(109, PlanWrestlePet, "wrestlePet", kDefaultOwnerTag)

#define KOVI_DECLARE_PLACEHOLDER_PLAN(number, name, planName, id)                                                    \
    class name final : public PlaceholderPlan {                                                                      \
    public:                                                                                                          \
        name() : PlaceholderPlan(eNoPlan, planName, id) {}                                                           \
        Plan* Clone() const override { return new name(*this); }                                                     \
    };
KOVI_PLACEHOLDER_PLANS(KOVI_DECLARE_PLACEHOLDER_PLAN)
#undef KOVI_DECLARE_PLACEHOLDER_PLAN
