// The Salon's picture frame, headless: a fresh user finds our frame in the Salon showing our picture, gives it a
// picture of their own through the picture chooser, and finds that picture in the frame again at the next start.
#include "Support/BmpMaker.h"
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

class PictureFrameRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_temp / "user");
        fs::create_directories(m_temp / "run");
        fs::permissions(m_temp / "run", fs::perms::owner_all, fs::perm_options::replace);
    }
    std::vector<std::string> Environment() const
    {
        // The chooser stays inside the home folder: the user's pictures lie in it.
        return programrun::Environment({"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "KOVI_ROOT", "KOVI_USER", "HOME"},
                                       {"XDG_RUNTIME_DIR=" + (m_temp / "run").string(),
                                        "XDG_CONFIG_HOME=" + (m_temp / "config").string(),
                                        "HOME=" + m_temp.Path().string()});
    }
    programrun::Finished Run(const std::string& input, const fs::path& picture, const std::string& name)
    {
        return programrun::Run({KOVI_PROGRAM, "--headless", "--seed", "1", "--frames", "60", "--root", KOVI_BUILD_ROOT,
                                "--user", (m_temp / "user").string(), "--input",
                                std::string(KOVI_TEST_FIXTURES) + "/Kovi/toys/" + input, "--dump", picture.string()},
                               Environment(), m_temp / (name + ".txt"));
    }
    static palettepng::Image Shown(const fs::path& picture)
    {
        palettepng::Image shown;
        EXPECT_TRUE(palettepng::Read(picture.string(), shown));
        return shown;
    }
    testfiles::TempFolder m_temp;
};

TEST_F(PictureFrameRun, TheSalonsFrameTakesAChosenPictureAndShowsItAgainAtTheNextStart)
{
    // The user's picture: 8 bits, the frame's own size, four colours in stripes.
    bmpmaker::Shape shape;
    shape.bits = 8, shape.width = 100, shape.height = 70, shape.clrUsed = 4;
    const std::vector<uint8_t> mine = bmpmaker::Make(shape);
    testfiles::WriteFile(m_temp / "user" / "Holiday.bmp", mine);

    const fs::path first = m_temp / "first.png";
    const programrun::Finished chosen = Run("frame_choose.txt", first, "choose");
    ASSERT_EQ(chosen.status, 0) << chosen.output;
    // The frame keeps its own copy in the user's folder.
    EXPECT_EQ(testfiles::ReadFile(m_temp / "user" / "KoviPix" / "Frames" / "Holiday.bmp"), mine);
    palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/salon_frame_chosen.png", Shown(first));

    // The next start shows the kept copy, though the user's own file has gone.
    fs::remove(m_temp / "user" / "Holiday.bmp");
    const fs::path again = m_temp / "again.png";
    const programrun::Finished restarted = Run("frame_again.txt", again, "again");
    ASSERT_EQ(restarted.status, 0) << restarted.output;
    palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Kovi/golden/salon_frame_again.png", Shown(again));
}

} // namespace
