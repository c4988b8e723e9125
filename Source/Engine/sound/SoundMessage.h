// The sound device and the wave code report a failure as a message text "file(line) : message",
// thrown and caught inside the operation that traces it.
#pragma once
#include <string>

struct SoundMessage {
    std::string text;
};

[[noreturn]] void RaiseSoundMessage(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

#define SOUND_RAISE(...) RaiseSoundMessage(__FILE__, __LINE__, __VA_ARGS__)
