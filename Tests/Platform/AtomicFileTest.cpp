/*
 * Checks replacing a file through a temporary and a rename, and moving a file into a folder under
 * a free name. Most tests compare both the contents and the complete list of names in the folder,
 * so a leftover temporary fails them as surely as a lost file. Errors are provoked for real, with
 * a file-size limit, a target that cannot be renamed over and child processes that stop in
 * mid-save. The backup tests build on those stopped saves: each leaves files behind, and
 * SettleInterruptedBackups then has to choose among them by age.
 */
#include "Platform/AtomicFile.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <climits>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Sorted because a directory iterator gives no fixed order. Dot files and subfolders are listed
// too, but not what is inside the subfolders.
std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

using Strings = std::vector<std::string>;

TEST(AtomicFile, ReplacesTheWholeFileAndKeepsItsPermissions)
{
    TempFolder temp;
    fs::path target = temp.Write("Rex.pet", std::string(5000, 'o'));
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);

    // The result is an error code, so false means success. The old contents are much longer than
    // the new, so an overwrite in place without truncation would show in the next check.
    EXPECT_FALSE(platform::ReplaceFileContents(target, "new", 3));
    EXPECT_EQ(ReadWholeFile(target), "new");
    struct stat info{};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    // The mask drops the file-type bits that st_mode also carries. The mode was set to 0640
    // explicitly so that the outcome does not hang on the umask.
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    // A file that did not exist yet is made.
    EXPECT_FALSE(platform::ReplaceFileContents(temp.Path() / "Fido.pet", "", 0));
    EXPECT_EQ(Names(temp.Path()), (Strings{"Fido.pet", "Rex.pet"}));
}

TEST(AtomicFile, AWriteErrorLeavesTheOldFileAndNoTemporary)
{
    TempFolder temp;
    fs::path target = temp.Write("Rex.pet", "old contents");

    // The file-size limit makes the kernel refuse the write part way through, as a full disk would.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error the code can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, since an unprivileged process could
    // not raise that again afterwards.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    platform::AtomicFile file(target);
    bool opened = file.Open();
    std::string big(64 * 1024, 'n');
    bool written = file.Write(big.data(), big.size());
    // Commit is called despite the failed write on purpose: it has to refuse, or a cut-off
    // temporary would take the place of the good file. The results are kept in variables and
    // checked only once the limit and the signal handler are restored.
    bool committed = file.Commit();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(opened);
    EXPECT_FALSE(written);
    EXPECT_FALSE(committed);
    // The cause of the failed write must still be there after the refused Commit.
    EXPECT_EQ(file.Error(), std::errc::file_too_large);
    EXPECT_EQ(ReadWholeFile(target), "old contents");
    // `file` is still alive here, so the temporary was removed by the failure itself and not by
    // the destructor.
    EXPECT_EQ(Names(temp.Path()), (Strings{"Rex.pet"}));
}

TEST(AtomicFile, ARenameErrorLeavesTheTargetAndNoTemporary)
{
    TempFolder temp;
    // A folder with something in it cannot be renamed over.
    temp.Write("Rex.pet/inside", "keep");
    platform::AtomicFile file(temp.Path() / "Rex.pet");
    ASSERT_TRUE(file.Open());
    EXPECT_TRUE(fs::exists(file.TemporaryPath()));
    ASSERT_TRUE(file.Write("new", 3));
    // The data has been written in full by now, so the rename is the one step that can fail. The
    // temporary must be gone while `file` still exists, as the listing below shows.
    EXPECT_FALSE(file.Commit());
    EXPECT_TRUE(file.Error());
    EXPECT_EQ(ReadWholeFile(temp.Path() / "Rex.pet" / "inside"), "keep");
    EXPECT_EQ(Names(temp.Path()), (Strings{"Rex.pet"}));
}

TEST(AtomicFile, FailuresBeforeTheRenameChangeNothing)
{
    TempFolder temp;
    // No folder to write in.
    EXPECT_EQ(platform::ReplaceFileContents(temp.Path() / "Gone" / "Rex.pet", "x", 1), std::errc::no_such_file_or_directory);
    EXPECT_TRUE(Names(temp.Path()).empty());

    // Given up part way: the old file stays and the temporary goes.
    fs::path target = temp.Write("Rex.pet", "old");
    {
        // The inner block exists for its end: the destructor runs there without a Commit and has
        // to remove the temporary.
        platform::AtomicFile file(target);
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("half", 4));
    }
    EXPECT_EQ(ReadWholeFile(target), "old");
    EXPECT_EQ(Names(temp.Path()), (Strings{"Rex.pet"}));

    // Commit without Open is an error, not a success.
    platform::AtomicFile never(target);
    EXPECT_FALSE(never.Commit());
    EXPECT_TRUE(never.Error());
}

// Common file systems allow 255 bytes in a name, and ".bak" adds four. A target of 251 bytes gives
// a backup of exactly 255, while 252 would need 256. In that case the save still succeeds, only
// without a backup.
TEST(AtomicFile, ATargetNamedNearTheFileSystemsLimitIsReplacedAndKeepsABackupWhereItsNameFits)
{
    struct Case {
        size_t nameBytes; // the target's whole name, ".pet" included
        bool backup;
    };
    for (const Case c : {Case{8, true}, Case{250, true}, Case{251, true}, Case{252, false}, Case{255, false}}) {
        SCOPED_TRACE(c.nameBytes);
        TempFolder temp;
        // ".pet" takes four of the bytes, so nameBytes is the length of the complete name.
        const std::string name = std::string(c.nameBytes - 4, 'R') + ".pet";
        const fs::path target = temp.Write(name, "old");
        platform::AtomicFile file(target);
        file.KeepBackup(temp.Path() / (name + ".bak"));
        ASSERT_TRUE(file.Open()) << file.Error().message();
        const std::string temporary = file.TemporaryPath().filename().string();
        // The temporary's name must not grow with the target's, or a target of 255 bytes could not
        // be replaced at all.
        EXPECT_LE(temporary.size(), 64u) << temporary;
        // The start-up clean-up still knows it for a pet's.
        EXPECT_TRUE(platform::IsReplacementTemporary(temporary, ".pet")) << temporary;
        ASSERT_TRUE(file.Write("new", 3));
        ASSERT_TRUE(file.Commit()) << file.Error().message();
        EXPECT_EQ(ReadWholeFile(target), "new");
        const Strings expected = c.backup ? Strings{name, name + ".bak"} : Strings{name};
        EXPECT_EQ(Names(temp.Path()), expected);
        if (c.backup) {
            EXPECT_EQ(ReadWholeFile(temp.Path() / (name + ".bak")), "old");
        }
    }
}

// Saves `target` with `text` and a backup in a child process that ends as a kill would at `killedAt`.
void AtomicFileSaveKilledAt(const fs::path& target, const std::string& text, platform::ReplaceStep killedAt)
{
    // The hook captures nothing, so it reads the wanted step from a static. It is set before the
    // fork, which gives the child its copy.
    static platform::ReplaceStep s_killedAt;
    s_killedAt = killedAt;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Installed in the child only, so saves in the test process run without a hook.
        platform::SetReplaceStepHook([](platform::ReplaceStep step, const fs::path&) {
            // _exit runs no destructors, so AtomicFile cannot tidy up and its files stay as after
            // a kill. Status 0 tells the parent that the step was reached; the _exit(1) below
            // means the save ended without passing it.
            if (step == s_killedAt) _exit(0);
        });
        platform::AtomicFile file(target);
        file.KeepBackup(fs::path(target) += ".bak");
        (void)(file.Open() && file.Write(text.data(), text.size()) && file.Commit());
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A fatal assertion in a helper returns from the helper only, so the calling test goes on
    // after a failure here.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save did not reach its step";
}

// The names in `folder` but the temporaries of the pet files' own replacements (the start-up removes those).
Strings AtomicFileNamesButPetTemporaries(const fs::path& folder)
{
    Strings names = Names(folder);
    std::erase_if(names, [](const std::string& name) { return platform::IsReplacementTemporary(name, ".pet"); });
    return names;
}

// Age decides which version becomes the backup, so the tests set modification times hours apart
// instead of relying on files written moments apart.
void AtomicFileAge(const fs::path& file, int hours)
{
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(hours));
}

TEST(AtomicFile, BackupsThatKillsLeftHalfMadeAreSettledOnTheNewestVersion)
{
    TempFolder temp;
    const fs::path rex = temp.Write("Rex.pet", "first");
    AtomicFileAge(rex, 3);
    ASSERT_FALSE(platform::ReplaceFileContents(rex, "second", 6)); // no backup yet
    {
        platform::AtomicFile file(rex);
        file.KeepBackup(temp.Path() / "Rex.pet.bak");
        ASSERT_TRUE(file.Open() && file.Write("third", 5) && file.Commit());
    }
    // Rex.pet now holds "third" and the backup "second", set two hours back so that both copies of
    // "third" left below are clearly newer.
    AtomicFileAge(temp.Path() / "Rex.pet.bak", 2);
    // Two saves of "fourth" killed between the backup's link and its rename: each leaves "third" under a
    // temporary name, newer than the backup ("second").
    AtomicFileSaveKilledAt(rex, "fourth", platform::ReplaceStep::kBackupLinked);
    AtomicFileSaveKilledAt(rex, "fourth", platform::ReplaceStep::kBackupLinked);
    // One from before temporaries had short names, older than the backup; one of a pet no longer here.
    AtomicFileAge(temp.Write(".Rex.pet.bak.1a2b.tmp", "first"), 4);
    temp.Write(".Gone.pet.bak.ff.tmp", "gone");
    temp.Write(".notes.bak.tmp", "the user's");
    // The seven are Rex.pet, its backup, two copies of "third", the old "first", the one for
    // Gone.pet and the user's .notes.bak.tmp.
    ASSERT_EQ(AtomicFileNamesButPetTemporaries(temp.Path()).size(), 7u);

    // A save in progress elsewhere (changed after the given moment) is left alone.
    EXPECT_EQ(platform::SettleInterruptedBackups(temp.Path(), ".pet", 0), 0);
    EXPECT_EQ(AtomicFileNamesButPetTemporaries(temp.Path()).size(), 7u);

    // One copy of "third" becomes the backup. The three counted are those removed: the other
    // "third", the older "first" and the one whose pet is gone. The user's file does not have a
    // pet's name and stays.
    EXPECT_EQ(platform::SettleInterruptedBackups(temp.Path(), ".pet", INT64_MAX), 3);
    EXPECT_EQ(AtomicFileNamesButPetTemporaries(temp.Path()), (Strings{".notes.bak.tmp", "Rex.pet", "Rex.pet.bak"}));
    EXPECT_EQ(ReadWholeFile(rex), "third");
    EXPECT_EQ(ReadWholeFile(temp.Path() / "Rex.pet.bak"), "third");
}

TEST(AtomicFile, ABackupKilledBeforeItsFirstRenameBecomesTheBackup)
{
    TempFolder temp;
    const fs::path rex = temp.Write("Rex.pet", "first");
    AtomicFileSaveKilledAt(rex, "second", platform::ReplaceStep::kBackupLinked);
    // Zero, because the single leftover is turned into the backup and none is removed. The stop
    // came before Rex.pet itself was replaced, so the pet and its backup both hold "first".
    EXPECT_EQ(platform::SettleInterruptedBackups(temp.Path(), ".pet", INT64_MAX), 0);
    EXPECT_EQ(AtomicFileNamesButPetTemporaries(temp.Path()), (Strings{"Rex.pet", "Rex.pet.bak"}));
    EXPECT_EQ(ReadWholeFile(temp.Path() / "Rex.pet.bak"), "first");
}

TEST(MoveIntoFolder, PicksTheFirstFreeNameAndNeverOverwrites)
{
    struct Case {
        Strings present;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "Rex.pet"},
        {{"Rex.pet"}, "Rex2.pet"},
        {{"rex.PET"}, "Rex2.pet"},
        {{"Rex.pet", "Rex2.pet", "REX3.pet", "Rex5.pet"}, "Rex4.pet"},
        {{"Rex.pet.tmp", "Rexy.pet"}, "Rex.pet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        TempFolder temp;
        fs::path source = temp.Write("Adopted Kovi/Rex.pet", "the pet");
        // Each file already there contains its own name, so the check after the move can tell if
        // any was overwritten or swapped. In the case with none present the folder does not exist
        // yet and the move has to make it.
        for (const std::string& name : c.present) temp.Write("Returned Kovi/" + name, "already " + name);

        platform::MoveResult moved = platform::MoveIntoFolder(source, temp.Path() / "Returned Kovi");
        ASSERT_TRUE(moved) << moved.error.message();
        EXPECT_EQ(moved.destination, temp.Path() / "Returned Kovi" / c.expected);
        EXPECT_EQ(ReadWholeFile(moved.destination), "the pet");
        EXPECT_FALSE(fs::exists(source));
        for (const std::string& name : c.present)
            EXPECT_EQ(ReadWholeFile(temp.Path() / "Returned Kovi" / name), "already " + name);
        EXPECT_EQ(Names(temp.Path() / "Returned Kovi").size(), c.present.size() + 1);
    }
}

TEST(MoveIntoFolder, MakesTheFolderAndReportsAMissingSource)
{
    TempFolder temp;
    platform::MoveResult moved = platform::MoveIntoFolder(temp.Path() / "Nope.pet", temp.Path() / "RunAway Kovi");
    EXPECT_FALSE(moved);
    EXPECT_EQ(moved.error, std::errc::no_such_file_or_directory);
    // A failed move must not leave an empty folder behind.
    EXPECT_FALSE(fs::exists(temp.Path() / "RunAway Kovi"));

    fs::path source = temp.Write("Rex.pet", "pet");
    // Here the name is passed as a stem and an extension instead of being taken from the source.
    moved = platform::MoveIntoFolder(source, temp.Path() / "RunAway Kovi", "Rex", ".pet");
    ASSERT_TRUE(moved);
    EXPECT_EQ(ReadWholeFile(temp.Path() / "RunAway Kovi" / "Rex.pet"), "pet");
}

// A rename cannot cross file systems, so this move has to copy the file and remove the source. The
// test therefore also checks what a rename would have kept by itself, such as the permissions.
TEST(MoveIntoFolder, MovesAcrossFileSystemsWithoutOverwriting)
{
    TempFolder temp;
    struct stat a{}, b{};
    if (stat(temp.Path().c_str(), &a) != 0 || stat("/dev/shm", &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "needs /dev/shm on another file system than the temporary folder";
    std::string pattern = "/dev/shm/kovi-test-XXXXXX";
    // mkdtemp writes the generated name over the X's in place, so `pattern` holds the real path
    // afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    fs::path other = pattern;
    // The stream is a temporary object, closed at the end of the statement, so the text is in the
    // file before the move starts.
    std::ofstream(other / "Rex.pet") << "already there";
    fs::path source = temp.Write("Rex.pet", "the pet");
    ASSERT_EQ(chmod(source.c_str(), 0604), 0);

    platform::MoveResult moved = platform::MoveIntoFolder(source, other);
    // The checks from here on do not end the test when they fail, so the remove_all at the end is
    // still reached. This folder lies outside `temp` and has to be removed by hand.
    EXPECT_TRUE(moved) << moved.error.message();
    EXPECT_EQ(moved.destination, other / "Rex2.pet");
    EXPECT_EQ(ReadWholeFile(other / "Rex2.pet"), "the pet");
    EXPECT_EQ(ReadWholeFile(other / "Rex.pet"), "already there");
    EXPECT_FALSE(fs::exists(source));
    struct stat info{};
    EXPECT_EQ(stat((other / "Rex2.pet").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0604u);
    // The full listing also shows that copying left no partial file under another name.
    EXPECT_EQ(Names(other), (Strings{"Rex.pet", "Rex2.pet"}));
    fs::remove_all(other);
}

} // namespace
