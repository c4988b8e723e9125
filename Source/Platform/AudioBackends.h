// The backends behind OpenAudioDevice.
#pragma once
#include "Platform/Audio.h"

namespace platform {

std::unique_ptr<AudioDevice> OpenSdlAudioDevice(AudioResult* result);
std::unique_ptr<AudioDevice> OpenHeadlessAudioDevice(AudioResult* result);

} // namespace platform
