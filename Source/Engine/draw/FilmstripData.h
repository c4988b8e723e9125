// The decoded contents of one ".spr" file, shared by every filmstrip that loads the same name, and the
// process-wide cache that holds them. Frames stay run-length coded; they are decoded while drawing.
#pragma once
#include "Engine/core/XStruct.h"
#include "Platform/XGeometry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One frame record (24 bytes in the file; the two words this program does not use are not kept).
struct FilmstripFrame {
    int16_t left = 0;
    int16_t top = 0;
    uint16_t height = 0;
    uint16_t width = 0;
    // Of the frame's data in the group's pixel block: a 4-byte length N (counting itself), then N - 4 coded bytes.
    uint32_t offset = 0;
    int32_t encoding = 0;

    XRect Bounds() const { return {left, top, left + width, top + height}; }
};

struct FilmstripGroup {
    int32_t depth = 0;
    std::vector<uint8_t> pixels;
    // The pixel block as loaded, kept by the first recolouring so that later ones start from it.
    std::vector<uint8_t> loadedPixels;
    bool loadedKept = false;
    // Also called the group's comment; empty for a group without a name.
    char name[256] = {};
    int32_t firstFrame = 0;
    std::vector<FilmstripFrame> frames;

    // The coded bytes of a frame of this group (after its length word) and their end.
    const uint8_t* Coded(const FilmstripFrame& f) const { return pixels.data() + f.offset + 4; }
    const uint8_t* CodedEnd(const FilmstripFrame& f) const;
};

struct FilmstripData {
    int32_t refCount = 0;
    // Compared exactly, letter case counting.
    std::string name;
    std::vector<FilmstripGroup> groups;

    // Frame numbers are 16-bit: a file may hold at most this many frames.
    static constexpr int kMaxFrames = 32767;

    // Reads ".spr" bytes into groups, checking every count, offset, size and run against the data and the frame;
    // anything that does not fit raises error 9 with the name as detail, leaving the groups as they were.
    void Parse(const uint8_t* bytes, size_t size, const char* detail);
    int GetNumFrames() const;
    // The group holding a frame number and the frame's index in it; null past the last frame.
    const FilmstripGroup* FindGroup(int frame, int* index) const;

    // Entries are never removed, only emptied when their count falls to 0.
    static tlvector<FilmstripData*> theirCache;
    static FilmstripData* Find(const char* name);
};

// Checks the runs of one frame against its size and its bytes; false when a run is cut short or the runs cover
// more pixels than the frame has.
bool FilmstripFrameRunsFit(const FilmstripFrame& frame, const uint8_t* coded, const uint8_t* end);
