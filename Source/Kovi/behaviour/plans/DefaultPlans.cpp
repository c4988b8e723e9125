// The built-in plans in the order that gives them their numbers.
#include "Kovi/behaviour/engine/Plan.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/behaviour/plans/BasketPlans.h"
#include "Kovi/behaviour/plans/ChasePlans.h"
#include "Kovi/behaviour/plans/ClimbPlans.h"
#include "Kovi/behaviour/plans/ContactPlans.h"
#include "Kovi/behaviour/plans/CursorPlans.h"
#include "Kovi/behaviour/plans/DigPlans.h"
#include "Kovi/behaviour/plans/EatingPlans.h"
#include "Kovi/behaviour/plans/EmotionPlans.h"
#include "Kovi/behaviour/plans/FaceToFacePlans.h"
#include "Kovi/behaviour/plans/FleePlans.h"
#include "Kovi/behaviour/plans/FreePlans.h"
#include "Kovi/behaviour/plans/GiftPlans.h"
#include "Kovi/behaviour/plans/GoingPlans.h"
#include "Kovi/behaviour/plans/GroomPlans.h"
#include "Kovi/behaviour/plans/HairballPlans.h"
#include "Kovi/behaviour/plans/HoardPlans.h"
#include "Kovi/behaviour/plans/InvestigatePlans.h"
#include "Kovi/behaviour/plans/LedgePlans.h"
#include "Kovi/behaviour/plans/MatingPlans.h"
#include "Kovi/behaviour/plans/MotheringPlans.h"
#include "Kovi/behaviour/plans/MountPlans.h"
#include "Kovi/behaviour/plans/NapPlans.h"
#include "Kovi/behaviour/plans/NaughtyPlans.h"
#include "Kovi/behaviour/plans/NewbornPlans.h"
#include "Kovi/behaviour/plans/PetPairPlans.h"
#include "Kovi/behaviour/plans/PlaceholderPlans.h"
#include "Kovi/behaviour/plans/PlayPlans.h"
#include "Kovi/behaviour/plans/ReactPlans.h"
#include "Kovi/behaviour/plans/ScreenSaverPlans.h"
#include "Kovi/behaviour/plans/ScriptedActionPlans.h"
#include "Kovi/behaviour/plans/SleepPlans.h"
#include "Kovi/behaviour/plans/SleepTogetherPlans.h"
#include "Kovi/behaviour/plans/SniffPlans.h"
#include "Kovi/behaviour/plans/SocialPlans.h"
#include "Kovi/behaviour/plans/SnubPlans.h"
#include "Kovi/behaviour/plans/StalkPlans.h"
#include "Kovi/behaviour/plans/TerritoryPlans.h"
#include "Kovi/behaviour/plans/SwatPlans.h"
#include "Kovi/behaviour/plans/TrickPlans.h"
#include "Kovi/behaviour/plans/TrickPerformPlans.h"
#include "Kovi/behaviour/plans/SunPlans.h"
#include "Kovi/behaviour/plans/SwitchPlans.h"
#include "Kovi/behaviour/plans/TugPlans.h"
#include "Kovi/behaviour/plans/WrestlePlans.h"
#include "Kovi/behaviour/plans/HoopPlans.h"
#include "Platform/Trace.h"

namespace {

// The number argument does not choose the plan's number. The registry hands that out by order of
// registration, and the argument states what the caller expects, so a list that has slipped shows
// itself at start. T must be default constructible and must be a complete type here, which is why
// every plan header is included above.
template <class T>
void RegisterDefault(int number)
{
    // The prototype is a local and is gone when this function returns, so nothing may keep its
    // address beyond the call. The plan classes offer Clone for making copies that last.
    // Constructors such as PlanDig's pass eNoPlan to the base, so a prototype does not know its
    // number before it is registered.
    const T prototype;
    const int registered = SBehaviorRegistry::RegisterPlan(prototype, nullptr);
    // A mismatch is only traced: the plan stays registered under the number it got and the calls
    // after it still run. If the PlanBattEyes line were dropped, PlanBeOnLedge would come back as
    // 4 where 5 is expected, and each of the 105 calls from there to the end would report the same
    // shift by one.
    if (registered != number)
        platform::Trace(platform::kTraceError, "###ERROR: plan %d registered as %d", number, registered);
}

} // namespace

// Expects a registry that holds no plans yet, since the first call below counts on getting 0. A
// plan registered earlier would push all of these up by one. The calls must stay in this order
// with no gaps and no repeats, for position alone decides the number and the literal beside each
// class merely checks it.
void SBehaviorRegistry::RegisterDefaultPlans()
{
    RegisterDefault<PlanActNeglected>(0);
    RegisterDefault<PlanAdoptionKitFaceoff>(1);
    RegisterDefault<PlanAffectionToCursor>(2);
    RegisterDefault<PlanAmbushPet>(3);
    RegisterDefault<PlanBattEyes>(4);
    RegisterDefault<PlanBeOnLedge>(5);
    // The numbers pay no heed to which header a class lives in. The five plans of CursorPlans.h
    // are 0, 2, 6, 7 and 12, so moving a class to another header must leave its place in this list
    // alone.
    RegisterDefault<PlanBringSpriteToSprite>(6);
    RegisterDefault<PlanBringToyInShame>(7);
    // The list looks alphabetical but is not quite: this plan follows the two Bring plans. Sorting
    // the calls would change the numbers of the plans moved, and a trace would follow for each of
    // them.
    RegisterDefault<PlanBounceOffShelf>(8);
    RegisterDefault<PlanCaptureSprite>(9);
    RegisterDefault<PlanCarryPet>(10);
    RegisterDefault<PlanCatFight>(11);
    RegisterDefault<PlanCatMoment>(12);
    RegisterDefault<PlanCatNap>(13);
    RegisterDefault<PlanChaseFlirt>(14);
    RegisterDefault<PlanChaseSprite>(15);
    RegisterDefault<PlanChewOnSprite>(16);
    RegisterDefault<PlanCircleTogether>(17);
    RegisterDefault<PlanClimbWall>(18);
    RegisterDefault<PlanComfortPet>(19);
    RegisterDefault<PlanDefendToy>(20);
    RegisterDefault<PlanDig>(21);
    RegisterDefault<PlanDropZone>(22);
    RegisterDefault<PlanEatCapturedSprite>(23);
    RegisterDefault<PlanEatDrinkFromBowl>(24);
    RegisterDefault<PlanEmotional>(25);
    RegisterDefault<PlanEnterPetDoor>(26);
    RegisterDefault<PlanExploreOceanWaves>(27);
    RegisterDefault<PlanFierceInfant>(28);
    RegisterDefault<PlanFollowSprite>(29);
    RegisterDefault<PlanGetFaceToFace>(30);
    RegisterDefault<PlanGivingGifts>(31);
    RegisterDefault<PlanGoToOpenArea>(32);
    RegisterDefault<PlanGoToOpenFullscreenArea>(33);
    RegisterDefault<PlanGoToSprite>(34);
    RegisterDefault<PlanGroomCapturedSprite>(35);
    RegisterDefault<PlanGuardSprites>(36);
    RegisterDefault<PlanHairball>(37);
    RegisterDefault<PlanHideBehindSprite>(38);
    RegisterDefault<PlanHoardSprites>(39);
    RegisterDefault<PlanInBasket>(40);
    RegisterDefault<PlanInsanity>(41);
    RegisterDefault<PlanInvestigateSprite>(42);
    RegisterDefault<PlanJumpThroughHoop>(43);
    RegisterDefault<PlanJumpToCeiling>(44);
    RegisterDefault<PlanLeanOnLedge>(45);
    RegisterDefault<PlanLonely>(46);
    RegisterDefault<PlanLookAroundAtToys>(47);
    RegisterDefault<PlanLookAtLover>(48);
    RegisterDefault<PlanLureMouse>(49);
    RegisterDefault<PlanMaltoscript>(50);
    RegisterDefault<PlanMarkTerritory>(51);
    RegisterDefault<PlanMate>(52);
    RegisterDefault<PlanMetascript>(53);
    RegisterDefault<PlanMothering>(54);
    RegisterDefault<PlanMountSprite>(55);
    RegisterDefault<PlanNaughtyHideAllToys>(56);
    // Another pair that is out of alphabetical order and has to stay so, with 57 before 58.
    // Swapping the two lines with their literals would silence the check and still give both plans
    // different numbers.
    RegisterDefault<PlanNaughtyMetascript>(57);
    RegisterDefault<PlanNaughtyMakeAMess>(58);
    RegisterDefault<PlanNewbornCrawl>(59);
    RegisterDefault<PlanNipAtPet>(60);
    RegisterDefault<PlanNudged>(61);
    RegisterDefault<PlanNurse>(62);
    RegisterDefault<PlanPainted>(63);
    RegisterDefault<PlanPickUpSprite>(64);
    RegisterDefault<PlanPlayFetch>(65);
    RegisterDefault<PlanPlayWithCapturedSprite>(66);
    RegisterDefault<PlanPostMating>(67);
    RegisterDefault<PlanPotatoBug>(68);
    RegisterDefault<PlanPushWithNose>(69);
    RegisterDefault<PlanPutToBed>(70);
    RegisterDefault<PlanReactToSound>(71);
    RegisterDefault<PlanRideOnSprite>(72);
    RegisterDefault<PlanRollOnGround>(73);
    RegisterDefault<PlanRunAround>(74);
    RegisterDefault<PlanRunAwayFlirt>(75);
    RegisterDefault<PlanRunAwayFromSprite>(76);
    RegisterDefault<PlanScarePet>(77);
    RegisterDefault<PlanSharpenClawsOnSprite>(78);
    RegisterDefault<PlanSinkDrink>(79);
    RegisterDefault<PlanSleepOnSprite>(80);
    RegisterDefault<PlanSleepTogether>(81);
    RegisterDefault<PlanSleepWalk>(82);
    RegisterDefault<PlanSnagHangFromSprite>(83);
    RegisterDefault<PlanSniffPet>(84);
    RegisterDefault<PlanSniffSprite>(85);
    RegisterDefault<PlanSnubSprite>(86);
    RegisterDefault<PlanSnubSpriteFinicky>(87);
    RegisterDefault<PlanSprayed>(88);
    RegisterDefault<PlanSpraySprite>(89);
    RegisterDefault<PlanSSBringProp>(90);
    RegisterDefault<PlanSSIdle>(91);
    RegisterDefault<PlanStalkAttackSprite>(92);
    RegisterDefault<PlanStealToy>(93);
    RegisterDefault<PlanSuckleSprite>(94);
    RegisterDefault<PlanSunYourself>(95);
    RegisterDefault<PlanSwatSprite>(96);
    RegisterDefault<PlanSwitchSprite>(97);
    RegisterDefault<PlanTossSpriteWithPet>(98);
    RegisterDefault<PlanTrickBounceOnSprite>(99);
    RegisterDefault<PlanTrickFetchSprite>(100);
    RegisterDefault<PlanTrickPerformLeftOrRight>(101);
    RegisterDefault<PlanTrickPerformMetascript>(102);
    RegisterDefault<PlanTrickPreWait>(103);
    RegisterDefault<PlanTrickSlideOnWall>(104);
    RegisterDefault<PlanTrickToyBalance>(105);
    RegisterDefault<PlanTugOnSprite>(106);
    RegisterDefault<PlanWantAttention>(107);
    RegisterDefault<PlanWatchClouds>(108);
    // Numbers run from 0 to 109, which makes 110 plans. A further built-in plan belongs after this
    // line with 110, because an insertion higher up renumbers all that follow it.
    RegisterDefault<PlanWrestlePet>(109);
}
