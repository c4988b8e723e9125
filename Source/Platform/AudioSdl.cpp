// The SDL audio backend: SDL pulls mixed periods from its own audio thread.
#include "Platform/Audio.h"
#include "Platform/AudioBackends.h"
#include "Platform/Trace.h"

#include <cstdio>

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

// The sound libraries below SDL print their own complaints to standard error when there is no device; the
// program says it once in its own words (the sound warning), so their lines are kept off the terminal while
// SDL looks for a device.
class QuietStandardError {
public:
    QuietStandardError()
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (m_saved >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStandardError()
    {
        if (m_saved < 0) return;
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int m_saved = -1;
};

class SdlAudioDevice : public AudioDevice {
public:
    ~SdlAudioDevice() override
    {
        // SDL's thread may be waiting inside Pull, holding the lock that closing takes.
        StopWaiting();
        if (m_device) SDL_CloseAudioDevice(m_device);
        if (m_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    AudioResult Init()
    {
        int failed = 0;
        {
            QuietStandardError quiet;
            failed = SDL_InitSubSystem(SDL_INIT_AUDIO);
        }
        if (failed != 0) {
            Trace(kTraceSound, "SDL audio: %s", SDL_GetError());
            return kAudioNoDriver;
        }
        m_subsystem = true;
        return kAudioOk;
    }

protected:
    AudioResult OpenOutput() override
    {
        SDL_AudioSpec want{};
        want.freq = int(kOutputRate);
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = kPeriodFrames;
        want.callback = &SdlAudioDevice::Pull;
        want.userdata = this;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to whatever the hardware takes.
        {
            QuietStandardError quiet;
            m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        }
        if (m_device == 0) {
            Trace(kTraceSound, "SDL audio: %s", SDL_GetError());
            return kAudioNoDriver;
        }
        return kAudioOk;
    }

    AudioResult StartOutput() override
    {
        if (m_device == 0) return kAudioUninitialised;
        // Once only: unpausing takes the lock SDL holds while Pull waits for sound.
        if (!m_started) SDL_PauseAudioDevice(m_device, 0);
        m_started = true;
        return kAudioOk;
    }

private:
    // SDL's audio thread asks for a period at the sound card's pace; while nothing plays it waits here, so a
    // silent program does not wake that thread 43 times a second. What the card already holds plays out.
    static void Pull(void* self, Uint8* stream, int len)
    {
        auto* device = static_cast<SdlAudioDevice*>(self);
        device->WaitForSound();
        device->Mix(reinterpret_cast<int16_t*>(stream), uint32_t(len) / 4);
    }

    SDL_AudioDeviceID m_device = 0;
    bool m_started = false;
    bool m_subsystem = false;
};

} // namespace

std::unique_ptr<AudioDevice> OpenSdlAudioDevice(AudioResult* result)
{
    auto device = std::make_unique<SdlAudioDevice>();
    *result = device->Init();
    if (*result != kAudioOk) return nullptr;
    return device;
}

} // namespace platform
