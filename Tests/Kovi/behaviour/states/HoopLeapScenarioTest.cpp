// Our dog and cat with their real scripts leap at a hoop: the leap carries the body across the hoop in the air and
// lands as far beyond it as the pet stood before it, at the height it leapt from; and the body goes through the ring,
// not over its rim. Played in place, the leap went up and down beside the hoop and only the walk afterwards went past
// it; lined up by its middle with the hoop's, a pet stood in front of the hoop and leapt over the ring.
#include "WalkTestSupport.h"
#include "Kovi/behaviour/engine/BehaviorTypes.h"
#include "Kovi/pet/UActionTables.h"

#include <cstdlib>
#include <vector>

namespace walktest {
namespace {

// Our hoops (the course's and the garden's) are drawn 94 x 124, standing on their bottom edge: the ring's middle is
// 54 px below the top and its inside reaches 42 px above and below that middle (a band 8 px wide around an oval
// 46 px high from the middle).
constexpr int kHoopWidth = 94, kHoopHeight = 124, kRingBelowTop = 54, kRingInside = 42;

class HoopLeapScenarioTest : public WalkTest {
protected:
    VrelSprite& MakeHoop(XPoint footMiddle)
    {
        VrelSprite& hoop = MakeSprite("Hoop", hoopId++,
                                      XRect(footMiddle.x - kHoopWidth / 2, footMiddle.y - kHoopHeight,
                                            footMiddle.x + kHoopWidth / 2, footMiddle.y));
        area->AddVrel(hoop, -1);
        toys.push_back(&hoop);
        return hoop;
    }
    void RemoveHoop(VrelSprite& hoop)
    {
        area->RemVrel(hoop);
        toys.pop_back();
    }
    // The trunk's highest and lowest pixel: the chest, belly and rump balls with their radii.
    static std::pair<int, int> Trunk(PetSprite& pet)
    {
        int top = 1 << 20, bottom = -(1 << 20);
        for (int u : {15, 16, 17}) {
            const int ball = pet.MapFromUBall(UBall(u));
            const int radius = pet.GetGlomz()->GetBallSize(pet.GetShownBallState(), ball) / 2;
            const int y = pet.GetBallPoint(ball).y;
            top = std::min(top, y - radius);
            bottom = std::max(bottom, y + radius);
        }
        return {top, bottom};
    }
    struct Sample {
        XPoint at;
        std::pair<int, int> trunk;
    };
    // Where the body was in the frames in which its middle crossed the hoop's middle (the frame before and after).
    static std::vector<Sample> Crossing(const std::vector<Sample>& path, int hoopX, int side)
    {
        for (size_t i = 1; i < path.size(); ++i)
            if ((path[i - 1].at.x - hoopX) * side >= 0 && (path[i].at.x - hoopX) * side <= 0)
                return {path[i - 1], path[i]};
        return {};
    }
    // The trunk's height where the body's middle passes the hoop's middle, taken on the straight line between the
    // frames before and after (a leap covers many pixels a frame), must lie inside the ring.
    void ExpectThroughTheRing(const std::vector<Sample>& crossing, VrelSprite& hoop)
    {
        ASSERT_EQ(crossing.size(), 2u);
        const int ring = hoop.GetDrawRect().top + kRingBelowTop;
        const Sample &a = crossing[0], &b = crossing[1];
        const double t = a.at.x == b.at.x ? 0.0 : double(hoop.GetDrawPoint().x - a.at.x) / (b.at.x - a.at.x);
        const double top = a.trunk.first + t * (b.trunk.first - a.trunk.first);
        const double bottom = a.trunk.second + t * (b.trunk.second - a.trunk.second);
        EXPECT_GT(top, ring - kRingInside) << "over the rim, between x " << a.at.x << " and " << b.at.x;
        EXPECT_LT(bottom, ring + kRingInside) << "under the rim, between x " << a.at.x << " and " << b.at.x;
    }
    int16_t hoopId = 4000;
};

TEST_F(HoopLeapScenarioTest, TheLeapCarriesThePetAcrossTheHoopAndItsBodyThroughTheRing)
{
    struct Row {
        const char* what;
        bool dog;
        int side; // where the pet stands: -1 left of the hoop, 1 right
    };
    const Row rows[] = {
        {"a dog left of the hoop", true, -1},
        {"a cat right of the hoop", false, 1},
    };
    const XPoint foot(500, 470);
    // The crouch and the stand after the landing may shift the body a little.
    constexpr int kSettle = 10;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        VrelSprite& hoop = MakeHoop(foot);
        PetSprite& pet = r.dog ? static_cast<PetSprite&>(MakeGrownDog(XPoint(0, 0), r.side < 0 ? -64 : 64))
                               : static_cast<PetSprite&>(MakeCat(XPoint(0, 0)));
        // Standing on the hoop's foot line, as the leap's plan lines it up, facing the hoop.
        const int feet = pet.GetDrawRect().bottom - pet.GetSpriteLocation1(nullptr).y;
        scenariotest::StandAt(pet, XPoint(foot.x + r.side * 80, foot.y - feet));
        XPoint from;
        bool landed = false;
        XPoint landing;
        Drive(pet, {[&](PetSprite& p) {
                        from = p.GetSpriteLocation1(nullptr);
                        p.PlayUAction4(eUActionLeapThroughHoop, false, &hoop, nullptr, true);
                    },
                    [&](PetSprite& p) {
                        landing = p.GetSpriteLocation1(nullptr);
                        landed = true;
                    }});
        std::vector<Sample> path;
        const int frames = RunUntil(
            [&] {
                path.push_back({pet.GetSpriteLocation1(nullptr), Trunk(pet)});
                return landed;
            },
            100);
        ASSERT_TRUE(landed) << "after " << frames << " frames";
        // Across the hoop, as far beyond it as it stood before it, and at the height it leapt from.
        EXPECT_NEAR(landing.x, 2 * foot.x - from.x, kSettle);
        EXPECT_NEAR(landing.y, from.y, kSettle);
        EXPECT_LT((landing.x - foot.x) * r.side, 0) << "lands on the far side";
        // The body crosses the hoop's middle in the air, inside the ring.
        const std::vector<Sample> crossing = Crossing(path, foot.x, r.side);
        ASSERT_EQ(crossing.size(), 2u) << "the body never crossed the hoop's middle";
        for (const Sample& s : crossing) EXPECT_LT(s.at.y, from.y) << "in the air";
        ExpectThroughTheRing(crossing, hoop);
        RemoveHoop(hoop);
    }
}

// The whole plan, from where the pet happens to stand: it walks to the run-up beside the hoop, faces it and leaps
// through the ring. The walk ends near its point, not on it: a pet that arrived a little below or above the hoop's
// foot line still leaps through the ring.
TEST_F(HoopLeapScenarioTest, ThePlanLinesThePetUpSoThatItLeapsThroughTheRing)
{
    struct Row {
        const char* what;
        bool dog;
        XPoint start;
    };
    const XPoint foot(520, 420);
    const Row rows[] = {
        {"a dog below and left of the hoop", true, XPoint(250, 560)},
        {"a cat above and right of the hoop", false, XPoint(760, 330)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        VrelSprite& hoop = MakeHoop(foot);
        WalkDog* dog = r.dog ? &MakeGrownDog(r.start, 0) : nullptr;
        WalkCat* cat = r.dog ? nullptr : &MakeCat(r.start);
        PetSprite& pet = dog ? static_cast<PetSprite&>(*dog) : static_cast<PetSprite&>(*cat);
        if (dog) dog->quiet = true;
        if (cat) cat->quiet = true;
        pet.GetGoalManager()->AddGoal(GoalToken(eGoalJumpThroughHoop, 90, &hoop, nullptr, -1, -1, -1));
        const int side = r.start.x < foot.x ? -1 : 1;
        // The leap's frames: from its first frame until the plan walks on.
        std::vector<Sample> leap;
        const int frames = RunUntil(
            [&] {
                const bool leaping =
                    pet.Perception().action == eUActionLeapThroughHoop && pet.GetCurrentState() != eStateLocomote &&
                    pet.GetCurrentState() != eStatePerformLocomote;
                if (leaping) leap.push_back({pet.GetSpriteLocation1(nullptr), Trunk(pet)});
                return !leaping && !leap.empty();
            },
            1200);
        ASSERT_FALSE(leap.empty()) << "no leap in " << frames << " frames\n" << TraceText();
        const std::vector<Sample> crossing = Crossing(leap, foot.x, side);
        ASSERT_EQ(crossing.size(), 2u) << "the body never crossed the hoop's middle in the leap";
        ExpectThroughTheRing(crossing, hoop);
        RemoveHoop(hoop);
    }
}

} // namespace
} // namespace walktest
