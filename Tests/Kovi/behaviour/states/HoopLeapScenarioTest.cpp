// Our dog and cat with their real scripts leap at a hoop: the leap carries the body across the hoop in the air and
// lands as far beyond it as the pet stood before it, at the height it leapt from. Played in place, the leap went up
// and down beside the hoop and only the walk afterwards went past it.
#include "WalkTestSupport.h"
#include "Kovi/pet/UActionTables.h"

#include <cstdlib>
#include <vector>

namespace walktest {
namespace {

class HoopLeapScenarioTest : public WalkTest {};

TEST_F(HoopLeapScenarioTest, TheLeapCarriesThePetAcrossTheHoopToTheFarSide)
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
    const XPoint centre(500, 400);
    // The crouch and the stand after the landing may shift the body a little.
    constexpr int kSettle = 10;
    int16_t id = 4000;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        VrelSprite& hoop = MakeSprite("Hoop", id++, XRect(centre.x - 30, centre.y - 35, centre.x + 30, centre.y + 35));
        area->AddVrel(hoop, -1);
        toys.push_back(&hoop);
        const XPoint start(centre.x + r.side * 80, centre.y);
        PetSprite& pet = r.dog ? static_cast<PetSprite&>(MakeGrownDog(start, r.side < 0 ? 64 : -64))
                               : static_cast<PetSprite&>(MakeCat(start));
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
        std::vector<XPoint> path;
        const int frames = RunUntil(
            [&] {
                path.push_back(pet.GetSpriteLocation1(nullptr));
                return landed;
            },
            100);
        ASSERT_TRUE(landed) << "after " << frames << " frames";
        // Across the hoop, as far beyond it as it stood before it, and at the height it leapt from.
        EXPECT_NEAR(landing.x, 2 * centre.x - from.x, kSettle);
        EXPECT_NEAR(landing.y, from.y, kSettle);
        EXPECT_LT((landing.x - centre.x) * r.side, 0) << "lands on the far side";
        // The body crosses the hoop's middle in the air.
        bool crossed = false;
        for (size_t i = 1; i < path.size() && !crossed; ++i) {
            const bool before = (path[i - 1].x - centre.x) * r.side >= 0, after = (path[i].x - centre.x) * r.side <= 0;
            if (!before || !after) continue;
            crossed = true;
            EXPECT_LT(path[i - 1].y, from.y) << "frame " << i - 1;
            EXPECT_LT(path[i].y, from.y) << "frame " << i;
        }
        EXPECT_TRUE(crossed) << "the body never crossed the hoop's middle";
        area->RemVrel(hoop);
        toys.pop_back();
    }
}

} // namespace
} // namespace walktest
