// Add-on code modules (shared libraries) and where they may come from: only the program's own module folders,
// only files and folders owned by the user or root that nobody else can write, only the version this build expects.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Marks a module's entry points: C names, visible from outside the module.
#define KOVI_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace platform {

// Exports of a code module, with C linkage:
//   uint32_t GetDLLVersion(void)                          answers kModuleInterfaceVersion
//   const uint8_t* GetKoviResourcePack(uint32_t* size)   the module's embedded resource pack
inline constexpr const char* kModuleVersionExport = "GetDLLVersion";
inline constexpr const char* kModulePackExport = "GetKoviResourcePack";
using ModuleVersionFunction = uint32_t (*)();
using ModulePackFunction = const uint8_t* (*)(uint32_t* size);

// Raised whenever the entry points or the exported classes modules build on change shape (their virtual
// operations or their members: a breed module allocates its pets itself).
inline constexpr uint32_t kModuleInterfaceVersion = 6;

enum class ModuleStatus {
    kLoaded,
    kNotFound,
    kOutsideModuleFolders, // not under one of the folders, or named with ".."
    kUnsafeOwnership,      // file or folder owned by someone else, or writable by group or others
    kNotAFile,
    kLoadFailed,           // the system would not load it
    kMissingVersion,
    kWrongVersion,
    kBadPack,              // its resource pack is damaged
    kNotInManifest,        // the module folder's manifest is damaged, so nothing there can be checked
    kDamaged,              // its size or sum is not what the manifest says
    kStopsTheLoader,       // unlisted, and the system's loader ended the process that tried it
};
const char* ModuleStatusText(ModuleStatus status);

// The last module this thread refused (or found missing) and why, for a caller that must say so.
struct ModuleRefusal {
    std::filesystem::path path;
    ModuleStatus status = ModuleStatus::kLoaded;
    std::string detail;
};
const ModuleRefusal& LastModuleRefusal();
// "PATH (why: detail)", as a box names a refused module.
std::string RefusalText(const ModuleRefusal& refusal, const std::filesystem::path& shown);

// The folders modules may be loaded from. Folders that do not exist are left out.
class ModuleFolders {
public:
    ModuleFolders() = default;
    explicit ModuleFolders(const std::vector<std::filesystem::path>& folders);

    // Finds where a module file really is (links followed) and whether it may be used. Code must also pass the
    // ownership test on the file and on every folder from the module folder down to it, and, when the folder's
    // manifest lists it, still have the size and sum listed there. Refusals are traced.
    // `listed` tells whether a manifest vouched for the file's bytes.
    ModuleStatus Locate(const std::filesystem::path& path, bool code, std::filesystem::path* located,
                        bool* listed = nullptr) const;

    const std::vector<std::filesystem::path>& Folders() const { return m_folders; }

private:
    struct Manifest;
    std::vector<std::filesystem::path> m_folders;
    // Per folder: its manifest, or null when it has none.
    std::vector<std::shared_ptr<const Manifest>> m_manifests;
};

// Keeps the sums of module files read by this process in `folder` (a private one: the program's runtime folder),
// and takes those an earlier start kept there, so that a start does not read every module again; they are trusted
// only from a file of the user's own that nobody else can write, and only for a file whose identity (device, inode,
// size, change and write times) is still the same. An empty folder keeps them no longer.
void KeepModuleSumsIn(const std::filesystem::path& folder);
inline constexpr const char* kModuleSumsName = "module-sums";

// A code module built into the program (tests build items this way without a shared library on disk). It
// answers for its file name wherever a module is asked for, before the folders are searched, letter case ignored.
struct StaticModule {
    struct Export {
        std::string name;
        void* address;
    };
    std::string fileName;
    std::vector<Export> exports;
    // The embedded resource pack, which must outlive the registration and every module opened on it; without
    // one the pack export, when there is one, is asked.
    std::span<const uint8_t> pack;
};

// Registers a module, replacing one of the same file name. Modules open on the replaced one keep it.
void RegisterStaticModule(StaticModule module);
void UnregisterStaticModule(std::string_view fileName);

// Registered for the life of the object.
class StaticModuleRegistration {
public:
    explicit StaticModuleRegistration(StaticModule module) : m_fileName(module.fileName)
    {
        RegisterStaticModule(std::move(module));
    }
    ~StaticModuleRegistration() { UnregisterStaticModule(m_fileName); }
    StaticModuleRegistration(const StaticModuleRegistration&) = delete;
    StaticModuleRegistration& operator=(const StaticModuleRegistration&) = delete;

private:
    std::string m_fileName;
};

// One loaded code module; closing it unloads the code, so nothing of it may be used afterwards.
class Module {
public:
    Module() = default;
    ~Module();
    Module(Module&& other) noexcept;
    Module& operator=(Module&& other) noexcept;
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // Loads the module when the folders allow it; `out` is left closed otherwise. A module built into the
    // program under the path's file name is taken first; its path stays the one asked for. A module no manifest
    // vouches for is loaded first by a child process, which a damaged file takes down instead of the program.
    static ModuleStatus Open(const ModuleFolders& folders, const std::filesystem::path& path, Module& out);

    // kLoaded when the version export answers `expected`; the caller closes a refused module.
    ModuleStatus RequireVersion(uint32_t expected) const;

    void* Symbol(const char* name) const;
    // The module's embedded resource pack; false when it has none.
    bool Pack(std::span<const uint8_t>* bytes) const;
    bool IsOpen() const { return m_handle != nullptr || m_static != nullptr; }
    bool IsBuiltIn() const { return m_static != nullptr; }
    const std::filesystem::path& Path() const { return m_path; }
    void Close();

private:
    void* m_handle = nullptr;
    std::shared_ptr<const StaticModule> m_static;
    std::filesystem::path m_path;
};

} // namespace platform
