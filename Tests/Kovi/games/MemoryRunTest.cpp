// The memory game in the program, headless: one adopted pet comes out, the user goes to the Bone Tiles and clicks
// the sign; a picture of the board while the skeleton shows its first colour matches its committed picture.
#include "Support/GoldenPicture.h"
#include "Support/PalettePng.h"
#include "Support/ProgramRun.h"
#include "Support/TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class MemoryRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_temp / "user" / "Adopted Kovi");
        fs::create_directories(m_temp / "run");
        fs::permissions(m_temp / "run", fs::perms::owner_all, fs::perm_options::replace);
        const programrun::Finished made =
            programrun::Run({KOVI_CONTENT_TOOL, "pet", "make", "adult", (m_temp / "user" / "Adopted Kovi" / "Rex.pet").string(),
                             "--name", "Rex"},
                            Environment(), m_temp / "make.txt");
        ASSERT_EQ(made.status, 0) << made.output;
    }
    std::vector<std::string> Environment() const
    {
        return programrun::Environment({"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "KOVI_ROOT", "KOVI_USER"},
                                       {"XDG_RUNTIME_DIR=" + (m_temp / "run").string(),
                                        "XDG_CONFIG_HOME=" + (m_temp / "config").string()});
    }
    testfiles::TempFolder m_temp;
};

TEST_F(MemoryRun, TheBoardWithItsFirstColourLitMatchesItsPicture)
{
    // The blue tile lights at frame 135, in sight above the dog, which stands on the purple tile below it.
    const fs::path picture = m_temp / "bone.png";
    const programrun::Finished run =
        programrun::Run({KOVI_PROGRAM, "--headless", "--seed", "21", "--frames", "138", "--root", KOVI_BUILD_ROOT,
                         "--user", (m_temp / "user").string(), "--input",
                         std::string(KOVI_TEST_FIXTURES) + "/Kovi/games/bone.txt", "--dump", picture.string()},
                        Environment(), m_temp / "run.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    palettepng::Image shown;
    ASSERT_TRUE(palettepng::Read(picture.string(), shown));
    palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/game_bone.png", shown);
}

} // namespace
