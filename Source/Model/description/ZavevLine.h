// Reads the fields of one body-description line: values separated by blanks or by one comma. The first
// field that is missing or unreadable stops the line, so every later field keeps its default.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zavevline {
// The blanks that separate a line's fields (a comma separates them too).
inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
} // namespace zavevline

class ZavevLine {
public:
    explicit ZavevLine(const char* text) : mAt(text ? text : "") {}

    // Each answers false, leaving `value` unchanged, once the line has stopped.
    bool Int(int32_t& value);
    bool Double(double& value);
    // One word (up to the next blank or comma), cut to size - 1 characters.
    bool Word(char* buffer, size_t size);

    bool Stopped() const { return mStopped; }
    // The text not read yet.
    const char* Rest() const { return mAt; }

    // The colour rule of every colour read from a description: 0, 255, 8 and 9 are kept for the system.
    static int32_t ColorRule(int32_t color);

private:
    // Blanks, at most one comma, blanks.
    void SkipSeparator();

    const char* mAt;
    bool mStopped = false;
};

// A leading decimal integer as the C library reads one (no digits give 0); saturates instead of overflowing.
int32_t ZavevAtoi(const char* text);
