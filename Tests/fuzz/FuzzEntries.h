#pragma once

// The fuzz entries of the replay and fuzz programs, found by the name of their corpus folder.
#include <cstddef>
#include <cstdint>

struct FuzzEntry {
    const char* name;
    int (*run)(const uint8_t* data, size_t size);
};

extern const FuzzEntry kFuzzEntries[];
extern const size_t kFuzzEntryCount;
