#include "Engine/sound/DxSound.h"

#include "Engine/sound/SoundMessage.h"
#include "Platform/AudioHeadless.h"
#include "Support/AudioBackendChoice.h"
#include "Support/WaveImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace wavetest;

namespace {

// "s" and the number, built so that the release compiler does not misread the copy.
std::string SoundName(int i)
{
    std::string name(1, 's');
    name += std::to_string(i);
    return name;
}

constexpr uint32_t kBlockFrames = 11025; // half a second of 22050 Hz mono: one stream block

std::vector<int16_t> Constant(size_t n, int16_t level) { return std::vector<int16_t>(n, level); }

// Never zero, and different from frame to frame, so a misplaced block shows.
std::vector<int16_t> DxSoundPattern(size_t n)
{
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = int16_t(1000 + i % 20000);
    return s;
}

CWave MakeWave(const std::string& name, const std::vector<int16_t>& samples, uint32_t rate = 22050)
{
    CWave w;
    auto image = PcmMono16(samples, rate);
    EXPECT_TRUE(w.Create(name.c_str(), image.data(), uint32_t(image.size())));
    return w;
}

class DxSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sound = std::make_unique<CDxSound>();
        ASSERT_TRUE(sound->Init(nullptr, 2));
        device = dynamic_cast<platform::HeadlessAudioDevice*>(CDxSound::GetDevice());
        ASSERT_NE(device, nullptr);
    }

    DxSHandle Play(const std::string& name, const std::vector<int16_t>& samples, const CDxSoundFX& fx = {},
                   const void* group = nullptr, CDxSound* by = nullptr)
    {
        auto image = PcmMono16(samples);
        return (by ? by : sound.get())->CacheAndPlaySound(name.c_str(), image.data(), uint32_t(image.size()), fx, group);
    }

    // Left and right of output frame i.
    int16_t L(size_t i) const { return device->Output()[2 * i]; }
    int16_t R(size_t i) const { return device->Output()[2 * i + 1]; }
    size_t Frames() const { return device->Output().size() / 2; }

    // Advances a step at a time until the handle stops; the frame count when it did.
    uint64_t RunUntilStopped(DxSHandle& h, uint64_t limit)
    {
        while (device->FramesPlayed() < limit) {
            device->AdvanceFrames(platform::HeadlessAudioDevice::kStepFrames);
            if (!sound->GetIsPlaying(h)) return device->FramesPlayed();
        }
        return 0;
    }

    std::unique_ptr<CDxSound> sound;
    platform::HeadlessAudioDevice* device = nullptr;
    AudioBackendChoice m_audio;
};

TEST_F(DxSoundTest, PlayedSoundReachesTheMixWholeAndOnce)
{
    const auto samples = DxSoundPattern(1000);
    DxSHandle h = Play("one", samples);
    ASSERT_TRUE(h.IsValid());
    EXPECT_STREQ(h.GetName(), "one");
    EXPECT_TRUE(sound->GetIsPlaying(h));
    device->AdvanceFrames(2000);
    ASSERT_EQ(Frames(), 2000u);
    for (size_t i = 0; i < 1000; ++i) {
        ASSERT_EQ(L(i), samples[i]) << i;
        ASSERT_EQ(R(i), samples[i]) << i;
    }
    for (size_t i = 1000; i < 2000; ++i) ASSERT_EQ(L(i), 0) << i;
    // Finished, yet still cached and live: a replay starts from the beginning.
    EXPECT_FALSE(sound->GetIsPlaying(h));
    EXPECT_TRUE(h.IsValid());
    device->ClearOutput();
    sound->Play(h);
    device->AdvanceFrames(10);
    EXPECT_EQ(L(0), samples[0]);
}

TEST_F(DxSoundTest, SameRequestReusesSlotAndSerialAnyDifferenceTakesAnother)
{
    int group = 0, other = 0;
    const CDxSoundFX base(-300, 500, 0, false);
    DxSHandle first = Play("cached", DxSoundPattern(50), base, &group);
    ASSERT_TRUE(first.IsValid());

    DxSHandle again = sound->PlayCachedSound("cached", CDxSoundFX(-300, 500, 0, true), &group);
    ASSERT_TRUE(again.IsValid()) << "the loop flag is not part of the match";
    EXPECT_EQ(again.m_nSlot, first.m_nSlot);
    EXPECT_EQ(again.m_nSerial, first.m_nSerial);

    struct Case {
        const char* what;
        CDxSoundFX fx;
        const void* group;
    };
    for (const Case& c : {Case{"volume", CDxSoundFX(-301, 500, 0, false), &group},
                          Case{"pan", CDxSoundFX(-300, 501, 0, false), &group},
                          Case{"frequency", CDxSoundFX(-300, 500, 22000, false), &group},
                          Case{"group", base, &other}}) {
        EXPECT_FALSE(sound->PlayCachedSound("cached", c.fx, c.group).IsValid()) << c.what;
    }
    EXPECT_FALSE(sound->PlayCachedSound("Cached", base, &group).IsValid()) << "names match exactly";
    const uint32_t used = CDxSound::GetBuffersUsed();
    DxSHandle second = Play("cached", DxSoundPattern(50), CDxSoundFX(-301, 500, 0, false), &group);
    EXPECT_NE(second.m_nSlot, first.m_nSlot);
    EXPECT_EQ(CDxSound::GetBuffersUsed(), used + 1);
}

TEST_F(DxSoundTest, LoopedReplayOfACachedSoundLeavesItsStoredLoopFlagAlone)
{
    const auto samples = DxSoundPattern(100);
    DxSHandle h = Play("once", samples);
    ASSERT_TRUE(h.IsValid());
    DxSHandle looped = sound->PlayCachedSound("once", CDxSoundFX(0, 0, 0, true), nullptr);
    ASSERT_TRUE(looped.IsValid());
    device->AdvanceFrames(1000);
    EXPECT_TRUE(sound->GetIsPlaying(looped)) << "the replay itself loops as asked";

    // Played again by its handle, the sound plays as it was cached: once.
    sound->Stop(looped);
    device->ClearOutput();
    sound->Play(looped);
    device->AdvanceFrames(1000);
    EXPECT_FALSE(sound->GetIsPlaying(looped));
    for (size_t i = 0; i < samples.size(); ++i) ASSERT_EQ(L(i), samples[i]) << i;
    for (size_t i = samples.size(); i < 1000; ++i) ASSERT_EQ(L(i), 0) << i;
}

TEST_F(DxSoundTest, FullTableRecyclesSilentSlotsFirstThenTheLeastRecentlyPlayed)
{
    const CDxSoundFX loop(0, 0, 0, true);
    std::vector<DxSHandle> h;
    for (int i = 0; i < CDxSound::eMaxSounds; ++i) {
        h.push_back(Play(SoundName(i), Constant(64, int16_t(100 + i)), loop));
        ASSERT_EQ(h.back().m_nSlot, uint32_t(i));
    }
    // Restarting each in turn leaves slot 0 the least recently played.
    for (auto& x : h) sound->Play(x);
    sound->Stop(h[10]);
    sound->Stop(h[20]);

    // A sound the mixer cannot take still costs the chosen slot its old sound: the old handle goes stale
    // rather than reach a slot that now holds another wave and no buffer.
    auto three = Riff({PcmFmt(3, 22050, 16), DataChunk(std::vector<uint8_t>(60, 1))});
    EXPECT_FALSE(sound->CacheAndPlaySound("three", three.data(), uint32_t(three.size()), loop, nullptr).IsValid());
    EXPECT_FALSE(h[10].IsValid());
    EXPECT_EQ(h[10].GetName(), nullptr);

    DxSHandle a = Play("a", Constant(64, 5000), loop);
    EXPECT_EQ(a.m_nSlot, 10u) << "the silent slot with the greater age, though slot 0 is older";
    EXPECT_TRUE(h[20].IsValid());

    sound->Play(h[20]); // all 80 play again
    DxSHandle b = Play("b", Constant(64, 7000), loop);
    EXPECT_EQ(b.m_nSlot, 0u);

    // The old handle of slot 0 is stale: it neither stops, pauses nor names the new sound.
    EXPECT_FALSE(h[0].IsValid());
    EXPECT_EQ(h[0].GetName(), nullptr);
    DxSHandle stale = h[0];
    stale.m_bValid = true; // even a handle that claims to be valid is checked against its slot
    sound->Stop(stale);
    sound->Pause(stale);
    EXPECT_FALSE(stale.m_bValid);
    EXPECT_TRUE(sound->GetIsPlaying(b));
    EXPECT_STREQ(b.GetName(), "b");
    EXPECT_FALSE(sound->GetIsPlaying(stale));
}

TEST_F(DxSoundTest, AmongEqualSlotsTheLowestIsRecycled)
{
    for (int i = 0; i < CDxSound::eMaxSounds; ++i) Play(SoundName(i), Constant(8, 1));
    device->AdvanceFrames(16); // all finished, all of age 0
    EXPECT_EQ(Play("new", Constant(8, 1)).m_nSlot, 0u);
}

TEST_F(DxSoundTest, PauseAllResumesOnlyWhatWasPlaying)
{
    const CDxSoundFX loop(0, 0, 0, true);
    DxSHandle a = Play("a", Constant(100, 1000), loop);
    DxSHandle b = Play("b", Constant(100, 2000), loop);
    DxSHandle c = Play("c", Constant(100, 4000), loop);
    sound->Stop(b);

    CDxSound::PauseAll(true);
    EXPECT_FALSE(sound->GetIsPlaying(a));
    EXPECT_FALSE(sound->GetIsPlaying(c));
    device->AdvanceFrames(300);
    for (size_t i = 0; i < Frames(); ++i) ASSERT_EQ(L(i), 0);

    CDxSound::PauseAll(false);
    EXPECT_TRUE(sound->GetIsPlaying(a));
    EXPECT_FALSE(sound->GetIsPlaying(b));
    EXPECT_TRUE(sound->GetIsPlaying(c));
    device->ClearOutput();
    device->AdvanceFrames(300);
    EXPECT_EQ(L(299), 5000);
}

TEST_F(DxSoundTest, UnmuteGivesEachSoundItsOwnVolumeBack)
{
    const CDxSoundFX loop(0, 0, 0, true);
    Play("quiet", Constant(100, 10000), CDxSoundFX(-2000, 0, 0, true)); // a tenth
    Play("full", Constant(100, 3000), loop);
    device->AdvanceFrames(100);
    const int16_t before = L(99);
    EXPECT_NEAR(before, 4000, 2);

    CDxSound::MuteAll(true);
    device->ClearOutput();
    device->AdvanceFrames(100);
    EXPECT_EQ(L(99), 0);

    CDxSound::MuteAll(false);
    device->ClearOutput();
    device->AdvanceFrames(100);
    EXPECT_EQ(L(99), before);
}

TEST_F(DxSoundTest, VolumePanAndFrequencyShapeTheMix)
{
    struct Case {
        const char* what;
        CDxSoundFX fx;
        int left, right;
        size_t frames;
    };
    // 1000 frames at 10000; volume and pan in hundredths of a decibel, 20 dB = a tenth.
    for (const Case& c : {Case{"plain", CDxSoundFX(0, 0, 0, false), 10000, 10000, 1000},
                          Case{"-6 dB", CDxSoundFX(-600, 0, 0, false), 5012, 5012, 1000},
                          Case{"silent", CDxSoundFX(-10000, 0, 0, false), 0, 0, 0},
                          Case{"right only", CDxSoundFX(0, 10000, 0, false), 0, 10000, 1000},
                          Case{"towards left", CDxSoundFX(0, -2000, 0, false), 10000, 1000, 1000},
                          Case{"both", CDxSoundFX(-2000, 2000, 0, false), 100, 1000, 1000},
                          Case{"half speed", CDxSoundFX(0, 0, 11025, false), 10000, 10000, 2000},
                          Case{"double speed", CDxSoundFX(0, 0, 44100, false), 10000, 10000, 500}}) {
        SCOPED_TRACE(c.what);
        device->ClearOutput();
        DxSHandle h = Play(c.what, Constant(1000, 10000), c.fx);
        ASSERT_TRUE(h.IsValid());
        device->AdvanceFrames(2500);
        size_t heard = 0;
        for (size_t i = 0; i < Frames(); ++i)
            if (L(i) || R(i)) heard = i + 1;
        EXPECT_EQ(heard, c.frames);
        EXPECT_NEAR(L(0), c.left, 2);
        EXPECT_NEAR(R(0), c.right, 2);
    }

    // Changing the effects of a playing sound changes what is heard from then on.
    device->ClearOutput();
    DxSHandle h = Play("live", Constant(1000, 10000), CDxSoundFX(0, 0, 0, true));
    device->AdvanceFrames(100);
    sound->SetEffects(h, CDxSoundFX(-2000, -10000, 0, true));
    device->AdvanceFrames(100);
    EXPECT_EQ(L(50), 10000);
    EXPECT_EQ(L(150), 1000);
    EXPECT_EQ(R(150), 0);
    EXPECT_THROW(sound->SetEffects(h, CDxSoundFX(100, 0, 0, true)), SoundMessage) << "louder than full";

    // Replaying with new effects makes them heard, and a request with those effects finds the slot.
    sound->Play(h, CDxSoundFX(-600, 0, 0, true));
    device->ClearOutput();
    device->AdvanceFrames(10);
    EXPECT_NEAR(L(5), 5012, 2);
    EXPECT_NEAR(R(5), 5012, 2);
    DxSHandle same = sound->PlayCachedSound("live", CDxSoundFX(-600, 0, 0, true), nullptr);
    EXPECT_EQ(same.m_nSlot, h.m_nSlot);
}

TEST_F(DxSoundTest, GroupsOwnersAndFreeing)
{
    int g1 = 0, g2 = 0;
    const CDxSoundFX loop(0, 0, 0, true);
    auto other = std::make_unique<CDxSound>();
    ASSERT_TRUE(other->Init(nullptr, 2));
    DxSHandle a = Play("a", Constant(10, 1), loop, &g1);
    DxSHandle b = Play("b", Constant(10, 2), loop, &g1);
    DxSHandle c = Play("c", Constant(10, 3), loop, &g2, other.get());

    sound->GStop(&g1);
    EXPECT_FALSE(sound->GetIsPlaying(a));
    EXPECT_FALSE(sound->GetIsPlaying(b));
    EXPECT_TRUE(other->GetIsPlaying(c));
    sound->GPlay(&g1);
    EXPECT_TRUE(sound->GetIsPlaying(a));
    sound->GPause(&g1);
    EXPECT_FALSE(sound->GetIsPlaying(b));
    sound->GPlay(&g1);

    sound->StopMySounds();
    EXPECT_FALSE(sound->GetIsPlaying(a));
    EXPECT_TRUE(other->GetIsPlaying(c));

    // Freeing an owner stops its sounds and makes its handles stale; the table lives on.
    other.reset();
    EXPECT_FALSE(c.IsValid());
    EXPECT_EQ(CDxSound::GetSlot(c.m_nSlot).m_dwAge, CDxSound::kAgeNothing);
    EXPECT_TRUE(a.IsValid());

    // The last owner takes the table down: a fresh start reuses slot 0 and the old handle stays stale.
    sound.reset();
    EXPECT_EQ(CDxSound::GetBuffersUsed(), 0u);
    EXPECT_EQ(CDxSound::GetDevice(), nullptr);
    SetUp();
    DxSHandle fresh = Play("fresh", Constant(10, 1));
    EXPECT_EQ(fresh.m_nSlot, a.m_nSlot);
    EXPECT_FALSE(a.IsValid());
}

TEST_F(DxSoundTest, RefusedRequestsGiveInvalidHandles)
{
    const uint8_t garbage[] = {'R', 'I', 'F', 'F', 1, 0, 0, 0};
    EXPECT_FALSE(sound->CacheAndPlaySound("garbage", garbage, sizeof garbage, {}, nullptr).IsValid());
    EXPECT_FALSE(sound->Play("/nonexistent/kovi.wav", {}, nullptr).IsValid());
    EXPECT_FALSE(sound->PlayCachedSound(nullptr, {}, nullptr).IsValid());
    // A format without data has nothing for a buffer.
    auto empty = Riff({PcmFmt(1, 22050, 16)});
    EXPECT_FALSE(sound->CacheAndPlaySound("empty", empty.data(), uint32_t(empty.size()), {}, nullptr).IsValid());
    // A mixer cannot take three channels.
    auto three = Riff({PcmFmt(3, 22050, 16), DataChunk(std::vector<uint8_t>(60, 1))});
    EXPECT_FALSE(sound->CacheAndPlaySound("three", three.data(), uint32_t(three.size()), {}, nullptr).IsValid());
    EXPECT_EQ(CDxSound::GetBuffersUsed(), 0u);
    DxSHandle none;
    sound->Play(none);
    sound->Stop(none);
    EXPECT_FALSE(sound->GetIsPlaying(none));
}

TEST_F(DxSoundTest, StreamEndsOneBlockAfterItsData)
{
    // Four blocks are preloaded; the end may land in the first refill, however short the rest.
    struct Case {
        const char* what;
        size_t frames;
        bool pauseAndReplay; // by its handle, after a block: a stream goes on looping its ring
    };
    for (const Case& c : {Case{"exactly four blocks", 4 * kBlockFrames, false},
                          Case{"a bit more", 4 * kBlockFrames + 2000, false},
                          Case{"five and a half blocks", 5 * kBlockFrames + kBlockFrames / 2, false},
                          Case{"paused and replayed", 5 * kBlockFrames + kBlockFrames / 2, true}}) {
        SCOPED_TRACE(c.what);
        device->ClearOutput();
        const auto samples = DxSoundPattern(c.frames);
        CWave wave = MakeWave(c.what, samples);
        DxSHandle h = sound->CreateStreamSound(wave, {}, nullptr, nullptr);
        ASSERT_TRUE(h.IsValid());
        const uint64_t start = device->FramesPlayed();
        if (c.pauseAndReplay) {
            device->AdvanceFrames(kBlockFrames + 100);
            sound->Pause(h);
            device->AdvanceFrames(1); // the thread hears the pause and keeps waiting
            ASSERT_TRUE(h.IsValid());
            sound->Play(h);
        }
        uint64_t stopped = RunUntilStopped(h, start + 20 * kBlockFrames);
        ASSERT_NE(stopped, 0u) << "never stopped";
        stopped -= start + (c.pauseAndReplay ? 1 : 0);
        // The block holding the end plays out, then one more block of silence.
        const uint64_t blocks = (c.frames / kBlockFrames) + 2;
        EXPECT_GE(stopped, blocks * kBlockFrames);
        EXPECT_LE(stopped, blocks * kBlockFrames + platform::HeadlessAudioDevice::kStepFrames);
        // The paused frame is silence; the rest is the sound once, then silence.
        const size_t gap = c.pauseAndReplay ? kBlockFrames + 100 : c.frames;
        for (size_t i = 0, at = 0; i < c.frames; ++i, ++at) {
            if (i == gap) {
                ASSERT_EQ(L(at++), 0) << "paused frame";
            }
            ASSERT_EQ(L(at), samples[i]) << "frame " << i;
        }
        for (size_t i = c.frames + (c.pauseAndReplay ? 1 : 0); i < Frames(); ++i) ASSERT_EQ(L(i), 0) << "frame " << i;
        device->AdvanceFrames(1);
        EXPECT_FALSE(h.IsValid()) << "the ended stream's thread lets go of its handle";
    }

    CWave shortWave = MakeWave("short", DxSoundPattern(4 * kBlockFrames - 1));
    EXPECT_FALSE(sound->CreateStreamSound(shortWave, {}, nullptr, nullptr).IsValid());
}

TEST_F(DxSoundTest, LoopingStreamWrapsUntilStopped)
{
    const size_t frames = 4 * kBlockFrames + 3000;
    const auto samples = DxSoundPattern(frames);
    DxSHandle h = sound->CreateStreamSound(MakeWave("loop", samples), CDxSoundFX(0, 0, 0, true), nullptr, nullptr);
    ASSERT_TRUE(h.IsValid());
    device->AdvanceFrames(uint32_t(2 * frames + 500));
    for (size_t i = 0; i < Frames(); ++i) ASSERT_EQ(L(i), samples[i % frames]) << "frame " << i;

    // Pausing keeps the thread; resuming continues where it was.
    sound->Pause(h);
    device->ClearOutput();
    device->AdvanceFrames(3000);
    EXPECT_EQ(L(2999), 0);
    EXPECT_TRUE(h.IsValid());
    CDxSound::PauseAll(false);
    device->ClearOutput();
    device->AdvanceFrames(10);
    EXPECT_EQ(L(0), samples[(2 * frames + 500) % frames]);

    sound->Stop(h);
    device->ClearOutput();
    device->AdvanceFrames(kBlockFrames);
    EXPECT_FALSE(h.IsValid());
    EXPECT_EQ(L(kBlockFrames - 1), 0);
}

TEST_F(DxSoundTest, RecycledStreamSlotIsLeftAloneByItsOldThread)
{
    const CDxSoundFX loop(0, 0, 0, true);
    DxSHandle stream = sound->CreateStreamSound(MakeWave("stream", DxSoundPattern(5 * kBlockFrames)), loop, nullptr, nullptr);
    ASSERT_TRUE(stream.IsValid());
    std::vector<DxSHandle> h;
    for (int i = 1; i < CDxSound::eMaxSounds; ++i) h.push_back(Play(SoundName(i), Constant(64, 0), loop));
    for (auto& x : h) sound->Play(x); // the stream's slot becomes the least recently played

    // All 80 play: the stream is cut off and its slot reused while its thread still waits.
    DxSHandle taker = Play("taker", Constant(64, 1234), loop);
    ASSERT_EQ(taker.m_nSlot, stream.m_nSlot);
    EXPECT_FALSE(stream.IsValid());

    // The old thread wakes, finds its slot taken and leaves without stopping or invalidating the new sound.
    device->ClearOutput();
    device->AdvanceFrames(6 * kBlockFrames);
    EXPECT_TRUE(taker.IsValid());
    EXPECT_TRUE(sound->GetIsPlaying(taker));
    EXPECT_EQ(L(6 * kBlockFrames - 1), 1234);

    // Its thread index is free again: streams can still start (and the old one was joined, not killed).
    for (int i = 0; i < 3; ++i) {
        DxSHandle s = sound->CreateStreamSound(MakeWave("again" + std::to_string(i), DxSoundPattern(5 * kBlockFrames)), loop,
                                               nullptr, nullptr);
        EXPECT_TRUE(s.IsValid());
    }
}

} // namespace
