// One loaded module of either kind: a code module with the pack it embeds, or a data-only module that is a
// pack file. Module lists keep these handles; resources are always found in the module's pack.
#pragma once
#include "Engine/files/ResourcePack.h"
#include "Platform/Module.h"

#include <filesystem>

class LoadedModule {
public:
    // Null when the module is missing or refused (the reason goes to `status` and the trace channel).
    static LoadedModule* LoadCode(const platform::ModuleFolders& folders, const std::filesystem::path& path,
                                  uint32_t expectedVersion = platform::kModuleInterfaceVersion,
                                  platform::ModuleStatus* status = nullptr);
    static LoadedModule* LoadData(const platform::ModuleFolders& folders, const std::filesystem::path& path,
                                  platform::ModuleStatus* status = nullptr);
    // A module over a pack already in memory (the program's own resources); the bytes must outlive it.
    // Null when the pack is damaged.
    static LoadedModule* OpenEmbedded(ResourcePack::Bytes bytes, const char* what);
    // Unloads the module; its resources and code must no longer be in use. Null is allowed.
    static void Free(LoadedModule* module);

    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    bool IsCode() const { return m_code.IsOpen(); }
    const std::filesystem::path& Path() const { return m_path; }
    const ResourcePack& Pack() const { return m_pack; }

    std::optional<ResourcePack::Bytes> FindResource(std::string_view name, std::string_view type) const
    {
        return m_pack.Find(name, type);
    }
    std::optional<ResourcePack::Bytes> FindResource(uint32_t number, std::string_view type) const
    {
        return m_pack.Find(number, type);
    }
    bool LoadString(uint32_t number, char* buffer, size_t size) const
    {
        return m_pack.LoadString(number, buffer, size);
    }
    // An export of a code module; null for a data module.
    void* Symbol(const char* name) const { return m_code.Symbol(name); }

private:
    LoadedModule() = default;

    platform::Module m_code;
    std::filesystem::path m_path;
    // Declared after m_code so it goes first: it may view the code module's memory.
    ResourcePack m_pack;
};

// The system's module handle: null stands for no module.
using HINSTANCE = LoadedModule*;
