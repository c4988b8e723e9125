/*
 * Reads a breed's voice table from text, taking the whole text or none of it. Load fetches the
 * file into memory and passes it to Parse, which gathers the pairs in a local array and copies
 * them to the table after the last line has passed. On failure both leave the table empty, with a
 * count of 0.
 */
#include "Kovi/pet/VoiceTable.h"

#include "Engine/core/XApex.h"
#include "Engine/files/XMemory.h"
#include "Platform/Trace.h"

#include <charconv>
#include <string_view>

namespace {

// Counting the carriage return as blank lets files with CRLF line ends parse.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The next number of the line; false when what follows is not one.
bool TakeNumber(std::string_view& line, int64_t& out)
{
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    line.remove_prefix(i);
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), out);
    // The number must end at a blank or at the line's end, so "620x" is refused, not read as 620.
    if (ec != std::errc() || (end != line.data() + line.size() && !IsBlank(*end))) return false;
    line.remove_prefix(size_t(end - line.data()));
    return true;
}

} // namespace

bool VoiceTable::Parse(const char* text, size_t size)
{
    // Emptied first, so each early return below leaves no old entries behind.
    mActions = Empty();
    mCount = 0;
    std::array<int32_t, kLast - kFirst + 1> read = Empty();
    int count = 0;
    std::string_view rest(text, text ? size : 0);
    while (!rest.empty()) {
        const size_t eol = rest.find('\n');
        std::string_view line = rest.substr(0, eol);
        rest.remove_prefix(eol == std::string_view::npos ? rest.size() : eol + 1);
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        size_t i = 0;
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i == line.size()) continue;
        int64_t u = 0, action = 0;
        if (!TakeNumber(line, u) || !TakeNumber(line, action)) return false;
        while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
        // The upper bound keeps the cast to int32_t below from changing the value.
        if (!line.empty() || u < kFirst || u > kLast || action < -1 || action > INT32_MAX) return false;
        if (read[size_t(u - kFirst)] != -1) return false;
        read[size_t(u - kFirst)] = int32_t(action);
        ++count;
    }
    mActions = read;
    mCount = count;
    return true;
}

bool VoiceTable::Load(const char* file)
{
    XMemory memory(nullptr);
    const bool read = memory.XLoadFromFile(file, "rb", 0, false) == kErrNone;
    const char* text = read ? static_cast<const char*>(memory.XLock()) : nullptr;
    if (read && text && Parse(text, size_t(memory.size))) return true;
    XApex::ClearError();
    platform::Trace(platform::kTraceWarning, "## WARNING: voice table \"%s\" did not load (error 9)", file);
    // A failed read never reaches Parse, so the old table has to be emptied here too.
    mActions = Empty();
    mCount = 0;
    return false;
}
