// A species-neutral action, position or ball becomes the cat's or the dog's own on our loaded scripts.
#include "PetActionSupport.h"

namespace pettest {
namespace {

using ActionLayerPush = TestPet::Push;
using ActionLayerTest = PetFixture;

// Neither kind has a mapping for these numbers, so a plain push falls back to one fixed action per
// species: 330 for the cat and 273 for the dog. A negative number and ones past the table take the
// same way out, for example 605 on the dog plays 273.
TEST_F(ActionLayerTest, AnUnmappedActionIsTracedAndTheSpeciesStandInPlays)
{
    struct Case {
        int kind;
        int u;
        long plays;
    } const cases[] = {{0, 0, 330}, {1, 0, 273}, {0, 108, 330}, {0, -5, 330}, {1, 900, 273}, {0, 727, 330},
                       {1, 605, 273}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " UAction " << c.u);
        TestPet& pet = MakePet(c.kind);
        // Cleared once the pet is built, so that what the trace holds afterwards comes from the
        // push alone.
        traced.clear();
        pet.PushUAction(c.u);
        EXPECT_EQ(pet.pushes, std::vector<ActionLayerPush>({{c.plays, 0, -1}}));
        EXPECT_FALSE(traced.empty());
    }
    TestPet& cat = MakePet(0);
    traced.clear();
    cat.PushUAction(0);
    EXPECT_TRUE(Traced("Un-mapped action couldn't be layered for"));
}

// The expected actions are read from the species tables themselves, so this checks the lookup and
// not the numbers; the two gait lines below pin real values. The pets are reused through the loop
// and their pushes pile up, hence back().
TEST_F(ActionLayerTest, MappedActionsPlayTheSpeciesOwn)
{
    TestPet& cat = MakePet(0);
    TestPet& dog = MakePet(1);
    for (int u : {1, 68, 103, 106, 12, 19}) {
        cat.PushUAction(u);
        dog.PushUAction(u);
        EXPECT_EQ(cat.pushes.back().action, kCatUActionTable[u]) << u;
        EXPECT_EQ(dog.pushes.back().action, kDogUActionTable[u]) << u;
    }
    EXPECT_EQ(cat.MapFromUAction(eUActionGaitWalk), 416);
    EXPECT_EQ(dog.MapFromUAction(eUActionGaitRun), 294);
}

TEST_F(ActionLayerTest, ALayeredActionWithoutAMappingIsTracedAndSkipped)
{
    TestPet& cat = MakePet(0);
    traced.clear();
    cat.PushLayeredUAction(109, 1, 1);
    EXPECT_TRUE(cat.pushes.empty());
    EXPECT_TRUE(Traced("Un-mapped action couldn't be layered for"));
    cat.PushLayeredUAction(-1, 1, 1);
    cat.PushLayeredUAction(100000, 1, 1);
    EXPECT_TRUE(cat.pushes.empty());

    TestPet& dog = MakePet(1);
    dog.PushLayeredUAction(109, 1, 1);
    EXPECT_EQ(dog.pushes, std::vector<ActionLayerPush>({{294, 1, 1}}));
    EXPECT_GT(dog.GetLayeredFramesRemaining(1), 0);
}

// Valid actions run from 0 to count - 1. The last one still plays itself, while count, larger
// numbers and -1 give the idle: 210 for the cat, 305 for the dog.
TEST_F(ActionLayerTest, ASpeciesActionOutsideTheLoadedScriptsPlaysTheSpeciesIdle)
{
    TestPet& cat = MakePet(0);
    const int count = cat.GetTables().GetTableSize();
    ASSERT_GT(count, 1682);
    struct Case {
        int action;
        long plays;
    } const catCases[] = {{5, 5}, {count - 1, count - 1}, {count, 210}, {99999, 210}, {100000, 210}, {-1, 210}};
    for (const Case& c : catCases) {
        cat.pushes.clear();
        cat.PushCatAction(c.action);
        // Transitions to the action's start position may follow it onto the stack.
        ASSERT_FALSE(cat.pushes.empty()) << c.action;
        EXPECT_EQ(cat.pushes.front(), (ActionLayerPush{c.plays, 0, -1})) << c.action;
    }
    TestPet& dog = MakePet(1);
    dog.PushDogAction(100000);
    dog.PushDogAction(dog.GetTables().GetTableSize());
    EXPECT_EQ(dog.pushes, std::vector<ActionLayerPush>({{305, 0, -1}, {305, 0, -1}}));
}

TEST_F(ActionLayerTest, APushMeantForTheOtherSpeciesIsIgnored)
{
    TestPet& cat = MakePet(0);
    TestPet& dog = MakePet(1);
    TestPet& other = MakePet(2);
    cat.PushDogAction(12);
    cat.PushDogLayeredAction(12, 1, 0);
    dog.PushCatAction(12);
    dog.PushCatLayeredAction(12, 1, 0);
    // Any kind but 0 is a dog to the tables, yet neither species' own pushes play for it.
    other.PushCatAction(12);
    other.PushDogAction(12);
    EXPECT_TRUE(cat.pushes.empty());
    EXPECT_TRUE(dog.pushes.empty());
    EXPECT_TRUE(other.pushes.empty());
    // The matching species' layered push goes through with its three arguments recorded as given.
    cat.PushCatLayeredAction(1740, 1, 0);
    dog.PushDogLayeredAction(1697, 1, 2);
    EXPECT_EQ(cat.pushes, std::vector<ActionLayerPush>({{1740, 1, 0}}));
    EXPECT_EQ(dog.pushes, std::vector<ActionLayerPush>({{1697, 1, 2}}));
    EXPECT_EQ(other.MapFromUAction(1), 305);
}

TEST_F(ActionLayerTest, NeutralPositionsAndBallsMapPerSpeciesAndAnswerMinusOneOutsideTheirTables)
{
    TestPet& cat = MakePet(0);
    TestPet& dog = MakePet(1);
    EXPECT_EQ(cat.MapFromUNeutral(4), 67);
    EXPECT_EQ(dog.MapFromUNeutral(4), 25);
    EXPECT_EQ(cat.MapFromUNeutral(0), -1);
    EXPECT_EQ(dog.MapFromUNeutral(28), -1);
    EXPECT_EQ(cat.MapFromUNeutral(28), 166);
    EXPECT_EQ(cat.MapFromUBall(UBall(29)), 1000);
    EXPECT_EQ(dog.MapFromUBall(UBall(29)), 1000);
    EXPECT_EQ(cat.MapFromUBall(UBall(3)), 7);
    EXPECT_EQ(dog.MapFromUBall(UBall(3)), 51);
    // Number 0 on the cat and 28 on the dog answered -1 above, before this clear, so the four
    // lines counted below belong to the four lookups outside the tables, one line for each.
    traced.clear();
    EXPECT_EQ(cat.MapFromUNeutral(29), -1);
    EXPECT_EQ(dog.MapFromUNeutral(-1), -1);
    EXPECT_EQ(cat.MapFromUBall(UBall(31)), -1);
    EXPECT_EQ(dog.MapFromUBall(UBall(-1)), -1);
    EXPECT_EQ(traced.size(), 4u);
    // The lie-down test goes by the number and not by the pet's species: a cat answers true for
    // 25, and a dog answers false for its neighbours 24 and 26.
    for (int n : {8, 25, 89, 90}) EXPECT_TRUE(cat.IsThisADogLieDownNeutral(n)) << n;
    for (int n : {0, 24, 26, 91}) EXPECT_FALSE(dog.IsThisADogLieDownNeutral(n)) << n;
}

// Voice actions run from 620 to 726, so 619 and 727 are the first numbers outside on either side.
// Within that range both lookups must agree, and each miss leaves one trace line.
TEST_F(ActionLayerTest, VoiceActionsComeFromTheSpeciesVoiceTableAndAnswerMinusOneOutsideIt)
{
    TestPet& cat = MakePet(0);
    TestPet& dog = MakePet(1);
    EXPECT_EQ(cat.MapFromUAction(620), 1738);
    EXPECT_EQ(dog.MapFromUAction(651), 1702);
    EXPECT_EQ(cat.MapFromExtraUAction(726), cat.MapFromUAction(726));
    traced.clear();
    EXPECT_EQ(cat.MapFromUAction(727), -1);
    EXPECT_EQ(dog.MapFromExtraUAction(619), -1);
    EXPECT_EQ(dog.MapFromExtraUAction(5000), -1);
    EXPECT_EQ(traced.size(), 3u);
    // A breed without its voice table stays silent but plays on.
    TestPet& mute = MakePet(0);
    platform::ThePathResolver().SetRoots(std::filesystem::temp_directory_path() / "no-kovi-content-here",
                                         platform::ThePathResolver().UserRoot());
    EXPECT_EQ(mute.MapFromUAction(620), -1);
    mute.PushUAction(620);
    EXPECT_EQ(mute.pushes.back().action, 330);
}

} // namespace
} // namespace pettest
