/*
 * Checks how a description text becomes a dictionary of sections that is then read line by line.
 * SetupCache takes either a given text or a named file, follows the chain of default files, cuts
 * comments and settles the variations from the seed. After that SetFilePosition picks a section by
 * its key, and the line readers move on from there, sharing one reading position in the cache. A
 * failed setup throws an ErrorType, which the fixture's helpers turn into a return value.
 */
#include "Model/description/ZavevCache.h"

#include "Platform/Random.h"
#include "Support/ZavevTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ZavevCacheTest : public LnzTest {
protected:
    // The lines of one section, or {"<none>"} when the section is missing.
    static std::vector<std::string> Lines(ZavevCache& cache, const char* key)
    {
        if (!cache.SetFilePosition(key)) return {"<none>"};
        std::vector<std::string> lines;
        while (const char* line = cache.GetNextLine()) lines.emplace_back(line);
        return lines;
    }

    static ErrorType SetupText(ZavevCache& cache, const std::string& text, uint32_t seed = 1)
    {
        try {
            return cache.SetupCache("\\Test\\Text.lnz", seed, nullptr, text.c_str());
        } catch (ErrorType e) {
            return e;
        }
    }

    ErrorType SetupFile(ZavevCache& cache, const char* name, uint32_t seed = 1)
    {
        try {
            return cache.SetupCache(name, seed, nullptr, nullptr);
        } catch (ErrorType e) {
            return e;
        }
    }
};

TEST_F(ZavevCacheTest, CommentsBlanksAndHeadersFollowTheTextRules)
{
    ZavevCache cache;
    ASSERT_EQ(SetupText(cache, "; a comment line\n"
                               "// another\n"
                               "stray line before any section\n"
                               "[Glomz Info] words after the bracket\n"
                               "   12 ; trailing comment\n"
                               "\t3 4// cut here ; not this\n"
                               "a/b stays   \n"
                               "1;2//3\n"
                               "x//y;z\n"
                               "\n"
                               "after an empty line\n"
                               "[Species]\r\n"
                               "2"),
              kErrNone);
    // Blanks at the start go, and the first ; or // cuts the line together with the blanks before
    // it. An uncut line keeps its blanks at the end, and a single slash cuts nothing. Of 1;2//3
    // only 1 is left, and of x//y;z only x.
    EXPECT_EQ(Lines(cache, "[Glomz Info]"), (std::vector<std::string>{"12", "3 4", "a/b stays   ", "1", "x"}));
    // The last section gets its end mark at the end of the text; CR LF line ends read alike.
    EXPECT_EQ(Lines(cache, "[Species]"), (std::vector<std::string>{"2"}));
    // Keys are compared with their case.
    EXPECT_EQ(Lines(cache, "[glomz info]"), (std::vector<std::string>{"<none>"}));
    EXPECT_TRUE(Warned("not inside section: stray line before any section"));
    // An empty line closes the open section, so the text after it is stray; it is reported and the
    // load still succeeds.
    EXPECT_TRUE(Warned("not inside section: after an empty line"));
    EXPECT_TRUE(cache.GetDict().IsSorted());
}

TEST_F(ZavevCacheTest, EmptyTextHasNoSections)
{
    ZavevCache cache;
    ASSERT_EQ(SetupText(cache, ""), kErrNone);
    EXPECT_EQ(cache.GetDict().GetCount(), 0);
    EXPECT_FALSE(cache.SetFilePosition("[Zavev]"));
    EXPECT_EQ(cache.GetNextLine(), nullptr);
    // The buffer starts as junk to show that a failed read still leaves an empty string.
    char buffer[8] = "junk";
    EXPECT_FALSE(cache.ZavevGetz(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
}

TEST_F(ZavevCacheTest, LineReadersTakeBlanksAndCommasAlike)
{
    ZavevCache cache;
    ASSERT_EQ(SetupText(cache, "[Pairs]\n3 4\n3,4\n3 , 4\n3,\t 4\n7\nnope\n[Long]\nabcdefghij\n"), kErrNone);
    ASSERT_TRUE(cache.SetFilePosition("[Pairs]"));
    for (int i = 0; i < 4; ++i) {
        int32_t a = 0, b = 0;
        ASSERT_TRUE(cache.GetATwoIntLine(a, b));
        EXPECT_EQ(a, 3);
        EXPECT_EQ(b, 4);
    }
    int32_t a = 0, b = 99;
    ASSERT_TRUE(cache.GetATwoIntLine(a, b));
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 99) << "a missing value keeps its default";
    int32_t one = 5;
    ASSERT_TRUE(cache.GetAOneIntLine(one));
    EXPECT_EQ(one, 0) << "no digits read as 0";
    EXPECT_FALSE(cache.GetAOneIntLine(one));
    EXPECT_EQ(one, 0);

    char cut[5];
    ASSERT_TRUE(cache.SetFilePosition("[Long]"));
    // The size counts the closing zero, so five bytes take four characters of the line.
    EXPECT_TRUE(cache.ZavevGetz(cut, sizeof cut));
    EXPECT_STREQ(cut, "abcd");
}

TEST_F(ZavevCacheTest, FirstKeyWinsInAFileAndAcrossTheDefaultChain)
{
    // The chain runs from A to B to C and adds only keys that are not there yet: A's first [Zavev]
    // beats both its own second one and B's. C.lnz lies in the content root, so a bare name in B
    // is not looked up beside B.
    Put("\\KviFiles\\A.lnz", "[Zavev]\nA1\nA2\n[Default Zavev File]\n\\KviFiles\\B.lnz ; the next one\n"
                             "[Zavev]\nA again\n");
    Put("\\KviFiles\\B.lnz", "[Zavev]\nB1\n[Breed Name]\nfrom B\n[Default Zavev File]\nC.lnz\n");
    Put("C.lnz", "[Breed Name]\nfrom C\n[Species]\n2\n");
    ZavevCache cache;
    ASSERT_EQ(SetupFile(cache, "\\KviFiles\\A.lnz"), kErrNone);
    EXPECT_EQ(Lines(cache, "[Zavev]"), (std::vector<std::string>{"A1", "A2"}));
    EXPECT_EQ(Lines(cache, "[Breed Name]"), (std::vector<std::string>{"from B"}));
    EXPECT_EQ(Lines(cache, "[Species]"), (std::vector<std::string>{"2"}));
    // The link to the next file serves the chain alone and does not become a section.
    EXPECT_EQ(Lines(cache, "[Default Zavev File]"), (std::vector<std::string>{"<none>"}));
    EXPECT_STREQ(cache.GetFileName(), "\\KviFiles\\A.lnz");
}

TEST_F(ZavevCacheTest, DefaultChainIsRefusedWhenItLoopsOrLeavesTheContent)
{
    Put("\\Loop\\A.lnz", "[Default Zavev File]\n\\Loop\\B.lnz\n");
    // Names are compared without regard to case, so this leads back to the first file.
    Put("\\Loop\\B.lnz", "[Default Zavev File]\n\\LOOP\\a.LNZ\n");
    Put("\\Self.lnz", "[Default Zavev File]\nSelf.lnz\n");
    // The user file and outside.lnz really exist, so their refusal cannot come from a missing
    // file, which would raise kErrAssetNotFound instead.
    Put("\\Adopted Kovi\\Pet.lnz", "[Breed Name]\nuser file\n");
    mTemp.Write("outside.lnz", "[Breed Name]\noutside\n");
    const std::string hostPath = (mTemp.Path() / "content" / "Self.lnz").string();
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"climbs out", "[Default Zavev File]\n..\\outside.lnz\n"},
        {"absolute host path", "[Default Zavev File]\n" + hostPath + "\n"},
        {"user folder", "[Default Zavev File]\n\\Adopted Kovi\\Pet.lnz\n"},
        {"drive", "[Default Zavev File]\nC:\\outside.lnz\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put("\\Escape.lnz", c.text);
        ZavevCache cache;
        EXPECT_EQ(SetupFile(cache, "\\Escape.lnz"), kErrDataCorruption);
        EXPECT_EQ(cache.GetDict().GetCount(), 0);
    }
    for (const char* start : {"\\Loop\\A.lnz", "\\Self.lnz"}) {
        ZavevCache cache;
        EXPECT_EQ(SetupFile(cache, start), kErrDataCorruption) << start;
        EXPECT_TRUE(Warned("loop")) << start;
    }
}

TEST_F(ZavevCacheTest, MissingFileRaisesTheLoadersError)
{
    Put("\\Has.lnz", "[Default Zavev File]\n\\Missing.lnz\n");
    ZavevCache cache;
    EXPECT_EQ(SetupFile(cache, "\\Nowhere.lnz"), kErrAssetNotFound);
    // A missing file further down the chain raises the same error as a missing first one, and
    // nothing read before it is kept.
    EXPECT_EQ(SetupFile(cache, "\\Has.lnz"), kErrAssetNotFound);
    EXPECT_EQ(cache.GetDict().GetCount(), 0);
}

TEST_F(ZavevCacheTest, MalformedMarkersAndHeadersAreRefused)
{
    // Among these are markers with a zero, a word or nothing for their number, a header without
    // its closing bracket, and a number past 32 bits.
    for (const char* text : {"[Zavev]\n# 0\n", "[Zavev]\n# two\n", "[Zavev]\n#\n", "[Zavev\n1\n",
                             "[Zavev]\n# 99999999999\n", "[Zavev]\n# 2.100000\n"}) {
        ZavevCache cache;
        EXPECT_EQ(SetupText(cache, text), kErrDataCorruption) << text;
    }
}

// An opening marker gives the number of alternatives, # with a number starts one of them, and ##
// closes the variation. After the point, a letter as in [B] or a number as in [C] ties variations
// together, so that they choose alike.
const char kVariations[] = "[A]\n"
                           "# 2\n# 1\nfirst\n# 2\nsecond\n##\n"
                           "[B]\n"
                           "#4.c\n#1\nc1\n#2\nc2\n#3\nc3\n#4\nc4\n##\n"
                           "#4.C\n#1\nc1\n#2\nc2\n#3\nc3\n#4\nc4\n##\n"
                           "[C]\n"
                           "#3.5\n#1\nn1\n#2\nn2\n#3\nn3\n##\n"
                           "#3.5\n#1\nn1\n#2\nn2\n#3\nn3\n##\n"
                           "[D]\n"
                           "# 2\nlast alternative\n# 1\none\n# 2\ntwo\n##\n";

TEST_F(ZavevCacheTest, VariationsDependOnlyOnTheSeed)
{
    std::vector<std::vector<std::string>> firstRun;
    std::vector<std::string> chosenA;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        // The program's generator in any state must not change what a seed chooses.
        platform::GlobalRandom().Seed(seed * 7919u);
        ZavevCache cache;
        ASSERT_EQ(SetupText(cache, kVariations, seed), kErrNone);
        std::vector<std::string> a = Lines(cache, "[A]"), b = Lines(cache, "[B]"), c = Lines(cache, "[C]"),
                                 d = Lines(cache, "[D]");
        ASSERT_EQ(a.size(), 1u);
        EXPECT_TRUE(a[0] == "first" || a[0] == "second");
        chosenA.push_back(a[0]);
        // A letter (either case) and a numbered value choose the same way every time they are used.
        ASSERT_EQ(b.size(), 2u);
        EXPECT_EQ(b[0], b[1]);
        ASSERT_EQ(c.size(), 2u);
        EXPECT_EQ(c[0], c[1]);
        // Lines between the opening marker and the first alternative belong to the last alternative.
        EXPECT_TRUE(d == std::vector<std::string>({"last alternative", "two"}) || d == std::vector<std::string>({"one"}));
        // The letter's value picks the alternative by its remainder: a value of 6 gives 6 % 4 + 1
        // = 3, hence c3. The substr drops the c in front of the digit.
        EXPECT_EQ(b[0].substr(1), std::to_string(cache.GetLetterValue('c') % 4 + 1));

        ZavevCache again;
        ASSERT_EQ(SetupText(again, kVariations, seed), kErrNone);
        EXPECT_EQ(Lines(again, "[A]"), a);
        EXPECT_EQ(Lines(again, "[B]"), b);
        EXPECT_EQ(Lines(again, "[C]"), c);
        EXPECT_EQ(Lines(again, "[D]"), d);
    }
    // A choice that ignored the seed would pass the checks above, so both alternatives must turn
    // up within the 20 seeds.
    EXPECT_NE(std::count(chosenA.begin(), chosenA.end(), "first"), 0);
    EXPECT_NE(std::count(chosenA.begin(), chosenA.end(), "second"), 0);
}

TEST_F(ZavevCacheTest, LeavesTheProgramsGeneratorAlone)
{
    platform::GlobalRandom().Seed(12345);
    // A second generator from the same seed tells what the program's one gives if no setup draws
    // from it. A file, a text and a refused text are tried before the numbers are compared.
    platform::Random expected(12345);
    Put("\\A.lnz", kVariations);
    ZavevCache cache;
    ASSERT_EQ(SetupFile(cache, "\\A.lnz", 99), kErrNone);
    ASSERT_EQ(SetupText(cache, "[X]\n#5\n", 3), kErrNone);
    ASSERT_EQ(SetupText(cache, "[X\n", 3), kErrDataCorruption);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(platform::GlobalRandom().Next(), expected.Next());
}

TEST_F(ZavevCacheTest, SetCopiesOnlyNameAndSeed)
{
    ZavevCache a, b;
    ASSERT_EQ(SetupText(a, "[Zavev]\n1 2\n", 42), kErrNone);
    ASSERT_EQ(SetupText(b, "[Other]\nx\n", 3), kErrNone);
    b.Set(a);
    EXPECT_STREQ(b.GetFileName(), a.GetFileName());
    EXPECT_EQ(b.GetSeed(), 42u);
    // The old sections are dropped and a's are not taken over, so b needs a new SetupCache before
    // it can be read.
    EXPECT_EQ(b.GetDict().GetCount(), 0);
}

} // namespace
