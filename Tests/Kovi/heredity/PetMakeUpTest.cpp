// The make-up a behaviour test may give a pet the content tool makes: drives, traits, goal attitudes and age.
#include "PetFixtures.h"

#include "Kovi/heredity/AssociationMatrix.h"
#include "Kovi/heredity/Genome.h"

namespace pet_test {
namespace {

std::string MakePet(const testfiles::TempFolder& folder, const std::vector<std::string>& options, int* status)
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
    const std::string bytes = MakePet(folder,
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
    // Goal 43 is the idle goal (class 20045), goal 70 playing with a sprite (class 20072).
    XTimestamp when;
    EXPECT_EQ(r.associations->GetGoalAssociation(20045, nullptr, when), 40);
    EXPECT_EQ(r.associations->GetGoalAssociation(20072, nullptr, when), -40);
}

TEST(PetMakeUp, AMakeUpOutOfRangeIsRefusedAndWritesNothing)
{
    const std::vector<std::vector<std::string>> bad = {
        {"--drive", "speed=5"}, {"--drive", "energy=101"}, {"--drive", "energy"},  {"--trait", "22=5"},
        {"--trait", "3=-1"},    {"--attitude", "107=50"},  {"--attitude", "x=1"}, {"--age", "-1"},
        {"--age", "3d"},        {"--age"},
    };
    for (const auto& options : bad) {
        SCOPED_TRACE(options[0] + " " + (options.size() > 1 ? options[1] : ""));
        testfiles::TempFolder folder;
        int status = -1;
        const std::string bytes = MakePet(folder, options, &status);
        EXPECT_EQ(status, 2);
        EXPECT_TRUE(bytes.empty());
    }
}

} // namespace
} // namespace pet_test
