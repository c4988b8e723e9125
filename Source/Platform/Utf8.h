// Text is UTF-8 throughout: these keep a cut, a caret or a check from splitting a character.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// How many bytes the character that `lead` starts has (1 to 4); 0 when `lead` starts none (a continuation byte,
// or a byte that UTF-8 never uses).
size_t Utf8SequenceLength(unsigned char lead);
// True when `text` is well-formed UTF-8: no stray or missing continuation bytes, overlong forms, surrogates or
// code points past U+10FFFF.
bool IsValidUtf8(std::string_view text);
// The code point of the character at byte `at` (before the end), and `at` moved past it; a byte that starts no
// well-formed character is taken as the Latin-1 character it stood for in earlier editions' text, one byte long.
uint32_t Utf8NextCharacter(std::string_view text, size_t& at);
// The longest start of `text` of at most `maxBytes` bytes that does not end inside a character.
std::string_view Utf8Prefix(std::string_view text, size_t maxBytes);
// The character boundary before and after byte `at` (a caret's moves).
size_t Utf8PreviousBoundary(std::string_view text, size_t at);
size_t Utf8NextBoundary(std::string_view text, size_t at);
