#include "Platform/Beep.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

std::mutex g_beepLock;
std::function<void()> g_recorder;

} // namespace

void Beep()
{
    std::function<void()> recorder;
    {
        std::lock_guard<std::mutex> guard(g_beepLock);
        recorder = g_recorder;
    }
    if (recorder) {
        recorder();
        return;
    }
    // The terminal's bell: the one warning sound every desktop here offers without a sound file.
    std::fputc('\a', stderr);
    std::fflush(stderr);
}

void SetBeepRecorder(std::function<void()> recorder)
{
    std::lock_guard<std::mutex> guard(g_beepLock);
    g_recorder = std::move(recorder);
}

} // namespace platform
