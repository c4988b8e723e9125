/*
 * Turns description text into a dictionary of bracketed sections whose lines are then fetched one
 * at a time. SetupCache loads a file and the default files it leads to, or a single text from
 * memory; _parseFile cuts each block up in place, settles the variation blocks from the seed and
 * adds the surviving lines to mDict, which is sorted at the end. Dictionary entries point into the
 * blocks held in mBlocks, so the two are cleared together. A reader calls SetFilePosition first,
 * then GetNextLine or a helper built on it until the section ends.
 */
#include "Model/description/ZavevCache.h"

#include "Engine/core/XStrings.h"
#include "Engine/files/XMemory.h"
#include "Model/description/ZavevLine.h"
#include "Platform/PathResolver.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kDefaultFileKey[] = "[Default Zavev File]";
// The end mark of every section.
const char kEndMark[] = "";

using zavevline::IsBlank;

// One spelling for every name of the same file, so a default chain that comes back is seen.
std::string ChainKey(const char* name)
{
    // Falls back to the name itself when it does not resolve, with slashes and ASCII case evened
    // out: "ab/c.lnz" becomes "AB\C.LNZ".
    platform::ResolvedPath where = platform::ThePathResolver().ResolveForReading(name);
    if (where.Ok()) return where.path.string();
    std::string key;
    for (const char* p = name; *p; ++p) {
        char c = *p == '/' ? '\\' : *p;
        key += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    return key;
}

} // namespace

// An unknown key leaves the earlier position in place, so the result must be checked before
// reading on.
bool ZavevDict::SetFilePosition(const char* key)
{
    CachedEntry* entry = FindFilePosition(key, 0);
    if (!entry) return false;
    mCurrent = int32_t(entry - mEntries.GetData());
    mLineIndex = 0;
    entry->used = true;
    return true;
}

CachedEntry* ZavevDict::FindFilePosition(const char* key, int start)
{
    if (!key) return nullptr;
    // Binary search works only after Sort. During parsing the entries are in reading order and are
    // scanned; `start` counts only for that scan.
    if (mSorted) {
        CachedEntry* first = mEntries.begin();
        CachedEntry* last = mEntries.end();
        CachedEntry* at = std::lower_bound(first, last, key, [](const CachedEntry& e, const char* k) {
            return std::strcmp(e.key, k) < 0;
        });
        return at != last && std::strcmp(at->key, key) == 0 ? at : nullptr;
    }
    for (int i = std::max(start, 0); i < mEntries.GetCount(); ++i)
        if (std::strcmp(mEntries[i].key, key) == 0) return &mEntries[i];
    return nullptr;
}

const char* ZavevDict::GetNextLine()
{
    if (mCurrent < 0 || mCurrent >= mEntries.GetCount() || mLineIndex < 0) return nullptr;
    const CachedEntry& entry = mEntries[mCurrent];
    if (mLineIndex >= entry.lines.GetCount()) return nullptr;
    const char* line = entry.lines[mLineIndex];
    // The empty end mark is not stepped over, so further calls keep returning null.
    if (!line || !*line) return nullptr;
    ++mLineIndex;
    return line;
}

// A key opens a new entry; without one, the text joins the newest entry, so lines must be added
// before Sort reorders them. Only pointers are stored, not copies.
void ZavevDict::AddLine(const char* text, const char* key)
{
    if (key) {
        CachedEntry& entry = mEntries.Append();
        entry.key = key;
        entry.lines.SetCapacity(4);
        mSorted = false;
        return;
    }
    if (mEntries.GetCount() > 0) mEntries[mEntries.GetCount() - 1].lines.Append(text);
}

void ZavevDict::Sort()
{
    std::sort(mEntries.begin(), mEntries.end(),
              [](const CachedEntry& a, const CachedEntry& b) { return std::strcmp(a.key, b.key) < 0; });
    mSorted = true;
    // The position is an index, which after sorting could mean another section, so SetFilePosition
    // has to be called again.
    mCurrent = -1;
    mLineIndex = -1;
}

void ZavevDict::Clear()
{
    mEntries.Free();
    mSorted = false;
    mCurrent = -1;
    mLineIndex = -1;
}

ZavevCache::~ZavevCache() { ClearCache(); }

bool ZavevCache::IsContentName(const char* name)
{
    if (!name || !*name || name[0] == '/') return false;
    std::vector<std::string> parts;
    const platform::PathResolver& resolver = platform::ThePathResolver();
    if (!resolver.Split(name, parts) || parts.empty()) return false;
    return platform::PathResolver::RootOf(parts) == platform::PathRoot::Content;
}

// Callers count on this not returning: _parseFile writes through `close` right after the check
// that raises. The detailed reason goes to the trace, while the error carries just the file name.
void ZavevCache::RaiseCorrupt(const char* format, ...) const
{
    char why[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(why, sizeof why, format, args);
    va_end(args);
    const char* file = *mParsing ? mParsing : mFileName;
    platform::Trace(platform::kTraceWarning, "#### ERROR: lnz file %s: %s", file, why);
    KoviRaiseText(kErrDataCorruption, file);
}

int32_t ZavevCache::CheckBall(int32_t ball, const char* section, bool noneAllowed) const
{
    if (noneAllowed && ball == -1) return ball;
    if (ball < 0 || ball >= 512) RaiseCorrupt("ball %d out of range in %s", ball, section);
    return ball;
}

// Pointers handed out by GetNextLine die here with the blocks.
void ZavevCache::ClearCache()
{
    for (XMemory* block : mBlocks) {
        block->XUnlock();
        delete block;
    }
    mBlocks.Free();
    mDict.Clear();
}

void ZavevCache::_initCache(const char* name, uint32_t seed)
{
    ClearCache();
    SafeStringCopy(mFileName, name ? name : "", sizeof mFileName);
    mSeed = seed;
    // Letter values get a stream of their own, seeded one above that of _parseFile, and are drawn
    // once per setup, z first. A letter thus means the same value in a file and its defaults;
    // changing the drawing order would change what a given seed produces.
    mRandom.Seed(seed + 1);
    for (int i = 0; i < 26; ++i) mLetters[25 - i] = mRandom.Next() >> 2;
    mSequential = 0;
    mRandomRun.Free();
}

// Takes only the name and seed. No sections are copied, so SetupCache must run before anything can
// be read.
void ZavevCache::Set(const ZavevCache& other)
{
    ClearCache();
    SafeStringCopy(mFileName, other.mFileName, sizeof mFileName);
    mSeed = other.mSeed;
}

int32_t ZavevCache::GetLetterValue(char letter) const
{
    if (letter >= 'A' && letter <= 'Z') letter = char(letter - 'A' + 'a');
    return letter >= 'a' && letter <= 'z' ? mLetters[letter - 'a'] : 0;
}

ErrorType ZavevCache::SetupCache(const char* fileName, uint32_t seed, const XLibraryList* libs, const char* text)
{
    _initCache(fileName, seed);
    try {
        // Text from memory stands alone: a default file named in it is not followed.
        if (text) {
            mParsing = mFileName;
            _parseFile(_readFile(mFileName, libs, text));
        } else {
            std::vector<std::string> visited{ChainKey(mFileName)};
            std::string name = mFileName;
            for (;;) {
                mParsing = name.c_str();
                const char* next = _parseFile(_readFile(name.c_str(), libs, nullptr));
                if (!next) break;
                if (!IsContentName(next)) RaiseCorrupt("default file outside the program's content: %s", next);
                std::string key = ChainKey(next);
                // If A names B and B names A, the second A is already in the list and raises
                // instead of looping forever.
                if (std::find(visited.begin(), visited.end(), key) != visited.end())
                    RaiseCorrupt("default files name each other in a loop: %s", next);
                if (int(visited.size()) >= kMaxDefaultFiles) RaiseCorrupt("too many default files: %s", next);
                visited.push_back(key);
                name = next;
            }
        }
    } catch (ErrorType) {
        // mParsing may point into the local `name`, which is gone by now. Clearing the cache as
        // well keeps a half-built dictionary from being read.
        mParsing = "";
        ClearCache();
        platform::Trace(platform::kTraceError, "%s(%d) : Kovi Exception %d thrown", "ZavevCache", 427,
                        int(XApex::theirError));
        throw;
    }
    mParsing = "";
    mDict.Sort();
    return kErrNone;
}

char* ZavevCache::_readFile(const char* name, const XLibraryList* libs, const char* text)
{
    auto* block = new XMemory(libs);
    mBlocks.Append(block);
    try {
        if (text) {
            size_t length = std::strlen(text);
            block->XAllocate(long(length + 1), 0);
            auto* bytes = static_cast<char*>(block->XLock());
            if (!bytes) KoviRaiseNumber(kErrOutOfMemory, long(length + 1));
            std::memcpy(bytes, text, length + 1);
            return bytes;
        }
        // _parseFile finds the end of the text by its zero byte, so the trailing zero is required.
        block->XLoadFromFile(name, "r", kXMemTrailingZero, true);
        auto* bytes = static_cast<char*>(block->XLock());
        if (!bytes) KoviRaiseText(kErrOutOfMemory, name);
        return bytes;
    } catch (ErrorType) {
        // Taken off the list before deletion, or ClearCache would unlock and delete the block a
        // second time.
        mBlocks.SetSize(mBlocks.GetCount() - 1);
        delete block;
        platform::Trace(platform::kTraceError, "%s(%d) : Kovi Exception %d thrown", "ZavevCache", 158,
                        int(XApex::theirError));
        throw;
    }
}

void ZavevCache::_stripComments(char* line)
{
    // The earlier of the two comment marks wins, and blanks before it go too: "12 4 ; x" becomes
    // "12 4".
    char* semicolon = std::strchr(line, ';');
    char* slashes = std::strstr(line, "//");
    char* cut = semicolon;
    if (slashes && (!cut || slashes < cut)) cut = slashes;
    if (!cut) return;
    while (cut > line && IsBlank(cut[-1])) --cut;
    *cut = 0;
}

// Draws up to `index` and remembers every value, so the value at an index does not depend on the
// order in which markers ask.
int32_t ZavevCache::RunValue(int32_t index)
{
    while (mRandomRun.GetCount() <= index) mRandomRun.Append(mRandom.Next() >> 2);
    return mRandomRun[index];
}

// The suffix directly after the marker's number picks the source: ".a" takes the letter's value,
// ".3" entry 3 of the run, anything else the next unused sequential index. Both index kinds share
// one run, so ".0" agrees with the first plain marker. A value of 7 with 3 alternatives gives 7 %
// 3 + 1 = 2.
int32_t ZavevCache::_pickVariationSection(const char* suffix, int32_t count)
{
    int32_t value;
    if (suffix && suffix[0] == '.' && ((suffix[1] >= 'a' && suffix[1] <= 'z') || (suffix[1] >= 'A' && suffix[1] <= 'Z'))) {
        value = GetLetterValue(suffix[1]);
    } else if (suffix && suffix[0] == '.' && suffix[1] >= '0' && suffix[1] <= '9') {
        int32_t k = ZavevAtoi(suffix + 1);
        if (k > kMaxNumberedValue) RaiseCorrupt("variation value number too large: %s", suffix);
        value = RunValue(k);
    } else {
        value = RunValue(mSequential++);
    }
    return value % count + 1;
}

const char* ZavevCache::_parseFile(char* text)
{
    bool inSection = false, skipSection = false, defaultSection = false;
    int32_t blockCount = 0, chosen = 0;
    const char* defaultName = nullptr;
    // Each file restarts the run from the same seed, so a numbered suffix gives the same value
    // throughout the default chain.
    mRandom.Seed(mSeed);
    mRandomRun.Clear();
    mSequential = 0;

    char* p = text;
    for (;;) {
        while (IsBlank(*p)) ++p;
        if (!*p) {
            if (inSection && !skipSection) mDict.AddLine(kEndMark, nullptr);
            return defaultName;
        }
        char* line = p;
        char* feed = std::strchr(p, '\n');
        if (feed) {
            *feed = 0;
            p = feed + 1;
        } else {
            p += std::strlen(p);
        }
        // Skipped before the empty-line test, so a comment line does not end a section.
        if (line[0] == ';' || (line[0] == '/' && line[1] == '/')) continue;

        if (inSection && (!*line || line[0] == '[')) {
            if (!skipSection) mDict.AddLine(kEndMark, nullptr);
            inSection = skipSection = defaultSection = false;
        }
        if (line[0] == '[') {
            char* close = std::strchr(line, ']');
            if (!close) RaiseCorrupt("section header without ']': %s", line);
            // Cuts off whatever follows the bracket, so the key is exactly the bracketed text.
            close[1] = 0;
            inSection = true;
            // The first section of a name wins. Files are parsed before their defaults, so a
            // default supplies only the sections not yet present.
            skipSection = mDict.FindFilePosition(line, 0) != nullptr;
            defaultSection = std::strcmp(line, kDefaultFileKey) == 0;
            // The default file section is consumed here and never enters the dictionary.
            if (defaultSection) skipSection = true;
            else if (!skipSection) mDict.AddLine(nullptr, line);
            continue;
        }
        if (!*line) continue;
        if (!inSection) {
            platform::Trace(platform::kTraceWarning, "#### WARNING: line in lnz file not inside section: %s", line);
            continue;
        }
        if (line[0] == '#') {
            const char* m = line + 1;
            while (IsBlank(*m)) ++m;
            if (*m == '#') {
                blockCount = chosen = 0;
                continue;
            }
            if (*m < '0' || *m > '9') RaiseCorrupt("variation marker without a number: %s", line);
            int32_t n = 0;
            for (; *m >= '0' && *m <= '9'; ++m) {
                // Checked before multiplying: the largest n let through, 214748363, gives at most
                // 2147483639, which still fits.
                if (n > (INT32_MAX - 9) / 10) RaiseCorrupt("variation marker number too large: %s", line);
                n = n * 10 + (*m - '0');
            }
            // Only the first marker of a block picks; later ones just number their alternative.
            // With #3, #2, #1 and a picked 2, only the lines under #2 stay, until ## closes the
            // block. Markers in skipped sections pick too, so they also use up sequential values.
            if (blockCount < 1) {
                if (n < 1) RaiseCorrupt("variation block of no alternatives: %s", line);
                chosen = _pickVariationSection(m, n);
            }
            blockCount = n;
            continue;
        }
        // Headers and markers are handled above, so the choice filters ordinary lines only.
        if (blockCount >= 1 && blockCount != chosen) continue;
        _stripComments(line);
        if (defaultSection) {
            if (!defaultName && *line) defaultName = line;
        } else if (!skipSection && *line) {
            mDict.AddLine(line, nullptr);
        }
    }
}

// At the end of the section the buffer becomes an empty string and the result is false.
bool ZavevCache::ZavevGetz(char* buffer, int size)
{
    const char* line = GetNextLine();
    if (size > 0) SafeStringCopy(buffer, line ? line : "", size_t(size));
    return line != nullptr;
}

bool ZavevCache::GetAOneIntLine(int32_t& value)
{
    const char* line = GetNextLine();
    if (!line) return false;
    value = ZavevAtoi(line);
    return true;
}

// True means a line was read, not that it held both numbers; the second is tried only if the first
// was found.
bool ZavevCache::GetATwoIntLine(int32_t& first, int32_t& second, bool)
{
    const char* line = GetNextLine();
    if (!line) return false;
    ZavevLine fields(line);
    fields.Int(first) && fields.Int(second);
    return true;
}
