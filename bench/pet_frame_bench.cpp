// One world frame (Oberon::Run) of our Family Room with 10 of our pets, built by our breed module from adopted
// pet files as the carrying case builds them, and 20 of our toys: the pets' updates, behaviour and scripts, the
// toys, the stage's drawing and its compositing. Measured against the same room's frame with nothing in it, in the
// same run. Reports the frame, the empty frame, their difference and the frame's share of the 50 ms tick; the goal
// is under 2.5 ms.
// Beside it, the program run headless as a user runs it with two of our dogs out in the Family Room: the cost of one
// frame (the difference between a long and a short run, over the extra frames) as a multiple of real time, where
// the goal is 200 or more.
#include "BenchStage.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/draw/XPalette.h"
#include "Engine/files/CDataFile.h"
#include "Engine/files/LoadedModule.h"
#include "Engine/files/XLibraryList.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/files/xdownload.h"
#include "Engine/stage/XStage.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/PetFile.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/PetModule.h"
#include "Platform/Audio.h"
#include "Platform/Module.h"
#include "Platform/PathResolver.h"
#include "Platform/Presenter.h"
#include "Platform/Random.h"
#include "Platform/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using benchstage::kHeight;
using benchstage::kWidth;
constexpr int kPets = 10;
constexpr int kToys = 20;
constexpr double kTickNs = 50e6;

std::vector<uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

struct World {
    World()
    {
        platform::SetAudioBackend(platform::AudioBackend::kHeadless);
        platform::GlobalRandom().Seed(5);
        const fs::path root = KOVI_BUILD_ROOT;
        user = fs::temp_directory_path() / "kovi-pet-frame-bench";
        fs::remove_all(user);
        benchstage::AdoptCopies(user, KOVI_PET_FIXTURE, kPets);
        platform::ThePathResolver().SetRoots(root, user);
        store = std::make_unique<platform::SettingsStore>(user / "settings");
        CDataFile::SetStore(store.get());
        CDataFile::SetKeysFolder(user / "Keys");
        benchstage::StartStage(root, display);
        if (!benchstage::LoadProgramResources(root)) return;
        benchstage::OpenStage(screen, stage);

        DownloadInfo::LoadAll();
        KoviInfo::LoadAdoptedPets();
        SBehaviorRegistry::Initialize();
        g_Oberon.InitOberon();
        area = g_Oberon.GetCurrentArea();
        if (!area || KoviInfo::s_AdoptedPetLoadInfo.GetCount() < kPets) return;
        // The way in fades from black; the frames measured come after it.
        for (int i = 0; i < 20; ++i) g_Oberon.Run();
        emptyNs = 0;
    }

    // The pets and the toys, spread over the floor; false when a pet cannot be built.
    bool Fill()
    {
        for (int i = 0; i < kPets; ++i) {
            PetSprite* pet = BuildAdoptedPet(i, false);
            if (!pet) return false;
            pet->SetDrawPoint(XPoint(60 + (i * 97) % (kWidth - 200), 470 + (i * 53) % 220));
            pets.push_back(pet);
        }
        for (int i = 0; i < kToys; ++i)
            area->InitFillToyz("Kovi Toys", i % 2, XPoint(30 + (i * 151) % (kWidth - 80), 460 + (i * 71) % 260));
        for (int i = 0; i < 20; ++i) g_Oberon.Run();
        return true;
    }

    platform::HeadlessPresenter display{kWidth, kHeight, 32};
    XDrawPort screen;
    XStage stage;
    fs::path user;
    std::unique_ptr<platform::SettingsStore> store;
    Area* area = nullptr;
    std::vector<PetSprite*> pets;
    double emptyNs = 0;
};

// Nanoseconds of one world frame: the best of several timed batches.
double BestFrameNs()
{
    double best = 1e30;
    for (int batch = 0; batch < 5; ++batch) {
        const int reps = 40;
        const auto t0 = Clock::now();
        for (int i = 0; i < reps; ++i) {
            g_Oberon.Run();
            benchmark::ClobberMemory();
        }
        best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / reps);
    }
    return best;
}

void BM_PetFrame(benchmark::State& state)
{
    static World* world = new World;
    World& w = *world;
    if (!w.area || KoviInfo::s_AdoptedPetLoadInfo.GetCount() < kPets) {
        state.SkipWithError("the Family Room or the adopted pets did not load");
        return;
    }
    if (w.pets.empty()) {
        w.emptyNs = BestFrameNs();
        if (!w.Fill()) {
            state.SkipWithError("a breed module built no pet");
            return;
        }
    }
    int64_t pixels = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        g_Oberon.Run();
        pixels += w.stage.GetLastPixels();
        benchmark::ClobberMemory();
    }
    const double per = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / state.iterations();
    int out = 0;
    for (PetSprite* pet : w.pets) out += pet->GetInHost() == w.area;
    state.counters["frame_ns"] = per;
    state.counters["empty_frame_ns"] = w.emptyNs;
    state.counters["pets_cost_ns"] = per - w.emptyNs;
    state.counters["tick_pct"] = 100.0 * per / kTickNs;
    state.counters["pets_in_room"] = out;
    state.counters["pixels_copied"] = double(pixels) / state.iterations();
}


// Two dogs left out in the playpen at the last shutdown, each with its own identity, in a user root of their own
// and the settings that bring them out; the pets' files as written, to put back before each run.
struct TwoDogs {
    TwoDogs()
    {
        folder = fs::temp_directory_path() / "kovi-pet-frame-bench-run";
        fs::remove_all(folder);
        fs::create_directories(folder / "user" / "Adopted Kovi");
        fs::create_directories(folder / "run");
        ::chmod((folder / "run").c_str(), 0700);
        const std::vector<uint8_t> fixture = ReadAll(KOVI_PET_FIXTURE);
        const std::string bytes(fixture.begin(), fixture.end());
        uint8_t playpen[16] = {};
        for (int i = 0; i < 2; ++i) {
            LoadInfo info;
            KoviInfo record;
            if (ReadPetBytes(bytes, info, record) != PetFileStatus::Ok) return;
            info.id = int16_t(201 + i);
            info.guid.Generate();
            if (record.ancestry) record.ancestry->guid = info.guid;
            std::string out;
            if (WritePetBytes(info, record, out) != PetFileStatus::Ok) return;
            pets.emplace_back(folder / "user" / "Adopted Kovi" / ("Dog" + std::to_string(i) + ".pet"), out);
            playpen[2 * i] = uint8_t(info.id);
        }
        platform::SettingsStore store(folder / "config" / "kovi5" / "settings");
        const char* key = g_DataFile.GetFullKey();
        ok = store.CreateKey(key) == platform::SettingsStatus::kOk &&
             store.SetValue(key, "Pets in Playpen", CDataFile::kTypeBinary, playpen, sizeof playpen) ==
                 platform::SettingsStatus::kOk;
        settings = ReadAll(folder / "config" / "kovi5" / "settings");
    }

    // Nanoseconds of a headless run of that many frames from the same start; negative when it fails.
    double Run(long frames) const
    {
        for (const auto& [path, bytes] : pets) std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        std::ofstream(folder / "config" / "kovi5" / "settings", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(settings.data()), std::streamsize(settings.size()));
        std::vector<std::string> args{KOVI_PROGRAM, "--headless", "--seed", "5", "--frames", std::to_string(frames),
                                      "--root", KOVI_BUILD_ROOT, "--user", (folder / "user").string()};
        std::vector<std::string> variables;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0 && std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0)
                variables.emplace_back(*e);
        variables.push_back("XDG_CONFIG_HOME=" + (folder / "config").string());
        variables.push_back("XDG_RUNTIME_DIR=" + (folder / "run").string());
        std::vector<char*> argv, envp;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& v : variables) envp.push_back(v.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid;
        const auto t0 = Clock::now();
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return -1;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
        return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    }

    fs::path folder;
    std::vector<std::pair<fs::path, std::string>> pets;
    std::vector<uint8_t> settings;
    bool ok = false;
};

void BM_HeadlessTwoPetsRealTime(benchmark::State& state)
{
    const long extra = state.range(0);
    TwoDogs dogs;
    if (!dogs.ok || dogs.pets.size() != 2) {
        state.SkipWithError("the two dogs could not be made");
        return;
    }
    // Both are out from frame 80 on; the short run ends after that.
    constexpr long kShort = 100;
    double shortest = 1e30, longest = 1e30;
    for (auto _ : state) {
        const double few = dogs.Run(kShort), many = dogs.Run(kShort + extra);
        if (few < 0 || many < 0) {
            state.SkipWithError("the program did not run");
            break;
        }
        shortest = std::min(shortest, few);
        longest = std::min(longest, many);
    }
    // A frame too cheap to show against the start-up's spread counts as the spread over the frames.
    const double frame = std::max(longest - shortest, 1e6) / double(extra);
    state.counters["frame_ns"] = frame;
    state.counters["times_real_time"] = kTickNs / frame;
    state.counters["short_run_ms"] = shortest / 1e6;
    state.counters["long_run_ms"] = longest / 1e6;
}

} // namespace

BENCHMARK(BM_PetFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadlessTwoPetsRealTime)->ArgName("frames")->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
