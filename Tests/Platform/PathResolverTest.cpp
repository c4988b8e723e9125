/*
 * Checks how backslash or slash file names become host paths under two roots, a content folder and
 * a user folder, and how those two roots are picked at start. Fixture tests build a small tree in
 * a temporary folder, hand both roots to a resolver, then compare the status, root and path it
 * returns for reading or writing. Three outcomes are kept apart: Ok, Missing for a name with
 * nothing usable behind it, and Refused for a name that may not be looked up at all. The tests at
 * the end use no fixture, because they need roots that don't exist yet or feed options and
 * environment values straight to the root choice.
 */
#include "Platform/PathResolver.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::PathResolver;
using platform::PathRoot;
using platform::PathStatus;

namespace {

// GoogleTest builds a new fixture object for each test, so files that one test adds don't change
// what the resolver finds in another.
class PathResolverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The mixed case on disk matters: names asked for later differ from it, so a match shows
        // that folders were searched without regard to case. Stale.lkv is put only under content,
        // in a folder that maps to the user root, to show that reading doesn't fall back to
        // content.
        temp.Write("content/Art/Palette.BMP", "pal");
        temp.Write("content/Resource/Dog/Rex.lnz", "lnz");
        temp.Write("content/Resource/Keys/Stale.lkv", "content copy");
        temp.Write("user/Adopted Kovi/Rex.pet", "pet");
        temp.Write("user/Resource/Keys/Big.lkv", "key");
        resolver.SetRoots(Content(), User());
    }
    fs::path Content() const { return temp.Path() / "content"; }
    fs::path User() const { return temp.Path() / "user"; }

    TempFolder temp;
    PathResolver resolver;
};

TEST_F(PathResolverTest, ReadsFindEachComponentInAnyCaseWithEitherSeparator)
{
    const fs::path palette = Content() / "Art" / "Palette.BMP";
    // A single leading backslash means the root, not a host path. Lone dots, doubled separators
    // and a trailing separator drop out, so all the names come to the same two components, Art and
    // Palette.BMP.
    for (const char* name : {"\\Art\\palette.bmp", "Art\\Palette.BMP", "ART\\PALETTE.BMP", "art/palette.bmp",
                             ".\\Art\\.\\palette.bmp", "\\Art\\\\palette.bmp\\"}) {
        SCOPED_TRACE(name);
        platform::ResolvedPath r = resolver.ResolveForReading(name);
        EXPECT_EQ(r.status, PathStatus::Ok);
        EXPECT_EQ(r.root, PathRoot::Content);
        EXPECT_EQ(r.path, palette);
    }
}

TEST_F(PathResolverTest, ExactSpellingWinsOverOtherCases)
{
    // Needs a file system that tells case apart; otherwise the second write would land on the
    // first file and the checks below could not hold.
    temp.Write("content/Art/a.txt", "lower");
    temp.Write("content/Art/A.txt", "upper");
    EXPECT_EQ(resolver.ResolveForReading("Art\\a.txt").path.filename(), "a.txt");
    EXPECT_EQ(resolver.ResolveForReading("Art\\A.txt").path.filename(), "A.txt");
    // Neither spelling given: the same one every time.
    EXPECT_EQ(resolver.ResolveForReading("Art\\a.TXT").path.filename(), "A.txt");
}

TEST_F(PathResolverTest, UserFoldersGoToTheUserRoot)
{
    struct Case {
        const char* name;
        PathRoot root;
    };
    // The near misses at the end fix the rule to whole components: Keyset is not Keys, and Adopted
    // Kovis is not Adopted Kovi, so both stay in content.
    const Case cases[] = {
        {"\\Adopted Kovi\\Rex.pet", PathRoot::User},     {"adopted kovi\\x.pet", PathRoot::User},
        {"Returned Kovi\\x.pet", PathRoot::User},        {"RunAway Kovi\\x.pet", PathRoot::User},
        {"\\KoviPix\\kovi1.bmp", PathRoot::User},        {"\\Kovi Missing Breedz\\x.pet", PathRoot::User},
        {"\\Invalid Kovi II Kovi\\x.pet", PathRoot::User}, {"\\Resource\\Keys\\Big.lkv", PathRoot::User},
        {"resource\\KEYS\\x.lkv", PathRoot::User},       {"\\Resource\\Dog\\Rex.lnz", PathRoot::Content},
        {"\\Resource\\Keyset\\x", PathRoot::Content},    {"\\Art\\palette.bmp", PathRoot::Content},
        {"KviFiles\\Dog\\x.lnz", PathRoot::Content},     {"Adopted Kovis\\x.pet", PathRoot::Content},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several of these folders don't exist and none may be made, so the status isn't checked
        // here; root and path must be filled in all the same.
        platform::ResolvedPath r = resolver.ResolveForWriting(c.name, false);
        EXPECT_EQ(r.root, c.root);
        const fs::path& base = c.root == PathRoot::User ? User() : Content();
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test. The added slash keeps a sibling folder whose name merely begins like the
        // root from passing.
        EXPECT_EQ(r.path.string().rfind(base.string() + "/", 0), 0u) << r.path;
    }
    // The same name in both roots: the user's copy is the one read.
    platform::ResolvedPath key = resolver.ResolveForReading("\\Resource\\Keys\\Big.lkv");
    EXPECT_EQ(key.status, PathStatus::Ok);
    EXPECT_EQ(ReadWholeFile(key.path), "key");
    // The file is there under content, yet the folder belongs to the user root, so the result is
    // Missing.
    EXPECT_EQ(resolver.ResolveForReading("\\Resource\\Keys\\Stale.lkv").status, PathStatus::Missing);
}

TEST_F(PathResolverTest, NamesThatLeaveTheRootsAreRefused)
{
    // A file that a careless join would reach, to show nothing is looked up.
    temp.Write("content/C:x", "drive-relative");
    // Lies beside both roots, so one step up from content, or two steps up from the user's Adopted
    // Kovi folder, would reach it.
    temp.Write("secret.txt", "outside");
    // The length of 5 keeps the zero byte and the x after it; built from the bare literal, the
    // string would end at "Art" and name a real folder.
    const std::string nul("Art\0x", 5);
    // Dot-dot is refused wherever it stands, even in a\..\b, which would end up inside the root
    // again.
    const std::string names[] = {"/etc/passwd", "C:x", "c:\\Windows\\win.ini", "Z:", "\\\\srv\\share\\x",
                                 "//srv/share/x", "\\/srv", "a\\..\\b", "..", "..\\secret.txt",
                                 "Adopted Kovi\\..\\..\\secret.txt", "Art/../../secret.txt", "Art\\..", nul};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        platform::ResolvedPath read = resolver.ResolveForReading(name);
        // Asks for folders to be made, the case in which a refusal that came too late would leave
        // traces on disk.
        platform::ResolvedPath write = resolver.ResolveForWriting(name, true);
        EXPECT_EQ(read.status, PathStatus::Refused);
        EXPECT_EQ(write.status, PathStatus::Refused);
        EXPECT_TRUE(read.path.empty());
        EXPECT_TRUE(write.path.empty());
    }
    // Nothing was made on the way.
    EXPECT_FALSE(fs::exists(temp.Path() / "b"));
    EXPECT_FALSE(fs::exists(Content() / "b"));
}

TEST_F(PathResolverTest, HostPathsInsideARootAreTaken)
{
    // A path the program built from a root's host path, with the system's separators after it.
    platform::ResolvedPath r = resolver.ResolveForReading(Content().string() + "\\art\\palette.bmp");
    EXPECT_EQ(r.status, PathStatus::Ok);
    EXPECT_EQ(r.path, Content() / "Art" / "Palette.BMP");
    // Folder mapping still applies after the root.
    r = resolver.ResolveForReading(Content().string() + "/Adopted Kovi/rex.pet");
    EXPECT_EQ(r.status, PathStatus::Ok);
    EXPECT_EQ(r.path, User() / "Adopted Kovi" / "Rex.pet");
    // A sibling whose name only starts like the root is outside it.
    EXPECT_EQ(resolver.ResolveForReading(Content().string() + "x/Art/palette.bmp").status, PathStatus::Refused);
    // Begins with the content root as text, so a prefix test alone would accept it; the dot-dot
    // after it still gets it refused.
    EXPECT_EQ(resolver.ResolveForReading(temp.Path().string() + "/content/../secret.txt").status,
              PathStatus::Refused);
}

TEST_F(PathResolverTest, MissingEntriesAreReportedNotGuessed)
{
    temp.Write("content/Art/Sprites", "a file, not a folder");
    // The third and fourth names ask for an entry below a plain file, which counts as Missing just
    // like an absent folder.
    for (const char* name : {"\\Art\\nothere.bmp", "\\NoFolder\\x.bmp", "\\Art\\Palette.BMP\\x",
                             "\\Art\\Sprites\\Door.spr", "\\Returned Kovi\\Rex.pet"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(resolver.ResolveForReading(name).status, PathStatus::Missing);
    }
    platform::ResolvedPath r = resolver.ResolveForReading("\\art\\Missing\\x.bmp");
    // Unlike a refusal, a missing name still yields a path: art takes its spelling from disk, and
    // the rest stays as given from the first component not found.
    EXPECT_EQ(r.path, Content() / "Art" / "Missing" / "x.bmp");
    // No roots set: nothing resolves, and nothing is taken relative to the current folder.
    PathResolver unset;
    r = unset.ResolveForReading("Art\\palette.bmp");
    EXPECT_EQ(r.status, PathStatus::Missing);
    EXPECT_EQ(unset.ResolveForWriting("Adopted Kovi\\x.pet", true).status, PathStatus::Missing);
}

TEST_F(PathResolverTest, WritingKeepsExistingSpellingsAndTheGivenCaseForNewNames)
{
    // For writing, a last component that doesn't exist is still Ok, since only its folder has to
    // be there.
    platform::ResolvedPath r = resolver.ResolveForWriting("adopted kovi\\New.pet", false);
    EXPECT_EQ(r.status, PathStatus::Ok);
    EXPECT_EQ(r.path, User() / "Adopted Kovi" / "New.pet");
    // Must give the existing Rex.pet; a path ending in rex.PET would create a second file
    // differing only in case.
    r = resolver.ResolveForWriting("ADOPTED KOVI\\rex.PET", false);
    EXPECT_EQ(r.path, User() / "Adopted Kovi" / "Rex.pet");

    // A missing folder is made only when asked.
    r = resolver.ResolveForWriting("\\KoviPix\\Album\\kovi1.bmp", false);
    EXPECT_EQ(r.status, PathStatus::Missing);
    EXPECT_FALSE(fs::exists(User() / "KoviPix"));
    r = resolver.ResolveForWriting("\\KoviPix\\Album\\kovi1.bmp", true);
    EXPECT_EQ(r.status, PathStatus::Ok);
    EXPECT_EQ(r.path, User() / "KoviPix" / "Album" / "kovi1.bmp");
    EXPECT_TRUE(fs::is_directory(User() / "KoviPix" / "Album"));
    // Only the folders are made; creating the file is left to the caller.
    EXPECT_FALSE(fs::exists(r.path));

    // A file in the way of a folder is not replaced.
    temp.Write("user/Returned Kovi", "file");
    r = resolver.ResolveForWriting("\\Returned Kovi\\Rex.pet", true);
    EXPECT_EQ(r.status, PathStatus::Missing);
    EXPECT_EQ(ReadWholeFile(User() / "Returned Kovi"), "file");
}

TEST(PathResolverRoots, AFreshUserRootIsMadeWhenWritingWithFolders)
{
    TempFolder temp;
    // Neither new nor new/user exists yet, so the second write has to make three levels, the root
    // among them.
    PathResolver resolver(temp.Path() / "content", temp.Path() / "new" / "user");
    EXPECT_EQ(resolver.ResolveForWriting("Adopted Kovi\\Rex.pet", false).status, PathStatus::Missing);
    platform::ResolvedPath r = resolver.ResolveForWriting("Adopted Kovi\\Rex.pet", true);
    EXPECT_EQ(r.status, PathStatus::Ok);
    EXPECT_TRUE(fs::is_directory(temp.Path() / "new" / "user" / "Adopted Kovi"));
}

TEST(PathResolverRoots, ChoiceFollowsOptionsThenEnvironmentThenDefaults)
{
    struct Case {
        const char* rootOption;
        const char* userOption;
        std::map<std::string, std::string> environment;
        const char* content;
        const char* user;
    };
    // An empty option or variable counts as not given, and a relative XDG_DATA_HOME is passed over
    // for HOME. Roots come out normalised: /e/r/ becomes /e/r and /e/./u becomes /e/u, which the
    // path comparison would otherwise report as different.
    const Case cases[] = {
        {"/opt/r", "/srv/u", {{"KOVI_ROOT", "/e/r"}, {"KOVI_USER", "/e/u"}, {"HOME", "/h"}}, "/opt/r", "/srv/u"},
        {nullptr, nullptr, {{"KOVI_ROOT", "/e/r"}, {"KOVI_USER", "/e/u"}, {"HOME", "/h"}}, "/e/r", "/e/u"},
        {"", "", {{"KOVI_ROOT", "/e/r/"}, {"KOVI_USER", "/e/./u"}}, "/e/r", "/e/u"},
        {nullptr, nullptr, {{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/h"}}, "/bin/dir/root", "/x/data/kovi5"},
        {nullptr, nullptr, {{"XDG_DATA_HOME", "relative"}, {"HOME", "/h"}}, "/bin/dir/root", "/h/.local/share/kovi5"},
        {nullptr, nullptr, {{"KOVI_USER", ""}, {"HOME", "/h"}}, "/bin/dir/root", "/h/.local/share/kovi5"},
    };
    for (const Case& c : cases) {
        // Stands in for the process environment. An unset name gives null while a set but empty
        // one gives "", so both cases can be tried.
        auto env = [&](const char* name) -> const char* {
            auto it = c.environment.find(name);
            return it == c.environment.end() ? nullptr : it->second.c_str();
        };
        platform::RootChoice choice = platform::ChooseRoots(c.rootOption, c.userOption, env, "/bin/dir");
        SCOPED_TRACE(std::string(c.content) + " " + c.user);
        EXPECT_EQ(choice.content, c.content);
        EXPECT_EQ(choice.user, c.user);
        // None of these folders holds content.
        EXPECT_EQ(choice.tried.front(), choice.content);
        // Even on failure the first folder tried is returned as content, so it is the error text,
        // not an empty path, that signals the problem.
        EXPECT_FALSE(choice.error.empty());
    }
    // A relative option is taken from the current folder, once, at start.
    platform::RootChoice relative =
        platform::ChooseRoots("root", "user", [](const char*) -> const char* { return nullptr; }, "/bin/dir");
    EXPECT_EQ(relative.content, fs::current_path() / "root");
    EXPECT_EQ(relative.user, fs::current_path() / "user");
}

TEST(PathResolverRoots, ContentRootIsTheFirstDefaultFolderThatHoldsTheContentOrAsChosen)
{
    TempFolder temp;
    const fs::path bin = temp.Path() / "prefix" / "bin";
    fs::create_directories(bin);
    fs::create_directories(temp.Path() / "empty");
    const fs::path beside = bin / "root", installed = temp.Path() / "prefix" / "share" / "kovi5";
    // A folder counts as content once its Resource folder holds the translation kit file; the
    // file's spelling is a parameter so that letter case can be varied.
    auto holds = [&](const fs::path& folder, const char* kit) {
        fs::create_directories(folder / "Resource");
        std::ofstream(folder / "Resource" / kit) << "kit";
    };
    std::map<std::string, std::string> environment = {{"HOME", "/h"}};
    // Captures the map by reference, so setting KOVI_ROOT further down changes what later choices
    // see.
    auto env = [&](const char* name) -> const char* {
        auto it = environment.find(name);
        return it == environment.end() ? nullptr : it->second.c_str();
    };
    auto choose = [&](const char* option) { return platform::ChooseRoots(option, nullptr, env, bin); };

    // Nothing anywhere: one line naming both defaults and how to choose.
    platform::RootChoice none = choose(nullptr);
    // The order is part of the check: beside the program first, then share/kovi5 next to the bin
    // folder.
    EXPECT_EQ(none.tried, (std::vector<fs::path>{beside, installed}));
    EXPECT_EQ(none.error.find('\n'), std::string::npos);
    for (const fs::path& p : none.tried) EXPECT_NE(none.error.find(p.string()), std::string::npos) << none.error;
    EXPECT_NE(none.error.find("--root"), std::string::npos);
    EXPECT_NE(none.error.find("KOVI_ROOT"), std::string::npos);

    // The installed content, found in any letter case; the build's root beside the program comes first.
    holds(installed, "TranslationKit.TXT");
    EXPECT_EQ(choose(nullptr).content, installed);
    EXPECT_TRUE(choose(nullptr).error.empty());
    holds(beside, "translationkit.txt");
    EXPECT_EQ(choose(nullptr).content, beside);

    // A folder chosen by name is the only one tried, even when a default would do.
    environment["KOVI_ROOT"] = (temp.Path() / "empty").string();
    platform::RootChoice chosen = choose(nullptr);
    EXPECT_EQ(chosen.tried, std::vector<fs::path>{temp.Path() / "empty"});
    EXPECT_NE(chosen.error.find("KOVI_ROOT"), std::string::npos);
    // The option wins although KOVI_ROOT still points to the empty folder.
    EXPECT_EQ(choose(beside.c_str()).content, beside);
    EXPECT_TRUE(choose(beside.c_str()).error.empty());
    EXPECT_FALSE(choose((temp.Path() / "nowhere").c_str()).error.empty());
}

} // namespace
