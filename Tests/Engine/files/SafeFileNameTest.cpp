/*
 * Checks the reduction of a name to one path component, and the test that says whether a name may
 * be used as it stands. The two must agree: a name is accepted exactly when reducing it changes
 * nothing and leaves something. Chosen names come first, then the length limit, then 5000
 * generated names held to the same rule.
 */
#include "Engine/files/SafeFileName.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

TEST(SafeFileName, NamesThatWouldLeaveTheirFolderAreRefusedAndReducedToOneComponent)
{
    const struct {
        const char* name;
        const char* reduced;
    } cases[] = {
        {"Family Room", "Family Room"},
        {"..", ""},
        {".", ""},
        {"", ""},
        {"../Toyz", "Toyz"},
        {"..\\..\\x", "x"},
        {"Area/Sub", "AreaSub"},
        {"/etc/passwd", "etcpasswd"},
        {"C:\\Windows", "CWindows"},
        {"\\\\server\\share", "servershare"},
        {"a\nb\tc\x7f", "abc"},
        {".hidden", "hidden"},
        {" Lawn. ", "Lawn"},
        {"Lawn...", "Lawn"},
        {"what?*<>|\"", "what"},
        {"Salle \xc3\xa0 manger", "Salle \xc3\xa0 manger"},
        {"a..b", "a..b"},
    };
    for (const auto& c : cases) {
        const std::string reduced = MakeSafeFileName(c.name);
        EXPECT_EQ(reduced, c.reduced) << c.name;
        // "a..b" comes back unchanged and is accepted; "Lawn..." becomes "Lawn" and is refused; ""
        // is unchanged but refused for being empty.
        EXPECT_EQ(IsSafeFileName(c.name), reduced == c.name && !reduced.empty()) << c.name;
    }
}

TEST(SafeFileName, LongNamesAreCutAndRetrimmedAtTheLimit)
{
    EXPECT_TRUE(IsSafeFileName(std::string(255, 'a')));
    EXPECT_FALSE(IsSafeFileName(std::string(256, 'a')));
    EXPECT_EQ(MakeSafeFileName(std::string(300, 'a')), std::string(255, 'a'));
    // The first five bytes are "abc. ", so the cut exposes a dot and a space that must be trimmed
    // again.
    EXPECT_EQ(MakeSafeFileName("abc. def", 5), "abc");
    // Cut at a character's boundary: "a" and thirty "é" keep nineteen of them in 40 bytes.
    std::string accents;
    for (int i = 0; i < 30; ++i) accents += "\xC3\xA9";
    EXPECT_EQ(MakeSafeFileName("a" + accents, 40), "a" + accents.substr(0, 38));
    EXPECT_FALSE(IsSafeFileName("abcdef", 5));
}

// Whatever bytes a name holds, its reduction is one component that the check accepts or nothing at all.
TEST(SafeFileName, EveryReductionIsAcceptedAndEveryAcceptedNameIsKept)
{
    // The fixed seed repeats the same names on each run.
    std::mt19937 random(7);
    // The explicit length of 10 keeps the NUL and what follows it in the alphabet.
    const std::string alphabet = std::string("ab ./\\:\0\n*", 10) + "\xff";
    for (int round = 0; round < 5000; ++round) {
        std::string name(random() % 12, ' ');
        for (char& c : name) c = alphabet[random() % alphabet.size()];
        const std::string reduced = MakeSafeFileName(name);
        if (!reduced.empty()) {
            EXPECT_TRUE(IsSafeFileName(reduced)) << reduced;
        }
        EXPECT_NE(reduced, "..");
        // Here too the count of 4 makes the NUL one of the bytes searched for.
        EXPECT_EQ(reduced.find_first_of(std::string("/\\:\0", 4)), std::string::npos);
        if (IsSafeFileName(name)) {
            EXPECT_EQ(reduced, name);
        }
    }
}

} // namespace
