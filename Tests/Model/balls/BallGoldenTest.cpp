// Our default cat and dog as the renderer draws them, compared with committed pictures.
// KOVI_UPDATE_GOLDEN=1 rewrites the pictures instead of comparing.
#include "Model/balls/XGlomz.h"
#include "Model/description/Zavev.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"
#include "Support/DefaultPetSupport.h"
#include "Support/GoldenPicture.h"
#include "Support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {


struct Cell {
    int frame = 0;
    int turn = 64;
    std::function<void(XGlomz&, BallState&)> setup;
};

class BallGoldenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rendertest::LoadBuiltPalette();
        platform::PathResolver& resolver = platform::ThePathResolver();
        mSavedContent = resolver.ContentRoot();
        mSavedUser = resolver.UserRoot();
        resolver.SetRoots(KOVI_BUILD_ROOT, mSavedUser);
        platform::GlobalRandom().Seed(1);
    }
    void TearDown() override
    {
        mModel = nullptr;
        mZavev.reset();
        platform::ThePathResolver().SetRoots(mSavedContent, mSavedUser);
    }

    XGlomz& Load(bool cat)
    {
        mModel = nullptr;
        mZavev = std::make_unique<Zavev>();
        return pettest::LoadDefaultPet(*mZavev, mModel, cat);
    }

    BallState Pose(const Cell& c)
    {
        BallState s = pettest::DefaultPose(*mZavev, c.frame, c.turn);
        if (c.setup) c.setup(*mModel, s);
        return s;
    }

    // One row of cells, each pet centred in a cell as large as the largest pose.
    palettepng::Image Sheet(const std::vector<Cell>& cells)
    {
        return pettest::PoseSheet(*mModel, cells.size(), [&](size_t i) { return Pose(cells[i]); });
    }

    void Compare(const std::string& name, const palettepng::Image& actual)
    {
        palettepng::ExpectGolden(std::string(KOVI_TEST_FIXTURES) + "/Model/golden/" + name, actual);
    }

    // Standing from four sides, a head turn, the tongue out, a step of the walk, seated, and eyes half shut.
    static std::vector<Cell> Tour()
    {
        auto lids = [](XGlomz&, BallState& s) {
            s.lid[0] = s.lid[1] = 55;
            s.headPitch = 10;
        };
        return {{0, 64, {}}, {0, 32, {}}, {0, 0, {}},  {0, -96, {}}, {2, 64, {}},
                {5, 40, {}}, {9, 64, {}}, {17, 64, {}}, {17, 24, {}}, {0, 20, lids}};
    }

    std::unique_ptr<Zavev> mZavev;
    XTRefCountSmartPtr<XGlomz> mModel;
    std::filesystem::path mSavedContent, mSavedUser;
};

TEST_F(BallGoldenTest, Cat)
{
    Load(true);
    Compare("ball_cat.png", Sheet(Tour()));
}

TEST_F(BallGoldenTest, Dog)
{
    Load(false);
    Compare("ball_dog.png", Sheet(Tour()));
}

// Standing blended with seated: at 0 and 100 the first frame shows, at 50 the cat is half way down.
TEST_F(BallGoldenTest, Blend)
{
    Load(true);
    std::vector<Cell> cells;
    for (int percent : {0, 50, 100})
        cells.push_back({0, 64, [percent](XGlomz&, BallState& s) {
                             s.blendFrame = 17;
                             s.blendPercent = percent;
                         }});
    cells.push_back({17, 64, {}});
    Compare("ball_blend.png", Sheet(cells));
}

TEST_F(BallGoldenTest, Fatness)
{
    Load(false);
    std::vector<Cell> cells;
    for (int fatness : {0, 50, 100})
        cells.push_back({0, 40, [fatness](XGlomz& model, BallState&) { model.SetFatness(fatness, false); }});
    Compare("ball_fatness.png", Sheet(cells));
}

} // namespace
