// The leap through a hoop and the gravity game: when each goal is proposed and how strongly, the hoop plan's
// commands when all goes well, when the hoop is moved during the run-up and when the leap fails and is tried
// again, and the gravity game's push from a ledge followed by a swat at the toy where it lies.
#include "../MeetingTestSupport.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/behaviour/goals/GoalFilterSupport.h"
#include "Kovi/behaviour/goals/ToyGameGoals.h"
#include "Kovi/behaviour/plans/HoopPlans.h"
#include "Kovi/games/MiniGamePiece.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/world/Oberon.h"

namespace behaviourtest {
namespace {

// A grown pet whose mouth is set by the test: the filters and plans ask what it holds and get
// `holding`, so no real attaching is needed. It also counts the rewards the hoop plan gives.
class GamePet : public MeetPet {
public:
    // The species is an adjective of the pet. The tables below use 0 for a cat and 1 for a dog,
    // and the gravity game turns on that number.
    GamePet(int16_t id, int kind) : MeetPet(id) { SetAdjValue(eAdjChrz, kind); }
    bool GetIsNewborn() const override { return false; }
    bool GetIsInfant() const override { return false; }
    // The argument is ignored: whichever sprite is asked about, the answer is what the test put in
    // `holding`, and null means an empty mouth.
    VrelSprite* GetWhatThisSpriteIsHolding1(VrelSprite*) const override { return holding; }
    // Counts first and then passes the call on, so the usual effects of a reward still take place
    // in the base.
    void HandleRewarded(VrelSprite* sprite, VrelSprite* by, bool a, bool b) override
    {
        ++rewards;
        MeetPet::HandleRewarded(sprite, by, a, b);
    }
    VrelSprite* holding = nullptr;
    int rewards = 0;
};

// A bare area that can be added to Oberon and entered. The overrides do nothing, so the room holds
// only what a test places in it and has no hole to offer.
class GameRoom : public Area {
public:
    GameRoom() : Area("Game Room") {}
    void RealInitArea() override {}
    void AdjustNormalOrigin() const override {}
    Sprite_Hole* MakeHoleHere(const XPoint&) const override { return nullptr; }
};

// Runs the goal filters and the plans in a real current area, because the filters look for hoops
// and ledges among what that area holds.
class ToyGamesTest : public GoalTest, protected PlanRunner {
protected:
    // The order matters: the room must be added and its host opened before it can be named as the
    // next area, and it becomes current only when the transitions are run.
    void SetUp() override
    {
        GoalTest::SetUp();
        Get_ShlGlobals()->mShlRect = XRect(0, 0, 1024, 768);
        room = std::make_unique<GameRoom>();
        g_Oberon.AddArea(*room);
        room->InitHost(eOpenAll, false, 0);
        g_Oberon.SetNextArea("Game Room");
        g_Oberon.RunTransitions();
        // Toys and ledges are put into `room`, so with another area current the refusal rows could
        // pass merely because nothing was found there.
        ASSERT_EQ(g_Oberon.GetCurrentArea(), room.get());
    }
    // Takes things down in the reverse of their dependence: the commands go first, the toys leave
    // the room while both still exist, and the room leaves Oberon before it is destroyed. The toys
    // themselves live on in `toys` until the fixture goes.
    void TearDown() override
    {
        commands.reset();
        for (VrelSprite* toy : placed) room->RemVrel(*toy);
        g_Oberon.RemArea(*room);
        room.reset();
        GoalTest::TearDown();
    }
    // A toy lying on the room's floor.
    GoalToy& Place(const char* name, XRect where, uint16_t classID = 0)
    {
        // A class ID of 0 asks for one of the fixture's own. `toys` never shrinks, so those
        // numbers do not repeat: the first toy gets 300, the second 301, even after the first has
        // left the room. The toy is on the heap, so the reference handed back stays good when the
        // vector grows.
        toys.push_back(std::make_unique<GoalToy>(classID ? classID : uint16_t(300 + toys.size()), name));
        GoalToy& toy = *toys.back();
        toy.SetDrawRect(where);
        room->AddVrel(toy, -1);
        // Whoever takes a toy out of the room again must also drop it from this list, or TearDown
        // would remove it a second time.
        placed.push_back(&toy);
        return toy;
    }
    // Asks a goal's filter outside any event and hands back the weight. The target and priority
    // come back through the references; the second target and the three parameters are thrown
    // away, as the tests using this do not look at them.
    int FilterOf(int goal, GamePet& pet, GoalSearchContext context, int& priority, XTSmartPtr<VrelSprite>& t1)
    {
        XTSmartPtr<VrelSprite> t2;
        int p1 = -1, p2 = -1, p3 = -1;
        priority = 0;
        return SBehaviorRegistry::GetGoal(goal)->Filter(pet, context, EventName(0), priority, t1, t2, p1, p2, p3);
    }

    std::unique_ptr<GameRoom> room;
    std::vector<std::unique_ptr<GoalToy>> toys;
    std::vector<VrelSprite*> placed;
};

// Each row changes one thing from the plain hoop that is wanted, so a refusal points to its own
// cause: the kind of search, the pet's fitness, its wariness, the name or the class.
TEST_F(ToyGamesTest, AHoopIsWantedOnlyWhenItLiesFreeAndThePetFeelsOKAboutIt)
{
    struct Row {
        const char* what;
        const char* name;
        GoalSearchContext context;
        bool ok;
        bool okAboutIt;
        bool wanted;
        // False unless a row says otherwise, so only the last row sets it.
        bool gamePiece = false;
    };
    const Row rows[] = {
        {"a hoop, personality search", "Hoop", eSearchPersonality, true, true, true},
        {"a hoop, idling", "Hoop", eSearchIdling, true, true, true},
        {"a hoop on an event", "Hoop", eSearchEvent, true, true, false},
        {"a hoop, biorhythm search", "Hoop", eSearchBiorhythm, true, true, false},
        {"a pet not fit to play", "Hoop", eSearchIdling, false, true, false},
        {"a pet wary of it", "Hoop", eSearchIdling, true, false, false},
        {"no hoop, only a ball", "Ball", eSearchIdling, true, true, false},
        {"the obstacle course's gold hoop", "Gold Hoop", eSearchIdling, true, true, true},
        {"a name that only ends in the letters", "Whoop", eSearchIdling, true, true, false},
        {"the course's piece that watches for the leap", "Hoop", eSearchIdling, true, true, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The game piece bears the same name as a wanted hoop and differs in its class ID, so a
        // filter that went by the name alone would fail the last row.
        GoalToy& toy = Place(r.name, XRect(500, 500, 560, 570), r.gamePiece ? MiniGamePiece::kClassID : 0);
        GamePet pet(1, 1);
        pet.okToDoStuff = r.ok;
        pet.feelOK = r.okAboutIt;
        int priority = 0;
        XTSmartPtr<VrelSprite> target;
        const int weight = FilterOf(eGoalJumpThroughHoop, pet, r.context, priority, target);
        if (r.wanted) {
            // The priority is fixed; how much the pet likes the hoop shows only in the weight.
            EXPECT_EQ(priority, 75);
            EXPECT_EQ(target.get(), &toy);
            // A third of the pet's attitude to this hoop plus half of its general attitude. With
            // 60 and 80 that is 20 + 40 = 60. The helpers are called again here, so the check is
            // on how the filter joins them and not on what they return.
            EXPECT_EQ(weight, goalfilter::SpriteAttitude(pet, &toy) / 3 + goalfilter::Attitude(pet, 100, 75, 5) / 2);
        } else {
            // A weight of zero is the refusal. The priority and target are not checked then, since
            // they mean nothing without a weight.
            EXPECT_EQ(weight, 0);
        }
        // The next row must find its own toy alone: a hoop left behind would make the rows with no
        // proper hoop pass the filter.
        room->RemVrel(toy);
        placed.pop_back();
    }
}

// A user who sets a hoop down asks for the leap: the pet answers that event, three times as keenly, and no other
// event about the hoop.
TEST_F(ToyGamesTest, AHoopTheUserSetsDownIsWantedAtOnceAndMoreKeenly)
{
    // The filter tells the user from another pet by comparing the one who acted with the global
    // cursor sprite, so this toy plays the hand for the length of the test.
    GoalToy hand(400, "Cursor");
    VrelSprite::s_CursorSprite = &hand;
    GoalToy other(401, "Rex");
    struct Row {
        const char* what;
        EventName event;
        VrelSprite* by;
        bool held;
        bool wanted;
    };
    const Row rows[] = {
        {"set down by the hand", eEventDropped, &hand, false, true},
        {"thrown by the hand", eEventThrown, &hand, false, false},
        {"taken up by the hand", eEventGrabbed, &hand, false, false},
        {"let go of by another pet", eEventDropped, &other, false, false},
        {"set down and at once in the pet's mouth", eEventDropped, &hand, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        GoalToy& hoop = Place("Gold Hoop", XRect(500, 500, 560, 570));
        GamePet pet(1, 1);
        // The drop is still the user's in this row; the hoop is no longer free because the pet has
        // it by the time the event is weighed.
        if (r.held) pet.holding = &hoop;
        // In an event search the targets are input as well: the first is the sprite the event is
        // about, the second the one who caused it. FilterOf passes neither the event nor the
        // second target, so the filter is called directly here.
        XTSmartPtr<VrelSprite> target1(&hoop), target2(r.by);
        int priority = 0, p1 = -1, p2 = -1, p3 = -1;
        const int weight = SBehaviorRegistry::GetGoal(eGoalJumpThroughHoop)
                               ->Filter(pet, eSearchEvent, r.event, priority, target1, target2, p1, p2, p3);
        if (r.wanted) {
            EXPECT_EQ(priority, 75);
            EXPECT_EQ(target1.get(), &hoop);
            // The sum used in the personality and idling searches, tripled as a whole: where the
            // hoop lying there would weigh 60, setting it down weighs 180. The priority stays at
            // 75.
            EXPECT_EQ(weight, 3 * (goalfilter::SpriteAttitude(pet, &hoop) / 3 +
                                   goalfilter::Attitude(pet, 100, 75, 5) / 2));
        } else {
            EXPECT_EQ(weight, 0);
        }
        room->RemVrel(hoop);
        placed.pop_back();
    }
    // `hand` dies with this function, so the global must not go on pointing at it.
    VrelSprite::s_CursorSprite = nullptr;
}

// Follows the whole command list of a good leap from either side. The expected points are worked
// out from the pet's own margins, so the test does not depend on the size of the pet.
TEST_F(ToyGamesTest, TheLeapRunsUpBesideTheHoopFacesItLeapsThroughAndIsRewarded)
{
    struct Row {
        const char* what;
        int kind;
        XRect pet;
        std::string leap;
    };
    const Row rows[] = {
        // The same leap for both, the one the obstacle course's hoop waits to see.
        {"a cat left of the hoop", 0, XRect(100, 500, 180, 560), "Act(526)"},
        {"a dog right of the hoop", 1, XRect(900, 500, 980, 560), "Act(526)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        GoalToy& hoop = Place("Hoop", XRect(500, 500, 560, 570));
        GamePet pet(1, r.kind);
        pet.SetDrawRect(r.pet);
        const XPoint at = pet.GetSpriteLocation1(&hoop);
        // -1 when the pet starts to the left of the hoop and 1 when to the right. The run-up stays
        // on that side, and the walk away uses the opposite sign.
        const int side = pet.GetSpriteLocation1(nullptr).x < at.x ? -1 : 1;
        const int close = pet.GetInternals().edgeMarginX;
        // The run-up keeps the pet's feet on the hoop's foot line (the bottoms of the two rectangles).
        const int lineUp = hoop.GetDrawRect().bottom - (r.pet.bottom - pet.GetSpriteLocation1(nullptr).y);
        const auto point = [&](int x) { return "Loco(" + std::to_string(x) + "," + std::to_string(lineUp) + ")"; };
        RunPlanOn(pet, ePlanJumpThroughHoop, &hoop, Get_EmptySprite(), {-1, -1, -1}, 100);
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        // With a margin of 40 and the pet on the left, the walks go to 80 left of the hoop, then
        // 70 left, which turns the pet towards it, and after the leap to 80 right of it. From the
        // right the signs are swapped.
        const std::vector<std::string> expected = {point(at.x + side * 2 * close),
                                                   point(at.x + side * (2 * close - close / 4)), r.leap,
                                                   point(at.x - side * 2 * close)};
        EXPECT_EQ(Said(pet), expected);
        // The reward comes once for the whole leap and not once for each step.
        EXPECT_EQ(pet.rewards, 1);
        room->RemVrel(hoop);
        placed.pop_back();
    }
}

// Before the leap the plan depends on where the hoop was when the run-up was planned; if it has
// moved, the pet would leap at an empty spot, so the plan fails.
TEST_F(ToyGamesTest, AHoopMovedDuringTheRunUpSpoilsTheLeap)
{
    GoalToy& hoop = Place("Hoop", XRect(500, 500, 560, 570));
    GamePet pet(1, 1);
    pet.SetDrawRect(XRect(100, 500, 180, 560));
    scripts["Loco"] = {5, ePlanStepSucceeded};
    // The hoop jumps 200 to the right as soon as a walk is commanded, while the script still holds
    // back the report that the walk is done. The plan therefore meets the change during the
    // run-up.
    onCommand = [&](const std::string& said) {
        if (said.rfind("Loco", 0) == 0) hoop.SetDrawRect(XRect(700, 500, 760, 570));
    };
    RunPlanOn(pet, ePlanJumpThroughHoop, &hoop, Get_EmptySprite(), {-1, -1, -1}, 100);
    EXPECT_EQ(ended, eGoalPlanFailed);
    // Only the first walk was commanded: neither the turn towards the hoop nor the leap followed.
    EXPECT_EQ(Said(pet).size(), 1u);
    EXPECT_EQ(pet.rewards, 0);
}

// Once the leap has begun the pet may knock the hoop about: the leap and the walk away on the far side go on.
TEST_F(ToyGamesTest, AHoopKnockedByTheLeapOrOnTheWalkAwaySpoilsNothing)
{
    struct Row {
        const char* what;
        std::string when; // the command given when the hoop is knocked
    };
    const Row rows[] = {
        {"by the leap", "Act(526)"},
        {"on the walk away", "away"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        GoalToy& hoop = Place("Hoop", XRect(500, 500, 560, 570));
        GamePet pet(1, 1);
        pet.SetDrawRect(XRect(100, 500, 180, 560));
        // The walks share one command name, so they are told apart by their count: the run-up, the
        // step that faces the hoop, and third the walk away.
        int walks = 0;
        onCommand = [&](const std::string& said) {
            // The count goes up only for a Loco command, because the right side of the && is
            // skipped for the others.
            const bool away = said.rfind("Loco", 0) == 0 && ++walks == 3;
            if (said == r.when || (r.when == "away" && away)) hoop.SetDrawRect(XRect(520, 510, 580, 580));
        };
        RunPlanOn(pet, ePlanJumpThroughHoop, &hoop, Get_EmptySprite(), {-1, -1, -1}, 100);
        // The handler refers to this row's `walks` and `hoop`, so it is taken off before they are
        // done with.
        onCommand = {};
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        // The same four commands as in an undisturbed leap, so the knock added no second run-up.
        EXPECT_EQ(Said(pet).size(), 4u) << ::testing::PrintToString(Said(pet));
        EXPECT_EQ(pet.rewards, 1);
        room->RemVrel(hoop);
        placed.pop_back();
    }
}

// The retries belong to the goal and not to the plan, so the real goal is put on the pet's goal
// list here instead of running the plan alone.
TEST_F(ToyGamesTest, AFailedLeapIsTriedTwiceMoreThenTheGoalEnds)
{
    GoalToy& hoop = Place("Hoop", XRect(500, 500, 560, 570));
    GamePet pet(1, 0);
    pet.SetDrawRect(XRect(100, 500, 180, 560));
    auto seam = std::make_unique<ScriptedCommands>();
    // Only the leap fails; the walks before it keep their normal outcome, so each try gets as far
    // as the leap.
    seam->Script("Act", {1, ePlanStepFailed});
    pet.Goals().SetGoalProcessingFlag(true);
    pet.Goals().AddGoal(GoalToken(eGoalJumpThroughHoop, 75, &hoop, Get_EmptySprite(), -1, -1, -1));
    // A kind of -1 in slot 0 means the goal has left the list, which ends the run early. The 300
    // frames are a limit in case it never does.
    RunFrames({&pet}, *seam, 300, 2, [&] { return pet.Goals().GetGoal(0).kind == -1; });
    const std::vector<std::string>& said = seam->records[&pet];
    EXPECT_EQ(std::count(said.begin(), said.end(), "Act(526)"), 3) << "the first leap and two retries";
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
    EXPECT_EQ(pet.rewards, 0);
}

// Each refusal row takes away one condition from the first row. The last shows a difference from
// the hoop: the personality search that proposes the leap does not propose this game.
TEST_F(ToyGamesTest, TheGravityGameIsACatsWithAToyInItsMouthAndALedgeInTheRoom)
{
    // The ledge is a local that the room only points to, so each row that adds it also removes it
    // before the test returns.
    Ledge shelf(XRect(600, 200, 800, 210));
    struct Row {
        const char* what;
        int kind;
        bool holds;
        bool ledge;
        GoalSearchContext context;
        bool wanted;
    };
    const Row rows[] = {
        {"a cat holding a toy, idling", 0, true, true, eSearchIdling, true},
        {"a dog holding a toy", 1, true, true, eSearchIdling, false},
        {"a cat with nothing in its mouth", 0, false, true, eSearchIdling, false},
        {"no ledge in the room", 0, true, false, eSearchIdling, false},
        {"a personality search", 0, true, true, eSearchPersonality, false},
    };
    GoalToy& toy = Place("Ball", XRect(0, 0, 10, 10));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.ledge) room->AddLedge(&shelf);
        GamePet pet(1, r.kind);
        pet.holding = r.holds ? &toy : nullptr;
        int priority = 0;
        XTSmartPtr<VrelSprite> target;
        const int weight = FilterOf(eGoalGravityGame, pet, r.context, priority, target);
        if (r.wanted) {
            EXPECT_EQ(priority, 75);
            EXPECT_EQ(target.get(), &toy);
            // The plain mean of the general attitude and the attitude to the toy in the mouth: 60
            // and 80 give 70.
            EXPECT_EQ(weight, (goalfilter::Attitude(pet, 100, 75, 0) + goalfilter::SpriteAttitude(pet, &toy)) / 2);
        } else {
            EXPECT_EQ(weight, 0);
        }
        // Without this the row with no ledge would still find the one added by an earlier row.
        if (r.ledge) room->RemoveLedge(&shelf);
    }
}

// Runs the real goal over two replaced plans, so only the goal's choice of the next plan is
// tested: the swat depends on the toy having left the mouth.
TEST_F(ToyGamesTest, TheGravityGamePushesFromTheLedgeThenSwatsTheToyOnlyWhereItLiesFree)
{
    struct Row {
        const char* what;
        bool landsFree;
        std::vector<int> plans;
    };
    const Row rows[] = {
        {"the toy lands on the floor", true, {ePlanBeOnLedge, ePlanSwatSprite}},
        {"the toy stays in the mouth", false, {ePlanBeOnLedge}},
    };
    GoalToy& toy = Place("Ball", XRect(0, 0, 10, 10));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        GamePet pet(1, 0);
        pet.holding = &toy;
        std::vector<int> plans;
        // Installed anew for each row because the handlers refer to that row's `plans` and `pet`.
        InstallPlan(ePlanBeOnLedge, [&](CharacterSprite& c, PlanToken& t) {
            plans.push_back(t.kind);
            EXPECT_EQ(t.target1.get(), &toy);
            // Emptying the mouth is all that the push amounts to here.
            if (r.landsFree) pet.holding = nullptr;
            // Success is reported in both rows, so the goal can tell them apart only by looking at
            // where the toy is.
            dynamic_cast<PetSprite&>(c).GetGoalManager()->PlanSuccess();
        });
        InstallPlan(ePlanSwatSprite, [&](CharacterSprite& c, PlanToken& t) {
            plans.push_back(t.kind);
            EXPECT_EQ(t.target1.get(), &toy);
            dynamic_cast<PetSprite&>(c).GetGoalManager()->PlanSuccess();
        });
        auto seam = std::make_unique<ScriptedCommands>();
        pet.Goals().SetGoalProcessingFlag(true);
        pet.Goals().AddGoal(GoalToken(eGoalGravityGame, 75, &toy, Get_EmptySprite(), -1, -1, -1));
        // The plans finish as soon as they are run, so 20 frames are ample for both and for the
        // goal to end.
        RunFrames({&pet}, *seam, 20, 2, [&] { return pet.Goals().GetGoal(0).kind == -1; });
        EXPECT_EQ(plans, r.plans);
        EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
    }
}

} // namespace
} // namespace behaviourtest
