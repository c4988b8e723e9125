// The default cat's and dog's scripts in the built content root: loaded where a pet looks for them, played on
// the breed's own ball model, every action number the behaviour code may push plays cleanly, and the resting
// positions it names are reachable from standing.
#include "Model/balls/XGlomz.h"
#include "Model/description/Zavev.h"
#include "Model/script/ScriptSprite.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

struct Species {
    const char* name;
    const char* breed;
    int32_t lastAction; // the highest action number of the behaviour code's tables
    int32_t stand;
    std::vector<int32_t> sits;
    std::vector<int32_t> restingPositions; // every neutral position the behaviour code names
    std::vector<int32_t> gaits;
};

const Species kCat{"Cat", "Tansy", 1682, 130, {116}, {130, 116, 67, 146, 148, 40, 24, 129, 122, 170, 172, 174, 175, 176,
                                                      177, 12, 61, 118, 1, 5, 163, 166},
                   {416, 414}};
const Species kDog{"Dog", "Dapple", 1633, 61, {47, 49},
                   {61, 47, 49, 25, 67, 105, 95, 74, 17, 18, 37, 60, 57, 70, 0, 81, 82, 91, 92, 6, 53, 52, 125, 150,
                    66, 8, 89, 90},
                   {539, 1372, 294, 1007}};

void PrintTo(const Species& s, std::ostream* out) { *out << s.name; }

// Frames lined up inside a step are shown too: they are recorded.
class TracingSprite : public ScriptSprite {
public:
    void AdvanceToNextBallState(bool step) override
    {
        if (!step) aligned.push_back(GetNextBallState().frame);
        ScriptSprite::AdvanceToNextBallState(step);
    }
    std::vector<int32_t> aligned;
};

class DefaultScriptsTest : public ::testing::TestWithParam<Species> {
protected:
    void SetUp() override
    {
        platform::PathResolver& resolver = platform::ThePathResolver();
        mSavedContent = resolver.ContentRoot();
        mSavedUser = resolver.UserRoot();
        resolver.SetRoots(KOVI_BUILD_ROOT, mSavedUser);
        platform::GlobalRandom().Seed(3);
        platform::SetTraceSink([this](unsigned, const char* line) { mTraced.push_back(line); });

        const Species& s = GetParam();
        const std::string folder = std::string("\\KviFiles\\") + s.name + "\\";
        mZavev = std::make_unique<Zavev>();
        mModel = new XGlomz();
        mZavev->LoadZavevFile((folder + s.breed + "\\" + s.breed + ".lnz").c_str(), mModel, 1);
        mModel->InitGlomz(folder.c_str(), mZavev.get(), s.name);
        mSprite.InitScriptSprite(mModel, 0, eScriptSpriteFull);
        mSprite.LoadScripts((folder + s.name + ".scp").c_str(), nullptr);
        Play(); // the reset pushed at load
    }
    void TearDown() override
    {
        platform::SetTraceSink({});
        platform::ThePathResolver().SetRoots(mSavedContent, mSavedUser);
    }

    // Steps until the stack runs out; the frames shown.
    std::vector<int32_t> Play()
    {
        std::vector<int32_t> frames;
        for (int i = 0; i < 100; ++i) {
            mSprite.aligned.clear();
            const bool ranOut = mSprite.PopScript() & kStepStackRanOut;
            frames.insert(frames.end(), mSprite.aligned.begin(), mSprite.aligned.end());
            if (ranOut) return frames;
            frames.push_back(mSprite.GetNextBallState().frame);
        }
        ADD_FAILURE() << "the stack never ran out";
        return frames;
    }

    std::filesystem::path mSavedContent, mSavedUser;
    std::vector<std::string> mTraced;
    std::unique_ptr<Zavev> mZavev;
    XTRefCountSmartPtr<XGlomz> mModel;
    TracingSprite mSprite;
};

TEST_P(DefaultScriptsTest, EveryActionNumberPlaysFramesOfTheModel)
{
    const Species& s = GetParam();
    const ScriptTables& tables = mSprite.GetTables();
    ASSERT_GT(tables.GetTableSize(), s.lastAction);
    const int frames = mModel->GetNumFrames();
    for (int32_t a = 0; a < tables.GetTableSize(); ++a) {
        const ActionRecord* r = tables.GetAction(a);
        ASSERT_NE(r, nullptr) << a;
        // An ordinary action leaves the dialog state alone; a meeting pair's half waits for its partner, so the
        // pair is played by both halves together elsewhere.
        if (r->dialogMode != 3) continue;
        for (int script = 0; script < r->scriptCount; ++script) {
            ASSERT_EQ(mSprite.PushStoredAction(a, script, false), script) << a;
            const std::vector<int32_t> shown = Play();
            EXPECT_FALSE(shown.empty()) << a;
            for (int32_t f : shown) ASSERT_TRUE(f >= 0 && f < frames) << "action " << a << " frame " << f;
        }
    }
    EXPECT_EQ(mSprite.GetDialogState(), 0);
    for (const std::string& line : mTraced)
        EXPECT_EQ(line.find("WARNING"), std::string::npos) << line;
    for (const std::string& line : mTraced)
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
}

TEST_P(DefaultScriptsTest, RestingPositionsAreReachableFromStandingAndBack)
{
    const Species& s = GetParam();
    int32_t chain[kMaxTransitionChain];
    for (int32_t p : s.restingPositions) {
        if (p == s.stand) continue;
        EXPECT_TRUE(mSprite.BuildTransition(chain, s.stand, p)) << p;
        EXPECT_TRUE(mSprite.BuildTransition(chain, p, s.stand)) << p;
    }
}

TEST_P(DefaultScriptsTest, SittingDownAndUpShowsTheSeatedFrames)
{
    const Species& s = GetParam();
    mSprite.PushStoredAction(0, 0, false);
    Play();
    ASSERT_EQ(mSprite.GetPlannedPosition(), s.stand);
    for (int32_t sit : s.sits) {
        SCOPED_TRACE(sit);
        ASSERT_TRUE(mSprite.PushTransitionToNeutralPos(sit));
        EXPECT_EQ(Play(), (std::vector<int32_t>{14, 15, 16, 17}));
        EXPECT_EQ(mSprite.GetCurrentPosition(), sit);
        ASSERT_TRUE(mSprite.PushTransitionToNeutralPos(s.stand));
        EXPECT_EQ(Play(), (std::vector<int32_t>{16, 15, 14, 0}));
        EXPECT_EQ(mSprite.GetCurrentPosition(), s.stand);
    }
}

TEST_P(DefaultScriptsTest, GaitsWalk)
{
    for (int32_t gait : GetParam().gaits) {
        mSprite.PushStoredAction(gait, -1, false);
        const std::vector<int32_t> shown = Play();
        ASSERT_GE(shown.size(), 3u) << gait;
        for (int32_t f : shown) EXPECT_TRUE(f >= 6 && f <= 13) << "gait " << gait << " frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Species, DefaultScriptsTest, ::testing::Values(kCat, kDog),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
