// The states' chance draw says yes as often as its chance, over every chance a state uses.
#include "Kovi/behaviour/states/PercentDraw.h"

#include <gtest/gtest.h>

namespace {

TEST(PercentDrawTest, SaysYesAsOftenAsItsChance)
{
    platform::GlobalRandom().Seed(11);
    constexpr int kDraws = 200000;
    for (int chance : {0, 5, 20, 50, 75, 95, 100}) {
        int yes = 0;
        for (int i = 0; i < kDraws; ++i) yes += PercentDraw(chance);
        EXPECT_NEAR(100.0 * yes / kDraws, chance, 0.4) << "chance " << chance;
    }
}

} // namespace
