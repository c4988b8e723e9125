/*
 * Runs the folder watchers end to end on a temporary folder, then checks the refresh and naming
 * functions on their own. A file is written to disk, a watcher thread posts a message to the
 * headless private queue, and the test takes it out and hands its thread ID back to DirSpyTask,
 * which refreshes the folder and lets that watcher go on. Other tests fill the download lists by
 * hand and call the refresh directly, with no threads started. Path roots, the trace sink and the
 * download lists belong to the whole process, so tests set them up before use and put them back or
 * empty them afterwards.
 */
#include "Kovi/shell/DirSpyTask.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Engine/core/XApex.h"
#include "Engine/files/UserAreaFile.h"
#include "Engine/files/XLibraryList.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/world/DownloadInfo.h"
#include "Platform/HeadlessWindows.h"
#include "Platform/PathResolver.h"
#include "Platform/Trace.h"
#include "Support/TempFolder.h"

namespace {

using namespace std::chrono_literals;

// Gives each test its own folder as both content root and user root, so everything the watchers
// look at lies under m_root. Threads are not started by SetUp: a test first lays out the files
// that must already be there and then calls Start.
class DirSpyTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedContent = platform::ThePathResolver().ContentRoot();
        m_savedUser = platform::ThePathResolver().UserRoot();
        platform::ThePathResolver().SetRoots(m_root.Path(), m_root.Path());
        // The sink captures the fixture, so TearDown has to remove it before the fixture goes. The
        // lock lets a line arrive from a watcher thread while TraceCount reads the vector on the
        // test's thread.
        platform::SetTraceSink(
            [this](unsigned, const char* line) {
                std::lock_guard<std::mutex> guard(m_traceLock);
                m_trace.emplace_back(line);
            },
            platform::kTraceShell);
    }
    void TearDown() override
    {
        // The watchers stop first, while the sink and the roots are still in place for them. Some
        // tests have already stopped them and others never started them, so this call must also
        // work with nothing left to stop.
        DirSpyTask::LockAllAndStop();
        platform::SetTraceSink({});
        platform::ThePathResolver().SetRoots(m_savedContent, m_savedUser);
    }

    // With kNoWindow as the target, the reports land in the private queue of m_windows, where
    // Collect and FirstAndAfter look for them.
    void Start() { DirSpyTask::CreateAllThreads(&m_windows, platform::kNoWindow); }

    // Every private message that arrives within `wait`.
    std::vector<platform::Message> Collect(std::chrono::milliseconds wait)
    {
        std::vector<platform::Message> got;
        const auto end = std::chrono::steady_clock::now() + wait;
        platform::Message m;
        // Listens for the whole of `wait` even after a message has come, so an empty result means
        // that nothing arrived in that time. It sleeps only when the queue is empty, so a burst is
        // drained without delay.
        while (std::chrono::steady_clock::now() < end) {
            if (m_windows.PrivateQueue().Peek(m, {}, true))
                got.push_back(m);
            else
                std::this_thread::sleep_for(5ms);
        }
        return got;
    }

    // Waits for the first message, then keeps listening a while for more.
    std::vector<platform::Message> FirstAndAfter()
    {
        std::vector<platform::Message> got;
        // Three seconds is the limit for the first message, not a fixed delay. A result of size
        // one therefore means one report and no second within the next 200 ms; if nothing comes at
        // all, the result is empty.
        const auto end = std::chrono::steady_clock::now() + 3s;
        platform::Message m;
        while (got.empty() && std::chrono::steady_clock::now() < end) {
            if (m_windows.PrivateQueue().Peek(m, {}, true))
                got.push_back(m);
            else
                std::this_thread::sleep_for(5ms);
        }
        for (const auto& more : Collect(200ms)) got.push_back(more);
        return got;
    }

    // Counts lines that contain `part`, not occurrences within a line. The trace is not emptied
    // during a test, so counts add up: an expected 1 after a second refresh can mean that the
    // second added nothing.
    int TraceCount(const std::string& part)
    {
        std::lock_guard<std::mutex> guard(m_traceLock);
        int n = 0;
        for (const auto& line : m_trace)
            if (line.find(part) != std::string::npos) ++n;
        return n;
    }

    // Plays the main thread's part: the message's `second` is the watcher's thread ID, and
    // handling it runs the refresh here and releases that watcher. Other messages, such as
    // kMsgWatcherDied, are passed over.
    void HandleAll(const std::vector<platform::Message>& messages)
    {
        for (const auto& m : messages)
            if (m.id == platform::kMsgFolderChanged) DirSpyTask::Handle_WM_USER_DIRCHANGE(m.second);
    }

    TempFolder m_root;
    platform::HeadlessWindowSystem m_windows;
    std::filesystem::path m_savedContent, m_savedUser;
    std::mutex m_traceLock;
    std::vector<std::string> m_trace;
};

TEST_F(DirSpyTaskTest, ACopiedPetGivesOneReportAndOneRefresh)
{
    Start();
    ASSERT_TRUE(std::filesystem::is_directory(m_root.Path() / "Adopted Kovi"));
    // Any change in the folder is enough for a report; the file need not be a pet.
    m_root.Write("Adopted Kovi/Rex.txt", "not a pet file, but a change of the folder");

    auto got = FirstAndAfter();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, platform::kMsgFolderChanged);
    EXPECT_EQ(got[0].first, DirSpyTask::kMessageMark);
    EXPECT_EQ(static_cast<uint32_t>(got[0].second), DirSpyTask::ThreadIdOf(DirSpyTask::eAdoptedPets));
    EXPECT_TRUE(DirSpyTask::IsLocked(DirSpyTask::eAdoptedPets)) << "the watcher waits while the main thread works";

    HandleAll(got);
    EXPECT_EQ(TraceCount("refreshing \\Adopted Kovi"), 1);
    EXPECT_EQ(TraceCount("nothing saved because nothing changed"), 1);
    EXPECT_TRUE(Collect(300ms).empty()) << "the refresh is not reported again";
    EXPECT_FALSE(DirSpyTask::IsLocked(DirSpyTask::eAdoptedPets));
}

TEST_F(DirSpyTaskTest, QuickChangesGiveOneReportAndLaterChangesAnother)
{
    Start();
    // Two writes in quick succession must be gathered into one report, which names the toy watcher
    // by its thread ID.
    m_root.Write("Resource/Toyz/a.toy", "a");
    m_root.Write("Resource/Toyz/b.toy", "b");
    auto got = FirstAndAfter();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(got[0].second), DirSpyTask::ThreadIdOf(DirSpyTask::eToys));
    HandleAll(got);
    EXPECT_TRUE(Collect(300ms).empty());

    // A change while the report waits for the main thread is not lost: it is reported after the release.
    std::filesystem::remove(m_root.Path() / "Resource/Toyz/a.toy");
    // This report is kept unhandled on purpose, so the watcher is still waiting when c.toy is
    // written. That write may show up only after HandleAll.
    got = FirstAndAfter();
    ASSERT_EQ(got.size(), 1u);
    m_root.Write("Resource/Toyz/c.toy", "c");
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(Collect(100ms).empty()) << "no second report before the release";
    HandleAll(got);
    got = FirstAndAfter();
    ASSERT_EQ(got.size(), 1u);
    HandleAll(got);
}

TEST_F(DirSpyTaskTest, ALockedWatcherHoldsItsReportUntilReleased)
{
    Start();
    // The lock must be taken before the write; otherwise the watcher could report the change at
    // once.
    DirSpyTask::Lock(DirSpyTask::eAdoptedPets);
    m_root.Write("Adopted Kovi/Own.txt", "written by the program");
    EXPECT_TRUE(Collect(300ms).empty());

    // The `true` marks the held change as the program's own: the report still comes, but its
    // refresh is skipped, as the trace counts below show.
    DirSpyTask::Release(DirSpyTask::eAdoptedPets, true);
    auto got = FirstAndAfter();
    ASSERT_EQ(got.size(), 1u);
    HandleAll(got);
    EXPECT_EQ(TraceCount("processing skipped"), 1) << "the program's own write is not scanned";
    EXPECT_EQ(TraceCount("nothing saved because nothing changed"), 0);

    // The skip covers one refresh only.
    m_root.Write("Adopted Kovi/Other.txt", "written outside the program");
    got = FirstAndAfter();
    HandleAll(got);
    EXPECT_EQ(TraceCount("processing skipped"), 1);
    EXPECT_EQ(TraceCount("nothing saved because nothing changed"), 1);
}

TEST_F(DirSpyTaskTest, AFolderThatCannotBeWatchedReportsOnceAndTheOthersRunOn)
{
    // A file where the folder should be.
    m_root.Write("Resource/Mauk", "not a folder");
    // The plain file has to exist before the start, because starting creates folders that are
    // missing, as the first test shows for the adopted pets.
    Start();
    auto got = FirstAndAfter();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, platform::kMsgWatcherDied);
    EXPECT_NE(got[0].first, 0u) << "the system's error code";
    EXPECT_EQ(static_cast<uint32_t>(got[0].second), DirSpyTask::ThreadIdOf(DirSpyTask::eCatBreeds));
    EXPECT_FALSE(DirSpyTask::IsRunning(DirSpyTask::eCatBreeds));

    // Another watcher's folder, changed after the failure, proves that the remaining threads still
    // report.
    m_root.Write("Resource/Ruvo/new.dog", "d");
    got = FirstAndAfter();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, platform::kMsgFolderChanged);
    HandleAll(got);
    EXPECT_EQ(DirSpyTask::LockAllAndStop(), 6) << "the failed watcher's thread is joined too";
}

TEST_F(DirSpyTaskTest, ShutdownJoinsAllSixEvenWhileOneWaitsForRelease)
{
    Start();
    for (int i = 0; i < DirSpyTask::eWatcherCount; ++i)
        EXPECT_TRUE(DirSpyTask::IsRunning(static_cast<DirSpyTask::EWatcher>(i)));
    m_root.Write("Resource/Area/a.env", "x");
    ASSERT_EQ(FirstAndAfter().size(), 1u); // never handled: that watcher is waiting for its release
    EXPECT_EQ(DirSpyTask::LockAllAndStop(), 6);
    for (int i = 0; i < DirSpyTask::eWatcherCount; ++i)
        EXPECT_FALSE(DirSpyTask::IsRunning(static_cast<DirSpyTask::EWatcher>(i)));
    // A late report of a destroyed watcher is ignored.
    DirSpyTask::Handle_WM_USER_DIRCHANGE(0x5000);
}

TEST(DirSpyTaskPetPath, NamesFromPetFilesStayInsideTheFolder)
{
    // Separators, colons, control characters and the dots of these names are dropped: "..\\..\\x"
    // comes down to "x". When nothing is left, as with "..", the name becomes "Pet". The parent
    // folder is checked too, so no name may lead out of it.
    TempFolder folder;
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"Rex", "Rex.pet"},
        {"../x", "x.pet"},
        {"..\\..\\x", "x.pet"},
        {"/etc/passwd", "etcpasswd.pet"},
        {"C:\\Windows\\evil", "CWindowsevil.pet"},
        {"..", "Pet.pet"},
        {"", "Pet.pet"},
        {"a\nb", "ab.pet"},
    };
    for (const auto& c : cases) {
        const std::filesystem::path p = DirSpyTask::PetFilePath(folder.Path(), c.name);
        EXPECT_EQ(p.parent_path(), folder.Path()) << c.name;
        EXPECT_EQ(p.filename().string(), c.file) << c.name;
    }
}

TEST(DirSpyTaskPetPath, ATakenNameIsNumberedFromTwo)
{
    TempFolder folder;
    folder.Write("Rex.pet", "");
    folder.Write("Rex2.pet", "");
    EXPECT_EQ(DirSpyTask::PetFilePath(folder.Path(), "Rex").filename().string(), "Rex3.pet");
    // The callback is given the name without its extension and answers true for one to be treated
    // as taken, even with no such file on disk. Rex and Rex2 exist and Rex3 is claimed here, which
    // leaves Rex4.
    auto rex3Taken = [](const std::string& base) { return base == "Rex3"; };
    EXPECT_EQ(DirSpyTask::PetFilePath(folder.Path(), "Rex", rex3Taken).filename().string(), "Rex4.pet");
    // Letter case does not tell files apart; the pet's own file does not stand in its way.
    folder.Write("rex3.PET", "");
    EXPECT_EQ(DirSpyTask::PetFilePath(folder.Path(), "Rex").filename().string(), "Rex4.pet");
    // The last argument names the pet's present file. It matches Rex.pet despite the letter case,
    // so Rex counts as free although the file exists.
    EXPECT_EQ(DirSpyTask::PetFilePath(folder.Path(), "Rex", nullptr, "REX.pet").filename().string(), "Rex.pet");
    // The number stays within the longest name.
    const std::string longName(80, 'x');
    // The 80 letters are cut to 64, and that name is taken. The number replaces the last letter
    // instead of being added: 63 letters and "2" make 64 again.
    folder.Write(std::string(64, 'x') + ".pet", "");
    EXPECT_EQ(DirSpyTask::PetFilePath(folder.Path(), longName).filename().string(), std::string(63, 'x') + "2.pet");
}

} // namespace

namespace {

LoadInfo DirSpyTaskRecord(int16_t id, const char* path, ELoadType type)
{
    LoadInfo info(-1, "item");
    info.id = id;
    // A path longer than DName would be cut to fit and still be terminated.
    std::snprintf(info.DName, sizeof info.DName, "%s", path);
    info.loadType = type;
    return info;
}

std::vector<std::string> Paths(const DownloadInfo& list)
{
    // Keeps the list's order, so comparing the result checks the sorting as well as the contents.
    std::vector<std::string> paths;
    for (const LoadInfo& info : list) paths.emplace_back(info.DName);
    return paths;
}

} // namespace

TEST_F(DirSpyTaskTest, ModuleRefreshesDropVanishedModulesOfTheirKindOnly)
{
    DownloadInfo& toys = DownloadInfo::s_DownloadedToyz;
    toys.Clear();
    toys.Append(DirSpyTaskRecord(100, "\\Resource\\Toyz\\Ball.toy", kLoadTypeToy));
    toys.Append(DirSpyTaskRecord(101, "\\Resource\\Toyz\\Gone.toy", kLoadTypeToy));
    // The hat has the same load type as the toys, so that type alone does not tell clothes from
    // toys. It has no file on disk either, yet it must survive the toy refresh.
    toys.Append(DirSpyTaskRecord(15001, "\\Resource\\Clothes\\Hat.clo", kLoadTypeToy));
    m_root.Write("Resource/Toyz/BALL.toy", "kept; letter case ignored");
    m_root.Write("Resource/Toyz/Junk.toy", "not a module: the loader refuses it and nothing is added");

    DirSpyTask::UpdateDownloadedToys("\\Resource\\Toyz", false);
    EXPECT_EQ(Paths(toys), (std::vector<std::string>{"\\Resource\\Clothes\\Hat.clo", "\\Resource\\Toyz\\Ball.toy"}))
        << "sorted by class ID, highest first";
    for (const LoadInfo& info : toys) EXPECT_EQ(info.flags & 0x100u, 0u) << "the seen mark is cleared";

    // The clothes refresh removes the hat, whose module is gone, and leaves the toy alone.
    DirSpyTask::UpdateDownloadedToys("\\Resource\\Clothes", true);
    EXPECT_EQ(Paths(toys), (std::vector<std::string>{"\\Resource\\Toyz\\Ball.toy"}));
    toys.Clear();

    DownloadInfo& pets = DownloadInfo::s_DownloadedKovi;
    pets.Clear();
    pets.Append(DirSpyTaskRecord(1, "\\Resource\\Ruvo\\Hound.dog", kLoadTypeDog));
    pets.Append(DirSpyTaskRecord(2, "\\Resource\\Mauk\\Tabby.cat", kLoadTypeCat));
    m_root.Write("Resource/Ruvo/Hound.dog", "listed already: not loaded again");
    DirSpyTask::UpdateDownloadedPets("\\Resource\\Ruvo", kLoadTypeDog);
    // Tabby.cat has no file but stays, because only dogs were refreshed. The records also stand as
    // they were appended, ID 1 before ID 2, unlike the toy list above.
    EXPECT_EQ(Paths(pets), (std::vector<std::string>{"\\Resource\\Ruvo\\Hound.dog", "\\Resource\\Mauk\\Tabby.cat"}));
    pets.Clear();
}

namespace {

// A refresh passes over modules the platform refuses and over the user-made scenes beside the scene modules,
// and leaves the flags of the records it keeps as their modules gave them.
TEST_F(DirSpyTaskTest, ModuleRefreshesKeepTheRecordsFlagsAndPassOverRefusedModulesAndUserScenes)
{
    NewGlobals();
    namespace fs = std::filesystem;
    const fs::path toyz = m_root.Path() / "Resource" / "Toyz";
    fs::create_directories(toyz);
    // Setting the modes outright makes the folders writable by their owner alone, whatever the
    // process's umask.
    for (const fs::path& folder : {m_root.Path() / "Resource", toyz}) fs::permissions(folder, fs::perms(0755));
    fs::copy_file(fs::path(KOVI_TEST_MODULES) / "NoVersion.toy", toyz / "NoVersion.toy");
    fs::permissions(toyz / "NoVersion.toy", fs::perms(0755));

    DownloadInfo& toys = DownloadInfo::s_DownloadedToyz;
    toys.Clear();
    LoadInfo ball = DirSpyTaskRecord(100, "\\Resource\\Toyz\\Ball.toy", kLoadTypeToy);
    // The value includes 0x100, the bit a refresh uses as its seen mark. Simply clearing the mark
    // afterwards would leave 0x001, so the refresh must bring back the bit the record came with.
    ball.flags = 0x101; // the module's own bits
    toys.Append(ball);
    m_root.Write("Resource/Toyz/Ball.toy", "kept");
    EXPECT_NO_THROW(DirSpyTask::UpdateDownloadedToys("\\Resource\\Toyz", false));
    EXPECT_EQ(XApex::theirError, kErrNone);
    ASSERT_EQ(Paths(toys), (std::vector<std::string>{"\\Resource\\Toyz\\Ball.toy"}));
    EXPECT_EQ(toys[0].flags, 0x101u);
    toys.Clear();

    // A scene listed before its file became a user-made scene goes; the scene file is not read as a module.
    DownloadInfo& areas = DownloadInfo::s_DownloadedArea;
    areas.Clear();
    areas.Append(DirSpyTaskRecord(5001, "\\Resource\\Area\\Mine.env", kLoadTypeArea));
    std::ostringstream scene;
    StreamOutUserAreaHead(scene);
    m_root.Write("Resource/Area/Mine.env", scene.str());
    // The user-made scenes must be listed before the area refresh. Mine.env is still on disk, so
    // its record goes because it is now such a scene, not because the file is missing.
    DownloadInfo::s_DownloadedUserArea.Find();
    ASSERT_EQ(DownloadInfo::s_DownloadedUserArea.GetCount(), 1);
    DirSpyTask::UpdateDownloadedAreas("\\Resource\\Area");
    EXPECT_EQ(areas.GetCount(), 0);
    // Assigning an empty finder keeps this scene out of the process-wide list for later tests.
    DownloadInfo::s_DownloadedUserArea = UserAreaFindFiles();
    XLibraryList::s_FreeDLLs();
    DeleteGlobals();
}

// A change in one module folder refreshes that folder's list only, and the lists are sorted again after it.
TEST_F(DirSpyTaskTest, AModuleFolderChangeRefreshesItsListAndSortsTheLists)
{
    m_root.Write("Resource/Toyz/Ball.toy", "listed");
    m_root.Write("Resource/Toyz/Cube.toy", "listed");
    DownloadInfo& toys = DownloadInfo::s_DownloadedToyz;
    toys.Clear();
    toys.Append(DirSpyTaskRecord(100, "\\Resource\\Toyz\\Ball.toy", kLoadTypeToy));
    toys.Append(DirSpyTaskRecord(200, "\\Resource\\Toyz\\Cube.toy", kLoadTypeToy));
    DownloadInfo::s_DownloadedKovi.Clear();
    // No Gone.dog exists on disk, so a refresh of the breed folder would drop this record. Its
    // survival shows that only the toy folder was scanned.
    DownloadInfo::s_DownloadedKovi.Append(DirSpyTaskRecord(1, "\\Resource\\Ruvo\\Gone.dog", kLoadTypeDog));
    Start();
    m_root.Write("Resource/Toyz/Junk.toy", "not a module");

    HandleAll(FirstAndAfter());
    EXPECT_EQ(TraceCount("refreshing \\Resource\\Toyz"), 1);
    EXPECT_EQ(TraceCount("refreshing \\Resource\\Ruvo"), 0);
    // Appended as 100 then 200, the toys end up highest ID first, which shows that the sort ran.
    EXPECT_EQ(Paths(toys), (std::vector<std::string>{"\\Resource\\Toyz\\Cube.toy", "\\Resource\\Toyz\\Ball.toy"}));
    EXPECT_EQ(DownloadInfo::s_DownloadedKovi.GetCount(), 1) << "the breed folder was not rescanned";
    toys.Clear();
    DownloadInfo::s_DownloadedKovi.Clear();
}

} // namespace
