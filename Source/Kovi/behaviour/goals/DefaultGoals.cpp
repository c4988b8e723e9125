// The built-in goals in the order that gives them their numbers.
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/behaviour/goals/BasketGoals.h"
#include "Kovi/behaviour/goals/ChaseGoals.h"
#include "Kovi/behaviour/goals/ContactGoals.h"
#include "Kovi/behaviour/goals/CursorGoals.h"
#include "Kovi/behaviour/goals/EatingGoals.h"
#include "Kovi/behaviour/goals/EmotionGoals.h"
#include "Kovi/behaviour/goals/FaceToFaceGoals.h"
#include "Kovi/behaviour/goals/FleeGoals.h"
#include "Kovi/behaviour/goals/FreeGoals.h"
#include "Kovi/behaviour/goals/GiftGoals.h"
#include "Kovi/behaviour/goals/GoingGoals.h"
#include "Kovi/behaviour/goals/GreetingGoals.h"
#include "Kovi/behaviour/goals/GroomGoals.h"
#include "Kovi/behaviour/goals/HairballGoals.h"
#include "Kovi/behaviour/goals/HoardGoals.h"
#include "Kovi/behaviour/goals/IdleGoals.h"
#include "Kovi/behaviour/goals/InvestigateGoals.h"
#include "Kovi/behaviour/goals/MatingGoals.h"
#include "Kovi/behaviour/goals/MotheringGoals.h"
#include "Kovi/behaviour/goals/NapGoals.h"
#include "Kovi/behaviour/goals/NaughtyGoals.h"
#include "Kovi/behaviour/goals/NewbornGoals.h"
#include "Kovi/behaviour/goals/PetPairGoals.h"
#include "Kovi/behaviour/goals/PlaceholderGoals.h"
#include "Kovi/behaviour/goals/PlayGoals.h"
#include "Kovi/behaviour/goals/ReactGoals.h"
#include "Kovi/behaviour/goals/ScreenSaverGoals.h"
#include "Kovi/behaviour/goals/SleepGoals.h"
#include "Kovi/behaviour/goals/SinkGoals.h"
#include "Kovi/behaviour/goals/SleepTogetherGoals.h"
#include "Kovi/behaviour/goals/SniffGoals.h"
#include "Kovi/behaviour/goals/SocialGoals.h"
#include "Kovi/behaviour/goals/SprayGoals.h"
#include "Kovi/behaviour/goals/StalkGoals.h"
#include "Kovi/behaviour/goals/TerritoryGoals.h"
#include "Kovi/behaviour/goals/TrickGoals.h"
#include "Kovi/behaviour/goals/SunGoals.h"
#include "Kovi/behaviour/goals/SwitchGoals.h"
#include "Kovi/behaviour/goals/TugGoals.h"
#include "Kovi/behaviour/goals/WrestleGoals.h"
#include "Kovi/behaviour/goals/ToyGameGoals.h"
#include "Platform/Trace.h"

namespace {

// Registers one goal and checks the number it was given. The number passed in does not place the
// goal: the order of the calls does that, and the argument is only what the result is compared
// with.
template <class T>
void RegisterDefault(int number)
{
    // The prototype is a local that is gone when this function returns, so the registry has to
    // keep a copy of its own and not a reference to this object.
    const T prototype;
    const int registered = SBehaviorRegistry::RegisterGoal(prototype, nullptr);
    // A mismatch is only traced: the goal stays registered under the number it got and
    // registration goes on. One call too many or too few therefore shows up as an error for each
    // goal after it, and the first message points at the place.
    if (registered != number)
        platform::Trace(platform::kTraceError, "###ERROR: goal %d registered as %d", number, registered);
}

} // namespace

// The order of these calls is what must be kept. A goal inserted in the middle shifts the number
// of each one after it, so a new goal belongs at the end, and nothing may be registered before
// this runs or goal 0 would not get 0. The list looks alphabetical but is not quite, so sorting it
// would change numbers.
void SBehaviorRegistry::RegisterDefaultGoals()
{
    // The number here is not the one in the goal's constructor: GoalActNeglected is built with
    // 20001 and registered as 0.
    RegisterDefault<GoalActNeglected>(0);
    RegisterDefault<GoalAdoptionKitFaceoff>(1);
    RegisterDefault<GoalAdultAndChildTogether>(2);
    RegisterDefault<GoalAffectionToCursor>(3);
    RegisterDefault<GoalBattEyes>(4);
    RegisterDefault<GoalBeOnLedge>(5);
    RegisterDefault<GoalBondWithBuddy>(6);
    RegisterDefault<GoalBringSpriteToSprite>(7);
    RegisterDefault<GoalBringToyInShame>(8);
    // Up to this point the constructor numbers seen in the cursor goals run 20001 ahead of the
    // registered ones: 20010 here against 9.
    RegisterDefault<GoalBurySprite>(9);
    RegisterDefault<GoalCarryPet>(10);
    RegisterDefault<GoalCatFight>(11);
    RegisterDefault<GoalCatNap>(12);
    // Calls follow the numbers and not the headers: three of the goals from ChaseGoals.h stand
    // together at 13 to 15, while the fourth, GoalDigUpSprite, comes at 22.
    RegisterDefault<GoalChaseFlirt>(13);
    RegisterDefault<GoalChaseSprite>(14);
    RegisterDefault<GoalChewOnSprite>(15);
    RegisterDefault<GoalCircleTogether>(16);
    RegisterDefault<GoalClimbWall>(17);
    RegisterDefault<GoalClothed>(18);
    RegisterDefault<GoalComfortPet>(19);
    RegisterDefault<GoalDealWithEnemy>(20);
    RegisterDefault<GoalDefendToy>(21);
    RegisterDefault<GoalDigUpSprite>(22);
    RegisterDefault<GoalEat>(23);
    RegisterDefault<GoalEmotional>(24);
    RegisterDefault<GoalEnterPetDoor>(25);
    RegisterDefault<GoalExploreOceanWaves>(26);
    RegisterDefault<GoalFierceInfant>(27);
    RegisterDefault<GoalFollowSprite>(28);
    RegisterDefault<GoalGiveGiftSolo>(29);
    RegisterDefault<GoalGivingGiftsTogether>(30);
    RegisterDefault<GoalGoToOpenFullscreenArea>(31);
    RegisterDefault<GoalGravityGame>(32);
    // GoalGreetPet comes before GoalGoToSprite, against the alphabet; swapping them would exchange
    // 33 and 34.
    RegisterDefault<GoalGreetPet>(33);
    RegisterDefault<GoalGoToSprite>(34);
    RegisterDefault<GoalGreetNewSpecies>(35);
    RegisterDefault<GoalGreetUser>(36);
    RegisterDefault<GoalGroom>(37);
    RegisterDefault<GoalGroomCapturedSprite>(38);
    RegisterDefault<GoalGroomOther>(39);
    RegisterDefault<GoalHairball>(40);
    RegisterDefault<GoalHoardSprites>(41);
    RegisterDefault<GoalHostPassThrough>(42);
    RegisterDefault<GoalIdle>(43);
    RegisterDefault<GoalIdleWithPet>(44);
    RegisterDefault<GoalInBasket>(45);
    RegisterDefault<GoalInsanity>(46);
    RegisterDefault<GoalInvestigateSprite>(47);
    RegisterDefault<GoalJumpThroughHoop>(48);
    RegisterDefault<GoalLickNoses>(49);
    RegisterDefault<GoalLonely>(50);
    RegisterDefault<GoalLookAroundAtToys>(51);
    RegisterDefault<GoalLookAtLover>(52);
    RegisterDefault<GoalLoveEyes>(53);
    RegisterDefault<GoalLureMouse>(54);
    RegisterDefault<GoalMarkTerritory>(55);
    RegisterDefault<GoalMate>(56);
    RegisterDefault<GoalMetascript>(57);
    RegisterDefault<GoalMothering>(58);
    RegisterDefault<GoalMotheringGroom>(59);
    RegisterDefault<GoalMountSprite>(60);
    RegisterDefault<GoalNaughty>(61);
    RegisterDefault<GoalNesting>(62);
    RegisterDefault<GoalNewbornWriggle>(63);
    // The gap to the constructor number is no longer 20001 but 20002 (20066 against 64), so one
    // cannot be computed from the other by a fixed offset. This goal's filter passes its registry
    // index to MCIFilter, so the number matters beyond this list.
    RegisterDefault<GoalNipAtPet>(64);
    // Goals that the search does not propose take a number as well: this one, GoalPainted,
    // GoalPause and GoalPostMating are queued by other code.
    RegisterDefault<GoalNudged>(65);
    RegisterDefault<GoalNurse>(66);
    RegisterDefault<GoalPainted>(67);
    RegisterDefault<GoalPause>(68);
    RegisterDefault<GoalPlayFetch>(69);
    RegisterDefault<GoalPlayWithSprite>(70);
    RegisterDefault<GoalPostMating>(71);
    RegisterDefault<GoalPropUsed>(72);
    RegisterDefault<GoalPushWithNose>(73);
    RegisterDefault<GoalPutToBed>(74);
    RegisterDefault<GoalReactToSound>(75);
    RegisterDefault<GoalReactToYesNo>(76);
    RegisterDefault<GoalRideOnSprite>(77);
    RegisterDefault<GoalRollOnGround>(78);
    RegisterDefault<GoalRunAround>(79);
    RegisterDefault<GoalRunAwayFlirt>(80);
    RegisterDefault<GoalRunAwayFromSprite>(81);
    RegisterDefault<GoalScarePet>(82);
    RegisterDefault<GoalSharpenClawsOnSprite>(83);
    RegisterDefault<GoalShowOff>(84);
    RegisterDefault<GoalSinkDrink>(85);
    RegisterDefault<GoalSleep>(86);
    RegisterDefault<GoalSleepTogether>(87);
    RegisterDefault<GoalSleepWalk>(88);
    RegisterDefault<GoalSniffPet>(89);
    RegisterDefault<GoalSniffSprite>(90);
    RegisterDefault<GoalSnubSprite>(91);
    RegisterDefault<GoalSprayed>(92);
    RegisterDefault<GoalSpraySprite>(93);
    RegisterDefault<GoalSSBringProp>(94);
    RegisterDefault<GoalSSIdle>(95);
    RegisterDefault<GoalStalkAttackSprite>(96);
    RegisterDefault<GoalStealToy>(97);
    RegisterDefault<GoalSuckleSprite>(98);
    RegisterDefault<GoalSunYourself>(99);
    RegisterDefault<GoalSwitchSprite>(100);
    RegisterDefault<GoalTossSpriteWithPet>(101);
    RegisterDefault<GoalTrainTricks>(102);
    RegisterDefault<GoalTugOnSprite>(103);
    RegisterDefault<GoalWatchClouds>(104);
    RegisterDefault<GoalWatchObject>(105);
    // The last number is 106, which makes 107 goals in all; one added after this line would expect
    // 107.
    RegisterDefault<GoalWrestlePet>(106);
}
