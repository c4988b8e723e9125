#include "Platform/Module.h"

#include "Platform/ModuleManifest.h"
#include "Platform/Trace.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace platform {
// Failures name the status instead of printing its bytes.
inline void PrintTo(ModuleStatus status, std::ostream* out) { *out << ModuleStatusText(status); }
} // namespace platform
using platform::Module;
using platform::ModuleFolders;
using platform::ModuleStatus;

namespace {

// A module folder holding a copy of the good test module, and a folder beside it that is not a module folder.
class ModuleLoading : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(m_temp / "mods");
        fs::create_directory(m_temp / "elsewhere");
        fs::permissions(m_temp / "mods", fs::perms(0755));
        Install("TestBall.toy", m_temp / "mods" / "TestBall.toy");
        Install("TestBall.toy", m_temp / "elsewhere" / "TestBall.toy");
        m_folders = ModuleFolders({m_temp / "mods", m_temp / "missing folder"});
        platform::SetTraceSink([this](unsigned, const char* line) { m_trace += line + std::string("\n"); });
    }
    void TearDown() override { platform::SetTraceSink({}); }

    static void Install(const char* built, const fs::path& to)
    {
        fs::create_directories(to.parent_path());
        fs::copy_file(fs::path(KOVI_TEST_MODULES) / built, to, fs::copy_options::overwrite_existing);
        fs::permissions(to, fs::perms(0755));
    }
    fs::path Mods(const char* name) const { return m_temp / "mods" / name; }

    testfiles::TempFolder m_temp;
    ModuleFolders m_folders;
    std::string m_trace;
};

} // namespace

TEST_F(ModuleLoading, GoodModuleLoadsAndAnswersItsVersion)
{
    EXPECT_EQ(m_folders.Folders().size(), 1u);
    Module module;
    ASSERT_EQ(Module::Open(m_folders, Mods("TestBall.toy"), module), ModuleStatus::kLoaded) << m_trace;
    EXPECT_TRUE(module.IsOpen());
    EXPECT_EQ(module.Path(), fs::canonical(Mods("TestBall.toy")));
    EXPECT_EQ(module.RequireVersion(platform::kModuleInterfaceVersion), ModuleStatus::kLoaded);
    EXPECT_EQ(module.RequireVersion(platform::kModuleInterfaceVersion + 1), ModuleStatus::kWrongVersion);

    auto pack = reinterpret_cast<platform::ModulePackFunction>(module.Symbol(platform::kModulePackExport));
    ASSERT_NE(pack, nullptr);
    uint32_t size = 0;
    EXPECT_NE(pack(&size), nullptr);
    EXPECT_GT(size, 24u);
    EXPECT_EQ(module.Symbol("NoSuchExport"), nullptr);

    Module moved = std::move(module);
    EXPECT_FALSE(module.IsOpen());
    EXPECT_NE(moved.Symbol(platform::kModuleVersionExport), nullptr);
    moved.Close();
    EXPECT_EQ(moved.Symbol(platform::kModuleVersionExport), nullptr);
}

TEST_F(ModuleLoading, UnsafeOrMisplacedModulesAreRefused)
{
    struct Case {
        const char* what;
        std::function<fs::path()> setup;
        ModuleStatus expected;
    };
    const fs::path mods = m_temp / "mods";
    const std::vector<Case> cases = {
        {"outside the module folders", [&] { return m_temp / "elsewhere" / "TestBall.toy"; },
         ModuleStatus::kOutsideModuleFolders},
        {"named with ..", [&] { return mods / ".." / "mods" / "TestBall.toy"; }, ModuleStatus::kOutsideModuleFolders},
        {"link leading out of the folder",
         [&] {
             fs::create_symlink(m_temp / "elsewhere" / "TestBall.toy", mods / "Link.toy");
             return mods / "Link.toy";
         },
         ModuleStatus::kOutsideModuleFolders},
        {"the module folder itself", [&] { return mods; }, ModuleStatus::kOutsideModuleFolders},
        {"world-writable file",
         [&] {
             fs::permissions(mods / "TestBall.toy", fs::perms(0757));
             return mods / "TestBall.toy";
         },
         ModuleStatus::kUnsafeOwnership},
        {"group-writable file",
         [&] {
             fs::permissions(mods / "TestBall.toy", fs::perms(0775));
             return mods / "TestBall.toy";
         },
         ModuleStatus::kUnsafeOwnership},
        {"module folder writable by others",
         [&] {
             fs::permissions(mods, fs::perms(0777));
             return mods / "TestBall.toy";
         },
         ModuleStatus::kUnsafeOwnership},
        {"subfolder writable by others",
         [&] {
             Install("TestBall.toy", mods / "sub" / "TestBall.toy");
             fs::permissions(mods / "sub", fs::perms(0777));
             return mods / "sub" / "TestBall.toy";
         },
         ModuleStatus::kUnsafeOwnership},
        {"missing file", [&] { return mods / "Nothing.toy"; }, ModuleStatus::kNotFound},
        {"a folder",
         [&] {
             fs::create_directory(mods / "Folder.toy");
             return mods / "Folder.toy";
         },
         ModuleStatus::kNotAFile},
        {"not a module",
         [&] {
             testfiles::WriteFile(mods / "Text.toy", "just text");
             fs::permissions(mods / "Text.toy", fs::perms(0644));
             return mods / "Text.toy";
         },
         ModuleStatus::kLoadFailed},
    };
    for (const Case& c : cases) {
        SetUp();
        m_trace.clear();
        fs::path path = c.setup();
        Module module;
        EXPECT_EQ(Module::Open(m_folders, path, module), c.expected) << c.what;
        EXPECT_FALSE(module.IsOpen()) << c.what;
        EXPECT_NE(m_trace.find(path.filename().string()), std::string::npos) << c.what << ": " << m_trace;
        fs::permissions(mods, fs::perms(0755));
        fs::remove_all(mods);
        fs::create_directory(mods);
    }
}

TEST_F(ModuleLoading, ModuleOwnedBySomeoneElseIsRefused)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
    ASSERT_EQ(::chown(Mods("TestBall.toy").c_str(), 4242, 4242), 0);
    Module module;
    EXPECT_EQ(Module::Open(m_folders, Mods("TestBall.toy"), module), ModuleStatus::kUnsafeOwnership);
    ASSERT_EQ(::chown(Mods("TestBall.toy").c_str(), 0, 0), 0);
    ASSERT_EQ(::chown((m_temp / "mods").c_str(), 4242, 4242), 0);
    EXPECT_EQ(Module::Open(m_folders, Mods("TestBall.toy"), module), ModuleStatus::kUnsafeOwnership);
}

TEST_F(ModuleLoading, VersionExportMissingOrWrongIsRefused)
{
    Install("NoVersion.toy", Mods("NoVersion.toy"));
    Install("WrongVersion.toy", Mods("WrongVersion.toy"));
    Module module;
    ASSERT_EQ(Module::Open(m_folders, Mods("NoVersion.toy"), module), ModuleStatus::kLoaded);
    EXPECT_EQ(module.RequireVersion(platform::kModuleInterfaceVersion), ModuleStatus::kMissingVersion);
    EXPECT_NE(m_trace.find("NoVersion.toy"), std::string::npos);
    ASSERT_EQ(Module::Open(m_folders, Mods("WrongVersion.toy"), module), ModuleStatus::kLoaded);
    EXPECT_EQ(module.RequireVersion(platform::kModuleInterfaceVersion), ModuleStatus::kWrongVersion);
    EXPECT_NE(m_trace.find("WrongVersion.toy"), std::string::npos);
}

TEST(ModuleFolderList, NoFoldersRefuseEverything)
{
    testfiles::TempFolder temp;
    fs::copy_file(fs::path(KOVI_TEST_MODULES) / "TestBall.toy", temp / "TestBall.toy");
    Module module;
    EXPECT_EQ(Module::Open(ModuleFolders(), temp / "TestBall.toy", module), ModuleStatus::kOutsideModuleFolders);
    EXPECT_EQ(Module::Open(ModuleFolders({temp / "nope"}), temp / "TestBall.toy", module),
              ModuleStatus::kOutsideModuleFolders);
}

namespace {
uint32_t BuiltInVersion() { return 77; }
uint32_t OtherVersion() { return 78; }
const uint8_t kBuiltInPack[] = {'p', 'a', 'c', 'k'};
} // namespace

TEST_F(ModuleLoading, BuiltInModuleAnswersBeforeTheFoldersAndOnlyWhileRegistered)
{
    Module kept;
    {
        platform::StaticModuleRegistration registration(platform::StaticModule{
            "testball.TOY", {{"GetDLLVersion", reinterpret_cast<void*>(&BuiltInVersion)}}, kBuiltInPack});
        // Found by the file name, even where no file is.
        for (const fs::path& path : {Mods("TestBall.toy"), Mods("sub/TestBall.toy"), m_temp / "nowhere" / "testball.toy"}) {
            Module module;
            ASSERT_EQ(Module::Open(m_folders, path, module), ModuleStatus::kLoaded) << path;
            EXPECT_TRUE(module.IsBuiltIn());
            EXPECT_EQ(module.Path(), path);
            EXPECT_EQ(module.RequireVersion(77), ModuleStatus::kLoaded);
            EXPECT_EQ(module.Symbol("GetKoviResourcePack"), nullptr);
            EXPECT_EQ(module.Symbol(nullptr), nullptr);
            std::span<const uint8_t> pack;
            ASSERT_TRUE(module.Pack(&pack));
            EXPECT_EQ(pack.data(), kBuiltInPack);
            EXPECT_EQ(pack.size(), sizeof kBuiltInPack);
        }
        ASSERT_EQ(Module::Open(m_folders, Mods("TestBall.toy"), kept), ModuleStatus::kLoaded);

        // A second registration of the name replaces the first; the module already open keeps its own.
        platform::RegisterStaticModule(
            {"TestBall.toy", {{"GetDLLVersion", reinterpret_cast<void*>(&OtherVersion)}}, {}});
        Module replaced;
        ASSERT_EQ(Module::Open(m_folders, Mods("TestBall.toy"), replaced), ModuleStatus::kLoaded);
        EXPECT_EQ(replaced.RequireVersion(78), ModuleStatus::kLoaded);
        std::span<const uint8_t> none;
        EXPECT_FALSE(replaced.Pack(&none)) << "no pack and no pack export";
        EXPECT_EQ(kept.RequireVersion(77), ModuleStatus::kLoaded);
        Module other;
        EXPECT_EQ(Module::Open(m_folders, Mods("Other.toy"), other), ModuleStatus::kNotFound);
    }
    EXPECT_EQ(kept.RequireVersion(77), ModuleStatus::kLoaded);
    kept.Close();
    EXPECT_FALSE(kept.IsOpen());

    // Gone with its registration: the file in the folder is loaded again.
    Module module;
    ASSERT_EQ(Module::Open(m_folders, Mods("TestBall.toy"), module), ModuleStatus::kLoaded);
    EXPECT_FALSE(module.IsBuiltIn());
    std::span<const uint8_t> pack;
    EXPECT_TRUE(module.Pack(&pack));
    EXPECT_NE(pack.data(), kBuiltInPack);
    EXPECT_EQ(Module::Open(m_folders, m_temp / "nowhere" / "testball.toy", module), ModuleStatus::kNotFound);
}

// With a manifest in the module folder, a module it lists is opened only as the content build made it. The damaged
// copies would crash the system's loader if it ever saw them.
TEST_F(ModuleLoading, AManifestLetsOnlyTheListedBytesBeOpened)
{
    fs::copy_file(Mods("TestBall.toy"), Mods("Unlisted.toy"));
    Install("TestBall.toy", Mods("sub/Deep.toy"));
    auto list = [&](const std::vector<std::string>& names) {
        platform::ModuleManifest manifest;
        for (const std::string& name : names) {
            platform::ModuleManifest::Entry entry;
            ASSERT_TRUE(platform::FileSha256(Mods(name.c_str()), entry.sum, entry.size));
            manifest.Add(name, entry);
        }
        std::ofstream(Mods(platform::kModuleManifestName), std::ios::binary) << manifest.Format();
    };
    list({"TestBall.toy", "sub/Deep.toy"});
    const ModuleFolders folders({m_temp / "mods"});

    Module module;
    EXPECT_EQ(Module::Open(folders, Mods("TestBall.toy"), module), ModuleStatus::kLoaded) << m_trace;
    EXPECT_EQ(Module::Open(folders, Mods("sub/Deep.toy"), module), ModuleStatus::kLoaded) << m_trace;
    // A module the build did not make (an add-on dropped in) is not held to the list.
    EXPECT_EQ(Module::Open(folders, Mods("Unlisted.toy"), module), ModuleStatus::kLoaded) << m_trace;

    struct Damage {
        const char* what;
        std::function<void(std::string&)> change;
    };
    const Damage damages[] = {
        {"100 bytes flipped in the middle", [](std::string& b) {
             for (size_t i = b.size() / 2; i < b.size() / 2 + 100; ++i) b[i] = char(b[i] ^ 0x5A);
         }},
        {"one byte flipped in the header", [](std::string& b) { b[20] = char(b[20] ^ 1); }},
        {"cut short", [](std::string& b) { b.resize(b.size() / 3); }},
        {"a byte added", [](std::string& b) { b += '\0'; }},
    };
    // Nothing of the file may be mapped while it is changed.
    module.Close();
    const std::vector<uint8_t> goodBytes = testfiles::ReadFile(Mods("TestBall.toy"));
    const std::string good(goodBytes.begin(), goodBytes.end());
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        std::string bytes = good;
        d.change(bytes);
        testfiles::WriteFile(Mods("TestBall.toy"), bytes);
        m_trace.clear();
        EXPECT_EQ(Module::Open(folders, Mods("TestBall.toy"), module), ModuleStatus::kDamaged);
        EXPECT_FALSE(module.IsOpen());
        EXPECT_NE(m_trace.find("TestBall.toy"), std::string::npos) << m_trace;
        EXPECT_EQ(platform::LastModuleRefusal().status, ModuleStatus::kDamaged);
    }
    testfiles::WriteFile(Mods("TestBall.toy"), good);
    EXPECT_EQ(Module::Open(folders, Mods("TestBall.toy"), module), ModuleStatus::kLoaded) << m_trace;

    // A damaged manifest can vouch for nothing: no code module of its folder is opened.
    std::ofstream(Mods(platform::kModuleManifestName), std::ios::binary) << "kovi5-modules 1\n12 nonsense x\n";
    const ModuleFolders damaged({m_temp / "mods"});
    EXPECT_EQ(Module::Open(damaged, Mods("TestBall.toy"), module), ModuleStatus::kNotInManifest);
}

// A module no manifest vouches for (an add-on dropped in beside the listed ones, or any module of a folder without
// a manifest) is tried by a child process first: a file that would end the program inside the system's loader
// ends only the child, and is refused by name. One the loader refuses cleanly, or loads, is as before.
TEST_F(ModuleLoading, AnUnlistedModuleThatStopsTheLoaderIsRefusedAndTheProgramGoesOn)
{
    const std::vector<uint8_t> goodBytes = testfiles::ReadFile(Mods("TestBall.toy"));
    const std::string good(goodBytes.begin(), goodBytes.end());
    // Cut to a third, the file's segments reach past its end: the loader dies of a bus error mapping them.
    testfiles::WriteFile(Mods("Dropped.toy"), good.substr(0, good.size() / 3));
    std::string header = good;
    header[20] = char(header[20] ^ 1);
    testfiles::WriteFile(Mods("Header.toy"), header);
    for (bool withManifest : {false, true}) {
        SCOPED_TRACE(withManifest ? "beside a manifest that lists another module" : "no manifest");
        if (withManifest) {
            platform::ModuleManifest manifest;
            platform::ModuleManifest::Entry entry;
            ASSERT_TRUE(platform::FileSha256(Mods("TestBall.toy"), entry.sum, entry.size));
            manifest.Add("TestBall.toy", entry);
            std::ofstream(Mods(platform::kModuleManifestName), std::ios::binary) << manifest.Format();
        }
        const ModuleFolders folders({m_temp / "mods"});
        Module module;
        m_trace.clear();
        EXPECT_EQ(Module::Open(folders, Mods("Dropped.toy"), module), ModuleStatus::kStopsTheLoader) << m_trace;
        EXPECT_FALSE(module.IsOpen());
        EXPECT_EQ(platform::LastModuleRefusal().status, ModuleStatus::kStopsTheLoader);
        EXPECT_EQ(platform::LastModuleRefusal().path.filename(), "Dropped.toy");
        EXPECT_NE(m_trace.find("Dropped.toy"), std::string::npos) << m_trace;
        EXPECT_EQ(Module::Open(folders, Mods("Header.toy"), module), ModuleStatus::kLoadFailed) << m_trace;
        EXPECT_EQ(Module::Open(folders, Mods("TestBall.toy"), module), ModuleStatus::kLoaded) << m_trace;
    }
}

// The sum of a module is remembered while the program runs, as long as its file stays as it was; a module changed
// or replaced after it was opened, even with its old size and time, is summed anew and refused.
TEST_F(ModuleLoading, AModuleChangedAfterItWasOpenedIsRefusedAtItsNextOpening)
{
    const std::vector<uint8_t> goodBytes = testfiles::ReadFile(Mods("TestBall.toy"));
    const std::string good(goodBytes.begin(), goodBytes.end());
    std::string flipped = good;
    for (size_t i = flipped.size() / 2; i < flipped.size() / 2 + 100; ++i) flipped[i] = char(flipped[i] ^ 0x5A);
    const fs::file_time_type madeAt = fs::file_time_type::clock::now() - std::chrono::hours(1);
    auto write = [&](const std::string& name, const std::string& bytes) {
        testfiles::WriteFile(Mods(name.c_str()), bytes);
        fs::last_write_time(Mods(name.c_str()), madeAt);
    };

    struct Change {
        const char* what;
        std::function<void(const std::string& name)> make;
    };
    const Change changes[] = {
        {"written again in place", [&](const std::string& name) { testfiles::WriteFile(Mods(name.c_str()), flipped); }},
        {"written again in place, its time set back", [&](const std::string& name) { write(name, flipped); }},
        {"replaced by a file of the same size and time",
         [&](const std::string& name) {
             fs::remove(Mods(name.c_str()));
             write(name, flipped);
         }},
        {"cut short in place, its time set back",
         [&](const std::string& name) { write(name, good.substr(0, good.size() / 2)); }},
    };
    platform::ModuleManifest manifest;
    for (size_t i = 0; i < std::size(changes); ++i) {
        const std::string name = "Ball" + std::to_string(i) + ".toy";
        write(name, good);
        platform::ModuleManifest::Entry entry;
        ASSERT_TRUE(platform::FileSha256(Mods(name.c_str()), entry.sum, entry.size));
        manifest.Add(name, entry);
    }
    std::ofstream(Mods(platform::kModuleManifestName), std::ios::binary) << manifest.Format();
    const ModuleFolders folders({m_temp / "mods"});
    // Opened long enough after their last change for their sums to be remembered.
    std::this_thread::sleep_for(std::chrono::milliseconds(3100));

    for (size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(changes[i].what);
        const std::string name = "Ball" + std::to_string(i) + ".toy";
        Module module;
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(Module::Open(folders, Mods(name.c_str()), module), ModuleStatus::kLoaded);
        module.Close();
        changes[i].make(name);
        EXPECT_EQ(Module::Open(folders, Mods(name.c_str()), module), ModuleStatus::kDamaged);
        EXPECT_FALSE(module.IsOpen());
    }
}

// A sum kept by an earlier start stands for the module's bytes while the file is the same one (device, inode,
// size and times): the module is not read again. Each case keeps a sum that is not that of the module's (good)
// bytes, so the module is refused exactly when the kept sum is taken in place of reading it. A kept sum is taken
// only from a private file of ours, for the identity the module still has, and from a line that reads.
TEST_F(ModuleLoading, SumsKeptByAnEarlierStartStandForTheBytesOfTheSameFileOnly)
{
    const std::vector<uint8_t> goodBytes = testfiles::ReadFile(Mods("TestBall.toy"));
    platform::ModuleManifest::Entry good;
    ASSERT_TRUE(platform::FileSha256(Mods("TestBall.toy"), good.sum, good.size));
    const std::string otherSum(64, 'e');

    // The line an earlier start would have kept for the file as it is now, with another sum.
    auto keptLine = [&](const fs::path& module, long ctimeShift) {
        struct stat st;
        EXPECT_EQ(::stat(module.c_str(), &st), 0);
        return std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " +
               std::to_string(st.st_mtim.tv_sec) + " " + std::to_string(st.st_mtim.tv_nsec) + " " +
               std::to_string(st.st_ctim.tv_sec + ctimeShift) + " " + std::to_string(st.st_ctim.tv_nsec) + " " +
               otherSum + "\n";
    };
    struct Case {
        const char* what;
        long ctimeShift;   // the kept line's change time against the file's
        bool cutSum;       // the kept sum one digit short
        unsigned fileMode; // of the kept-sums file
        ModuleStatus want;
    };
    const Case cases[] = {
        {"kept for the same file", 0, false, 0600, ModuleStatus::kDamaged},
        {"kept before the file changed", -5, false, 0600, ModuleStatus::kLoaded},
        {"a line that does not read", 0, true, 0600, ModuleStatus::kLoaded},
        {"in a file others can write", 0, false, 0666, ModuleStatus::kLoaded},
    };
    platform::ModuleManifest manifest;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "Kept" + std::to_string(i) + ".toy";
        testfiles::WriteFile(Mods(name.c_str()), goodBytes);
        fs::permissions(Mods(name.c_str()), fs::perms(0755));
        manifest.Add(name, good);
    }
    std::ofstream(Mods(platform::kModuleManifestName), std::ios::binary) << manifest.Format();
    const ModuleFolders folders({m_temp / "mods"});
    // Changed long enough ago for their sums to be kept.
    std::this_thread::sleep_for(std::chrono::milliseconds(3100));

    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::string name = "Kept" + std::to_string(i) + ".toy";
        const fs::path run = m_temp / ("run" + std::to_string(i));
        fs::create_directory(run);
        fs::permissions(run, fs::perms(0700));
        std::string line = keptLine(Mods(name.c_str()), c.ctimeShift);
        if (c.cutSum) line.erase(line.size() - 2, 1);
        testfiles::WriteFile(run / platform::kModuleSumsName, line);
        fs::permissions(run / platform::kModuleSumsName, fs::perms(c.fileMode));
        platform::KeepModuleSumsIn(run);
        platform::KeepModuleSumsIn({});
        Module module;
        EXPECT_EQ(Module::Open(folders, Mods(name.c_str()), module), c.want);
    }
}

// What a start learns is kept in the folder for the next one, in a file only we can read and write.
TEST_F(ModuleLoading, ASumLearntIsKeptInAPrivateFileForTheNextStart)
{
    platform::ModuleManifest::Entry entry;
    ASSERT_TRUE(platform::FileSha256(Mods("TestBall.toy"), entry.sum, entry.size));
    testfiles::WriteFile(Mods("Learnt.toy"), testfiles::ReadFile(Mods("TestBall.toy")));
    fs::permissions(Mods("Learnt.toy"), fs::perms(0755));
    platform::ModuleManifest manifest;
    manifest.Add("Learnt.toy", entry);
    std::ofstream(Mods(platform::kModuleManifestName), std::ios::binary) << manifest.Format();
    const ModuleFolders folders({m_temp / "mods"});
    std::this_thread::sleep_for(std::chrono::milliseconds(3100));

    const fs::path run = m_temp / "run";
    fs::create_directory(run);
    fs::permissions(run, fs::perms(0700));
    platform::KeepModuleSumsIn(run);
    Module module;
    EXPECT_EQ(Module::Open(folders, Mods("Learnt.toy"), module), ModuleStatus::kLoaded);
    platform::KeepModuleSumsIn({});

    const fs::path kept = run / platform::kModuleSumsName;
    ASSERT_TRUE(fs::exists(kept));
    EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all, fs::perms(0600));
    const std::vector<uint8_t> bytes = testfiles::ReadFile(kept);
    const std::string text(bytes.begin(), bytes.end());
    struct stat st;
    ASSERT_EQ(::stat(Mods("Learnt.toy").c_str(), &st), 0);
    const std::string identity = std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " +
                                 std::to_string(st.st_size) + " ";
    EXPECT_NE(text.find(identity), std::string::npos) << text;
    EXPECT_NE(text.find(" " + entry.sum + "\n"), std::string::npos) << text;
    // Nothing half-written is left beside it.
    int files = 0;
    for (const auto& f : fs::directory_iterator(run)) files += f.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

TEST(ModuleManifest, SumsAreSha256)
{
    // The standard's own examples.
    const struct {
        std::string text;
        const char* sum;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.text.data());
        EXPECT_EQ(platform::Sha256Hex({bytes, c.text.size()}), c.sum) << c.text.size();
    }
}

// Lengths on each side of a block's end and of the padding's length field (sums from another implementation), and
// a file read in pieces, so that whole blocks taken straight from the bytes and a partly filled block meet.
TEST(ModuleManifest, SumsHoldAtBlockEdgesAndForAFileReadInPieces)
{
    const struct {
        size_t length;
        const char* sum;
    } cases[] = {
        {55, "94abcc11f65698688ffc2858efb9b3d55f20c579abaad82735ae6817887595f4"},
        {56, "493a700b8fd71c2a186c018e1d3a9b1bebbcec358a13daa67e76a788fddc2e07"},
        {63, "d4bacb34b88e17aabe42b5e49c36ab951d4fe19a13c11410eebbc73265e4edfe"},
        {64, "2519b49bcf69feac270ac3c8631539e8caed4c7e6a62c6cc5511228a61780745"},
        {65, "f39cdc2584758c99cf81c1f41d2572f54e17066afffc9d187aeafe5f7cbe2122"},
        {127, "2507d1e8e97be461e72b5a1db3cc55db469056c8648790b86437f2677655eb9e"},
        {128, "69cd344d20fee04179a672ea3b2929da884e03975100369c926dedc642b5a364"},
        {129, "9094034fb2d0ce2e407c9b260f2806ab2efb352e200722fd6296d9cf1cf7e6f5"},
        {200000, "dbbfafdac3d58b172f1786c19e4d2fb673ba22515c3fc6eb3e6232220a476595"},
    };
    testfiles::TempFolder folder;
    for (const auto& c : cases) {
        const std::string text(c.length, 'k');
        EXPECT_EQ(platform::Sha256Hex({reinterpret_cast<const uint8_t*>(text.data()), text.size()}), c.sum) << c.length;
        const fs::path file = folder.Path() / "bytes";
        testfiles::WriteFile(file, text);
        std::string sum;
        uint64_t size = 0;
        ASSERT_TRUE(platform::FileSha256(file, sum, size)) << c.length;
        EXPECT_EQ(sum, c.sum) << c.length;
        EXPECT_EQ(size, c.length);
    }
}

TEST(ModuleManifest, DamagedManifestsAreRefusedWithTheirLine)
{
    const std::string sum(64, 'a');
    const struct {
        std::string text;
        int line;
    } cases[] = {
        {"", 0},
        {"something else\n", 1},
        {"kovi5-modules 1\n12 " + sum + "\n", 2},          // no path
        {"kovi5-modules 1\nx " + sum + " a.toy\n", 2},     // size not a number
        {"kovi5-modules 1\n12 " + sum.substr(1) + " a.toy\n", 2},
        {"kovi5-modules 1\n12 " + std::string(64, 'G') + " a.toy\n", 2},
        {"kovi5-modules 1\n12 " + sum + " ../a.toy\n", 2},
        {"kovi5-modules 1\n12 " + sum + " /a.toy\n", 2},
    };
    for (const auto& c : cases) {
        platform::ModuleManifest manifest;
        std::string error;
        EXPECT_FALSE(manifest.Parse(c.text, error)) << c.text;
        EXPECT_EQ(error.rfind("line " + std::to_string(c.line) + ":", 0), 0u) << c.text << " -> " << error;
    }
    platform::ModuleManifest manifest;
    std::string error;
    ASSERT_TRUE(manifest.Parse("kovi5-modules 1\r\n# note\r\n12 " + sum + " Area/Family Room.env\r\n", error)) << error;
    ASSERT_NE(manifest.Find("Area/Family Room.env"), nullptr);
    EXPECT_EQ(manifest.Find("Area/Family Room.env")->size, 12u);
    EXPECT_EQ(manifest.Find("area/family room.env"), nullptr);
}
