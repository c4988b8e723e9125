// The SDL audio backend: SDL pulls mixed periods from its own audio thread.
#include "Platform/Audio.h"
#include "Platform/AudioBackends.h"
#include "Platform/Trace.h"

#include <SDL.h>

namespace platform {
namespace {

class SdlAudioDevice : public AudioDevice {
public:
    ~SdlAudioDevice() override
    {
        if (m_device) SDL_CloseAudioDevice(m_device);
        if (m_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    AudioResult Init()
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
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
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (m_device == 0) {
            Trace(kTraceSound, "SDL audio: %s", SDL_GetError());
            return kAudioNoDriver;
        }
        return kAudioOk;
    }

    AudioResult StartOutput() override
    {
        if (m_device == 0) return kAudioUninitialised;
        SDL_PauseAudioDevice(m_device, 0);
        return kAudioOk;
    }

private:
    static void Pull(void* self, Uint8* stream, int len)
    {
        static_cast<SdlAudioDevice*>(self)->Mix(reinterpret_cast<int16_t*>(stream), uint32_t(len) / 4);
    }

    SDL_AudioDeviceID m_device = 0;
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
