#include "Platform/Utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

TEST(Utf8, WellFormedTextIsTellingApartFromCutAndForeignBytes)
{
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"", true},
        {"Rex", true},
        {"Zo\xC3\xA9", true},                // é
        {"\xE2\x82\xAC", true},              // €
        {"\xF0\x9F\x90\xB6", true},          // a dog's face, four bytes
        {"Zo\xC3", false},                   // cut inside a character
        {"\xE2\x82", false},
        {"Zo\xE9", false},                   // another encoding's é
        {"\xA9", false},                     // a continuation byte alone
        {"\xC0\xAF", false},                 // an overlong "/"
        {"\xE0\x80\xAF", false},
        {"\xED\xA0\x80", false},             // a surrogate
        {"\xF4\x90\x80\x80", false},         // past U+10FFFF
        {"\xFF", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << testing::PrintToString(c.text);
}

TEST(Utf8, CutsAndCaretStepsLandOnCharacterBoundaries)
{
    const std::string text = "a\xC3\xA9\xE2\x82\xAC" "b"; // a é € b: boundaries 0 1 3 6 7
    const size_t boundaries[] = {0, 1, 1, 3, 3, 3, 6, 7, 7};
    for (size_t max = 0; max <= 8; ++max) EXPECT_EQ(Utf8Prefix(text, max).size(), boundaries[max]) << max;
    EXPECT_EQ(Utf8NextBoundary(text, 1), 3u);
    EXPECT_EQ(Utf8NextBoundary(text, 3), 6u);
    EXPECT_EQ(Utf8NextBoundary(text, 7), 7u);
    EXPECT_EQ(Utf8PreviousBoundary(text, 6), 3u);
    EXPECT_EQ(Utf8PreviousBoundary(text, 3), 1u);
    EXPECT_EQ(Utf8PreviousBoundary(text, 0), 0u);
}

// Text is read a character at a time: a well-formed sequence is its code point, and any other byte (earlier
// editions' Latin-1 text, a cut or stray byte) is the one character it stood for.
TEST(Utf8, EachCharacterIsItsCodePointAndAStrayByteIsItsLatin1Character)
{
    const struct {
        std::string text;
        std::vector<uint32_t> characters;
    } cases[] = {
        {"Zo\xC3\xAB", {'Z', 'o', 0xEB}},
        {"\xE2\x82\xAC\xF0\x9F\x90\xB6", {0x20AC, 0x1F436}},
        {"Zo\xEB", {'Z', 'o', 0xEB}},
        {"\xC3", {0xC3}},                         // cut before its continuation
        {"\xA9x", {0xA9, 'x'}},                   // a continuation with no lead
        {"\xC0\xAF", {0xC0, 0xAF}},               // an overlong form
        {"\xED\xA0\x80", {0xED, 0xA0, 0x80}},     // a surrogate
        {"\xF4\x90\x80\x80", {0xF4, 0x90, 0x80, 0x80}}, // past U+10FFFF
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> read;
        for (size_t at = 0; at < c.text.size();) read.push_back(Utf8NextCharacter(c.text, at));
        EXPECT_EQ(read, c.characters) << ::testing::PrintToString(c.text);
    }
}
