// A dog walks to a bowl or a toy left lying at the room's edge (a dog carried its bowl there and dropped it): the
// walk ends within its reach of the toy, or of the nearest point where a dog stands wholly in the room. Walking
// right up to a toy at the front edge would leave the dog half out of the room, where its walk never ends: it
// went on walking at the bowl for minutes and never ate again.
#include "WalkTestSupport.h"

#include "Kovi/pet/KoviInternals.h"

#include <algorithm>
#include <string>

namespace walktest {
namespace {

using WalkToTheEdgeTest = WalkTest;

TEST_F(WalkToTheEdgeTest, TheWalkToAToyLyingAtTheEdgeEndsWithTheDogInTheRoomAndWithinReach)
{
    area->horizon = 300;
    const XRect play = Get_ShlGlobals()->mShlRect;
    const int middleX = (play.left + play.right) / 2;
    struct Place {
        const char* name;
        XPoint toy; // the toy's draw point: its bottom middle
        XPoint start;
    };
    const Place places[] = {
        {"front edge", {middleX, play.bottom - 1}, {middleX - 200, play.bottom - 150}},
        {"front left corner", {play.left + 9, play.bottom - 1}, {play.left + 250, play.bottom - 150}},
        {"front right corner", {play.right - 10, play.bottom - 1}, {play.right - 250, play.bottom - 150}},
        {"left edge", {play.left + 9, play.bottom - 120}, {play.left + 250, play.bottom - 150}},
        {"right edge", {play.right - 10, play.bottom - 120}, {play.right - 250, play.bottom - 150}},
        {"open floor", {middleX + 150, play.bottom - 150}, {middleX - 150, play.bottom - 150}},
    };
    constexpr int kReach = 64;
    int16_t toyID = 600;
    for (const Place& place : places) {
        for (const int facing : {64, -64}) {
            SCOPED_TRACE(std::string(place.name) + (facing > 0 ? ", facing left" : ", facing right"));
            platform::GlobalRandom().Seed(5);
            trace.clear();
            WalkDog& dog = MakeGrownDog(place.start, facing);
            VrelSprite& toy = MakeToy(toyID++, place.toy);
            bool arrived = false;
            Drive(dog, {[&toy](PetSprite& p) {
                            p.ResetLocomoteVariables0();
                            p.Perception().locomotion.mode = 1;
                            p.Perception().locomotion.distance = kReach;
                            p.LocomoteToSprite1(&toy);
                        },
                        [&arrived](PetSprite&) { arrived = true; }});
            const int took = RunUntil([&] { return arrived; }, 600);
            EXPECT_LT(took, 600) << "the walk never ended\n" << TraceText();

            const XRect body = dog.GetDrawRect();
            EXPECT_TRUE(body.left >= play.left && body.right <= play.right && body.bottom <= play.bottom)
                << "the dog wholly in view: " << body.left << "," << body.top << " - " << body.right << ","
                << body.bottom;
            // Within reach of the toy, or of the nearest point to it no nearer the edge than half the dog's body.
            const int halfWidth = dog.GetInternals().edgeMarginX / 2, halfHeight = dog.GetInternals().edgeMarginY / 2;
            XPoint end = place.toy;
            end.x = std::clamp(end.x, play.left + halfWidth, play.right - halfWidth - 1);
            end.y = std::clamp(end.y, play.top + halfHeight, play.bottom - halfHeight - 1);
            const XPoint at = dog.GetDrawPoint();
            const int gap = CharacterSprite::GetRoundedDistance(at, end) - body.Width() / 2;
            EXPECT_LE(gap, kReach) << "ended at " << at.x << "," << at.y << " for " << end.x << "," << end.y;

            dog.GetGoalManager()->DeleteAllGoalsBeyondIndex(-1, true);
            area->RemVrel(toy);
            toys.clear();
            scenariotest::RemovePet(dog);
            pets.clear();
            KoviInfo::s_AdoptedPetLoadInfo.Free();
            KoviInfo::s_AdoptedPetKoviInfo.Free();
        }
    }
}

} // namespace
} // namespace walktest
