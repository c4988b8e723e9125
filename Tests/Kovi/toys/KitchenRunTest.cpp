// Playing with the Kitchen's furniture, headless: the user flings the boomerang, unrolls the carpet on open floor,
// takes the clock off the wall, colours the paint can from its menu and opens the cupboard;
// a second run on the same user finds the carpet unrolled, the clock free, the cupboard open and the colour kept.
// And the Kitchen at half past three in the night, as its clock shows.
#include "Support/GoldenPicture.h"
#include "Support/PalettePng.h"
#include "Support/ProgramRun.h"
#include "Support/TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

class KitchenRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_temp / "user");
        fs::create_directories(m_temp / "run");
        fs::permissions(m_temp / "run", fs::perms::owner_all, fs::perm_options::replace);
        std::ofstream(m_temp / "goto.txt") << "0 goto Kitchen\n";
    }
    // Local time in UTC, so that a start time is a time on the clock.
    std::vector<std::string> Environment() const
    {
        return programrun::Environment({"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "KOVI_ROOT", "KOVI_USER", "TZ"},
                                       {"XDG_RUNTIME_DIR=" + (m_temp / "run").string(),
                                        "XDG_CONFIG_HOME=" + (m_temp / "config").string(), "TZ=UTC"});
    }
    programrun::Finished Run(const std::string& input, int frames, const fs::path& picture,
                             const std::vector<std::string>& more = {})
    {
        std::vector<std::string> args{KOVI_PROGRAM, "--headless", "--seed", "13", "--frames", std::to_string(frames),
                                      "--root", KOVI_BUILD_ROOT, "--user", (m_temp / "user").string(), "--input", input,
                                      "--dump", picture.string()};
        args.insert(args.end(), more.begin(), more.end());
        return programrun::Run(args, Environment(), m_temp / "run.txt");
    }
    // The settings file's line for an instance value of the item, or empty.
    std::string Stored(const std::string& item, const std::string& what)
    {
        const std::vector<uint8_t> bytes = testfiles::ReadFile(m_temp / "config" / "kovi5" / "settings");
        const std::string text(bytes.begin(), bytes.end());
        std::smatch m;
        if (!std::regex_search(text, m, std::regex("\"" + item + " [0-9]+'s " + what + "\" = binary ([0-9a-f]+)")))
            return {};
        return m[1];
    }
    testfiles::TempFolder m_temp;
};

TEST_F(KitchenRun, TheCarpetStaysUnrolledAndTheClockFreeIntoTheNextRun)
{
    const programrun::Finished first =
        Run(std::string(KOVI_TEST_FIXTURES) + "/Kovi/toys/kitchen.txt", 450, m_temp / "first.png");
    ASSERT_EQ(first.status, 0) << first.output;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run ? "the second run" : "the first run");
        EXPECT_EQ(Stored("Blue Carpet", "rolled"), "02000000");
        EXPECT_EQ(Stored("School Clock", "Physical"), "01");
        EXPECT_EQ(Stored("Kitchen Cupboard", "Openness"), "02000000");
        EXPECT_EQ(Stored("Paint Can", "Paint Color"), "05000000");
        if (run == 0) {
            const programrun::Finished second = Run((m_temp / "goto.txt").string(), 40, m_temp / "second.png");
            ASSERT_EQ(second.status, 0) << second.output;
        }
    }

    // The carpet lies flat behind the case, the clock on the floor, the dancer's pom-pom swings on its cord.
    palettepng::Image shown;
    ASSERT_TRUE(palettepng::Read((m_temp / "second.png").string(), shown));
    palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/kitchen_played.png", shown);
}

TEST_F(KitchenRun, AtHalfPastThreeInTheNightTheClockSaysSo)
{
    // 2026-01-05 03:30:00 UTC.
    const programrun::Finished run = Run(std::string(KOVI_TEST_FIXTURES) + "/Kovi/toys/kitchen-night.txt", 40,
                                         m_temp / "night.png", {"--start-time", "1767583800"});
    ASSERT_EQ(run.status, 0) << run.output;
    palettepng::Image shown;
    ASSERT_TRUE(palettepng::Read((m_temp / "night.png").string(), shown));
    palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/kitchen_0330.png", shown);
}

} // namespace
