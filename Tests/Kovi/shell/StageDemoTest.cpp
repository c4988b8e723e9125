/*
 * Runs the stage demo without a screen for twelve frames, writes its picture to a PNG and compares
 * that file pixel by pixel with the port the stage composed. The headless windows supply the
 * clock, and the presenter is made the current one for the length of the test. A second test feeds
 * argument lists to the option parser and checks the accepted values and the exact error texts.
 */
#include "Engine/draw/XDrawPort.h"
#include "Kovi/shell/ProgramOptions.h"
#include "Kovi/shell/StageDemo.h"
#include "Platform/HeadlessWindows.h"
#include "Platform/WindowPresenter.h"
#include "Support/RenderTestSupport.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> ReadPngRgb(const std::string& path, int& width, int& height)
{
    png_image image{};
    // libpng checks this field before it reads, so it is set first. On a failed read the function
    // returns an empty vector and leaves width and height as the caller set them.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    width = int(image.width), height = int(image.height);
    return rgb;
}

TEST(StageDemo, TheHeadlessDumpShowsTheStagesOwnPort)
{
    rendertest::LoadBuiltPalette();
    platform::HeadlessWindowSystem windows;
    windows.SetIdleHandler([&] {
        // An idle loop jumps the clock to the next timer instead of waiting; with no timer left it
        // is told to quit.
        if (!windows.AdvanceToNextTimer()) windows.PostQuitMessage(0);
    });
    platform::WindowPresenter presenter(windows);
    platform::SetCurrentPresenter(&presenter);
    const auto path = rendertest::TempDir("stage-demo") / "frame.png";
    {
        // The inner block ends the demo before its presenter is withdrawn below.
        StageDemo demo(windows, presenter);
        demo.Run(12);
        EXPECT_EQ(demo.FramesDrawn(), 12);
        std::string error;
        ASSERT_TRUE(demo.Dump(path.string(), &error)) << error;

        int width = 0, height = 0;
        const std::vector<uint8_t> rgb = ReadPngRgb(path.string(), width, height);
        ASSERT_EQ(width, StageDemo::kWidth);
        ASSERT_EQ(height, StageDemo::kHeight);
        XDrawPort& port = *demo.Stage().GetDrawPort();
        std::set<uint32_t> colours;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
                // The file holds red first, so bytes 1, 2, 3 become 0x010203, the order Pixel24 is
                // compared in. The picture starts kMargin into the port.
                const uint32_t shown = uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
                const uint32_t composed = rendertest::Pixel24(port, x + XStage::kMargin, y + XStage::kMargin);
                ASSERT_EQ(shown, composed) << x << "," << y;
                colours.insert(shown);
            }
        // The lawn, its flowers and shaded balls in several colours.
        EXPECT_GT(colours.size(), 30u);
    }
    platform::SetCurrentPresenter(nullptr);
    std::filesystem::remove_all(path.parent_path());
}

TEST(StageDemo, OptionsNameTheDemoAndItsDump)
{
    ProgramOptionsResult r = ParseProgramOptions({"--demo", "stage", "--headless", "--dump=/tmp/x.png"});
    ASSERT_EQ(r.outcome, ProgramOptionsOutcome::Run) << r.error;
    EXPECT_EQ(r.options.demo, "stage");
    EXPECT_EQ(r.options.dump, "/tmp/x.png");
    struct Bad {
        std::vector<std::string> arguments;
        const char* error;
    };
    for (const Bad& b : {Bad{{"--demo", "pets"}, "--demo knows only \"stage\" and \"animate\", not pets"},
                         Bad{{"--demo"}, "--demo needs a name"},
                         Bad{{"--dump", "a.png"}, "--dump goes with --demo or --headless"},
                         Bad{{"--demo=stage", "--dump="}, "--dump needs a file"}}) {
        ProgramOptionsResult bad = ParseProgramOptions(b.arguments);
        EXPECT_EQ(bad.outcome, ProgramOptionsOutcome::Error);
        EXPECT_EQ(bad.error, b.error);
    }
}

} // namespace
