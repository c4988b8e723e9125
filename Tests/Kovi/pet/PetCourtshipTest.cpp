// Courtship: fertility, loyalty, destiny, free love, the pair's stage climbing and declining, kinship and the
// matchmaker number.
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/heredity/AssociationMatrix.h"
#include "Kovi/heredity/Personality.h"
#include "PerceptionTestSupport.h"

namespace perceptiontest {
namespace {

// Checks how two pets judge each other as mates and how the courtship stage between them moves.
// The fixture registers the pets and puts them in the area; a test then bends a trait, a record or
// the shell's conception count and asks one of the pets. Each pet keeps its stage in its own
// personality under the other's guid, so a pair is set up and checked from both sides. The
// conception count and the first-launch time together decide whether free love applies, and stage
// changes are paced by advancing the test clock.
constexpr int kLoveDestiny = 17, kFertility = 18, kLoveLoyalty = 19;
constexpr int64_t kPetCourtshipDay = 86400;

// A pet built with nothing in the way of courtship: fertility 100, loyalty 0 and no parents on
// record. Two of opposite sex make the fitting pair that the tests then spoil one point at a time.
class CourtingPet : public OurPet {
public:
    CourtingPet(bool cat, int16_t id, bool female) : OurPet(cat, id)
    {
        record.associations = std::make_unique<AssociationMatrix>();
        record.isFemale = female ? 1 : 0;
        // Pets share one number, so raising kLoveDestiny on one of a pair is enough to make them
        // destined. At the 0 set below, equal numbers count for nothing.
        record.matchmakerId = 500000;
        record.ancestry = std::make_unique<AncestryInfo>();
        GetLoadInfo().guid = Guid(id);
        record.ancestry->guid = GetLoadInfo().guid;
        traits[kLoveDestiny] = 0;
        traits[kFertility] = 100;
        traits[kLoveLoyalty] = 0;
    }
    // Builds a repeatable identifier, low byte first: 400 is 0x190 and gives bytes 0x90 and 0x01.
    // Numbers differing in their low 16 bits give different guids, so 900 and 999 can name a
    // parent or mate that was not built, provided a test does not hand out ids that far.
    static XGUID Guid(int n)
    {
        XGUID guid;
        guid.bytes[0] = uint8_t(n);
        guid.bytes[1] = uint8_t(n >> 8);
        guid.bytes[15] = 0xC3;
        return guid;
    }
    // Reads this pet's side of the pair only. The type is preset to -1 so that an answer left
    // unfilled cannot pass for one of the types the tests expect.
    AffinityDescriptor Stage(PetSprite& other)
    {
        AffinityDescriptor d;
        d.type = -1;
        GetPersonality()->GetAffinity(other.GetLoadInfo().guid, d);
        return d;
    }
    // Writes one side only; callers repeat it with the roles swapped. The other pet is learned
    // about first, so that the personality knows the sprite whose affinity is then set.
    void SetStage(PetSprite& other, int type, int modifier)
    {
        GetPersonality()->LearnAboutSprite(&other);
        GetPersonality()->SetAffinity(other.GetLoadInfo().guid, AffinityDescriptor{type, modifier});
    }
    void Horny(int value) { record.biorhythms[eBioHorniness].SetVal(value); }
};

// The members are public because the captureless lambdas in the case tables reach shell and
// MakeSiblings through a plain CourtshipTest reference, which protected access would refuse.
class CourtshipTest : public PerceptionTest {
public:
    void SetUp() override
    {
        PerceptionTest::SetUp();
        shell = Get_ShlGlobals();
        // No conceptions and a launch just now put each test in free love at the start, where the
        // courtship rate is 1. Tests that need it off raise the count to 4.
        shell->mNumberConceptions = 0;
        shell->mTimeFirstLaunched = int32_t(Now());
    }
    void TearDown() override
    {
        // The pets are taken out of g_Oberon while they still exist; clearing the vector first
        // would leave it holding destroyed sprites. The base fixture is torn down last.
        for (auto& pet : courting) g_Oberon.RemVrel(*pet);
        courting.clear();
        PerceptionTest::TearDown();
    }
    // The returned reference stays valid as more pets are added, because the vector holds pointers
    // and the pet itself does not move. Each call uses up an id, which also gives the pet its own
    // guid. Pets from earlier cases remain until TearDown.
    CourtingPet& Courting(bool female, bool cat = true)
    {
        courting.push_back(std::make_unique<CourtingPet>(cat, nextId++, female));
        CourtingPet& pet = *courting.back();
        g_Oberon.AddVrel(pet);
        area->AddVrel(pet, -1);
        return pet;
    }
    int64_t Now() { return platform::LocalTime().seconds; }
    void Minutes(int n) { clock.Advance(uint64_t(n) * 60'000); }
    // Gives each pet a separate mother entry with the same guid. Kinship goes by identifier, so
    // two objects numbered 900 are one mother.
    void MakeSiblings(CourtingPet& a, CourtingPet& b)
    {
        for (CourtingPet* pet : {&a, &b}) {
            auto* mother = new AncestryInfo;
            mother->guid = CourtingPet::Guid(900);
            pet->record.ancestry->AdoptMother(mother);
        }
    }

    CShlGlobals* shell = nullptr;
    std::vector<std::unique_ptr<CourtingPet>> courting;
    int16_t nextId = 400;
};

// A trait between 0 and 100 works as a limit on the list length: at 50 a pet is fertile with 49
// entries and no longer with 50. At 100 the length does not matter, as the 500 entries show, and 0
// is infertile even with an empty list. The spay flag overrides the trait.
TEST_F(CourtshipTest, FertilityFollowsTheTraitTheSpayFlagAndTheMatingListLength)
{
    struct Case {
        int fertility;
        bool spayed;
        int listLength;
        bool fertile;
    } cases[] = {
        {0, false, 0, false},  {50, false, 49, true},  {50, false, 50, false}, {50, true, 0, false},
        {100, false, 500, true}, {100, true, 0, false}, {1, false, 0, true},    {1, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fertility << " spayed " << c.spayed << " list " << c.listLength);
        CourtingPet& pet = Courting(true);
        pet.traits[kFertility] = c.fertility;
        pet.record.isNeutered = c.spayed;
        for (int i = 0; i < c.listLength; ++i) pet.record.mateRecords[1].Append(KoviInfo::MateRecord{});
        EXPECT_EQ(pet.AmIFertile(), c.fertile);
    }
}

// The trait is the number of days loyalty lasts. With 5, a mating 431995 seconds ago is four whole
// days old and still binds; at 432000 seconds it is five and does not. At 100 even 10000 days do
// not end it, while 0 or an empty history means no loyalty.
TEST_F(CourtshipTest, LoyaltyHoldsForWholeDaysAfterTheLastMatingButNeverAgainstThatMate)
{
    struct Case {
        int loyalty;
        int64_t secondsAgo;
        bool lastIsOther, noHistory;
        bool loyal;
    } cases[] = {
        {0, 0, false, false, false},           {100, 10000 * kPetCourtshipDay, false, false, true},
        {100, 0, true, false, false},          {5, 5 * kPetCourtshipDay - 5, false, false, true},
        {5, 5 * kPetCourtshipDay, false, false, false},    {50, 0, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loyalty << " " << c.secondsAgo << " s");
        CourtingPet& pet = Courting(true);
        CourtingPet& other = Courting(false);
        pet.traits[kLoveLoyalty] = c.loyalty;
        if (!c.noHistory) {
            KoviInfo::MateRecord last;
            // Guid 999 belongs to no pet in the test, so the last mate is someone other than the
            // pet being asked about.
            last.guid = c.lastIsOther ? other.GetLoadInfo().guid : CourtingPet::Guid(999);
            last.time = int32_t(Now() - c.secondsAgo);
            pet.record.mateRecords[0].Append(last);
        }
        EXPECT_EQ(pet.AmILoyalToSomeoneElse(&other), c.loyal);
    }
}

// The digit picked by the destiny trait is divided by three and the results compared, so 0 to 2, 3
// to 5, 6 to 8 and 9 alone form the groups. Units 0 and 2 match, 2 and 3 do not, and neither do 9
// and 8. In the row 100013 and 100020 with destiny 2, the tens 1 and 2 match although the units 3
// and 0 would not.
TEST_F(CourtshipTest, DestinyComparesMatchmakerDigitsInGroupsOfThree)
{
    struct Case {
        int destiny;
        int32_t a, b;
        bool destined;
    } cases[] = {
        {0, 500000, 500000, false}, {1, 100000, 100002, true}, {1, 100002, 100003, false},
        {1, 100005, 100003, true},  {1, 100009, 100008, false}, {1, 999999, 123459, true},
        // Step 1 of a larger destiny reads the tens digit.
        {2, 100013, 100090, false}, {2, 100013, 100020, true},  {1, 108192, 999992, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.destiny << ": " << c.a << " " << c.b);
        CourtingPet& pet = Courting(true);
        CourtingPet& other = Courting(false);
        // Only one of the two has the trait, yet both directions must give the same answer: one
        // partner's destiny is enough.
        other.traits[kLoveDestiny] = c.destiny;
        pet.record.matchmakerId = c.a;
        other.record.matchmakerId = c.b;
        EXPECT_EQ(pet.AreWeDestinedToBeInLove(&other), c.destined);
        EXPECT_EQ(other.AreWeDestinedToBeInLove(&pet), c.destined);
    }
}

// After the second conception free love returns once more than 5 days have passed since the first
// launch, after the third once more than 10 have. At four it stays off, even after 1000 days.
TEST_F(CourtshipTest, FreeLoveLastsForTwoConceptionsThenReturnsAfterDaysAndEndsAtFour)
{
    struct Case {
        int conceptions;
        int days;
        bool free;
    } cases[] = {
        {0, 0, true}, {1, 0, true}, {2, 5, false}, {2, 6, true}, {3, 10, false}, {3, 11, true}, {4, 1000, false},
    };
    CourtingPet& pet = Courting(true);
    CourtingPet& other = Courting(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.conceptions << " conceptions, " << c.days << " days");
        shell->mNumberConceptions = c.conceptions;
        shell->mTimeFirstLaunched = int32_t(Now() - c.days * kPetCourtshipDay);
        EXPECT_EQ(pet.GetFreeLoveMode(&other) != 0, c.free);
        if (c.free) {
            EXPECT_EQ(pet.GetCourtshipRate(&other), 1);
        }
    }
    // Four conceptions switch free love off, so the rate is now worked out instead of being 1.
    // Horniness is set to 0 on both sides to keep it out of the sum.
    shell->mNumberConceptions = 4;
    pet.Horny(0);
    other.Horny(0);
    // 30 less a tenth of the combined compatibility (100) and of the scene's love mood.
    EXPECT_EQ(pet.GetCourtshipRate(&other), 20 - area->GetLoveMood() / 10);
}

// Either partner can drive the climb: she makes the first advance, he the later ones, and both
// records move together. Free love from SetUp makes the rate 1, which is why a single minute is
// enough for each step.
TEST_F(CourtshipTest, TheStageClimbsOncePerRateToHomeRunAndStaysThere)
{
    CourtingPet& her = Courting(true);
    CourtingPet& him = Courting(false);
    // Modifier 3 under type 0 must not carry over: the first advance gives {2, 0}, not a step on
    // from 3.
    her.SetStage(him, 0, 3);
    him.SetStage(her, 0, 3);
    her.ModifyCourtshipStage(&him, true);
    EXPECT_EQ(her.Stage(him), (AffinityDescriptor{2, 0})) << "a first advance starts the pair at None";
    EXPECT_EQ(him.Stage(her), (AffinityDescriptor{2, 0}));
    EXPECT_EQ(PetSprite::GetPetBiorhythm2(&her, eBioEnergy), 80);
    EXPECT_EQ(PetSprite::GetPetBiorhythm2(&him, eBioFullness), 80);
    her.ModifyCourtshipStage(&him, true);
    EXPECT_EQ(her.Stage(him).modifier, 0) << "not before a minute has passed";
    // The second 4 is the ceiling: a further advance after another minute leaves the stage where
    // it is.
    for (int expected : {1, 2, 3, 4, 4}) {
        Minutes(1);
        him.ModifyCourtshipStage(&her, true);
        EXPECT_EQ(her.Stage(him), (AffinityDescriptor{2, expected}));
        EXPECT_EQ(him.Stage(her), (AffinityDescriptor{2, expected}));
    }
}

// Each row changes a pair standing at {2, 1}, and the stage tells whether ModifyCourtshipStage let
// it advance to 2. Fitness rules such as sex, age and loyalty block outright. Beyond them the pair
// needs a reason: free love, destiny, or being compatible and horny.
TEST_F(CourtshipTest, OnlyAFittingPairAdvances)
{
    struct Case {
        const char* name;
        void (*arrange)(CourtshipTest&, CourtingPet&, CourtingPet&);
        bool advances;
    } cases[] = {
        {"fitting pair", [](CourtshipTest&, CourtingPet&, CourtingPet&) {}, true},
        {"same sex", [](CourtshipTest&, CourtingPet&, CourtingPet& b) { b.record.isFemale = 1; }, false},
        {"a cat and a dog", [](CourtshipTest&, CourtingPet&, CourtingPet& b) { b.SetAdjValue(eAdjChrz, 1); }, false},
        {"too young", [](CourtshipTest&, CourtingPet& a, CourtingPet&) { a.record.biorhythms[eBioAge].SetVal(20); },
         false},
        {"spayed", [](CourtshipTest&, CourtingPet&, CourtingPet& b) { b.record.isNeutered = 1; }, false},
        {"a parent", [](CourtshipTest&, CourtingPet& a, CourtingPet&) { a.record.litterCount = 2; }, false},
        {"with a dependant", [](CourtshipTest&, CourtingPet&, CourtingPet& b) { b.SetDependentID(77); }, false},
        {"loyal to another",
         [](CourtshipTest&, CourtingPet&, CourtingPet& b) {
             b.traits[kLoveLoyalty] = 100;
             // The mating time 0 is long past, but at loyalty 100 the bond has no end.
             b.record.mateRecords[0].Append(KoviInfo::MateRecord{CourtingPet::Guid(999), 0, 0});
         },
         false},
        {"siblings in free love", [](CourtshipTest& t, CourtingPet& a, CourtingPet& b) { t.MakeSiblings(a, b); },
         false},
        {"siblings, compatible and horny",
         [](CourtshipTest& t, CourtingPet& a, CourtingPet& b) {
             // Free love is still on here, and the row before shows that it does not carry
             // siblings. What lets them advance is the horniness of 60 on both sides.
             t.MakeSiblings(a, b);
             a.Horny(60);
             b.Horny(60);
         },
         true},
        {"destined, no free love",
         [](CourtshipTest& t, CourtingPet& a, CourtingPet&) {
             t.shell->mNumberConceptions = 4;
             a.traits[kLoveDestiny] = 1;
         },
         true},
        {"neither destined, free nor horny",
         [](CourtshipTest& t, CourtingPet& a, CourtingPet& b) {
             t.shell->mNumberConceptions = 4;
             // Units digit 9 lies in another group than the partner's 0, so the destiny trait of 1
             // finds no match.
             b.record.matchmakerId = 500009;
             a.traits[kLoveDestiny] = 1;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CourtingPet& her = Courting(true);
        CourtingPet& him = Courting(false);
        her.Horny(0);
        him.Horny(0);
        // Some rows raise the count to 4, so it is put back before arrange makes its own change.
        shell->mNumberConceptions = 0;
        her.SetStage(him, 2, 1);
        him.SetStage(her, 2, 1);
        c.arrange(*this, her, him);
        her.ModifyCourtshipStage(&him, true);
        EXPECT_EQ(her.Stage(him).modifier, c.advances ? 2 : 1);
        EXPECT_EQ(him.Stage(her).modifier, c.advances ? 2 : 1);
    }
}

// Without a parent, 3, 2 and 1 lose one step, 0 cannot go lower and a home run at 4 is kept. With
// a parent in the pair, 4 drops straight to 1 and 1 stays.
TEST_F(CourtshipTest, DeclinesStepDownOncePerTwentyMinutesAndHoldParentsAtFirstBase)
{
    struct Case {
        int modifier;
        bool parent;
        AffinityDescriptor after;
        bool reset;
    } cases[] = {
        {4, false, {2, 4}, true}, {3, false, {2, 2}, false}, {2, false, {2, 1}, false}, {1, false, {2, 0}, false},
        {0, false, {2, 0}, true}, {4, true, {2, 1}, false},  {1, true, {2, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.modifier << (c.parent ? " with a parent" : ""));
        CourtingPet& her = Courting(true);
        CourtingPet& him = Courting(false);
        her.SetStage(him, 2, c.modifier);
        him.SetStage(her, 2, c.modifier);
        // One parent in the pair is enough, and the pet that declines is the other one.
        if (c.parent) him.record.litterCount = 1;
        her.ModifyCourtshipStage(&him, false);
        EXPECT_EQ(her.Stage(him), c.after);
        EXPECT_EQ(him.Stage(her), c.after);
        // A second decline within twenty minutes changes nothing.
        const AffinityDescriptor held = her.Stage(him);
        // Exactly twenty minutes still falls within the wait.
        Minutes(20);
        her.ModifyCourtshipStage(&him, false);
        EXPECT_EQ(her.Stage(him), held);
    }
}

// The pet asked is the one whose role is in question: mother.AmIYourMother(&young) asks whether
// mother is the mother of young. AreWeIncestuous must hold from parent to young as well as from
// young to parent, and a null sibling gives false.
TEST_F(CourtshipTest, KinshipComesFromTheFamilyRecords)
{
    CourtingPet& mother = Courting(true);
    CourtingPet& father = Courting(false);
    CourtingPet& young = Courting(true);
    CourtingPet& stranger = Courting(false);
    auto* mum = new AncestryInfo;
    mum->guid = mother.GetLoadInfo().guid;
    auto* dad = new AncestryInfo;
    dad->guid = father.GetLoadInfo().guid;
    young.record.ancestry->AdoptMother(mum);
    young.record.ancestry->AdoptFather(dad);
    EXPECT_TRUE(mother.AmIYourMother(&young));
    EXPECT_FALSE(mother.AmIYourFather(&young));
    EXPECT_TRUE(father.AmIYourFather(&young));
    EXPECT_TRUE(young.AreWeIncestuous(&mother));
    EXPECT_TRUE(father.AreWeIncestuous(&young));
    EXPECT_FALSE(stranger.AreWeIncestuous(&young));
    EXPECT_FALSE(young.AmIYourSibling(nullptr));

    // Each young keeps its own copy of its parents' entries: the same identifier is the same parent.
    CourtingPet& sister = Courting(true);
    // The sister has a father on record but no mother, so one shared parent makes siblings.
    sister.record.ancestry->AdoptFather(AncestryInfo::CloneAncestry(*dad));
    EXPECT_TRUE(sister.AmIYourSibling(&young));
    EXPECT_TRUE(young.AmIYourSibling(&sister));
    EXPECT_FALSE(stranger.AmIYourSibling(&young));
}

// The stored number is cut to its last six digits and the flags are added above them: 1 million
// for a dog, 10 million for an adult, 100 million for loyal, 1000 million for fertile. A fertile
// adult dog with 123456 gives 1011123456. Cutting first keeps flags already stored from being
// added twice. A parent loses the fertile flag, so the last row gives 11100001. With all four
// flags the result still fits in int32_t.
TEST_F(CourtshipTest, MatchmakerIdentifiersCarryTheFlagsAboveTheLastSixDigits)
{
    struct Case {
        const char* name;
        bool dog, adult, loyal, fertile, parent;
        int32_t stored, id;
    } cases[] = {
        {"fertile adult dog", true, true, false, true, false, 123456, 1011123456},
        {"stored with flags", true, true, false, true, false, 1011123456, 1011123456},
        {"young cat", false, false, false, true, false, 654321, 1000654321},
        {"loyal", false, true, true, false, false, 100001, 110100001},
        {"fertile parent", true, true, false, true, true, 100001, 11100001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CourtingPet& pet = Courting(true, !c.dog);
        pet.record.matchmakerId = c.stored;
        if (!c.adult) pet.record.biorhythms[eBioAge].SetVal(10);
        if (c.loyal) {
            pet.traits[kLoveLoyalty] = 100;
            pet.record.mateRecords[0].Append(KoviInfo::MateRecord{CourtingPet::Guid(999), 0, 0});
        }
        pet.traits[kFertility] = c.fertile ? 100 : 0;
        if (c.parent) pet.record.litterCount = 1;
        EXPECT_EQ(pet.ComputeMatchmakerID(), c.id);
    }
}

} // namespace
} // namespace perceptiontest
