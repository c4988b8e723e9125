/*
 * Checks mixing, locking, notifications and refused arguments on a headless audio device that
 * produces output only as the test asks for frames. The fixture sets and starts a 22050 Hz, 16-bit
 * stereo output, Buffer uploads raw bytes, AdvanceFrames mixes them, and L and R read the result
 * by frame. Nothing waits for real time, so the tests can name the exact frame at which a sample,
 * a signal or a stop is due.
 */
#include "Platform/Audio.h"
#include "Platform/AudioHeadless.h"
#include "Platform/Event.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace platform;

namespace {

AudioFormat Format(uint16_t channels, uint32_t rate, uint16_t bits)
{
    AudioFormat f;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    return f;
}

// The primary is started before each test because a device that has not been started gives only
// zeros, as the last test here shows.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(device.SetPrimaryFormat(Format(2, 22050, 16)), kAudioOk);
        ASSERT_EQ(device.StartPrimary(), kAudioOk);
    }

    // Makes a buffer exactly as long as the bytes and fills it under one lock from offset 0, which
    // cannot wrap, so copying the first part is enough. The bytes must be whole frames and not
    // empty, since CreateBuffer refuses anything else.
    std::unique_ptr<AudioBuffer> Buffer(const AudioFormat& f, const std::vector<uint8_t>& bytes)
    {
        std::unique_ptr<AudioBuffer> b;
        EXPECT_EQ(device.CreateBuffer(f, uint32_t(bytes.size()), &b), kAudioOk);
        void *p1, *p2;
        uint32_t n1, n2;
        EXPECT_EQ(b->Lock(0, uint32_t(bytes.size()), &p1, &n1, &p2, &n2), kAudioOk);
        std::memcpy(p1, bytes.data(), n1);
        EXPECT_EQ(b->Unlock(p1, n1, p2, n2), kAudioOk);
        return b;
    }

    // Output is interleaved, so frame 3 is samples 6 and 7. The index counts from the last
    // ClearOutput, and a test must have advanced at least i + 1 frames before reading.
    int16_t L(size_t i) const { return device.Output()[2 * i]; }
    int16_t R(size_t i) const { return device.Output()[2 * i + 1]; }

    HeadlessAudioDevice device;
};

// Writes each sample low byte first: -2000 is 0xF830 and becomes 0x30, 0xF8. The conversion to
// uint16_t comes before the shift so that no negative value is shifted.
std::vector<uint8_t> Le16(std::initializer_list<int> samples)
{
    std::vector<uint8_t> v;
    for (int s : samples) {
        v.push_back(uint8_t(s));
        v.push_back(uint8_t(uint16_t(s) >> 8));
    }
    return v;
}

} // namespace

// Eight-bit samples are unsigned with silence at 0x80 and come out as (byte - 128) * 256. So 0xFF
// gives 32512, 0x00 gives -32768, and 0x90 and 0x70 give 4096 and -4096.
TEST_F(AudioTest, FormatsReachBothChannels)
{
    struct Case {
        const char* what;
        AudioFormat format;
        std::vector<uint8_t> bytes;
        std::vector<std::pair<int, int>> expected;
    };
    for (const Case& c : {Case{"16-bit mono", Format(1, 22050, 16), Le16({1000, -2000}), {{1000, 1000}, {-2000, -2000}}},
                          Case{"16-bit stereo", Format(2, 22050, 16), Le16({1000, -2000, 3, 4}), {{1000, -2000}, {3, 4}}},
                          Case{"8-bit mono", Format(1, 22050, 8), {0x80, 0xFF, 0x00}, {{0, 0}, {127 << 8, 127 << 8}, {-32768, -32768}}},
                          Case{"8-bit stereo", Format(2, 22050, 8), {0x90, 0x70}, {{16 << 8, -16 << 8}}}}) {
        SCOPED_TRACE(c.what);
        device.ClearOutput();
        auto b = Buffer(c.format, c.bytes);
        ASSERT_EQ(b->Play(false), kAudioOk);
        // One frame more than the sound has, to see that silence follows and that the buffer has
        // stopped by itself.
        device.AdvanceFrames(uint32_t(c.expected.size() + 1));
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(L(i), c.expected[i].first) << i;
            EXPECT_EQ(R(i), c.expected[i].second) << i;
        }
        EXPECT_EQ(L(c.expected.size()), 0);
        // Starts at a wrong value so that a GetStatus that wrote nothing would be noticed.
        uint32_t status = 1;
        EXPECT_EQ(b->GetStatus(&status), kAudioOk);
        EXPECT_EQ(status, 0u);
    }
}

// Two loud buffers add up to 30000 + 30000 = 60000, which is held at 32767 rather than wrapping to
// a negative value. In the second frame 30000 and -30000 cancel.
TEST_F(AudioTest, SumsClipAndResampleBetweenSamples)
{
    auto a = Buffer(Format(1, 22050, 16), Le16({30000, 30000}));
    auto b = Buffer(Format(1, 22050, 16), Le16({30000, -30000}));
    a->Play(false);
    b->Play(false);
    device.AdvanceFrames(2);
    EXPECT_EQ(L(0), 32767);
    EXPECT_EQ(L(1), 0);

    // Half the output rate: every second frame lies halfway between two samples.
    device.ClearOutput();
    // The read position moves half a sample per frame: 0, 0.5, 1, 1.5, 2, 2.5. At 2.5 there is no
    // next sample to blend with, so the last one, 3000, is held before silence.
    auto slow = Buffer(Format(1, 11025, 16), Le16({0, 1000, 3000}));
    slow->Play(false);
    device.AdvanceFrames(7);
    std::vector<int16_t> left;
    for (int i = 0; i < 7; ++i) left.push_back(L(i));
    EXPECT_EQ(left, (std::vector<int16_t>{0, 500, 1000, 2000, 3000, 3000, 0}));
}

TEST_F(AudioTest, LockComesInTwoPartsAcrossTheEnd)
{
    auto b = Buffer(Format(1, 22050, 16), std::vector<uint8_t>(16, 0));
    void *p1, *p2;
    uint32_t n1, n2;
    // Eight bytes from offset 12 of a 16-byte buffer are bytes 12 to 15 and then 0 to 3.
    ASSERT_EQ(b->Lock(12, 8, &p1, &n1, &p2, &n2), kAudioOk);
    EXPECT_EQ(n1, 4u);
    EXPECT_EQ(n2, 4u);
    // The refused lock has to leave the pointers and sizes alone, because the copies below still
    // use those of the first lock.
    EXPECT_EQ(b->Lock(0, 2, &p1, &n1, &p2, &n2), kAudioInvalidCall) << "one lock at a time";
    auto bytes = Le16({1, 2, 3, 4});
    // Samples 1 and 2 land at the end of the buffer, in places 6 and 7, and samples 3 and 4 at its
    // start. Playback therefore begins with 3, 4.
    std::memcpy(p1, bytes.data(), 4);
    std::memcpy(p2, bytes.data() + 4, 4);
    // A refused unlock must keep the lock held, or the correct call after it would fail.
    EXPECT_EQ(b->Unlock(p2, n1, p1, n2), kAudioInvalidParam) << "parts swapped";
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), kAudioOk);

    b->Play(false);
    device.AdvanceFrames(8);
    std::vector<int16_t> left;
    for (int i = 0; i < 8; ++i) left.push_back(L(i));
    EXPECT_EQ(left, (std::vector<int16_t>{3, 4, 0, 0, 0, 0, 1, 2}));

    struct Case {
        uint32_t offset, bytes;
    };
    // In turn: an offset just at the end, an empty range, a range longer than the buffer, and an
    // offset far outside.
    for (Case c : {Case{16, 2}, Case{0, 0}, Case{0, 17}, Case{100, 2}})
        EXPECT_EQ(b->Lock(c.offset, c.bytes, &p1, &n1, &p2, &n2), kAudioInvalidParam) << c.offset << "+" << c.bytes;
}

TEST_F(AudioTest, NotificationsFireAsThePositionPassesAndOnStop)
{
    // 4 blocks of 8 frames, 16-bit mono: offsets as a stream uses them, the last one byte before the end.
    const uint32_t n = 16;
    auto b = Buffer(Format(1, 22050, 16), std::vector<uint8_t>(4 * n, 0));
    auto fill = std::make_shared<Event>(Event::kManualReset);
    auto last = std::make_shared<Event>(Event::kManualReset);
    auto stop = std::make_shared<Event>(Event::kManualReset);
    AudioNotify points[] = {{n, fill}, {4 * n - 1, last}, {kAudioNotifyStop, stop}};
    ASSERT_EQ(b->SetNotifications(points, 3), kAudioOk);
    ASSERT_EQ(b->Play(true), kAudioOk);

    // A frame is two bytes here, so seven frames reach byte 14 and the eighth reaches the point at
    // 16.
    device.AdvanceFrames(7);
    EXPECT_FALSE(fill->IsSet());
    device.AdvanceFrames(1);
    EXPECT_TRUE(fill->IsSet()) << "reached byte 16";
    // That makes 31 frames, byte 62, just short of the point at 63. The next frame steps from 62
    // to 64, so the point must fire although the position never equals it.
    device.AdvanceFrames(23);
    EXPECT_FALSE(last->IsSet());
    device.AdvanceFrames(1);
    EXPECT_TRUE(last->IsSet()) << "wrapped past the end";
    uint32_t play = 1, write = 0;
    b->GetPosition(&play, &write);
    EXPECT_EQ(play, 0u);
    EXPECT_FALSE(stop->IsSet());
    b->Stop();
    EXPECT_TRUE(stop->IsSet());

    // A one-shot buffer stops by itself at the end, signals its stop and rewinds.
    stop->Reset();
    // Four bytes before the end leaves two frames, so the third frame finds the buffer finished.
    ASSERT_EQ(b->SetPosition(4 * n - 4), kAudioOk);
    b->Play(false);
    device.AdvanceFrames(3);
    EXPECT_TRUE(stop->IsSet());
    b->GetPosition(&play, &write);
    EXPECT_EQ(play, 0u);

    AudioNotify outside{4 * n, fill};
    EXPECT_EQ(b->SetNotifications(&outside, 1), kAudioInvalidParam);
    AudioNotify noEvent{0, nullptr};
    EXPECT_EQ(b->SetNotifications(&noEvent, 1), kAudioInvalidParam);
}

TEST_F(AudioTest, RefusesWhatItCannotMixOrSet)
{
    std::unique_ptr<AudioBuffer> b;
    struct Case {
        AudioFormat format;
        uint32_t bytes;
        AudioResult result;
    };
    // The rates 99 and 100001 are refused, and so is a stereo buffer of 6 bytes, which is one and
    // a half frames of 4 bytes.
    for (Case c : {Case{Format(3, 22050, 16), 6, kAudioBadFormat}, Case{Format(1, 22050, 24), 3, kAudioBadFormat},
                   Case{Format(1, 99, 16), 2, kAudioBadFormat}, Case{Format(1, 100001, 16), 2, kAudioBadFormat},
                   Case{Format(1, 22050, 16), 0, kAudioInvalidParam}, Case{Format(2, 22050, 16), 6, kAudioInvalidParam}})
        EXPECT_EQ(device.CreateBuffer(c.format, c.bytes, &b), c.result);
    EXPECT_EQ(device.SetPrimaryFormat(Format(2, 44100, 16)), kAudioBadFormat);

    ASSERT_EQ(device.CreateBuffer(Format(1, 22050, 16), 4, &b), kAudioOk);
    EXPECT_EQ(b->SetVolume(1), kAudioInvalidParam);
    EXPECT_EQ(b->SetVolume(-10001), kAudioInvalidParam);
    EXPECT_EQ(b->SetPan(10001), kAudioInvalidParam);
    EXPECT_EQ(b->SetFrequency(99), kAudioInvalidParam);
    EXPECT_EQ(b->SetFrequency(100001), kAudioInvalidParam);
    // Zero is accepted although 99 is not, so a range check has to let it through.
    EXPECT_EQ(b->SetFrequency(0), kAudioOk);
    EXPECT_EQ(b->SetPosition(4), kAudioInvalidParam);
}

// Uses a device of its own because the fixture's is already started. StartPrimary is refused while
// no primary format is set, and a buffer must still answer after its device is destroyed.
TEST(AudioDevice, NothingPlaysBeforeThePrimaryStartsAndBuffersOutliveTheirDevice)
{
    auto device = std::make_unique<HeadlessAudioDevice>();
    std::unique_ptr<AudioBuffer> b;
    ASSERT_EQ(device->CreateBuffer(Format(1, 22050, 16), 4, &b), kAudioOk);
    b->Play(true);
    device->AdvanceFrames(4);
    for (int16_t s : device->Output()) ASSERT_EQ(s, 0);
    EXPECT_FALSE(device->PrimaryRunning());
    EXPECT_EQ(device->StartPrimary(), kAudioUninitialised);
    device.reset();
    uint32_t status = 0;
    EXPECT_EQ(b->GetStatus(&status), kAudioOk);
    EXPECT_EQ(b->Stop(), kAudioOk);
}
