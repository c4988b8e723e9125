// The sound-list parser on arbitrary text: the header, the folder rule and every entry's name must stay
// inside the buffer and end in a name or a SoundMessage, whichever search order is set.
#include "Engine/files/XMemory.h"
#include "Engine/sound/SoundMessage.h"
#include "Engine/sound/XSound.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XMemory list;
    list.XAllocate(long(std::min<size_t>(size, 1 << 20)), 0);
    if (list.size > 0) std::memcpy(list.XLock(), data, size_t(list.size));
    list.XUnlock();
    for (bool filesFirst : {false, true}) {
        char folder[XSound::kPathSize];
        int32_t count = 0;
        try {
            count = XSound::ParseSoundList(list, "fuzz", filesFirst, folder);
        } catch (const SoundMessage&) {
            continue;
        }
        // One before and one past the end as well: they must be refused.
        for (int32_t i = -1; i <= std::min(count, 64); ++i) {
            try {
                const char* name = XSound::MakeSoundName(list, folder, count, i);
                if (std::strlen(name) >= XSound::kPathSize) __builtin_trap();
            } catch (const SoundMessage&) {
            }
        }
    }
    return 0;
}
