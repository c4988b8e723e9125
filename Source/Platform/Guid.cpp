#include "Platform/Guid.h"

#include <cerrno>
#include <sys/random.h>

namespace platform {

bool Guid::IsNil() const { return *this == kNilGuid; }

bool OsRandomBytes(void* out, size_t size)
{
    auto* p = static_cast<uint8_t*>(out);
    while (size > 0) {
        ssize_t n = getrandom(p, size, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool CreateGuid(Guid& out)
{
    Guid g;
    if (!OsRandomBytes(g.bytes.data(), g.bytes.size())) return false;
    // The version and variant bits make it a standard random identifier, and never the nil one.
    g.bytes[6] = static_cast<uint8_t>((g.bytes[6] & 0x0F) | 0x40);
    g.bytes[8] = static_cast<uint8_t>((g.bytes[8] & 0x3F) | 0x80);
    out = g;
    return true;
}

} // namespace platform
