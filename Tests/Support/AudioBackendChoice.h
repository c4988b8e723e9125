// The audio backend a test plays through, chosen while the object lives; the one chosen before comes back at
// its end, so a later test starts with what it would have on its own.
#pragma once
#include "Platform/Audio.h"

class AudioBackendChoice {
public:
    explicit AudioBackendChoice(platform::AudioBackend backend = platform::AudioBackend::kHeadless)
        : m_saved(platform::GetAudioBackend())
    {
        platform::SetAudioBackend(backend);
    }
    ~AudioBackendChoice() { platform::SetAudioBackend(m_saved); }
    AudioBackendChoice(const AudioBackendChoice&) = delete;
    AudioBackendChoice& operator=(const AudioBackendChoice&) = delete;

private:
    platform::AudioBackend m_saved;
};
