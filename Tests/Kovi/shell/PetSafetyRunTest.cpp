// The adopted pets through several starts of the real program, headless, on files the content tool makes: a
// litter is born once and each young is a pet of its own after every restart, dates moved for the time away
// are moved once, a pet goes back to the file it came from, an exit writes each pet once, what interrupted saves
// left is cleared, and a save that fails says why and fails the run.
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/PetFile.h"
#include "Platform/Clock.h"
#include "Support/BehaviourTestRoom.h"
#include "Support/ProgramRun.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <chrono>
#include <cerrno>
#include <system_error>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// 2026-01-01 00:00 UTC: every run here starts at a second of our choosing.
constexpr int64_t kPetSafetyRunFirstStart = 1767225600;
constexpr int64_t kHour = 3600, kDay = 86400;
// The content tool makes its pets as saved at this second, the litter conceived two hours before.
constexpr int64_t kMadeAt = 1700000000;
constexpr int64_t kConceivedAt = kMadeAt - 7200;

using programrun::Finished;

class PetSafetyRunTest : public ::testing::Test {
protected:
    fs::path Adopted() const { return temp / "user" / "Adopted Kovi"; }

    void MakePet(const std::string& kind, const std::string& file, std::vector<std::string> extra = {})
    {
        fs::create_directories(Adopted());
        std::vector<std::string> args{KOVI_CONTENT_TOOL, "pet", "make", kind, (Adopted() / file).string()};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_EQ(testfiles::RunProgram(args), 0) << kind;
    }

    struct Started {
        pid_t pid = -1;
        fs::path output;
    };
    // Starts the program at `start` for `frames` frames; `runtime` names the folder of its single-instance lock
    // (two logins of one user have two).
    Started Start(int64_t start, long frames, const std::string& trace = "", const std::string& runtime = "run",
                  const std::vector<std::string>& options = {})
    {
        fs::create_directories(temp / "config");
        fs::create_directories(temp / runtime);
        fs::permissions(temp / runtime, fs::perms::owner_all, fs::perm_options::replace);
        std::vector<std::string> add{"XDG_CONFIG_HOME=" + (temp / "config").string(),
                                     "XDG_RUNTIME_DIR=" + (temp / runtime).string()};
        if (!trace.empty()) add.push_back("KOVI_TRACE=" + trace);
        Started started;
        started.output = temp / ("output-" + runtime + ".txt");
        std::vector<std::string> args{KOVI_PROGRAM, "--headless", "--user", (temp / "user").string(), "--root",
                                      KOVI_BUILD_ROOT, "--frames", std::to_string(frames), "--start-time",
                                      std::to_string(start)};
        args.insert(args.end(), options.begin(), options.end());
        started.pid = programrun::Spawn(args,
                                        programrun::Environment({"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "KOVI_TRACE"}, add),
                                        started.output);
        return started;
    }
    // Waits up to a minute for the running program's output to hold `part`.
    static bool OutputShows(const Started& started, const std::string& part)
    {
        for (int tries = 0; tries < 600; ++tries) {
            const std::vector<uint8_t> bytes = testfiles::ReadFile(started.output);
            if (std::string(bytes.begin(), bytes.end()).find(part) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    static Finished Wait(const Started& started)
    {
        Finished run;
        if (started.pid > 0) run.status = programrun::Wait(started.pid);
        const std::vector<uint8_t> bytes = testfiles::ReadFile(started.output);
        run.output.assign(bytes.begin(), bytes.end());
        return run;
    }
    // One start of the program at `start`, for `frames` frames; its standard output and error together.
    Finished Run(int64_t start, long frames, const std::string& trace = "") { return Wait(Start(start, frames, trace)); }

    // A pet file as the program reads it at `now` (the reader moves dates for the time since its last save).
    struct Read {
        PetFileStatus status = PetFileStatus::Corrupt;
        LoadInfo info;
        std::unique_ptr<KoviInfo> record = std::make_unique<KoviInfo>();
    };
    static Read ReadPet(const fs::path& file, int64_t now)
    {
        platform::VirtualClock clock(0, now);
        platform::ClockSource* previous = platform::SetClockSource(&clock);
        Read read;
        const std::vector<uint8_t> bytes = testfiles::ReadFile(file);
        read.status = ReadPetBytes(std::string(bytes.begin(), bytes.end()), read.info, *read.record);
        platform::SetClockSource(previous);
        return read;
    }

    std::set<std::string> Files() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(Adopted())) names.insert(entry.path().filename().string());
        return names;
    }

    testfiles::TempFolder temp;
};

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(PetSafetyRunTest, ALitterIsBornOnceAndEachYoungIsItsOwnPetAfterEveryRestart)
{
    MakePet("pregnant", "Marmalade.pet", {"--seed", "2"});
    // Five short starts within a day of the first: the litter is not due yet.
    for (int run = 0; run < 5; ++run) {
        const Finished r = Run(kPetSafetyRunFirstStart + run * kHour, 1);
        ASSERT_EQ(r.status, 0) << r.output;
    }
    const Read waiting = ReadPet(Adopted() / "Marmalade.pet", kPetSafetyRunFirstStart + 5 * kHour);
    ASSERT_EQ(waiting.status, PetFileStatus::Ok);
    ASSERT_TRUE(waiting.record->GetIsPregnant()) << "two days from conception have not passed";
    EXPECT_EQ(waiting.record->offspring[0], nullptr);
    const XGUID litterGuid = waiting.record->litterAncestry->guid;

    // Two days after the first start the litter is due, and is born during the run.
    const int64_t birthRun = kPetSafetyRunFirstStart + 2 * kDay;
    const Finished birth = Run(birthRun, 600);
    ASSERT_EQ(birth.status, 0) << birth.output;
    const Read mother = ReadPet(Adopted() / "Marmalade.pet", birthRun + kHour);
    ASSERT_EQ(mother.status, PetFileStatus::Ok);
    EXPECT_FALSE(mother.record->GetIsPregnant()) << "the litter is born";
    std::set<std::string> guids{std::string(reinterpret_cast<const char*>(mother.info.guid.bytes), 16),
                                std::string(reinterpret_cast<const char*>(litterGuid.bytes), 16)};
    std::set<int32_t> numbers{mother.record->petNumber};
    std::set<std::string> names;
    int young = 0;
    for (const auto& y : mother.record->offspring) {
        if (!y) continue;
        ++young;
        ASSERT_TRUE(y->ancestry);
        EXPECT_TRUE(guids.insert(std::string(reinterpret_cast<const char*>(y->ancestry->guid.bytes), 16)).second)
            << "each young has an identity of its own";
        EXPECT_TRUE(numbers.insert(y->petNumber).second) << "and a pet number of its own";
        EXPECT_GE(y->petNumber, 100000);
        EXPECT_LE(y->petNumber, 999999);
        ASSERT_TRUE(y->ownerName);
        EXPECT_STRNE(y->ownerName->GetText(), "") << "a young born here is the user's";
        ASSERT_TRUE(y->ancestry->name);
        names.insert(y->ancestry->name);
    }
    EXPECT_EQ(young, 3) << "the litter the pet carried";
    EXPECT_EQ(names.size(), 3u);
    // The young live in their mother's file: no pet file of their own while they are young.
    const std::set<std::string> afterBirth = Files();
    for (const std::string& file : afterBirth)
        EXPECT_TRUE(file.starts_with("Marmalade.pet")) << file;

    // Restarts: the same litter, no second birth, no new files.
    for (int run = 1; run <= 2; ++run) {
        const int64_t start = birthRun + run * kDay;
        const Finished r = Run(start, 40);
        ASSERT_EQ(r.status, 0) << r.output;
        const Read again = ReadPet(Adopted() / "Marmalade.pet", start + kHour);
        ASSERT_EQ(again.status, PetFileStatus::Ok);
        EXPECT_FALSE(again.record->GetIsPregnant());
        std::set<std::string> still;
        for (const auto& y : again.record->offspring)
            if (y && y->ancestry && y->ancestry->name) still.insert(y->ancestry->name);
        EXPECT_EQ(still, names);
        EXPECT_EQ(Files(), afterBirth);
    }
}

// Daily starts of a user with four pets, a mother past her date and a mother with young among them, whose last
// scene was the Family Room: every start opens the Family Room (never the adoption centre, which is for a user
// with no pet; nor the nursery a birth took the world to) and brings an adopted pet out, so the litter is born.
TEST_F(PetSafetyRunTest, EveryDailyStartOfAUserWithPetsOpensTheirSceneAndBringsAPetOut)
{
    MakePet("adult", "Biscuit.pet", {"--seed", "10"});
    MakePet("adult", "Saffron.pet", {"--seed", "11", "--cat"});
    // The most neglected pet comes out first: the mother, so that her litter falls due on stage.
    MakePet("pregnant", "Marmalade.pet", {"--seed", "2", "--drive", "neglect=39"});
    MakePet("young", "Hazel.pet", {"--seed", "12"});
    ASSERT_TRUE(behaviourroom::LeaveTheRoomReady(temp / "config" / "kovi5" / "settings", "Family Room"));
    for (int day = 0; day < 4; ++day) {
        SCOPED_TRACE("day " + std::to_string(day + 1));
        const fs::path trace = temp / ("trace-" + std::to_string(day) + ".txt");
        const Finished r = Wait(Start(kPetSafetyRunFirstStart + day * kDay, 60, "8", "run", {"--trace-behaviour",
                                                                                            trace.string()}));
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("Start scene: \"Family Room\""), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Adoption Center"), std::string::npos) << r.output;
        // Mice are traced by that word; every other line is a pet's.
        std::ifstream lines(trace);
        bool petOut = false;
        for (std::string line; !petOut && std::getline(lines, line);)
            petOut = line.find(" mouse ") == std::string::npos;
        EXPECT_TRUE(petOut) << "an adopted pet came out";
    }
    const int64_t after = kPetSafetyRunFirstStart + 4 * kDay;
    const Read mother = ReadPet(Adopted() / "Marmalade.pet", after);
    ASSERT_EQ(mother.status, PetFileStatus::Ok);
    EXPECT_FALSE(mother.record->GetIsPregnant()) << "the litter was born";
    EXPECT_NE(mother.record->offspring[0], nullptr);
    const Read other = ReadPet(Adopted() / "Hazel.pet", after);
    ASSERT_EQ(other.status, PetFileStatus::Ok);
    EXPECT_NE(other.record->offspring[0], nullptr) << "her young are still hers";
}

TEST_F(PetSafetyRunTest, DatesMovedForTheTimeAwayAreMovedOnceOverEightStarts)
{
    MakePet("pregnant", "Marmalade.pet", {"--seed", "4"});
    // Time away counts as one day at most: the first start moves the dates by all the days away but one.
    const int64_t away = (kPetSafetyRunFirstStart - kMadeAt) / kDay;
    const int64_t moved = (away - 1) * kDay;
    const Read made = ReadPet(Adopted() / "Marmalade.pet", kMadeAt);
    ASSERT_EQ(made.status, PetFileStatus::Ok);
    ASSERT_EQ(made.record->conceptionTime, kConceivedAt);
    // The vet dates of each series the file holds (a run may add entries after them).
    const auto vetDates = [](const KoviInfo& record) {
        std::vector<std::vector<int32_t>> dates;
        for (const VeterinaryInfo* series : record.vetHistory->series) {
            dates.emplace_back();
            for (const XTimestamp& t : series->timestamps) dates.back().push_back(int32_t(t.GetTime()));
        }
        return dates;
    };
    const std::vector<std::vector<int32_t>> vetTimes = vetDates(*made.record);
    ASSERT_FALSE(vetTimes.empty());

    // Eight starts two hours apart: the litter stays due later than every one of them.
    for (int run = 0; run < 8; ++run) {
        SCOPED_TRACE("start " + std::to_string(run + 1));
        const int64_t start = kPetSafetyRunFirstStart + run * 2 * kHour;
        const Finished r = Run(start, 1);
        ASSERT_EQ(r.status, 0) << r.output;
        const Read read = ReadPet(Adopted() / "Marmalade.pet", start + kHour);
        ASSERT_EQ(read.status, PetFileStatus::Ok);
        EXPECT_TRUE(read.record->GetIsPregnant());
        EXPECT_EQ(read.record->conceptionTime, kConceivedAt + moved);
        EXPECT_EQ(read.record->times[KoviInfoPOD::kLastSaved], int32_t(start)) << "the save says when it was made";
        const std::vector<std::vector<int32_t>> nowVet = vetDates(*read.record);
        ASSERT_GE(nowVet.size(), vetTimes.size());
        for (size_t s = 0; s < vetTimes.size(); ++s) {
            ASSERT_GE(nowVet[s].size(), vetTimes[s].size());
            for (size_t i = 0; i < vetTimes[s].size(); ++i) EXPECT_EQ(nowVet[s][i], vetTimes[s][i] + moved);
        }
    }
}

TEST_F(PetSafetyRunTest, APetIsSavedToTheFileItWasReadFrom)
{
    const std::string longName(70, 'n');
    const std::string files[] = {"Biscuit..pet", " Biscuit.pet", longName + ".pet"};
    for (size_t i = 0; i < std::size(files); ++i)
        MakePet("adult", files[i], {"--seed", std::to_string(10 + i)});
    std::set<std::string> expected(std::begin(files), std::end(files));
    for (int run = 0; run < 2; ++run) {
        const Finished r = Run(kPetSafetyRunFirstStart + run * kDay, 2);
        ASSERT_EQ(r.status, 0) << r.output;
        if (run == 0)
            for (const std::string& f : files) expected.insert(f + ".bak");
        EXPECT_EQ(Files(), expected) << "no second file for any pet";
    }
    for (const std::string& f : files) {
        const Read read = ReadPet(Adopted() / f, kPetSafetyRunFirstStart + kDay + kHour);
        EXPECT_EQ(read.status, PetFileStatus::Ok) << f;
        EXPECT_EQ(read.record->times[KoviInfoPOD::kLastSaved], int32_t(kPetSafetyRunFirstStart + kDay)) << f << " written again";
    }
}

TEST_F(PetSafetyRunTest, AnExitWritesEachPetOnceAndTheBackupIsTheFileFromBefore)
{
    MakePet("adult", "Biscuit.pet", {"--seed", "5"});
    MakePet("adult", "Saffron.pet", {"--seed", "6", "--cat"});
    ASSERT_EQ(Run(kPetSafetyRunFirstStart, 30).status, 0);
    const std::vector<uint8_t> before = testfiles::ReadFile(Adopted() / "Biscuit.pet");
    const std::vector<uint8_t> catBefore = testfiles::ReadFile(Adopted() / "Saffron.pet");
    // Both pets are out in this run; file tracing shows every pet file written.
    const Finished r = Run(kPetSafetyRunFirstStart + kDay, 60, "16");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(Count(r.output, "Biscuit.pet"), 1u) << r.output;
    EXPECT_EQ(Count(r.output, "Saffron.pet"), 1u) << r.output;
    EXPECT_TRUE(testfiles::ReadFile(Adopted() / "Biscuit.pet.bak") == before);
    EXPECT_TRUE(testfiles::ReadFile(Adopted() / "Saffron.pet.bak") == catBefore);
}

// The young grow up on the first start of a day that makes them twelve: each is written whole (where it waits for its
// own name) before their mother is written without them, so a run ended in between leaves no young in neither file.
TEST_F(PetSafetyRunTest, GrownYoungAreWrittenWholeBeforeTheirMotherIsWrittenWithoutThem)
{
    MakePet("young", "Pepper.pet", {"--seed", "9"});
    bool grew = false;
    for (int day = 0; day < 4 && !grew; ++day) {
        SCOPED_TRACE("day " + std::to_string(day));
        const Finished r = Run(kPetSafetyRunFirstStart + day * kDay, 30, "16");
        ASSERT_EQ(r.status, 0) << r.output;
        const size_t mother = r.output.find("Pepper.pet");
        for (const char* young : {"Pip.pet", "Dot.pet"}) {
            const size_t own = r.output.find(young);
            if (own == std::string::npos) continue;
            grew = true;
            EXPECT_LT(own, mother) << r.output;
        }
    }
    ASSERT_TRUE(grew) << "the young grow up within four days";
    std::set<std::string> pets;
    for (const std::string& f : Files())
        if (f.ends_with(".pet")) pets.insert(f);
    EXPECT_EQ(pets, (std::set<std::string>{"Pepper.pet", "Pip.pet", "Dot.pet"}));
    EXPECT_FALSE(fs::exists(Adopted() / ".growing")) << "nothing is left waiting";
    const Read mother = ReadPet(Adopted() / "Pepper.pet", kPetSafetyRunFirstStart + 4 * kDay);
    ASSERT_EQ(mother.status, PetFileStatus::Ok);
    EXPECT_EQ(mother.record->offspring[0], nullptr);
    for (const char* young : {"Pip.pet", "Dot.pet"}) {
        const Read own = ReadPet(Adopted() / young, kPetSafetyRunFirstStart + 4 * kDay);
        ASSERT_EQ(own.status, PetFileStatus::Ok) << young;
        EXPECT_FALSE(own.record->GetIsDependent()) << young;
    }
}

TEST_F(PetSafetyRunTest, TemporariesOfInterruptedSavesAreRemovedAtTheNextStart)
{
    MakePet("adult", "Biscuit.pet", {"--seed", "7"});
    const fs::path settings = temp / "config" / "kovi5";
    fs::create_directories(settings);
    const fs::path left[] = {Adopted() / ".Biscuit.pet.1a2b3c.tmp", Adopted() / ".Pepper.pet.ff00.tmp",
                             settings / ".settings.Ab12Cd"};
    // Not ours: a user's hidden files that only look alike.
    const fs::path kept[] = {Adopted() / ".Biscuit.pet.notes.tmp", Adopted() / "Biscuit.pet.tmp",
                             settings / ".settings.old"};
    for (const fs::path& p : left) testfiles::WriteFile(p, "cut short");
    for (const fs::path& p : kept) testfiles::WriteFile(p, "mine");
    // A kill between a backup's second name and its rename leaves the pet's old version under a temporary's name
    // (here as such names were before they were short): it becomes the backup.
    const fs::path halfBackups[] = {Adopted() / ".Biscuit.pet.bak.3c4d.tmp"};
    for (const fs::path& p : halfBackups) fs::copy_file(Adopted() / "Biscuit.pet", p);
    const Finished r = Run(kPetSafetyRunFirstStart, 2);
    ASSERT_EQ(r.status, 0) << r.output;
    for (const fs::path& p : left) EXPECT_FALSE(fs::exists(p)) << p;
    for (const fs::path& p : kept) EXPECT_TRUE(fs::exists(p)) << p;
    for (const fs::path& p : halfBackups) EXPECT_FALSE(fs::exists(p)) << p;
    EXPECT_TRUE(fs::exists(Adopted() / "Biscuit.pet.bak"));
}

// Makes a folder refuse new files, as a read-only folder does for a user (root is stopped only by the immutable
// flag). Answers the system's message for a file made there, empty when the folder could not be made so.
std::string RefuseNewFiles(const fs::path& folder, bool on)
{
    if (geteuid() != 0) {
        fs::permissions(folder, on ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_all,
                        fs::perm_options::replace);
    } else if (testfiles::RunProgram({"/usr/bin/chattr", on ? "+i" : "-i", folder.string()}) != 0) {
        return "";
    }
    if (!on) return "";
    const fs::path probe = folder / "probe";
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
        close(fd);
        unlink(probe.c_str());
        return "";
    }
    return std::generic_category().message(errno);
}

TEST_F(PetSafetyRunTest, ASaveLostAtExitFailsTheRunAndSaysWhyAndWhere)
{
    MakePet("adult", "Biscuit.pet", {"--seed", "8"});
    const std::vector<uint8_t> before = testfiles::ReadFile(Adopted() / "Biscuit.pet");
    const std::string cause = RefuseNewFiles(Adopted(), true);
    if (cause.empty()) GTEST_SKIP() << "this folder cannot be made to refuse files here";
    const Finished r = Run(kPetSafetyRunFirstStart, 2);
    RefuseNewFiles(Adopted(), false);
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(cause), std::string::npos) << cause << " in " << r.output;
    EXPECT_NE(r.output.find((Adopted() / "Biscuit.pet").string()), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("more space"), std::string::npos) << r.output;
    EXPECT_TRUE(testfiles::ReadFile(Adopted() / "Biscuit.pet") == before) << "the file stays as it was";
}

// Two copies of the program on one user folder (two logins): the one that is still running reads the pets the
// other saved at its exit, and both end well, each record deleted once.
// A logout or a `kill` ends the program the way closing its window does: the pets out are saved and the run
// ends well, where the signal's default would drop everything they did since the start.
TEST_F(PetSafetyRunTest, TheEndOfTheSessionSavesThePetsAsAnExitDoes)
{
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        fs::remove_all(Adopted());
        MakePet("adult", "Biscuit.pet", {"--seed", "5"});
        const Started run = Start(kPetSafetyRunFirstStart, 1000000, "24");
        if (!OutputShows(run, "DoUp")) {
            kill(run.pid, SIGKILL);
            Wait(run);
            FAIL() << "the program did not come up";
        }
        ASSERT_EQ(kill(run.pid, signal), 0);
        const Finished done = Wait(run);
        EXPECT_EQ(done.status, 0) << done.output;
        EXPECT_EQ(Count(done.output, "Writing Pet to Disk file"), 1u) << "the pet was written once: " << done.output;
        EXPECT_TRUE(fs::exists(Adopted() / "Biscuit.pet.bak")) << "the file from before was kept as the backup";
        EXPECT_EQ(ReadPet(Adopted() / "Biscuit.pet", kPetSafetyRunFirstStart + kHour).status, PetFileStatus::Ok);
    }
}

TEST_F(PetSafetyRunTest, TwoCopiesOnOneFolderBothEndWellAndEveryPetStillLoads)
{
    MakePet("adult", "Biscuit.pet", {"--seed", "11"});
    MakePet("adult", "Saffron.pet", {"--seed", "12", "--cat"});
    const Started first = Start(kPetSafetyRunFirstStart, 4000, "8", "first");
    // The first copy is held still once its window is up, however fast it runs on this machine: the second copy
    // starts, brings the same pets out and saves them while the first is in the middle of its run.
    ASSERT_TRUE(OutputShows(first, "DoUp")) << "the first copy came up";
    ASSERT_EQ(kill(first.pid, SIGSTOP), 0);
    const Finished second = Wait(Start(kPetSafetyRunFirstStart + kHour, 20, "", "second"));
    ASSERT_EQ(kill(first.pid, SIGCONT), 0);
    const Finished firstDone = Wait(first);
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(firstDone.status, 0) << firstDone.output;
    EXPECT_NE(firstDone.output.find("changed, reloaded"), std::string::npos)
        << "the first copy read the pets the second saved: " << firstDone.output;
    for (const char* f : {"Biscuit.pet", "Saffron.pet"})
        EXPECT_EQ(ReadPet(Adopted() / f, kPetSafetyRunFirstStart + kDay).status, PetFileStatus::Ok) << f;
    EXPECT_EQ(Files(), (std::set<std::string>{"Biscuit.pet", "Biscuit.pet.bak", "Saffron.pet", "Saffron.pet.bak"}));
}

} // namespace
