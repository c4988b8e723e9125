// The registry's built-in rows against the lists of states, goals and plans as the system defines them.
#include "../BehaviourTestSupport.h"

#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/Plan.h"
#include "Kovi/behaviour/engine/State.h"
#include "Kovi/behaviour/goals/PlaceholderGoals.h"
#include "Kovi/heredity/GoalTokenLink.h"

#include <array>
#include <cstring>

namespace behaviourtest {
namespace {

// The owner tag expected of each built-in state and goal, and also the id expected of the plans
// that have no number of their own as id. The four characters are packed with the first one in the
// highest byte, so 'D' (0x44) leads and the space (0x20) comes last.
constexpr uint32_t kDef = 0x44454620; // 'DEF '

// One expected state. The number is both the index into the registry's array and the index the
// state must report for itself, while the class id is a separate value that can differ from it:
// state 3 has class id 25003.
struct StateRow {
    int number;
    const char* className;
    int classID;
};
// One expected goal. Unlike a state, a goal also has a string name, which the test reads both from
// the goal object and through the registry's lookup by number, so the two sources can't drift
// apart.
struct GoalRow {
    int number;
    const char* className;
    int classID;
    const char* name;
};
// One expected plan. Plans are checked by an id here rather than by a class id, and that id is
// shared by many rows, so it can't be used to tell plans apart; the number can.
struct PlanRow {
    int number;
    const char* className;
    const char* name;
    uint32_t id;
};

// Numbers run from 0 to 85 without a gap. The class id is the state's own number except for 0, 3
// to 8 and 12, where it is 25000 plus the number: state 12 has 25012, but state 13 has plain 13. A
// class id therefore can't be worked out from the number by one formula. The test finds states by
// the number in the row, not by the row's position, so a new built-in state needs a row with its
// registry number or the count check fails.
const StateRow kStates[] = {
    {0, "State", 25000},
    {1, "StateMetascript", 1},
    {2, "StateMaltoscript", 2},
    {3, "StateLocomote", 25003},
    {4, "StatePerformLocomote", 25004},
    {5, "StateNewbornCrawl", 25005},
    {6, "StateSpinOnAFoot", 25006},
    {7, "StateTripAndSkid", 25007},
    {8, "StateWaitBelowHorizon", 25008},
    {9, "StateHeld", 9},
    {10, "StateDropped", 10},
    {11, "StateGimmeSpace", 11},
    {12, "StateSleepWalk", 25012},
    {13, "StateEnterPetDoor", 13},
    {14, "StatePreExitPetDoor", 14},
    {15, "StateWaitBehindPetDoor", 15},
    {16, "StateExitPetDoor", 16},
    {17, "StateDroppedInBasket", 17},
    {18, "StateBlendDock", 18},
    {19, "StateBounceDock", 19},
    {20, "StateSkidorJumpDock", 20},
    {21, "StateBounceContactDock", 21},
    {22, "StateCarryPetDock", 22},
    {23, "StateBounceToRotation", 23},
    {24, "StatePickUpSprite", 24},
    {25, "StateDropSprite", 25},
    {26, "StateThrowSprite", 26},
    {27, "StateRegrabSprite", 27},
    {28, "StateJumpOnAndRideSprite", 28},
    {29, "StateLeanOnLedge", 29},
    {30, "StatePreStalking", 30},
    {31, "StateCatStalking", 31},
    {32, "StatePouncing", 32},
    {33, "StateSnagPouncing", 33},
    {34, "StateSnagHanging", 34},
    {35, "StateLookAroundAtToys", 35},
    {36, "StateEatCapturedSprite", 36},
    {37, "StateEatDrinkFromBowl", 37},
    {38, "StateEatFromHand", 38},
    {39, "StateJumpIntoBasket", 39},
    {40, "StatePeekFromBasket", 40},
    {41, "StateEndPeekFromBasket", 41},
    {42, "StateJumpOutOfBasket", 42},
    {43, "StatePrepareForJump", 43},
    {44, "StateJumpToEdge", 44},
    {45, "StateCrawlUpEdge", 45},
    {46, "StateCrawlAlongCeiling", 46},
    {47, "StateJumpToLedge", 47},
    {48, "StateBeOnLedge", 48},
    {49, "StateDroppedOntoLedge", 49},
    {50, "StateCatJumpToCeiling", 50},
    {51, "StateCatMoment", 51},
    {52, "StatePetting", 52},
    {53, "StateMayEndPetting", 53},
    {54, "StateAfterPetting", 54},
    {55, "StateUpsetPetting", 55},
    {56, "StateTuggingToSnagging", 56},
    {57, "StateStealToyAttempt", 57},
    {58, "StateTugger", 58},
    {59, "StateTuggee", 59},
    {60, "StateTugEnd", 60},
    {61, "StateUserTugToyTugging", 61},
    {62, "StateSwatting", 62},
    {63, "StateMayEndSwatting", 63},
    {64, "StateSprayed", 64},
    {65, "StatePotatoBug", 65},
    {66, "StatePainted", 66},
    {67, "StateSucklingStand", 67},
    {68, "StateSucklingOnBack", 68},
    {69, "StateMounter", 69},
    {70, "StateSniffer", 70},
    {71, "StateContactee", 71},
    {72, "StateConceive", 72},
    {73, "StateWrestler", 73},
    {74, "StateWrestlee", 74},
    {75, "StateWrestleSwitch", 75},
    {76, "StateNipper", 76},
    {77, "StateNippee", 77},
    {78, "StateNipToWrestle", 78},
    {79, "StateTosser", 79},
    {80, "StateTossee", 80},
    {81, "StateTosseeCatch", 81},
    {82, "StateCatFighter", 82},
    {83, "StateCatFightee", 83},
    {84, "StateCatFightEnd", 84},
    {85, "StateFailSafeState", 85},
};

// Numbers run from 0 to 106. Class ids are 20001 plus the number up to goal 20 (20021), then 20002
// plus the number from goal 21 (20023) on, because 20022 is held by a goal outside the registry.
// Names mostly follow the class name with a small first letter, but not always: goal 80 is
// "runawayFlirt", 84 is "showoff" and 88 is "sleepwalk". The comparison is case sensitive, so
// these spellings must be kept as they are.
const GoalRow kGoals[] = {
    {0, "GoalActNeglected", 20001, "actNeglected"},
    {1, "GoalAdoptionKitFaceoff", 20002, "adoptionKitFaceoff"},
    {2, "GoalAdultAndChildTogether", 20003, "adultAndChildTogether"},
    {3, "GoalAffectionToCursor", 20004, "affectionToCursor"},
    {4, "GoalBattEyes", 20005, "battEyes"},
    {5, "GoalBeOnLedge", 20006, "beOnLedge"},
    {6, "GoalBondWithBuddy", 20007, "bondWithBuddy"},
    {7, "GoalBringSpriteToSprite", 20008, "bringSpriteToSprite"},
    {8, "GoalBringToyInShame", 20009, "bringToyInShame"},
    {9, "GoalBurySprite", 20010, "burySprite"},
    {10, "GoalCarryPet", 20011, "carryPet"},
    {11, "GoalCatFight", 20012, "catFight"},
    {12, "GoalCatNap", 20013, "catNap"},
    {13, "GoalChaseFlirt", 20014, "chaseFlirt"},
    {14, "GoalChaseSprite", 20015, "chaseSprite"},
    {15, "GoalChewOnSprite", 20016, "chewOnSprite"},
    {16, "GoalCircleTogether", 20017, "circleTogether"},
    {17, "GoalClimbWall", 20018, "climbWall"},
    {18, "GoalClothed", 20019, "clothed"},
    {19, "GoalComfortPet", 20020, "comfortPet"},
    {20, "GoalDealWithEnemy", 20021, "dealWithEnemy"},
    {21, "GoalDefendToy", 20023, "defendToy"},
    {22, "GoalDigUpSprite", 20024, "digUpSprite"},
    {23, "GoalEat", 20025, "eat"},
    {24, "GoalEmotional", 20026, "emotional"},
    {25, "GoalEnterPetDoor", 20027, "enterPetDoor"},
    {26, "GoalExploreOceanWaves", 20028, "exploreOceanWaves"},
    {27, "GoalFierceInfant", 20029, "fierceInfant"},
    {28, "GoalFollowSprite", 20030, "followSprite"},
    {29, "GoalGiveGiftSolo", 20031, "giveGiftSolo"},
    {30, "GoalGivingGiftsTogether", 20032, "givingGiftsTogether"},
    {31, "GoalGoToOpenFullscreenArea", 20033, "goToOpenFullscreenArea"},
    {32, "GoalGravityGame", 20034, "gravityGame"},
    {33, "GoalGreetPet", 20035, "greetPet"},
    {34, "GoalGoToSprite", 20036, "goToSprite"},
    {35, "GoalGreetNewSpecies", 20037, "greetNewSpecies"},
    {36, "GoalGreetUser", 20038, "greetUser"},
    {37, "GoalGroom", 20039, "groom"},
    {38, "GoalGroomCapturedSprite", 20040, "groomCapturedSprite"},
    {39, "GoalGroomOther", 20041, "groomOther"},
    {40, "GoalHairball", 20042, "hairball"},
    {41, "GoalHoardSprites", 20043, "hoardSprites"},
    {42, "GoalHostPassThrough", 20044, "hostPassThrough"},
    {43, "GoalIdle", 20045, "idle"},
    {44, "GoalIdleWithPet", 20046, "idleWithPet"},
    {45, "GoalInBasket", 20047, "inBasket"},
    {46, "GoalInsanity", 20048, "insanity"},
    {47, "GoalInvestigateSprite", 20049, "investigateSprite"},
    {48, "GoalJumpThroughHoop", 20050, "jumpThroughHoop"},
    {49, "GoalLickNoses", 20051, "lickNoses"},
    {50, "GoalLonely", 20052, "lonely"},
    {51, "GoalLookAroundAtToys", 20053, "lookAroundAtToys"},
    {52, "GoalLookAtLover", 20054, "lookAtLover"},
    {53, "GoalLoveEyes", 20055, "loveEyes"},
    {54, "GoalLureMouse", 20056, "lureMouse"},
    {55, "GoalMarkTerritory", 20057, "markTerritory"},
    {56, "GoalMate", 20058, "mate"},
    {57, "GoalMetascript", 20059, "metascript"},
    {58, "GoalMothering", 20060, "mothering"},
    {59, "GoalMotheringGroom", 20061, "motheringGroom"},
    {60, "GoalMountSprite", 20062, "mountSprite"},
    {61, "GoalNaughty", 20063, "naughty"},
    {62, "GoalNesting", 20064, "nesting"},
    {63, "GoalNewbornWriggle", 20065, "newbornWriggle"},
    {64, "GoalNipAtPet", 20066, "nipAtPet"},
    {65, "GoalNudged", 20067, "nudged"},
    {66, "GoalNurse", 20068, "nurse"},
    {67, "GoalPainted", 20069, "painted"},
    {68, "GoalPause", 20070, "pause"},
    {69, "GoalPlayFetch", 20071, "playFetch"},
    {70, "GoalPlayWithSprite", 20072, "playWithSprite"},
    {71, "GoalPostMating", 20073, "postMating"},
    {72, "GoalPropUsed", 20074, "propUsed"},
    {73, "GoalPushWithNose", 20075, "pushWithNose"},
    {74, "GoalPutToBed", 20076, "putToBed"},
    {75, "GoalReactToSound", 20077, "reactToSound"},
    {76, "GoalReactToYesNo", 20078, "reactToYesNo"},
    {77, "GoalRideOnSprite", 20079, "rideOnSprite"},
    {78, "GoalRollOnGround", 20080, "rollOnGround"},
    {79, "GoalRunAround", 20081, "runAround"},
    {80, "GoalRunAwayFlirt", 20082, "runawayFlirt"},
    {81, "GoalRunAwayFromSprite", 20083, "runawayFromSprite"},
    {82, "GoalScarePet", 20084, "scarePet"},
    {83, "GoalSharpenClawsOnSprite", 20085, "sharpenClawsOnSprite"},
    {84, "GoalShowOff", 20086, "showoff"},
    {85, "GoalSinkDrink", 20087, "sinkDrink"},
    {86, "GoalSleep", 20088, "sleep"},
    {87, "GoalSleepTogether", 20089, "sleepTogether"},
    {88, "GoalSleepWalk", 20090, "sleepwalk"},
    {89, "GoalSniffPet", 20091, "sniffPet"},
    {90, "GoalSniffSprite", 20092, "sniffSprite"},
    {91, "GoalSnubSprite", 20093, "snubSprite"},
    {92, "GoalSprayed", 20094, "sprayed"},
    {93, "GoalSpraySprite", 20095, "spraySprite"},
    {94, "GoalSSBringProp", 20096, "ssBringProp"},
    {95, "GoalSSIdle", 20097, "ssIdle"},
    {96, "GoalStalkAttackSprite", 20098, "stalkAttackSprite"},
    {97, "GoalStealToy", 20099, "stealToy"},
    {98, "GoalSuckleSprite", 20100, "suckleSprite"},
    {99, "GoalSunYourself", 20101, "sunYourself"},
    {100, "GoalSwitchSprite", 20102, "switchSprite"},
    {101, "GoalTossSpriteWithPet", 20103, "tossSpriteWithPet"},
    {102, "GoalTrainTricks", 20104, "trainTricks"},
    {103, "GoalTugOnSprite", 20105, "tugOnSprite"},
    {104, "GoalWatchClouds", 20106, "watchClouds"},
    {105, "GoalWatchObject", 20107, "watchObject"},
    {106, "GoalWrestlePet", 20108, "wrestlePet"},
};

// Numbers run from 0 to 109. Ten plans, the three naughty ones at 56 to 58 and the seven trick
// ones at 99 to 105, have their own number as id; the others share the default tag. Names can
// differ from those of the goal with the matching class name: plan 75 is "runAwayFlirt" where goal
// 80 is "runawayFlirt", and plan 90 is "sSBringProp" where goal 94 is "ssBringProp". Plan 78 drops
// the end of its class name and is just "sharpenClaws". A goal's name is thus no reliable key for
// finding its plan.
const PlanRow kPlans[] = {
    {0, "PlanActNeglected", "actNeglected", kDef},
    {1, "PlanAdoptionKitFaceoff", "adoptionKitFaceoff", kDef},
    {2, "PlanAffectionToCursor", "affectionToCursor", kDef},
    {3, "PlanAmbushPet", "ambushPet", kDef},
    {4, "PlanBattEyes", "battEyes", kDef},
    {5, "PlanBeOnLedge", "beOnLedge", kDef},
    {6, "PlanBringSpriteToSprite", "bringSpriteToSprite", kDef},
    {7, "PlanBringToyInShame", "bringToyInShame", kDef},
    {8, "PlanBounceOffShelf", "bounceOffShelf", kDef},
    {9, "PlanCaptureSprite", "captureSprite", kDef},
    {10, "PlanCarryPet", "carryPet", kDef},
    {11, "PlanCatFight", "catFight", kDef},
    {12, "PlanCatMoment", "catMoment", kDef},
    {13, "PlanCatNap", "catNap", kDef},
    {14, "PlanChaseFlirt", "chaseFlirt", kDef},
    {15, "PlanChaseSprite", "chaseSprite", kDef},
    {16, "PlanChewOnSprite", "chewOnSprite", kDef},
    {17, "PlanCircleTogether", "circleTogether", kDef},
    {18, "PlanClimbWall", "climbWall", kDef},
    {19, "PlanComfortPet", "comfortPet", kDef},
    {20, "PlanDefendToy", "defendToy", kDef},
    {21, "PlanDig", "dig", kDef},
    {22, "PlanDropZone", "dropZone", kDef},
    {23, "PlanEatCapturedSprite", "eatCapturedSprite", kDef},
    {24, "PlanEatDrinkFromBowl", "eatDrinkFromBowl", kDef},
    {25, "PlanEmotional", "emotional", kDef},
    {26, "PlanEnterPetDoor", "enterPetDoor", kDef},
    {27, "PlanExploreOceanWaves", "exploreOceanWaves", kDef},
    {28, "PlanFierceInfant", "fierceInfant", kDef},
    {29, "PlanFollowSprite", "followSprite", kDef},
    {30, "PlanGetFaceToFace", "getFaceToFace", kDef},
    {31, "PlanGivingGifts", "givingGifts", kDef},
    {32, "PlanGoToOpenArea", "goToOpenArea", kDef},
    {33, "PlanGoToOpenFullscreenArea", "goToOpenFullscreenArea", kDef},
    {34, "PlanGoToSprite", "goToSprite", kDef},
    {35, "PlanGroomCapturedSprite", "groomCapturedSprite", kDef},
    {36, "PlanGuardSprites", "guardSprites", kDef},
    {37, "PlanHairball", "hairball", kDef},
    {38, "PlanHideBehindSprite", "hideBehindSprite", kDef},
    {39, "PlanHoardSprites", "hoardSprites", kDef},
    {40, "PlanInBasket", "inBasket", kDef},
    {41, "PlanInsanity", "insanity", kDef},
    {42, "PlanInvestigateSprite", "investigateSprite", kDef},
    {43, "PlanJumpThroughHoop", "jumpThroughHoop", kDef},
    {44, "PlanJumpToCeiling", "jumpToCeiling", kDef},
    {45, "PlanLeanOnLedge", "leanOnLedge", kDef},
    {46, "PlanLonely", "lonely", kDef},
    {47, "PlanLookAroundAtToys", "lookAroundAtToys", kDef},
    {48, "PlanLookAtLover", "lookAtLover", kDef},
    {49, "PlanLureMouse", "lureMouse", kDef},
    {50, "PlanMaltoscript", "maltoscript", kDef},
    {51, "PlanMarkTerritory", "markTerritory", kDef},
    {52, "PlanMate", "mate", kDef},
    {53, "PlanMetascript", "metascript", kDef},
    {54, "PlanMothering", "mothering", kDef},
    {55, "PlanMountSprite", "mountSprite", kDef},
    {56, "PlanNaughtyHideAllToys", "naughtyHideAllToys", 56},
    {57, "PlanNaughtyMetascript", "naughtyMetascript", 57},
    {58, "PlanNaughtyMakeAMess", "naughtyMakeAMess", 58},
    {59, "PlanNewbornCrawl", "newbornCrawl", kDef},
    {60, "PlanNipAtPet", "nipAtPet", kDef},
    {61, "PlanNudged", "nudged", kDef},
    {62, "PlanNurse", "nurse", kDef},
    {63, "PlanPainted", "painted", kDef},
    {64, "PlanPickUpSprite", "pickUpSprite", kDef},
    {65, "PlanPlayFetch", "playFetch", kDef},
    {66, "PlanPlayWithCapturedSprite", "playWithCapturedSprite", kDef},
    {67, "PlanPostMating", "postMating", kDef},
    {68, "PlanPotatoBug", "potatoBug", kDef},
    {69, "PlanPushWithNose", "pushWithNose", kDef},
    {70, "PlanPutToBed", "putToBed", kDef},
    {71, "PlanReactToSound", "reactToSound", kDef},
    {72, "PlanRideOnSprite", "rideOnSprite", kDef},
    {73, "PlanRollOnGround", "rollOnGround", kDef},
    {74, "PlanRunAround", "runAround", kDef},
    {75, "PlanRunAwayFlirt", "runAwayFlirt", kDef},
    {76, "PlanRunAwayFromSprite", "runAwayFromSprite", kDef},
    {77, "PlanScarePet", "scarePet", kDef},
    {78, "PlanSharpenClawsOnSprite", "sharpenClaws", kDef},
    {79, "PlanSinkDrink", "sinkDrink", kDef},
    {80, "PlanSleepOnSprite", "sleepOnSprite", kDef},
    {81, "PlanSleepTogether", "sleepTogether", kDef},
    {82, "PlanSleepWalk", "sleepWalk", kDef},
    {83, "PlanSnagHangFromSprite", "snagHangFromSprite", kDef},
    {84, "PlanSniffPet", "sniffPet", kDef},
    {85, "PlanSniffSprite", "sniffSprite", kDef},
    {86, "PlanSnubSprite", "snubSprite", kDef},
    {87, "PlanSnubSpriteFinicky", "snubSpriteFinicky", kDef},
    {88, "PlanSprayed", "sprayed", kDef},
    {89, "PlanSpraySprite", "spraySprite", kDef},
    {90, "PlanSSBringProp", "sSBringProp", kDef},
    {91, "PlanSSIdle", "sSIdle", kDef},
    {92, "PlanStalkAttackSprite", "stalkAttackSprite", kDef},
    {93, "PlanStealToy", "stealToy", kDef},
    {94, "PlanSuckleSprite", "suckleSprite", kDef},
    {95, "PlanSunYourself", "sunYourself", kDef},
    {96, "PlanSwatSprite", "swatSprite", kDef},
    {97, "PlanSwitchSprite", "switchSprite", kDef},
    {98, "PlanTossSpriteWithPet", "tossSpriteWithPet", kDef},
    {99, "PlanTrickBounceOnSprite", "trickBounceOnSprite", 99},
    {100, "PlanTrickFetchSprite", "trickFetchSprite", 100},
    {101, "PlanTrickPerformLeftOrRight", "trickPerformLeftOrRight", 101},
    {102, "PlanTrickPerformMetascript", "trickPerformMetascript", 102},
    {103, "PlanTrickPreWait", "trickPreWait", 103},
    {104, "PlanTrickSlideOnWall", "trickSlideOnWall", 104},
    {105, "PlanTrickToyBalance", "trickToyBalance", 105},
    {106, "PlanTugOnSprite", "tugOnSprite", kDef},
    {107, "PlanWantAttention", "wantAttention", kDef},
    {108, "PlanWatchClouds", "watchClouds", kDef},
    {109, "PlanWrestlePet", "wrestlePet", kDef},
};

using BehaviorRegistryTableTest = BehaviourTest;

// Walks the three tables in turn and compares each row with the object registered at its number.
// The expectations inside a row let the test go on, so one run can show several wrong fields, but
// a failed assert on a count or a null entry ends the whole test: if the state count is off, goals
// and plans aren't looked at in that run. The checks use the registry's arrays directly as well as
// its lookup functions, so both have to agree with the tables.
TEST_F(BehaviorRegistryTableTest, EveryBuiltInStateGoalAndPlanSitsAtItsNumberWithItsClassIdTagAndName)
{
    // Comes before the loop because the row numbers are used as array indexes. With equal counts,
    // 86 rows numbered 0 to 85 stay inside the registered range. It also catches a state that was
    // registered without a row here, which the loop alone would miss.
    ASSERT_EQ(SBehaviorRegistry::GetStateCount(), int(std::size(kStates)));
    for (const StateRow& row : kStates) {
        // Adds the class name to each failure in this pass, since the expectations below would
        // otherwise not tell which row they belong to.
        SCOPED_TRACE(row.className);
        const State* state = SBehaviorRegistry::s_registeredStates[row.number];
        // The lines below call through this pointer, so an empty slot has to stop the test here
        // instead of crashing it.
        ASSERT_NE(state, nullptr);
        EXPECT_STREQ(SBehaviorRegistry::GetStateClassName(row.number), row.className);
        EXPECT_EQ(state->GetClassID(), row.classID);
        EXPECT_EQ(state->GetOwnerTag(), kDef);
        // The object keeps its own copy of its position. This catches a state that sits in the
        // right slot but reports another index.
        EXPECT_EQ(state->GetRegistryIndex(), row.number);
        // A built-in state is expected to have no library list at all, which means a null pointer
        // and not an empty list.
        EXPECT_EQ(state->GetLibraryList(), nullptr);
    }

    ASSERT_EQ(SBehaviorRegistry::GetGoalCount(), int(std::size(kGoals)));
    for (const GoalRow& row : kGoals) {
        SCOPED_TRACE(row.className);
        const Goal* goal = SBehaviorRegistry::s_registeredGoals[row.number];
        ASSERT_NE(goal, nullptr);
        EXPECT_STREQ(SBehaviorRegistry::GetGoalClassName(row.number), row.className);
        EXPECT_EQ(goal->GetClassID(), row.classID);
        EXPECT_EQ(goal->GetOwnerTag(), kDef);
        EXPECT_STREQ(goal->GetName(), row.name);
        // Asks by number where the line above asked the object. Both must give the same text,
        // including its capitals.
        EXPECT_STREQ(SBehaviorRegistry::GetGoalStringName(row.number), row.name);
        // Each class's own flags: GoalFrameTest's flag table.
        // Only the follow, sleep, climbing, wrestling, mate and flirting run-away goals' prototypes carry parameters
        // of their own (a mate goal leads).
        const std::array<int, 3> parameters = row.number == eGoalFollowSprite   ? std::array<int, 3>{100, 1, 0}
                                              : row.number == eGoalSleep        ? std::array<int, 3>{1, 0, -1}
                                              : row.number == eGoalClimbWall    ? std::array<int, 3>{0, -1, -1}
                                              : row.number == eGoalWrestlePet   ? std::array<int, 3>{1, -1, -1}
                                              : row.number == eGoalMate         ? std::array<int, 3>{1, -1, -1}
                                              : row.number == eGoalRunAwayFlirt ? std::array<int, 3>{0, -1, -1}
                                                                                : std::array<int, 3>{-1, -1, -1};
        // Compares all three parameters of the registered prototype with the set chosen above. The
        // follow goal must give 100, 1, 0, whereas a goal not named there must give -1 three
        // times. A 0 is a different value from -1: the wall climbing goal has 0 first and -1 after
        // it. Giving another prototype parameters of its own means adding a branch to that choice.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(goal->GetParameter(i), parameters[size_t(i)]);
        EXPECT_EQ(goal->GetRegistryIndex(), row.number);
    }

    // Reached only when no assert failed among the states and goals.
    ASSERT_EQ(SBehaviorRegistry::GetPlanCount(), int(std::size(kPlans)));
    for (const PlanRow& row : kPlans) {
        SCOPED_TRACE(row.className);
        const Plan* plan = SBehaviorRegistry::s_registeredPlans[row.number];
        ASSERT_NE(plan, nullptr);
        EXPECT_STREQ(SBehaviorRegistry::GetPlanClassName(row.number), row.className);
        EXPECT_STREQ(plan->GetName(), row.name);
        // For example 57 for plan 57, but the default tag for plan 59.
        EXPECT_EQ(plan->GetID(), row.id);
        // No built-in plan carries a plan name of its own, although each has a string name. The
        // lookup by plan name in the next test rests on this.
        EXPECT_EQ(plan->GetPlanName(), eNoPlan);
        EXPECT_EQ(plan->GetRegistryIndex(), row.number);
    }
}

// Covers the lookups that start from something other than a valid number, and what they answer
// when nothing matches: a null pointer when an object is asked for, the text "null" when a name is
// asked for, and a fallback id from the heredity function. Callers of each kind need a different
// test for failure.
TEST_F(BehaviorRegistryTableTest, LookupsFindTheBuiltInsByClassIdAndPlanName)
{
    // The name lookups answer a real string for -1, so the result can be compared or printed
    // without a null check.
    EXPECT_STREQ(SBehaviorRegistry::GetGoalStringName(-1), "null");
    EXPECT_STREQ(SBehaviorRegistry::GetPlanStringName(-1), "null");
    // 20022 is the gap between goal 20 (20021) and goal 21 (20023), so the search has to come back
    // with nothing and not with a neighbour.
    EXPECT_EQ(SBehaviorRegistry::GetGoalByClassID(20022), nullptr);
    // This goal and the next lie above the gap, where the class id is 20002 plus the number: 20035
    // belongs to goal 33 and 20036 to goal 34. Taking 20001 as the base throughout would land one
    // goal too far.
    EXPECT_EQ(SBehaviorRegistry::GetGoalByClassID(20035), SBehaviorRegistry::s_registeredGoals[eGoalGreetPet]);
    EXPECT_EQ(SBehaviorRegistry::GetGoalByClassID(20036), SBehaviorRegistry::s_registeredGoals[eGoalGoToSprite]);
    EXPECT_EQ(SBehaviorRegistry::GetStateByClassID(25003), SBehaviorRegistry::s_registeredStates[eStateLocomote]);
    // State 3 exists, but its class id is 25003 and no other state has class id 3. The lookup must
    // therefore go by class id alone and not fall back to the registry number.
    EXPECT_EQ(SBehaviorRegistry::GetStateByClassID(3), nullptr);
    // Each built-in plan answers eNoPlan, so the whole table matches this search; the expected
    // result is the plan at number 0. It doesn't mean that plan 0 is special.
    EXPECT_EQ(SBehaviorRegistry::GetPlanByPlanName(eNoPlan), SBehaviorRegistry::s_registeredPlans[0]);
    // No built-in plan carries these names, so asking for one finds nothing even where a plan of
    // that kind is registered. A built-in plan has to be reached by its number.
    for (PetPlanName name : {ePlanActNeglected, ePlanTrickPreWait, ePetPlanCount})
        EXPECT_EQ(SBehaviorRegistry::GetPlanByPlanName(name), nullptr);

    // What heredity reads of the registry.
    EXPECT_EQ(GetGoalClassID(eGoalGreetPet), 20035);
    EXPECT_EQ(GetGoalClassID(eGoalWrestlePet), 20108);
    // Numbers on either side of the range, -1 and 107, give 20000, which is one below the first
    // goal's class id and so can't be mistaken for a registered goal. The cast gives both list
    // entries the same type, which the loop over a braced list requires.
    for (int unregistered : {-1, int(ePetGoalCount)}) EXPECT_EQ(GetGoalClassID(unregistered), 20000);

    // The goal that is made but never registered.
    GoalDefendMe defendMe;
    // This is the class id missing from the goal table. Giving it to a registered goal would make
    // two classes share one id.
    EXPECT_EQ(defendMe.GetClassID(), 20022);
    EXPECT_STREQ(defendMe.GetName(), "defendMe");
    // Being constructed doesn't enter a goal in the registry; its index stays -1, which is no
    // valid slot, so it must not be used to index the goal array.
    EXPECT_EQ(defendMe.GetRegistryIndex(), -1);
}

} // namespace
} // namespace behaviourtest
