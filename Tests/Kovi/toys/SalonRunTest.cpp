// Dressing a pet, headless: the user goes to the Salon, brings the adopted pet out of the case, takes the collar
// from the closet and lets it go over the pet; the pet wears it and its file keeps it.
#include "Support/GoldenPicture.h"
#include "Support/PalettePng.h"
#include "Support/ProgramRun.h"
#include "Support/TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string SalonRunBytes(const fs::path& file)
{
    const std::vector<uint8_t> bytes = testfiles::ReadFile(file);
    return std::string(bytes.begin(), bytes.end());
}

class SalonRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_temp / "user" / "Adopted Kovi");
        fs::create_directories(m_temp / "run");
        fs::permissions(m_temp / "run", fs::perms::owner_all, fs::perm_options::replace);
    }
    std::vector<std::string> Environment() const
    {
        return programrun::Environment({"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "KOVI_ROOT", "KOVI_USER"},
                                       {"XDG_RUNTIME_DIR=" + (m_temp / "run").string(),
                                        "XDG_CONFIG_HOME=" + (m_temp / "config").string()});
    }
    testfiles::TempFolder m_temp;
};

TEST_F(SalonRun, ACollarFromTheClosetLetGoOverThePetDressesItAndItsFileKeepsIt)
{
    const fs::path pet = m_temp / "user" / "Adopted Kovi" / "Rex.pet";
    const programrun::Finished made =
        programrun::Run({KOVI_CONTENT_TOOL, "pet", "make", "adult", pet.string(), "--name", "Rex"}, Environment(),
                        m_temp / "make.txt");
    ASSERT_EQ(made.status, 0) << made.output;
    const std::string before = SalonRunBytes(pet);
    ASSERT_EQ(before.find("KoviCollar.clz"), std::string::npos);

    const fs::path picture = m_temp / "salon.png";
    const programrun::Finished run = programrun::Run(
        {KOVI_PROGRAM, "--headless", "--seed", "1", "--frames", "70", "--root", KOVI_BUILD_ROOT, "--user",
         (m_temp / "user").string(), "--input", std::string(KOVI_TEST_FIXTURES) + "/Kovi/toys/salon.txt", "--dump",
         picture.string()},
        Environment(), m_temp / "run.txt");
    ASSERT_EQ(run.status, 0) << run.output;

    // The pet's file names the collar's module and clothing file.
    const std::string after = SalonRunBytes(pet);
    EXPECT_NE(after.find("KoviCollar.clo"), std::string::npos);
    EXPECT_NE(after.find("KoviCollar.clz"), std::string::npos);

    palettepng::Image shown;
    ASSERT_TRUE(palettepng::Read(picture.string(), shown));
    palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/salon_dressed.png", shown);
}

// The hat is built of balls: worn, they sit on the pet's head, and the pet's file names the hat's module and file.
TEST_F(SalonRun, AHatFromTheClosetLetGoOnThePetsHeadSitsThereAndItsFileKeepsIt)
{
    const fs::path pet = m_temp / "user" / "Adopted Kovi" / "Rex.pet";
    const programrun::Finished made =
        programrun::Run({KOVI_CONTENT_TOOL, "pet", "make", "adult", pet.string(), "--name", "Rex"}, Environment(),
                        m_temp / "make.txt");
    ASSERT_EQ(made.status, 0) << made.output;
    ASSERT_EQ(SalonRunBytes(pet).find("KoviHat.clz"), std::string::npos);

    const fs::path picture = m_temp / "salon.png";
    const programrun::Finished run = programrun::Run(
        {KOVI_PROGRAM, "--headless", "--seed", "1", "--frames", "70", "--root", KOVI_BUILD_ROOT, "--user",
         (m_temp / "user").string(), "--input", std::string(KOVI_TEST_FIXTURES) + "/Kovi/toys/salon_hat.txt",
         "--dump", picture.string()},
        Environment(), m_temp / "run.txt");
    ASSERT_EQ(run.status, 0) << run.output;

    const std::string after = SalonRunBytes(pet);
    EXPECT_NE(after.find("KoviHat.clo"), std::string::npos);
    EXPECT_NE(after.find("KoviHat.clz"), std::string::npos);

    palettepng::Image shown;
    ASSERT_TRUE(palettepng::Read(picture.string(), shown));
    palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/salon_hat.png", shown);
}

} // namespace
