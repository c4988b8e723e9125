#include "Engine/sound/XSound.h"

#include "Engine/sound/Wave.h"
#include "Platform/PathResolver.h"
#include "Support/AudioBackendChoice.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace fs = std::filesystem;

// The real program's backend with SDL's "disk" driver, which writes the mix to a file at the pace of a sound
// card: sound 0 of the default shared list must land in the file whole, after the silence that came first.
TEST(XSoundDisk, ListEntryPlaysThroughTheRealBackend)
{
    testfiles::TempFolder temp;
    platform::PathResolver& resolver = platform::ThePathResolver();
    const fs::path savedContent = resolver.ContentRoot(), savedUser = resolver.UserRoot();
    resolver.SetRoots(KOVI_BUILD_ROOT, temp / "user");
    const std::string file = (temp / "out.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    const AudioBackendChoice real(platform::AudioBackend::kSdl);

    constexpr int kSilenceMs = 300;
    bool started = false;
    {
        XSound sound;
        started = sound.XSoundInit("\\Art\\AutoBuild\\Sounds_Global.txt");
        if (started) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kSilenceMs));
            DxSHandle h = sound.XSoundPlay(0, XSoundFX(), &sound);
            EXPECT_TRUE(h.IsValid());
            for (int i = 0; i < 500 && sound.GetManager()->GetIsPlaying(h); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            EXPECT_FALSE(sound.GetManager()->GetIsPlaying(h));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    resolver.SetRoots(savedContent, savedUser);
    if (!started) GTEST_SKIP() << "no SDL disk audio driver";

    CWave wave;
    // Entry 0 of the shared list.
    const std::vector<uint8_t> image = testfiles::ReadFile(fs::path(KOVI_BUILD_ROOT) / "Art/Sounds/rattle_1.wav");
    ASSERT_TRUE(wave.Create("rattle_1", image.data(), uint32_t(image.size())));
    ASSERT_EQ(wave.GetFormat().wBitsPerSample, 16);
    std::vector<int16_t> sound(wave.GetDataSize() / 2);
    std::memcpy(sound.data(), wave.GetData(), sound.size() * 2);
    size_t soundFirst = 0;
    while (soundFirst < sound.size() && sound[soundFirst] == 0) ++soundFirst;

    const std::vector<uint8_t> raw = testfiles::ReadFile(file);
    std::vector<int16_t> out(raw.size() / 2);
    std::memcpy(out.data(), raw.data(), out.size() * 2);
    size_t first = 0;
    while (2 * first < out.size() && out[2 * first] == 0) ++first;
    ASSERT_LT(2 * first, out.size()) << "nothing but silence";
    // The output sleeps while nothing plays, so the silence before the sound never reaches the file.
    const double startMs = 1000.0 * double(first) / 22050;
    EXPECT_LT(startMs, kSilenceMs - 100) << "silence was mixed while nothing played";
    ASSERT_GE(out.size(), 2 * (first + sound.size() - soundFirst)) << "the sound did not reach the file whole";
    for (size_t i = soundFirst; i < sound.size(); ++i) {
        const size_t at = 2 * (first + i - soundFirst);
        ASSERT_EQ(out[at], sound[i]) << i;
        ASSERT_EQ(out[at + 1], sound[i]) << i;
    }
    for (size_t at = 2 * (first + sound.size() - soundFirst); at < out.size(); ++at) ASSERT_EQ(out[at], 0) << at;
}
