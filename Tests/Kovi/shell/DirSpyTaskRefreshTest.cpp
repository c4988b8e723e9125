// The folder watchers' refreshes in the running program: pet files made by the content tool and test modules
// copied into a temporary user and content root while the program runs.
#include "Support/ProgramResources.h"
#include "Kovi/heredity/PetFixtures.h"
#include "ShellFixture.h"

#include "Engine/core/XStrings.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/DirSpyTask.h"
#include "Kovi/shell/HeadlessInput.h"
#include "Kovi/shell/HeadlessRun.h"
#include "Kovi/shell/winmenu.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <set>
#include <thread>

using namespace pet_test;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class FolderRefresh : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_windows.Clock().Set(0, kMadeAt);
    }
    void TearDown() override
    {
        m_app.Cleanup();
        KoviInfo::DeallocateKoviInfoArray();
        ShellTest::TearDown();
    }

    fs::path Folder() const { return m_temp / "user" / "Adopted Kovi"; }
    fs::path PetPath(const std::string& name) const { return Folder() / (name + ".pet"); }
    void Put(const std::string& name, const std::string& bytes) { testfiles::WriteFile(PetPath(name), bytes); }

    // Copies a file into the folder as a user would: written elsewhere, then moved in.
    void Drop(const std::string& name, const std::string& bytes)
    {
        const fs::path outside = m_temp / ("dropped-" + name + ".pet");
        testfiles::WriteFile(outside, bytes);
        fs::rename(outside, PetPath(name));
    }

    int Refreshes(const char* folder) const
    {
        int n = 0;
        for (const std::string& line : m_traceLines) n += line == std::string("DirSpyTask: refreshing ") + folder;
        return n;
    }

    // Dispatches what the program is sent until the folder has been refreshed, then until no report has come for a
    // while: the refresh's own writes are reported too (real time: the watchers are threads of their own).
    void AwaitRefresh(const char* folder = "\\Adopted Kovi")
    {
        const int before = Refreshes(folder);
        const auto start = std::chrono::steady_clock::now();
        while (Refreshes(folder) == before && std::chrono::steady_clock::now() < start + 5s) {
            PumpPending();
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_GT(Refreshes(folder), before) << "no refresh of " << folder;
        size_t lines = m_traceLines.size();
        auto quietSince = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < quietSince + 500ms &&
               std::chrono::steady_clock::now() < start + 10s) {
            PumpPending();
            std::this_thread::sleep_for(5ms);
            if (m_traceLines.size() != lines) {
                lines = m_traceLines.size();
                quietSince = std::chrono::steady_clock::now();
            }
        }
    }

    static int Count() { return KoviInfo::s_AdoptedPetLoadInfo.GetCount(); }
    static LoadInfo& Info(int i) { return KoviInfo::s_AdoptedPetLoadInfo[i]; }
    static KoviInfo& Record(int i) { return *KoviInfo::s_AdoptedPetKoviInfo[i]; }
    static int IndexOf(const char* name)
    {
        for (int i = 0; i < Count(); ++i)
            if (std::strcmp(Info(i).name, name) == 0) return i;
        return -1;
    }

    Read ReadFile(const fs::path& path)
    {
        const std::vector<uint8_t> bytes = testfiles::ReadFile(path);
        return ReadBytes(std::string(bytes.begin(), bytes.end()));
    }

    int BoxesTitled(const char* title) const
    {
        int n = 0;
        for (const XDialogRecord& box : m_script.Shown()) n += box.title == title;
        return n;
    }
};

TEST_F(FolderRefresh, DroppedPetsTakeFreeNamesAndNewIdentitiesAndAFileThatDoesNotReadIsLeftAlone)
{
    Put("Biscuit", Fixture("adult"));
    StartAndRunClock();
    ASSERT_EQ(Count(), 1);
    const int16_t ownID = Info(0).id;

    // Two more pets named Biscuit at once, one of them with the adopted pet's session ID but a GUID of its own,
    // beside a file of the next free name that does not read.
    const Read second = ReadBytes(Fixture("adult", "3", 2));
    const Read third = ReadBytes(Fixture("adult", "3", 1001));
    ASSERT_EQ(third.info.id, ownID);
    Drop("biscuit2", "not a pet");
    Drop("Gift", Fixture("adult", "3", 2));
    Drop("Parcel", Fixture("adult", "3", 1001));
    AwaitRefresh();

    ASSERT_EQ(Count(), 3);
    EXPECT_EQ(IndexOf("Biscuit"), 0) << "the adopted pet keeps its place";
    std::set<int16_t> ids{ownID};
    for (const char* name : {"Biscuit3", "Biscuit4"}) {
        SCOPED_TRACE(name);
        const int i = IndexOf(name);
        ASSERT_GE(i, 0);
        EXPECT_GE(Info(i).id, 3000);
        ids.insert(Info(i).id);
        EXPECT_NE(Info(i).guid, second.info.guid);
        EXPECT_NE(Info(i).guid, third.info.guid);
        EXPECT_NE(Info(i).guid, Info(0).guid);
        EXPECT_EQ(Record(i).ancestry->guid, Info(i).guid);
        EXPECT_STREQ(Record(i).ancestry->name, name);
        // Its file is the one of its name, holding its new identity.
        const Read onDisk = ReadFile(PetPath(name));
        ASSERT_EQ(onDisk.status, PetFileStatus::Ok);
        EXPECT_EQ(onDisk.info.guid, Info(i).guid);
        EXPECT_EQ(onDisk.info.id, Info(i).id);
    }
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_FALSE(fs::exists(PetPath("Gift")));
    EXPECT_FALSE(fs::exists(PetPath("Parcel")));
    EXPECT_EQ(testfiles::ReadFile(PetPath("biscuit2")).size(), std::string("not a pet").size());
    EXPECT_EQ(BoxesTitled("Change in Adopted Kovi Folder"), 1);
    EXPECT_TRUE(Traced("nothing saved because nothing changed")) << "the refresh's own writes change nothing more";
    EXPECT_EQ(Count(), 3);
}

TEST_F(FolderRefresh, NamesFromDroppedFilesBecomePlainFileNamesInTheFolder)
{
    StartAndRunClock();
    Read climber = ReadBytes(Fixture("adult", "3", 3));
    SafeStringCopy(climber.info.name, "../../Escape", sizeof climber.info.name);
    Drop("Climber", WriteBytes(climber.info, *climber.record));
    AwaitRefresh();
    ASSERT_EQ(Count(), 1);
    EXPECT_STREQ(Info(0).name, "Escape");
    EXPECT_TRUE(fs::exists(PetPath("Escape")));
    EXPECT_FALSE(fs::exists(m_temp / "Escape.pet"));
    EXPECT_FALSE(fs::exists(m_temp / "user" / "Escape.pet"));
}

TEST_F(FolderRefresh, APetWithTwoBornYoungBringsBothInAndACopyOfAnAdoptedPetBringsNothing)
{
    Put("Biscuit", Fixture("adult"));
    StartAndRunClock();
    Drop("Pepper", Fixture("young", "3", 2)); // another seed: another GUID than Biscuit's
    AwaitRefresh();
    ASSERT_EQ(Count(), 4);
    const int parent = IndexOf("Pepper");
    ASSERT_GE(parent, 0);
    EXPECT_FALSE(Record(parent).GetIsDependent());
    std::set<int16_t> ids;
    for (const char* name : {"Pip", "Dot"}) {
        SCOPED_TRACE(name);
        const int i = IndexOf(name);
        ASSERT_GE(i, 0);
        EXPECT_TRUE(Record(i).GetIsDependent());
        EXPECT_GE(Info(i).id, 3000);
        ids.insert(Info(i).id);
        EXPECT_NE(Info(i).guid, Info(parent).guid);
        EXPECT_EQ(Record(i).ancestry->mother->guid, Info(parent).guid) << "the young follow their mother's new GUID";
        EXPECT_STREQ(Info(i).DName, "\\Resource\\Ruvo\\Dapple.dog");
    }
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_FALSE(fs::exists(PetPath("Pip"))) << "young live inside their parent's file";

    // A copy of an adopted pet's own file holds that pet: nothing is taken in and nothing changed.
    const size_t boxes = m_script.Shown().size();
    Get_DlgGlobals()->mAdoptedFolderWarningPending = false;
    m_traceLines.clear();
    fs::copy_file(PetPath("Biscuit"), PetPath("Biscuit copy"));
    AwaitRefresh();
    EXPECT_EQ(Count(), 4);
    EXPECT_TRUE(Traced("nothing saved because nothing changed"));
    EXPECT_FALSE(Get_DlgGlobals()->mAdoptedFolderWarningPending);
    EXPECT_EQ(m_script.Shown().size(), boxes);
}

TEST_F(FolderRefresh, TheFolderIsTheTruthADeletedFileIsAReturnedPetAndAChangedOneIsReloaded)
{
    Put("Biscuit", Fixture("adult"));
    Put("Pepper", Fixture("young", "3", 2));
    StartAndRunClock();
    ASSERT_EQ(Count(), 4);
    const int16_t biscuitID = Info(IndexOf("Biscuit")).id;

    fs::remove(PetPath("Pepper"));
    AwaitRefresh();
    ASSERT_EQ(Count(), 1) << "the pet and its young are gone";
    EXPECT_STREQ(Info(0).name, "Biscuit");
    EXPECT_FALSE(fs::exists(PetPath("Pepper"))) << "nothing is written back";
    EXPECT_EQ(BoxesTitled("Change in Adopted Kovi Folder"), 1);

    // The user puts an older Biscuit in place of the adopted one: the pet takes what the file says.
    Read older = ReadBytes(Fixture("adult"));
    older.record->biorhythms[KoviInfoPOD::kAge].SetVal(77);
    const std::string olderBytes = WriteBytes(older.info, *older.record);
    Drop("Biscuit", olderBytes);
    AwaitRefresh();
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(Record(0).GetAge(), 77);
    EXPECT_EQ(Info(0).id, biscuitID);
    EXPECT_EQ(testfiles::ReadFile(PetPath("Biscuit")).size(), olderBytes.size()) << "nothing is written back";

    // Renaming the file renames the pet, as at start-up.
    fs::rename(PetPath("Biscuit"), PetPath("Rusty"));
    AwaitRefresh();
    ASSERT_EQ(Count(), 1);
    EXPECT_STREQ(Info(0).name, "Rusty");
    EXPECT_STREQ(Record(0).ancestry->name, "Rusty");
    EXPECT_EQ(Info(0).id, biscuitID);
}

// A pet out on the stage, as the refresh sees one: a pet sprite holding an adopted pet's record. The three breed
// operations are stated so that it can be built however the pet class leaves them.
class PetOut : public PetSprite {
public:
    void SetUpBreed(const LoadInfo&, bool) {}
    void RefreshBreedLooks() {}
    void PushSpeciesAction(int) {}
};

TEST_F(FolderRefresh, APetOutWhoseFileGoesIsSentAwayAndItsRecordOutlivesItsSprite)
{
    Put("Biscuit", Fixture("adult"));
    StartAndRunClock();
    ASSERT_EQ(Count(), 1);
    auto* pet = new PetOut;
    g_Oberon.AddVrel(*pet);
    pet->SetKoviInfo(&Record(0));
    XTSmartPtr<VrelSprite> watch(pet);

    fs::remove(PetPath("Biscuit"));
    AwaitRefresh();
    EXPECT_EQ(Count(), 0);
    EXPECT_TRUE(pet->GetShouldIBeDeleted());
    ASSERT_NE(pet->GetKoviInfo(), nullptr) << "the record stays while its sprite lives";
    EXPECT_STREQ(pet->GetKoviInfo()->ancestry->name, "Biscuit");
    // The world deletes the sprite after the next frame.
    g_Oberon.FixShouldIBeDeleted();
    EXPECT_EQ(watch.get(), nullptr);
}

// A second edition's file that is damaged or lacks its breed is moved aside and warned about once: at once while
// the stage is in front, else when the program becomes active again.
TEST_F(FolderRefresh, BadSecondEditionFilesAreMovedAsideAndWarnedAboutOnce)
{
    std::string damaged = Fixture("adult", "1235");
    damaged[kLoadInfoBaseSize + 100] ^= 0x5A;
    std::string strayBreed = Fixture("adult", "1235");
    const char stray[] = "Nobreed";
    std::copy(std::begin(stray), std::end(stray), strayBreed.begin() + 258);
    uint32_t sum = 0;
    strayBreed[796] = strayBreed[797] = 0;
    for (size_t i = 0; i < kLoadInfoBaseSize; ++i) sum += uint8_t(strayBreed[i]);
    strayBreed[796] = char(sum & 0xFF);
    strayBreed[797] = char((sum >> 8) & 0xFF);

    const struct {
        const std::string* bytes;
        const char* folder;
        const char* title;
    } cases[] = {{&damaged, "Invalid Kovi II Kovi", "Error During Import"},
                 {&strayBreed, "Kovi Missing Breedz", "Error During Import"}};
    StartAndRunClock();
    // Installed after start-up, which builds the catalogue anew.
    InstalledBreed dapple("Dapple", kLoadTypeDog);
    for (const auto& c : cases) {
        for (bool inFront : {true, false}) {
            SCOPED_TRACE(std::string(c.folder) + (inFront ? " in front" : " behind"));
            m_script.Shown().clear();
            m_windows.SetActive(inFront);
            PumpPending();
            Drop("Oldie", *c.bytes);
            AwaitRefresh();
            EXPECT_FALSE(fs::exists(PetPath("Oldie")));
            EXPECT_TRUE(fs::exists(m_temp / "user" / c.folder / "Oldie.pet") ||
                        fs::exists(m_temp / "user" / c.folder / "Oldie2.pet"));
            EXPECT_EQ(Count(), 0);
            EXPECT_EQ(BoxesTitled(c.title), inFront ? 1 : 0);
            if (!inFront) {
                m_windows.SetActive(true);
                PumpPending();
                EXPECT_EQ(BoxesTitled(c.title), 1) << "shown on activation";
            }
            EXPECT_EQ(BoxesTitled("Change in Adopted Kovi Folder"), 0) << "no pet came or went";
        }
    }
}

// A good second-edition file is taken in like any other, but stays unwritten until its pet is converted: it only
// takes the pet's new name, and later refreshes know it by that name.
TEST_F(FolderRefresh, AGoodSecondEditionFileIsTakenInAndKeptAsItIsUnderThePetsName)
{
    Put("Biscuit", Fixture("adult"));
    StartAndRunClock();
    InstalledBreed dapple("Dapple", kLoadTypeDog);
    const std::string old = Fixture("adult", "1235");
    Drop("Oldie", old);
    AwaitRefresh();
    ASSERT_EQ(Count(), 2);
    const int i = IndexOf("Biscuit2");
    ASSERT_GE(i, 0);
    EXPECT_NE(Record(i).secondEditionData, nullptr);
    EXPECT_FALSE(fs::exists(PetPath("Oldie")));
    const std::vector<uint8_t> kept = testfiles::ReadFile(PetPath("Biscuit2"));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), old);

    Drop("Unrelated", "a change of the folder");
    AwaitRefresh();
    EXPECT_EQ(Count(), 2) << "the second edition's file still holds its pet";
}

TEST_F(FolderRefresh, TheSkipFlagSkipsOneRefreshOnly)
{
    StartAndRunClock();
    DirSpyTask::Lock(DirSpyTask::eAdoptedPets);
    Drop("Gift", Fixture("adult", "3", 5));
    DirSpyTask::Release(DirSpyTask::eAdoptedPets, true);
    AwaitRefresh();
    EXPECT_TRUE(Traced("DirSpyTask::UpdateAdoptedPets processing skipped"));
    EXPECT_EQ(Count(), 0);

    Drop("Parcel", Fixture("young", "3", 6));
    AwaitRefresh();
    EXPECT_EQ(Count(), 4) << "the next refresh scans the whole folder";
}

TEST_F(FolderRefresh, ModulesDroppedAndRemovedShowInTheSortedCatalogueAndScenesInTheGotoMenu)
{
    StartAndRunClock();
    const fs::path toyz = Content() / "Resource" / "Toyz";
    const fs::path area = Content() / "Resource" / "Area";
    for (const fs::path& folder : {Content(), Content() / "Resource", toyz, area})
        fs::permissions(folder, fs::perms(0755));
    const int before = DownloadInfo::s_DownloadedToyz.GetCount();

    fs::copy_file(fs::path(KOVI_TEST_MODULES) / "TestBall.toy", m_temp / "TestBall.toy");
    fs::permissions(m_temp / "TestBall.toy", fs::perms(0755));
    fs::rename(m_temp / "TestBall.toy", toyz / "TestBall.toy");
    AwaitRefresh("\\Resource\\Toyz");
    const DownloadInfo& toys = DownloadInfo::s_DownloadedToyz;
    ASSERT_EQ(toys.GetCount(), before + 2);
    std::set<int> classes;
    for (int i = 0; i < toys.GetCount(); ++i) {
        classes.insert(toys[i].id);
        if (i > 0) {
            EXPECT_GE(toys[i - 1].id, toys[i].id) << "sorted by class ID, highest first";
        }
    }
    EXPECT_TRUE(classes.count(2101) && classes.count(2102));

    fs::remove(toyz / "TestBall.toy");
    AwaitRefresh("\\Resource\\Toyz");
    EXPECT_EQ(toys.GetCount(), before);

    ASSERT_NE(g_WinMenu, nullptr);
    const uint32_t menu = g_WinMenu->GetGotoMenu();
    fs::copy_file(fs::path(KOVI_TEST_MODULES) / "LawnTrn.env", m_temp / "LawnTrn.env");
    fs::permissions(m_temp / "LawnTrn.env", fs::perms(0755));
    fs::rename(m_temp / "LawnTrn.env", area / "LawnTrn.env");
    AwaitRefresh("\\Resource\\Area");
    EXPECT_NE(DownloadInfo::FindLoadInfo(kLoadTypeArea, DownloadInfo::_MatchByName("LawnTrn")), nullptr);
    EXPECT_NE(g_Oberon.GetArea("LawnTrn"), nullptr) << "the world built the new scene";
    EXPECT_NE(g_WinMenu->GetGotoMenu(), menu) << "the Goto menu was built again";
}

// What a headless run with a long wait in its input shows when a pet file is copied in during the wait.
class DropDuringRun : public ShellCallback {
public:
    DropDuringRun(std::function<void()> drop, const std::vector<std::string>& trace, long atFrame)
        : mDrop(std::move(drop)), mTrace(trace), mAtFrame(atFrame)
    {
    }
    void OnFrameDrawn() override
    {
        ++mFrames;
        if (mFrames == mAtFrame) {
            mDrop();
            mListedBefore = KoviInfo::s_AdoptedPetLoadInfo.GetCount();
            mTraceAtDrop = mTrace.size();
        }
        if (mFrames <= mAtFrame || mSeenAt != 0) return;
        if (KoviInfo::s_AdoptedPetLoadInfo.GetCount() > mListedBefore)
            mSeenAt = mFrames;
        else if (mFrames - mAtFrame < 2000)
            // The virtual clock runs far ahead of the watcher thread: each frame of the wait takes a little real
            // time until the pet is listed.
            std::this_thread::sleep_for(2ms);
    }
    // How many refreshes of the adopted folder, from the drop on, it took to take the pet in (0: never).
    int RefreshesToTakeIn(const std::string& tookIn) const
    {
        int refreshes = 0;
        for (size_t i = mTraceAtDrop; i < mTrace.size(); ++i) {
            refreshes += mTrace[i] == "DirSpyTask: refreshing \\Adopted Kovi";
            if (mTrace[i] == tookIn) return refreshes;
        }
        return 0;
    }
    long mSeenAt = 0;

private:
    std::function<void()> mDrop;
    const std::vector<std::string>& mTrace;
    long mAtFrame;
    long mFrames = 0;
    int mListedBefore = 0;
    size_t mTraceAtDrop = 0;
};

TEST_F(FolderRefresh, AHeadlessRunShowsAPetCopiedInDuringALongWaitWithinOneRefresh)
{
    Put("Biscuit", Fixture("adult"));
    HeadlessInput input;
    std::string error;
    ASSERT_TRUE(input.Parse("0 move 200 200\n"
                            "2400 move 220 200   # after a long wait\n",
                            &error))
        << error;
    ASSERT_TRUE(Start());
    // The first run brings the listed pet out at frame 20: it needs the program's state names.
    ProgramResources program;
    ASSERT_TRUE(program.Loaded());
    HeadlessRun run(m_windows, m_app, 2500);
    run.SetInput(std::move(input));
    run.Install();
    DropDuringRun dropper([this] { Drop("Gift", Fixture("adult", "3", 7)); }, m_traceLines, 20);
    m_app.mCallbacks.Append(&dropper);
    m_app.mCallbacks.Append(&run);
    m_app.Run();
    m_app.mCallbacks.Clear();
    EXPECT_EQ(run.FramesSeen(), 2500);
    EXPECT_GT(dropper.mSeenAt, 0) << "the pet was never listed during the run";
    EXPECT_EQ(dropper.RefreshesToTakeIn("UpdateAdoptedPets: took in Biscuit2 from Gift.pet"), 1);
    EXPECT_GE(IndexOf("Biscuit2"), 0);
}

// Another copy of the program on the same folder saved a pet that is out here: the pet stays out on the record read
// anew, this copy's record of it is never written over that file, and each record is deleted once at the end.
TEST_F(FolderRefresh, APetOutWhoseFileAnotherCopySavedStaysOutOnTheRecordReadAnew)
{
    Put("Biscuit", Fixture("adult"));
    StartAndRunClock();
    ASSERT_EQ(Count(), 1);
    auto* pet = new PetOut;
    g_Oberon.AddVrel(*pet);
    pet->SetLoadInfo(Info(0));
    pet->SetKoviInfo(&Record(0));
    XTSmartPtr<VrelSprite> watch(pet);
    const KoviInfo* before = &Record(0);

    Read theirs = ReadBytes(Fixture("adult"));
    theirs.record->biorhythms[KoviInfoPOD::kAge].SetVal(77);
    const std::string theirBytes = WriteBytes(theirs.info, *theirs.record);
    Drop("Biscuit", theirBytes);
    AwaitRefresh();
    ASSERT_EQ(Count(), 1);
    EXPECT_NE(&Record(0), before) << "the record read anew replaces the old one";
    EXPECT_FALSE(pet->GetShouldIBeDeleted()) << "the pet that was out stays out";
    EXPECT_EQ(pet->GetKoviInfo(), &Record(0));
    EXPECT_EQ(pet->GetKoviInfo()->GetAge(), 77);
    g_Oberon.FixShouldIBeDeleted();
    EXPECT_NE(watch.get(), nullptr);
}

// What the program writes itself (a birth, a conversion, a save during a frame) is not a change by another
// program, even when the watcher was not held around the write.
TEST_F(FolderRefresh, TheProgramsOwnWritesRaiseNoNoticeAndReloadNothing)
{
    Put("Biscuit", Fixture("adult"));
    StartAndRunClock();
    ASSERT_EQ(Count(), 1);
    const KoviInfo* before = &Record(0);
    Record(0).biorhythms[KoviInfoPOD::kAge].SetVal(55);
    ASSERT_TRUE(KoviInfo::SaveAnAdoptedPet(Info(0), Record(0), false));
    AwaitRefresh();
    EXPECT_EQ(&Record(0), before) << "nothing is read again";
    EXPECT_EQ(BoxesTitled("Change in Adopted Kovi Folder"), 0);
    EXPECT_EQ(ReadFile(PetPath("Biscuit")).record->GetAge(), 55);
}

} // namespace
