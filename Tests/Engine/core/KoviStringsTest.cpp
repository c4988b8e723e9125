/*
 * Checks the built-in string table, looked up by number. One test walks the error texts, which sit
 * at kErrorStringBase plus the error number, and makes sure each can be formatted with two text
 * arguments. The other compares chosen entries character by character.
 */
#include "Engine/core/KoviStrings.h"
#include "Engine/core/XApex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Error numbers from 1 to 80 without a text; their lookup must answer null. Giving one of them a
// text means taking it off this list.
constexpr int kUnusedErrors[] = {15, 25, 43, 54, 56, 75, 76, 77, 78, 79};

bool IsUnused(int n)
{
    for (int u : kUnusedErrors)
        if (u == n) return true;
    return false;
}

} // namespace

TEST(StringTable, EveryErrorHasAFormatForItsTwoDetails)
{
    for (int n = 1; n <= 80; ++n) {
        const char* format = KoviStringTableLookup(kErrorStringBase + n);
        if (IsUnused(n)) {
            EXPECT_EQ(format, nullptr) << "error " << n;
            continue;
        }
        ASSERT_NE(format, nullptr) << "error " << n;
        // The error box formats with exactly two text arguments: anything but %s would misread them.
        int conversions = 0;
        for (const char* p = format; *p; ++p) {
            if (*p != '%') continue;
            // On to the character after the percent sign, which has to be an s; even a doubled
            // percent sign fails here.
            ++p;
            EXPECT_EQ(*p, 's') << "error " << n;
            ++conversions;
        }
        // Fewer than two is fine, since snprintf ignores arguments left over.
        EXPECT_LE(conversions, 2) << "error " << n;
        char shown[2048];
        std::snprintf(shown, sizeof shown, format, "detail one", "detail two");
        EXPECT_GT(std::string(shown).size(), 10u);
    }
    // The base itself would be error 0, which has no text.
    EXPECT_EQ(KoviStringTableLookup(kErrorStringBase), nullptr);
    EXPECT_EQ(KoviStringTableLookup(-1), nullptr);
}

TEST(StringTable, TextsKeepTheirControlCharactersAndBackslashes)
{
    struct Case {
        int id;
        const char* text;
    };
    for (const Case& c : {
             // The lookup returns the raw format: %s is still in place, and each line break is a
             // newline followed by a carriage return.
             Case{5608, "Data Corruption\n\r\n\rFile = %s"},
             Case{5611, "User Interruption"},
             Case{5668, "You have tried to import one or more Kovi from Kovi II (by placing them in the Adopted Kovi "
                        "folder) which could not be imported because they are damaged. These Kovi files have been "
                        "placed in the folder \"\\Invalid Kovi II Kovi\"."},
             Case{7002, "Logo"},
             Case{7170, "unknown"},
             Case{7176, "More "},
             Case{7852, "\\Resource\\Online\\tlvnews.url"},
             Case{5501, "Sorry, Kovi 5 could not run because of the following error:  "},
         }) {
        const char* text = KoviStringTableLookup(c.id);
        ASSERT_NE(text, nullptr) << c.id;
        EXPECT_STREQ(text, c.text) << c.id;
    }
}
