// Conception, birth and the mother's answer: who may mate, the litter kept in the mother's record and file, a
// failed write that leaves both records as they were, the young born into uniquely named files, and the goal
// a young pet's call gives its mother.
#include "MatingSupport.h"

#include "Engine/ui/XDialog.h"

#include <fstream>
#include <set>

namespace perceptiontest {
namespace {

// Puts pairs of pets through PetSprite::Mate and pregnant mothers through MakeOffspring, and
// watches the records, the shared lists of adopted pets, the conception counter and the adopted
// folder. Mate fills the litter fields of the mother's record; MakeOffspring reads them and fills
// one offspring slot a call, so the birth tests can set up the pregnancy directly. They also list
// a breed and install an offspring builder first. The last test needs no litter: a young pet's
// call finds its mother through the carer ID and leaves a request with her goal manager.
TEST_F(OffspringTest, RefusedMatingsChangeNothing)
{
    struct Case {
        const char* name;
        // A lambda without captures turns into this plain function pointer. Each one spoils a
        // single condition of a pair that could otherwise mate, so a refusal has one cause.
        void (*arrange)(MatingPet& her, MatingPet& him);
    } cases[] = {
        {"same sex", [](MatingPet&, MatingPet& him) { him.record.isFemale = 1; }},
        {"a cat and a dog", [](MatingPet&, MatingPet& him) { him.SetAdjValue(eAdjChrz, 1); }},
        {"spayed", [](MatingPet& her, MatingPet&) { her.record.isNeutered = 1; }},
        {"too young", [](MatingPet&, MatingPet& him) { him.record.biorhythms[eBioAge].SetVal(20); }},
        {"no genome", [](MatingPet&, MatingPet& him) { him.record.genome.reset(); }},
        {"already pregnant",
         [](MatingPet& her, MatingPet&) { her.record.litterGenome = std::make_unique<Genome>(); }},
        {"keeping a baby", [](MatingPet& her, MatingPet&) { her.SetDependentID(9); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatingPet& her = Mating(true, "Hazel");
        MatingPet& him = Mating(false, "Bramble");
        Adopt(her);
        c.arrange(her, him);
        // One case starts out pregnant, so the check compares with the state before the call and
        // not with null.
        const bool pregnant = her.record.litterGenome != nullptr;
        EXPECT_FALSE(PetSprite::Mate(her, him));
        // Asked from both sides, since either pet may start a mating and a refusal must not depend
        // on which.
        EXPECT_FALSE(PetSprite::Mate(him, her));
        EXPECT_EQ(her.record.litterGenome != nullptr, pregnant);
        EXPECT_EQ(her.record.litterCount, 0);
        EXPECT_EQ(MateEntries(her.record) + MateEntries(him.record), 0);
    }
    EXPECT_EQ(Get_ShlGlobals()->mNumberConceptions, 0);
    // Adopt put her in the lists without writing a file, so a file here could have come from a
    // refused mating.
    EXPECT_TRUE(Files().empty());
}

TEST_F(OffspringTest, AConceptionKeepsTheLitterInTheMothersRecordAndFile)
{
    // Collects the litter sizes, which vary from round to round; over 40 rounds each of 1 to 4
    // must turn up. Were the four equally likely, a given size would be missed with a chance of
    // 0.75 to the power 40, about 1 in 100,000.
    std::set<int> sizes;
    for (int round = 0; round < 40; ++round) {
        MatingPet& her = Mating(true, "Hazel");
        MatingPet& him = Mating(false, "Bramble");
        // Each round makes a new Hazel, so the entries of the last one go before she is listed
        // under the same name.
        KoviInfo::s_AdoptedPetLoadInfo.Free();
        KoviInfo::s_AdoptedPetKoviInfo.Free();
        Adopt(her);
        // Either may start it: the mother is the female.
        ASSERT_TRUE(round % 2 ? PetSprite::Mate(him, her) : PetSprite::Mate(her, him));
        const KoviInfo& r = her.record;
        ASSERT_GE(r.litterCount, 1);
        ASSERT_LE(r.litterCount, 4);
        sizes.insert(r.litterCount);
        // The bodies fill the slots from the front without a gap: a litter of 2 has slots 0 and 1
        // set and the rest null.
        for (int i = 0; i < KoviInfo::kMostYoung; ++i) EXPECT_EQ(r.litterLnz[i] != nullptr, i < r.litterCount);
        ASSERT_TRUE(r.litterGenome);
        ASSERT_TRUE(r.litterAncestry);
        EXPECT_TRUE(r.litterAncestry->guid.IsValid());
        ASSERT_TRUE(r.litterAncestry->mother && r.litterAncestry->father);
        EXPECT_STREQ(r.litterAncestry->mother->name, "Hazel");
        EXPECT_STREQ(r.litterAncestry->father->name, "Bramble");
        EXPECT_EQ(r.conceptionTime, int32_t(platform::LocalTime().seconds));
        EXPECT_EQ(MateEntries(r), 1);
        EXPECT_EQ(MateEntries(him.record), 1);
        EXPECT_FALSE(him.record.litterGenome) << "the father carries nothing";
        EXPECT_EQ(Get_ShlGlobals()->mNumberConceptions, round + 1);
    }
    EXPECT_EQ(sizes, (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(Files(), (std::vector<std::string>{"Hazel.pet", "Hazel.pet.bak"}));

    LoadInfo info;
    KoviInfo read;
    ASSERT_TRUE(KoviInfo::LoadAnAdoptedPet((adopted / "Hazel.pet").c_str(), info, read, nullptr, false));
    EXPECT_TRUE(read.GetIsPregnant());
    // Each round adds the mother and then the father, so the last mother is second from the end.
    // The forty rounds share one file name, and the file must hold her litter.
    EXPECT_EQ(read.litterCount, mating[mating.size() - 2]->record.litterCount);
}

TEST_F(OffspringTest, AFailedWriteOrLitterLeavesBothRecordsAsTheyWere)
{
    struct Case {
        const char* name;
        bool listed, breedFails;
    } cases[] = {
        {"the mother's file cannot be written", false, false},
        {"the young's bodies cannot be made", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatingPet& her = Mating(true, "Hazel");
        MatingPet& him = Mating(false, "Bramble");
        // An entry made before the mating, so that undoing the mating by emptying the whole
        // history would be caught.
        her.record.vetHistory->Record(FourCharCode("SICK"), 3, 0);
        if (c.listed) Adopt(her);
        // An unknown breed in the father's looks stops the bodies being made.
        if (c.breedFails) him.record.genome->GetChromosome(0, Genome::kLooks)[3] = Allele(31999, 0);
        XDialogScript boxes;
        XDialogScript::Install(&boxes);
        EXPECT_FALSE(PetSprite::Mate(her, him));
        XDialogScript::Install(nullptr);
        // An error while the litter is made is the user's to hear; a pet not adopted is simply not written.
        EXPECT_EQ(boxes.Shown().size(), c.breedFails ? 1u : 0u);
        ExpectNoLitter(her.record);
        ExpectNoLitter(him.record);
        EXPECT_EQ(her.record.vetHistory->series.GetCount(), 1) << "the history before the mating stays";
        KoviInfo::s_AdoptedPetLoadInfo.Free();
        KoviInfo::s_AdoptedPetKoviInfo.Free();
    }
    EXPECT_EQ(Get_ShlGlobals()->mNumberConceptions, 0);
}

TEST_F(OffspringTest, BirthChecksTheLitterAndItsBreed)
{
    struct Case {
        const char* name;
        // Index 4 comes with a count of 9, so comparing with the count alone would let it through
        // and read past the slots.
        int index;
        void (*arrange)(MatingPet& mother);
    } cases[] = {
        {"negative index", -1, [](MatingPet&) {}},
        {"past the litter", 2, [](MatingPet&) {}},
        {"past every slot", 4, [](MatingPet& m) { m.record.litterCount = 9; }},
        {"no genome", 0, [](MatingPet& m) { m.record.litterGenome.reset(); }},
        {"no ancestry", 0, [](MatingPet& m) { m.record.litterAncestry.reset(); }},
        {"no body", 1, [](MatingPet& m) { m.record.litterLnz[1].reset(); }},
        {"born already", 1, [](MatingPet& m) { m.record.offspring[1] = std::make_unique<KoviInfo>(); }},
    };
    // The breed is listed and a builder is installed, so none of the refusals below can be put
    // down to them.
    ListBreed("Tansy");
    PetSprite::SetOffspringBuilder([](const LoadInfo&) -> PetSprite* { return new TestBreed<CatSprite>; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatingPet& mother = Mating(true, "Hazel");
        Pregnant(mother, 2, "Tansy");
        c.arrange(mother);
        EXPECT_EQ(mother.MakeOffspring(c.index), nullptr);
        EXPECT_EQ(KoviInfo::s_AdoptedPetLoadInfo.GetCount(), 0);
    }
    EXPECT_TRUE(Files().empty());
}

TEST_F(OffspringTest, ALitterWhoseBreedIsMissingRaisesErrorSixNamingItAndStaysOnTheWay)
{
    ListBreed("Tansy");
    PetSprite::SetOffspringBuilder([](const LoadInfo&) -> PetSprite* { return new TestBreed<CatSprite>; });
    MatingPet& mother = Mating(true, "Hazel");
    Pregnant(mother, 2, "Nowhere");
    try {
        mother.MakeOffspring(0);
        ADD_FAILURE() << "a missing breed is not passed over";
    } catch (ErrorType error) {
        EXPECT_EQ(error, kErrFileNotFound);
        EXPECT_STREQ(XApex::theirErrorParamString1, "Nowhere");
        XApex::ClearError();
    }
    EXPECT_TRUE(mother.record.GetIsPregnant());
    EXPECT_EQ(mother.record.litterCount, 2);
    EXPECT_EQ(mother.record.offspring[0], nullptr);
    EXPECT_EQ(KoviInfo::s_AdoptedPetLoadInfo.GetCount(), 0);
    EXPECT_TRUE(Files().empty());
}

TEST_F(OffspringTest, EachYoungIsBornAPetOfItsOwnUnderAFreeNumberedName)
{
    ListBreed("Tansy");
    PetSprite::SetOffspringBuilder([](const LoadInfo&) -> PetSprite* { return new TestBreed<CatSprite>; });
    // Tansy2 is a file already, Tansy3 an adopted pet's name.
    std::ofstream(adopted / "tansy2.PET") << "not ours";
    LoadInfo listed;
    SafeStringCopy(listed.name, "Tansy3", sizeof listed.name);
    KoviInfo::s_AdoptedPetLoadInfo.Append(listed);
    // The two lists are matched by index, so the name gets a partner here, even a null one.
    KoviInfo::s_AdoptedPetKoviInfo.Append(XTSmartPtr<KoviInfo>());

    MatingPet& mother = Mating(true, "Hazel");
    Pregnant(mother, 2, "Tansy");
    std::vector<std::string> names;
    // Starts with the litter's own GUID, so each young must differ from that as well as from its
    // sibling. The length is given because the bytes may contain zeros.
    std::set<std::string> guids{std::string(reinterpret_cast<const char*>(mother.record.litterAncestry->guid.bytes), 16)};
    std::set<int32_t> numbers;
    for (int i = 0; i < 2; ++i) {
        PetSprite* baby = mother.MakeOffspring(i);
        ASSERT_NE(baby, nullptr);
        babies.push_back(baby);
        const KoviInfo* record = baby->GetKoviInfo();
        ASSERT_EQ(record, mother.record.offspring[i].get()) << "the mother's slot holds the young's record";
        EXPECT_EQ(baby->GetLoadInfo().guid, record->ancestry->guid);
        EXPECT_TRUE(guids.insert(std::string(reinterpret_cast<const char*>(record->ancestry->guid.bytes), 16)).second)
            << "each young has a GUID of its own";
        EXPECT_TRUE(numbers.insert(record->petNumber).second);
        EXPECT_GE(record->petNumber, 100000);
        EXPECT_STREQ(record->ancestry->name, baby->GetLoadInfo().name);
        ASSERT_TRUE(record->ownerName);
        EXPECT_STRNE(record->ownerName->GetText(), "");
        EXPECT_TRUE(record->GetIsDependent()) << "a young lives in its mother's file";
        // The same object as in the mother's slot and not a copy, so a change through either is
        // seen by both.
        EXPECT_EQ(KoviInfo::s_AdoptedPetKoviInfo[KoviInfo::s_AdoptedPetKoviInfo.GetCount() - 1].get(), record);
        EXPECT_EQ(baby->GetMyAdoptedPetIndex(true), KoviInfo::s_AdoptedPetKoviInfo.GetCount() - 1)
            << "and finds its own entry";
        names.push_back(baby->GetLoadInfo().name);
    }
    // Numbers start at 2. The file takes 2 in spite of its different case and the listed pet takes
    // 3, so the first young gets 4. It has no file yet, but its list entry takes the name, and the
    // second gets 5.
    EXPECT_EQ(names, (std::vector<std::string>{"Tansy4", "Tansy5"}));
    EXPECT_EQ(Files(), (std::vector<std::string>{"tansy2.PET"})) << "no file of their own while they are young";
    EXPECT_EQ(mother.MakeOffspring(2), nullptr) << "a litter of two has no third";
}

TEST_F(OffspringTest, ABreedNameNeverLeadsOutOfTheAdoptedFolder)
{
    ListBreed("../../Evil");
    PetSprite::SetOffspringBuilder([](const LoadInfo&) -> PetSprite* { return new TestBreed<CatSprite>; });
    MatingPet& mother = Mating(true, "Hazel");
    Pregnant(mother, 1, "../../Evil");
    PetSprite* baby = mother.MakeOffspring(0);
    ASSERT_NE(baby, nullptr);
    babies.push_back(baby);
    EXPECT_TRUE(Files().empty());
    // The folder parts are dropped from the breed name before the number is added, so ../../Evil
    // gives Evil2.
    EXPECT_STREQ(baby->GetLoadInfo().name, "Evil2");
}

TEST_F(OffspringTest, AYoungPetsCallGivesItsMotherTheAnsweringGoal)
{
    struct Case {
        // The mother's goal may differ from the one the young calls with: a young that wants
        // through a pet door is carried at priority 100, and for one that wants to eat she goes to
        // it at 99.
        PetGoalName goal;
        int kind, priority;
        bool targetsYoung;
        int values[3];
    } cases[] = {
        {eGoalCarryPet, eGoalCarryPet, 99, true, {0, 0, 0}},
        {eGoalEnterPetDoor, eGoalCarryPet, 100, true, {0, 1, -1}},
        {eGoalFollowSprite, eGoalFollowSprite, 99, true, {0, 463, -1}},
        {eGoalPause, eGoalPause, 99, false, {3, -1, -1}},
        {eGoalEat, eGoalGoToSprite, 99, true, {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.goal));
        MatingPet& mother = Mating(true, "Hazel");
        MatingPet& young = Mating(false, "Sprig");
        young.SetCarerID(mother.GetSessionID());
        EXPECT_TRUE(young.ILoveYouMom(c.goal));
        ASSERT_EQ(mother.goals->requests.size(), 1u);
        const Request& r = mother.goals->requests[0];
        EXPECT_EQ(r.goal, c.kind);
        EXPECT_EQ(r.priority, c.priority);
        EXPECT_EQ(r.sprite1, c.targetsYoung ? static_cast<VrelSprite*>(&young) : Get_EmptySprite());
        EXPECT_EQ(r.sprite2, Get_EmptySprite());
        EXPECT_EQ(std::vector<int>(r.values, r.values + 3), std::vector<int>(c.values, c.values + 3));
        EXPECT_EQ(mother.detaches, (std::vector<int>{-1}));
    }
    MatingPet& orphan = Mating(false, "Stray");
    EXPECT_FALSE(orphan.ILoveYouMom(eGoalCarryPet));
    // Having a carer ID is not enough: this one leads to no pet, and the call is refused just as
    // without a carer.
    orphan.SetCarerID(12345);
    EXPECT_FALSE(orphan.ILoveYouMom(eGoalCarryPet));
}

} // namespace
} // namespace perceptiontest
