// The goals not built yet. Each one, when run, finishes at once (status 5), and its filter keeps the base's 0, so
// the goal search never proposes it. A goal that gets built removes its row here and brings its own file.
#pragma once
#include "Kovi/behaviour/engine/Goal.h"

class PlaceholderGoal : public Goal {
public:
    using Goal::Goal;
    void Execute(CharacterSprite& pet, GoalToken& token) override;
};

// Number, class, class id, name. GoalDefendMe (20022, "defendMe") is made but never registered.
#define KOVI_PLACEHOLDER_GOALS(X) \
    X(0, GoalActNeglected, 20001, "actNeglected") \
    X(1, GoalAdoptionKitFaceoff, 20002, "adoptionKitFaceoff") \
    X(2, GoalAdultAndChildTogether, 20003, "adultAndChildTogether") \
    X(3, GoalAffectionToCursor, 20004, "affectionToCursor") \
    X(4, GoalBattEyes, 20005, "battEyes") \
    X(5, GoalBeOnLedge, 20006, "beOnLedge") \
    X(6, GoalBondWithBuddy, 20007, "bondWithBuddy") \
    X(7, GoalBringSpriteToSprite, 20008, "bringSpriteToSprite") \
    X(8, GoalBringToyInShame, 20009, "bringToyInShame") \
    X(9, GoalBurySprite, 20010, "burySprite") \
    X(10, GoalCarryPet, 20011, "carryPet") \
    X(11, GoalCatFight, 20012, "catFight") \
    X(12, GoalCatNap, 20013, "catNap") \
    X(13, GoalChaseFlirt, 20014, "chaseFlirt") \
    X(14, GoalChaseSprite, 20015, "chaseSprite") \
    X(15, GoalChewOnSprite, 20016, "chewOnSprite") \
    X(16, GoalCircleTogether, 20017, "circleTogether") \
    X(17, GoalClimbWall, 20018, "climbWall") \
    X(18, GoalClothed, 20019, "clothed") \
    X(19, GoalComfortPet, 20020, "comfortPet") \
    X(20, GoalDealWithEnemy, 20021, "dealWithEnemy") \
    X(21, GoalDefendToy, 20023, "defendToy") \
    X(22, GoalDigUpSprite, 20024, "digUpSprite") \
    X(23, GoalEat, 20025, "eat") \
    X(24, GoalEmotional, 20026, "emotional") \
    X(25, GoalEnterPetDoor, 20027, "enterPetDoor") \
    X(26, GoalExploreOceanWaves, 20028, "exploreOceanWaves") \
    X(27, GoalFierceInfant, 20029, "fierceInfant") \
    X(28, GoalFollowSprite, 20030, "followSprite") \
    X(29, GoalGiveGiftSolo, 20031, "giveGiftSolo") \
    X(30, GoalGivingGiftsTogether, 20032, "givingGiftsTogether") \
    X(31, GoalGoToOpenFullscreenArea, 20033, "goToOpenFullscreenArea") \
    X(32, GoalGravityGame, 20034, "gravityGame") \
    X(33, GoalGreetPet, 20035, "greetPet") \
    X(34, GoalGoToSprite, 20036, "goToSprite") \
    X(35, GoalGreetNewSpecies, 20037, "greetNewSpecies") \
    X(36, GoalGreetUser, 20038, "greetUser") \
    X(37, GoalGroom, 20039, "groom") \
    X(38, GoalGroomCapturedSprite, 20040, "groomCapturedSprite") \
    X(39, GoalGroomOther, 20041, "groomOther") \
    X(40, GoalHairball, 20042, "hairball") \
    X(41, GoalHoardSprites, 20043, "hoardSprites") \
    X(42, GoalHostPassThrough, 20044, "hostPassThrough") \
    X(43, GoalIdle, 20045, "idle") \
    X(44, GoalIdleWithPet, 20046, "idleWithPet") \
    X(45, GoalInBasket, 20047, "inBasket") \
    X(46, GoalInsanity, 20048, "insanity") \
    X(47, GoalInvestigateSprite, 20049, "investigateSprite") \
    X(48, GoalJumpThroughHoop, 20050, "jumpThroughHoop") \
    X(49, GoalLickNoses, 20051, "lickNoses") \
    X(50, GoalLonely, 20052, "lonely") \
    X(51, GoalLookAroundAtToys, 20053, "lookAroundAtToys") \
    X(52, GoalLookAtLover, 20054, "lookAtLover") \
    X(53, GoalLoveEyes, 20055, "loveEyes") \
    X(54, GoalLureMouse, 20056, "lureMouse") \
    X(55, GoalMarkTerritory, 20057, "markTerritory") \
    X(56, GoalMate, 20058, "mate") \
    X(57, GoalMetascript, 20059, "metascript") \
    X(58, GoalMothering, 20060, "mothering") \
    X(59, GoalMotheringGroom, 20061, "motheringGroom") \
    X(60, GoalMountSprite, 20062, "mountSprite") \
    X(61, GoalNaughty, 20063, "naughty") \
    X(62, GoalNesting, 20064, "nesting") \
    X(63, GoalNewbornWriggle, 20065, "newbornWriggle") \
    X(64, GoalNipAtPet, 20066, "nipAtPet") \
    X(65, GoalNudged, 20067, "nudged") \
    X(66, GoalNurse, 20068, "nurse") \
    X(67, GoalPainted, 20069, "painted") \
    X(68, GoalPause, 20070, "pause") \
    X(69, GoalPlayFetch, 20071, "playFetch") \
    X(70, GoalPlayWithSprite, 20072, "playWithSprite") \
    X(71, GoalPostMating, 20073, "postMating") \
    X(72, GoalPropUsed, 20074, "propUsed") \
    X(73, GoalPushWithNose, 20075, "pushWithNose") \
    X(74, GoalPutToBed, 20076, "putToBed") \
    X(75, GoalReactToSound, 20077, "reactToSound") \
    X(76, GoalReactToYesNo, 20078, "reactToYesNo") \
    X(77, GoalRideOnSprite, 20079, "rideOnSprite") \
    X(78, GoalRollOnGround, 20080, "rollOnGround") \
    X(79, GoalRunAround, 20081, "runAround") \
    X(80, GoalRunAwayFlirt, 20082, "runawayFlirt") \
    X(81, GoalRunAwayFromSprite, 20083, "runawayFromSprite") \
    X(82, GoalScarePet, 20084, "scarePet") \
    X(83, GoalSharpenClawsOnSprite, 20085, "sharpenClawsOnSprite") \
    X(84, GoalShowOff, 20086, "showoff") \
    X(85, GoalSinkDrink, 20087, "sinkDrink") \
    X(86, GoalSleep, 20088, "sleep") \
    X(87, GoalSleepTogether, 20089, "sleepTogether") \
    X(88, GoalSleepWalk, 20090, "sleepwalk") \
    X(89, GoalSniffPet, 20091, "sniffPet") \
    X(90, GoalSniffSprite, 20092, "sniffSprite") \
    X(91, GoalSnubSprite, 20093, "snubSprite") \
    X(92, GoalSprayed, 20094, "sprayed") \
    X(93, GoalSpraySprite, 20095, "spraySprite") \
    X(94, GoalSSBringProp, 20096, "ssBringProp") \
    X(95, GoalSSIdle, 20097, "ssIdle") \
    X(96, GoalStalkAttackSprite, 20098, "stalkAttackSprite") \
    X(97, GoalStealToy, 20099, "stealToy") \
    X(98, GoalSuckleSprite, 20100, "suckleSprite") \
    X(99, GoalSunYourself, 20101, "sunYourself") \
    X(100, GoalSwitchSprite, 20102, "switchSprite") \
    X(101, GoalTossSpriteWithPet, 20103, "tossSpriteWithPet") \
    X(102, GoalTrainTricks, 20104, "trainTricks") \
    X(103, GoalTugOnSprite, 20105, "tugOnSprite") \
    X(104, GoalWatchClouds, 20106, "watchClouds") \
    X(105, GoalWatchObject, 20107, "watchObject") \
    X(106, GoalWrestlePet, 20108, "wrestlePet")

#define KOVI_DECLARE_PLACEHOLDER_GOAL(number, name, classID, goalName)                                               \
    class name final : public PlaceholderGoal {                                                                      \
    public:                                                                                                          \
        name() : PlaceholderGoal(classID, goalName, true, kDefaultOwnerTag) {}                                       \
        Goal* Clone() const override { return new name(*this); }                                                     \
    };
KOVI_PLACEHOLDER_GOALS(KOVI_DECLARE_PLACEHOLDER_GOAL)
KOVI_DECLARE_PLACEHOLDER_GOAL(-1, GoalDefendMe, 20022, "defendMe")
#undef KOVI_DECLARE_PLACEHOLDER_GOAL
