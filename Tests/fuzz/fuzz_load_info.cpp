// Reads a module's item table (RCDATA 1003) and makes the load records of its items from it.
#include "Engine/core/XApex.h"
#include "Engine/files/LoadInfo.h"
#include "Engine/files/xdownload.h"

#include <cstdint>
#include <cstring>

// Parses the input as an item table, then carries one load record through the entries in table
// order, trapping when a count, a size or a name length breaks the rules.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tlvector<XItemTableEntry> entries;
    try {
        XDownload::ReadItemTable(data, size, entries);
    } catch (ErrorType) {
        XApex::ClearError();
        // A refused table must leave the list empty, with no entries from a partial read.
        if (entries.GetCount() != 0) __builtin_trap();
        return 0;
    }
    // Two entries need exactly 148 bytes.
    if (entries.GetCount() < 1 || size != 4 + 72 * size_t(entries.GetCount())) __builtin_trap();
    LoadInfo info(-1, "\\Resource\\Toyz\\Fuzz.toy");
    info.itemNumber = 0;
    info.id = int16_t(entries[0].classID);
    for (int k = 1; k < entries.GetCount(); ++k) {
        info.ExtraToyDllItem(entries[k].name, entries[k].classID, entries[k].flags);
        if (strnlen(info.name, sizeof info.name) > 32 || info.itemNumber != k) __builtin_trap();
    }
    return 0;
}
