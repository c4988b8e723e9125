#include "Engine/files/SafeFileName.h"

#include "Platform/Utf8.h"

namespace {

// Separators, the drive colon, the names the desktop platform reserves, and control characters.
bool IsRefusedCharacter(unsigned char c)
{
    switch (c) {
    case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
        return true;
    default:
        return c < 0x20 || c == 0x7F;
    }
}

// Leading dots would make "..", "." or a hidden file; trailing dots and blanks vanish on some systems.
std::string_view Trim(std::string_view name)
{
    const size_t begin = name.find_first_not_of(". ");
    if (begin == std::string_view::npos) return {};
    const size_t end = name.find_last_not_of(". ");
    return name.substr(begin, end - begin + 1);
}

} // namespace

bool IsSafeFileName(std::string_view name, size_t maxLength)
{
    if (name.empty() || name.size() > maxLength) return false;
    for (unsigned char c : name)
        if (IsRefusedCharacter(c)) return false;
    return Trim(name).size() == name.size();
}

std::string MakeSafeFileName(std::string_view name, size_t maxLength)
{
    std::string kept;
    kept.reserve(name.size());
    for (unsigned char c : name)
        if (!IsRefusedCharacter(c)) kept.push_back(static_cast<char>(c));
    std::string_view safe = Trim(kept);
    if (safe.size() > maxLength) safe = Trim(Utf8Prefix(safe, maxLength));
    return std::string(safe);
}
