// A scene's About list (one string number a line) as LoadAreaAboutText reads it: whatever the list holds, the text
// is null or ends inside the buffer.
#include "Engine/files/XMemory.h"
#include "Kovi/world/DownloadArea.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Answers every number but those ending in 7, with texts up to past the 2048-character cap.
const char* Lookup(int number, std::string& scratch)
{
    if (number % 10 == 7) return nullptr;
    scratch.assign(size_t(number) % 3000, char('a' + number % 26));
    return scratch.c_str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536) return 0;
    XMemory list;
    list.XAllocate(long(size), 0);
    if (size) std::memcpy(list.XLock(), data, size);
    list.XUnlock();
    const int capacity = 1 + int(size % 7) * 700;
    std::string buffer(size_t(capacity) + 16, '\xAA');
    const char* text = DownloadArea::ComposeAboutText(list, buffer.data(), capacity, Lookup);
    if (text && (text != buffer.data() || std::memchr(buffer.data(), 0, size_t(capacity)) == nullptr)) std::abort();
    for (size_t i = size_t(capacity); i < buffer.size(); ++i)
        if (buffer[i] != '\xAA') std::abort();
    return 0;
}
