// A pet's voice: sounds by number become voice actions for its age and play on layer 0; a cat purrs.
#include "PetActionSupport.h"

namespace pettest {
namespace {

using PetVoicePush = TestPet::Push;
using PetVoiceTest = PetFixture;

// Ages at which each species certainly sounds grown up, and certainly young.
constexpr int kGrownAge[] = {31, 43};
// One young age serves both species, because the sound table below expects the same young actions
// from kind 0 and kind 1; only the grown age is looked up by kind.
constexpr int kYoungAge = 5;

TEST_F(PetVoiceTest, SoundsMapToTheVoiceActionOfTheirRangeForGrownAndYoungPets)
{
    // The rows sit mostly at the edges of ranges, inside which action minus sound stays constant.
    // For a grown pet, 2 to 32 add 618 (32 gives 650), 33 to 53 add 644 (33 gives 677), and 54 to
    // 57 add 665 (57 gives 722). A young pet has its own offsets, so 33 gives 698, but some
    // sounds, such as 5 and 11, are the same at both ages. Sounds 0, -1 and 58 lie outside and
    // give 0.
    struct Case {
        int sound, grown, young;
    } const cases[] = {{0, 0, 0},       {1, 618, 618},    {2, 620, 651},    {4, 622, 653},   {5, 623, 623},
                       {6, 624, 654},   {10, 628, 658},   {11, 629, 629},   {12, 630, 630},  {14, 632, 632},
                       {15, 633, 659},  {16, 634, 660},   {32, 650, 676},   {33, 677, 698},  {40, 684, 705},
                       {53, 697, 718},  {54, 719, 723},   {57, 722, 726},   {58, 0, 0},      {-1, 0, 0}};
    for (int kind : {0, 1}) {
        TestPet& grown = MakePet(kind);
        TestPet& young = MakePet(kind);
        grown.SetAge(kGrownAge[kind]);
        young.SetAge(kYoungAge);
        for (const Case& c : cases) {
            EXPECT_EQ(grown.MapPetSound(c.sound), c.grown) << SpeciesName(kind) << " sound " << c.sound;
            EXPECT_EQ(young.MapPetSound(c.sound), c.young) << SpeciesName(kind) << " sound " << c.sound;
        }
    }
}

// Whether a sound gets through depends on the new sound as well as on the layer: while 3 is
// playing, both 3 and 16 are dropped, but 17 resets layer 0 and then plays.
TEST_F(PetVoiceTest, AVoiceStillPlayingDropsASoundUnlessItInterrupts)
{
    TestPet& cat = MakePet(0);
    cat.SetAge(kGrownAge[0]);
    cat.MapAndPlayPetSound(3);
    ASSERT_EQ(cat.pushes, std::vector<PetVoicePush>({{cat.MapFromUAction(621), 1, 0}}));
    // The voice must still have frames left here, or the silence after the next two calls would
    // not show that a busy layer drops them.
    ASSERT_GT(cat.GetLayeredFramesRemaining(0), 0);
    cat.pushes.clear();
    cat.MapAndPlayPetSound(3);
    cat.MapAndPlayPetSound(16);
    EXPECT_TRUE(cat.pushes.empty());
    EXPECT_TRUE(cat.resets.empty());
    cat.MapAndPlayPetSound(17);
    EXPECT_EQ(cat.resets, std::vector<int>({0}));
    EXPECT_EQ(cat.pushes, std::vector<PetVoicePush>({{cat.MapFromUAction(635), 1, 0}}));
}

// Sound 58 is the first one past the last mapped sound, 57. The trace is emptied after the pet is
// made, so that only a message from the play call can satisfy the check.
TEST_F(PetVoiceTest, ASoundOutsideTheTableIsTracedAndNothingPlays)
{
    TestPet& dog = MakePet(1);
    traced.clear();
    dog.MapAndPlayPetSound(58);
    EXPECT_TRUE(dog.pushes.empty());
    EXPECT_TRUE(Traced("Un-mapped action couldn't be layered for"));
}

TEST_F(PetVoiceTest, EveryVoiceActionPlaysOnLayerZeroAndEnds)
{
    for (int kind : {0, 1}) {
        TestPet& pet = MakePet(kind);
        for (int u = 620; u <= 726; ++u) {
            const int action = pet.MapFromUAction(u);
            // These two range checks are ASSERTs so that an action outside the species' table ends
            // the test before it is pushed.
            ASSERT_GE(action, 0) << u;
            ASSERT_LT(action, pet.GetTables().GetTableSize()) << u;
            // Clearing the layer first keeps frames left over from the previous voice out of this
            // one's count.
            pet.ResetLayeredAction(0);
            pet.PushLayeredUAction(u, 1, 0);
            int frames = 0;
            // Each PopScript advances the pet by a step. The limit of 200 turns a voice that never
            // ends into a failed check instead of a hung test.
            while (pet.GetLayeredFramesRemaining(0) > 0 && frames < 200) {
                pet.PopScript();
                ++frames;
            }
            EXPECT_LT(frames, 200) << SpeciesName(kind) << " voice " << u;
        }
    }
}

// Only the change between silent and purring pushes an action: going from 0 to 2 pushes 1740, from
// 2 to 3 just stores the new level, and the first return to 0 pushes 1741. These are compared as
// the cat's own action numbers, without MapFromUAction.
TEST_F(PetVoiceTest, ACatPurrStartsAndEndsOnceAndADogNeverPurrs)
{
    TestPet& cat = MakePet(0);
    cat.SetPurring(2);
    cat.SetPurring(3);
    EXPECT_EQ(cat.pushes, std::vector<PetVoicePush>({{1740, 1, 0}}));
    EXPECT_EQ(cat.GetPurrLevel(), 3);
    cat.SetPurring(0);
    cat.SetPurring(0);
    EXPECT_EQ(cat.pushes, std::vector<PetVoicePush>({{1740, 1, 0}, {1741, 1, 0}}));
    EXPECT_EQ(cat.GetPurrLevel(), 0);

    TestPet& dog = MakePet(1);
    dog.SetPurring(2);
    dog.SetPurring(0);
    EXPECT_TRUE(dog.pushes.empty());
    EXPECT_EQ(dog.GetPurrLevel(), 0);
}

// The second call, made once nothing is carried, shows that the earlier silence came from the
// carrying and not from a pet with nothing to say.
TEST_F(PetVoiceTest, APetCarryingAnotherMakesNoVocalSound)
{
    TestPet& dog = MakePet(1);
    TestPet& puppy = MakePet(1);
    dog.SetPetIAmCarrying(&puppy);
    dog.MakeVocalSound(nullptr);
    EXPECT_TRUE(dog.pushes.empty());
    dog.SetPetIAmCarrying(nullptr);
    dog.MakeVocalSound(nullptr);
    ASSERT_EQ(dog.pushes.size(), 1u);
    EXPECT_EQ(dog.pushes[0].layer, 0);
}

TEST_F(PetVoiceTest, AVocalSoundFollowsThePetsFeelings)
{
    // (emotion, value, energy, species: the sounds it may choose from, the eyes it makes)
    struct Case {
        int emotion, value, energy, kind;
        std::vector<int> sounds;
        const char* eyes;
    } const cases[] = {
        {6, 80, 90, 1, {22, 46}, "sad"},       {6, 80, 90, 0, {22, 57}, "sad"},
        {0, 0, 5, 1, {3, 40, 42, 23}, "tired"}, {0, 0, 5, 0, {28, 27, 31, 23}, "tired"},
        {2, 90, 90, 1, {51, 46}, "sad"},       {8, 90, 90, 0, {25, 7, 54}, "mean"},
        {0, 0, 90, 1, {27, 28}, ""},           {1, 90, 90, 1, {27, 47}, "normal"},
        {4, 90, 90, 1, {25, 48}, "mean"},      {4, 90, 90, 0, {25, 7, 54}, "mean"},
    };
    for (const Case& c : cases) {
        // A row lists several permitted sounds, so it is tried six times. Each run makes a new
        // pet, because a voice still playing on layer 0 could drop the next one and break the
        // count of exactly one push.
        for (int run = 0; run < 6; ++run) {
            TestPet& pet = MakePet(c.kind);
            pet.SetAge(kGrownAge[c.kind]);
            pet.emotions[c.emotion] = c.value;
            (*pet.GetBiorhythms())[eBioEnergy].SetVal(c.energy);
            pet.MakeVocalSound(nullptr);
            ASSERT_EQ(pet.pushes.size(), 1u);
            bool known = false;
            // The expected sounds go through the same pet's mapping, so the age set above matters:
            // sound 40 stands for UAction 684 in a grown pet but 705 in a young one.
            for (int s : c.sounds) known |= pet.pushes[0].action == pet.MapFromUAction(pet.MapPetSound(s));
            EXPECT_TRUE(known) << "emotion " << c.emotion << " kind " << c.kind << " played " << pet.pushes[0].action;
            EXPECT_EQ(pet.eyes, c.eyes[0] ? std::vector<std::string>({c.eyes}) : std::vector<std::string>());
        }
    }
}

} // namespace
} // namespace pettest
