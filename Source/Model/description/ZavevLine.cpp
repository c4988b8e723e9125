/*
 * Takes a description line apart from left to right. Each reader skips the separator, parses from
 * mAt and moves past the field only when it succeeds. The first failure sets mStopped, which makes
 * every later read fail, so fields must be requested in the order they stand. ZavevAtoi works
 * apart from this state and clamps a number that Int would refuse.
 */
#include "Model/description/ZavevLine.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

using zavevline::IsBlank;
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

int32_t ZavevLine::ColorRule(int32_t color)
{
    switch (color) {
    case 0: return 244;
    case 255: return 245;
    case 8: return 248;
    case 9: return 7;
    default: return color;
    }
}

void ZavevLine::SkipSeparator()
{
    while (IsBlank(*mAt)) ++mAt;
    if (*mAt == ',') {
        ++mAt;
        while (IsBlank(*mAt)) ++mAt;
    }
}

bool ZavevLine::Int(int32_t& value)
{
    if (mStopped) return false;
    SkipSeparator();
    const char* p = mAt;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!IsDigit(*p)) {
        mStopped = true;
        return false;
    }
    int64_t v = 0;
    for (; IsDigit(*p); ++p) {
        v = v * 10 + (*p - '0');
        // One past INT32_MAX is let through so that -2147483648 can be read; stopping here also
        // keeps v far from 64-bit overflow.
        if (v > int64_t(INT32_MAX) + 1) {
            mStopped = true;
            return false;
        }
    }
    if (negative) v = -v;
    // Refuses 2147483648 without a minus sign, which the loop lets through.
    if (v > INT32_MAX) {
        mStopped = true;
        return false;
    }
    value = int32_t(v);
    mAt = p;
    return true;
}

bool ZavevLine::Double(double& value)
{
    if (mStopped) return false;
    SkipSeparator();
    const char* p = mAt;
    // std::from_chars accepts a leading minus but no plus.
    if (*p == '+') ++p;
    // Only plain decimal numbers: a direction of "nan" or "inf" would poison every later sum.
    if (!IsDigit(*p) && !(*p == '.' && IsDigit(p[1])) && !(*p == '-' && (IsDigit(p[1]) || p[1] == '.'))) {
        mStopped = true;
        return false;
    }
    double v = 0;
    auto [end, ec] = std::from_chars(p, p + std::strlen(p), v, std::chars_format::general);
    if (ec != std::errc() || !std::isfinite(v)) {
        mStopped = true;
        return false;
    }
    value = v;
    mAt = end;
    return true;
}

bool ZavevLine::Word(char* buffer, size_t size)
{
    if (mStopped) return false;
    SkipSeparator();
    const char* p = mAt;
    while (*p && !IsBlank(*p) && *p != ',') ++p;
    if (p == mAt) {
        mStopped = true;
        return false;
    }
    if (size > 0) {
        size_t n = size_t(p - mAt);
        if (n > size - 1) n = size - 1;
        std::memcpy(buffer, mAt, n);
        buffer[n] = 0;
    }
    // Moves past the whole word even when the buffer took only part of it.
    mAt = p;
    return true;
}

int32_t ZavevAtoi(const char* text)
{
    if (!text) return 0;
    while (IsBlank(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    int64_t v = 0;
    for (; IsDigit(*text); ++text) {
        v = v * 10 + (*text - '0');
        // Already out of range or at its edge; the clamps below settle the result.
        if (v > int64_t(INT32_MAX) + 1) break;
    }
    if (negative) v = -v;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int32_t(v);
}
