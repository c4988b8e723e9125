// Adopting as a new user does it, headless: the program starts in the Adoption Center with no pets, the mouse
// picks a breed from the first name tag and presses "Adopt Now", the boxes are answered by the input file, and
// the pet is saved in a file the program loads and goes home to the Family Room.
#include "Support/GoldenPicture.h"
#include "Support/PalettePng.h"
#include "Support/ProgramRun.h"
#include "Support/TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class AdoptionRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_temp / "user");
        fs::create_directories(m_temp / "run");
        fs::permissions(m_temp / "run", fs::perms::owner_all, fs::perm_options::replace);
    }
    std::vector<std::string> Environment() const
    {
        return programrun::Environment({"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "KOVI_ROOT", "KOVI_USER"},
                                       {"XDG_RUNTIME_DIR=" + (m_temp / "run").string(),
                                        "XDG_CONFIG_HOME=" + (m_temp / "config").string()});
    }
    programrun::Finished Run(const fs::path& input, int frames, const fs::path& picture,
                             const fs::path& trace = {}, const std::vector<std::string>& more = {})
    {
        std::vector<std::string> command = {KOVI_PROGRAM, "--headless", "--seed", "5", "--frames",
                                            std::to_string(frames), "--root", KOVI_BUILD_ROOT, "--user",
                                            (m_temp / "user").string(), "--input", input.string(), "--dump",
                                            picture.string()};
        if (!trace.empty()) command.insert(command.end(), {"--trace-behaviour", trace.string()});
        command.insert(command.end(), more.begin(), more.end());
        return programrun::Run(command, Environment(), m_temp / "run.txt");
    }
    fs::path Input(const std::string& name, const std::string& extra = "", const std::string& fixture = "adopt.txt")
    {
        std::ifstream in(std::string(KOVI_TEST_FIXTURES) + "/Kovi/toys/" + fixture);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const fs::path path = m_temp / name;
        std::ofstream(path) << extra << text;
        return path;
    }
    // The pet files (their backups left out).
    std::vector<std::string> PetFiles() const
    {
        std::vector<std::string> files;
        if (fs::exists(m_temp / "user" / "Adopted Kovi"))
            for (const auto& entry : fs::directory_iterator(m_temp / "user" / "Adopted Kovi"))
                if (entry.path().extension() == ".pet") files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        return files;
    }
    programrun::Finished Dump(const std::string& file)
    {
        return programrun::Run({KOVI_CONTENT_TOOL, "pet", "dump", (m_temp / "user" / "Adopted Kovi" / file).string()},
                               Environment(), m_temp / "dump.txt");
    }
    testfiles::TempFolder m_temp;
};

TEST_F(AdoptionRun, ANewUserAdoptsPipWithTheMouseAndGoesHome)
{
    const programrun::Finished run = Run(Input("adopt.txt"), 900, m_temp / "home.png");
    ASSERT_EQ(run.status, 0) << run.output;
    const size_t naming = run.output.find("box \"Name Your Kovi\"");
    const size_t pledge = run.output.find("box \"Adoption Pledge\"");
    ASSERT_NE(naming, std::string::npos) << run.output;
    ASSERT_NE(pledge, std::string::npos) << run.output;
    EXPECT_LT(naming, pledge);
    EXPECT_EQ(run.output.find("Kovi Care Alert!"), std::string::npos) << "a first pet needs no care alert";
    EXPECT_NE(run.output.find("Adopted this 1st day of"), std::string::npos) << run.output;

    ASSERT_EQ(PetFiles(), std::vector<std::string>{"Pip.pet"});
    const programrun::Finished dump = Dump("Pip.pet");
    EXPECT_EQ(dump.status, 0) << dump.output;
    EXPECT_NE(dump.output.find("Pip"), std::string::npos) << dump.output;

    palettepng::Image shown;
    ASSERT_TRUE(palettepng::Read((m_temp / "home.png").string(), shown));
    palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/adopt_home.png", shown);
}

// What the boxes said at adoption is what the pet's profile says afterwards: its sex, and the day it was adopted.
// Disabled: the headless box text leaves out read-only edits, so the profile's info text is not seen yet.
TEST_F(AdoptionRun, DISABLED_TheNewPetsProfileShowsTheSexItWasNamedAsAndTheDayOfItsAdoption)
{
    // Noon (UTC) of 14 November 2023: that day wherever the run's clock is.
    const programrun::Finished run = Run(Input("profile.txt", "", "adopt_profile.txt"), 450, m_temp / "profile.png",
                                         {}, {"--start-time", "1699963200"});
    ASSERT_EQ(run.status, 0) << run.output;
    const size_t naming = run.output.find("box \"Name Your Kovi\"");
    const size_t profile = run.output.find("box \"Kovi Profile\"");
    ASSERT_NE(naming, std::string::npos) << run.output;
    ASSERT_NE(profile, std::string::npos) << "the paw button opens the profile: " << run.output;
    // A box's text may run over several lines of the output.
    const std::string named = run.output.substr(naming, 400);
    const std::string shown = run.output.substr(profile, 1200);
    const bool female = named.find("Your Female Dapple") != std::string::npos;
    ASSERT_TRUE(female || named.find("Your Male Dapple") != std::string::npos) << named;
    const size_t gender = shown.find("Gender:");
    ASSERT_NE(gender, std::string::npos) << shown;
    const size_t word = shown.find_first_not_of(" \t", gender + 7);
    EXPECT_EQ(shown.substr(word, shown.find_first_of("\r\n", word) - word), female ? "Female" : "Male")
        << named << "\n" << shown;
    EXPECT_NE(shown.find("November 14, 2023"), std::string::npos) << shown;
}

TEST_F(AdoptionRun, ANameThatIsTakenIsRefusedAndThatPetKept)
{
    // The user's pet of "pip.pet" (a pet takes its file's name): the naming box refuses Pip.
    fs::create_directories(m_temp / "user" / "Adopted Kovi");
    const programrun::Finished made = programrun::Run(
        {KOVI_CONTENT_TOOL, "pet", "make", "adult", (m_temp / "user" / "Adopted Kovi" / "pip.pet").string(), "--name",
         "Rex"},
        Environment(), m_temp / "make.txt");
    ASSERT_EQ(made.status, 0) << made.output;
    const programrun::Finished run = Run(Input("taken.txt", "0 goto Adoption Center\n"), 400, m_temp / "taken.png");
    EXPECT_NE(run.output.find("already given that name"), std::string::npos) << run.output;
    EXPECT_EQ(PetFiles(), std::vector<std::string>{"pip.pet"});
    const programrun::Finished dump = Dump("pip.pet");
    EXPECT_EQ(dump.status, 0) << dump.output;
    EXPECT_NE(dump.output.find("engine: loads"), std::string::npos) << dump.output;
    EXPECT_NE(dump.output.find("name \"pip\" breed \"Dapple\""), std::string::npos) << dump.output;
}

// Each name tag's candidate stands at its tag in front of the counter at once, never behind the door: the second
// does not wait there while the first is out, nor go back out through it.
TEST_F(AdoptionRun, BothNameTagsCandidatesComeOutAtOnceAndNoneWaitsBehindTheDoor)
{
    const programrun::Finished run =
        Run(Input("two.txt", "", "adopt_two.txt"), 280, m_temp / "counter.png", m_temp / "trace.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream trace(m_temp / "trace.txt");
    std::string line;
    int lines = 0;
    while (std::getline(trace, line)) {
        ++lines;
        std::istringstream words(line);
        long frame = 0;
        int pet = 0, from = 0, to = 0;
        std::string kind;
        if (!(words >> frame >> pet >> kind) || kind != "state" || !(words >> from >> to)) continue;
        // Waiting behind a door (15) and stepping out of it (16) are for pets that come in by the door.
        EXPECT_NE(to, 15) << line;
        EXPECT_NE(to, 16) << line;
    }
    EXPECT_GT(lines, 0);
    palettepng::Image shown;
    ASSERT_TRUE(palettepng::Read((m_temp / "counter.png").string(), shown));
    palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/adopt_counter.png", shown);
}

TEST_F(AdoptionRun, TheFirstOfTwoCandidatesDeclinedLeavesOnlyTheSecondsFile)
{
    const programrun::Finished run = Run(Input("two.txt", "", "adopt_two.txt"), 900, m_temp / "home.png");
    ASSERT_EQ(run.status, 0) << run.output;
    const size_t first = run.output.find("box \"Name Your Kovi\"");
    ASSERT_NE(first, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("box \"Name Your Kovi\"", first + 1), std::string::npos) << "one box per candidate";
    ASSERT_EQ(PetFiles(), std::vector<std::string>{"Pip.pet"});
    const programrun::Finished dump = Dump("Pip.pet");
    EXPECT_EQ(dump.status, 0) << dump.output;
    EXPECT_NE(dump.output.find("breed \"Tansy\""), std::string::npos) << "the second tag's breed: " << dump.output;
}

} // namespace
