/*
 * Checks file-name wildcards and folder searches made through FindFiles. The recorder overrides
 * the two hooks that Find calls, so a test can see which folders were entered and which files were
 * offered, and can refuse files or stop the search. The fixture builds a small tree in a new
 * temporary folder. The current folder and the path roots are shared by the whole process, so the
 * fixture saves them before each test and puts them back afterwards.
 */
#include "Engine/files/FindFiles.h"
#include "Platform/PathResolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(FindFilesPattern, WildcardsFollowTheOriginalRules)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.*", "Rex.pet", true},
        {"*.*", "README", true},
        {"*.*", ".hidden", true},
        {"*", "a.b.c", true},
        {"*.pet", "Rex.PET", true},
        {"*.PET", "rex.pet", true},
        {"*.pet", "pet", false},
        {"*.pet", "Rex.pet.bak", false},
        {"*.pet", "a.b.pet", true},
        {"Rex.*", "Rex", true},
        {"Rex.*", "rex.txt", true},
        {"Rex.*", "Rexy.txt", false},
        {"*.", "README", true},
        {"*.", "a.txt", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a?c", "a.c", false},
        {"abc?", "abc", true},
        {"abc?", "abcd", true},
        {"abc?", "abcde", false},
        {"a??.txt", "a.txt", true},
        {"a??.txt", "ab.txt", true},
        {"a??.txt", "abcd.txt", false},
        {"Sounds_*.txt", "sounds_ruvo.TXT", true},
        {"*og*", "Dog Breed.dog", true},
        {"", "", true},
        {"", "a", false},
        {"x", "X", true},
        {"caf\xC3\xA9", "CAF\xC3\xA9", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindFiles::NameMatches(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

class FindFilesRecorder : public FindFiles {
public:
    bool FoundFileProgress(const char* folder) override
    {
        folders.push_back(folder);
        // The folder is already stored, so stopAt is the number of folders let through: with 2,
        // the third call sees a size of 3 and returns false. A negative value never stops the
        // search.
        return !(stopAt >= 0 && static_cast<int>(folders.size()) > stopAt);
    }
    bool FoundAFile(const char* relative, const char* name) override
    {
        offered.push_back(std::string(relative) + name);
        if (moveCurrentFolder) (void)::chdir("/");
        return accept;
    }
    std::vector<std::string> Found() const
    {
        std::vector<std::string> out;
        char buffer[520];
        for (int i = 0; i < m_FoundCount; ++i) {
            EXPECT_TRUE(GetFoundFile(i, buffer, sizeof buffer));
            out.push_back(buffer);
        }
        return out;
    }

    std::vector<std::string> folders, offered;
    int stopAt = -1;
    bool accept = true;
    bool moveCurrentFolder = false;
};

class FindFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so it needs this writable string, and the
        // path is taken only after the call.
        std::string pattern = (fs::temp_directory_path() / "kovi-find-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        for (const char* f : {"a.pet", "B.PET", "notes.txt", "sub/c.pet", "sub/deep/d.pet", "sub/deep/deeper/e.pet",
                              ".hidden/f.pet", "sub/.dot/g.pet", "Other/h.pet", "folder.pet/i.txt"}) {
            fs::create_directories((m_dir / f).parent_path());
            std::ofstream(m_dir / f) << "x";
        }
        m_cwd = fs::current_path();
        platform::PathResolver& roots = platform::ThePathResolver();
        m_content = roots.ContentRoot();
        m_user = roots.UserRoot();
    }
    void TearDown() override
    {
        // A test may have moved into the temporary folder or a folder under it, so leave it before
        // it is removed.
        fs::current_path(m_cwd);
        platform::ThePathResolver().SetRoots(m_content, m_user);
        fs::remove_all(m_dir);
    }
    fs::path m_dir, m_cwd, m_content, m_user;
};

// Depth counts levels below the start folder, and -1 behaves like 0. Results are relative, use
// backslashes, and come in a fixed order that ignores case: a folder's own files first, then its
// subfolders, Other before sub. folder.pet matches the pattern but is a folder, so it is not a
// result.
TEST_F(FindFilesTest, DepthDecidesHowFarDownTheSearchGoes)
{
    struct Case {
        int depth;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {-1, {"a.pet", "B.PET"}},
        {0, {"a.pet", "B.PET"}},
        {1, {"a.pet", "B.PET", "Other\\h.pet", "sub\\c.pet"}},
        {2, {"a.pet", "B.PET", "Other\\h.pet", "sub\\c.pet", "sub\\deep\\d.pet"}},
        {9, {"a.pet", "B.PET", "Other\\h.pet", "sub\\c.pet", "sub\\deep\\d.pet", "sub\\deep\\deeper\\e.pet"}},
    };
    for (const Case& c : cases) {
        FindFilesRecorder r;
        EXPECT_TRUE(r.Find(m_dir.c_str(), "*.pet", c.depth));
        EXPECT_EQ(r.Found(), c.found) << "depth " << c.depth;
        for (const std::string& f : r.folders) EXPECT_EQ(f.find("/."), std::string::npos) << f;
        EXPECT_EQ(fs::current_path(), m_cwd);
    }

    FindFilesRecorder all;
    EXPECT_TRUE(all.Find(m_dir.c_str(), "*.*", 0));
    EXPECT_EQ(all.Found(), (std::vector<std::string>{"a.pet", "B.PET", "notes.txt"}));
}

TEST_F(FindFilesTest, HooksRefuseFilesOrStopTheSearch)
{
    FindFilesRecorder refusing;
    refusing.accept = false;
    EXPECT_TRUE(refusing.Find(m_dir.c_str(), "*.pet", 9));
    EXPECT_EQ(refusing.m_FoundCount, 0);
    EXPECT_EQ(refusing.offered.size(), 6u);
    EXPECT_EQ(refusing.folders.size(), 6u); // the folder, Other, folder.pet, sub, deep, deeper

    FindFilesRecorder stopping;
    stopping.stopAt = 2;
    // The third folder is refused, so Find returns false. Files accepted before that were offered,
    // yet the count is back at 0: a stopped search keeps no partial results.
    EXPECT_FALSE(stopping.Find(m_dir.c_str(), "*.pet", 9));
    EXPECT_EQ(stopping.m_FoundCount, 0);
    EXPECT_EQ(stopping.folders.size(), 3u);
    EXPECT_FALSE(stopping.offered.empty());

    // A hook that moves the current folder does not move the search.
    fs::current_path(m_dir / "sub");
    FindFilesRecorder moving;
    moving.moveCurrentFolder = true;
    EXPECT_TRUE(moving.Find((m_dir / "sub").c_str(), "*.pet", 1));
    EXPECT_EQ(moving.Found(), (std::vector<std::string>{"c.pet", "deep\\d.pet"}));
}

TEST_F(FindFilesTest, ProgramPathsAreFoundUnderTheirRootWhateverTheCurrentFolder)
{
    // The program's own roots, as start-up chooses them; the process's current folder is elsewhere.
    for (const char* f : {"Resource/Area/Mine.env", "Resource/Area/notes.txt", "user/Adopted Kovi/Rex.pet"}) {
        fs::create_directories((m_dir / f).parent_path());
        std::ofstream(m_dir / f) << "x";
    }
    platform::ThePathResolver().SetRoots(m_dir, m_dir / "user");
    fs::current_path(fs::temp_directory_path());

    struct Case {
        const char* folder;
        const char* pattern;
        std::vector<std::string> found;
    };
    // Folders are given with either slash, with or without a leading one, and in the wrong case.
    // Adopted Kovi exists only under the user root, so its result shows that both roots are
    // searched.
    const Case cases[] = {
        {"\\Resource\\Area", "*.env", {"Mine.env"}},
        {"\\resource\\AREA\\", "*.env", {"Mine.env"}},
        {"Resource/Area", "*.env", {"Mine.env"}},
        {"\\sub", "*.pet", {"c.pet"}},
        {"SUB", "*.pet", {"c.pet"}},
        {"\\Adopted Kovi", "*.pet", {"Rex.pet"}},
    };
    for (const Case& c : cases) {
        FindFilesRecorder r;
        EXPECT_TRUE(r.Find(c.folder, c.pattern, 0)) << c.folder;
        EXPECT_EQ(r.Found(), c.found) << c.folder;
    }

    FindFilesRecorder missing;
    // A folder that does not exist is an empty search, not a failure: the hook hears of it once
    // and Find still returns true.
    EXPECT_TRUE(missing.Find("\\No Such Folder", "*.*", 3));
    EXPECT_EQ(missing.m_FoundCount, 0);
    EXPECT_EQ(missing.folders.size(), 1u);

    // A name that climbs out of the roots is never listed.
    FindFilesRecorder climbing;
    EXPECT_TRUE(climbing.Find("..\\..", "*.*", 0));
    EXPECT_EQ(climbing.m_FoundCount, 0);
    EXPECT_TRUE(climbing.offered.empty());
}

TEST_F(FindFilesTest, ResultsCopyOutSafely)
{
    FindFilesRecorder r;
    ASSERT_TRUE(r.Find(m_dir.c_str(), "d.pet", 2));
    ASSERT_EQ(r.m_FoundCount, 1);
    char out[32];
    EXPECT_TRUE(r.GetFoundFileName(0, out, sizeof out));
    EXPECT_STREQ(out, "d.pet");
    EXPECT_TRUE(r.GetFoundFileRelativePath(0, out, sizeof out));
    EXPECT_STREQ(out, "sub\\deep\\");
    char tiny[6];
    // The full path needs 15 bytes with its terminator. Six leave room for five characters, so the
    // text is cut to sub\d, the d being the start of deep, and the result is false.
    EXPECT_FALSE(r.GetFoundFile(0, tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "sub\\d");
    EXPECT_FALSE(r.GetFoundFile(1, out, sizeof out));
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(r.GetFoundFile(-1, out, sizeof out));

    std::string tooLong(300, 'x');
    // The earlier search left one result, so the zero shows that a refused Find also clears old
    // results.
    EXPECT_FALSE(r.Find(tooLong.c_str(), "*", 0));
    EXPECT_EQ(r.m_FoundCount, 0);
}

} // namespace
