/*
 * Checks that code modules and data packs load through LoadedModule, and that a refusal gives null
 * with a status and no pending error. The fixture puts prebuilt test modules into a private mods
 * folder, and m_folders names that folder as the place modules may come from. A successful load
 * returns a handle that answers for strings, resources and symbols until it is given to Free.
 */
#include "Engine/files/LoadedModule.h"

#include "Engine/core/XApex.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace fs = std::filesystem;

namespace platform {
// Failures name the status instead of printing its bytes.
inline void PrintTo(ModuleStatus status, std::ostream* out) { *out << ModuleStatusText(status); }
} // namespace platform
using platform::ModuleFolders;
using platform::ModuleStatus;

namespace {

class LoadedModules : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(m_temp / "mods");
        // The mode is set outright so that the outcome does not depend on the process's file mask.
        fs::permissions(m_temp / "mods", fs::perms(0755));
        m_folders = ModuleFolders({m_temp / "mods"});
    }

    // Copies a prebuilt module into the mods folder, under another name if one is given, and
    // returns the path to load. The mode is set after the copy, since copy_file carries over the
    // mode of the source.
    fs::path Install(const char* built, const char* as = nullptr)
    {
        fs::path to = m_temp / "mods" / (as ? as : built);
        fs::copy_file(fs::path(KOVI_TEST_MODULES) / built, to, fs::copy_options::overwrite_existing);
        fs::permissions(to, fs::perms(0755));
        return to;
    }

    static int32_t Int32At(ResourcePack::Bytes bytes, size_t at)
    {
        int32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    }

    testfiles::TempFolder m_temp;
    ModuleFolders m_folders;
};

} // namespace

TEST_F(LoadedModules, CodeModuleAnswersFromItsEmbeddedPack)
{
    ModuleStatus status = ModuleStatus::kNotFound;
    HINSTANCE module = LoadedModule::LoadCode(m_folders, Install("TestBall.toy"), platform::kModuleInterfaceVersion,
                                              &status);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(status, ModuleStatus::kLoaded);
    EXPECT_TRUE(module->IsCode());
    EXPECT_NE(module->Symbol(platform::kModuleVersionExport), nullptr);

    // The stock description: the base name matches the file, the item table is 4 + 72 n bytes.
    EXPECT_EQ(module->Pack().FindString(1000), "Test Ball");
    EXPECT_EQ(module->Pack().FindString(1001), module->Path().stem().string());
    EXPECT_EQ(module->Pack().FindString(1002), "testball");
    EXPECT_EQ(module->Pack().FindString(1004), "Test Ball, the bouncy one");
    char tag[5];
    // Five bytes hold four characters, so testball comes out as test, and LoadString still returns
    // true for a cut text.
    EXPECT_TRUE(module->LoadString(1002, tag, sizeof tag));
    EXPECT_STREQ(tag, "test");

    auto table = module->FindResource(1003, "rcdata");
    ASSERT_TRUE(table);
    // Two entries make 4 + 72 * 2 = 148 bytes. Within an entry the name is at 32, and two 4-byte
    // numbers are at 64 and 68; the second entry starts at 76, so its number 2102 is at 140.
    ASSERT_EQ(table->size(), 4u + 72u * 2u);
    EXPECT_EQ(Int32At(*table, 0), 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(table->data() + 4 + 32), "Test Ball");
    EXPECT_EQ(Int32At(*table, 4 + 64), 2101);
    EXPECT_EQ(Int32At(*table, 4 + 68), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(table->data() + 4 + 72 + 32), "Spare Ball");
    EXPECT_EQ(Int32At(*table, 4 + 72 + 64), 2102);

    auto about = module->FindResource("ABOUT", "Txt");
    ASSERT_TRUE(about);
    EXPECT_EQ(std::string(about->begin(), about->end()), "A short note kept as a named resource.\n");
    LoadedModule::Free(module);
    // Free accepts null, so a caller need not test a handle first.
    LoadedModule::Free(nullptr);
}

TEST_F(LoadedModules, DataModuleIsAPackFile)
{
    // Data is never run, so a pack file is not held to the ownership rules of code.
    fs::path path = Install("TestBall.pak", "Kovi 5 Rez.dll");
    fs::permissions(path, fs::perms(0666));
    HINSTANCE module = LoadedModule::LoadData(m_folders, path);
    ASSERT_NE(module, nullptr);
    EXPECT_FALSE(module->IsCode());
    EXPECT_EQ(module->Symbol(platform::kModuleVersionExport), nullptr);
    EXPECT_EQ(module->Pack().FindString(1001), "TestBall");
    EXPECT_TRUE(module->FindResource(1003, kResourceTypeRcData));
    LoadedModule::Free(module);
}

TEST_F(LoadedModules, RefusedModulesGiveNullAndAReason)
{
    testfiles::WriteFile(m_temp / "mods" / "Damaged.pak", "KOVIPACK but nothing after");
    // This file is both damaged and outside the mods folder; the expected status is the one for
    // its place, so that check must come before the contents are judged.
    testfiles::WriteFile(m_temp / "Outside.pak", "KOVIPACK");
    struct Case {
        const char* what;
        bool code;
        fs::path path;
        ModuleStatus expected;
    };
    const std::vector<Case> cases = {
        {"no version export", true, Install("NoVersion.toy"), ModuleStatus::kMissingVersion},
        {"wrong version", true, Install("WrongVersion.toy"), ModuleStatus::kWrongVersion},
        {"damaged embedded pack", true, Install("BadPack.toy"), ModuleStatus::kBadPack},
        {"code module missing", true, m_temp / "mods" / "None.toy", ModuleStatus::kNotFound},
        {"damaged pack file", false, m_temp / "mods" / "Damaged.pak", ModuleStatus::kBadPack},
        {"pack file missing", false, m_temp / "mods" / "None.pak", ModuleStatus::kNotFound},
        {"pack file outside", false, m_temp / "Outside.pak", ModuleStatus::kOutsideModuleFolders},
    };
    for (const Case& c : cases) {
        // Starts at kLoaded, so a refusal that forgot to set the status would show.
        ModuleStatus status = ModuleStatus::kLoaded;
        HINSTANCE module = c.code ? LoadedModule::LoadCode(m_folders, c.path, platform::kModuleInterfaceVersion, &status)
                                  : LoadedModule::LoadData(m_folders, c.path, &status);
        EXPECT_EQ(module, nullptr) << c.what;
        EXPECT_EQ(status, c.expected) << c.what;
        // A refusal is handled here, so no error is left pending.
        EXPECT_EQ(XApex::theirError, kErrNone) << c.what;
    }
}

TEST_F(LoadedModules, DamagedItemTableStillLoads)
{
    // The size of the item table is the stock-description reader's to check, not the loader's.
    HINSTANCE module = LoadedModule::LoadCode(m_folders, Install("BadTable.toy"));
    ASSERT_NE(module, nullptr);
    auto table = module->FindResource(1003, kResourceTypeRcData);
    ASSERT_TRUE(table);
    // A whole table leaves no remainder, as in (148 - 4) % 72 = 0; a remainder here proves that
    // the damage is really in the module.
    EXPECT_NE((table->size() - 4) % 72, 0u);
    LoadedModule::Free(module);
}
