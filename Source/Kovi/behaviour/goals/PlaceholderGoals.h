// The goals not built yet. Each one, when run, finishes at once (status 5), and its filter keeps the base's 0, so
// the goal search never proposes it. A goal that gets built removes its row here and brings its own file.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class PlaceholderGoal : public Goal {
public:
    using Goal::Goal;
    void Execute(CharacterSprite& pet, GoalToken& token) override;
};

// Number, class, class id, name, the flags its class constructor sets (Goal::FlagBits). GoalDefendMe (20022,
// "defendMe") is made but never registered.
#define KOVI_PLACEHOLDER_GOALS(X) \
    X(16, GoalCircleTogether, 20017, "circleTogether", Goal::kAlignment | Goal::kKeep) \
    X(17, GoalClimbWall, 20018, "climbWall", Goal::kKeep) \
    X(18, GoalClothed, 20019, "clothed", 0) \
    X(19, GoalComfortPet, 20020, "comfortPet", Goal::kAlignment | Goal::kKeep) \
    X(20, GoalDealWithEnemy, 20021, "dealWithEnemy", Goal::kAlignment | Goal::kNoPauseBefore | Goal::kKeep | Goal::kAllowWhenPaired) \
    X(21, GoalDefendToy, 20023, "defendToy", Goal::kAlignment | Goal::kKeep) \
    X(24, GoalEmotional, 20026, "emotional", 0) \
    X(27, GoalFierceInfant, 20029, "fierceInfant", Goal::kKeep | Goal::kAllowInfant) \
    X(29, GoalGiveGiftSolo, 20031, "giveGiftSolo", Goal::kKeep | Goal::kAllowWhenPaired) \
    X(30, GoalGivingGiftsTogether, 20032, "givingGiftsTogether", Goal::kAlignment | Goal::kNoPauseBefore | Goal::kKeep) \
    X(32, GoalGravityGame, 20034, "gravityGame", Goal::kKeep) \
    X(41, GoalHoardSprites, 20043, "hoardSprites", Goal::kKeep) \
    X(45, GoalInBasket, 20047, "inBasket", Goal::kKeep) \
    X(46, GoalInsanity, 20048, "insanity", Goal::kKeep) \
    X(48, GoalJumpThroughHoop, 20050, "jumpThroughHoop", Goal::kKeep) \
    X(49, GoalLickNoses, 20051, "lickNoses", Goal::kAlignment | Goal::kNoPauseBefore | Goal::kKeep | Goal::kAllowWhenPaired) \
    X(52, GoalLookAtLover, 20054, "lookAtLover", Goal::kKeep | Goal::kAllowWhenPaired) \
    X(53, GoalLoveEyes, 20055, "loveEyes", Goal::kAlignment | Goal::kNoPauseBefore | Goal::kKeep | Goal::kAllowWhenPaired) \
    X(54, GoalLureMouse, 20056, "lureMouse", Goal::kKeep | Goal::kBlocksSearch) \
    X(55, GoalMarkTerritory, 20057, "markTerritory", Goal::kKeep) \
    X(56, GoalMate, 20058, "mate", Goal::kAlignment | Goal::kNoPauseBefore | Goal::kKeep | Goal::kBlocksSearch) \
    X(58, GoalMothering, 20060, "mothering", Goal::kAlignment | Goal::kKeep | Goal::kAllowWhenPaired) \
    X(59, GoalMotheringGroom, 20061, "motheringGroom", Goal::kAlignment | Goal::kKeep | Goal::kAllowWhenPaired) \
    X(60, GoalMountSprite, 20062, "mountSprite", Goal::kAlignment | Goal::kKeep) \
    X(61, GoalNaughty, 20063, "naughty", Goal::kKeep) \
    X(62, GoalNesting, 20064, "nesting", Goal::kKeep | Goal::kAllowWhenPaired) \
    X(63, GoalNewbornWriggle, 20065, "newbornWriggle", Goal::kAlignment | Goal::kKeep | Goal::kAllowNewborn) \
    X(64, GoalNipAtPet, 20066, "nipAtPet", Goal::kAlignment | Goal::kNoPauseBefore | Goal::kKeep) \
    X(65, GoalNudged, 20067, "nudged", 0) \
    X(66, GoalNurse, 20068, "nurse", Goal::kAlignment | Goal::kAllowWhenPaired) \
    X(67, GoalPainted, 20069, "painted", 0) \
    X(68, GoalPause, 20070, "pause", 0) \
    X(71, GoalPostMating, 20073, "postMating", Goal::kAlignment | Goal::kNoPauseBefore | Goal::kKeep | Goal::kBlocksSearch) \
    X(75, GoalReactToSound, 20077, "reactToSound", Goal::kKeep) \
    X(76, GoalReactToYesNo, 20078, "reactToYesNo", Goal::kKeep) \
    X(84, GoalShowOff, 20086, "showoff", Goal::kAlignment | Goal::kNoPauseBefore | Goal::kKeep) \
    X(85, GoalSinkDrink, 20087, "sinkDrink", Goal::kKeep | Goal::kBlocksSearch) \
    X(87, GoalSleepTogether, 20089, "sleepTogether", Goal::kKeep) \
    X(88, GoalSleepWalk, 20090, "sleepwalk", Goal::kKeep | Goal::kBlocksSearch) \
    X(94, GoalSSBringProp, 20096, "ssBringProp", Goal::kAllowWhenPaired) \
    X(95, GoalSSIdle, 20097, "ssIdle", Goal::kAllowWhenPaired | Goal::kAllowInfant) \
    X(98, GoalSuckleSprite, 20100, "suckleSprite", Goal::kKeep | Goal::kAllowWhenPaired | Goal::kAllowNewborn | Goal::kAllowInfant) \
    X(99, GoalSunYourself, 20101, "sunYourself", Goal::kKeep) \
    X(100, GoalSwitchSprite, 20102, "switchSprite", Goal::kKeep) \
    X(101, GoalTossSpriteWithPet, 20103, "tossSpriteWithPet", Goal::kAlignment | Goal::kKeep) \
    X(103, GoalTugOnSprite, 20105, "tugOnSprite", Goal::kAlignment | Goal::kKeep) \
    X(104, GoalWatchClouds, 20106, "watchClouds", Goal::kKeep | Goal::kAllowInfant) \
    X(105, GoalWatchObject, 20107, "watchObject", Goal::kKeep | Goal::kAllowInfant) \
    X(106, GoalWrestlePet, 20108, "wrestlePet", Goal::kAlignment | Goal::kKeep)

#define KOVI_DECLARE_PLACEHOLDER_GOAL(number, name, classID, goalName, flags)                                        \
    class name final : public PlaceholderGoal {                                                                      \
    public:                                                                                                          \
        name() : PlaceholderGoal(classID, goalName, true, kDefaultOwnerTag) { SetFlagMask(flags); }                  \
        Goal* Clone() const override { return new name(*this); }                                                     \
    };
KOVI_PLACEHOLDER_GOALS(KOVI_DECLARE_PLACEHOLDER_GOAL)
KOVI_DECLARE_PLACEHOLDER_GOAL(-1, GoalDefendMe, 20022, "defendMe", Goal::kKeep | Goal::kAllowNewborn)
#undef KOVI_DECLARE_PLACEHOLDER_GOAL
