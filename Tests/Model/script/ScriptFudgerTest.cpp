// The driver verbs of the interpreter: scripts set, aim, drift, suspend and stop the pose parameters, and each
// step stores the drivers' results in the next ball state (or moves the sprite, for the two translations).
#include "Model/script/ScriptSprite.h"

#include "Platform/Random.h"
#include "Platform/Trace.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Values = std::vector<int32_t>;

class ScriptFudgerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::GlobalRandom().Seed(2);
        platform::SetTraceSink([this](unsigned, const char* line) { mTrace += line + std::string("\n"); });
        const std::string fixture = std::string(KOVI_TEST_FIXTURES) + "/Model/ScriptFixtures/fudgers.txt";
        ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "scp-asm", fixture, (mDir / "fudgers.scp").string()}), 0);
        mBytes = testfiles::ReadFile(mDir / "fudgers.scp");
    }
    void TearDown() override { platform::SetTraceSink({}); }

    // A fresh sprite plays the action; one value read after each step that shows a frame.
    Values Play(long action, const std::function<int32_t(ScriptSprite&)>& read)
    {
        mSprite = std::make_unique<ScriptSprite>();
        mSprite->InitScriptSprite(nullptr, 0, eScriptSpriteFull);
        mSprite->LoadScripts("fudgers.scp", nullptr, mBytes.data(), long(mBytes.size()));
        while (!(mSprite->PopScript() & kStepStackRanOut)) {
        }
        mSprite->PushStoredAction(action, 0, false);
        Values values;
        for (int i = 0; i < 40 && !(mSprite->PopScript() & kStepStackRanOut); ++i) values.push_back(read(*mSprite));
        return values;
    }

    testfiles::TempFolder mDir;
    std::vector<uint8_t> mBytes;
    std::string mTrace;
    std::unique_ptr<ScriptSprite> mSprite;
};

int32_t LidTilt(ScriptSprite& s) { return s.GetNextBallState().lidTilt[0]; }

TEST_F(ScriptFudgerTest, VerbsDriveTheBallState)
{
    struct Case {
        const char* what;
        long action;
        std::function<int32_t(ScriptSprite&)> read;
        Values values;
    };
    const Case cases[] = {
        // Speeds up by 3.33 to the rate's 10 (9 once damped), brakes and lands on the target.
        {"aim 0 to 100", 0, LidTilt, {3, 9, 18, 28, 38, 48, 58, 68, 78, 88, 94, 96, 100, 100}},
        // An angle takes the short way, up through 128 and on from -128.
        {"arc through 128", 1, [](ScriptSprite& s) { return s.GetNextBallState().rotationY; },
         {120, 123, -127, -125, -120, -120}},
        // Held at 70 it loses its speed: aimed back, it starts from rest.
        {"clamped at the limit", 2, [](ScriptSprite& s) { return s.GetNextBallState().rotationZ; },
         {3, 9, 18, 28, 38, 48, 58, 68, 70, 70, 67}},
        {"drift moves the sprite", 3, [](ScriptSprite& s) { return s.GetDrawRect().left; }, {5, 10, 15, 15, 15}},
        // Rate 2: a step of at most 2. The new defaults (rate 50 in one frame) land at once after the reset.
        {"rate, defaults and reset", 4, LidTilt, {1, 3, 5, 7, 0, 0, 0}},
        // The speed is kept while suspended or passed through, so the climb goes on as if unbroken.
        {"suspend and disable", 5, LidTilt, {3, 3, 3, 9, 9, 9, 18}},
        {"bad code passed over", 6, LidTilt, {0, 9}},
    };
    for (const Case& c : cases) EXPECT_EQ(Play(c.action, c.read), c.values) << c.what;
    EXPECT_NE(mTrace.find("no pose parameter 65"), std::string::npos) << mTrace;
    EXPECT_EQ(mTrace.find("not recognized"), std::string::npos) << mTrace;
}

TEST_F(ScriptFudgerTest, CodesNamePairsAndAll)
{
    const Values seen = Play(7, [](ScriptSprite& s) {
        const BallState& b = s.GetNextBallState();
        return b.lid[0] * 1000000 + b.lid[1] * 10000 + (b.lidTilt[0] + 50) * 100 + (b.lidTilt[1] + 50);
    });
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], 12 * 1000000 + 12 * 10000 + 46 * 100 + 46) << "59 sets both lids, 60 both tilts";
    // 72 aims every parameter, then stops every one: the values stay where the frames leave them.
    EXPECT_EQ(seen[1], seen[2]);
    for (int i = 0; i < kNumFudgers; ++i) EXPECT_EQ(mSprite->GetFudger(i).GetState(), kFudgeIdle) << i;
}

} // namespace
