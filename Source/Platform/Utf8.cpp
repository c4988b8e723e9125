/*
 * Checks, decodes and cuts UTF-8 text by bytes. IsValidUtf8 and Utf8NextCharacter rely on the
 * strict test in WellFormedLength, while the prefix and boundary functions look only at
 * continuation bits and so also move through malformed text.
 */
#include "Platform/Utf8.h"

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed character at `at`; 0 when none starts there.
size_t WellFormedLength(std::string_view text, size_t at)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    const size_t length = Utf8SequenceLength(lead);
    if (length == 0 || at + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k)
        if (!IsContinuation(static_cast<unsigned char>(text[at + k]))) return 0;
    if (length > 2) {
        // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
        const unsigned char second = static_cast<unsigned char>(text[at + 1]);
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
            (lead == 0xF4 && second > 0x8F))
            return 0;
    }
    return length;
}

} // namespace

size_t Utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if (lead < 0xC2) return 0; // a continuation byte, or the start of an overlong form
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF5) return 4;
    return 0;
}

bool IsValidUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const size_t length = WellFormedLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

uint32_t Utf8NextCharacter(std::string_view text, size_t& at)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    const size_t length = WellFormedLength(text, at);
    // Covers ASCII (length 1) and malformed bytes (0) alike; moving on by one byte keeps a
    // caller's loop from standing still.
    if (length < 2) {
        ++at;
        return lead;
    }
    // The mask strips the length bits from the lead. E2 82 AC has length 3 and mask 0x0F: 2, then
    // 0x82, then 0x20AC.
    uint32_t c = lead & (0x7Fu >> length);
    for (size_t k = 1; k < length; ++k) c = c << 6 | (static_cast<unsigned char>(text[at + k]) & 0x3Fu);
    at += length;
    return c;
}

std::string_view Utf8Prefix(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes) return text;
    // text[end] is the first byte left out; if it is a continuation, the cut falls inside a
    // character. For 61 C3 A9 and a limit of 2, end moves from 2 to 1.
    size_t end = maxBytes;
    while (end > 0 && IsContinuation(static_cast<unsigned char>(text[end]))) --end;
    return text.substr(0, end);
}

size_t Utf8PreviousBoundary(std::string_view text, size_t at)
{
    if (at == 0) return 0;
    size_t before = (at > text.size() ? text.size() : at) - 1;
    // At most three continuation bytes belong to one character.
    for (int k = 0; k < 3 && before > 0 && IsContinuation(static_cast<unsigned char>(text[before])); ++k) --before;
    return before;
}

size_t Utf8NextBoundary(std::string_view text, size_t at)
{
    if (at >= text.size()) return text.size();
    size_t after = at + 1;
    // The limit of three keeps a long run of stray continuation bytes from being skipped in one
    // move.
    for (int k = 0; k < 3 && after < text.size() && IsContinuation(static_cast<unsigned char>(text[after])); ++k)
        ++after;
    return after;
}
