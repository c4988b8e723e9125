// The behaviour commands: what each stores, how it clears the script stack and which state it enters; the edge
// targeting, the hoard count and the carried pet.
#include "PerceptionTestSupport.h"

#include "Kovi/world/Ledge.h"

#include <functional>

namespace perceptiontest {
namespace {

// Gives each test a dog and two plain things to act on. OurPet records the states it enters and
// the resets of its script stack, and the tests call a command and then compare those records with
// the perception fields the command filled in.
class CommandsTest : public PerceptionTest {
protected:
    void SetUp() override
    {
        PerceptionTest::SetUp();
        // The first argument picks the species, false for a dog and true for a cat; the second is
        // a number that differs for each sprite made here.
        pet = &Pet(false, 200);
        toy = &Thing(300, {});
        other = &Thing(301, {});
    }
    OurPet* pet = nullptr;
    VrelSprite* toy = nullptr;
    VrelSprite* other = nullptr;
};

// Marks a command that has to leave the script stack alone until it switches state. It is the
// test's own mark and is not compared with a recorded reset.
constexpr int kNoReset = -1;

// One table row per command or per variant of a command, all run on the same pet. Each row names
// the first reset and the first state expected, and where it matters the stored target and action.
// A new command needs only a new row.
TEST_F(CommandsTest, EveryCommandStoresItsArgumentsResetsAndEntersItsState)
{
    struct Case {
        // Shown with a failure, and also searched below for the fighting commands, so its wording
        // matters.
        const char* name;
        // Gets the pet, the toy and the other thing, in that order; a row ignores what its command
        // doesn't need.
        std::function<void(OurPet&, VrelSprite*, VrelSprite*)> command;
        // The first reset and the first state only. What follows them may come from the state
        // itself.
        int reset, state;
        // A function rather than a pointer, so a row can say which of the two sprites it expects.
        VrelSprite* (*target)(VrelSprite* toy, VrelSprite* other); // null: not checked
        int action;                                                 // -999: not checked
    } cases[] = {
        {"BeContactedBySprite4", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.BeContactedBySprite4(t, 3, UAction(77), true); },
         eResetFinish, eStateContactee, [](VrelSprite* t, VrelSprite*) { return t; }, 77},
        {"BePaintedBySprite1", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.BePaintedBySprite1(t); }, eResetFinish,
         eStatePainted, [](VrelSprite* t, VrelSprite*) { return t; }, -999},
        {"BeSprayedBySprite3", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.BeSprayedBySprite3(t, UAction(12), true); },
         kNoReset, eStateSprayed, [](VrelSprite* t, VrelSprite*) { return t; }, 12},
        {"BlendDockToSprite1", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.BlendDockToSprite1(t); }, eResetSoft,
         eStateBlendDock, [](VrelSprite* t, VrelSprite*) { return t; }, -999},
        {"BounceContactDockToSprite2", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.BounceContactDockToSprite2(t, UAction(5)); },
         eResetFinish, eStateBounceContactDock, [](VrelSprite* t, VrelSprite*) { return t; }, 5},
        {"BounceDockToSprite2", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.BounceDockToSprite2(t, 4); },
         eResetFinish, eStateBounceDock, [](VrelSprite* t, VrelSprite*) { return t; }, -999},
        {"BounceDockToSpriteHeldBySprite2",
         [](OurPet& p, VrelSprite* t, VrelSprite* o) { p.BounceDockToSpriteHeldBySprite2(t, o); }, eResetFinish,
         eStateBounceDock, [](VrelSprite* t, VrelSprite*) { return t; }, -999},
        {"BounceToRotation1", [](OurPet& p, VrelSprite*, VrelSprite*) { p.BounceToRotation1(64); }, eResetFinish,
         eStateBounceToRotation, nullptr, -999},
        {"CarryPetDockToPet1", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.CarryPetDockToPet1(t); }, eResetFinish,
         eStateCarryPetDock, [](VrelSprite* t, VrelSprite*) { return t; }, -999},
        {"CatFight2 leader", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.CatFight2(t, true); }, eResetFinish,
         eStateCatFighter, [](VrelSprite* t, VrelSprite*) { return t; }, -999},
        {"CatFight2 led", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.CatFight2(t, false); }, eResetFinish,
         eStateCatFightee, [](VrelSprite* t, VrelSprite*) { return t; }, -999},
        {"CatMoment0", [](OurPet& p, VrelSprite*, VrelSprite*) { p.CatMoment0(); }, eResetFinish, eStateCatMoment,
         nullptr, -999},
        // Only a cat creeps: a dog would leave the state at once.
        {"CatStalkSprite1",
         [](OurPet& p, VrelSprite* t, VrelSprite*) {
             // The pet is turned into a cat for this call only and back into a dog afterwards,
             // because the rows below share it.
             p.SetAdjValue(eAdjChrz, 0);
             p.CatStalkSprite1(t);
             p.SetAdjValue(eAdjChrz, 1);
         },
         eResetFinish, eStateCatStalking, [](VrelSprite* t, VrelSprite*) { return t; }, -999},
        {"Conceive2", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.Conceive2(UAction(9), t); }, eResetFinish, eStateConceive,
         nullptr, 9},
        {"CrawlToSprite1", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.CrawlToSprite1(t); }, eResetFinish,
         eStateNewbornCrawl, nullptr, -999},
        {"DropSprite2", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.DropSprite2(UAction(8), t); }, eResetFinish,
         eStateDropSprite, nullptr, 8},
        {"EatCapturedSprite0", [](OurPet& p, VrelSprite*, VrelSprite*) { p.EatCapturedSprite0(); }, eResetFinish,
         eStateEatCapturedSprite, nullptr, -999},
        {"EatDrinkFromBowl1", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.EatDrinkFromBowl1(t); }, eResetFinish,
         eStateEatDrinkFromBowl, [](VrelSprite* t, VrelSprite*) { return t; }, -999},
        {"EatFromHand0", [](OurPet& p, VrelSprite*, VrelSprite*) { p.EatFromHand0(); }, eResetFinish,
         eStateEatFromHand, nullptr, -999},
        {"EnterPetDoor0", [](OurPet& p, VrelSprite*, VrelSprite*) { p.EnterPetDoor0(); }, eResetFinish,
         eStateEnterPetDoor, nullptr, -999},
        {"GimmeSpace0", [](OurPet& p, VrelSprite*, VrelSprite*) { p.GimmeSpace0(); }, eResetFinish,
         eStateGimmeSpace, nullptr, -999},
        {"InBasket3 jump in", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.InBasket3(t, true, false); },
         eResetFinish, eStateJumpIntoBasket, [](VrelSprite* t, VrelSprite*) { return t; }, -999},
        {"InBasket3 peek", [](OurPet& p, VrelSprite* t, VrelSprite*) {
             // Set inside the command because the loop clears it before every row. With 1 the call
             // enters the peeking state; the next row makes the same call with 0 and goes straight
             // to the end of the peek.
             p.Perception().basketPeekType = 1;
             p.InBasket3(t, false, false);
         }, eResetFinish, eStatePeekFromBasket, nullptr, -999},
        {"InBasket3 no peek", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.InBasket3(t, false, false); },
         eResetFinish, eStateEndPeekFromBasket, nullptr, -999},
        {"InBasket3 end peek", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.InBasket3(t, true, true); },
         eResetFinish, eStateEndPeekFromBasket, nullptr, -999},
        {"JumpOnAndRideSprite1", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.JumpOnAndRideSprite1(t); },
         eResetFinish, eStateJumpOnAndRideSprite, [](VrelSprite* t, VrelSprite*) { return t; }, -999},
        {"RideOnSprite1", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.RideOnSprite1(t); }, eResetSoft,
         eStateJumpOnAndRideSprite, [](VrelSprite* t, VrelSprite*) { return t; }, -999},
        {"JumpToCeiling1", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.JumpToCeiling1(t); }, eResetFinish,
         eStateCatJumpToCeiling, [](VrelSprite* t, VrelSprite*) { return t; }, -999},
        {"JumpToClosestEdgeAndClimb0", [](OurPet& p, VrelSprite*, VrelSprite*) { p.JumpToClosestEdgeAndClimb0(); },
         eResetFinish, eStatePrepareForJump, nullptr, -999},
        {"JumpToEdgeAndClimb2", [](OurPet& p, VrelSprite*, VrelSprite*) { p.JumpToEdgeAndClimb2(2, true); },
         eResetFinish, eStatePrepareForJump, nullptr, -999},
        {"LeanOnLedge2", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.LeanOnLedge2(nullptr, t); }, eResetFinish,
         eStateLeanOnLedge, [](VrelSprite* t, VrelSprite*) { return t; }, -999},
        {"LocomoteToPoint2", [](OurPet& p, VrelSprite*, VrelSprite*) { p.LocomoteToPoint2(40, 50); }, eResetFinish,
         eStateLocomote, nullptr, -999},
        {"LocomoteToSprite1", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.LocomoteToSprite1(t); }, eResetFinish,
         eStateLocomote, nullptr, -999},
        {"LookAroundAtToys1", [](OurPet& p, VrelSprite*, VrelSprite*) { p.LookAroundAtToys1(UAction(31)); }, eResetFinish,
         eStateLookAroundAtToys, nullptr, 31},
        {"MountSprite1", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.MountSprite1(t); }, eResetFinish,
         eStateMounter, [](VrelSprite* t, VrelSprite*) { return t; }, -999},
        {"NipAtPet2 nipper", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.NipAtPet2(t, true); }, eResetFinish,
         eStateNipper, [](VrelSprite* t, VrelSprite*) { return t; }, -999},
        {"NipAtPet2 nipped", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.NipAtPet2(t, false); }, eResetFinish,
         eStateNippee, [](VrelSprite* t, VrelSprite*) { return t; }, -999},
        {"PickUpSprite4", [](OurPet& p, VrelSprite* t, VrelSprite* o) { p.PickUpSprite4(t, UAction(6), o, true); },
         eResetFinish, eStatePickUpSprite, [](VrelSprite* t, VrelSprite*) { return t; }, 6},
        {"PlayCatAction4", [](OurPet& p, VrelSprite* t, VrelSprite* o) { p.PlayCatAction4(3, true, t, o); },
         eResetFinish, eStateMetascript, [](VrelSprite* t, VrelSprite*) { return t; }, 0},
        {"PlayDogAction4", [](OurPet& p, VrelSprite* t, VrelSprite* o) { p.PlayDogAction4(3, true, t, o); },
         eResetFinish, eStateMetascript, [](VrelSprite* t, VrelSprite*) { return t; }, 0},
        {"PlayDogSleepWalkAction4",
         [](OurPet& p, VrelSprite* t, VrelSprite* o) { p.PlayDogSleepWalkAction4(3, true, t, o); }, eResetFinish,
         eStateSleepWalk, [](VrelSprite* t, VrelSprite*) { return t; }, 0},
        {"PlayUAction4 reset", [](OurPet& p, VrelSprite* t, VrelSprite* o) { p.PlayUAction4(UAction(21), false, t, o, true); },
         eResetFinish, eStateMetascript, [](VrelSprite* t, VrelSprite*) { return t; }, 21},
        {"PlayUAction4 kept", [](OurPet& p, VrelSprite* t, VrelSprite* o) { p.PlayUAction4(UAction(21), false, t, o, false); },
         kNoReset, eStateMetascript, [](VrelSprite* t, VrelSprite*) { return t; }, 21},
        {"PlayMaltoUAction4", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.PlayMaltoUAction4(UAction(1), UAction(2), true, t); },
         eResetFinish, eStateMaltoscript, nullptr, -999},
        {"PotatoBug2", [](OurPet& p, VrelSprite*, VrelSprite*) { p.PotatoBug2(14, 100); }, kNoReset,
         eStatePotatoBug, nullptr, 14},
        {"PounceOnSprite1", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.PounceOnSprite1(t); }, eResetFinish,
         eStatePouncing, [](VrelSprite* t, VrelSprite*) { return t; }, -999},
        {"PreStalkSprite1", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.PreStalkSprite1(t); }, eResetFinish,
         eStatePreStalking, [](VrelSprite* t, VrelSprite*) { return t; }, -999},
        {"RegrabSprite1", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.RegrabSprite1(t); }, eResetFinish,
         eStateRegrabSprite, [](VrelSprite* t, VrelSprite*) { return t; }, -999},
        {"SkidorJumpDockToSprite2", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.SkidorJumpDockToSprite2(t, UAction(4)); },
         eResetSoft, eStateSkidorJumpDock, [](VrelSprite* t, VrelSprite*) { return t; }, 4},
        {"SnagPounceOnSprite1", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.SnagPounceOnSprite1(t); },
         eResetFinish, eStateSnagPouncing, [](VrelSprite* t, VrelSprite*) { return t; }, -999},
        {"StealToyFromSprite1", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.StealToyFromSprite1(t); },
         eResetFinish, eStateStealToyAttempt, [](VrelSprite* t, VrelSprite*) { return t; }, -999},
        {"SuckleSprite1", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.SuckleSprite1(t); }, eResetFinish,
         eStateSucklingStand, [](VrelSprite* t, VrelSprite*) { return t; }, -999},
        {"SwatSprite1", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.SwatSprite1(t); }, eResetFinish,
         eStateSwatting, [](VrelSprite* t, VrelSprite*) { return t; }, -999},
        {"ThrowSprite1", [](OurPet& p, VrelSprite*, VrelSprite*) { p.ThrowSprite1(UAction(17)); }, eResetFinish,
         eStateThrowSprite, nullptr, 17},
        {"TossSpriteWithPet2 catch", [](OurPet& p, VrelSprite* t, VrelSprite* o) { p.TossSpriteWithPet2(t, o); },
         eResetFinish, eStateTossee, nullptr, -999},
        {"TugOfWarWithSprite1", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.TugOfWarWithSprite1(t); },
         eResetFinish, eStateTuggee, [](VrelSprite* t, VrelSprite*) { return t; }, -999},
        {"UserTugSprite1", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.UserTugSprite1(t); }, eResetFinish,
         eStateUserTugToyTugging, [](VrelSprite* t, VrelSprite*) { return t; }, -999},
        {"WaitAndWatchSprite3", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.WaitAndWatchSprite3(t, UAction(22), true); },
         eResetFinish, eStateMetascript, [](VrelSprite* t, VrelSprite*) { return t; }, 22},
        {"WrestlePet2 wrestler", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.WrestlePet2(t, true); }, eResetFinish,
         eStateWrestler, [](VrelSprite* t, VrelSprite*) { return t; }, -999},
        {"WrestlePet2 wrestled", [](OurPet& p, VrelSprite* t, VrelSprite*) { p.WrestlePet2(t, false); },
         eResetFinish, eStateWrestlee, [](VrelSprite* t, VrelSprite*) { return t; }, -999},
    };
    for (const Case& c : cases) {
        // Adds the row's name to each failure in this round, since all rows fail on the same
        // source lines.
        SCOPED_TRACE(c.name);
        // What the state before does as it is left is not the command's doing.
        pet->NewState(0);
        // Cleared after the switch to state 0, so that whatever leaving the former state recorded
        // is gone before the command runs.
        pet->states.clear();
        pet->resets.clear();
        pet->resetsBeforeSwitch = 0;
        // Set to true on purpose: the fighting commands have to clear it, and the check at the end
        // of the loop would mean nothing if it had been false all along.
        pet->mBouts.started = true;
        // Emptied so that a target left by the row before can't pass for this row's.
        pet->Perception().target = nullptr;
        pet->Perception().basketPeekType = 0;
        c.command(*pet, toy, other);
        // What the command did: the states it enters may switch and reset again on their own.
        ASSERT_FALSE(pet->states.empty());
        // The front of the list is the command's own switch; a state that hands over to another at
        // once adds further entries behind it.
        EXPECT_EQ(pet->states.front(), c.state);
        if (c.reset == kNoReset) {
            // The list of resets can't be used here, because the state entered may have reset the
            // stack itself. The count is of those made before the switch.
            EXPECT_EQ(pet->resetsBeforeSwitch, 0);
        } else {
            // An assertion that ends the test, because reading the front of an empty list is
            // undefined.
            ASSERT_FALSE(pet->resets.empty());
            EXPECT_EQ(pet->resets.front(), c.reset);
        }
        if (c.target) {
            EXPECT_EQ(pet->Perception().target.get(), c.target(toy, other));
        }
        if (c.action != -999) {
            EXPECT_EQ(pet->Perception().action, c.action);
        }
        const std::string name = c.name;
        // Picks the six rows of CatFight2, NipAtPet2 and WrestlePet2 by their names. A fighting
        // command under another name would miss the check below without any failure.
        const bool fights = name.find("Fight") != std::string::npos || name.find("Nip") != std::string::npos ||
                            name.find("Wrestle") != std::string::npos;
        if (fights) {
            // Looks at the flag as it stood at the first switch of state, since the state entered
            // may set it again on its own.
            EXPECT_FALSE(pet->startedAtFirstSwitch) << "a new bout plays its opening";
        }
    }
}

TEST_F(CommandsTest, LedgeCommandsNeedAValidLedgeRectangle)
{
    VrelSprite& shelf = Thing(310, {});
    // The right edge, 5, lies left of the left edge, 10, so the rectangle is not valid.
    shelf.SetLedge(new Ledge(XRect(10, 10, 5, 20)));
    pet->SitOnSpriteLedge1(&shelf);
    pet->JumpToSpriteLedge2(&shelf, 8);
    // Both commands refuse to change state, yet the target and the ledge are stored all the same:
    // a caller can't take a stored target as proof that the command went ahead.
    EXPECT_TRUE(pet->states.empty());
    EXPECT_EQ(pet->Perception().target.get(), &shelf);
    EXPECT_EQ(pet->Perception().ledge.get(), shelf.GetLedge());

    // The same corner with the right edge at 60: now 50 wide and 10 high, so both commands go
    // through.
    shelf.SetLedge(new Ledge(XRect(10, 10, 60, 20)));
    pet->SitOnSpriteLedge1(&shelf);
    pet->JumpToSpriteLedge2(&shelf, 8);
    EXPECT_EQ(pet->states, (std::vector<int>{eStateBeOnLedge, eStatePrepareForJump}));
    const auto& interested = shelf.GetLedge()->GetInterestedSprites();
    // Two commands used the ledge but the pet is listed once, so signing up again must not add a
    // second entry. The count is asserted before the first entry is read.
    ASSERT_EQ(interested.GetCount(), 1);
    EXPECT_EQ(interested[0].get(), pet);
}

TEST_F(CommandsTest, TryToTargetAnEdgePicksAJumpPointPerEdge)
{
    // The play rectangle is 1024 x 768; the pet stands at (320, 320); margins 130 and 70.
    Ledge middle(XRect(400, 300, 600, 310)), wide(XRect(100, 300, 950, 310)), low(XRect(400, 10, 600, 20));
    struct Case {
        const char* name;
        bool cat;
        // The edge asked for: 1 and 2 are the side walls, 5 the ceiling and 8 a ledge.
        int edge;
        Ledge* ledge;
        bool strict;
        // The edge found. Walls and ceiling return their own number, a ledge returns 6 for its
        // left end or 7 for its right, and 0 means that there is nowhere to jump from.
        int result;
        // A wall keeps the pet's height and moves it to the margin: x is 130 on the left and 1024
        // - 130 = 894 on the right. The ceiling keeps x, and a cat's point lies 100 lower than a
        // dog's.
        XPoint point;
        // The two ends of the range of facings at that point.
        int first, second;
    } cases[] = {
        {"left wall", false, 1, nullptr, false, 1, {130, 320}, 0, 128},
        {"right wall", false, 2, nullptr, false, 2, {894, 320}, -128, 0},
        {"ceiling, dog", false, 5, nullptr, false, 5, {320, 370}, -32, 32},
        {"ceiling, cat", true, 5, nullptr, false, 5, {320, 470}, -32, 32},
        {"no ledge", false, 8, nullptr, false, 0, {-1, -1}, -1, -1},
        {"ledge too wide", false, 8, &wide, false, 0, {-1, -1}, -1, -1},
        {"ledge too high, strict", false, 8, &low, true, 0, {-1, -1}, -1, -1},
        {"other edge", false, 3, nullptr, false, 3, {-1, -1}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OurPet& p = c.cat ? Pet(true, 220) : *pet;
        // Filled with -1 so that untouched outputs show. They stay so when nothing is found, and
        // also for edge 3, which is returned as it came without a point.
        XPoint at(-1, -1);
        int first = -1, second = -1;
        EXPECT_EQ(p.TryToTargetAnEdge6(c.edge, c.strict, &at, &first, &second, c.ledge), c.result);
        EXPECT_EQ(at, c.point);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
    // A ledge with room at both ends: either end, each with its own facing.
    bool sawLeft = false, sawRight = false;
    // The end is picked by chance, so the call is repeated until both have very likely been seen;
    // the flags check that they were.
    for (int i = 0; i < 40; ++i) {
        XPoint at;
        int first = 0, second = 0;
        const int result = pet->TryToTargetAnEdge6(8, true, &at, &first, &second, &middle);
        if (result == 6) {
            sawLeft = true;
            // 130 out from the ledge's left edge: 400 - 130 = 270. The facing range is the one
            // used for the right wall, since here too the edge lies to the pet's right.
            EXPECT_EQ(at, XPoint(270, 350));
            EXPECT_EQ(first, -128);
            EXPECT_EQ(second, 0);
        } else {
            // Any result but 6 or 7 ends the test, so a refusal can't be taken for the right end.
            ASSERT_EQ(result, 7);
            sawRight = true;
            // The mirror image: 600 + 130 = 730, with the facing range of the left wall.
            EXPECT_EQ(at, XPoint(730, 350));
            EXPECT_EQ(first, 0);
            EXPECT_EQ(second, 128);
        }
    }
    EXPECT_TRUE(sawLeft && sawRight);
    // A low ledge is fine when not strict.
    EXPECT_NE(pet->TryToTargetAnEdge6(8, false, nullptr, nullptr, nullptr, &low), 0);
}

TEST_F(CommandsTest, HoardedObjectsAreCountedUpToTheHaulDistanceInclusive)
{
    // The objects lie around this point so that each one tests a single condition: the distance,
    // the size or the type.
    const XPoint den(200, 200);
    Thing(320, {{eAdjType, 6}}, {350, 200});                    // exactly 150
    Thing(321, {{eAdjType, 6}}, {200, 351});                    // 151
    // Only 10 away and of the right type, so the size alone rules it out.
    Thing(322, {{eAdjType, 6}, {eAdjSize, 100}}, {210, 200});   // too big to hoard
    Thing(323, {{eAdjType, 3}}, {210, 200});                    // not a grabbable toy
    // 90 across and 120 down make 150 by Pythagoras. Adding the two distances would give 210 and
    // leave it out, so this object shows that the straight line is measured.
    Thing(324, {{eAdjType, 6}}, {290, 320});                    // exactly 150 on a slant
    // The two at exactly 150, one level and one slanting.
    EXPECT_EQ(pet->CountHoardedObjects(den), 2);
}

TEST_F(CommandsTest, CarryingAPetLinksBothWaysAndLettingGoRestoresTheHead)
{
    OurPet& pup = Pet(false, 230);
    OurPet& kitten = Pet(true, 231);
    Fudger& head = pet->GetFudger(kFudgerHeadTilt);
    // Kept to compare with at the end, as carrying changes this limit.
    const int before = head.GetLowerLim();
    pet->SetPetIAmCarrying(&pup);
    EXPECT_EQ(pet->GetPetIAmCarrying(), &pup);
    // Each side knows the other: the carrier has its passenger, and the passenger has its carrier
    // both in its perception and as the one grabbing it.
    EXPECT_EQ(pup.Perception().carriedBy.get(), pet);
    EXPECT_EQ(pup.GetGrabbing(), pet);
    // The head's lower limit is 30 for as long as a pet is carried.
    EXPECT_EQ(head.GetLowerLim(), 30);

    // Taking a second pet without letting go of the first. The first has to be released in full,
    // with both links gone and marked as dropped, or two pets would believe they are being
    // carried.
    pet->SetPetIAmCarrying(&kitten);
    EXPECT_EQ(pup.Perception().carriedBy.get(), nullptr);
    EXPECT_TRUE(pup.Perception().droppedFlag);
    EXPECT_EQ(pup.GetGrabbing(), nullptr);

    pet->SetPetIAmCarrying(nullptr);
    EXPECT_EQ(pet->GetPetIAmCarrying(), nullptr);
    EXPECT_EQ(kitten.Perception().carriedBy.get(), nullptr);
    // The limit from before the first pet was picked up. The change of pets in between must not
    // save the 30 as if it were the original.
    EXPECT_EQ(head.GetLowerLim(), before);

    // A carried pet ignores events.
    pet->SetPetIAmCarrying(&pup);
    // Sent while the pup is carried. An empty list of searches shows that the event did not set it
    // looking for a goal.
    pup.PushEvent(eEventLoudNoise, toy, cursor);
    pup.HandleEvents();
    EXPECT_TRUE(pup.goals->searches.empty());
    pet->SetPetIAmCarrying(nullptr);
}

TEST_F(CommandsTest, BiorhythmQueriesAnswerFiftyForAToyAndTheRollGrowsWithAge)
{
    // A toy has no drives, so reading one gives 50, and the two writes that follow have to be
    // harmless.
    EXPECT_EQ(PetSprite::GetPetBiorhythm2(toy, eBioEnergy), 50);
    PetSprite::SetPetBiorhythm3(toy, eBioEnergy, 10);
    pet->IncrementPetBiorhythm3(toy, eBioEnergy, 10);
    PetSprite::SetPetBiorhythm3(pet, eBioEnergy, 10);
    pet->IncrementPetBiorhythm3(pet, eBioEnergy, 15);
    // 10 set and 15 added, on a real pet this time.
    EXPECT_EQ(GetPetBiorhythm(*pet, eBioEnergy), 25);

    // Facing straight on (rotation 0), age 60: m = 96, s = 1, so 96 x 100 / 1.75 / 100 = 54.
    pet->PotatoBug2(3, 100);
    // The division gives 54.86, and the fraction is dropped, not rounded.
    EXPECT_EQ(pet->Perception().rollAmount, 54);
    // Written straight into the record the pet reads its age from, so the next roll uses it.
    pet->record.biorhythms[eBioAge].SetVal(100);
    pet->PotatoBug2(3, -100);
    // The negative amount turns the sign. Rounding down would give -58, so this pins the direction
    // in which the fraction is cut.
    EXPECT_EQ(pet->Perception().rollAmount, -57) << "truncated toward zero";
}

TEST_F(CommandsTest, TheVariableResetsStartTheirGroupsOver)
{
    // One field in each group is given a value other than its starting one, so that a reset which
    // did nothing would show.
    pet->Perception().locomotion.counter = 5;
    pet->Perception().docking.phase = 9;
    pet->Perception().pickUp.holdKind = 3;
    pet->ResetLocomoteVariables0();
    pet->ResetDockingVariables0();
    pet->ResetPickUpVariables0();
    const PetPerception& p = pet->Perception();
    EXPECT_EQ(p.locomotion.counter, 0);
    // The starting values are not all zero, so clearing the group to zeros would not do in place
    // of the reset.
    EXPECT_EQ(p.locomotion.distance, 130);
    EXPECT_EQ(p.locomotion.angles[0], -128);
    EXPECT_EQ(p.locomotion.distanceLimit, 10000);
    EXPECT_EQ(p.locomotion.marker, -1);
    // The ball is looked up through the pet's own mapping, not stored as a plain 3; the pick-up
    // group starts with the same ball.
    EXPECT_EQ(p.locomotion.carryBall, pet->MapFromUBall(UBall(3)));
    EXPECT_EQ(p.docking.phase, 2);
    // Not the same as the locomotion marker, which starts at -1, so code that tests for an unset
    // marker has to know which group it is reading.
    EXPECT_EQ(p.docking.marker, -999);
    EXPECT_EQ(p.pickUp.holdKind, 0);
    EXPECT_EQ(p.pickUp.ball, pet->MapFromUBall(UBall(3)));
}

} // namespace
} // namespace perceptiontest
