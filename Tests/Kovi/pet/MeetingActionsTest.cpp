// What two pets play when they meet, in our cat's and dog's scripts: the contacted pet's looks, the greetings of
// the user and of a new kind of pet, and both halves of every pair, which last equally long so that the two pets
// end their exchange together; the balls a meeting docks by exist.
#include "PetActionSupport.h"

namespace pettest {
namespace {

using MeetingActionsTest = PetFixture;

// Frames the action's first script plays before the stack runs out.
int FramesOf(TestPet& pet, int action)
{
    pet.ResetStack(eResetHard, 5);
    pet.PopScript();
    pet.PushStoredAction(action, 0, false);
    int frames = 0;
    while (!(pet.PopScript() & kStepStackRanOut) && frames < 500) ++frames;
    return frames;
}

TEST_F(MeetingActionsTest, BothHalvesOfEachMeetingPairLastEquallyLongAndTheMeetingsActionsExist)
{
    const int pairs[][2] = {{307, 308}, {311, 312}, {313, 314}, {315, 316}, {317, 318},
                            {321, 322}, {323, 324}, {339, 340}, {349, 350}};
    for (int kind : {0, 1}) {
        TestPet& pet = MakePet(kind);
        for (const auto& pair : pairs) {
            SCOPED_TRACE(testing::Message() << SpeciesName(kind) << " pair " << pair[0] << "/" << pair[1]);
            const int first = pet.MapFromUAction(pair[0]), second = pet.MapFromUAction(pair[1]);
            ASSERT_NE(pet.GetTables().GetAction(first), nullptr);
            ASSERT_NE(pet.GetTables().GetAction(second), nullptr);
            const int frames = FramesOf(pet, first);
            EXPECT_LT(frames, 500);
            EXPECT_EQ(FramesOf(pet, second), frames);
        }
        for (int u : {1, 266, 468, 398, 399, 502, 505}) {
            SCOPED_TRACE(testing::Message() << SpeciesName(kind) << " UAction " << u);
            const ActionRecord* record = pet.GetTables().GetAction(pet.MapFromUAction(u));
            ASSERT_NE(record, nullptr);
            EXPECT_LT(FramesOf(pet, pet.MapFromUAction(u)), 500);
        }
        for (int ball : {10, 16, 29}) EXPECT_GE(pet.MapFromUBall(UBall(ball)), 0) << SpeciesName(kind) << " ball " << ball;
    }
}

} // namespace
} // namespace pettest
