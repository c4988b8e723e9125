/*
 * Plays sounds through XSound on a headless device whose clock moves only when a test advances it,
 * and measures what reaches the mix. The fixture points the content root at a temporary folder,
 * makes new globals and collects trace lines. A test writes a sound list, loads it with
 * XSoundInit, starts sounds with XSoundPlay and calls Listen, which runs the clock and reports
 * audible frames and level. Because the WAV files hold constant levels, those two numbers tell
 * which sound played and how loud. The device and the globals are shared by all XSound objects, so
 * sounds of one object are heard alongside those of another.
 */
#include "Engine/sound/XSound.h"

#include "Engine/files/LoadedModule.h"
#include "Engine/files/XMemory.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/sound/SoundMessage.h"
#include "Platform/AudioHeadless.h"
#include "Platform/PathResolver.h"
#include "Platform/Trace.h"
#include "Support/AudioBackendChoice.h"
#include "Support/WaveImage.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testfiles::WriteFile;
using wavetest::PcmMono16;

namespace {

// The two files differ in level and length, so one measurement identifies either of them. At 22050
// Hz, 2205 frames last 100 ms.
constexpr int16_t kLow = 4000;
constexpr uint32_t kLowFrames = 2205;
constexpr int16_t kHigh = 12000;
constexpr uint32_t kHighFrames = 1000;

// The path is relative to the content root, with backslashes; MakeSound writes the same file as
// Art/Sounds_Test.txt.
const char* const kList = "\\Art\\Sounds_Test.txt";

// What the mix heard: the frames that were not silent, and the level of the first of them.
struct Heard {
    // A frame is one left and right pair. Silent frames are left out wherever they fall, so a gap
    // inside a sound lowers nothing but goes unseen here.
    size_t frames = 0;
    int16_t left = 0;
    int16_t right = 0;
};

// Each test gets its own content folder and its own globals, so switches that a test flips do not
// carry over to the next one. TearDown undoes the setup in reverse order.
class XSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::PathResolver& resolver = platform::ThePathResolver();
        // The roots belong to a process-wide resolver, so they are kept before being replaced and
        // put back in TearDown.
        m_savedContent = resolver.ContentRoot();
        m_savedUser = resolver.UserRoot();
        resolver.SetRoots(m_temp / "content", m_temp / "user");
        fs::create_directories(m_temp / "user");
        NewGlobals();
        WriteContent("Art/Snd/low.wav", PcmMono16(std::vector<int16_t>(kLowFrames, kLow)));
        WriteContent("Art/Snd/high.wav", PcmMono16(std::vector<int16_t>(kHighFrames, kHigh)));
        // The sink holds a pointer to this fixture. Sound and warning lines pile up in m_trace,
        // and tests clear it when they want to see the lines of one step alone.
        platform::SetTraceSink([this](unsigned, const char* line) { m_trace += line + std::string("\n"); },
                               platform::kTraceSound | platform::kTraceWarning);
    }

    void TearDown() override
    {
        // The sink goes first, because a line traced after the fixture is gone would be appended
        // to a destroyed string.
        platform::SetTraceSink({});
        DeleteGlobals();
        platform::ThePathResolver().SetRoots(m_savedContent, m_savedUser);
    }

    void WriteContent(const std::string& relative, const std::vector<uint8_t>& bytes)
    {
        WriteFile(m_temp / "content" / relative, bytes);
    }
    void WriteContent(const std::string& relative, const std::string& text)
    {
        WriteFile(m_temp / "content" / relative, text);
    }

    // An object on the list "Sounds root path=Art\Snd" with the given entries.
    std::unique_ptr<XSound> MakeSound(const std::string& entries = "low.wav\nhigh.wav\n")
    {
        WriteContent("Art/Sounds_Test.txt", "Sounds root path=Art\\Snd\n" + entries);
        auto sound = std::make_unique<XSound>();
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed load is
        // recorded and the object is still returned.
        EXPECT_TRUE(sound->XSoundInit(kList));
        return sound;
    }

    // Gives null when the current device is not the headless one. Listen uses the result
    // unchecked, so the headless device has to be running before a test listens.
    static platform::HeadlessAudioDevice* Device()
    {
        return dynamic_cast<platform::HeadlessAudioDevice*>(CDxSound::GetDevice());
    }

    // Runs the clock on and reports what played meanwhile.
    static Heard Listen(uint32_t frames)
    {
        platform::HeadlessAudioDevice* device = Device();
        // Dropping earlier output makes the counts cover this call alone.
        device->ClearOutput();
        device->AdvanceFrames(frames);
        Heard heard;
        const std::vector<int16_t>& out = device->Output();
        // The output interleaves left and right, hence the step of two. The i + 1 test also copes
        // with an empty buffer, where size() - 1 would wrap around.
        for (size_t i = 0; i + 1 < out.size(); i += 2) {
            // Both sides must be zero to count as silence; a sound panned fully to one side is
            // still heard.
            if (out[i] == 0 && out[i + 1] == 0) continue;
            if (heard.frames++ == 0) heard.left = out[i], heard.right = out[i + 1];
        }
        return heard;
    }

    // Members are destroyed in reverse order, so the audio choice ends before the folder with the
    // content is removed.
    testfiles::TempFolder m_temp;
    fs::path m_savedContent, m_savedUser;
    std::string m_trace;
    AudioBackendChoice m_audio;
};

TEST_F(XSoundTest, EffectsConvertToTheDeviceUnits)
{
    struct Case {
        XSoundFX fx;
        int32_t volume;
        int32_t pan;
        uint32_t frequency;
    };
    // Volume maps linearly to hundredths of a decibel: 50 gives (50 - 100) * 100 = -5000. Pan
    // follows a cube, pan * pan * pan / 100, which keeps the sign and is fine near the centre: 10
    // gives 10, 50 gives 1250, and -7 gives -3.43, cut to -3. Frequency is in tens of hertz, so
    // 2205 means 22050. The result is held between 100 and 100000, while zero and negative values
    // give 0.
    const Case cases[] = {
        {{100, 0, 0, false}, 0, 0, 0},
        {{50, 0, 0, false}, -5000, 0, 0},
        {{0, 0, 0, false}, -10000, 0, 0},
        {{100, -100, 0, false}, 0, -10000, 0},
        {{100, 100, 0, false}, 0, 10000, 0},
        {{100, 10, 0, false}, 0, 10, 0},
        {{100, 50, 0, false}, 0, 1250, 0},
        {{100, -50, 0, false}, 0, -1250, 0},
        {{100, -7, 0, false}, 0, -3, 0},
        {{100, 0, 2205, false}, 0, 0, 22050},
        // Out of range: the nearest end, so nothing overflows and the sound still plays.
        {{150, 0, 0, false}, 0, 0, 0},
        {{-20, 0, 0, false}, -10000, 0, 0},
        {{100, 2000, 0, false}, 0, 10000, 0},
        {{100, -2000000000, 0, false}, 0, -10000, 0},
        {{100, 0, 5, false}, 0, 0, 100},
        {{100, 0, 2000000000, false}, 0, 0, 100000},
        {{100, 0, -3, false}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const CDxSoundFX dx = c.fx.ToDxSoundFX();
        EXPECT_EQ(dx.GetVolume(), c.volume) << c.fx.mVolume;
        EXPECT_EQ(dx.GetPan(), c.pan) << c.fx.mPan;
        EXPECT_EQ(dx.GetPitch(), c.frequency) << c.fx.mFrequency;
    }
    EXPECT_TRUE((XSoundFX{100, 0, 0, true}).ToDxSoundFX().GetLoop());
}

TEST_F(XSoundTest, ListEntryReachesTheMixAtItsLengthAndLevel)
{
    auto sound = MakeSound();
    EXPECT_EQ(sound->GetSoundCount(), 2);
    struct Case {
        int32_t index;
        XSoundFX fx;
        size_t frames;
        int16_t left, right;
    };
    // Volume 80 becomes -2000 hundredths, or -20 dB, which is a tenth of the amplitude: 12000
    // drops to 1200. Full pan silences the opposite side and leaves the near side at its own
    // level.
    const Case cases[] = {
        {0, {100, 0, 0, false}, kLowFrames, kLow, kLow},
        {1, {100, 0, 0, false}, kHighFrames, kHigh, kHigh},
        {1, {80, 0, 0, false}, kHighFrames, kHigh / 10, kHigh / 10}, // -20 dB
        {1, {100, 100, 0, false}, kHighFrames, 0, kHigh},
        {1, {100, -100, 0, false}, kHighFrames, kHigh, 0},
    };
    // A group is known by the address passed in; the value of the integer plays no part.
    int group = 0;
    for (const Case& c : cases) {
        DxSHandle h = sound->XSoundPlay(c.index, c.fx, &group);
        ASSERT_TRUE(h.IsValid()) << c.index << " " << m_trace;
        // 8820 frames outlast either file, so each case ends in silence and the next one starts
        // without a leftover in the mix.
        const Heard heard = Listen(4 * kLowFrames);
        EXPECT_EQ(heard.frames, c.frames) << c.index << " volume " << c.fx.mVolume << " pan " << c.fx.mPan;
        EXPECT_EQ(heard.left, c.left) << c.index << " volume " << c.fx.mVolume << " pan " << c.fx.mPan;
        EXPECT_EQ(heard.right, c.right) << c.index << " volume " << c.fx.mVolume << " pan " << c.fx.mPan;
    }
    // Half the rate takes twice as long.
    ASSERT_TRUE(sound->XSoundPlay(0, XSoundFX{100, 0, 1103, false}, &group).IsValid());
    const Heard slow = Listen(4 * kLowFrames);
    // 1103 stands for 11030 Hz, not 11025, so the expected count is 2205 * 22050 / 11030, about
    // 4408. Two frames of slack allow for rounding in the resampling.
    EXPECT_NEAR(double(slow.frames), kLowFrames * 22050.0 / 11030.0, 2.0);
    EXPECT_EQ(slow.left, kLow);
}

TEST_F(XSoundTest, ReplayIsServedFromTheCacheOfTheSameGroup)
{
    auto sound = MakeSound();
    int group = 0, other = 0;
    const XSoundFX fx;
    DxSHandle first = sound->XSoundPlay(0, fx, &group);
    ASSERT_TRUE(first.IsValid());
    Listen(kLowFrames);
    // With the file gone, a second play can succeed only from the copy already loaded.
    fs::remove(m_temp / "content/Art/Snd/low.wav");

    DxSHandle again = sound->XSoundPlay(0, fx, &group);
    ASSERT_TRUE(again.IsValid()) << "the file is not read again";
    // The same slot and serial show that the finished buffer was started again instead of a new
    // one being made.
    EXPECT_EQ(again.m_nSlot, first.m_nSlot);
    EXPECT_EQ(again.m_nSerial, first.m_nSerial);
    EXPECT_EQ(Listen(2 * kLowFrames).frames, kLowFrames);

    m_trace.clear();
    // The copy is tied to its group, so a different group address sends the request back to the
    // missing file.
    EXPECT_FALSE(sound->XSoundPlay(0, fx, &other).IsValid()) << "another group has no copy";
    EXPECT_NE(m_trace.find("Unable to find sound file: \"\\Art\\Snd\\low.wav\""), std::string::npos) << m_trace;
}

TEST_F(XSoundTest, PlaysByNameFromALooseFileAnImageOrASoundModule)
{
    auto sound = MakeSound("low.wav\nmod.wav\n");
    const XSoundFX fx;
    int group = 0;

    ASSERT_TRUE(sound->XSoundPlay("\\Art\\Snd\\high.wav", fx, &group).IsValid()) << m_trace;
    EXPECT_EQ(Listen(2 * kLowFrames).frames, kHighFrames);
    // The path would lead to the existing low.wav, yet it is refused: a name with a climb in it
    // does not play even when it ends inside the content folder.
    EXPECT_FALSE(sound->XSoundPlay("\\Art\\Snd\\..\\Snd\\low.wav", fx, &group).IsValid());
    EXPECT_FALSE(sound->XSoundPlay("/etc/passwd", fx, &group).IsValid());

    XMemory image;
    const std::vector<uint8_t> bytes = PcmMono16(std::vector<int16_t>(300, 777));
    image.XAllocate(long(bytes.size()), 0);
    // The bytes are written between XLock and XUnlock, and the block is unlocked again before it
    // is played.
    std::memcpy(image.XLock(), bytes.data(), bytes.size());
    image.XUnlock();
    ASSERT_TRUE(sound->XSoundPlay("in memory", image, fx, &group).IsValid());
    const Heard fromImage = Listen(1000);
    EXPECT_EQ(fromImage.frames, 300u);
    EXPECT_EQ(fromImage.left, 777);

    // "mod.wav" is no loose file: the sound modules hold it.
    testfiles::TempFolder mods;
    // The source lies outside the content root, so entry 1 cannot be found there as a loose file.
    // The level 555 is used by no other sound in this test.
    WriteFile(mods / "src" / "mod.wav", PcmMono16(std::vector<int16_t>(400, 555)));
    ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "pack", (mods / "src").string(), (mods / "snd.pak").string()}),
              0);
    HINSTANCE module = LoadedModule::LoadData(platform::ModuleFolders({mods.Path()}), mods / "snd.pak");
    ASSERT_NE(module, nullptr);
    Get_ShlGlobals()->mSoundModules.Append(module);
    ASSERT_TRUE(sound->XSoundPlay(1, fx, &group).IsValid()) << m_trace;
    const Heard fromModule = Listen(1000);
    EXPECT_EQ(fromModule.frames, 400u);
    EXPECT_EQ(fromModule.left, 555);
    // The order matters: the sound object goes first, then the global list lets go of the module,
    // and the module is freed last, so the list never holds a freed handle.
    sound.reset();
    Get_ShlGlobals()->mSoundModules.Clear();
    LoadedModule::Free(module);
}

TEST_F(XSoundTest, ListHeaderGivesTheFolderOfItsSounds)
{
    struct Case {
        const char* text;
        bool filesFirst;
        bool loads;
        int32_t count;
        const char* name1; // sound 1, or sound 0 when the list has one
    };
    // The first line must be the root path header, and the list ends at the first blank line, so
    // after.wav is not counted. With filesFirst set, \VrelSounds goes in front of the root.
    // Slashes in the root turn into backslashes, but those in an entry stay as written. The header
    // splits at its first equals sign, which keeps Art=Snd whole. Climbs are resolved after the
    // prefix is added, so .. under \VrelSounds gives the content root itself.
    const Case cases[] = {
        {"Sounds root path=A\\B\nfirst.wav\nsecond.wav\n\nafter.wav\n", false, true, 2, "\\A\\B\\second.wav"},
        {"Sounds root path=A\\B\nfirst.wav\nsecond.wav\n\nafter.wav\n", true, true, 2,
         "\\VrelSounds\\A\\B\\second.wav"},
        {"Sounds root path=A\\B\r\nfirst.wav\r\nsecond.wav\r\n\r\nafter.wav\r\n", false, true, 2,
         "\\A\\B\\second.wav"},
        {"Sounds root path=A/B/\nfirst.wav\nsub/second.wav", false, true, 2, "\\A\\B\\sub/second.wav"},
        {"Sounds root path=\nonly.wav\n", false, true, 1, "\\only.wav"},
        {"Sounds root path=Art=Snd\nonly.wav\n", false, true, 1, "\\Art=Snd\\only.wav"},
        // A climb above the content root stops at the root.
        {"Sounds root path=\\..\\VrelSounds\nonly.wav\n", false, true, 1, "\\VrelSounds\\only.wav"},
        {"Sounds root path=..\\..\\Snd\\.\\Sub\\..\nonly.wav\n", false, true, 1, "\\Snd\\only.wav"},
        {"Sounds root path=..\nonly.wav\n", true, true, 1, "\\only.wav"},
        // Not a folder of the program's content: the list has no sounds.
        {"Sounds root path=C:\\Snd\nonly.wav\n", false, false, 0, nullptr},
        {"Sounds root path=C:\\Snd\nonly.wav\n", true, false, 0, nullptr},
        {"Sounds root path=\\\\server\\share\nonly.wav\n", false, false, 0, nullptr},
        {"Sounds root path=Adopted Kovi\nonly.pet\n", false, false, 0, nullptr},
        {"Sound root path=A\nonly.wav\n", false, false, 0, nullptr},
        {"only.wav\n", false, false, 0, nullptr},
        {"", false, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteContent("Art/Sounds_Test.txt", c.text);
        Get_ShlGlobals()->mFilesFirst = c.filesFirst;
        XSound sound;
        EXPECT_EQ(sound.XSoundInit(kList), c.loads);
        EXPECT_EQ(sound.GetSoundCount(), c.count);
        if (!c.name1) {
            // A list that did not load leaves an object that can still be called and simply plays
            // nothing.
            EXPECT_FALSE(sound.XSoundPlay(0, XSoundFX(), nullptr).IsValid());
            continue;
        }
        EXPECT_STREQ(sound.GetSoundName(c.count > 1 ? 1 : 0), c.name1);
    }
}

// A name asked again comes from what was read the first time; a list loaded anew gives its own names.
TEST_F(XSoundTest, NamesAskedAgainFollowTheListLoadedLast)
{
    // With this switch on, the names would start with \VrelSounds and the comparisons below would
    // fail.
    Get_ShlGlobals()->mFilesFirst = false;
    WriteContent("Art/Sounds_Test.txt", "Sounds root path=A\nfirst.wav\nsecond.wav\n");
    XSound sound;
    ASSERT_TRUE(sound.XSoundInit(kList));
    // The first round reads the names out of order, and the second asks for names that were
    // already read.
    for (int k = 0; k < 2; ++k) {
        EXPECT_STREQ(sound.GetSoundName(1), "\\A\\second.wav");
        EXPECT_STREQ(sound.GetSoundName(0), "\\A\\first.wav");
    }
    WriteContent("Art/Sounds_Test.txt", "Sounds root path=B\nnew.wav\nother.wav\n");
    // The same object is loaded again without being destroyed. Names kept from the first list have
    // to go, or index 0 would still answer \A\first.wav.
    ASSERT_TRUE(sound.XSoundInit(kList));
    EXPECT_STREQ(sound.GetSoundName(0), "\\B\\new.wav");
    EXPECT_STREQ(sound.GetSoundName(1), "\\B\\other.wav");
    EXPECT_THROW(sound.GetSoundName(2), SoundMessage);
}

TEST_F(XSoundTest, IndexPastTheListPlaysNothing)
{
    auto sound = MakeSound();
    // Asking for a name throws, while playing the same index reports the mistake with a trace line
    // and an invalid handle, so code that plays sounds needs no handler.
    EXPECT_THROW(sound->GetSoundName(2), SoundMessage);
    DxSHandle h = sound->XSoundPlay(2, XSoundFX(), nullptr);
    EXPECT_FALSE(h.IsValid());
    EXPECT_NE(m_trace.find("Bad sound number?!: 2 (2 nsounds)"), std::string::npos) << m_trace;
    EXPECT_FALSE(sound->XSoundPlay(-1, XSoundFX(), nullptr).IsValid());
    // An invalid handle is accepted by stop, pause and play and has no effect, so callers may pass
    // on the result of a failed play.
    sound->XSoundStop(h);
    sound->XSoundPause(h);
    sound->XSoundPlay(h);
    EXPECT_EQ(Listen(100).frames, 0u);

    XSound empty;
    EXPECT_THROW(empty.GetSoundName(0), SoundMessage);
    EXPECT_FALSE(empty.XSoundPlay(0, XSoundFX(), nullptr).IsValid()) << "not initialised";
}

TEST_F(XSoundTest, BadEntriesKeepTheirNumbersAndAreSkippedWithATrace)
{
    // What a climb would reach if it were let through.
    WriteContent("secret.wav", PcmMono16(std::vector<int16_t>(100, 999)));
    // Entry 5 goes down into sub and up twice from Art\Snd, which ends in Art, so a second copy is
    // planted there. Entry 2 would reach the one in the content root.
    WriteContent("Art/secret.wav", PcmMono16(std::vector<int16_t>(100, 999)));
    const std::string longName(300, 'x');
    auto sound = MakeSound("low.wav\n"
                           "missing.wav\n"
                           "..\\..\\secret.wav\n"
                           "C:\\secret.wav\n"
                           "\\secret.wav\n"
                           "sub\\..\\..\\secret.wav\n" +
                           longName + ".wav\n" +
                           "high.wav\n");
    ASSERT_EQ(sound->GetSoundCount(), 8);
    // These entries are refused while the list loads, each with its number in the trace. They
    // still hold their places, which is why the count is 8.
    for (int refused : {2, 3, 4, 5, 6})
        EXPECT_NE(m_trace.find("sound " + std::to_string(refused) + " "), std::string::npos) << refused << m_trace;
    EXPECT_EQ(m_trace.find("sound 1 "), std::string::npos) << "a missing file is only found out when played";

    for (int i = 1; i <= 6; ++i) {
        m_trace.clear();
        EXPECT_FALSE(sound->XSoundPlay(i, XSoundFX(), nullptr).IsValid()) << i;
        EXPECT_NE(m_trace.find("Unable to play sound because"), std::string::npos) << i;
        // Silence is the real check: a level of 999 here would mean that one of the planted files
        // had been reached.
        EXPECT_EQ(Listen(500).frames, 0u) << i;
    }
    // The trace was cleared in each round, so it now holds just the lines of entry 6, the name of
    // 300 characters.
    EXPECT_NE(m_trace.find("long"), std::string::npos) << m_trace;

    Heard heard;
    ASSERT_TRUE(sound->XSoundPlay(0, XSoundFX(), nullptr).IsValid());
    heard = Listen(3 * kLowFrames);
    EXPECT_EQ(heard.left, kLow);
    ASSERT_TRUE(sound->XSoundPlay(7, XSoundFX(), nullptr).IsValid()) << "later entries keep their numbers";
    heard = Listen(3 * kLowFrames);
    EXPECT_EQ(heard.left, kHigh);
}

TEST_F(XSoundTest, SettingsGateEveryPlay)
{
    auto sound = MakeSound();
    struct Case {
        bool saverRunning, saverSound, effects, areaSounds, onlyInFront, active;
        EShlMode mode;
        bool plays;
    };
    // Two conditions decide. The first is one switch: mPlaySound while the screen saver runs,
    // mPlaySoundEffects otherwise. The second applies when mOnlySoundInFront is set: the program
    // must then be active or in eShlBackground mode. The last row passes the first condition and
    // fails the second, so the saver is not exempt from it.
    const Case cases[] = {
        {false, true, true, true, false, false, eShlNormal, true},
        {false, true, false, true, false, true, eShlNormal, false},
        // Area sounds are the area's own switch; an object's sounds do not ask it.
        {false, false, true, false, false, false, eShlNormal, true},
        {false, true, true, true, true, false, eShlNormal, false},
        {false, true, true, true, true, true, eShlNormal, true},
        {false, true, true, true, true, false, eShlBackground, true},
        {false, true, true, true, true, false, eShlFullscreen, false},
        // The screen saver has its own switch in place of "Play Sound Effects".
        {true, true, false, true, false, false, eShlScreenSaver, true},
        {true, false, true, true, false, false, eShlScreenSaver, false},
        {true, true, true, true, true, false, eShlScreenSaver, false},
    };
    CShlGlobals* shell = Get_ShlGlobals();
    CSSvGlobals* saver = Get_SSvGlobals();
    int group = 0;
    for (const Case& c : cases) {
        // Each row sets all of the switches, so no row depends on the one before it.
        shell->mScreenSaverRunning = c.saverRunning;
        saver->mPlaySound = c.saverSound;
        shell->mPlaySoundEffects = c.effects;
        shell->mPlayAreaSounds = c.areaSounds;
        shell->mOnlySoundInFront = c.onlyInFront;
        shell->mActive = c.active;
        shell->mShlMode = c.mode;
        const std::string what = "saver " + std::to_string(c.saverRunning) + std::to_string(c.saverSound) +
                                 " effects " + std::to_string(c.effects) + " area " + std::to_string(c.areaSounds) +
                                 " front " + std::to_string(c.onlyInFront) + " active " + std::to_string(c.active) +
                                 " mode " + std::to_string(int(c.mode));
        DxSHandle h = sound->XSoundPlay(1, XSoundFX(), &group);
        EXPECT_EQ(h.IsValid(), c.plays) << what;
        // Listening for twice the length lets this sound finish, so the play by name below is
        // measured alone.
        EXPECT_EQ(Listen(2 * kHighFrames).frames, c.plays ? kHighFrames : 0u) << what;
        // Playing by name has to obey the same settings as playing by index.
        EXPECT_EQ(sound->XSoundPlay("\\Art\\Snd\\low.wav", XSoundFX(), &group).IsValid(), c.plays) << what;
        EXPECT_EQ(Listen(2 * kLowFrames).frames, c.plays ? kLowFrames : 0u) << what;
        sound->XSoundStop(h); // harmless either way
    }
}

TEST_F(XSoundTest, PauseAllStopsWhatPlaysAndResumeRestartsOnlyThat)
{
    WriteContent("Art/Snd/long.wav", PcmMono16(std::vector<int16_t>(22050, 5000)));
    WriteContent("Art/Snd/short.wav", PcmMono16(std::vector<int16_t>(500, 7000)));
    auto sound = MakeSound("long.wav\nshort.wav\n");
    ASSERT_TRUE(sound->XSoundPlay(1, XSoundFX(), nullptr).IsValid());
    // The short sound ends halfway through this stretch, so it is already finished when everything
    // is paused.
    EXPECT_EQ(Listen(1000).frames, 500u);
    ASSERT_TRUE(sound->XSoundPlay(0, XSoundFX(), nullptr).IsValid());
    EXPECT_EQ(Listen(1000).frames, 1000u);

    XSound::XSoundPauseAll(true);
    // 5000 frames pass on the clock, but a paused sound does not move forward.
    EXPECT_EQ(Listen(5000).frames, 0u);
    XSound::XSoundPauseAll(false);
    const Heard resumed = Listen(30000);
    // 1000 of the 22050 frames were heard before the pause, which leaves 21050. Had the short
    // sound restarted too, the first level would be 12000.
    EXPECT_EQ(resumed.frames, 22050u - 1000u) << "the long sound goes on where it stopped";
    EXPECT_EQ(resumed.left, 5000) << "the finished short sound stays finished";

    // Muting keeps sounds running silently.
    DxSHandle h = sound->XSoundPlay(0, XSoundFX(), nullptr);
    ASSERT_TRUE(h.IsValid());
    XSound::XSoundMuteAll(true);
    EXPECT_EQ(Listen(1000).frames, 0u);
    XSound::XSoundMuteAll(false);
    // The number matches the pause case for a different reason: the 1000 muted frames were used up
    // unheard, so 21050 remain after the mute.
    EXPECT_EQ(Listen(30000).frames, 22050u - 1000u);
}

TEST_F(XSoundTest, GroupsAndOwnersControlTheirOwnSoundsOnly)
{
    WriteContent("Art/Snd/long.wav", PcmMono16(std::vector<int16_t>(22050, 1000)));
    auto a = MakeSound("long.wav\n");
    auto b = MakeSound("long.wav\n");
    int groupA = 0, groupB = 0;
    ASSERT_TRUE(a->XSoundPlay(0, XSoundFX(), &groupA).IsValid());
    ASSERT_TRUE(b->XSoundPlay(0, XSoundFX(), &groupB).IsValid());
    // Both sounds hold a level of 1000 and the mix adds them, so the level tells how many are
    // playing. The short stretches in this test stay far from the end of the 22050 frames.
    EXPECT_EQ(Listen(100).left, 2000);

    a->XSoundPauseGroup(&groupA);
    EXPECT_EQ(Listen(100).left, 1000);
    a->XSoundPlayGroup(&groupA);
    EXPECT_EQ(Listen(100).left, 2000);
    // Volume 80 is a tenth of the level, so the mix is 1000 + 100. Object a asks, although the
    // sound was started by b: the group address decides which sounds change.
    a->XSoundSetGroupEffects(&groupB, XSoundFX{80, 0, 0, false});
    EXPECT_EQ(Listen(100).left, 1100);

    // An object that goes takes its sounds with it.
    a.reset();
    // The 100 that remains belongs to b, which also confirms that the change above reached its
    // sound and not the one of a.
    EXPECT_EQ(Listen(100).left, 100);
    b->XSoundStopMine();
    EXPECT_EQ(Listen(100).frames, 0u);
}

TEST_F(XSoundTest, FailedStartWarnsOncePerRunAndLeavesTheObjectSilent)
{
    // No sound output at all: the real backend with a driver that does not exist.
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    // Copied into a string because the setenv call below may invalidate the pointer from getenv.
    const std::string savedDriver = saved ? saved : "";
    setenv("SDL_AUDIODRIVER", "kovi-no-such-driver", 1);
    platform::SetAudioBackend(platform::AudioBackend::kSdl);
    // Switched off, a warning shows no box but is still handled.
    Get_DlgGlobals()->mWarnAboutSoundInit = false;
    WriteContent("Art/Sounds_Test.txt", "Sounds root path=Art\\Snd\nlow.wav\n");

    // Both values are static and outlive a test, so they are reset to keep an earlier error from
    // being taken for this one.
    XApex::theirError = XApex::lastClearedError = kErrNone;
    XSound first;
    EXPECT_FALSE(first.XSoundInit(kList));
    // A handled warning moves on: theirError is clear again and lastClearedError keeps the code.
    // This is how the test sees the warning without a box.
    EXPECT_EQ(XApex::lastClearedError, kErrSoundInit);
    EXPECT_EQ(XApex::theirError, kErrNone);
    EXPECT_NE(m_trace.find("XSound class failed to init because"), std::string::npos) << m_trace;

    // Cleared again so that a second warning would leave its mark. The second object must still
    // fail and trace the reason, but without warning.
    XApex::lastClearedError = kErrNone;
    m_trace.clear();
    XSound second;
    EXPECT_FALSE(second.XSoundInit(kList));
    EXPECT_EQ(XApex::lastClearedError, kErrNone) << "the warning came again";
    EXPECT_NE(m_trace.find("SoundManager class was unable to initialize."), std::string::npos) << m_trace;

    EXPECT_FALSE(first.IsInitialized());
    EXPECT_EQ(first.GetManager(), nullptr);
    DxSHandle h = first.XSoundPlay(0, XSoundFX(), nullptr);
    EXPECT_FALSE(h.IsValid());
    // The object never started and has no manager, yet stopping one sound or all of them must do
    // no harm.
    first.XSoundStop(h);
    first.XSoundStopAll();

    // A variable that was not set is removed again instead of being left empty, since the two can
    // mean different things to a reader of the environment.
    if (saved)
        setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    // The backend choice is shared by the whole process, so it goes back to headless before other
    // tests run.
    platform::SetAudioBackend(platform::AudioBackend::kHeadless);
}

} // namespace
