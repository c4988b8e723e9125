/*
 * Plays a known ramp of samples through the SDL backend with its disk driver and compares the file
 * it writes with what went in. Each test names the file through environment variables, opens the
 * device, fills a mono buffer under a lock, plays it once and polls until it stops. An inner block
 * destroys the buffer and then the device before the file is read back. The second test also
 * measures the file before playing, to show that silence alone writes nothing.
 */
#include "Platform/Audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

using namespace platform;

// SDL's "disk" driver writes what it is given to a file, at the pace of a sound card.
TEST(AudioSdl, PlaysThroughTheDiskDriver)
{
    // mkdtemp replaces the X characters in place, so the template has to be a writable array.
    char tmpl[] = "/tmp/kovi-sdl-XXXXXX";
    const std::filesystem::path dir = mkdtemp(tmpl);
    const std::string file = (dir / "out.raw").string();
    // SDL picks its driver and file name from the environment when audio is opened, so both
    // variables have to be set before OpenAudioDevice.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    SetAudioBackend(AudioBackend::kSdl);

    std::vector<int16_t> pattern(2205); // a tenth of a second
    // The ramp runs from 500 to 500 + 3 * 2204 = 7112. No sample is zero, so silence before it can
    // be skipped, and no two are equal, so a lost or repeated sample shows.
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = int16_t(500 + 3 * i);
    {
        AudioResult r;
        std::unique_ptr<AudioDevice> device = OpenAudioDevice(&r);
        if (!device) {
            std::filesystem::remove_all(dir);
            GTEST_SKIP() << "no SDL disk audio driver";
        }
        AudioFormat primary;
        primary.channels = 2;
        primary.samplesPerSec = 22050;
        primary.bitsPerSample = 16;
        ASSERT_EQ(device->SetPrimaryFormat(primary), kAudioOk);
        ASSERT_EQ(device->StartPrimary(), kAudioOk);

        AudioFormat mono = primary;
        mono.channels = 1;
        std::unique_ptr<AudioBuffer> buffer;
        // Sizes are in bytes: 2205 samples of two bytes make 4410.
        ASSERT_EQ(device->CreateBuffer(mono, uint32_t(pattern.size() * 2), &buffer), kAudioOk);
        void *p1, *p2;
        uint32_t n1, n2;
        ASSERT_EQ(buffer->Lock(0, uint32_t(pattern.size() * 2), &p1, &n1, &p2, &n2), kAudioOk);
        // A lock over the whole buffer from offset 0 does not cross the end, so the first part
        // holds everything and the second needs no copy.
        std::memcpy(p1, pattern.data(), n1);
        ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), kAudioOk);
        ASSERT_EQ(buffer->Play(false), kAudioOk);

        uint32_t status = kAudioStatusPlaying;
        // The sound lasts a tenth of a second. The limit of 500 polls, about five seconds, keeps a
        // buffer that never stops from hanging the test.
        for (int i = 0; i < 500 && (status & kAudioStatusPlaying); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            buffer->GetStatus(&status);
        }
        EXPECT_EQ(status & kAudioStatusPlaying, 0u);
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    std::ifstream in(file, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(dir);
    std::vector<int16_t> out(raw.size() / 2);
    std::memcpy(out.data(), raw.data(), out.size() * 2);

    // The ramp starts at 500, so the first sample that is not zero is the left channel of its
    // first frame.
    size_t first = 0;
    while (first < out.size() && out[first] == 0) ++first;
    // Each mono sample is written to both channels, so 2205 samples need 4410 values after the
    // silence. This check also keeps the indexes below inside the vector.
    ASSERT_GE(out.size(), first + pattern.size() * 2) << "the sound did not reach the file whole";
    for (size_t i = 0; i < pattern.size(); ++i) {
        ASSERT_EQ(out[first + 2 * i], pattern[i]) << i;
        ASSERT_EQ(out[first + 2 * i + 1], pattern[i]) << i;
    }
}

// While nothing plays the output sleeps: nothing reaches the card, however long the silence. The first sound
// wakes it at once and is the first thing the card receives.
TEST(AudioSdl, SleepsThroughSilenceAndWakesForTheFirstSound)
{
    char tmpl[] = "/tmp/kovi-sdl-XXXXXX";
    const std::filesystem::path dir = mkdtemp(tmpl);
    const std::string file = (dir / "out.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    SetAudioBackend(AudioBackend::kSdl);

    std::vector<int16_t> pattern(1103); // a twentieth of a second
    // The cast keeps the sum signed. The ramp falls from -700 to -700 - 5 * 1102 = -6210 and never
    // touches zero.
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = int16_t(-700 - 5 * int(i));
    uintmax_t silentBytes = 0;
    {
        AudioResult r;
        std::unique_ptr<AudioDevice> device = OpenAudioDevice(&r);
        if (!device) {
            std::filesystem::remove_all(dir);
            GTEST_SKIP() << "no SDL disk audio driver";
        }
        AudioFormat primary;
        primary.channels = 2;
        primary.samplesPerSec = 22050;
        primary.bitsPerSample = 16;
        ASSERT_EQ(device->SetPrimaryFormat(primary), kAudioOk);
        ASSERT_EQ(device->StartPrimary(), kAudioOk);
        // Starting twice must not stop the output (SDL's thread is waiting for sound meanwhile).
        ASSERT_EQ(device->StartPrimary(), kAudioOk);

        AudioFormat mono = primary;
        mono.channels = 1;
        std::unique_ptr<AudioBuffer> buffer;
        ASSERT_EQ(device->CreateBuffer(mono, uint32_t(pattern.size() * 2), &buffer), kAudioOk);
        void *p1, *p2;
        uint32_t n1, n2;
        ASSERT_EQ(buffer->Lock(0, uint32_t(pattern.size() * 2), &p1, &n1, &p2, &n2), kAudioOk);
        std::memcpy(p1, pattern.data(), n1);
        ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), kAudioOk);

        // A quarter of a second is eleven periods at the card's pace.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        // The driver may not have created the file yet, and file_size throws for a missing one, so
        // a missing file counts as zero bytes.
        silentBytes = std::filesystem::exists(file) ? std::filesystem::file_size(file) : 0;

        ASSERT_EQ(buffer->Play(false), kAudioOk);
        uint32_t status = kAudioStatusPlaying;
        for (int i = 0; i < 500 && (status & kAudioStatusPlaying); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            buffer->GetStatus(&status);
        }
        EXPECT_EQ(status & kAudioStatusPlaying, 0u);
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    std::ifstream in(file, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(dir);
    EXPECT_EQ(silentBytes, 0u) << "the output ran through the silence";
    std::vector<int16_t> out(raw.size() / 2);
    std::memcpy(out.data(), raw.data(), out.size() * 2);
    // A thread that was slow to wake on a loaded machine may hand the card part of one silent period first.
    size_t start = 0;
    while (start < out.size() && out[start] == 0) ++start;
    // The index counts samples of both channels, so half of it is the number of silent frames.
    EXPECT_LE(start / 2, size_t(1024)) << "more than a period of silence before the sound";
    // An odd index would point at a right sample. Stepping back to the even one, 7 to 6 for
    // example, lines the comparison up with a whole frame.
    start -= start % 2;
    ASSERT_GE(out.size() - start, pattern.size() * 2) << "the sound did not reach the file whole";
    for (size_t i = 0; i < pattern.size(); ++i) {
        ASSERT_EQ(out[start + 2 * i], pattern[i]) << i;
        ASSERT_EQ(out[start + 2 * i + 1], pattern[i]) << i;
    }
}
