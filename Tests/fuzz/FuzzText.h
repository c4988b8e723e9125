// Fuzz input taken as the text of a file, and a path resolver that reaches no file at all.
#pragma once
#include "Platform/PathResolver.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzztext {

// The input up to its first zero byte, as a C string would read it.
inline std::string Text(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return text;
}

// Content and user roots that do not exist, set once: a text that names other files reaches nothing.
inline void RootNowhere()
{
    static const bool rooted = [] {
        platform::ThePathResolver().SetRoots("/nonexistent-kovi-fuzz/content", "/nonexistent-kovi-fuzz/user");
        return true;
    }();
    (void)rooted;
}

} // namespace fuzztext
