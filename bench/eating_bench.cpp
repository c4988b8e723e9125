// Ten of our dogs, built from adopted pet files as the carrying case builds them, each eating from a least bowl in
// our Family Room: one world frame (Oberon::Run) against the same room's frame with nothing in it and against the
// same dogs standing idle, measured in the same run. The goal is under 0.3 ms a frame for the eating over the
// empty room. Beside it, the program run headless as a user runs it with two of our dogs out and the hand
// picking one up, lifting it and letting it fall: N frames against N x 50 ms of real time, start-up included, and
// the frames alone (a long run over a short one); the goal is 200 or more.
#include "../Tests/Support/AdoptedDogs.h"
#include "BenchStage.h"
#include "Engine/files/LoadedModule.h"
#include "Engine/files/XLibraryList.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/Sprite_Food.h"
#include "Kovi/world/PetModule.h"
#include "Platform/Audio.h"
#include "Platform/Module.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"
#include "Platform/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPets = 10;
constexpr double kTickNs = 50e6;

// One world frame as the pet module runs it: the frame count first, which lets each pet step its script once.
void NextFrame()
{
    ++Get_ShlGlobals()->mFrameCount;
    g_Oberon.Run();
}

struct Room {
    Room()
    {
        platform::SetAudioBackend(platform::AudioBackend::kHeadless);
        platform::GlobalRandom().Seed(5);
        const fs::path root = KOVI_BUILD_ROOT;
        user = fs::temp_directory_path() / "kovi-eating-bench";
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
        for (int i = 0; i < 20; ++i) g_Oberon.Run();
    }

    // The dogs on the floor, standing with their goals off; false when one cannot be built.
    bool Fill()
    {
        if (!area || KoviInfo::s_AdoptedPetLoadInfo.GetCount() < kPets) return false;
        for (int i = 0; i < kPets; ++i) {
            PetSprite* pet = BuildAdoptedPet(i, false);
            if (!pet) return false;
            pet->SetDrawPoint(XPoint(60 + (i * 97) % (benchstage::kWidth - 200), 470 + (i * 53) % 220));
            if (GoalManager* goals = pet->GetGoalManager()) goals->SetGoalProcessing(false);
            pets.push_back(pet);
        }
        for (int i = 0; i < 20; ++i) NextFrame();
        return true;
    }

    // Each dog gets a bowl under its chin that does not run out, and starts eating.
    void StartEating()
    {
        for (PetSprite* pet : pets) {
            const XPoint mouth = pet->GetBallPoint(pet->MapFromUBall(UBall(3)));
            auto* bowl = new Sprite_Bowl(1 << 30);
            bowl->SetDrawRect(XRect(mouth.x - 20, mouth.y - 10, mouth.x + 20, mouth.y + 60));
            bowl->SetPhysical(false);
            g_Oberon.AddVrel(*bowl);
            g_Oberon.MoveVrelToHere(*bowl, -1);
            bowls.push_back(bowl);
            pet->EatDrinkFromBowl1(bowl);
        }
    }

    int Eating() const
    {
        int n = 0;
        for (PetSprite* pet : pets) n += pet->GetCurrentState() == eStateEatDrinkFromBowl;
        return n;
    }

    platform::HeadlessPresenter display{benchstage::kWidth, benchstage::kHeight, 32};
    XDrawPort screen;
    XStage stage;
    fs::path user;
    std::unique_ptr<platform::SettingsStore> store;
    Area* area = nullptr;
    std::vector<PetSprite*> pets;
    std::vector<Sprite_Bowl*> bowls;
};

// Nanoseconds of one world frame: the best of several timed batches.
double BestFrameNs()
{
    double best = 1e30;
    for (int batch = 0; batch < 5; ++batch) {
        const int reps = 40;
        const auto t0 = Clock::now();
        for (int i = 0; i < reps; ++i) {
            NextFrame();
            benchmark::ClobberMemory();
        }
        best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / reps);
    }
    return best;
}

void BM_TenPetsEating(benchmark::State& state)
{
    static Room* room = new Room;
    Room& r = *room;
    static double emptyNs = 0, idleNs = 0;
    if (r.pets.empty()) {
        emptyNs = BestFrameNs();
        if (!r.Fill()) {
            state.SkipWithError("the Family Room or our dogs did not load");
            return;
        }
        idleNs = BestFrameNs();
        r.StartEating();
    }
    const auto t0 = Clock::now();
    for (auto _ : state) {
        NextFrame();
        benchmark::ClobberMemory();
    }
    const double per = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / state.iterations();
    int bitten = 0;
    for (Sprite_Bowl* bowl : r.bowls) bitten += (1 << 30) - bowl->GetEatenSize();
    state.counters["frame_ns"] = per;
    state.counters["empty_frame_ns"] = emptyNs;
    state.counters["idle_frame_ns"] = idleNs;
    state.counters["eating_over_empty_ms"] = (per - emptyNs) / 1e6;
    state.counters["eating_over_idle_ms"] = (per - idleNs) / 1e6;
    state.counters["pets_eating"] = r.Eating();
    state.counters["bites"] = bitten;
}

// Two dogs left out in the playpen, the hand's scenario as the headless test plays it, in a user root of their own.
struct HeldRun {
    HeldRun()
    {
        folder = fs::temp_directory_path() / "kovi-held-bench-run";
        fs::remove_all(folder);
        fs::create_directories(folder / "run");
        ::chmod((folder / "run").c_str(), 0700);
        AdoptedDogs dogs(folder, KOVI_PET_FIXTURE);
        ok = dogs.ok;
        pets = dogs.pets;
        std::ifstream settingsFile(folder / "config" / "kovi5" / "settings", std::ios::binary);
        settings.assign((std::istreambuf_iterator<char>(settingsFile)), {});
    }

    // Nanoseconds of a headless run of that many frames from the same start; negative when it fails.
    double Run(long frames) const
    {
        for (const auto& [path, bytes] : pets) std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        std::ofstream(folder / "config" / "kovi5" / "settings", std::ios::binary | std::ios::trunc) << settings;
        std::vector<std::string> args{KOVI_PROGRAM, "--headless", "--seed", "7", "--frames", std::to_string(frames),
                                      "--root", KOVI_BUILD_ROOT, "--user", (folder / "user").string(), "--input",
                                      KOVI_HELD_INPUT};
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
    std::string settings;
    bool ok = false;
};

void BM_HeldScenarioTwoPetsRealTime(benchmark::State& state)
{
    const long frames = state.range(0);
    HeldRun run;
    if (!run.ok) {
        state.SkipWithError("the two dogs could not be made");
        return;
    }
    // The scenario is over by frame 140; the short run ends just after it.
    constexpr long kShort = 200;
    double best = 1e30, shortest = 1e30;
    for (auto _ : state) {
        const double ns = run.Run(frames), few = run.Run(kShort);
        if (ns < 0 || few < 0) {
            state.SkipWithError("the program did not run");
            break;
        }
        best = std::min(best, ns);
        shortest = std::min(shortest, few);
    }
    // The whole run, start-up included, and the frames alone (the long run over the short one).
    state.counters["run_ms"] = best / 1e6;
    state.counters["times_real_time"] = double(frames) * kTickNs / best;
    state.counters["frames_times_real_time"] = double(frames - kShort) * kTickNs / std::max(best - shortest, 1e6);
}

} // namespace

BENCHMARK(BM_TenPetsEating)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeldScenarioTwoPetsRealTime)->ArgName("frames")->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
