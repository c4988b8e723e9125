// Names from data (pet names, scene folders, wallpaper names) that become one component of a path: a safe name
// stays inside the folder it is joined to.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The longest name a component may have.
constexpr size_t kMaxSafeFileName = 255;

// True when `name` is one plain component as it stands: not empty, no separator, drive colon, wildcard or
// control character, no leading dot (so never "." or "..") and no leading or trailing blank or trailing dot,
// at most `maxLength` bytes. Exactly the names MakeSafeFileName leaves unchanged.
bool IsSafeFileName(std::string_view name, size_t maxLength = kMaxSafeFileName);

// `name` reduced to one plain component: the characters IsSafeFileName refuses dropped, leading dots and blanks
// and trailing dots and blanks trimmed, cut to `maxLength` bytes at a character's boundary (and trimmed again).
// Empty when nothing is left.
std::string MakeSafeFileName(std::string_view name, size_t maxLength = kMaxSafeFileName);
