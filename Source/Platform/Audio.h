// The sound output: a primary output (22050 Hz, 16-bit stereo) that mixes secondary buffers, each with
// its own PCM format, play position, volume, pan, frequency and position notifications.
// Two backends: SDL audio (the program) and headless (mixes into memory on a hand-driven clock).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class Event;
struct AudioMixer;

enum AudioResult : int32_t {
    kAudioOk = 0,
    kAudioInvalidCall,
    kAudioInvalidParam,
    kAudioOutOfMemory,
    kAudioBadFormat,
    kAudioNoDriver,
    kAudioAlreadyInitialised,
    kAudioUninitialised,
    kAudioUnsupported,
    kAudioGeneric,
};

// Integer PCM: 8-bit unsigned or 16-bit signed little-endian samples, channels interleaved.
struct AudioFormat {
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint16_t bitsPerSample = 0;

    uint32_t BlockAlign() const { return uint32_t(channels) * bitsPerSample / 8; }
    uint32_t AvgBytesPerSec() const { return samplesPerSec * BlockAlign(); }
};

enum : uint32_t {
    kAudioCapsPrimaryMono = 0x1,
    kAudioCapsPrimaryStereo = 0x2,
    kAudioCapsPrimary8Bit = 0x4,
    kAudioCapsPrimary16Bit = 0x8,
    kAudioCapsContinuousRate = 0x10,
    kAudioCapsSecondaryMono = 0x100,
    kAudioCapsSecondaryStereo = 0x200,
    kAudioCapsSecondary8Bit = 0x400,
    kAudioCapsSecondary16Bit = 0x800,
};

struct AudioCaps {
    uint32_t flags = 0;
    uint32_t minSecondaryRate = 0;
    uint32_t maxSecondaryRate = 0;
    uint32_t outputRate = 0;
    uint32_t periodFrames = 0; // frames mixed at a time
};

enum : uint32_t { kAudioStatusPlaying = 0x1, kAudioStatusLooping = 0x4 };

constexpr int32_t kAudioVolumeMin = -10000; // hundredths of a decibel; this and below is silence
constexpr int32_t kAudioVolumeMax = 0;
constexpr int32_t kAudioPanLeft = -10000;
constexpr int32_t kAudioPanRight = 10000;
constexpr uint32_t kAudioFrequencyOriginal = 0;
constexpr uint32_t kAudioFrequencyMin = 100;
constexpr uint32_t kAudioFrequencyMax = 100000;
constexpr uint32_t kAudioNotifyStop = 0xFFFFFFFFu; // signalled when the buffer stops playing

// The event is signalled when the play position reaches the byte offset, or when the buffer stops.
struct AudioNotify {
    uint32_t offset = 0;
    std::shared_ptr<Event> event;
};

// A secondary buffer: a ring of PCM bytes mixed into the primary output while it plays.
// Safe to use from any thread; the mixer reads it under the device's lock.
class AudioBuffer {
public:
    ~AudioBuffer();
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    // Gives bytes from offset as one or two parts (the second from the start when the range wraps).
    // The parts are a copy that Unlock writes back, so the mixer never reads a half-written block.
    AudioResult Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                     uint32_t* bytes2);
    AudioResult Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2);

    AudioResult Play(bool loop); // from the current position
    AudioResult Stop();          // the position stays
    AudioResult GetStatus(uint32_t* status) const;
    AudioResult GetPosition(uint32_t* play, uint32_t* write) const;
    AudioResult SetPosition(uint32_t play);
    AudioResult SetVolume(int32_t hundredthsDb);
    AudioResult SetPan(int32_t pan);
    AudioResult SetFrequency(uint32_t hz); // 0 = the buffer's own rate
    AudioResult GetVolume(int32_t* volume) const;
    AudioResult GetPan(int32_t* pan) const;
    AudioResult GetFrequency(uint32_t* hz) const;
    // Replaces the buffer's notifications.
    AudioResult SetNotifications(const AudioNotify* points, uint32_t count);

    const AudioFormat& Format() const { return m_format; }
    uint32_t Size() const { return m_size; }

private:
    friend class AudioDevice;
    friend struct AudioMixer;
    AudioBuffer(std::shared_ptr<AudioMixer> mixer, const AudioFormat& format, uint32_t bytes,
                std::unique_ptr<uint8_t[]> data);
    void MixInto(int32_t* acc, uint32_t frames); // under the mixer's lock
    void Notify(uint64_t fromByte, uint64_t toByte, bool stopped);
    void UpdateStep();
    void UpdateGains();

    std::shared_ptr<AudioMixer> m_mixer;
    AudioFormat m_format;
    uint32_t m_size;
    uint32_t m_frames;
    std::unique_ptr<uint8_t[]> m_data;
    uint64_t m_pos = 0;  // frames, 16 fraction bits
    uint64_t m_step = 0; // per output frame, 16 fraction bits
    bool m_playing = false;
    bool m_loop = false;
    int32_t m_volume = 0;
    int32_t m_pan = 0;
    uint32_t m_frequency = 0;
    int64_t m_gainLeft = 65536;
    int64_t m_gainRight = 65536;
    std::vector<AudioNotify> m_notify;
    std::vector<uint8_t> m_staging;
    uint32_t m_lockOffset = 0;
    uint32_t m_lockBytes = 0;
    bool m_locked = false;
};

// The device: caps, the primary output and the buffers it mixes.
class AudioDevice {
public:
    static constexpr uint32_t kOutputRate = 22050;
    static constexpr uint32_t kPeriodFrames = 512;

    virtual ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    AudioResult GetCaps(AudioCaps* caps) const;
    // The primary output takes 22050 Hz, 2 channels, 16 bits.
    AudioResult SetPrimaryFormat(const AudioFormat& format);
    // From here on the output runs and playing buffers advance.
    AudioResult StartPrimary();
    bool PrimaryRunning() const;
    AudioResult CreateBuffer(const AudioFormat& format, uint32_t bytes, std::unique_ptr<AudioBuffer>* buffer);

protected:
    AudioDevice();
    // Mixes every playing buffer into frames of interleaved stereo; true when a notification fired.
    bool Mix(int16_t* out, uint32_t frames);
    // Blocks until the output runs and a buffer plays, so an output thread sleeps through silence instead of
    // mixing zeros; StopWaiting releases it for good (before the output closes).
    void WaitForSound();
    void StopWaiting();
    virtual AudioResult OpenOutput() = 0;
    virtual AudioResult StartOutput() = 0;

    std::shared_ptr<AudioMixer> m_mixer;
    bool m_primaryOpen = false;
};

enum class AudioBackend { kSdl, kHeadless };
// Chosen once at start-up; the SDL backend is the default.
void SetAudioBackend(AudioBackend backend);
AudioBackend GetAudioBackend();
// Opens the chosen backend; null with the reason in result when there is no sound output.
std::unique_ptr<AudioDevice> OpenAudioDevice(AudioResult* result);

} // namespace platform
