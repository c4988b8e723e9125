// Profile text files ("[Section]" lines followed by "Key=Value" lines), as the old adoption files and the
// program's web-link files are written. Read as untrusted text: only the first kMaxFileBytes count.
#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

constexpr size_t kMaxProfileFileBytes = 64 * 1024;
constexpr size_t kMaxProfileValue = 512;

// The value of `key` in the first `section` of the text (names compared ignoring letter case; blanks around
// names and values dropped; lines end in LF or CRLF; lines beginning with ';' are comments). A value is cut to
// kMaxProfileValue characters. False, and `value` empty, when there is no such entry.
bool ParseProfileString(std::string_view text, std::string_view section, std::string_view key, std::string& value);
// The same for a file; false when it cannot be read.
bool ReadProfileString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                       std::string& value);

} // namespace platform
