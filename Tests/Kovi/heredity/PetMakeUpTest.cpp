// The make-up a behaviour test may give a pet the content tool makes: drives, traits, goal attitudes, age, sex,
// neutering and the affinity towards another made pet.
#include "PetFixtures.h"

#include "Kovi/heredity/AssociationMatrix.h"
#include "Kovi/heredity/BehaviorDescriptor.h"
#include "Kovi/heredity/Genome.h"
#include "Kovi/pet/TrickRecord.h"

#include <algorithm>
#include <fstream>
#include <set>

namespace pet_test {
namespace {

std::string PetMakeUpMakePet(const testfiles::TempFolder& folder, const std::vector<std::string>& options, int* status)
{
    const std::string path = (folder / "made.pet").string();
    std::vector<std::string> args = {KOVI_CONTENT_TOOL, "pet", "make", "adult", path, "--seed", "4"};
    args.insert(args.end(), options.begin(), options.end());
    *status = testfiles::RunProgram(args);
    if (!std::filesystem::exists(path)) return {};
    const std::vector<uint8_t> bytes = testfiles::ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(PetMakeUp, TheRecordCarriesTheDrivesTraitsAttitudesAndAgeAskedFor)
{
    testfiles::TempFolder folder;
    int status = -1;
    const std::string bytes = PetMakeUpMakePet(folder,
                                      {"--drive", "energy=8", "--drive", "neglect=95", "--trait", "3=77", "--attitude",
                                       "43=90", "--attitude", "70=10", "--age", "7"},
                                      &status);
    ASSERT_EQ(status, 0);
    Read read = ReadBytes(bytes);
    ASSERT_EQ(read.status, PetFileStatus::Ok);
    const KoviInfo& r = *read.record;
    EXPECT_EQ(r.biorhythms[0].GetVal(), 8);
    EXPECT_EQ(r.biorhythms[KoviInfoPOD::kNeglect].GetVal(), 95);
    EXPECT_EQ(r.GetAge(), 7);
    EXPECT_TRUE(r.GetIsInfant());
    for (int set = 0; set < 2; ++set) EXPECT_EQ(r.genome->GetChromosome(set, Genome::kBehavior)[3].Center(), 77);
    // The trait the pet reads is the attitude its genes expressed.
    ASSERT_TRUE(r.goalAttitudes);
    EXPECT_EQ((*r.goalAttitudes)[3].Center(), 77);
    // Goal 43 is the idle goal (class 20045), goal 70 playing with a sprite (class 20072).
    XTimestamp when;
    EXPECT_EQ(r.associations->GetGoalAssociation(20045, nullptr, when), 40);
    EXPECT_EQ(r.associations->GetGoalAssociation(20072, nullptr, when), -40);
}

// A made pet has a day it came home and has played no game yet: no win without a game.
TEST(PetMakeUp, AMadePetCameHomeOnADayAndHasPlayedNoGame)
{
    testfiles::TempFolder folder;
    int status = -1;
    const std::string bytes = PetMakeUpMakePet(folder, {}, &status);
    ASSERT_EQ(status, 0);
    Read read = ReadBytes(bytes);
    ASSERT_EQ(read.status, PetFileStatus::Ok);
    const KoviInfo& r = *read.record;
    ASSERT_TRUE(r.ancestry);
    EXPECT_GT(r.ancestry->firstValue ? r.ancestry->firstValue : r.ancestry->secondValue, 0) << "not January 1, 1970";
    for (int i = 0; i < 10; i += 2)
        EXPECT_LE(r.miniGameResults[i], r.miniGameResults[i + 1]) << "game " << i / 2 << ": won more than played";
}

// A pet made as saved at a given second carries that second as its last save, so that it comes out with the drives
// of its file when the program starts within half an hour of it.
TEST(PetMakeUp, ThePetWasLastSavedAtTheSecondAskedFor)
{
    testfiles::TempFolder folder;
    int status = -1;
    const std::string bytes = PetMakeUpMakePet(folder, {"--drive", "fullness=100", "--saved-at", "1767225600"}, &status);
    ASSERT_EQ(status, 0);
    Read read = ReadBytes(bytes);
    ASSERT_EQ(read.status, PetFileStatus::Ok);
    EXPECT_EQ(read.record->times[KoviInfoPOD::kLastSaved], 1767225600);
    EXPECT_EQ(read.record->biorhythms[1].GetVal(), 100);
}

// Makes KIND at PATH with the seed and options; answers the tool's status.
int Make(const std::string& kind, const std::string& path, const std::string& seed,
         const std::vector<std::string>& options)
{
    std::vector<std::string> args = {KOVI_CONTENT_TOOL, "pet", "make", kind, path, "--seed", seed};
    args.insert(args.end(), options.begin(), options.end());
    return testfiles::RunProgram(args);
}

Read ReadMade(const std::string& path)
{
    const std::vector<uint8_t> bytes = testfiles::ReadFile(path);
    return ReadBytes(std::string(bytes.begin(), bytes.end()));
}

TEST(PetMakeUp, AMaleAndAFemaleCanBeMadeToLikeEachOtherBothWays)
{
    testfiles::TempFolder folder;
    const std::string she = (folder / "she.pet").string(), he = (folder / "he.pet").string();
    ASSERT_EQ(Make("adult", she, "11", {"--cat"}), 0);
    const XGUID herGuid = ReadMade(she).info.guid;
    ASSERT_EQ(Make("adult", he, "12", {"--cat", "--sex", "male", "--affinity", she + "=2/4"}), 0);
    // Made again with her seed, she keeps her identifier, and now likes him too.
    ASSERT_EQ(Make("adult", she, "11", {"--cat", "--sex", "female", "--affinity", he + "=2/4"}), 0);

    Read her = ReadMade(she), him = ReadMade(he);
    ASSERT_EQ(her.status, PetFileStatus::Ok);
    ASSERT_EQ(him.status, PetFileStatus::Ok);
    EXPECT_TRUE(her.info.guid == herGuid);
    EXPECT_EQ(her.record->isFemale, 1);
    EXPECT_EQ(him.record->isFemale, 0);
    ASSERT_TRUE(him.record->ancestry);
    EXPECT_EQ(him.record->ancestry->female, 0);
    struct Side {
        const Read& who;
        const Read& towards;
    } const sides[] = {{her, him}, {him, her}};
    for (const Side& side : sides) {
        SCOPED_TRACE(side.who.info.name);
        AffinityDescriptor affinity;
        ASSERT_TRUE(side.who.record->associations->GetAffinity(side.towards.info.guid, affinity));
        EXPECT_EQ(affinity.type, 2);
        EXPECT_EQ(affinity.modifier, 4);
        // The other pet is one it knows.
        bool knows = false;
        for (const SpriteKey& key : side.who.record->associations->spriteKeys)
            knows = knows || key.id.guid == side.towards.info.guid;
        EXPECT_TRUE(knows);
        EXPECT_EQ(side.who.record->isNeutered, 0);
    }

    ASSERT_EQ(Make("adult", he, "12", {"--neutered"}), 0);
    EXPECT_EQ(ReadMade(he).record->isNeutered, 1);
}

// A mother's young may be made newborn (a day's first start ages young pets by three days, which takes young of
// three days past the newborn ones); the mother keeps her own age.
TEST(PetMakeUp, AMothersYoungAreOfTheAgeAskedForAndStayHerDependents)
{
    testfiles::TempFolder folder;
    const std::string path = (folder / "mother.pet").string();
    for (const int age : {0, 5, 11}) {
        SCOPED_TRACE(age);
        ASSERT_EQ(Make("young", path, "4", {"--cat", "--young-age", std::to_string(age)}), 0);
        const Read read = ReadMade(path);
        ASSERT_EQ(read.status, PetFileStatus::Ok);
        EXPECT_EQ(read.record->GetAge(), 40);
        for (const auto& young : {read.record->offspring[0].get(), read.record->offspring[1].get()}) {
            ASSERT_NE(young, nullptr);
            EXPECT_EQ(young->GetAge(), age);
            EXPECT_EQ(young->GetIsDependent(), true);
        }
    }
}

// A new pet's 120 trick slots each hold a fresh trick of strength 10: for a dog one of a dog's ordinary tricks for
// the gesture, for a cat one of any other pet's (the table as a new pet gets it, acrobatics aside).
TEST(PetMakeUp, EveryMadePetAndItsYoungHaveTheFreshTricksOfANewPet)
{
    using T = TrickMemoryType;
    auto plain = [](int plan, std::vector<int> parameters, int third = -1) {
        std::vector<T> rows;
        for (int parameter : parameters) rows.push_back(T{plan, parameter, -1, third});
        return rows;
    };
    const std::vector<T> dogTricks[trickmemory::kGestures] = {
        {T{99, 560, -1, -1}, T{100, -1, -1, -1}}, plain(102, {531, 533, 534}), plain(102, {546, 547, 548, 549}),
        plain(101, {553, 555, 557}, 0), plain(101, {552, 554, 556}, 0)};
    const std::vector<T> otherTricks[trickmemory::kGestures] = {
        {T{100, -1, -1, -1}}, plain(102, {564, 565, 567, 568, 569}), plain(102, {573, 566, 570}),
        plain(101, {574, 571, 572}, 64), plain(101, {574, 571, 572}, -64)};

    testfiles::TempFolder folder;
    const std::string path = (folder / "made.pet").string();
    struct Case {
        std::string kind;
        std::vector<std::string> options;
        bool dog;
    } cases[] = {{"adult", {}, true}, {"adult", {"--cat"}, false}, {"pregnant", {}, false}, {"young", {}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + (c.dog ? " dog" : " cat"));
        ASSERT_EQ(Make(c.kind, path, "6", c.options), 0);
        const Read read = ReadMade(path);
        ASSERT_EQ(read.status, PetFileStatus::Ok);
        std::vector<const KoviInfo*> records = {read.record.get()};
        for (const auto& young : read.record->offspring)
            if (young) records.push_back(young.get());
        EXPECT_EQ(records.size(), c.kind == "young" ? 3u : 1u);
        for (const KoviInfo* record : records) {
            std::set<int> gestureOneRows;
            for (int slot = 0; slot < trickmemory::kSlots; ++slot) {
                const int gesture = slot / trickmemory::kAlternatives % trickmemory::kGestures;
                const TrickSlot got = trickmemory::GetSlot(*record, slot);
                const std::vector<T>& allowed = (c.dog ? dogTricks : otherTricks)[gesture];
                EXPECT_EQ(got.strength, trickmemory::kFreshStrength) << "slot " << slot;
                EXPECT_NE(std::find(allowed.begin(), allowed.end(), got.trick), allowed.end())
                    << "slot " << slot << ": plan " << got.trick.plan << " parameter " << got.trick.parameter;
                if (gesture == 1) gestureOneRows.insert(got.trick.parameter);
            }
            EXPECT_GT(gestureOneRows.size(), 1u) << "the rows are drawn, not one for every slot";
        }
    }
}

TEST(PetMakeUp, ASexAffinityOrParentThatCannotBeIsRefusedAndWritesNothing)
{
    testfiles::TempFolder folder;
    const std::string other = (folder / "other.pet").string();
    ASSERT_EQ(Make("adult", other, "3", {}), 0);
    const std::string notAPet = (folder / "note.txt").string();
    {
        std::ofstream out(notAPet);
        out << "not a pet";
    }
    struct Row {
        const char* kind;
        std::vector<std::string> options;
    } const rows[] = {
        {"adult", {"--sex", "other"}},
        {"adult", {"--sex"}},
        {"pregnant", {"--sex", "male"}},
        {"young", {"--sex", "male"}},
        {"adult", {"--affinity", other + "=3/1"}},
        {"adult", {"--affinity", other + "=2/5"}},
        {"adult", {"--affinity", other + "=2"}},
        {"adult", {"--affinity", other}},
        {"adult", {"--affinity", (folder / "missing.pet").string() + "=2/4"}},
        {"adult", {"--affinity", notAPet + "=2/4"}},
        {"adult", {"--mother", notAPet}},
        {"adult", {"--father", (folder / "missing.pet").string()}},
        {"adult", {"--mother"}},
        {"adult", {"--young-age", "0"}},
        {"pregnant", {"--young-age", "0"}},
        {"young", {"--young-age", "12"}},
        {"young", {"--young-age", "-1"}},
        {"young", {"--young-age", "2d"}},
        {"young", {"--young-age"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.kind) + " " + r.options[0] + " " + (r.options.size() > 1 ? r.options[1] : ""));
        const std::string path = (folder / "made.pet").string();
        EXPECT_EQ(Make(r.kind, path, "4", r.options), 2);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST(PetMakeUp, AMakeUpOutOfRangeIsRefusedAndWritesNothing)
{
    const std::vector<std::vector<std::string>> bad = {
        {"--drive", "speed=5"}, {"--drive", "energy=101"}, {"--drive", "energy"},  {"--trait", "22=5"},
        {"--trait", "3=-1"},    {"--attitude", "107=50"},  {"--attitude", "x=1"}, {"--age", "-1"},
        {"--age", "3d"},        {"--age"},
        {"--toy", "300=101"},   {"--toy", "40000=5"},      {"--toy", "ball=5"},
        {"--saved-at", "-1"},   {"--saved-at", "2147483648"}, {"--saved-at", "12h"}, {"--saved-at"},
    };
    for (const auto& options : bad) {
        SCOPED_TRACE(options[0] + " " + (options.size() > 1 ? options[1] : ""));
        testfiles::TempFolder folder;
        int status = -1;
        const std::string bytes = PetMakeUpMakePet(folder, options, &status);
        EXPECT_EQ(status, 2);
        EXPECT_TRUE(bytes.empty());
    }
}

// A toy is known by its class: the pet knows the toys of the classes asked for, and its attitude towards them is the
// neutral 50 moved to the value asked for.
TEST(PetMakeUp, ThePetKnowsTheToyClassesAskedForWithTheAttitudeAskedFor)
{
    testfiles::TempFolder folder;
    int status = -1;
    const std::string bytes = PetMakeUpMakePet(folder, {"--toy", "310=10", "--toy", "315=90"}, &status);
    ASSERT_EQ(status, 0);
    Read read = ReadBytes(bytes);
    ASSERT_EQ(read.status, PetFileStatus::Ok);
    const AssociationMatrix& matrix = *read.record->associations;
    const auto toy = [](int16_t classId) {
        SpriteIdentifier id;
        id.classId = classId;
        return id;
    };
    XTimestamp when;
    ASSERT_GE(matrix.LookUpSpriteKey(toy(315)), 0);
    EXPECT_EQ(matrix.GetAssociation(toy(310), when), -40);
    EXPECT_EQ(matrix.GetAssociation(toy(315), when), 40);
    EXPECT_LT(matrix.LookUpSpriteKey(toy(311)), 0) << "a class not asked for stays unknown";
}

} // namespace
} // namespace pet_test
