/*
 * Manages one heap buffer per string. Changes to an existing string build the new text first and
 * hand it to Adopt, which frees the old buffer. Null survives copying as null, but appending,
 * formatting and streaming in produce a real buffer even for no characters. Formatted text passes
 * through fixed stack buffers and is cut to fit them.
 */
#include "Engine/core/mystring.h"

#include "Engine/files/LoadedModule.h"
#include "Engine/ui/XDialog.h"

#include "Engine/core/KoviStrings.h"
#include "Engine/core/StreamReader.h"
#include "Engine/core/XApex.h"
#include "Engine/core/XStrings.h"

#include <algorithm>
#include <cstdarg>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>

namespace {

// The caller owns the result and must release it with delete[]; text needs no terminator here.
char* Duplicate(const char* text, size_t length)
{
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

char* Duplicate(const char* text) { return text ? Duplicate(text, std::strlen(text)) : nullptr; }

constexpr size_t kFormatBuffer = 2096;
constexpr size_t kTableBuffer = 1024;
constexpr size_t kTableFormat = 512;

} // namespace

mystring::mystring(const char* text) : mText(Duplicate(text)) {}

mystring::mystring(const mystring& other) : mText(Duplicate(other.mText)) {}

mystring::mystring(mystring&& other) noexcept : mText(other.mText) { other.mText = nullptr; }

mystring::mystring(int id, ...)
{
    char format[kTableFormat];
    const char* entry = KoviStringTableLookup(id);
    SafeStringCopy(format, entry ? entry : "", sizeof format);
    char buffer[kTableBuffer];
    va_list args;
    va_start(args, id);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    mText = Duplicate(buffer);
}

mystring::~mystring() { delete[] mText; }

void mystring::Adopt(char* text)
{
    // Takes ownership of text, which must come from new[] and must not be mText itself, since that
    // is freed first.
    delete[] mText;
    mText = text;
}

mystring& mystring::operator=(const char* text)
{
    // The copy is made before the old buffer goes, so text may point into this very string.
    Adopt(Duplicate(text));
    return *this;
}

mystring& mystring::operator=(const mystring& other)
{
    if (this != &other) Adopt(Duplicate(other.mText));
    return *this;
}

mystring& mystring::operator=(mystring&& other) noexcept
{
    // Without this test a self-move would free the text and end up null.
    if (this != &other) {
        Adopt(other.mText);
        other.mText = nullptr;
    }
    return *this;
}

mystring& mystring::operator+=(const char* text)
{
    size_t have = mText ? std::strlen(mText) : 0;
    size_t add = text ? std::strlen(text) : 0;
    // Both parts are copied while the old buffer still exists, so a string can be appended to
    // itself.
    char* joined = new char[have + add + 1];
    if (have) std::memcpy(joined, mText, have);
    if (add) std::memcpy(joined + have, text, add);
    joined[have + add] = 0;
    Adopt(joined);
    return *this;
}

void mystring::sprintf_unsafe(const char* format, ...)
{
    char buffer[kFormatBuffer];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // The arguments are already used up here, so they may point at this string's old text.
    Adopt(Duplicate(buffer));
}

void mystring::StreamOut(std::ostream& out) const
{
    // Null and empty both store length 0, so a null string comes back empty. "ab" is stored as the
    // bytes 2, 0, 0, 0, 'a', 'b'.
    uint32_t length = mText ? static_cast<uint32_t>(std::strlen(mText)) : 0;
    const char bytes[4] = {char(length), char(length >> 8), char(length >> 16), char(length >> 24)};
    out.write(bytes, 4);
    if (length) out.write(mText, length);
}

void mystring::StreamIn(std::istream& in)
{
    StreamReader reader(in);
    char* text = reader.Text(INT32_MAX);
    // A stored empty text reads as an empty string, not as the null one.
    Adopt(text ? text : Duplicate("", 0));
}

void mystring::GetDlgItemText(const XDialog* dialog, int id)
{
    if (!dialog || !dialog->HasItem(id)) return;
    *this = dialog->ItemText(id).c_str();
}

bool mystring::Load(int id, const LoadedModule* module)
{
    if (id < 0) return false;
    if (!module) {
        const char* text = KoviStringTableLookup(id);
        if (!text) return false;
        *this = text;
        return true;
    }
    char text[1024];
    if (!module->LoadString(static_cast<uint32_t>(id), text, sizeof text)) return false;
    *this = text;
    return true;
}
