// The built-in states in the order that gives them their numbers.
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/behaviour/engine/State.h"
#include "Kovi/behaviour/states/CatFightStates.h"
#include "Kovi/behaviour/states/CeilingStates.h"
#include "Kovi/behaviour/states/ConceiveStates.h"
#include "Kovi/behaviour/states/ContactStates.h"
#include "Kovi/behaviour/states/DockingStates.h"
#include "Kovi/behaviour/states/DoorStates.h"
#include "Kovi/behaviour/states/BasketStates.h"
#include "Kovi/behaviour/states/EatingStates.h"
#include "Kovi/behaviour/states/HeldStates.h"
#include "Kovi/behaviour/states/LedgeStates.h"
#include "Kovi/behaviour/states/LocomotionSideStates.h"
#include "Kovi/behaviour/states/LocomotionStates.h"
#include "Kovi/behaviour/states/PettingStates.h"
#include "Kovi/behaviour/states/ScriptStates.h"
#include "Kovi/behaviour/states/SpaceStates.h"
#include "Kovi/behaviour/states/SpriteHandlingStates.h"
#include "Kovi/behaviour/states/SuckleStates.h"
#include "Kovi/behaviour/states/SwatStates.h"
#include "Kovi/behaviour/states/TugStates.h"
#include "Kovi/behaviour/states/WrestlingStates.h"
#include "Kovi/behaviour/states/StalkStates.h"
#include "Platform/Trace.h"

namespace {

// Fills the behaviour registry with one default-built prototype of each built-in state, numbered 0
// to 85 without a gap. RegisterDefaultStates makes one call per state, and the helper compares the
// number the registry hands back with the one written in the list. The numbers come from the order
// of the calls, so the list is both the registration and its own check. A mismatch is only traced:
// the state stays registered under the number it got and the remaining calls still run.
template <class T>
void RegisterDefault(int number)
{
    // The prototype lives on the stack for this one call, so T needs a constructor without
    // arguments, and an address of it kept after the return would dangle.
    const T prototype;
    // The expected number is not passed to the registry, so it cannot steer where the state goes;
    // it only serves the comparison below.
    const int registered = SBehaviorRegistry::RegisterState(prototype, nullptr);
    // A state inserted between 18 and 19 would move StateBounceDock to 20, and this line would
    // then report it and each state after it.
    if (registered != number)
        platform::Trace(platform::kTraceError, "###ERROR: state %d registered as %d", number, registered);
}

} // namespace

// The order is a contract: the numbers repeat the class ids the states give themselves in their
// headers, such as 18 for StateBlendDock or 69 for StateMounter. Changing one side means changing
// the other.
void SBehaviorRegistry::RegisterDefaultStates()
{
    // Number 0 is the plain State class itself, the one a pet is left in when a step ends with
    // nothing else to do.
    RegisterDefault<State>(0);
    RegisterDefault<StateMetascript>(1);
    RegisterDefault<StateMaltoscript>(2);
    RegisterDefault<StateLocomote>(3);
    RegisterDefault<StatePerformLocomote>(4);
    RegisterDefault<StateNewbornCrawl>(5);
    RegisterDefault<StateSpinOnAFoot>(6);
    RegisterDefault<StateTripAndSkid>(7);
    RegisterDefault<StateWaitBelowHorizon>(8);
    RegisterDefault<StateHeld>(9);
    RegisterDefault<StateDropped>(10);
    RegisterDefault<StateGimmeSpace>(11);
    RegisterDefault<StateSleepWalk>(12);
    RegisterDefault<StateEnterPetDoor>(13);
    RegisterDefault<StatePreExitPetDoor>(14);
    RegisterDefault<StateWaitBehindPetDoor>(15);
    RegisterDefault<StateExitPetDoor>(16);
    RegisterDefault<StateDroppedInBasket>(17);
    RegisterDefault<StateBlendDock>(18);
    RegisterDefault<StateBounceDock>(19);
    RegisterDefault<StateSkidorJumpDock>(20);
    RegisterDefault<StateBounceContactDock>(21);
    RegisterDefault<StateCarryPetDock>(22);
    RegisterDefault<StateBounceToRotation>(23);
    RegisterDefault<StatePickUpSprite>(24);
    RegisterDefault<StateDropSprite>(25);
    RegisterDefault<StateThrowSprite>(26);
    RegisterDefault<StateRegrabSprite>(27);
    RegisterDefault<StateJumpOnAndRideSprite>(28);
    RegisterDefault<StateLeanOnLedge>(29);
    RegisterDefault<StatePreStalking>(30);
    RegisterDefault<StateCatStalking>(31);
    RegisterDefault<StatePouncing>(32);
    RegisterDefault<StateSnagPouncing>(33);
    RegisterDefault<StateSnagHanging>(34);
    RegisterDefault<StateLookAroundAtToys>(35);
    RegisterDefault<StateEatCapturedSprite>(36);
    RegisterDefault<StateEatDrinkFromBowl>(37);
    RegisterDefault<StateEatFromHand>(38);
    RegisterDefault<StateJumpIntoBasket>(39);
    RegisterDefault<StatePeekFromBasket>(40);
    RegisterDefault<StateEndPeekFromBasket>(41);
    RegisterDefault<StateJumpOutOfBasket>(42);
    RegisterDefault<StatePrepareForJump>(43);
    RegisterDefault<StateJumpToEdge>(44);
    RegisterDefault<StateCrawlUpEdge>(45);
    RegisterDefault<StateCrawlAlongCeiling>(46);
    RegisterDefault<StateJumpToLedge>(47);
    RegisterDefault<StateBeOnLedge>(48);
    RegisterDefault<StateDroppedOntoLedge>(49);
    RegisterDefault<StateCatJumpToCeiling>(50);
    RegisterDefault<StateCatMoment>(51);
    RegisterDefault<StatePetting>(52);
    RegisterDefault<StateMayEndPetting>(53);
    RegisterDefault<StateAfterPetting>(54);
    RegisterDefault<StateUpsetPetting>(55);
    RegisterDefault<StateTuggingToSnagging>(56);
    RegisterDefault<StateStealToyAttempt>(57);
    RegisterDefault<StateTugger>(58);
    RegisterDefault<StateTuggee>(59);
    RegisterDefault<StateTugEnd>(60);
    RegisterDefault<StateUserTugToyTugging>(61);
    RegisterDefault<StateSwatting>(62);
    RegisterDefault<StateMayEndSwatting>(63);
    RegisterDefault<StateSprayed>(64);
    RegisterDefault<StatePotatoBug>(65);
    RegisterDefault<StatePainted>(66);
    RegisterDefault<StateSucklingStand>(67);
    RegisterDefault<StateSucklingOnBack>(68);
    // States that share a header need not be neighbours here: the contact states take 69 to 71 and
    // then 79 to 81, with conceiving, wrestling and nipping between them.
    RegisterDefault<StateMounter>(69);
    RegisterDefault<StateSniffer>(70);
    RegisterDefault<StateContactee>(71);
    RegisterDefault<StateConceive>(72);
    RegisterDefault<StateWrestler>(73);
    RegisterDefault<StateWrestlee>(74);
    RegisterDefault<StateWrestleSwitch>(75);
    RegisterDefault<StateNipper>(76);
    RegisterDefault<StateNippee>(77);
    RegisterDefault<StateNipToWrestle>(78);
    RegisterDefault<StateTosser>(79);
    RegisterDefault<StateTossee>(80);
    RegisterDefault<StateTosseeCatch>(81);
    RegisterDefault<StateCatFighter>(82);
    RegisterDefault<StateCatFightee>(83);
    RegisterDefault<StateCatFightEnd>(84);
    // With this line the list holds 86 states, so one appended below it would expect number 86.
    RegisterDefault<StateFailSafeState>(85);
}
