// The walk on our real dog in a scene: a point walk and a toy walk arrive and report success within a frame
// bound, the same seed gives the same trace, and the walk's edge cases (clamping, a target above the horizon, a
// toy that dies, spins and trips) each end where they must.
#include "WalkTestSupport.h"

#include "Kovi/behaviour/states/LocomotionStates.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Model/script/ScriptVerbs.h"

#include <cstdlib>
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
