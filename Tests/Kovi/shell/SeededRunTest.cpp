// One seed, one world: two headless runs with the same seed over two copies of one user folder come out the same,
// whatever times the copies' files carry.
#include "Support/TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const kPets[] = {"Ash", "Birch", "Cedar"};

// The behaviour trace of a seeded run over `user`.
std::string SeededRun(const TempFolder& temp, const std::string& name)
{
    const fs::path work = temp.Path() / name;
    fs::create_directories(work / "run");
    fs::permissions(work / "run", fs::perms::owner_all, fs::perm_options::replace);
    const fs::path trace = work / "trace.txt";
    const int status = testfiles::RunProgram(
        {KOVI_PROGRAM, "--headless", "--seed", "3", "--frames", "120", "--trace-behaviour", trace.string()},
        {"KOVI_USER=" + (work / "user").string(), "XDG_CONFIG_HOME=" + (work / "config").string(),
         "XDG_RUNTIME_DIR=" + (work / "run").string(), "KOVI_ROOT=" + fs::path(KOVI_BUILD_ROOT).string()});
    EXPECT_EQ(status, 0) << name;
    return ReadWholeFile(trace);
}

TEST(SeededRun, TwoCopiesOfOneUserFolderGiveTheSameRunWhateverTheirFileTimes)
{
    TempFolder temp;
    // Three pets made alike: one pet in three files, so the files' identities clash.
    const fs::path made = temp.Path() / "made";
    fs::create_directories(made);
    for (const char* pet : kPets)
        ASSERT_EQ(testfiles::RunProgram({KOVI_CONTENT_TOOL, "pet", "make", "adult", (made / pet).string() + ".pet"}),
                  0);
    // Each copy has another file written last.
    const auto now = fs::file_time_type::clock::now();
    for (int copy = 0; copy < 3; ++copy) {
        const fs::path adopted = temp.Path() / ("copy" + std::to_string(copy)) / "user" / "Adopted Kovi";
        fs::create_directories(adopted);
        for (int i = 0; i < 3; ++i) {
            const fs::path file = adopted / (std::string(kPets[i]) + ".pet");
            fs::copy_file(made / (std::string(kPets[i]) + ".pet"), file);
            fs::last_write_time(file, now + std::chrono::hours(i == copy ? 2 : 1));
        }
    }
    const std::string first = SeededRun(temp, "copy0");
    ASSERT_NE(first.find("StatePreExitPetDoor"), std::string::npos) << "a pet came out:\n" << first;
    for (int copy = 1; copy < 3; ++copy) {
        SCOPED_TRACE(copy);
        EXPECT_EQ(SeededRun(temp, "copy" + std::to_string(copy)), first);
    }
}

} // namespace
