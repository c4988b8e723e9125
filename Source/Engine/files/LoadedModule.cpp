/*
 * Builds LoadedModule objects from a code module, a resource file or bytes already in memory. Each
 * loader holds the new object in a unique_ptr until everything has succeeded, so a failed load
 * destroys the half-built module and returns null. Errors raised by ResourcePack are caught here
 * and turned into a status or a null result. A returned module belongs to the caller, who gives it
 * back through Free.
 */
#include "Engine/files/LoadedModule.h"

#include "Engine/core/XApex.h"
#include "Platform/Trace.h"

#include <memory>

namespace fs = std::filesystem;
using platform::ModuleStatus;

namespace {

// Returns null so that a loader can set the status and leave in one statement; status may be null.
LoadedModule* Report(ModuleStatus result, ModuleStatus* status)
{
    if (status) *status = result;
    return nullptr;
}

} // namespace

LoadedModule* LoadedModule::LoadCode(const platform::ModuleFolders& folders, const fs::path& path,
                                     uint32_t expectedVersion, ModuleStatus* status)
{
    std::unique_ptr<LoadedModule> module(new LoadedModule);
    ModuleStatus result = platform::Module::Open(folders, path, module->m_code);
    // The version is checked only once the module is open, and its resources are looked at only
    // after the version is accepted.
    if (result == ModuleStatus::kLoaded) result = module->m_code.RequireVersion(expectedVersion);
    if (result != ModuleStatus::kLoaded) return Report(result, status);
    module->m_path = module->m_code.Path();

    std::span<const uint8_t> bytes;
    // Resources are optional for a code module: without them it still counts as loaded and m_pack
    // stays as constructed.
    if (!module->m_code.Pack(&bytes)) {
        platform::Trace(platform::kTraceNote, "Module %s has no resources", path.c_str());
    } else {
        std::string what = module->m_path.string();
        try {
            module->m_pack = ResourcePack::OpenView(bytes, what.c_str());
        } catch (ErrorType) {
            XApex::ClearError();
            platform::Trace(platform::kTraceWarning, "Module refused: %s (%s)", path.c_str(),
                            platform::ModuleStatusText(ModuleStatus::kBadPack));
            return Report(ModuleStatus::kBadPack, status);
        }
    }
    if (status) *status = ModuleStatus::kLoaded;
    return module.release();
}

LoadedModule* LoadedModule::LoadData(const platform::ModuleFolders& folders, const fs::path& path,
                                     ModuleStatus* status)
{
    fs::path real;
    ModuleStatus result = folders.Locate(path, false, &real);
    if (result != ModuleStatus::kLoaded) return Report(result, status);
    std::unique_ptr<LoadedModule> module(new LoadedModule);
    module->m_path = real;
    try {
        module->m_pack = ResourcePack::OpenFile(real);
    } catch (ErrorType e) {
        XApex::ClearError();
        // Corrupt data and a missing file keep their own statuses; other raised errors become
        // kLoadFailed.
        result = e == kErrDataCorruption ? ModuleStatus::kBadPack
                 : e == kErrFileNotFound ? ModuleStatus::kNotFound
                                         : ModuleStatus::kLoadFailed;
        platform::Trace(platform::kTraceWarning, "Module refused: %s (%s)", path.c_str(),
                        platform::ModuleStatusText(result));
        return Report(result, status);
    }
    if (status) *status = ModuleStatus::kLoaded;
    return module.release();
}

LoadedModule* LoadedModule::OpenEmbedded(ResourcePack::Bytes bytes, const char* what)
{
    std::unique_ptr<LoadedModule> module(new LoadedModule);
    // There is no file behind these bytes, so the label stands in as the path; it must not be
    // null.
    module->m_path = what;
    try {
        module->m_pack = ResourcePack::OpenView(bytes, what);
    } catch (ErrorType) {
        XApex::ClearError();
        platform::Trace(platform::kTraceWarning, "Module refused: %s (%s)", what,
                        platform::ModuleStatusText(ModuleStatus::kBadPack));
        return nullptr;
    }
    return module.release();
}

// Matches the release() at the end of each loader; null is allowed, since deleting null does
// nothing.
void LoadedModule::Free(LoadedModule* module) { delete module; }
