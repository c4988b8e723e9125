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

#include <algorithm>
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
    int32_t lying, curled;
    int32_t lieDown, sleep, wake; // the actions the sleep plans push first, repeatedly and last
    struct Shows {
        int32_t action;
        std::vector<int32_t> frames; // every one of them is shown
    };
    std::vector<Shows> everyday; // sit idle, sniff, play bow, swats, crouches
};

const Species kCat{"Cat", "Tansy", 1682, 130, {116}, {130, 116, 67, 146, 148, 40, 24, 129, 122, 170, 172, 174, 175, 176,
                                                      177, 12, 61, 118, 1, 5, 163, 166},
                   {416, 414},
                   67,
                   150,
                   827,
                   834,
                   841,
                   {{776, {17}}, {804, {32, 33}}, {429, {30, 31}}, {74, {34, 35}}, {549, {34, 35}}, {105, {29}},
                    {258, {29}}, {528, {29, 35}}}};
const Species kDog{"Dog", "Dapple", 1633, 61, {47, 49},
                   {61, 47, 49, 25, 67, 105, 95, 74, 17, 18, 37, 60, 57, 70, 0, 81, 82, 91, 92, 6, 53, 52, 125, 150,
                    66, 8, 89, 90},
                   {539, 1372, 294, 1007},
                   25,
                   89,
                   715,
                   722,
                   729,
                   {{664, {17}}, {692, {32, 33}}, {316, {30, 31}}, {311, {34, 35}}, {415, {29, 35}}}};

void PrintTo(const Species& s, std::ostream* out) { *out << s.name; }

// Frames lined up inside a step are shown too: they are recorded.
class DefaultScriptsTracingSprite : public ScriptSprite {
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

    // Steps until the stack runs out; the frames shown. A long action (a sit on a ledge) lasts some hundred steps.
    std::vector<int32_t> Play()
    {
        std::vector<int32_t> frames;
        for (int i = 0; i < 1000; ++i) {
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
    DefaultScriptsTracingSprite mSprite;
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

// A sleeping pet lies down once, stays down between the repeats of its sleep, and gets up only at the end;
// nothing pops up to the standing frame in between.
TEST_P(DefaultScriptsTest, SleepStaysLyingBetweenRepeats)
{
    const Species& s = GetParam();
    mSprite.PushStoredAction(0, 0, false);
    Play();
    ASSERT_EQ(mSprite.GetPlannedPosition(), s.stand);

    mSprite.PushStoredAction(s.lieDown, -1, false);
    std::vector<int32_t> shown = Play();
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(std::vector<int32_t>(shown.begin(), shown.begin() + 4), (std::vector<int32_t>{20, 21, 22, 23}));
    for (size_t i = 4; i < shown.size(); ++i) EXPECT_EQ(shown[i], 23) << i;
    EXPECT_EQ(mSprite.GetCurrentPosition(), s.lying);

    mSprite.PushStoredAction(s.sleep, -1, false);
    shown = Play();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(std::vector<int32_t>(shown.begin(), shown.begin() + 3), (std::vector<int32_t>{24, 25, 26}));
    for (int repeat = 0; repeat < 3; ++repeat) {
        EXPECT_EQ(mSprite.GetCurrentPosition(), s.curled);
        mSprite.PushStoredAction(s.sleep, -1, false);
        for (int32_t f : Play()) EXPECT_TRUE(f == 26 || f == 27) << "repeat " << repeat << " frame " << f;
    }

    mSprite.PushStoredAction(s.wake, -1, false);
    shown = Play();
    ASSERT_GE(shown.size(), 8u);
    EXPECT_EQ(std::vector<int32_t>(shown.begin(), shown.begin() + 8),
              (std::vector<int32_t>{26, 25, 24, 23, 22, 21, 20, 0}));
    EXPECT_EQ(shown.back(), 0);
    EXPECT_EQ(mSprite.GetCurrentPosition(), s.stand);
}

// Whatever comes next, a curled-up pet uncurls and rises through the lying frames, and standing it curls up
// through them.
TEST_P(DefaultScriptsTest, CurlingUpAndGettingUpPassThroughLying)
{
    const Species& s = GetParam();
    mSprite.PushStoredAction(0, 0, false);
    Play();
    ASSERT_TRUE(mSprite.PushTransitionToNeutralPos(s.curled));
    EXPECT_EQ(Play(), (std::vector<int32_t>{20, 21, 22, 23, 24, 25, 26}));
    ASSERT_TRUE(mSprite.PushTransitionToNeutralPos(s.stand));
    EXPECT_EQ(Play(), (std::vector<int32_t>{25, 24, 23, 22, 21, 20, 0}));
    EXPECT_EQ(mSprite.GetCurrentPosition(), s.stand);
}

TEST_P(DefaultScriptsTest, EverydayActionsShowTheirPoses)
{
    for (const Species::Shows& e : GetParam().everyday) {
        mSprite.PushStoredAction(e.action, -1, false);
        const std::vector<int32_t> shown = Play();
        for (int32_t f : e.frames)
            EXPECT_NE(std::find(shown.begin(), shown.end(), f), shown.end()) << "action " << e.action << " frame " << f;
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
