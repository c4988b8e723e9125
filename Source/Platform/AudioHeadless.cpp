/*
 * Mixes sound into a growing memory buffer as the clock is advanced by hand. Sound threads settle
 * before the first step and after each step whose Mix reports a notification, so what they change
 * is heard from the next step on.
 */
#include "Platform/AudioHeadless.h"

#include "Platform/AudioBackends.h"
#include "Platform/Event.h"
#include "Platform/Trace.h"

#include <algorithm>

namespace platform {
namespace {

constexpr uint32_t kSettleMs = 10000;

void Settle()
{
    if (!SettleEventWaiters(kSettleMs)) Trace(kTraceSound, "Headless audio: sound threads did not settle");
}

} // namespace

void HeadlessAudioDevice::AdvanceFrames(uint32_t frames)
{
    Settle();
    while (frames > 0) {
        uint32_t n = std::min(frames, kStepFrames);
        size_t at = m_output.size();
        m_output.resize(at + size_t(n) * 2);
        bool fired = Mix(m_output.data() + at, n);
        m_framesPlayed += n;
        frames -= n;
        if (fired) Settle();
    }
}

void HeadlessAudioDevice::AdvanceMs(uint32_t ms)
{
    // The remainder carries over: 1 ms at 22050 Hz gives 22 frames and leaves 50, so twenty such
    // calls add up to 441.
    uint64_t total = uint64_t(ms) * kOutputRate + m_msRemainder;
    m_msRemainder = uint32_t(total % 1000);
    AdvanceFrames(uint32_t(total / 1000));
}

std::unique_ptr<AudioDevice> OpenHeadlessAudioDevice(AudioResult* result)
{
    *result = kAudioOk;
    return std::make_unique<HeadlessAudioDevice>();
}

} // namespace platform
