/*
 * Cuts and copies path and text pieces in terminated buffers. Apart from SafeStringCopy and
 * GetKoviString, the functions take no buffer size, so the caller must provide enough room. Copies
 * use memmove, so a destination may be the source buffer itself.
 */
#include "Engine/core/XStrings.h"

#include "Engine/core/KoviStrings.h"

#include <cstring>
#include <string>

namespace {

// The start of the text after the last backslash, or the whole path when there is none or it ends in one.
const char* FilenamePart(const char* path)
{
    const char* slash = std::strrchr(path, '\\');
    return slash && slash[1] ? slash + 1 : path;
}

void CutAtLast(char* s, char ch)
{
    if (char* at = std::strrchr(s, ch)) *at = 0;
}

} // namespace

void SafeStringCopy(char* dst, const char* src, size_t n)
{
    if (n == 0) return;
    // Reads no further than n - 1 bytes, so a longer source need not be terminated within them.
    size_t length = strnlen(src, n - 1);
    std::memmove(dst, src, length);
    dst[length] = 0;
}

// Without a dot ext is simply appended. It must not point into dst, which is rewritten before ext
// is read.
void ReplaceExtension(char* dst, const char* src, const char* ext)
{
    if (dst != src) std::memmove(dst, src, std::strlen(src) + 1);
    CutAtLast(dst, '.');
    std::strcat(dst, ext);
}

void RemoveExtension(char* s) { CutAtLast(s, '.'); }

void GetExtension(char* dst, const char* path)
{
    const char* dot = std::strrchr(path, '.');
    std::memmove(dst, dot ? dot + 1 : "", dot ? std::strlen(dot + 1) + 1 : 1);
}

// A path ending in a backslash gives an empty name, whereas GetFilenameWOExtension then works on
// the whole path.
void GetFilename(char* dst, const char* path)
{
    const char* slash = std::strrchr(path, '\\');
    const char* name = slash ? slash + 1 : path;
    std::memmove(dst, name, std::strlen(name) + 1);
}

void GetFilenameWOExtension(char* dst, const char* path)
{
    const char* name = FilenamePart(path);
    std::memmove(dst, name, std::strlen(name) + 1);
    CutAtLast(dst, '.');
}

// Takes the folder just before the last backslash: "a\b\c.txt" gives "b". A path without one is
// copied whole.
void GetPenultimateDirectory(char* dst, const char* path)
{
    const char* last = std::strrchr(path, '\\');
    size_t length = last ? size_t(last - path) : std::strlen(path);
    const char* start = path;
    for (size_t i = 0; i < length; ++i)
        if (path[i] == '\\') start = path + i + 1;
    size_t count = length - size_t(start - path);
    std::memmove(dst, start, count);
    dst[count] = 0;
}

// The separator stays, so a new name can be appended directly.
void RemoveFilename(char* s)
{
    if (char* slash = std::strrchr(s, '\\')) slash[1] = 0;
    if (char* slash = std::strrchr(s, '/')) slash[1] = 0;
}

void RemoveNewline(char* s)
{
    CutAtLast(s, '\n');
    CutAtLast(s, '\r');
}

void StripTrailingBlanks(char* s)
{
    size_t length = std::strlen(s);
    while (length > 0 && s[length - 1] == ' ') s[--length] = 0;
}

int GetKoviString(int id, char* buffer, size_t size)
{
    const char* text = KoviStringTableLookup(id);
    SafeStringCopy(buffer, text ? text : "", size);
    // With size 0 nothing was written, so the buffer must not be read.
    return size ? static_cast<int>(std::strlen(buffer)) : 0;
}

std::string KoviString(int id)
{
    char text[1024];
    GetKoviString(id, text, sizeof text);
    return text;
}

void XSystem::StripTrailingBlanksAndNonLegalChars(char* s)
{
    StripTrailingBlanks(s);
    // Compacts in place: out never gets ahead of in, so no unread character is overwritten.
    // "a:b*c" becomes "abc".
    char* out = s;
    for (const char* in = s; *in; ++in)
        if (!std::strchr("\\/:*?<>|\"", *in)) *out++ = *in;
    *out = 0;
}

mystring XSystem::basename(const char* path, int ch)
{
    std::string name(FilenamePart(path));
    if (ch != -1) {
        size_t at = name.rfind(static_cast<char>(ch));
        if (at != std::string::npos) name.resize(at);
    }
    return mystring(name.c_str());
}
