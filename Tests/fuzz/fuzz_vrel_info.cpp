// Reads a host's saved list: a 4-byte record count (its "ListSize") followed by the bytes of its "VrelInfo"
// value. A list that reads must write back to records that read the same.
#include "Kovi/world/Host.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return 0;
    const int32_t count = int32_t(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                                  uint32_t(data[3]) << 24);
    tlvector<VrelInfo> records;
    if (!VrelInfo::ReadList(data + 4, size - 4, count, records)) {
        if (records.GetCount() != 0) __builtin_trap();
        return 0;
    }
    if (records.GetCount() != count || size - 4 != size_t(count) * VrelInfo::kSize) __builtin_trap();
    uint8_t first[VrelInfo::kSize], second[VrelInfo::kSize];
    for (const VrelInfo& record : records) {
        if (strnlen(record.DName, sizeof record.DName) >= sizeof record.DName) __builtin_trap();
        if (strnlen(record.name, sizeof record.name) >= sizeof record.name) __builtin_trap();
        record.Write(first);
        VrelInfo again;
        if (!again.Read(first, sizeof first)) __builtin_trap();
        again.Write(second);
        if (std::memcmp(first, second, sizeof first) != 0) __builtin_trap();
        if (again.sessionID != record.sessionID || again.itemNumber != record.itemNumber ||
            !(again.drawRect == record.drawRect) || std::strcmp(again.name, record.name) != 0 ||
            std::memcmp(again.adjValues, record.adjValues, sizeof record.adjValues) != 0)
            __builtin_trap();
    }
    return 0;
}
