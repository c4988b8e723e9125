// Our cat's and dog's pet-door actions raise the cues the door states wait for: the peek lets go of the flap,
// and every way of stepping in says when the pet is through the frame.
#include "Kovi/pet/PetActionSupport.h"

namespace pettest {
namespace {

class DoorActionCuesTest : public PetFixture {};

TEST_F(DoorActionCuesTest, ThePeekLetsGoOfTheFlapAndSteppingInSaysWhenThePetIsThrough)
{
    struct Row {
        int action;
        int cue;
    };
    const Row rows[] = {{393, 3}, {394, 0}, {395, 0}, {396, 0}, {397, 0}};
    for (int kind : {0, 1})
        for (const Row& row : rows) {
            TestPet& pet = MakePet(kind);
            pet.PushUAction(row.action);
            bool cued = false;
            for (int step = 0; step < 100 && !cued; ++step) {
                const int result = pet.ScriptSprite::PopScript();
                cued = pet.IsCued(row.cue);
                if (result & kStepStackRanOut) break;
            }
            EXPECT_TRUE(cued) << SpeciesName(kind) << " action " << row.action << " cue " << row.cue;
        }
}

} // namespace
} // namespace pettest
