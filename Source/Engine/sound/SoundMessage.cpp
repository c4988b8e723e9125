/*
 * Formats the message, puts file and line before it and throws the result; text too long for the
 * buffers is cut.
 */
#include "Engine/sound/SoundMessage.h"

#include <cstdarg>
#include <cstdio>

void RaiseSoundMessage(const char* file, int line, const char* format, ...)
{
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    char text[1400];
    std::snprintf(text, sizeof text, "%s(%d) : %s\n", file, line, message);
    throw SoundMessage{text};
}
