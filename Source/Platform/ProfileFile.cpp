/*
 * Looks up one key in a profile text. ReadProfileString loads the start of the file and hands it
 * to ParseProfileString, which walks the lines once and stops at the first match. Both clear the
 * value first, so a failure leaves it empty.
 */
#include "Platform/ProfileFile.h"

#include "Platform/PathResolver.h"

#include <cstdio>

namespace platform {
namespace {

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

} // namespace

bool ParseProfileString(std::string_view text, std::string_view section, std::string_view key, std::string& value)
{
    value.clear();
    bool inSection = false, sectionSeen = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        // Without a final line feed the rest is dropped whole: npos + 1 would wrap to 0 and the
        // loop would never end.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            // A header without "]" is skipped and the current section goes on.
            if (close == std::string_view::npos) continue;
            // Only the first section of that name counts.
            if (inSection) return false;
            const bool match = SameNameIgnoringCase(Trim(line.substr(1, close - 1)), section);
            inSection = match && !sectionSeen;
            sectionSeen = sectionSeen || match;
            continue;
        }
        if (!inSection) continue;
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos || !SameNameIgnoringCase(Trim(line.substr(0, eq)), key)) continue;
        // Only the first "=" splits, so "Key=a=b" gives "a=b"; "Key=" is found with an empty
        // value.
        std::string_view found = Trim(line.substr(eq + 1));
        value.assign(found.substr(0, kMaxProfileValue));
        return true;
    }
    return false;
}

bool ReadProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                       std::string& value)
{
    value.clear();
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    std::string text(kMaxProfileFileBytes, '\0');
    const size_t got = std::fread(text.data(), 1, text.size(), f);
    std::fclose(f);
    // Cut to what was read, or the zero padding would be parsed as text.
    text.resize(got);
    return ParseProfileString(text, section, key, value);
}

} // namespace platform
