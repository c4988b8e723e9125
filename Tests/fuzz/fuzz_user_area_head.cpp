// The head of a file in the scene folder: any bytes must be answered without raising, and a file counts as a
// user-made scene exactly when it starts with the editor's head.
#include "Engine/files/UserAreaFile.h"
#include "FuzzStreams.h"
#include "Kovi/world/DownloadInfo.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    std::ostringstream head;
    StreamOutUserAreaHead(head);
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const bool expected = bytes.compare(0, head.str().size(), head.str()) == 0;
    fuzzstreams::RunOverStream(data, size, [&](std::istream& in) {
        if (DownloadInfo::IsValidUserArea(in) != expected) __builtin_trap();
    });
    return 0;
}
