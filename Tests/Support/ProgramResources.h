// The program's own resources (the state-name tables among them) for tests that build pets: the built program
// pack is loaded and made the shell's instance while the object lives. The shell globals must exist.
#pragma once
#include "Engine/files/LoadedModule.h"
#include "Engine/files/XPlatGlobals.h"

#include <filesystem>

class ProgramResources {
public:
    ProgramResources()
    {
        const std::filesystem::path folder =
            std::filesystem::path(KOVI_BUILD_ROOT).parent_path() / "Content" / "program";
        mProgram = LoadedModule::LoadData(platform::ModuleFolders({folder}), folder / "Program.pak");
        mSaved = Get_ShlGlobals()->mInstance;
        if (mProgram) Get_ShlGlobals()->mInstance = mProgram;
    }
    ~ProgramResources()
    {
        if (CShlGlobals* g = Get_ShlGlobals()) g->mInstance = mSaved;
        LoadedModule::Free(mProgram);
    }
    ProgramResources(const ProgramResources&) = delete;
    ProgramResources& operator=(const ProgramResources&) = delete;
    bool Loaded() const { return mProgram != nullptr; }

private:
    HINSTANCE mProgram = nullptr;
    HINSTANCE mSaved = nullptr;
};
