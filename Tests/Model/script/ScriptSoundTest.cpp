// The sound verbs of the interpreter: what a script asks for reaches the mix of the headless audio device, with
// the effects the script set, and verbs that name nothing to play stay silent.
#include "Model/script/ScriptSprite.h"

#include "Engine/files/XPlatGlobals.h"
#include "Platform/AudioHeadless.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"
#include "Support/AudioBackendChoice.h"
#include "Support/WaveImage.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The two sounds differ in level and in length, so either value is enough to tell which one was
// heard.
constexpr int16_t kLow = 4000;
constexpr uint32_t kLowFrames = 2205;
constexpr int16_t kHigh = 12000;
constexpr uint32_t kHighFrames = 1000;

// The count of frames that were not silent, and the levels of the first such frame.
struct Heard {
    size_t frames = 0;
    int16_t left = 0;
    int16_t right = 0;
};

class ScriptSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The resolver is shared by the whole process, so its roots are saved here and put back in
        // TearDown.
        platform::PathResolver& resolver = platform::ThePathResolver();
        mSavedContent = resolver.ContentRoot();
        mSavedUser = resolver.UserRoot();
        resolver.SetRoots(mTemp / "content", mTemp / "user");
        fs::create_directories(mTemp / "user");
        NewGlobals();
        testfiles::WriteFile(mTemp / "content/Art/Snd/low.wav",
                             wavetest::PcmMono16(std::vector<int16_t>(kLowFrames, kLow)));
        testfiles::WriteFile(mTemp / "content/Art/Snd/high.wav",
                             wavetest::PcmMono16(std::vector<int16_t>(kHighFrames, kHigh)));
        testfiles::WriteFile(mTemp / "content/Art/Sounds_Test.txt", "Sounds root path=Art\\Snd\nlow.wav\nhigh.wav\n");
        platform::SetTraceSink([this](unsigned, const char* line) { mTrace += line + std::string("\n"); });
        platform::GlobalRandom().Seed(5);

        const std::string fixture = std::string(KOVI_TEST_FIXTURES) + "/Model/ScriptFixtures/sounds.txt";
        ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "scp-asm", fixture, (mTemp / "sounds.scp").string()}), 0);
        mBytes = testfiles::ReadFile(mTemp / "sounds.scp");
        // Reads the list written above through the content root, so the roots and the files have
        // to be in place first.
        ASSERT_TRUE(mSprite.XSoundInit("\\Art\\Sounds_Test.txt"));
        mSprite.InitScriptSprite(nullptr, 0, eScriptSpriteFull);
        mSprite.LoadScripts("sounds.scp", nullptr, mBytes.data(), long(mBytes.size()));
        // Uses up the steps left by loading, so that a test's first action starts on an empty
        // stack.
        Play(-1);
    }
    void TearDown() override
    {
        // The sink holds a pointer to this fixture and must not outlive it.
        platform::SetTraceSink({});
        // The sprite itself lives on past TearDown, so its sounds are stopped while the globals
        // still exist.
        mSprite.XSoundStopMine();
        DeleteGlobals();
        platform::ThePathResolver().SetRoots(mSavedContent, mSavedUser);
    }

    // Plays an action to its end (or only the steps the reset left with -1); what the mix heard meanwhile.
    Heard Play(long action)
    {
        // Null if the device in use is not the headless one; the script still runs then, but
        // nothing is reported as heard.
        auto* device = dynamic_cast<platform::HeadlessAudioDevice*>(CDxSound::GetDevice());
        if (device) device->ClearOutput();
        if (action >= 0) mSprite.PushStoredAction(action, 0, false);
        // The condition does the work: each pass runs one step, until the stack runs out or 20
        // steps are done.
        for (int i = 0; i < 20 && !(mSprite.PopScript() & kStepStackRanOut); ++i) {
        }
        Heard heard;
        if (!device) return heard;
        // Four times the longer sound, 8820 frames, so that either sound plays out and its full
        // length can be counted.
        device->AdvanceFrames(4 * kLowFrames);
        const std::vector<int16_t>& out = device->Output();
        // The output alternates left and right samples, so one frame is two entries.
        for (size_t i = 0; i + 1 < out.size(); i += 2) {
            // Both sides must be zero to count as silence; a sound panned fully to one side still
            // counts.
            if (out[i] == 0 && out[i + 1] == 0) continue;
            if (heard.frames++ == 0) heard.left = out[i], heard.right = out[i + 1];
        }
        return heard;
    }

    testfiles::TempFolder mTemp;
    fs::path mSavedContent, mSavedUser;
    std::vector<uint8_t> mBytes;
    std::string mTrace;
    ScriptSprite mSprite;
    AudioBackendChoice mAudio;
};

TEST_F(ScriptSoundTest, PlayVerbsReachTheMixWithTheEffectsTheScriptSet)
{
    struct Case {
        long action;
        size_t frames;
        int16_t left, right;
        bool panSetAfter;
    };
    // A drop of 20 dB is a tenth of the amplitude, so 12000 comes out as 1200 on the right, while
    // the pan of -100 leaves the left at 0.
    const Case cases[] = {
        {0, kHighFrames, kHigh, kHigh, false},       // the negative sound number is left out
        {1, kHighFrames, 0, kHigh / 10, false},      // volume 80 is -20 dB; the pan mark goes with the sound
        {2, 0, 0, 0, false},                         // no sound number left; queues play nothing
        {4, 0, 0, 0, true},                          // a pan waits for the next sound
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        const Heard heard = Play(c.action);
        EXPECT_EQ(heard.frames, c.frames) << mTrace;
        EXPECT_EQ(heard.left, c.left);
        EXPECT_EQ(heard.right, c.right);
        EXPECT_EQ(mSprite.GetSoundPanSet(), c.panSetAfter);
    }
    // The effect values stay in the sprite after the sounds are done; only the mark that a pan was
    // set is cleared by playing.
    EXPECT_EQ(mSprite.GetScriptSoundFX().mVolume, 80);
    EXPECT_EQ(mSprite.GetScriptSoundFX().mPan, -100);
    EXPECT_EQ(mTrace.find("not recognized"), std::string::npos) << mTrace;
}

TEST_F(ScriptSoundTest, ARandomChoiceTakesEachSoundNamed)
{
    std::set<size_t> lengths;
    // The length alone names the sound. A silent run would add 0 to the set and fail the
    // comparison, and the fixed seed makes the twenty draws repeatable.
    for (int i = 0; i < 20; ++i) lengths.insert(Play(3).frames);
    EXPECT_EQ(lengths, (std::set<size_t>{kLowFrames, kHighFrames}));
}

TEST_F(ScriptSoundTest, EveryVerbOfTheSoundRangeIsTakenWithItsArguments)
{
    Stack stack;
    stack.InitStack(100);
    for (int32_t verb = eVerbSoundEmptyQueue0; verb <= eVerbSoundStop0; ++verb) {
        SCOPED_TRACE(verb);
        stack.Empty();
        stack.Push(verb);
        for (int i = 0; i < ScriptVerbArgCount(verb); ++i) stack.Push(-1);
        stack.Push(77);
        // Values come off in the order they were pushed here, so this removes the verb and leaves
        // its arguments in front of 77. For two arguments the handler finds -1, -1, 77 and must
        // take just the first two.
        stack.Pop();
        EXPECT_TRUE(mSprite.HandleSoundVerb(verb, &stack));
        EXPECT_EQ(stack.Pop(), 77) << "arguments not taken";
    }
    // The codes next to either end of the range must be turned down.
    EXPECT_FALSE(mSprite.HandleSoundVerb(eVerbSoundEmptyQueue0 - 1, &stack));
    EXPECT_FALSE(mSprite.HandleSoundVerb(eVerbSoundStop0 + 1, &stack));
}

} // namespace
