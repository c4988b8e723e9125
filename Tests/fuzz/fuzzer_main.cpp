// libFuzzer's program holds every fuzz entry: started as fuzz_NAME (a link to it that the build makes), it fuzzes
// entry NAME.
#include "FuzzEntries.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static const FuzzEntry* g_entry = nullptr;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const char* program = *argc > 0 ? (*argv)[0] : "";
    const char* base = std::strrchr(program, '/');
    base = base ? base + 1 : program;
    const char* name = std::strncmp(base, "fuzz_", 5) == 0 ? base + 5 : base;
    for (size_t i = 0; i < kFuzzEntryCount; ++i)
        if (std::strcmp(kFuzzEntries[i].name, name) == 0) g_entry = &kFuzzEntries[i];
    if (!g_entry) {
        std::fprintf(stderr, "%s: start this program as fuzz_ENTRY (a link to it); the entries are:\n", program);
        for (size_t i = 0; i < kFuzzEntryCount; ++i) std::fprintf(stderr, "  %s\n", kFuzzEntries[i].name);
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return g_entry->run(data, size); }
