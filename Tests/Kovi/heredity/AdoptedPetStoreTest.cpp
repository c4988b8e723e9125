#include "Kovi/shell/ShellFixture.h"
#include "PetFixtures.h"

#include "Engine/core/XStrings.h"
#include "Engine/files/FindFiles.h"
#include "Engine/ui/XMessageBox.h"
#include "Kovi/dialogs/PetFiles.h"
#include "Kovi/dialogs/Wintrfce.h"
#include "Kovi/heredity/AdoptedPetFiles.h"
#include "Kovi/heredity/Import.h"
#include "Kovi/shell/ShellRequest.h"
#include "Kovi/shell/WarnErr.h"
#include "Platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pet_test;

namespace {

namespace fs = std::filesystem;

constexpr int64_t kAdoptedPetStoreDay = 86400;

class AdoptedPetStore : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_windows.Clock().Set(0, kMadeAt);
        Get_ShlGlobals()->mStartupComplete = true;
    }
    void TearDown() override
    {
        KoviInfo::DeallocateKoviInfoArray();
        GetKoviApp().mInFrame = false;
        ShellTest::TearDown();
    }

    fs::path Folder() const { return m_temp / "user" / "Adopted Kovi"; }
    fs::path PetPath(const std::string& name) const { return Folder() / (name + ".pet"); }

    void Put(const std::string& name, const std::string& bytes)
    {
        testfiles::WriteFile(PetPath(name), bytes);
    }

    // The fixture with a change to its record, written as a pet file.
    void PutChanged(const std::string& name, const std::string& kind, const std::function<void(KoviInfo&)>& change)
    {
        Read r = ReadBytes(Fixture(kind));
        ASSERT_EQ(r.status, PetFileStatus::Ok);
        change(*r.record);
        Put(name, WriteBytes(r.info, *r.record));
    }

    static int Count() { return KoviInfo::s_AdoptedPetLoadInfo.GetCount(); }
    static LoadInfo& Info(int i) { return KoviInfo::s_AdoptedPetLoadInfo[i]; }
    static KoviInfo& Record(int i) { return *KoviInfo::s_AdoptedPetKoviInfo[i]; }

    // The first pet's young grew up: she lets them go, as the pet does. Answers who they are.
    static std::vector<XGUID> GrowUpYoungOfFirst()
    {
        std::vector<XGUID> young;
        for (auto& link : Record(0).offspring)
            if (link) {
                young.push_back(link->ancestry->guid);
                link->isDependent = 0;
                link.release();
            }
        return young;
    }

    // How many pets of the list carry `guid`.
    static int Listed(const XGUID& guid)
    {
        int listed = 0;
        for (int i = 0; i < Count(); ++i) listed += Info(i).guid == guid;
        return listed;
    }

    // Runs `work` in a forked copy of the test, which ends with what it answers; answers the copy's wait status
    // (-1 when no copy ran).
    static int InAnotherCopy(const std::function<int()>& work)
    {
        const pid_t child = fork();
        if (child == -1) return -1;
        if (child == 0) _exit(work());
        int status = -1;
        return waitpid(child, &status, 0) == child ? status : -1;
    }

    // In such a copy: it is killed (status 3) at the `step`th step of a file's replacement.
    static void KillAtReplaceStep(int step)
    {
        s_killAt = step;
        s_steps = 0;
        platform::SetReplaceStepHook([](platform::ReplaceStep, const fs::path&) {
            if (++s_steps == s_killAt) _exit(3);
        });
    }
    static inline int s_killAt = 0, s_steps = 0;

    // Marks what waits in .growing as written by an earlier run, before this one started.
    void LeftByAnEarlierRun() const
    {
        std::error_code ec;
        for (fs::directory_iterator it(Folder() / ".growing", ec), end; !ec && it != end; it.increment(ec))
            fs::last_write_time(it->path(), fs::file_time_type::clock::now() - std::chrono::hours(24), ec);
    }

    Read ReadFile(const fs::path& path)
    {
        const std::vector<uint8_t> bytes = testfiles::ReadFile(path);
        return ReadBytes(std::string(bytes.begin(), bytes.end()));
    }
};

TEST_F(AdoptedPetStore, CopiesOfOneFileAllLoadWithIdentitiesOfTheirOwn)
{
    for (int copies : {2, 3}) {
        SCOPED_TRACE(copies);
        fs::remove_all(Folder());
        KoviInfo::DeallocateKoviInfoArray();
        const Read original = ReadBytes(Fixture("adult"));
        for (int i = 0; i < copies; ++i) Put("Rex" + std::to_string(i + 1), Fixture("adult"));
        KoviInfo::LoadAdoptedPets();
        ASSERT_EQ(Count(), copies);
        std::set<int16_t> ids;
        std::set<std::string> guids;
        int keptIdentity = 0;
        for (int i = 0; i < copies; ++i) {
            ids.insert(Info(i).id);
            EXPECT_NE(Info(i).id, -1);
            guids.insert(std::string(reinterpret_cast<const char*>(Info(i).guid.bytes), 16));
            EXPECT_EQ(Record(i).ancestry->guid, Info(i).guid);
            keptIdentity += Info(i).guid == original.info.guid;
            // What the store holds is what the file now says.
            const Read onDisk = ReadFile(PetPath(Info(i).name));
            ASSERT_EQ(onDisk.status, PetFileStatus::Ok);
            EXPECT_EQ(onDisk.info.guid, Info(i).guid);
            EXPECT_EQ(onDisk.info.id, Info(i).id);
        }
        EXPECT_EQ(ids.size(), size_t(copies));
        EXPECT_EQ(guids.size(), size_t(copies));
        EXPECT_EQ(keptIdentity, 1);
    }
}

TEST_F(AdoptedPetStore, RenamingTheFileRenamesThePet)
{
    Put("Max", Fixture("adult"));
    KoviInfo::LoadAdoptedPets();
    ASSERT_EQ(Count(), 1);
    EXPECT_STREQ(Info(0).name, "Max");
    EXPECT_STREQ(Record(0).ancestry->name, "Max");
    EXPECT_STREQ(Info(0).DName, "\\Resource\\Ruvo\\Dapple.dog") << "the path made from the breed, not the stored one";
}

TEST_F(AdoptedPetStore, TheFirstLaunchOfADayAgesEveryPet)
{
    const int ages[][3] = {{12, 15, 12}, {13, 19, 13}, {98, 100, 98}, {100, 100, 100}};
    for (bool newDay : {true, false}) {
        fs::remove_all(Folder());
        KoviInfo::DeallocateKoviInfoArray();
        Get_ShlGlobals()->mFirstLaunchToday = newDay;
        for (const auto& a : ages)
            PutChanged("Age" + std::to_string(a[0]), "adult",
                       [&](KoviInfo& r) { r.biorhythms[KoviInfoPOD::kAge].SetVal(a[0]); });
        KoviInfo::LoadAdoptedPets();
        ASSERT_EQ(Count(), 4);
        for (int i = 0; i < Count(); ++i) {
            const int was = std::atoi(Info(i).name + 3);
            for (const auto& a : ages) {
                if (a[0] == was) {
                    EXPECT_EQ(Record(i).GetAge(), newDay ? a[1] : a[2]) << was;
                }
            }
            EXPECT_EQ(Record(i).agedToday, newDay ? 1 : 0);
        }
    }
}

TEST_F(AdoptedPetStore, ADayWithoutFoodRaisesNeglectButTheUnstoredPlayLimitKeepsPlayFromIt)
{
    PutChanged("Hungry", "adult", [](KoviInfo& r) {
        r.biorhythms[KoviInfoPOD::kNeglect].SetVal(10);
        r.times[KoviInfoPOD::kLastFedTime] = int32_t(kMadeAt - 3 * kAdoptedPetStoreDay);
        r.times[KoviInfoPOD::kFeedAbsenceNoted] = int32_t(kMadeAt - 2 * kAdoptedPetStoreDay);
        r.times[KoviInfoPOD::kLastPlayedTime] = int32_t(kMadeAt - 3 * kAdoptedPetStoreDay);
        r.times[KoviInfoPOD::kPlayAbsenceNoted] = int32_t(kMadeAt - 2 * kAdoptedPetStoreDay);
    });
    KoviInfo::LoadAdoptedPets();
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(Record(0).biorhythms[KoviInfoPOD::kNeglect].GetVal(), 20) << "one feed step, no play step";
    EXPECT_EQ(Record(0).times[KoviInfoPOD::kLastFedTime], int32_t(kMadeAt - 2 * kAdoptedPetStoreDay));
    EXPECT_EQ(Record(0).times[KoviInfoPOD::kLastPlayedTime], int32_t(kMadeAt - 2 * kAdoptedPetStoreDay));
}

TEST_F(AdoptedPetStore, YoungAreListedOfTheirOwnButSavedOnlyInsideTheirParent)
{
    Put("Pepper", Fixture("young"));
    KoviInfo::LoadAdoptedPets();
    ASSERT_EQ(Count(), 3);
    EXPECT_FALSE(Record(0).GetIsDependent());
    EXPECT_STREQ(Info(1).name, "Pip");
    EXPECT_STREQ(Info(2).name, "Dot");
    for (int i = 1; i < 3; ++i) {
        EXPECT_TRUE(Record(i).GetIsDependent());
        EXPECT_EQ(&Record(i), Record(0).offspring[i - 1].get());
        EXPECT_EQ(Info(i).guid, Record(i).ancestry->guid);
        EXPECT_NE(Info(i).id, -1);
        EXPECT_NE(Info(i).id, Info(0).id);
    }
    KoviInfo::SaveAdoptedPets();
    FindFiles found;
    found.Find("\\Adopted Kovi", "*.pet", 0);
    EXPECT_EQ(found.m_FoundCount, 1) << "the young are inside Pepper.pet; the old version is Pepper.pet.bak";
    EXPECT_TRUE(fs::exists(Folder() / "Pepper.pet.bak"));
    const Read again = ReadFile(PetPath("Pepper"));
    ASSERT_EQ(again.status, PetFileStatus::Ok);
    EXPECT_NE(again.record->offspring[1], nullptr);
}

// Earlier versions wrote a young that grew up to a file of its own, then its mother without it; a run that ended
// between the two writes left it in both files. Whichever file the folder lists first, it is one pet, its own file's.
TEST_F(AdoptedPetStore, AGrownYoungStillInsideItsMothersFileIsTheOnePetOfItsOwnFile)
{
    for (const char* ownFile : {"Pip", "Acorn"}) {
        SCOPED_TRACE(ownFile);
        fs::remove_all(Folder());
        Put("Pepper", Fixture("young"));
        Read grown = ReadBytes(Fixture("young"));
        ASSERT_EQ(grown.status, PetFileStatus::Ok);
        KoviInfo& pip = *grown.record->offspring[0];
        ASSERT_TRUE(pip.ancestry);
        pip.isDependent = 0;
        LoadInfo info = grown.info;
        info.guid = pip.ancestry->guid;
        SafeStringCopy(info.name, ownFile, sizeof info.name);
        Put(ownFile, WriteBytes(info, pip));

        KoviInfo::LoadAdoptedPets();
        ASSERT_EQ(Count(), 3) << "Pepper, Pip of its own file, and Dot still with her";
        int pepper = -1, own = -1, dot = -1;
        for (int i = 0; i < Count(); ++i) {
            if (std::string(Info(i).name) == "Pepper") pepper = i;
            if (std::string(Info(i).name) == ownFile) own = i;
            if (std::string(Info(i).name) == "Dot") dot = i;
        }
        ASSERT_GE(pepper, 0);
        ASSERT_GE(own, 0);
        ASSERT_GE(dot, 0);
        EXPECT_EQ(Info(own).guid, info.guid) << "the grown young keeps its identity";
        EXPECT_FALSE(Record(own).GetIsDependent());
        EXPECT_TRUE(Record(dot).GetIsDependent());
        EXPECT_EQ(Record(pepper).offspring[0].get(), &Record(dot));
        EXPECT_EQ(Record(pepper).offspring[1], nullptr);

        KoviInfo::SaveAdoptedPets();
        const Read mother = ReadFile(PetPath("Pepper"));
        ASSERT_EQ(mother.status, PetFileStatus::Ok);
        ASSERT_NE(mother.record->offspring[0], nullptr);
        EXPECT_EQ(mother.record->offspring[1], nullptr) << "Pepper's file keeps only Dot";
        KoviInfo::DeallocateKoviInfoArray();
    }
}

// How many pet files in `folder` hold the pet: as themselves, or as a young inside.
int AdoptedPetStoreHolders(const fs::path& folder, const XGUID& guid)
{
    int n = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".pet") continue;
        const std::vector<uint8_t> bytes = testfiles::ReadFile(it->path());
        Read r = ReadBytes(std::string(bytes.begin(), bytes.end()));
        if (r.status != PetFileStatus::Ok) continue;
        n += r.info.guid == guid;
        for (const auto& y : r.record->offspring) n += y && y->ancestry && y->ancestry->guid == guid;
    }
    return n;
}

// Growing up is one step: a run killed at any point of its save leaves each young in one pet file of the folder
// (or waiting whole beside it), never in two and never in none, and the next start lists each young once.
TEST_F(AdoptedPetStore, AGrowingUpKilledAtAnyPointOfItsSaveLeavesEachYoungInOneFile)
{
    const Read litter = ReadBytes(Fixture("young"));
    ASSERT_EQ(litter.status, PetFileStatus::Ok);
    std::vector<XGUID> young;
    for (const auto& y : litter.record->offspring)
        if (y && y->ancestry) young.push_back(y->ancestry->guid);
    ASSERT_EQ(young.size(), 2u);
    const auto holders = AdoptedPetStoreHolders;
    bool finished = false;
    for (int killAt = 1; !finished && killAt < 40; ++killAt) {
        SCOPED_TRACE("killed at step " + std::to_string(killAt));
        fs::remove_all(Folder());
        KoviInfo::DeallocateKoviInfoArray();
        Put("Pepper", Fixture("young"));
        KoviInfo::LoadAdoptedPets();
        ASSERT_EQ(Count(), 3);
        GrowUpYoungOfFirst();
        const int status = InAnotherCopy([killAt] {
            KillAtReplaceStep(killAt);
            return AdoptedPetFiles::SaveGrownYoung(0, {1, 2}) ? 0 : 1;
        });
        ASSERT_NE(status, -1);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 1) << "the save failed";
        finished = WEXITSTATUS(status) == 0;
        for (const XGUID& guid : young) {
            EXPECT_LE(holders(Folder(), guid), 1);
            EXPECT_GE(holders(Folder(), guid) + holders(Folder() / ".growing", guid), 1) << "kept whole somewhere";
        }
        KoviInfo::DeallocateKoviInfoArray();
        LeftByAnEarlierRun();
        KoviInfo::LoadAdoptedPets();
        EXPECT_EQ(Count(), 3);
        for (const XGUID& guid : young) {
            EXPECT_EQ(holders(Folder(), guid), 1);
            EXPECT_EQ(holders(Folder() / ".growing", guid), 0);
            EXPECT_EQ(Listed(guid), 1);
        }
    }
    EXPECT_TRUE(finished) << "the save ran to its end";
    EXPECT_TRUE(fs::exists(PetPath("Pip")));
    EXPECT_TRUE(fs::exists(PetPath("Dot")));
}

// A growing up whose mother cannot be written leaves her file holding the young, and the young waiting whole beside
// it; when later saves have written her without them and each young to its own file, the next start keeps each of
// them in that one file.
TEST_F(AdoptedPetStore, YoungLeftWaitingByAFailedSaveEndInOneFileEach)
{
    Put("Pepper", Fixture("young"));
    KoviInfo::LoadAdoptedPets();
    ASSERT_EQ(Count(), 3);
    const std::vector<XGUID> young = GrowUpYoungOfFirst();
    ASSERT_EQ(young.size(), 2u);
    // The old version cannot become the backup: her save fails after the young are written.
    fs::create_directories(Folder() / "Pepper.pet.bak" / "in the way");
    GetKoviApp().mInFrame = true;
    EXPECT_FALSE(AdoptedPetFiles::SaveGrownYoung(0, {1, 2}));
    GetKoviApp().mInFrame = false;
    GetKoviApp().mCommandList.Clear();
    for (const XGUID& guid : young) {
        EXPECT_EQ(AdoptedPetStoreHolders(Folder(), guid), 1) << "her file alone holds it";
        EXPECT_EQ(AdoptedPetStoreHolders(Folder() / ".growing", guid), 1);
    }

    fs::remove_all(Folder() / "Pepper.pet.bak");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(KoviInfo::SaveAnAdoptedPet(Info(i), Record(i), true));
    KoviInfo::DeallocateKoviInfoArray();
    LeftByAnEarlierRun();
    KoviInfo::LoadAdoptedPets();
    EXPECT_EQ(Count(), 3);
    for (const XGUID& guid : young) {
        EXPECT_EQ(AdoptedPetStoreHolders(Folder(), guid), 1);
        EXPECT_EQ(Listed(guid), 1);
    }
    EXPECT_FALSE(fs::exists(Folder() / ".growing"));
}

// Two copies on one folder: a start while the other copy's growing up is between its steps (the young written
// whole to wait, their mother's file still holding them) leaves them waiting for that copy to give them their names.
TEST_F(AdoptedPetStore, AStartLeavesTheYoungOfAnotherCopysGrowingUpWhereTheyWait)
{
    Put("Pepper", Fixture("young"));
    KoviInfo::LoadAdoptedPets();
    ASSERT_EQ(Count(), 3);
    const std::vector<XGUID> young = GrowUpYoungOfFirst();
    ASSERT_EQ(young.size(), 2u);
    const int status = InAnotherCopy([] {
        // Held still as the mother's save begins.
        platform::SetReplaceStepHook([](platform::ReplaceStep, const fs::path& target) {
            if (target.filename() == "Pepper.pet") _exit(3);
        });
        return AdoptedPetFiles::SaveGrownYoung(0, {1, 2}) ? 0 : 1;
    });
    ASSERT_NE(status, -1);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
    KoviInfo::DeallocateKoviInfoArray();
    KoviInfo::LoadAdoptedPets();
    for (const XGUID& guid : young) {
        EXPECT_EQ(AdoptedPetStoreHolders(Folder() / ".growing", guid), 1) << "still waiting";
        EXPECT_EQ(AdoptedPetStoreHolders(Folder(), guid), 1) << "in its mother's file";
    }
}

// The names in `folder`, sorted.
std::set<std::string> AdoptedPetStoreNames(const fs::path& folder)
{
    std::set<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.insert(it->path().filename().string());
    return names;
}

// Imports and moves out of the folder cut short by a kill leave files that no later save takes up: the next start
// removes them, but never what another running copy is writing now, nor the user's own files that look alike.
TEST_F(AdoptedPetStore, AStartRemovesWhatKilledImportsAndMovesLeftButNotAnotherCopysWorkInProgress)
{
    const fs::path found = m_temp / "found" / "Rex.pet";
    testfiles::WriteFile(found, Fixture("adult", "2")); // as a third edition wrote it
    const fs::path returned = m_temp / "user" / "Returned Kovi", runAway = m_temp / "user" / "RunAway Kovi";
    // Each left by a copy killed at the given step of a file's replacement: an import as its new file is written
    // (1) and before that file takes the pet's name (2); a copy into the returned and run-away pets' folders as
    // it is written.
    const auto killedIn = [&](const std::function<int()>& work, int step) {
        const int status = InAnotherCopy([&] {
            KillAtReplaceStep(step);
            return work();
        });
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << step;
    };
    const auto import = [&] { return ImportKoviFrom(eImportKovi3, found, false); };
    const auto copyInto = [&](const fs::path& folder) {
        return [&found, folder] {
            const std::vector<uint8_t> bytes = testfiles::ReadFile(found);
            fs::create_directories(folder);
            return platform::ReplaceFileContents(folder / "Rex.pet", bytes.data(), bytes.size()) ? 1 : 0;
        };
    };
    const auto leftBy = [&](const std::function<void()>& kills) {
        const std::set<std::string> before[] = {AdoptedPetStoreNames(Folder()), AdoptedPetStoreNames(returned),
                                                AdoptedPetStoreNames(runAway)};
        kills();
        std::vector<fs::path> left;
        const fs::path folders[] = {Folder(), returned, runAway};
        for (int f = 0; f < 3; ++f)
            for (const std::string& name : AdoptedPetStoreNames(folders[f]))
                if (!before[f].count(name)) left.push_back(folders[f] / name);
        return left;
    };
    const auto allKills = [&] {
        killedIn(import, 1);
        killedIn(import, 2);
        killedIn(copyInto(returned), 1);
        killedIn(copyInto(runAway), 1);
    };
    const std::vector<fs::path> stale = leftBy(allKills);
    ASSERT_EQ(stale.size(), 4u);
    const fs::path users[] = {Folder() / "~import-notes.tmp", Folder() / "~import-1.txt", returned / "Rex.pet",
                              returned / ".Rex.pet.notes.tmp", runAway / "Rex.tmp"};
    for (const fs::path& p : users) testfiles::WriteFile(p, "mine");
    // All of it from runs before this one.
    for (const fs::path& p : stale) fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(24));
    for (const fs::path& p : users) fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(24));
    // Another copy, running now, at the same points.
    const std::vector<fs::path> live = leftBy(allKills);
    ASSERT_EQ(live.size(), 4u);

    KoviInfo::LoadAdoptedPets();
    EXPECT_EQ(Count(), 0) << "no import was finished";
    for (const fs::path& p : stale) EXPECT_FALSE(fs::exists(p)) << p;
    for (const fs::path& p : live) EXPECT_TRUE(fs::exists(p)) << p;
    for (const fs::path& p : users) EXPECT_TRUE(fs::exists(p)) << p;
}

// A grown young whose name another pet has takes a numbered file, and the user gives it a name of its own: a run
// killed at any point of the rename leaves it in one file, under the old name or the new.
TEST_F(AdoptedPetStore, ARenameKilledAtAnyPointLeavesThePetInOneFile)
{
    bool finished = false;
    for (int killAt = 1; !finished && killAt < 20; ++killAt) {
        SCOPED_TRACE("killed at step " + std::to_string(killAt));
        fs::remove_all(Folder());
        KoviInfo::DeallocateKoviInfoArray();
        Put("Pepper", Fixture("young"));
        Put("Pip", Fixture("adult"));
        KoviInfo::LoadAdoptedPets();
        ASSERT_EQ(Count(), 4);
        ASSERT_STREQ(Info(1).name, "Pip");
        ASSERT_TRUE(Record(1).GetIsDependent());
        GrowUpYoungOfFirst();
        ASSERT_TRUE(AdoptedPetFiles::SaveGrownYoung(0, {1, 2}));
        ASSERT_STREQ(AdoptedPetFiles::FileOf(&Record(1)), "Pip2.pet");
        const XGUID guid = Info(1).guid;
        const int status = InAnotherCopy([killAt] {
            KillAtReplaceStep(killAt);
            return RenamePetAndFile(1, "Bean") == ERename::kRenamed ? 0 : 1;
        });
        ASSERT_NE(status, -1);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 1) << "the rename failed";
        finished = WEXITSTATUS(status) == 0;
        EXPECT_EQ(AdoptedPetStoreHolders(Folder(), guid), 1);
        EXPECT_NE(fs::exists(PetPath("Pip2")), fs::exists(PetPath("Bean")));
    }
    EXPECT_TRUE(finished) << "the rename ran to its end";
    KoviInfo::DeallocateKoviInfoArray();
    KoviInfo::LoadAdoptedPets();
    ASSERT_EQ(Count(), 4);
    const Read bean = ReadFile(PetPath("Bean"));
    ASSERT_EQ(bean.status, PetFileStatus::Ok);
    ASSERT_TRUE(bean.record->ancestry);
    EXPECT_STREQ(bean.record->ancestry->name, "Bean");
}

TEST_F(AdoptedPetStore, PetsAreFoundBySessionIDAndShowTheirBreedOnlyWhenOfOne)
{
    Put("Pepper", Fixture("young"));
    KoviInfo::LoadAdoptedPets();
    ASSERT_EQ(Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(KoviInfo::SessionIDtoIndex(Info(i).id), i);
    EXPECT_EQ(KoviInfo::SessionIDtoIndex(-5), 3) << "none: the list's length";
    EXPECT_STREQ(KoviInfo::GetBreedText(0), Info(0).displayName);
    Record(0).ancestry->pureBreed = 0;
    EXPECT_STREQ(KoviInfo::GetBreedText(0), "Mixed Breed");
}

TEST_F(AdoptedPetStore, APetThatRanAwayIsNoLongerHereAndOneNotInTheListCountsAsHere)
{
    Put("Pepper", Fixture("young"));
    KoviInfo::LoadAdoptedPets();
    ASSERT_GE(Count(), 2);
    EXPECT_TRUE(ThisPetIsStillHere(-5)) << "not adopted: treated as present";
    Record(0).header[KoviInfoPOD::kRunawayThreshold] = 80;
    Record(0).biorhythms[KoviInfoPOD::kNeglect].SetVal(10);
    EXPECT_TRUE(ThisPetIsStillHere(Info(0).id));
    Record(0).biorhythms[KoviInfoPOD::kNeglect].SetVal(90);
    for (auto& young : Record(0).offspring) young.reset();
    Record(0).readoptCount = 0;
    EXPECT_FALSE(ThisPetIsStillHere(Info(0).id)) << "neglected past its threshold, it has run away";
}

TEST_F(AdoptedPetStore, AMissingFolderGivesEmptyListsAndSavingMakesIt)
{
    KoviInfo::LoadAdoptedPets();
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(KoviInfo::s_AdoptedPetKoviInfo.GetCount(), 0);
    KoviInfo::SaveAdoptedPets();
    EXPECT_TRUE(fs::is_directory(Folder()));
}

TEST_F(AdoptedPetStore, APetOfTheOtherSpeciesStaysInItsFileUnlisted)
{
    Get_ShlGlobals()->mRunMode = CShlGlobals::kRunModeRuvo;
    Put("Marmalade", Fixture("pregnant")); // a cat
    Put("Biscuit", Fixture("adult"));
    KoviInfo::LoadAdoptedPets();
    ASSERT_EQ(Count(), 1);
    EXPECT_STREQ(Info(0).name, "Biscuit");
    EXPECT_TRUE(m_script.Shown().empty()) << "no message";
    EXPECT_TRUE(fs::exists(PetPath("Marmalade")));
}

TEST_F(AdoptedPetStore, ACorruptFileIsReportedAndTheRestOfTheFolderLoads)
{
    std::string bad = Fixture("adult");
    bad[2000] = char(bad[2000] ^ 0x55);
    Put("Broken", bad);
    Put("Biscuit", Fixture("adult"));
    KoviInfo::LoadAdoptedPets();
    ASSERT_EQ(Count(), 1);
    ASSERT_EQ(m_script.Shown().size(), 1u);
    EXPECT_NE(m_script.Shown()[0].text.find("Data Corruption"), std::string::npos);
    EXPECT_NE(m_script.Shown()[0].text.find("Broken.pet"), std::string::npos);
    const std::vector<uint8_t> kept = testfiles::ReadFile(PetPath("Broken"));
    EXPECT_TRUE(bad == std::string(kept.begin(), kept.end())) << "the user's file is left as it was";
}

// A damaged file whose backup reads: the user is asked, never passed over silently; only a yes restores the
// backup, and the damaged file is kept beside it.
TEST_F(AdoptedPetStore, ADamagedFileWithABackupThatReadsOffersTheBackup)
{
    const std::string good = Fixture("adult");
    std::string bad = good;
    bad[2000] = char(bad[2000] ^ 0x55);
    for (const bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "restore" : "leave");
        fs::remove_all(Folder());
        KoviInfo::DeallocateKoviInfoArray();
        Put("Biscuit", bad);
        testfiles::WriteFile(Folder() / "Biscuit.pet.bak", good);
        const size_t shown = m_script.Shown().size();
        m_script.Answer(restore ? kIdYes : kIdNo);
        KoviInfo::LoadAdoptedPets();
        ASSERT_GT(m_script.Shown().size(), shown);
        const XDialogRecord& offer = m_script.Shown()[shown];
        EXPECT_NE(offer.text.find("backup"), std::string::npos) << offer.text;
        EXPECT_NE(offer.text.find(PetPath("Biscuit").string()), std::string::npos) << offer.text;
        const std::vector<uint8_t> now = testfiles::ReadFile(PetPath("Biscuit"));
        EXPECT_EQ(Count(), restore ? 1 : 0);
        EXPECT_EQ(std::string(now.begin(), now.end()), restore ? good : bad);
        const std::vector<uint8_t> backup = testfiles::ReadFile(Folder() / "Biscuit.pet.bak");
        EXPECT_EQ(std::string(backup.begin(), backup.end()), good);
        EXPECT_EQ(fs::exists(Folder() / "Biscuit.pet.damaged"), restore);
        if (restore) {
            const std::vector<uint8_t> damaged = testfiles::ReadFile(Folder() / "Biscuit.pet.damaged");
            EXPECT_EQ(std::string(damaged.begin(), damaged.end()), bad) << "the damaged file is kept";
        }
    }
}

TEST_F(AdoptedPetStore, AFailedSaveInAFrameAsksNothingThenAndIsSavedAfterIt)
{
    const Read r = ReadBytes(Fixture("adult"));
    fs::create_directories(PetPath("Biscuit")); // a folder where the file should go: every save fails
    GetKoviApp().mInFrame = true;
    EXPECT_FALSE(KoviInfo::SaveAnAdoptedPet(r.info, *r.record, false));
    EXPECT_FALSE(KoviInfo::SaveAnAdoptedPet(r.info, *r.record, false));
    EXPECT_TRUE(m_script.Shown().empty());
    EXPECT_EQ(KoviInfo::PendingSaves(), 1u) << "asked once, kept once";
    bool requested = false;
    for (int i = 0; i < GetKoviApp().mCommandList.GetCount(); ++i)
        requested = requested || GetKoviApp().mCommandList[i].kind == eShlReqSavePets;
    EXPECT_TRUE(requested);

    // After the frame: still failing, the user is asked, and Retry tries again once the way is clear.
    GetKoviApp().mInFrame = false;
    m_script.Answer({kIdRetry});
    bool cleared = false;
    m_script.SetObserver([&](const XDialogRecord&) {
        if (!cleared) fs::remove_all(PetPath("Biscuit"));
        cleared = true;
    });
    GetKoviApp().HandleShlRequests();
    ASSERT_EQ(m_script.Shown().size(), 1u);
    EXPECT_NE(m_script.Shown()[0].text.find("Can't save Biscuit"), std::string::npos);
    EXPECT_EQ(KoviInfo::PendingSaves(), 0u);
    EXPECT_EQ(ReadFile(PetPath("Biscuit")).status, PetFileStatus::Ok);
}

TEST_F(AdoptedPetStore, AFailedSaveSaysTheSystemsReasonWithTheRealPath)
{
    const Read r = ReadBytes(Fixture("adult"));
    fs::create_directories(PetPath("Biscuit")); // a folder where the file should go: the save fails for anyone
    m_script.Answer({kIdCancel});
    EXPECT_FALSE(KoviInfo::SaveAnAdoptedPet(r.info, *r.record, false));
    ASSERT_EQ(m_script.Shown().size(), 1u);
    const std::string& text = m_script.Shown()[0].text;
    EXPECT_NE(text.find("Can't save Biscuit to disk."), std::string::npos) << text;
    EXPECT_NE(text.find(PetPath("Biscuit").string() + ": "), std::string::npos) << text;
    EXPECT_EQ(text.find("more space on your hard disk"), std::string::npos) << text;
    EXPECT_EQ(text.find('\\'), std::string::npos) << text;
}

TEST_F(AdoptedPetStore, ASaveKeepsThePreviousFileAsABackupTheScanNeverLists)
{
    Put("Biscuit", Fixture("adult"));
    KoviInfo::LoadAdoptedPets();
    ASSERT_EQ(Count(), 1);
    Record(0).biorhythms[KoviInfoPOD::kAge].SetVal(55);
    ASSERT_TRUE(KoviInfo::SaveAnAdoptedPet(Info(0), Record(0), false));
    EXPECT_EQ(ReadFile(PetPath("Biscuit")).record->GetAge(), 55);
    EXPECT_TRUE(ReadFile(Folder() / "Biscuit.pet.bak").status == PetFileStatus::Ok);
    FindFiles found;
    found.Find("\\Adopted Kovi", "*.pet", 0);
    EXPECT_EQ(found.m_FoundCount, 1);
}

TEST_F(AdoptedPetStore, ASaveKilledPartWayLeavesTheOldFileWholeAndLoadable)
{
    const std::string& old = Fixture("adult");
    Put("Biscuit", old);
    const Read r = ReadBytes(Fixture("young"));
    for (rlim_t limit : {rlim_t(0), rlim_t(1), rlim_t(816), rlim_t(5000), rlim_t(30000), rlim_t(44000)}) {
        SCOPED_TRACE(limit);
        const int status = InAnotherCopy([&] {
            // The file system stops the writer at `limit` bytes, as a crash or a full disc would.
            signal(SIGXFSZ, SIG_DFL);
            rlimit cap{limit, limit};
            setrlimit(RLIMIT_FSIZE, &cap);
            KoviInfo::SaveAPet("\\Adopted Kovi\\Biscuit.pet", r.info, *r.record);
            return 0;
        });
        ASSERT_NE(status, -1);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "killed while writing";
        const std::vector<uint8_t> now = testfiles::ReadFile(PetPath("Biscuit"));
        EXPECT_TRUE(old == std::string(now.begin(), now.end()));
        LoadInfo info;
        KoviInfo record;
        EXPECT_TRUE(KoviInfo::LoadAnAdoptedPet("\\Adopted Kovi\\Biscuit.pet", info, record, nullptr, false));
    }
    FindFiles found;
    found.Find("\\Adopted Kovi", "*.pet", 0);
    EXPECT_EQ(found.m_FoundCount, 1) << "half-written files are never taken for pets";
}

TEST_F(AdoptedPetStore, MovingABadFileNeverOverwritesAndWarnsOnlyAfterAMove)
{
    testfiles::WriteFile(m_temp / "user" / "Kovi Missing Breedz" / "Biscuit.pet", "someone else's");
    Put("Biscuit", Fixture("adult", "1235")); // its breed is not installed here
    LoadInfo info;
    KoviInfo record;
    EXPECT_FALSE(KoviInfo::LoadAnAdoptedPet("\\Adopted Kovi\\Biscuit.pet", info, record, nullptr, false));
    EXPECT_FALSE(fs::exists(PetPath("Biscuit")));
    const fs::path missing = m_temp / "user" / "Kovi Missing Breedz";
    EXPECT_EQ(testfiles::ReadFile(missing / "Biscuit.pet").size(), std::string("someone else's").size());
    EXPECT_EQ(testfiles::ReadFile(missing / "Biscuit2.pet").size(), Fixture("adult", "1235").size());
    ASSERT_EQ(m_script.Shown().size(), 1u);
    EXPECT_NE(m_script.Shown()[0].text.find("Kovi Missing Breedz"), std::string::npos);

    // Nothing to move: no warning.
    EXPECT_FALSE(KoviInfo::MoveBadKoviFile("\\Adopted Kovi\\Nobody.pet", "\\Kovi Missing Breedz"));
    EXPECT_EQ(m_script.Shown().size(), 1u);
}

} // namespace

namespace {

TEST_F(AdoptedPetStore, StartUpListsThePetsAndShutdownWritesThemBack)
{
    Put("Biscuit", Fixture("adult"));
    Put("Marmalade", Fixture("pregnant"));
    StartAndRunClock();
    ASSERT_EQ(Count(), 2);
    const fs::file_time_type before = fs::last_write_time(PetPath("Biscuit"));
    m_app.Cleanup();
    EXPECT_EQ(Count(), 0) << "the records go with the program";
    EXPECT_TRUE(fs::exists(Folder() / "Biscuit.pet.bak")) << "written again at shutdown";
    EXPECT_GE(fs::last_write_time(PetPath("Biscuit")), before);
    EXPECT_EQ(ReadFile(PetPath("Marmalade")).record->litterCount, 3);
}

} // namespace
