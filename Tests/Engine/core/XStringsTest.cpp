/*
 * Checks the path and text helpers, the Kovi string lookup and the key query against fixed inputs
 * and exact results. Most tests walk a table, run one function per row on a fresh local buffer and
 * name the failing row in the message. Several buffers start with marker bytes or stale text, so a
 * function that writes too much, or nothing at all, is noticed. The last test drives a headless
 * window system instead, where activation, window visibility and key state together decide the
 * answer.
 */
#include "Engine/core/XStrings.h"
#include "Platform/HeadlessWindows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(XStringsTest, SafeStringCopyNeverPassesTheLimit)
{
    // The limit n counts the terminator: "0123456789" with 5 keeps four characters and the NUL.
    struct Case {
        const char* src;
        size_t n;
        const char* expected;
    };
    const Case cases[] = {
        {"0123456789", 5, "0123"}, {"abc", 4, "abc"}, {"abcd", 4, "abc"}, {"", 3, ""}, {"x", 1, ""},
    };
    for (const Case& c : cases) {
        char buffer[16];
        std::memset(buffer, '#', sizeof buffer);
        SafeStringCopy(buffer, c.src, c.n);
        EXPECT_STREQ(buffer, c.expected) << c.src << " into " << c.n;
        // Bytes from n onward must keep the marker, which also rules out a terminator written at
        // index n.
        for (size_t i = c.n; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '#') << "byte " << i << " written";
    }
    char untouched[2] = {'#', '#'};
    // A limit of 0 leaves no room even for the terminator, so the first byte must stay as it was.
    SafeStringCopy(untouched, "abc", 0);
    EXPECT_EQ(untouched[0], '#');
}

TEST(XStringsTest, FileNameFunctions)
{
    using Fn = void (*)(char*, const char*);
    // The functions share one signature, so each row can carry its own; the name serves only the
    // failure message.
    struct Case {
        const char* name;
        Fn fn;
        const char* path;
        const char* expected;
    };
    // A trailing backslash separates two of them: GetFilename yields empty text, while
    // GetFilenameWOExtension hands the whole path back.
    const Case cases[] = {
        {"GetExtension", GetExtension, "\\Art\\pal.out", "out"},
        {"GetExtension", GetExtension, "a.b.txt", "txt"},
        {"GetExtension", GetExtension, "\\Art\\noext", ""},
        {"GetFilename", GetFilename, "\\Resource\\Toyz\\Hair Ball.toy", "Hair Ball.toy"},
        {"GetFilename", GetFilename, "plain.bmp", "plain.bmp"},
        {"GetFilename", GetFilename, "\\Art\\", ""},
        {"GetFilenameWOExtension", GetFilenameWOExtension, "\\Resource\\Toyz\\Hair Ball.toy", "Hair Ball"},
        {"GetFilenameWOExtension", GetFilenameWOExtension, "a.b.c", "a.b"},
        {"GetFilenameWOExtension", GetFilenameWOExtension, "\\Kovi\\dir\\", "\\Kovi\\dir\\"},
        {"GetPenultimateDirectory", GetPenultimateDirectory, "\\Resource\\Ruvo\\Dane.dog", "Ruvo"},
        {"GetPenultimateDirectory", GetPenultimateDirectory, "Ruvo\\Dane.dog", "Ruvo"},
        {"GetPenultimateDirectory", GetPenultimateDirectory, "Dane.dog", "Dane.dog"},
        {"GetPenultimateDirectory", GetPenultimateDirectory, "C:\\a\\b\\", "b"},
    };
    for (const Case& c : cases) {
        // Because of the stale text, an empty result passes only if the function writes the
        // terminator itself.
        char buffer[64] = "stale";
        c.fn(buffer, c.path);
        EXPECT_STREQ(buffer, c.expected) << c.name << "(" << c.path << ")";
    }
}

TEST(XStringsTest, InPlaceEdits)
{
    using Fn = void (*)(char*);
    struct Case {
        const char* name;
        Fn fn;
        const char* text;
        const char* expected;
    };
    // RemoveFilename cuts "dir/sub\name" at the forward slash although a backslash follows it.
    // StripTrailingBlanks removes spaces only and stops at the tab.
    const Case cases[] = {
        {"RemoveExtension", RemoveExtension, "\\Art\\a.b.bmp", "\\Art\\a.b"},
        {"RemoveExtension", RemoveExtension, "noext", "noext"},
        {"RemoveFilename", RemoveFilename, "\\Adopted Kovi\\Rex.pet", "\\Adopted Kovi\\"},
        {"RemoveFilename", RemoveFilename, "dir/sub\\name", "dir/"},
        {"RemoveFilename", RemoveFilename, "name", "name"},
        {"RemoveNewline", RemoveNewline, "line\r\n", "line"},
        {"RemoveNewline", RemoveNewline, "line\n", "line"},
        {"RemoveNewline", RemoveNewline, "line", "line"},
        {"StripTrailingBlanks", StripTrailingBlanks, "Rex  \t  ", "Rex  \t"},
        {"StripTrailingBlanks", StripTrailingBlanks, "   ", ""},
        {"StripTrailingBlanksAndNonLegalChars", XSystem::StripTrailingBlanksAndNonLegalChars,
         "a\\b/c:d*e?f<g>h|i\"j  ", "abcdefghij"},
        {"StripTrailingBlanksAndNonLegalChars", XSystem::StripTrailingBlanksAndNonLegalChars, "Good Name",
         "Good Name"},
    };
    for (const Case& c : cases) {
        char buffer[64];
        // The edits happen in place, so each literal is first copied to writable memory.
        std::strcpy(buffer, c.text);
        c.fn(buffer);
        EXPECT_STREQ(buffer, c.expected) << c.name << "(" << c.text << ")";
    }

    char path[64] = "\\Art\\pic.bmp";
    // Source and destination are the same buffer here, so the function must cope with overlapping
    // arguments.
    ReplaceExtension(path, path, ".jpg");
    EXPECT_STREQ(path, "\\Art\\pic.jpg");
    char other[64];
    // Without an extension to replace, the new one is appended.
    ReplaceExtension(other, "\\Keys\\value", ".lkv");
    EXPECT_STREQ(other, "\\Keys\\value.lkv");
}

TEST(XStringsTest, Basename)
{
    struct Case {
        const char* path;
        int ch;
        const char* expected;
    };
    // A ch of -1 asks for no cut; '.' cuts at the last dot, so "a.b.c" becomes "a.b". A path
    // ending in a backslash comes back whole.
    const Case cases[] = {
        {"\\Resource\\Mauk\\Tabby.cat", -1, "Tabby.cat"},
        {"\\Resource\\Mauk\\Tabby.cat", '.', "Tabby"},
        {"\\Resource\\Mauk\\", -1, "\\Resource\\Mauk\\"},
        {"a.b.c", '.', "a.b"},
        {"name", '.', "name"},
    };
    for (const Case& c : cases) EXPECT_STREQ(XSystem::basename(c.path, c.ch), c.expected) << c.path;
}

TEST(XStringsTest, GetKoviStringCutsToTheBuffer)
{
    // Thirteen characters of text plus the terminator fill this buffer exactly; the return value
    // leaves the terminator out.
    char buffer[14];
    EXPECT_EQ(GetKoviString(5600, buffer, sizeof buffer), 13);
    EXPECT_STREQ(buffer, "Out Of Memory");
    std::strcpy(buffer, "stale");
    // An id without an entry returns 0 and must still empty the buffer.
    EXPECT_EQ(GetKoviString(-12345, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
}

TEST(XStringsTest, KeysCountOnlyWhileTheProgramHasTheFocus)
{
    // This query has to come before the window system below is created, since it covers the state
    // without one.
    EXPECT_FALSE(XSystem::NonTestingKeyIsPressed(platform::kKeyControl)) << "no window layer";
    platform::HeadlessWindowSystem windows;
    platform::WindowDesc desc;
    desc.rect = XRect(0, 0, 100, 80);
    const platform::WindowHandle window = windows.CreateWindow(desc);
    windows.ShowWindow(window, platform::ShowCommand::kShow);
    windows.SetActive(true);

    windows.PressKey(platform::kKeyControl);
    EXPECT_TRUE(XSystem::NonTestingKeyIsPressed(platform::kKeyControl));
    EXPECT_FALSE(XSystem::NonTestingKeyIsPressed(platform::kKeyShift));
    windows.ReleaseKey(platform::kKeyControl);
    EXPECT_FALSE(XSystem::NonTestingKeyIsPressed(platform::kKeyControl));

    // Held while another program is in front, or with no window of ours in front: not ours.
    windows.PressKey(platform::kKeyShift);
    windows.SetActive(false);
    // The key is pressed again after each focus change, so a false answer comes from the focus and
    // not from a key that the change let go.
    windows.PressKey(platform::kKeyShift);
    EXPECT_FALSE(XSystem::NonTestingKeyIsPressed(platform::kKeyShift));
    windows.SetActive(true);
    windows.PressKey(platform::kKeyShift);
    windows.ShowWindow(window, platform::ShowCommand::kHide);
    EXPECT_FALSE(XSystem::NonTestingKeyIsPressed(platform::kKeyShift));
}
