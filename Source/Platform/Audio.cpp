/*
 * Mixes PCM ring buffers into one 16-bit stereo stream at a fixed rate. CreateBuffer registers
 * each buffer with a mixer that device and buffers share, and a backend's output code calls Mix,
 * which has every registered buffer add itself to a 32-bit accumulator before the sum is clamped.
 * Positions and steps are fixed point with 16 fraction bits, and gains are factors where 65536 is
 * unity. A single mutex in the mixer guards the buffer list and the changing state of every
 * buffer, so setters take effect between two mixes. SetPrimaryFormat has to succeed before
 * StartPrimary, and positions stand still until then.
 */
#include "Platform/Audio.h"

#include "Platform/AudioBackends.h"
#include "Platform/Event.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>

namespace platform {

// Shared by the device and its buffers, so a buffer released after its device stays safe.
struct AudioMixer {
    // Not recursive: code that holds it must not call a public buffer method or destroy a buffer,
    // since both take it again.
    std::mutex lock;
    // Borrowed pointers. CreateBuffer adds a buffer here and the buffer's destructor takes it out,
    // so an entry does not outlive its buffer.
    std::vector<AudioBuffer*> buffers;
    // Left and right sums, interleaved. They are wider than the output so that loud buffers can
    // add up past 16 bits before Mix clamps them.
    std::vector<int32_t> acc;
    bool running = false;
    // Cleared at the start of a running Mix, and set when a playing buffer that has notifications
    // moves on by at least one frame or ends.
    bool fired = false;
    // Told when a buffer starts playing or the output closes, so an output that waits for sound wakes at once.
    std::condition_variable wake;
    // Once set it stays set, so every later WaitForSound returns at once.
    bool closing = false;

    // Reads state of the buffers, so the caller must hold the lock.
    bool AnyPlaying() const
    {
        return std::any_of(buffers.begin(), buffers.end(), [](const AudioBuffer* b) { return b->m_playing; });
    }
};

namespace {

// Also keeps every valid byte offset well below kAudioNotifyStop, so that marker cannot be
// mistaken for a position.
constexpr uint32_t kMaxBufferBytes = 0x0FFFFFFF;

// Turns hundredths of a decibel into a 16.16 amplitude factor: dividing by 100 gives decibels and
// by 20 the power of ten, hence 2000. For example -600 gives 65536 * 10^-0.3, about 32846, or
// roughly half amplitude. Values above 0 are held at unity, so a buffer is not amplified.
int64_t Gain(int32_t hundredthsDb)
{
    if (hundredthsDb <= kAudioVolumeMin) return 0;
    if (hundredthsDb >= 0) return 65536;
    return std::llround(65536.0 * std::pow(10.0, hundredthsDb / 2000.0));
}

// Lets through just the four sample layouts MixInto has a loop for. It also guarantees a
// BlockAlign of 1, 2 or 4, which later divisions rely on.
bool MixableFormat(const AudioFormat& f)
{
    return (f.channels == 1 || f.channels == 2) && (f.bitsPerSample == 8 || f.bitsPerSample == 16) &&
           f.samplesPerSec >= kAudioFrequencyMin && f.samplesPerSec <= kAudioFrequencyMax;
}

// One frame as left and right in the 16-bit range.
template <int Bits, int Channels>
inline void ReadFrame(const uint8_t* data, uint32_t frame, int32_t& l, int32_t& r)
{
    const uint8_t* p = data + size_t(frame) * Channels * (Bits / 8);
    if constexpr (Bits == 8) {
        // Unsigned 8-bit samples have their silence at 128. Moving that to 0 and scaling by 256
        // maps 0 to -32768 and 255 to 32512.
        l = (int32_t(p[0]) - 128) << 8;
        r = Channels == 2 ? (int32_t(p[1]) - 128) << 8 : l;
    } else {
        // Builds the little-endian value byte by byte, so neither alignment nor the host's byte
        // order matters. The cast to int16_t restores the sign: FF FF becomes -1.
        l = int16_t(uint16_t(p[0] | (p[1] << 8)));
        r = Channels == 2 ? int16_t(uint16_t(p[2] | (p[3] << 8))) : l;
    }
}

// Where a mix left off. pos is in frames with 16 fraction bits, and wraps counts the laps
// completed, without which the distance travelled could not be worked out.
struct MixState {
    uint64_t pos;
    uint64_t wraps;
    bool ended;
};

// Resamples one buffer by stepping through it in fixed point and interpolating linearly between
// neighbouring frames. It needs total > 0 and pos below the end. With a step of 32768 (an 11025 Hz
// buffer) every second output frame falls halfway between two source frames, so samples 0 and 1000
// yield 500 there.
template <int Bits, int Channels>
MixState MixLoop(const uint8_t* data, uint32_t total, uint64_t pos, uint64_t step, bool loop, int64_t gl,
                 int64_t gr, int32_t* acc, uint32_t frames)
{
    const uint64_t span = uint64_t(total) << 16;
    uint64_t wraps = 0;
    for (uint32_t i = 0; i < frames; ++i) {
        uint32_t idx = uint32_t(pos >> 16);
        uint32_t frac = uint32_t(pos & 0xFFFF);
        int32_t l, r;
        ReadFrame<Bits, Channels>(data, idx, l, r);
        if (frac) {
            // The last frame has no successor: a looping buffer blends into frame 0 so the seam is
            // smooth, a one-shot buffer holds its last frame.
            uint32_t next = idx + 1 < total ? idx + 1 : (loop ? 0 : idx);
            int32_t l1, r1;
            ReadFrame<Bits, Channels>(data, next, l1, r1);
            // The difference can reach 65535 and is multiplied by up to 65535, which does not fit
            // in 32 bits.
            l += int32_t((int64_t(l1 - l) * frac) >> 16);
            r += int32_t((int64_t(r1 - r) * frac) >> 16);
        }
        acc[2 * i] += int32_t((l * gl) >> 16);
        acc[2 * i + 1] += int32_t((r * gr) >> 16);
        pos += step;
        if (pos >= span) {
            // Reports the exact end, not the overshoot, so notifications cover the buffer up to
            // its last byte. The rest of the accumulator keeps what the other buffers put there.
            if (!loop) return {span, wraps, true};
            // One step can pass the end more than once: at 100000 Hz a step is about 4.53 frames,
            // so a two-frame buffer wraps twice and continues at about 0.53.
            wraps += pos / span;
            pos %= span;
        }
    }
    return {pos, wraps, false};
}

std::atomic<AudioBackend> g_backend{AudioBackend::kSdl};

} // namespace

// Expects a format that passed MixableFormat and a size in whole frames. The buffer is not mixed
// until CreateBuffer has put it on the mixer's list.
AudioBuffer::AudioBuffer(std::shared_ptr<AudioMixer> mixer, const AudioFormat& format, uint32_t bytes,
                         std::unique_ptr<uint8_t[]> data)
    : m_mixer(std::move(mixer)), m_format(format), m_size(bytes), m_frames(bytes / format.BlockAlign()),
      m_data(std::move(data))
{
    UpdateStep();
}

// Taking the lock waits for a running mix to finish, so the mixer cannot be reading the samples
// while they are freed.
AudioBuffer::~AudioBuffer()
{
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    auto& list = m_mixer->buffers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Source frames per output frame with 16 fraction bits: 44100 Hz gives 131072, two source frames
// for each output frame. A frequency of 0 selects the format's own rate.
void AudioBuffer::UpdateStep()
{
    uint32_t rate = m_frequency ? m_frequency : m_format.samplesPerSec;
    m_step = std::max<uint64_t>(1, (uint64_t(rate) << 16) / AudioDevice::kOutputRate);
}

// Pan only attenuates the far side. With volume -1000 and pan 600, left gets Gain(-1600) and right
// Gain(-1000). The sum can fall below kAudioVolumeMin, which Gain treats as silence.
void AudioBuffer::UpdateGains()
{
    m_gainLeft = Gain(m_volume - std::max(m_pan, 0));
    m_gainRight = Gain(m_volume + std::min(m_pan, 0));
}

// Copies the range into a staging block and hands out pointers into it, while the mixer goes on
// reading the old samples. For a size of 1000, offset 900 and 300 bytes, the first part has 100
// bytes and the second has 200 from the start of the ring.
AudioResult AudioBuffer::Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                              uint32_t* bytes2)
{
    if (!part1 || !bytes1) return kAudioInvalidParam;
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    // One lock at a time: a second one would resize the staging block under the pointers the first
    // caller still holds.
    if (m_locked) return kAudioInvalidCall;
    if (offset >= m_size || bytes == 0 || bytes > m_size) return kAudioInvalidParam;
    uint32_t first = std::min(bytes, m_size - offset);
    uint32_t second = bytes - first;
    if (second && (!part2 || !bytes2)) return kAudioInvalidParam;
    try {
        m_staging.resize(bytes);
    } catch (...) {
        return kAudioOutOfMemory;
    }
    // The staging block starts with the current samples, so bytes the caller leaves alone are
    // written back as they were at Lock.
    std::memcpy(m_staging.data(), m_data.get() + offset, first);
    if (second) std::memcpy(m_staging.data() + first, m_data.get(), second);
    *part1 = m_staging.data();
    *bytes1 = first;
    if (part2) *part2 = second ? m_staging.data() + first : nullptr;
    if (bytes2) *bytes2 = second;
    m_lockOffset = offset;
    m_lockBytes = bytes;
    m_locked = true;
    return kAudioOk;
}

// Writes back only the byte counts given, which may be smaller than what was locked. Pointers must
// be the ones Lock returned; on a mismatch nothing is copied and the buffer stays locked, so the
// call can be repeated.
AudioResult AudioBuffer::Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2)
{
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    if (!m_locked) return kAudioInvalidCall;
    uint32_t first = std::min(m_lockBytes, m_size - m_lockOffset);
    uint32_t second = m_lockBytes - first;
    if (part1 != m_staging.data() || bytes1 > first) return kAudioInvalidParam;
    if (bytes2 && (part2 != m_staging.data() + first || bytes2 > second)) return kAudioInvalidParam;
    std::memcpy(m_data.get() + m_lockOffset, m_staging.data(), bytes1);
    if (bytes2) std::memcpy(m_data.get(), m_staging.data() + first, bytes2);
    m_locked = false;
    return kAudioOk;
}

AudioResult AudioBuffer::Play(bool loop)
{
    {
        std::lock_guard<std::mutex> guard(m_mixer->lock);
        m_loop = loop;
        m_playing = true;
    }
    // Notified after the lock is released, so the woken output thread does not run straight into
    // it. The flag itself changed under the lock, so WaitForSound cannot miss it.
    m_mixer->wake.notify_all();
    return kAudioOk;
}

AudioResult AudioBuffer::Stop()
{
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    // Stopping an idle buffer does not signal the stop events again.
    if (!m_playing) return kAudioOk;
    m_playing = false;
    for (auto& n : m_notify)
        if (n.offset == kAudioNotifyStop && n.event) n.event->Set();
    return kAudioOk;
}

AudioResult AudioBuffer::GetStatus(uint32_t* status) const
{
    if (!status) return kAudioInvalidParam;
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    *status = m_playing ? (kAudioStatusPlaying | (m_loop ? uint32_t(kAudioStatusLooping) : 0u)) : 0;
    return kAudioOk;
}

// Both positions are byte offsets on a frame boundary; the fraction of the play position is
// dropped.
AudioResult AudioBuffer::GetPosition(uint32_t* play, uint32_t* write) const
{
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    uint32_t align = m_format.BlockAlign();
    uint32_t at = uint32_t(m_pos >> 16) * align;
    if (play) *play = at;
    // At 22050 Hz in 16-bit stereo the lead is 512 frames, or 2048 bytes. It is capped one frame
    // short of a full lap, so in a short buffer the write position does not run past the play
    // position. When stopped, the two are equal.
    if (write) {
        // Bytes the mixer may already have taken: one period ahead of the play position.
        uint64_t lead = m_playing ? ((uint64_t(AudioDevice::kPeriodFrames) * m_step + 0xFFFF) >> 16) * align : 0;
        *write = uint32_t((at + std::min<uint64_t>(lead, m_size - align)) % m_size);
    }
    return kAudioOk;
}

// Rounds down to a whole frame, so byte 6 with 4-byte frames lands on byte 4. The jump signals no
// notifications.
AudioResult AudioBuffer::SetPosition(uint32_t play)
{
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    if (play >= m_size) return kAudioInvalidParam;
    m_pos = uint64_t(play / m_format.BlockAlign()) << 16;
    return kAudioOk;
}

AudioResult AudioBuffer::SetVolume(int32_t hundredthsDb)
{
    if (hundredthsDb < kAudioVolumeMin || hundredthsDb > kAudioVolumeMax) return kAudioInvalidParam;
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    m_volume = hundredthsDb;
    UpdateGains();
    return kAudioOk;
}

AudioResult AudioBuffer::SetPan(int32_t pan)
{
    if (pan < kAudioPanLeft || pan > kAudioPanRight) return kAudioInvalidParam;
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    m_pan = pan;
    UpdateGains();
    return kAudioOk;
}

AudioResult AudioBuffer::SetFrequency(uint32_t hz)
{
    if (hz != kAudioFrequencyOriginal && (hz < kAudioFrequencyMin || hz > kAudioFrequencyMax))
        return kAudioInvalidParam;
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    m_frequency = hz;
    UpdateStep();
    return kAudioOk;
}

AudioResult AudioBuffer::GetVolume(int32_t* volume) const
{
    if (!volume) return kAudioInvalidParam;
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    *volume = m_volume;
    return kAudioOk;
}

AudioResult AudioBuffer::GetPan(int32_t* pan) const
{
    if (!pan) return kAudioInvalidParam;
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    *pan = m_pan;
    return kAudioOk;
}

// Gives the value as set, so a buffer at its own rate reports 0 (kAudioFrequencyOriginal) and not
// the rate in its format.
AudioResult AudioBuffer::GetFrequency(uint32_t* hz) const
{
    if (!hz) return kAudioInvalidParam;
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    *hz = m_frequency;
    return kAudioOk;
}

AudioResult AudioBuffer::SetNotifications(const AudioNotify* points, uint32_t count)
{
    if (count && !points) return kAudioInvalidParam;
    // All points are checked before the old list is touched, so an invalid one leaves the existing
    // notifications in place. A count of 0 clears them.
    for (uint32_t i = 0; i < count; ++i)
        if (!points[i].event || (points[i].offset >= m_size && points[i].offset != kAudioNotifyStop))
            return kAudioInvalidParam;
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    try {
        m_notify.assign(points, points + count);
    } catch (...) {
        return kAudioOutOfMemory;
    }
    return kAudioOk;
}

// Signals the offsets the play position reached while moving from fromByte to toByte (both counted
// without wrapping, so toByte - fromByte may exceed the size after several laps).
void AudioBuffer::Notify(uint64_t fromByte, uint64_t toByte, bool stopped)
{
    for (auto& n : m_notify) {
        if (n.offset == kAudioNotifyStop) {
            if (stopped) n.event->Set();
            continue;
        }
        bool reached;
        // A full lap or more passes every offset.
        if (toByte - fromByte >= m_size) {
            reached = true;
        } else {
            // The range excludes its start and includes its end, so an offset where two mixes meet
            // is signalled once. The second test catches offsets beyond the wrap: with size 1000,
            // moving from 900 to 1100 reaches offset 50, because 1050 lies in that range.
            uint64_t from = fromByte % m_size;
            uint64_t to = from + (toByte - fromByte);
            reached = (n.offset > from && n.offset <= to) || (uint64_t(n.offset) + m_size > from &&
                                                               uint64_t(n.offset) + m_size <= to);
        }
        if (reached) n.event->Set();
    }
}

void AudioBuffer::MixInto(int32_t* acc, uint32_t frames)
{
    if (!m_playing || m_frames == 0) return;
    MixState s;
    const uint8_t* d = m_data.get();
    bool stereo = m_format.channels == 2;
    // The format is resolved here, once per mix, so the sample loop itself has no format branches.
    if (m_format.bitsPerSample == 16)
        s = stereo ? MixLoop<16, 2>(d, m_frames, m_pos, m_step, m_loop, m_gainLeft, m_gainRight, acc, frames)
                   : MixLoop<16, 1>(d, m_frames, m_pos, m_step, m_loop, m_gainLeft, m_gainRight, acc, frames);
    else
        s = stereo ? MixLoop<8, 2>(d, m_frames, m_pos, m_step, m_loop, m_gainLeft, m_gainRight, acc, frames)
                   : MixLoop<8, 1>(d, m_frames, m_pos, m_step, m_loop, m_gainLeft, m_gainRight, acc, frames);
    uint32_t align = m_format.BlockAlign();
    uint64_t from = (m_pos >> 16) * align;
    // Adding the laps gives an unwrapped position. With 1000 frames of 4 bytes, going from frame
    // 990 to frame 4 of the next lap runs from byte 3960 to 4016.
    uint64_t to = ((s.pos >> 16) + s.wraps * m_frames) * align;
    if (s.ended) {
        m_playing = false;
        // A buffer that plays out rewinds, so the next Play starts from the beginning, whereas
        // Stop leaves the position where it was.
        m_pos = 0;
    } else {
        m_pos = s.pos;
    }
    // At a low rate a short mix can stay within the same frame; no new byte is reached then.
    if (!m_notify.empty() && (to != from || s.ended)) {
        Notify(from, to, s.ended);
        m_mixer->fired = true;
    }
}

AudioDevice::AudioDevice() : m_mixer(std::make_shared<AudioMixer>())
{
    // Room for 4096 stereo frames, so mixes up to that size, a 512-frame period included, do not
    // allocate.
    m_mixer->acc.reserve(8192);
}

// Surviving buffers keep the mixer alive through their own shared pointers, so their methods still
// find a valid lock.
AudioDevice::~AudioDevice()
{
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    m_mixer->running = false;
}

AudioResult AudioDevice::GetCaps(AudioCaps* caps) const
{
    if (!caps) return kAudioInvalidParam;
    caps->flags = kAudioCapsPrimaryStereo | kAudioCapsPrimary16Bit | kAudioCapsContinuousRate |
                  kAudioCapsSecondaryMono | kAudioCapsSecondaryStereo | kAudioCapsSecondary8Bit |
                  kAudioCapsSecondary16Bit;
    caps->minSecondaryRate = kAudioFrequencyMin;
    caps->maxSecondaryRate = kAudioFrequencyMax;
    caps->outputRate = kOutputRate;
    caps->periodFrames = kPeriodFrames;
    return kAudioOk;
}

AudioResult AudioDevice::SetPrimaryFormat(const AudioFormat& format)
{
    if (format.channels != 2 || format.samplesPerSec != kOutputRate || format.bitsPerSample != 16)
        return kAudioBadFormat;
    // Repeating the call after success does not reopen the output. After a failure the flag is
    // still false, so the caller can try again.
    if (m_primaryOpen) return kAudioOk;
    AudioResult r = OpenOutput();
    if (r == kAudioOk) m_primaryOpen = true;
    return r;
}

AudioResult AudioDevice::StartPrimary()
{
    if (!m_primaryOpen) return kAudioUninitialised;
    {
        std::lock_guard<std::mutex> guard(m_mixer->lock);
        // Set before the output starts, so its very first mix already carries sound.
        m_mixer->running = true;
    }
    m_mixer->wake.notify_all();
    return StartOutput();
}

bool AudioDevice::PrimaryRunning() const
{
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    return m_mixer->running;
}

AudioResult AudioDevice::CreateBuffer(const AudioFormat& format, uint32_t bytes,
                                      std::unique_ptr<AudioBuffer>* buffer)
{
    if (!buffer) return kAudioInvalidParam;
    // Must come before the lock below is taken: releasing an old buffer runs its destructor, which
    // takes the same lock.
    buffer->reset();
    if (!MixableFormat(format)) return kAudioBadFormat;
    if (bytes == 0 || bytes > kMaxBufferBytes || bytes % format.BlockAlign() != 0) return kAudioInvalidParam;
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[bytes]);
    if (!data) return kAudioOutOfMemory;
    // A new buffer holds silence, which is 0x80 for unsigned 8-bit samples and 0 for signed 16-bit
    // ones.
    std::memset(data.get(), format.bitsPerSample == 8 ? 0x80 : 0, bytes);
    std::unique_ptr<AudioBuffer> made(new (std::nothrow) AudioBuffer(m_mixer, format, bytes, std::move(data)));
    if (!made) return kAudioOutOfMemory;
    // Declared after made on purpose: if push_back throws, the guard is released first, and only
    // then does the buffer's destructor take the lock. The other order would deadlock.
    std::lock_guard<std::mutex> guard(m_mixer->lock);
    try {
        m_mixer->buffers.push_back(made.get());
    } catch (...) {
        return kAudioOutOfMemory;
    }
    *buffer = std::move(made);
    return kAudioOk;
}

void AudioDevice::WaitForSound()
{
    AudioMixer& m = *m_mixer;
    std::unique_lock<std::mutex> guard(m.lock);
    // The condition is tested again after every wake-up, so a Play before StartPrimary, or a
    // spurious wake-up, does not let the output thread through.
    m.wake.wait(guard, [&] { return m.closing || (m.running && m.AnyPlaying()); });
}

void AudioDevice::StopWaiting()
{
    {
        std::lock_guard<std::mutex> guard(m_mixer->lock);
        m_mixer->closing = true;
    }
    m_mixer->wake.notify_all();
}

// out must have room for frames * 2 samples. The lock is held for the whole mix, so a thread woken
// by a notification waits for the mix to end before its buffer calls go through.
bool AudioDevice::Mix(int16_t* out, uint32_t frames)
{
    AudioMixer& m = *m_mixer;
    std::lock_guard<std::mutex> guard(m.lock);
    // Before the start the output is silence and no buffer advances, so sounds set playing early
    // begin at their own position.
    if (!m.running) {
        std::memset(out, 0, size_t(frames) * 2 * sizeof(int16_t));
        return false;
    }
    m.acc.assign(size_t(frames) * 2, 0);
    m.fired = false;
    for (AudioBuffer* b : m.buffers) b->MixInto(m.acc.data(), frames);
    // Clamping only the final sum turns two samples of 30000 into 32767, where plain truncation
    // would wrap to a negative value.
    for (size_t i = 0; i < size_t(frames) * 2; ++i) out[i] = int16_t(std::clamp(m.acc[i], -32768, 32767));
    return m.fired;
}

void SetAudioBackend(AudioBackend backend) { g_backend = backend; }

AudioBackend GetAudioBackend() { return g_backend; }

std::unique_ptr<AudioDevice> OpenAudioDevice(AudioResult* result)
{
    AudioResult ignored;
    // Callers may pass null when they do not need the reason; the backends then write to the
    // local.
    if (!result) result = &ignored;
    return g_backend == AudioBackend::kHeadless ? OpenHeadlessAudioDevice(result) : OpenSdlAudioDevice(result);
}

} // namespace platform
