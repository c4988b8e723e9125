/*
 * Runs the settings code on a store in a temporary folder and checks where a large value lands on
 * disk and what PrintSettings reports. CDataFile and the path resolver are shared by the whole
 * process, so the fixture points them at its own store and restores or clears them afterwards.
 * Each test chooses its roots with UseProgramRoots before it stores or prints anything.
 */
#include "Kovi/shell/ProgramSettings.h"

#include "Engine/files/CDataFile.h"
#include "Engine/files/XPlatGlobals.h"
#include "Platform/PathResolver.h"
#include "Platform/SettingsStore.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ProgramSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedContent = platform::ThePathResolver().ContentRoot();
        m_savedUser = platform::ThePathResolver().UserRoot();
        m_store = std::make_unique<platform::SettingsStore>(m_temp / "config" / "settings");
        CDataFile::SetStore(m_store.get());
    }
    void TearDown() override
    {
        DeleteGlobals();
        // CDataFile was given a bare pointer while the fixture owns the store, so it is cleared
        // here, before m_store is destroyed with the fixture.
        CDataFile::SetStore(nullptr);
        CDataFile::SetKeysFolder({});
        platform::ThePathResolver().SetRoots(m_savedContent, m_savedUser);
    }

    // What PrintSettings writes, and its answer.
    std::pair<std::string, bool> Print()
    {
        char* text = nullptr;
        size_t size = 0;
        FILE* out = open_memstream(&text, &size);
        bool found = PrintSettings(out, m_store->Path());
        // The text and size of a memory stream are only dependable after a flush or close, so the
        // close comes before the copy. The buffer is then ours to free.
        std::fclose(out);
        std::string printed(text, size);
        std::free(text);
        return {printed, found};
    }

    // Declared before m_store so that it is destroyed after it: the store's folder outlives the
    // store.
    testfiles::TempFolder m_temp;
    fs::path m_savedContent, m_savedUser;
    std::unique_ptr<platform::SettingsStore> m_store;
};

TEST_F(ProgramSettingsTest, LargeValuesGoToTheUsersKeysFolder)
{
    fs::path content = m_temp / "content", user = m_temp / "user";
    fs::create_directories(content / "Resource" / "Keys");
    // The user's folder is spelled in another case than the content's; the value must land in this
    // existing folder, not in a new "Resource/Keys" beside it.
    fs::create_directories(user / "resource" / "KEYS");
    UseProgramRoots(content, user);
    std::vector<uint8_t> big(3000, 7);
    ASSERT_TRUE(g_DataFile.SetInstData("Big Value", big.data(), big.size(), CDataFile::kTypeBinary));
    EXPECT_EQ(testfiles::ReadFile(user / "resource" / "KEYS" / "Big Value.lkv"), big);
    EXPECT_TRUE(fs::is_empty(content / "Resource" / "Keys"));
}

TEST_F(ProgramSettingsTest, PrintShowsWhereAndWhatWithoutWritingAnything)
{
    fs::path user = m_temp / "user";
    UseProgramRoots(KOVI_BUILD_ROOT, user);
    g_DataFile.SetInstCString("Last User Name Entered", "Ada");
    g_DataFile.SetInstTLInt("SSV Slide Delay", 9);
    // Taken after the two values above are stored, so the comparison below covers only what
    // printing does.
    std::vector<uint8_t> before = testfiles::ReadFile(m_store->Path());

    auto [printed, found] = Print();
    EXPECT_TRUE(found);
    // The name and the delay of 9 were set above; the last two settings were not, so they show
    // that values nobody stored are printed too. Each entry is searched for as a part of the
    // output, so the run mode line can stop in the middle.
    for (std::string line : {"settings file:  " + m_store->Path().string(),
                             std::string("settings key:   Software\\Quenmarsh\\Kovi 5\\4.00.00"),
                             "content folder: " + fs::path(KOVI_BUILD_ROOT).lexically_normal().string(),
                             "user folder:    " + user.string(), std::string("run mode:       2 (Kovi 5"),
                             std::string("  \"Last User Name Entered\" = \"Ada\""),
                             std::string("  \"SSV Slide Delay\" = 9"), std::string("  \"Warn About No Breed\" = true"),
                             std::string("  \"Family Tree Position\" = 100, 100, 600, 600")})
        EXPECT_NE(printed.find(line), std::string::npos) << line << "\n" << printed;
    EXPECT_EQ(testfiles::ReadFile(m_store->Path()), before);
    EXPECT_FALSE(fs::exists(user)) << "nothing is written for the user";
    EXPECT_EQ(Get_ShlGlobals(), nullptr);
}

TEST_F(ProgramSettingsTest, PrintSaysWhichEditionModuleIsMissing)
{
    // The "empty" folder is never created, so no edition module can be found under this content
    // root.
    UseProgramRoots(m_temp / "empty", m_temp / "user");
    auto [printed, found] = Print();
    EXPECT_FALSE(found);
    EXPECT_NE(printed.find("run mode:       none: error 6, File Not Found (\\Resource\\Kovi 5 Rez.dll)"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("\"SSV Mode\" = 0"), std::string::npos) << "the settings are shown all the same";
}

} // namespace
