// A pet's drives: set up when its record is taken in, kept for a pet saved a short while ago, worn down by
// activity; and the tests built on them (asleep, grown-up voice, offspring due, ages).
#include "PetActionSupport.h"

#include "Kovi/heredity/AncestryInfo.h"

namespace pettest {
namespace {

// Adds the shell globals to the pet fixture, because loading the drives depends on the shell mode
// and the screen saver flag. Most tests set a record or a drive by hand, make one call on the pet
// and read the drives or the answer back.
class PetBiorhythmTest : public PetFixture {
protected:
    void SetUp() override
    {
        PetFixture::SetUp();
        // The globals have to exist before the mode can be set, and TearDown undoes the two steps
        // in reverse.
        NewGlobals();
        Get_ShlGlobals()->mShlMode = eShlNormal;
    }
    void TearDown() override
    {
        DeleteGlobals();
        PetFixture::TearDown();
    }

    // A pet whose record was saved `minutes` ago with every drive at 77.
    TestPet& SavedPet(int minutes)
    {
        TestPet& pet = MakePet(0);
        KoviInfo& record = *pet.GetKoviInfo();
        // 77 differs from the fixed starting values the tests expect (100, 50, 30, 12 and 0), so a
        // drive that was kept can be told from one that was set anew.
        for (int i = 0; i < eBioCount; ++i) record.biorhythms[i].SetVal(77);
        // Counted back from the same clock the fixture installed: 30 minutes gives a stamp 1800
        // seconds old.
        record.times[KoviInfoPOD::kLastSaved] = int32_t(platform::LocalTime().seconds - 60 * minutes);
        return pet;
    }
    static std::vector<int> Values(const TestPet& pet)
    {
        // Collected in drive order, so the result can be indexed with the eBio numbers.
        std::vector<int> v;
        for (const XBrain& b : *pet.GetBiorhythms()) v.push_back(b.GetVal());
        return v;
    }
};

TEST_F(PetBiorhythmTest, APetSavedWithinHalfAnHourKeepsItsDrivesAndLaterStartsFresh)
{
    // Thirty minutes is still inside the limit and thirty-one is outside, so the two pets pin the
    // boundary from both sides.
    TestPet& kept = SavedPet(30);
    kept.LoadPetBiorhythms();
    EXPECT_EQ(Values(kept), std::vector<int>(eBioCount, 77));

    TestPet& fresh = SavedPet(31);
    fresh.LoadPetBiorhythms();
    const std::vector<int> v = Values(fresh);
    EXPECT_EQ(v[eBioEnergy], 100);
    EXPECT_EQ(v[eBioFullness], 50);
    // Sickness is left to chance at a fresh start: either none at all or at least 50, so both are
    // accepted.
    EXPECT_TRUE(v[eBioSickness] == 0 || v[eBioSickness] >= 50);
    EXPECT_EQ(v[eBioCatnipped], 0);
    EXPECT_EQ(v[eBioHorniness], 0);
    // Fatness, neglect and age carry on.
    EXPECT_EQ(v[eBioFatness], 77);
    EXPECT_EQ(v[eBioNeglect], 77);
    EXPECT_EQ(v[eBioAge], 77);
    EXPECT_EQ(fresh.GetLastEventSlot(), -1);

    // Flagged records, and the screen saver, always start fresh.
    TestPet& flagged = SavedPet(1);
    // A record one minute old would otherwise be kept, so an energy of 100 instead of 77 shows
    // that the flag alone forces the fresh start.
    flagged.GetKoviInfo()->headerFlag = 1;
    flagged.LoadPetBiorhythms();
    EXPECT_EQ(Values(flagged)[eBioEnergy], 100);
    Get_ShlGlobals()->mScreenSaverRunning = true;
    TestPet& saver = SavedPet(1);
    saver.LoadPetBiorhythms();
    EXPECT_EQ(Values(saver)[eBioEnergy], 100);
}

TEST_F(PetBiorhythmTest, DrivesAreConfiguredByNumber)
{
    // A hundred minutes is past the half hour, so this pet takes the fresh start.
    TestPet& pet = SavedPet(100);
    pet.LoadPetBiorhythms();
    const tlvector<XBrain>& d = *pet.GetBiorhythms();
    // Both tables run in drive order. The fixed drives are the ones with a rate of 0; a new drive
    // needs an entry in each.
    const BrainType types[eBioCount] = {eBrainDrifting, eBrainDrifting, eBrainFixed,  eBrainDrifting, eBrainDrifting,
                                        eBrainFixed,    eBrainDrifting, eBrainFixed,  eBrainFixed};
    const int rates[eBioCount] = {30, 30, 0, 5, 5, 0, 10, 0, 0};
    for (int i = 0; i < eBioCount; ++i) {
        EXPECT_EQ(d[i].GetType(), types[i]) << i;
        EXPECT_EQ(d[i].GetNumber(), i);
        EXPECT_EQ(d[i].GetCenteringRate(), rates[i]) << i;
    }
    EXPECT_EQ(d[eBioHorniness].GetCenterVal(), 10);
    EXPECT_EQ(d[eBioEnergy].GetCenterVal(), 0);
}

TEST_F(PetBiorhythmTest, AHostCharacterAndTheAdoptionCentreStartAtFixedAges)
{
    TestPet& host = SavedPet(1);
    // Set before the load, which is when it is asked for. The record is only a minute old, so
    // being a host outweighs the rule that keeps recent drives.
    host.hostCharacter = true;
    host.LoadPetBiorhythms();
    std::vector<int> v = Values(host);
    EXPECT_EQ(v[eBioAge], 30);
    EXPECT_EQ(v[eBioFatness], 50);
    EXPECT_EQ(v[eBioNeglect], 0);
    EXPECT_EQ(v[eBioEnergy], 100);

    Get_ShlGlobals()->mShlMode = eShlAdoption;
    TestPet& adoptable = SavedPet(1);
    adoptable.LoadPetBiorhythms();
    EXPECT_EQ(Values(adoptable)[eBioAge], 12);
}

TEST_F(PetBiorhythmTest, ActivityWearsThePetDownByChance)
{
    TestPet& pet = MakePet(0);
    tlvector<XBrain>& d = *pet.GetBiorhythms();
    // Plays 4000 rounds with the given food amount and returns how often energy, fullness and
    // fatness dropped.
    auto count = [&](int food) {
        int energy = 0, fullness = 0, fatness = 0;
        for (int i = 0; i < 4000; ++i) {
            // Set back to 80 each round, so the rounds don't add up and a drop shows as one exact
            // value: 77 for energy at activity 3, and 79 or 78 for the other two with food 1 or 2.
            for (int b : {0, 1, 2}) d[b].SetVal(80);
            pet.PetGetsTiredAndHungry(3, food);
            energy += d[eBioEnergy].GetVal() == 77;
            fullness += d[eBioFullness].GetVal() == 80 - food;
            fatness += d[eBioFatness].GetVal() == 80 - food;
        }
        return std::array<int, 3>{energy, fullness, fatness};
    };
    // Trait 0 at 50 gives a chance of 7 or 8 in 100 for energy.
    const auto one = count(1), two = count(2);
    // The expected counts are 300, 400, 600 and 300. The margins are over three standard
    // deviations wide (about 17 for the first), so ordinary scatter passes but a clearly different
    // chance does not.
    EXPECT_NEAR(one[0], 4000 * 0.075, 60);
    EXPECT_NEAR(one[1], 4000 * 0.10, 60);
    EXPECT_NEAR(two[1], 4000 * 0.15, 70);
    EXPECT_NEAR(two[2], 4000 * 0.075, 60);
}

TEST_F(PetBiorhythmTest, TheRunningGoalDecidesWhetherThePetSleeps)
{
    TestPet& pet = MakePet(1);
    // A new pet, before the test gives it a goal, counts as awake.
    EXPECT_FALSE(pet.AreWeAsleep());
    struct Case {
        int goal, parameter;
        bool asleep;
    } const cases[] = {{eGoalSleepWalk, 0, true}, {eGoalSleep, 1, true}, {eGoalSleep, 0, false},
                       {eGoalSleepTogether, 1, true}, {eGoalSleepTogether, 2, false}, {12, 1, false}};
    // A reference to the live token, so the edits below are what AreWeAsleep reads.
    GoalToken& running = *pet.GetGoalManager()->GetActiveGoalToken();
    for (const Case& c : cases) {
        running.kind = c.goal;
        running.parameters[0] = c.parameter;
        EXPECT_EQ(pet.AreWeAsleep(), c.asleep) << c.goal << " " << c.parameter;
    }
}

TEST_F(PetBiorhythmTest, TheGrownUpVoiceComesWithAgeWithinEachSpeciesWindow)
{
    // Below the window never, at its top or above it always.
    struct Case {
        // Cats are tried at 11, 30 and 31 and dogs at 29, 42 and 43. The answer is drawn by chance
        // inside the window, so each age is asked 200 times and has to come out the same every
        // time.
        int kind, age, grownOf200;
    } const cases[] = {{0, 11, 0}, {0, 31, 200}, {0, 30, 200}, {1, 29, 0}, {1, 43, 200}, {1, 42, 200}};
    for (const Case& c : cases) {
        TestPet& pet = MakePet(c.kind);
        pet.SetAge(c.age);
        int adult = 0;
        for (int i = 0; i < 200; ++i) adult += pet.CanISoundAdult();
        EXPECT_EQ(adult, c.grownOf200) << c.kind << " " << c.age;
    }
    // Halfway through its window a dog sounds grown half the time; a cat, failing that, gets a second coin.
    TestPet& dog = MakePet(1);
    TestPet& cat = MakePet(0);
    dog.SetAge(36);
    cat.SetAge(21);
    int dogAdult = 0, catAdult = 0;
    // The cat's second coin makes its chance 1 - 0.5 x 0.5 = 0.75, so 1500 of 2000 against the
    // dog's 1000.
    for (int i = 0; i < 2000; ++i) dogAdult += dog.CanISoundAdult(), catAdult += cat.CanISoundAdult();
    EXPECT_NEAR(dogAdult, 1000, 100);
    EXPECT_NEAR(catAdult, 1500, 100);
}

TEST_F(PetBiorhythmTest, OffspringAreDueAfterTwoWholeDays)
{
    TestPet& mother = MakePet(0);
    const int64_t now = platform::LocalTime().seconds;
    // 47 hours is one short of the limit; exactly 48, set below, already counts as due.
    mother.GetKoviInfo()->conceptionTime = int32_t(now - (47 * 3600));
    EXPECT_FALSE(mother.IsOffspringDue());
    mother.GetKoviInfo()->conceptionTime = int32_t(now - 2 * 86400);
    EXPECT_TRUE(mother.IsOffspringDue());
}

TEST_F(PetBiorhythmTest, AgesFiftyAndThirtyMakeAGrownPetAndAYoungOne)
{
    TestPet& a = MakePet(0);
    TestPet& b = MakePet(0);
    a.SetAge(50);
    b.SetAge(30);
    EXPECT_TRUE(a.AmIAnAdultToYou(&b));
    EXPECT_TRUE(a.AmIOlderThanYou(&b));
    EXPECT_TRUE(b.AmIYoungerThanYou(&a));
    EXPECT_TRUE(b.AmIAChildToYou(&a));
    EXPECT_FALSE(a.AmIAChildToYou(&b));
    // One year less takes the pet below fifty and also narrows the gap to 19, and all three
    // answers turn.
    a.SetAge(49);
    EXPECT_FALSE(a.AmIAnAdultToYou(&b));
    EXPECT_FALSE(b.AmIYoungerThanYou(&a));
    EXPECT_FALSE(b.AmIAChildToYou(&a));
    // A sprite that is no pet counts as 50: never a parent to anyone.
    EXPECT_FALSE(b.AmIAChildToYou(nullptr));
}

TEST_F(PetBiorhythmTest, ParentAndChildAreKnownByTheParentOfTheirSexInTheChildsFamilyTree)
{
    // Gives the pet a sex and a family tree whose first guid byte is the id; the ids 1, 2 and 3
    // keep the three pets apart.
    auto identify = [](TestPet& pet, uint8_t id, bool female) {
        KoviInfo& record = *pet.GetKoviInfo();
        record.isFemale = female;
        record.ancestry = std::make_unique<AncestryInfo>(female, false);
        record.ancestry->guid.bytes[0] = id;
    };
    TestPet& mother = MakePet(0);
    TestPet& father = MakePet(0);
    TestPet& kitten = MakePet(0);
    // Left without identify, so it has no family tree at all.
    TestPet& stranger = MakePet(0);
    identify(mother, 1, true);
    identify(father, 2, false);
    identify(kitten, 3, false);
    // A separate node with the mother's id, not her own ancestry object: the match has to come
    // from the guid, not from the address.
    auto* mothersNode = new AncestryInfo(true, false);
    mothersNode->guid.bytes[0] = 1;
    kitten.GetKoviInfo()->ancestry->AdoptMother(mothersNode);

    EXPECT_TRUE(kitten.AmIYourChild(mother));
    EXPECT_TRUE(mother.AmIYourParent(kitten));
    // The father's entry is missing, and a pet without a family tree is nobody's relation.
    EXPECT_FALSE(kitten.AmIYourChild(father));
    EXPECT_FALSE(father.AmIYourParent(kitten));
    EXPECT_FALSE(kitten.AmIYourChild(stranger));
    EXPECT_FALSE(stranger.AmIYourParent(kitten));
    // The relation runs one way: the kitten is not in the mother's tree.
    EXPECT_FALSE(mother.AmIYourChild(kitten));
}

} // namespace
} // namespace pettest
