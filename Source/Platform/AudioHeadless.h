// The headless sound output: mixes into memory when the clock is advanced by hand, so tests read
// exactly what played.
#pragma once
#include "Platform/Audio.h"

namespace platform {

class HeadlessAudioDevice : public AudioDevice {
public:
    // Frames mixed between two chances for woken sound threads to do their work.
    static constexpr uint32_t kStepFrames = 256;

    HeadlessAudioDevice() = default;

    // Moves the clock on and mixes what plays meanwhile; threads woken by a notification finish their
    // work before the clock moves further.
    void AdvanceFrames(uint32_t frames);
    void AdvanceMs(uint32_t ms);
    // Interleaved stereo at 22050 Hz, everything mixed since the last ClearOutput.
    const std::vector<int16_t>& Output() const { return m_output; }
    void ClearOutput() { m_output.clear(); }
    uint64_t FramesPlayed() const { return m_framesPlayed; }

protected:
    AudioResult OpenOutput() override { return kAudioOk; }
    AudioResult StartOutput() override { return kAudioOk; }

private:
    std::vector<int16_t> m_output;
    uint64_t m_framesPlayed = 0;
    uint32_t m_msRemainder = 0;
};

} // namespace platform
