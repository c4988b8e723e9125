// The text of a body description (and of the default files it names) held in memory blocks, split in place
// into sections with comments stripped and variations chosen, and served section by section.
#pragma once
#include "Engine/core/XApex.h"
#include "Engine/core/XStruct.h"
#include "Platform/Random.h"

#include <cstdint>

class XLibraryList;
class XMemory;

// One section: its key and its lines, pointers into the cache's blocks. The last line is the empty end mark.
struct CachedEntry {
    const char* key = nullptr;
    tlvector<const char*> lines;
    bool used = false;
};

class ZavevDict {
public:
    // Makes the section current and rewinds it; false (the current section kept) when there is none.
    bool SetFilePosition(const char* key);
    // Binary search once sorted, else a linear search from `start`.
    CachedEntry* FindFilePosition(const char* key, int start = 0);
    // The next line of the current section, or null at its end mark (or without a current section).
    const char* GetNextLine();
    // With a key a new section; without, one more line of the last section.
    void AddLine(const char* text, const char* key);
    void Sort();
    void Clear();

    int GetCount() const { return mEntries.GetCount(); }
    const CachedEntry& GetEntry(int i) const { return mEntries[i]; }
    bool IsSorted() const { return mSorted; }

private:
    tlvector<CachedEntry> mEntries;
    bool mSorted = false;
    int32_t mCurrent = -1;
    int32_t mLineIndex = -1;
};

class ZavevCache {
public:
    static constexpr int kNameSize = 260;
    // Longest chain of default files, and the furthest numbered random value a marker may ask for.
    static constexpr int kMaxDefaultFiles = 32;
    static constexpr int kMaxNumberedValue = 4096;

    ZavevCache() = default;
    ZavevCache(const ZavevCache&) = delete;
    ZavevCache& operator=(const ZavevCache&) = delete;
    ~ZavevCache();

    // Reads the text given, or else the named file and the chain of default files it names. kErrNone, or
    // raises the loader's error (14 for a missing file) or 9 for a description that cannot be read.
    ErrorType SetupCache(const char* fileName, uint32_t seed, const XLibraryList* libs, const char* text);
    void ClearCache();
    // Only the other's name and seed.
    void Set(const ZavevCache& other);

    bool SetFilePosition(const char* key) { return mDict.SetFilePosition(key); }
    const char* GetNextLine() { return mDict.GetNextLine(); }
    // The next line cut to size - 1 characters; false (and an empty text) at the end of the section.
    bool ZavevGetz(char* buffer, int size);
    // The next line as one integer; false at the end, value unchanged.
    bool GetAOneIntLine(int32_t& value);
    // The next line as two integers; a missing second value keeps its default.
    bool GetATwoIntLine(int32_t& first, int32_t& second, bool = false);

    const char* GetFileName() const { return mFileName; }
    uint32_t GetSeed() const { return mSeed; }
    int32_t GetLetterValue(char letter) const;
    const ZavevDict& GetDict() const { return mDict; }

    // Whether a name read from a description may be opened: a program path inside the content root.
    static bool IsContentName(const char* name);
    // A description that cannot be read: traces why and raises error 9 with the file's name.
    [[noreturn]] void RaiseCorrupt(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    // A ball number read from the description must index the ball tables; -1 passes where allowed.
    int32_t CheckBall(int32_t ball, const char* section, bool noneAllowed = false) const;

private:
    char* _readFile(const char* name, const XLibraryList* libs, const char* text);
    // Returns the default file named by the text, or null.
    const char* _parseFile(char* text);
    static void _stripComments(char* line);
    int32_t _pickVariationSection(const char* suffix, int32_t count);
    void _initCache(const char* name, uint32_t seed);
    int32_t RunValue(int32_t index);

    char mFileName[kNameSize] = {};
    uint32_t mSeed = 0;
    int32_t mLetters[26] = {};
    tlvector<XMemory*> mBlocks;
    ZavevDict mDict;
    int32_t mSequential = 0;
    tlvector<int32_t> mRandomRun;
    // Our own generator: the same seed chooses the same variations on every machine, and the program's
    // shared generator is never disturbed.
    platform::Random mRandom;
    // The file being parsed, for diagnostics.
    const char* mParsing = "";
};
