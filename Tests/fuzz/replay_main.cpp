// Replays every file of the given folders (or files) through one fuzz entry: `fuzz_replay NAME PATH...`.
// Built in place of libFuzzer's driver so ctest can run the seed corpus under the sanitizers.
#include "FuzzEntries.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

static int replay(const FuzzEntry& entry, const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    entry.run(bytes.data(), bytes.size());
    return 1;
}

static const FuzzEntry* find_entry(const char* name)
{
    for (size_t i = 0; i < kFuzzEntryCount; ++i)
        if (std::strcmp(kFuzzEntries[i].name, name) == 0) return &kFuzzEntries[i];
    return nullptr;
}

int main(int argc, char** argv)
{
    const FuzzEntry* entry = argc > 1 ? find_entry(argv[1]) : nullptr;
    if (!entry) {
        std::fprintf(stderr, "usage: fuzz_replay ENTRY PATH...; the entries are:\n");
        for (size_t i = 0; i < kFuzzEntryCount; ++i) std::fprintf(stderr, "  %s\n", kFuzzEntries[i].name);
        return 2;
    }
    int count = 0;
    for (int i = 2; i < argc; ++i) {
        std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            for (auto& e : std::filesystem::recursive_directory_iterator(p))
                if (e.is_regular_file()) count += replay(*entry, e.path());
        } else if (std::filesystem::exists(p)) {
            count += replay(*entry, p);
        } else {
            // A corpus that is not there would pass unseen.
            std::fprintf(stderr, "fuzz_replay: %s does not exist\n", argv[i]);
            return 1;
        }
    }
    // The empty input is always worth one run.
    entry->run(nullptr, 0);
    std::printf("replayed %d inputs through %s\n", count, entry->name);
    return 0;
}
