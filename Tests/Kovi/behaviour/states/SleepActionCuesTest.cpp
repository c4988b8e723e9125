// Our cat's and dog's sleeping actions snore: the script state gives a sleeping pet its energy back only on the
// breaths in of a snore, so a sleep without them leaves the pet as tired as it lay down.
#include "Kovi/pet/PetActionSupport.h"

namespace pettest {
namespace {

class SleepActionCuesTest : public PetFixture {};

TEST_F(SleepActionCuesTest, EverySleepStartsToSnoreBeforeItsFirstBreathInAndBreathesOut)
{
    constexpr int kSnoreActive = 13, kSnoreIn = 14, kSnoreOut = 15;
    // Asleep on the floor or on a bed, soundly or not, and the sleep the wake-up follows.
    const int sleeps[] = {443, 445, 446, 448, 449, 454};
    for (int kind : {0, 1})
        for (int action : sleeps)
            // Each play draws one of the action's scripts: enough plays to meet every one.
            for (int play = 0; play < 6; ++play) {
                TestPet& pet = MakePet(kind);
                pet.PushUAction(action);
                bool snoring = false, breathedIn = false, breathedOut = false, inBeforeSnoring = false;
                for (int step = 0; step < 200; ++step) {
                    const int result = pet.ScriptSprite::PopScript();
                    snoring |= pet.IsCued(kSnoreActive);
                    if (pet.IsCued(kSnoreIn)) {
                        inBeforeSnoring |= !snoring;
                        breathedIn = true;
                    }
                    breathedOut |= pet.IsCued(kSnoreOut);
                    if (result & kStepStackRanOut) break;
                }
                const std::string what = std::string(SpeciesName(kind)) + " action " + std::to_string(action);
                EXPECT_TRUE(snoring) << what;
                EXPECT_TRUE(breathedIn) << what;
                EXPECT_TRUE(breathedOut) << what;
                EXPECT_FALSE(inBeforeSnoring) << what;
            }
}

} // namespace
} // namespace pettest
