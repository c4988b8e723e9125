// The game's chance draw says yes as often as its chance, over every chance the behaviour uses.
#include "Platform/Random.h"

#include <gtest/gtest.h>

namespace {

TEST(GameChanceTest, SaysYesAsOftenAsItsChance)
{
    platform::GlobalRandom().Seed(11);
    constexpr int kDraws = 200000;
    for (int chance : {0, 5, 20, 50, 75, 95, 100}) {
        int yes = 0;
        for (int i = 0; i < kDraws; ++i) yes += platform::GameChance(chance);
        EXPECT_NEAR(100.0 * yes / kDraws, chance, 0.4) << "chance " << chance;
    }
}

} // namespace
