// The screen saver shows the scene it came from over the whole screen, whatever the screen's size: the scene's
// picture scaled by one factor in both directions (its shape kept), large enough to leave nothing bare, and
// centred, so what overflows is cut evenly from both sides. The pets there walk that scene's floor.
#include "ShellFixture.h"

#include "Engine/draw/XDrawPort.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/Area_ScreenSaver.h"
#include "Kovi/world/DownloadArea.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Framebuffer.h"
#include "Support/ProgramResources.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace shelltest {
namespace {

const char* CoverAreaName()
{
    const Area* area = g_Oberon.GetCurrentArea();
    return area ? area->GetName() : "";
}

// The scene's picture as 0xRRGGBB, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

Picture ScenePicture(const char* scene)
{
    Picture out;
    auto* area = dynamic_cast<DownloadArea*>(g_Oberon.GetArea(scene));
    if (!area) return out;
    if (!area->GetBackground(0)) area->LoadBackground();
    Kovi5Filmstrip* picture = area->GetBackground(0);
    if (!picture) return out;
    const XRect bounds = picture->GetBounds();
    const XRect size(0, 0, bounds.Width(), bounds.Height());
    XDrawPort port;
    port.XInitPort(&size, 24, false, true, false);
    picture->DrawFilmstripImage(0, &port, &size, nullptr);
    out.width = size.Width();
    out.height = size.Height();
    out.pixels.resize(size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        const uint8_t* row = port.GetBits() + size_t(out.height - 1 - y) * port.GetRowBytes();
        for (int x = 0; x < out.width; ++x)
            out.pixels[size_t(y) * out.width + x] =
                uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
    }
    return out;
}

class ScreenSaverCoverTest : public ShellTest, public ::testing::WithParamInterface<XPoint> {};

TEST_P(ScreenSaverCoverTest, TheSceneCoversTheScreenWithItsShapeKeptAndCentred)
{
    const XPoint screen = GetParam();
    g_DataFile.SetInstTLBool("First Time Run", false);
    Windows().ChangeDisplay(screen.x, screen.y);
    StartAndRunClock();
    for (int i = 0; i < 40 && std::strcmp(CoverAreaName(), "Family Room") != 0; ++i) Tick();
    ASSERT_STREQ(CoverAreaName(), "Family Room");
    const Picture scene = ScenePicture("Family Room");
    ASSERT_GT(scene.width, 0);
    ASSERT_LT(scene.width, screen.x) << "the picture must be scaled up to cover this screen";

    ASSERT_NE(g_Oberon.SetNextArea("Screen Saver"), nullptr);
    for (int i = 0; i < 40 && std::strcmp(CoverAreaName(), "Screen Saver") != 0; ++i) Tick();
    ASSERT_STREQ(CoverAreaName(), "Screen Saver");
    for (int i = 0; i < 5; ++i) Tick();
    auto* saver = dynamic_cast<Area_ScreenSaver*>(g_Oberon.GetCurrentArea());
    ASSERT_NE(saver, nullptr);
    platform::Framebuffer shown;
    ASSERT_TRUE(Windows().ReadPixels(saver->GetWindow(), shown));
    ASSERT_EQ(shown.width, screen.x);
    ASSERT_EQ(shown.height, screen.y);

    // One factor for both directions, the larger of the two that fit the picture to the screen's sides.
    const double scale = std::max(double(screen.x) / scene.width, double(screen.y) / scene.height);
    const double cutX = (scene.width * scale - screen.x) / 2, cutY = (scene.height * scale - screen.y) / 2;
    // Where a screen point comes from in the picture; a pixel either side is allowed for rounding.
    auto matches = [&](int x, int y) {
        const double sx = (x + 0.5 + cutX) / scale, sy = (y + 0.5 + cutY) / scale;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int px = std::clamp(int(std::floor(sx)) + dx, 0, scene.width - 1);
                const int py = std::clamp(int(std::floor(sy)) + dy, 0, scene.height - 1);
                if (scene.At(px, py) == shown.Pixel(x, y)) return true;
            }
        return false;
    };
    // The screen's edges and a grid over it, away from the strip at the bottom where captions may show.
    std::vector<XPoint> points;
    for (int i = 0; i <= 16; ++i) {
        const int x = (screen.x - 1) * i / 16, y = (screen.y * 7 / 8) * i / 16;
        points.emplace_back(x, 0);
        points.emplace_back(0, y);
        points.emplace_back(screen.x - 1, y);
        for (int j = 0; j <= 16; ++j) points.emplace_back(x, (screen.y * 7 / 8) * j / 16);
    }
    int wrong = 0;
    for (const XPoint& p : points)
        if (!matches(p.x, p.y)) {
            if (++wrong <= 5)
                ADD_FAILURE() << "screen point " << p.x << "," << p.y << " shows " << std::hex << shown.Pixel(p.x, p.y);
        }
    EXPECT_EQ(wrong, 0) << "of " << points.size() << " points";
}

// Pets in the screen saver walk the floor of the scene it shows, where the scaled picture has it: none hangs in
// the sky over the scene's horizon or walks off the top of the screen. A minute of two pets on a 1280 x 1024
// screen; each frame, every pet on the screen has its drawing's bottom on that floor.
TEST_F(ShellTest, PetsInTheScreenSaverStandOnTheFloorOfTheSceneItShows)
{
    const fs::path adopted = m_temp / "user" / "Adopted Kovi";
    fs::create_directories(adopted);
    ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "pet", "make", "adult", (adopted / "Rex.pet").string(),
                                     "--dog", "--name", "Rex", "--seed", "5"}),
              0);
    ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "pet", "make", "adult", (adopted / "Misty.pet").string(),
                                     "--cat", "--name", "Misty", "--seed", "7"}),
              0);
    const XPoint screen(1280, 1024);
    g_DataFile.SetInstTLBool("First Time Run", false);
    Windows().ChangeDisplay(screen.x, screen.y);
    // The state-name tables our pets load.
    ProgramResources resources;
    ASSERT_TRUE(resources.Loaded());
    StartAndRunClock();
    for (int i = 0; i < 40 && std::strcmp(CoverAreaName(), "Family Room") != 0; ++i) Tick();
    ASSERT_STREQ(CoverAreaName(), "Family Room");
    auto* scene = dynamic_cast<DownloadArea*>(g_Oberon.GetArea("Family Room"));
    ASSERT_NE(scene, nullptr);
    const Picture picture = ScenePicture("Family Room");
    ASSERT_GT(picture.width, 0);
    ASSERT_NE(g_Oberon.SetNextArea("Screen Saver"), nullptr);
    for (int i = 0; i < 40 && std::strcmp(CoverAreaName(), "Screen Saver") != 0; ++i) Tick();
    ASSERT_STREQ(CoverAreaName(), "Screen Saver");
    Area* saver = g_Oberon.GetCurrentArea();

    // The floor at a screen column: the scene's horizon there, scaled and cut as the picture is.
    const double scale = std::max(double(screen.x) / picture.width, double(screen.y) / picture.height);
    const double cutX = (picture.width * scale - screen.x) / 2, cutY = (picture.height * scale - screen.y) / 2;
    auto floorAt = [&](int x) {
        const int sx = int(std::floor((x + cutX) / scale));
        return scene->GetHorizonAt(XPoint(sx, 0)) * scale - cutY;
    };
    EXPECT_NEAR(saver->GetHorizonAt(XPoint(640, 0)), floorAt(640), 1.0) << "the screen saver's own floor";

    int seen = 0, off = 0;
    for (int frame = 0; frame < 1200 && std::strcmp(CoverAreaName(), "Screen Saver") == 0; ++frame) {
        Tick();
        for (VrelSprite* sprite : saver->GetHostSprites()) {
            auto* pet = dynamic_cast<PetSprite*>(sprite);
            if (!pet || pet->GetIsBehindPetDoor()) continue;
            const XRect r = pet->GetDrawRect();
            const int x = (r.left + r.right) / 2;
            if (r.right <= 0 || r.left >= screen.x || x < 0 || x >= screen.x) continue;
            ++seen;
            if (r.bottom < floorAt(x) - 2 || r.top < 0) {
                if (++off <= 5)
                    ADD_FAILURE() << "frame " << frame << ": " << pet->GetLoadInfo().name << " drawn at " << r.left
                                  << "," << r.top << "-" << r.right << "," << r.bottom << ", the floor is at "
                                  << floorAt(x);
            }
        }
    }
    EXPECT_GT(seen, 600) << "the pets came out; adopted " << KoviInfo::s_AdoptedPetLoadInfo.GetCount() << ", in "
                         << CoverAreaName();
    EXPECT_EQ(off, 0) << "frames of a pet off the floor, of " << seen;
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenSaverCoverTest, ::testing::Values(XPoint(1280, 1024), XPoint(1920, 1080)),
                         [](const auto& info) {
                             return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

} // namespace
} // namespace shelltest
