// What the scene benchmarks share: the program's palette, presenter, screen port and stage as the program sets
// them up, and one of our scenes entered and settled.
#pragma once
#include "Engine/draw/XDrawPort.h"
#include "Engine/draw/XPalette.h"
#include "Engine/files/LoadedModule.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/files/xdownload.h"
#include "Engine/stage/XStage.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Audio.h"
#include "Platform/Module.h"
#include "Platform/PathResolver.h"
#include "Platform/Presenter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace benchstage {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// The palette from the content root, the presenter and fresh shell globals over a full play area; the caller
// may adjust the globals before it opens the stage.
inline void StartStage(const std::filesystem::path& root, platform::HeadlessPresenter& display)
{
    std::ifstream paletteFile(root / "Art" / "palette.bmp", std::ios::binary);
    const std::vector<uint8_t> palette((std::istreambuf_iterator<char>(paletteFile)), {});
    ReadPaletteBmp(palette.data(), palette.size(), XAbstractDraw::theirIdealBitmap.colors);
    XDrawPort::theirPalette = std::make_unique<XLogPalette>();
    platform::SetCurrentPresenter(&display);
    NewGlobals();
    CShlGlobals* shl = Get_ShlGlobals();
    shl->mScreenRect = XRect(0, 0, kWidth, kHeight);
    shl->mShlRect = XRect(0, 0, kWidth, kHeight);
    shl->mStartupComplete = true;
}

// The program's own resources, as the program carries them (the pets' state-name tables among them); false when
// the build has not made them.
inline bool LoadProgramResources(const std::filesystem::path& root)
{
    const std::filesystem::path program = root.parent_path() / "Content" / "program";
    CShlGlobals* shl = Get_ShlGlobals();
    shl->mInstance = LoadedModule::LoadData(platform::ModuleFolders({program}), program / "Program.pak");
    return shl->mInstance != nullptr;
}

// `count` copies of one adopted pet file in the user folder's "Adopted Kovi" (the pet store gives each its own
// identity), named Pet0.pet, Pet1.pet, ...
inline void AdoptCopies(const std::filesystem::path& user, const std::filesystem::path& petFile, int count)
{
    std::filesystem::create_directories(user / "Adopted Kovi");
    std::ifstream in(petFile, std::ios::binary);
    const std::vector<char> pet((std::istreambuf_iterator<char>(in)), {});
    for (int i = 0; i < count; ++i)
        std::ofstream(user / "Adopted Kovi" / ("Pet" + std::to_string(i) + ".pet"), std::ios::binary)
            .write(pet.data(), std::streamsize(pet.size()));
}

// The screen port and the stage over it, once the shell globals are set.
inline void OpenStage(XDrawPort& screen, XStage& stage)
{
    screen.XInitScreenPort();
    g_Stage = &stage;
    stage.InitStage(true, true);
}

// Builds scene `name` from its module, enters it and runs `settle` frames (the way in fades from black); null
// when the module does not build a scene.
inline Area* EnterScene(const std::string& name, int settle)
{
    const std::string path = "\\Resource\\Area\\" + name + ".env";
    XDownload::GetLoadInfoFromDLL(DownloadInfo::s_DownloadedArea, kLoadTypeArea, path.c_str());
    XDownload* built = XDownload::DLLNew(kLoadTypeArea, path.c_str(), 0);
    auto* area = dynamic_cast<Area*>(built);
    if (!area) {
        delete built;
        return nullptr;
    }
    g_Oberon.SetNextArea(name.c_str());
    g_Oberon.RunTransitions();
    for (int i = 0; i < settle; ++i) g_Oberon.Run();
    return area;
}

// Nanoseconds of one `frame()`: the best of five timed batches of `reps`.
template <class Frame>
double BestNs(int reps, Frame frame)
{
    double best = 1e30;
    for (int batch = 0; batch < 5; ++batch) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < reps; ++i) {
            frame();
            benchmark::ClobberMemory();
        }
        best = std::min(best, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
                                  reps);
    }
    return best;
}

// One of our scenes entered on the program's stage, over a user root of its own (`user` under the temporary
// folder), the way in faded; area is null when the scene's module built no scene.
struct SceneWorld {
    SceneWorld(const std::string& scene, const std::string& user, int settle)
    {
        platform::SetAudioBackend(platform::AudioBackend::kHeadless);
        const std::filesystem::path root = KOVI_BUILD_ROOT;
        platform::ThePathResolver().SetRoots(root, std::filesystem::temp_directory_path() / user);
        StartStage(root, display);
        OpenStage(screen, stage);
        area = EnterScene(scene, settle);
    }

    platform::HeadlessPresenter display{kWidth, kHeight, 32};
    XDrawPort screen;
    XStage stage;
    Area* area = nullptr;
};

} // namespace benchstage
