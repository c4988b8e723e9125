// The walk on our real dog in a scene: a point walk and a toy walk arrive and report success within a frame
// bound, the same seed gives the same trace, and the walk's edge cases (clamping, a target above the horizon, a
// toy that dies, spins and trips) each end where they must.
#include "Support/BuiltGoalsAside.h"
#include "WalkTestSupport.h"

#include "Engine/core/XMath.h"
#include "Kovi/behaviour/states/LocomotionStates.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/behaviour/engine/XBrain.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Model/script/ScriptVerbs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>

namespace walktest {
namespace {

// The plan-step lines of the trace, and the pet's state switches, as one text (frame numbers left out).
std::string Outline(const std::vector<std::string>& trace)
{
    std::ostringstream out;
    for (const std::string& line : trace) {
        std::istringstream in(line);
        long frame = 0;
        in >> frame;
        std::string rest;
        std::getline(in, rest);
        out << rest << '\n';
    }
    return out.str();
}

class LocomotionStatesTest : public WalkTest {};

// The walk variables a plan sets before it walks: every arrival is tested.
PetSprite& Walks(PetSprite& pet, int style = 0)
{
    pet.ResetLocomoteVariables0();
    pet.Perception().locomotion.mode = style;
    return pet;
}

// Our walking actions carry the pet along its facing: over 32 frames of walking the draw point moves the way
// the pet faces (right, towards the user, left, away; depth is foreshortened), hardly to the side.
TEST_F(LocomotionStatesTest, WalkingActionsCarryThePetAlongItsFacing)
{
    WalkDog& dog = MakeDog(XPoint(300, 300));
    struct Case {
        int rotation;
        XPoint way;
        int least;
    };
    const Case cases[] = {{-64, {1, 0}, 20}, {0, {0, 1}, 4}, {64, {-1, 0}, 20}, {128, {0, -1}, 4}};
    for (int u : {12, 19, 4}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(u) + " at " + std::to_string(c.rotation));
            dog.SetDrawPoint(XPoint(300, 300));
            dog.SetTargetSprite(nullptr);
            dog.GetFudger(kFudgerRotation).SetFudgerNow(c.rotation);
            dog.ResetStack(eResetHard, 5);
            for (int i = 0; i < 3; ++i) {
                Get_ShlGlobals()->mFrameCount = ++frame;
                dog.PushUAction(1);
                dog.PopScript();
            }
            const XPoint before = dog.GetDrawPoint();
            dog.PushUAction(u);
            for (int i = 0; i < 32; ++i) {
                Get_ShlGlobals()->mFrameCount = ++frame;
                if (dog.ScriptSprite::PopScript() & kStepStackRanOut) dog.PushUAction(u);
            }
            const XPoint moved(dog.GetDrawPoint().x - before.x, dog.GetDrawPoint().y - before.y);
            const int along = moved.x * c.way.x + moved.y * c.way.y;
            const int across = std::abs(moved.x * c.way.y) + std::abs(moved.y * c.way.x);
            EXPECT_GE(along, c.least) << moved.x << "," << moved.y;
            EXPECT_LT(across, along / 2) << moved.x << "," << moved.y;
        }
    }
}

TEST_F(LocomotionStatesTest, APointWalkThenAToyWalkArriveWithTheSameTraceForTheSameSeed)
{
    auto run = [&](uint32_t seed) {
        platform::GlobalRandom().Seed(seed);
        trace.clear();
        WalkDog& dog = MakeDog(XPoint(200, 400));
        VrelSprite& toy = MakeToy(500, XPoint(700, 380));
        Drive(dog, {[](PetSprite& pet) { Walks(pet).LocomoteToPoint2(500, 450); },
                    [&toy](PetSprite& pet) { Walks(pet).LocomoteToSprite1(&toy); }});
        const int frames = RunUntil([&] { return Traced("goal finish"); }, 400);
        EXPECT_LT(frames, 400) << TraceText();
        EXPECT_TRUE(dog.IsLocomotionTargetReached(&toy) || dog.GetDistanceToSprite1(&toy) < 250);
        std::string outline = Outline(trace);
        area->RemVrel(toy);
        toys.clear();
        dog.mPetFlags |= PetSprite::kDontSaveInDestructor;
        g_Oberon.RemVrel(dog);
        pets.clear();
        KoviInfo::s_AdoptedPetLoadInfo.Free();
        KoviInfo::s_AdoptedPetKoviInfo.Free();
        return outline;
    };
    const std::string first = run(77);
    // Each walk: 3, then 4, then its step reported a success (step 0 then step 1, success phase).
    EXPECT_NE(first.find("state 3 4"), std::string::npos) << first;
    EXPECT_NE(first.find(" 2 3 # TestWalkPlan"), std::string::npos) << first;
    EXPECT_NE(first.find(" 6 3 # TestWalkPlan"), std::string::npos) << first;
    EXPECT_EQ(first.find(" 3 4 # TestWalkPlan"), std::string::npos) << first;
    EXPECT_EQ(first, run(77));
}

} // namespace
} // namespace walktest

namespace walktest {
namespace {

class WalkCasesTest : public WalkTest {
protected:
    // A grown dog with energy to spare, turned to face `rotation` (in its facing's terms).
    WalkDog& Dog(XPoint at, int rotation = -64) { return Grown(MakeDog(at), rotation); }
    WalkCat& Cat(XPoint at, int rotation = -64) { return Grown(MakeCat(at), rotation); }
    template <class Pet>
    Pet& Grown(Pet& pet, int rotation)
    {
        tlvector<XBrain>& drives = *pet.GetBiorhythms();
        drives[eBioAge].SetVal(40);
        drives[eBioEnergy].SetVal(100);
        drives[eBioFullness].SetVal(50);
        drives[eBioFatness].SetVal(10);
        Face(pet, rotation);
        return pet;
    }
    void Face(PetSprite& dog, int rotation)
    {
        dog.GetFudger(kFudgerRotation).SetAimTarget(rotation);
        dog.GetFudger(kFudgerRotation).SetFudgerNow(rotation);
        Get_ShlGlobals()->mFrameCount = ++frame;
        dog.PushUAction(1);
        dog.PopScript();
    }
    void Destroy(VrelSprite& toy)
    {
        area->RemVrel(toy);
        std::erase(toys, &toy);
        std::erase_if(m_sprites, [&](const std::unique_ptr<VrelSprite>& s) { return s.get() == &toy; });
    }
    bool Reported(const char* stepAndStatus) const
    {
        return Traced(std::string(stepAndStatus) + " # TestWalkPlan");
    }
};

TEST_F(WalkCasesTest, APointLeftOfThePlayAreaIsWalkedToAtItsLeftEdge)
{
    WalkDog& dog = Dog(XPoint(300, 450), 64);
    Drive(dog, {[](PetSprite& pet) { Walks(pet).LocomoteToPoint2(-300, 450); }});
    const XRect play = Get_ShlGlobals()->mShlRect;
    // Half a body in from the edge: the walk ends only where the whole pet is in the room.
    const XPoint end(play.left + dog.GetInternals().edgeMarginX / 2, 450);
    EXPECT_EQ(dog.GetWalkMarker()->GetDrawPoint(), end);
    EXPECT_LT(RunUntil([&] { return Reported(" 2 3"); }, 400), 400) << TraceText();
    EXPECT_LT(dog.GetDrawPoint().x, end.x + 200);
}

// A pet that starts a body's width from the edge and walks to a point on it, or to a hand up in that corner, ends
// its walk there: with the end point on the edge itself, the first steps carried it past and it walked into the
// edge for good.
TEST_F(WalkCasesTest, AWalkFromNearTheEdgeToAPointOnItEnds)
{
    area->horizon = 300;
    const XRect play = Get_ShlGlobals()->mShlRect;
    WalkDog& dog = Dog(XPoint(play.left + 130, 450), 64);
    Drive(dog, {[&](PetSprite& pet) { Walks(pet).LocomoteToPoint2(play.left, 450); }});
    EXPECT_LT(RunUntil([&] { return Reported(" 2 3"); }, 400), 400) << TraceText();
}

TEST_F(WalkCasesTest, AWalkFromNearTheEdgeToAHandUpInThatCornerEndsBelowIt)
{
    area->horizon = 300;
    const XRect play = Get_ShlGlobals()->mShlRect;
    WalkDog& dog = Dog(XPoint(play.left + 130, 450), 64);
    VrelSprite& hand = MakeToy(504, XPoint(play.left, 40));
    Drive(dog, {[&hand](PetSprite& pet) { Walks(pet, 1).LocomoteToSprite1(&hand); }});
    EXPECT_LT(RunUntil([&] { return dog.GetCurrentState() == eStateWaitBelowHorizon; }, 400), 400) << TraceText();
}

// The hand up in the corner, above a tree that stands on the floor a little way in: the point below the hand, moved
// in from the edge, lies behind the tree, and the walk ends on the tree's ground line in front of it.
TEST_F(WalkCasesTest, AHandUpInACornerBehindFurnitureIsWaitedUnderInFrontOfIt)
{
    area->horizon = 300;
    const XRect play = Get_ShlGlobals()->mShlRect;
    area->furnitureLeft = play.left + 10;
    area->furnitureRight = play.left + 300;
    area->furnitureGround = 520;
    WalkDog& dog = Dog(XPoint(play.left + 400, 600), 64);
    VrelSprite& hand = MakeToy(504, XPoint(play.left, 40));
    Drive(dog, {[&hand](PetSprite& pet) { Walks(pet, 1).LocomoteToSprite1(&hand); }});
    EXPECT_LT(RunUntil([&] { return dog.GetCurrentState() == eStateWaitBelowHorizon; }, 400), 400) << TraceText();
    EXPECT_GE(dog.GetWalkMarker()->GetDrawPoint().y, area->furnitureGround);
}

TEST_F(WalkCasesTest, ATargetAboveTheHorizonIsWaitedUnderUntilItComesDown)
{
    area->horizon = 300;
    WalkDog& dog = Dog(XPoint(300, 450));
    VrelSprite& toy = MakeToy(501, XPoint(600, 200));
    Drive(dog, {[&toy](PetSprite& pet) { Walks(pet).LocomoteToSprite1(&toy); }});
    EXPECT_LT(RunUntil([&] { return dog.GetCurrentState() == eStateWaitBelowHorizon; }, 400), 400) << TraceText();
    EXPECT_GT(dog.GetDrawPoint().y, area->horizon) << "the pet stays on the floor";
    toy.SetDrawRect(XRect(592, 434, 608, 450));
    EXPECT_LT(RunUntil([&] { return dog.GetCurrentState() == eStatePerformLocomote; }, 5), 5);
    EXPECT_LT(RunUntil([&] { return Reported(" 2 3"); }, 400), 400) << TraceText();
}

// The blending walk plans use, to a hand up in the corner of the room: the pet goes as far as the floor lets
// it and waits there, instead of walking on into the edge of the play area for good.
TEST_F(WalkCasesTest, ABlendingWalkToATargetUpInTheCornerStopsBelowItAndWaits)
{
    area->horizon = 300;
    WalkDog& dog = Dog(XPoint(400, 450));
    VrelSprite& toy = MakeToy(504, XPoint(0, 40));
    Drive(dog, {[&toy](PetSprite& pet) { Walks(pet, 1).LocomoteToSprite1(&toy); }});
    EXPECT_LT(RunUntil([&] { return dog.GetCurrentState() == eStateWaitBelowHorizon; }, 400), 400) << TraceText();
    EXPECT_GT(dog.GetDrawPoint().y, area->horizon) << "the pet stays on the floor";
}

// A walk whose target dies ends in that frame with the step failed, and nothing is aimed at the dead target.
TEST_F(WalkCasesTest, AToyDeletedMidWalkFailsTheStepInThatFrame)
{
    WalkDog& dog = Dog(XPoint(200, 450));
    VrelSprite& toy = MakeToy(502, XPoint(900, 450));
    Drive(dog, {[&toy](PetSprite& pet) { Walks(pet).LocomoteToSprite1(&toy); }});
    RunUntil([&] { return dog.GetCurrentState() == eStatePerformLocomote && frame > 10; }, 100);
    ASSERT_EQ(dog.GetCurrentState(), eStatePerformLocomote);
    EXPECT_FALSE(Reported(" 3 4"));
    SetBuiltGoalsAside(); // the state checked is the walk's end, not the start of the pet's next goal
    Destroy(toy);
    Frame();
    EXPECT_TRUE(Traced(std::to_string(frame) + " " + std::to_string(dog.GetSessionID()) + " plan")) << TraceText();
    EXPECT_TRUE(Reported(" 3 4")) << TraceText();
    EXPECT_EQ(dog.GetCurrentState(), eState);
}

TEST_F(WalkCasesTest, ACloseTargetBehindThePetIsFacedByASpinOnTheSpot)
{
    WalkDog& dog = Dog(XPoint(400, 450), -64);
    VrelSprite& toy = MakeToy(503, XPoint(250, 450));
    Drive(dog, {[&toy](PetSprite& pet) {
        Walks(pet).LocomoteToSprite1(&toy);
        pet.Perception().locomotion.distance = 0;
    }});
    RunUntil([&] { return Reported(" 2 3"); }, 400);
    const auto spin = std::find(dog.states.begin(), dog.states.end(), eStateSpinOnAFoot);
    ASSERT_NE(spin, dog.states.end()) << TraceText();
    ASSERT_NE(spin + 1, dog.states.end());
    EXPECT_EQ(spin[1], eStatePerformLocomote);
    EXPECT_TRUE(Reported(" 2 3")) << TraceText();
}

// A standing cat stands in the pose it turns round from: a walk to a target behind it turns it round and takes
// it there, in the plain walk and in the blending one plans use, instead of playing the turn on the spot for good.
TEST_F(WalkCasesTest, AStandingCatTurnsRoundToATargetBehindItAndWalksThere)
{
    for (int style : {0, 1}) {
        SCOPED_TRACE(style);
        trace.clear();
        WalkCat& cat = Cat(XPoint(600, 450), -64);
        ASSERT_GT(std::abs(cat.WalkFacingOff(XPoint(200, 450))), 64) << "the point lies behind the cat";
        Drive(cat, {[style](PetSprite& pet) { Walks(pet, style).LocomoteToPoint2(200, 450); }});
        EXPECT_LT(RunUntil([&] { return Reported(" 2 3"); }, 400), 400) << TraceText();
        EXPECT_LT(cat.GetDrawPoint().x, 400);
        cat.GetGoalManager()->DeleteAllGoalsBeyondIndex(-1, true);
        scenariotest::RemovePet(cat);
        cats.clear();
        KoviInfo::s_AdoptedPetLoadInfo.Free();
        KoviInfo::s_AdoptedPetKoviInfo.Free();
    }
}

// A turn asked of a standing pet turns it while it holds its stand, after a walk whose end left the aim off; a
// turn to the facing it already has succeeds at once (a cat's stand is drawn at an angle to its facing).
TEST_F(WalkCasesTest, AStandingPetAskedToTurnTurnsToThatFacing)
{
    WalkDog& dog = Dog(XPoint(200, 450), -64);
    Drive(dog, {[](PetSprite& pet) { Walks(pet).LocomoteToPoint2(400, 450); },
                [](PetSprite& pet) { pet.BounceToRotation1(-40); }});
    EXPECT_LT(RunUntil([&] { return Reported(" 6 3") || Reported(" 7 4"); }, 400), 400) << TraceText();
    EXPECT_TRUE(Reported(" 6 3")) << TraceText();
    EXPECT_EQ(dog.GetSpriteRotation1(&dog), -40);

    trace.clear();
    WalkCat& cat = Cat(XPoint(600, 450), -64);
    Drive(cat, {[](PetSprite& pet) { Walks(pet).LocomoteToPoint2(700, 450); },
                [](PetSprite& pet) { pet.BounceToRotation1(pet.GetSpriteRotation1(&pet)); },
                [](PetSprite& pet) { pet.BounceToRotation1(100); }});
    EXPECT_LT(RunUntil([&] { return Reported(" 10 3") || Reported(" 7 4") || Reported(" 11 4"); }, 600), 600)
        << TraceText();
    EXPECT_TRUE(Reported(" 6 3")) << TraceText();
    EXPECT_TRUE(Reported(" 10 3")) << TraceText();
    EXPECT_EQ(cat.GetSpriteRotation1(&cat), 100);
}

// The trip plays its stumble, raises the trip cue once, and goes back to the walk.
TEST_F(WalkCasesTest, ATripStumblesOnceAndWalksOn)
{
    WalkDog& dog = Dog(XPoint(200, 450));
    VrelSprite& toy = MakeToy(504, XPoint(900, 450));
    Drive(dog, {[&toy](PetSprite& pet) { Walks(pet).LocomoteToSprite1(&toy); }});
    RunUntil([&] { return dog.GetCurrentState() == eStatePerformLocomote; }, 50);
    dog.NewState(eStateTripAndSkid);
    int cues = 0;
    const int frames = RunUntil([&] {
        cues += dog.IsCued(12);
        return dog.GetCurrentState() == eStatePerformLocomote;
    }, 100);
    EXPECT_LT(frames, 100);
    EXPECT_EQ(cues, 1);
}

TEST_F(WalkCasesTest, TheArrivalTestTakesTheRotationRangeAndRefusesNoTarget)
{
    WalkDog& dog = Dog(XPoint(300, 450));
    VrelSprite& toy = MakeToy(505, XPoint(330, 450));
    dog.Perception().locomotionTarget = &toy;
    EXPECT_FALSE(dog.IsLocomotionTargetReached(nullptr));
    EXPECT_FALSE(dog.IsLocomotionTargetReached(Get_EmptySprite()));
    struct Case {
        int low, high, rotation;
        bool reached;
    };
    const Case cases[] = {
        {-128, 128, -128, true}, {-128, 128, 0, true},   {-128, 128, 127, true},
        {-10, 10, 0, true},      {-10, 10, 11, false},   {-10, 10, -11, false},
        // A low above the high wraps through the back.
        {100, -100, 120, true},  {100, -100, -120, true}, {100, -100, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high) + " at " + std::to_string(c.rotation));
        Face(dog, c.rotation);
        ASSERT_EQ(dog.GetFacing(), c.rotation);
        PetPerception::Locomotion& l = dog.Perception().locomotion;
        l.angles[0] = c.low;
        l.angles[1] = c.high;
        l.angles[2] = 128;
        EXPECT_EQ(dog.IsLocomotionTargetReached(&toy), c.reached);
    }
    // Out of reach, whatever the rotation.
    dog.Perception().locomotion.angles[0] = -128;
    dog.Perception().locomotion.angles[1] = 128;
    toy.SetDrawRect(XRect(892, 434, 908, 450));
    EXPECT_FALSE(dog.IsLocomotionTargetReached(&toy));
}

TEST_F(WalkCasesTest, CatchActionsTakeTheirFrameCountsAndLayeredGaitsStartAndStop)
{
    WalkDog& dog = Dog(XPoint(300, 450));
    const std::pair<int, int> frames[] = {{49, 15}, {51, 9}, {60, 9}, {59, 7}, {61, 8}, {0, 10}, {50, 10}};
    for (auto [action, count] : frames) EXPECT_EQ(dog.GetNumFramesInJumpOrSkid(UAction(action)), count) << action;

    dog.ResetAllLayeredActions();
    dog.StopLocomotionLayering();
    EXPECT_EQ(dog.GetLayeredFramesRemaining(1), 0) << "no gait recorded: nothing stops";
    dog.StartLocomotionLayering(UAction(106));
    EXPECT_EQ(dog.Perception().locomotionLayering, 106);
    dog.ResetAllLayeredActions();
    dog.StopLocomotionLayering();
    EXPECT_GT(dog.GetLayeredFramesRemaining(1), 0) << "the trot's stop plays on layer 1";
    EXPECT_EQ(dog.Perception().locomotionLayering, 0);
}

TEST_F(WalkCasesTest, ASpinTurnsByItsAngleWithTheMatchingTurnAction)
{
    WalkDog& dog = Dog(XPoint(300, 450));
    const std::pair<int, int> spins[] = {{64, 37}, {65, 38}, {-64, 39}, {0, 39}, {-65, 40}, {20, 37}, {-21, 39}};
    for (auto [angle, action] : spins) {
        SCOPED_TRACE(angle);
        dog.ResetStack(eResetHard, 5);
        dog.mStateVariables[1] = 0;
        dog.mStateVariables[2] = angle;
        dog.NewState(eStateSpinOnAFoot);
        Get_ShlGlobals()->mFrameCount = ++frame;
        dog.ScriptSprite::PopScript();
        EXPECT_EQ(dog.GetCurrentAction(), dog.MapFromUAction(action));
    }
}

// A toy that drives along the floor by itself, a fixed distance each frame (to the left when below 0).
class DrivingToy : public VrelSprite {
public:
    double GetSpeed() override { return std::abs(drive); }
    void RunAlways() override
    {
        XRect r = GetDrawRect();
        r.Offset(XPoint(drive, 0));
        SetDrawRect(r);
        VrelSprite::RunAlways();
    }
    int drive = 0;
};

// The chase a ride starts with: once a toy driving towards the pet is within reach of where it will be, the walk
// writes the catch that the ride waits for, and that point becomes the walk's target point. A slow toy is walked
// to where it is: nothing is written.
TEST_F(WalkCasesTest, AChasedToyDrivingByIsMetWhereItWillBeAndTheCatchIsWritten)
{
    for (const int drive : {-8, -4}) {
        SCOPED_TRACE(drive);
        WalkDog& dog = Dog(XPoint(300, 450), -64);
        auto& car = MakeSprite<DrivingToy>("Car", int16_t(530 - drive), XRect(872, 420, 928, 450));
        car.SetAdjValue(eAdjToyz, 1);
        car.SetPhysical(false);
        area->AddVrel(car, -1);
        toys.push_back(&car);
        car.drive = drive;
        Drive(dog, {[&car](PetSprite& pet) {
            Walks(pet, 3).LocomoteToSprite1(&car);
            pet.Perception().locomotion.marker = -1;
        }});
        const int frames = RunUntil([&] { return dog.Perception().locomotion.marker != -1; }, 60);
        if (-drive < 5) {
            EXPECT_EQ(frames, 60) << "a slow toy is walked to, not caught";
            EXPECT_EQ(dog.Perception().locomotion.marker, -1);
        } else {
            ASSERT_LT(frames, 60) << TraceText();
            EXPECT_EQ(dog.Perception().locomotion.marker, 83) << "the jump on";
            // Ten frames of the car's drive ahead of it, on its line along the floor (the middle of its rectangle).
            const XPoint expected = dog.GetLocomoteDestination();
            const XRect r = car.GetDrawRect();
            EXPECT_EQ(expected.y, (r.top + r.bottom) / 2);
            EXPECT_LT(expected.x, r.GetCenter().x + 5 * drive);
            EXPECT_GT(expected.x, r.GetCenter().x + 12 * drive);
            EXPECT_LT(std::abs(expected.x - dog.GetSpriteLocation1(nullptr).x), 2 * dog.GetInternals().edgeMarginX);
        }
        dog.GetGoalManager()->DeleteAllGoalsBeyondIndex(-1, true);
        Destroy(car);
        scenariotest::RemovePet(dog);
        pets.clear();
        KoviInfo::s_AdoptedPetLoadInfo.Free();
        KoviInfo::s_AdoptedPetKoviInfo.Free();
    }
}

// Spins start only for a target more than 20 steps off the pet's facing.
TEST_F(WalkCasesTest, ATargetTwentyStepsOffIsWalkedToAndTwentyOneStepsOffIsSpunTo)
{
    for (auto [off, spins] : {std::pair{20, false}, std::pair{21, true}}) {
        SCOPED_TRACE(off);
        WalkDog& dog = Dog(XPoint(400, 450), -64);
        // A point 200 pixels off, `off` steps round from where the pet faces.
        const double turn = (off) * 2 * std::numbers::pi / 256;
        const XPoint here = dog.GetSpriteLocation1(nullptr);
        const XPoint at(here.x + int(std::lround(200 * std::cos(turn))),
                        here.y + int(std::lround(200 * std::sin(turn))));
        // The toy's rectangle is centred on the point.
        VrelSprite& toy = MakeToy(int16_t(510 + off), XPoint(at.x, at.y + 8));
        ASSERT_EQ(std::abs(dog.WalkFacingOff(at)), off);
        Drive(dog, {[&toy](PetSprite& pet) {
            Walks(pet).LocomoteToSprite1(&toy);
            pet.Perception().locomotion.distance = 0;
        }});
        RunUntil([&] { return dog.GetCurrentState() == eStatePerformLocomote && dog.mWalk.stepsPushed > 0; }, 30);
        EXPECT_EQ(std::find(dog.states.begin(), dog.states.end(), eStateSpinOnAFoot) != dog.states.end(), spins)
            << dog.WalkFacingOff(at);
        dog.GetGoalManager()->DeleteAllGoalsBeyondIndex(-1, true);
        Destroy(toy);
    }
}

} // namespace
} // namespace walktest

namespace walktest {
namespace {

class SideStatesTest : public WalkCasesTest {};

TEST_F(SideStatesTest, ACommandedActionPlaysToItsEndAndSucceeds)
{
    WalkDog& dog = Dog(XPoint(300, 450));
    VrelSprite& toy = MakeToy(530, XPoint(500, 450));
    Drive(dog, {[&toy](PetSprite& pet) { pet.PlayDogSleepWalkAction4(305, true, &toy, nullptr); }});
    EXPECT_EQ(dog.GetCurrentState(), eStateSleepWalk);
    EXPECT_LT(RunUntil([&] { return Reported(" 2 3"); }, 100), 100) << TraceText();
}

// A crawl, a wait and a walk whose target is gone or never a pet end with the step failed; a crawl that cannot
// get there fails after its time rather than crawling for ever.
TEST_F(SideStatesTest, SideStatesWithoutATargetOrOutOfTimeFailTheirStep)
{
    WalkDog& dog = Dog(XPoint(300, 450));
    VrelSprite& toy = MakeToy(531, XPoint(500, 450));
    Drive(dog, {[&toy](PetSprite& pet) { pet.CrawlToSprite1(&toy); }});
    EXPECT_EQ(dog.GetCurrentState(), eStateNewbornCrawl);
    Frame();
    EXPECT_TRUE(Reported(" 3 4")) << "a toy is no pet to crawl to";

    trace.clear();
    dog.SetDrawPoint(XPoint(20, 450));
    // A goal of its own (a naughty whim, say) would interrupt the crawl, which starts its time again on resuming.
    dog.quiet = true;
    WalkDog& mother = Dog(XPoint(1000, 450));
    Drive(dog, {[&mother](PetSprite& pet) { pet.CrawlToSprite1(&mother); }});
    const int frames = RunUntil([&] { return Reported(" 3 4"); }, 700);
    EXPECT_GT(frames, 590);
    EXPECT_LT(frames, 700) << "the crawl gave up";

    trace.clear();
    area->horizon = 300;
    VrelSprite& high = MakeToy(532, XPoint(600, 200));
    Drive(dog, {[&high](PetSprite& pet) { Walks(pet).LocomoteToSprite1(&high); }});
    ASSERT_LT(RunUntil([&] { return dog.GetCurrentState() == eStateWaitBelowHorizon; }, 400), 400);
    Destroy(high);
    Frame();
    EXPECT_TRUE(Reported(" 3 4"));
}

TEST_F(SideStatesTest, ANewbornBesideItsMotherArrivesAtTheEndOfItsNextAction)
{
    WalkDog& mother = Dog(XPoint(400, 450));
    WalkDog& baby = Dog(XPoint(100, 450));
    (*baby.GetBiorhythms())[eBioAge].SetVal(0);
    // The mother stays where she is: once in, her own goals would take her off (to mark her ground, say).
    Frame();
    mother.GetGoalManager()->SetGoalProcessing(false);
    XPoint goal = mother.GetBallPoint(mother.MapFromUBall(UBall(16)));
    goal.y += 10;
    // Standing on the goal point: only the facing is left to settle.
    const XPoint here = baby.GetSpriteLocation1(nullptr);
    baby.SetDrawPoint(XPoint(baby.GetDrawPoint().x + goal.x - here.x, baby.GetDrawPoint().y + goal.y - here.y));
    Drive(baby, {[&mother](PetSprite& pet) { pet.CrawlToSprite1(&mother); }});
    EXPECT_LT(RunUntil([&] { return Reported(" 2 3"); }, 300), 300) << TraceText();
}

// The facing (in the pet's terms: -64 right, 0 towards the user, 64 left, 128 away) that looks from `from` to `to`.
int FacingTowards(XPoint from, XPoint to)
{
    const double turn = std::atan2(double(to.y) - from.y, double(to.x) - from.x) * 128 / std::numbers::pi;
    return NormalizeAngleFunc(int(std::lround(turn)) - 64);
}

// A mother lying on her left or right side, turned either way: the newborn that crawls to her middle ends facing
// between her two paws, inside the short way round from the facing towards the one to the facing towards the other.
TEST_F(SideStatesTest, ANewbornAtTheMiddleOfItsMotherLyingOnHerSideEndsFacingHer)
{
    struct Case {
        int lieDown, facing;
        XPoint at;
    } const cases[] = {{437, -64, {250, 350}}, {437, 64, {750, 350}}, {438, -64, {250, 650}}, {438, 64, {750, 650}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "UAction " << c.lieDown << " facing " << c.facing);
        trace.clear();
        WalkDog& mother = Dog(c.at, c.facing);
        mother.quiet = true;
        mother.GetGoalManager()->SetGoalProcessing(false);
        mother.ResetStack(eResetHard, 5);
        mother.PushUAction(c.lieDown);
        for (int i = 0; i < 60 && !(mother.PopScript() & kStepStackRanOut); ++i) {
        }
        mother.PushUAction(c.lieDown == 437 ? 435 : 436);
        mother.PopScript();
        XPoint goal = mother.GetBallPoint(mother.MapFromUBall(UBall(16)));
        goal.y += 10;
        const int toFront = FacingTowards(goal, mother.GetBallPoint(mother.MapFromUBall(UBall(6))));
        const int toHind = FacingTowards(goal, mother.GetBallPoint(mother.MapFromUBall(UBall(8))));
        const int across = MinDiffAngle(toFront, toHind);
        const int low = across >= 0 ? toFront : toHind;
        // Turned away from the middle of that arc, on the goal point.
        WalkDog& baby = Dog(XPoint(c.at.x, c.at.y + 150), NormalizeAngleFunc(low + std::abs(across) / 2 + 128));
        (*baby.GetBiorhythms())[eBioAge].SetVal(0);
        const XPoint here = baby.GetSpriteLocation1(nullptr);
        baby.SetDrawPoint(XPoint(baby.GetDrawPoint().x + goal.x - here.x, baby.GetDrawPoint().y + goal.y - here.y));
        Drive(baby, {[&mother](PetSprite& pet) { pet.CrawlToSprite1(&mother); }});
        // The turn goes slowly, by small steps, but ends within the crawl's time.
        const std::string id = " " + std::to_string(baby.GetSessionID()) + " plan ";
        auto reported = [&](const char* status) {
            return std::any_of(trace.begin(), trace.end(), [&](const std::string& line) {
                return line.find(id) != std::string::npos && line.find(std::string(status) + " # TestWalkPlan") != std::string::npos;
            });
        };
        RunUntil([&] { return reported(" 2 3") || reported(" 3 4"); }, 900);
        EXPECT_TRUE(reported(" 2 3")) << TraceText();
        const int facing = NormalizeAngleFunc(baby.GetFacing());
        EXPECT_LE((facing - low) & 255, std::abs(across))
            << "facing " << facing << ", her paws at " << toFront << " and " << toHind;
        mother.ResetStack(eResetHard, 5);
    }
}

} // namespace
} // namespace walktest
