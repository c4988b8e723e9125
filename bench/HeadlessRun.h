// The program run headless as a user runs it, on our two adopted dogs left out in the playpen, in a folder of its
// own (user root, settings and runtime folder); the pets' files and the settings are put back before each run so
// that every run starts the same.
#pragma once
#include "../Tests/Support/AdoptedDogs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace benchstage {

struct ProgramRun {
    double ns = -1; // negative when the program did not run to a clean end
    double cpuNs = -1; // the processor time it took, user and system
    long peakKb = 0;
};

// Starts the program with these arguments (the program itself first) and environment, its output thrown away;
// its process id, or -1.
inline pid_t StartProgram(std::vector<std::string> args, std::vector<std::string> variables)
{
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
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// Waits for a started program to end: its processor time and peak resident memory (the wall time is the
// caller's to fill in).
inline ProgramRun WaitForProgram(pid_t pid)
{
    ProgramRun run;
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return run;
    run.ns = 0;
    run.cpuNs = 1e9 * double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                1e3 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    run.peakKb = usage.ru_maxrss;
    return run;
}

// The peak resident memory of a running program's own image (VmHWM), in kB; 0 once it has ended.
inline long ProgramPeakKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// Waits as WaitForProgram does, with the peak resident memory read from the program while it runs. The peak the
// system reports at its end is no good here: a program started with posix_spawn shares this process's memory
// until it is loaded, and that peak counts this process's own (a benchmark that built forty pets first).
inline ProgramRun WaitWatchingMemory(pid_t pid)
{
    long peakKb = 0;
    for (;;) {
        siginfo_t info{};
        // Not reaped here: WaitForProgram below takes its status and times.
        if (pid < 0 || ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == pid) break;
        peakKb = std::max(peakKb, ProgramPeakKb(pid));
        ::usleep(2000);
    }
    ProgramRun run = WaitForProgram(pid);
    run.peakKb = peakKb;
    return run;
}

// Runs the program to its end: how long it took and its peak resident memory.
inline ProgramRun SpawnProgram(std::vector<std::string> args, std::vector<std::string> variables)
{
    const auto t0 = std::chrono::steady_clock::now();
    ProgramRun run = WaitForProgram(StartProgram(std::move(args), std::move(variables)));
    if (run.ns == 0) run.ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    return run;
}

// This process's environment, less the variables whose names (with their "=") are given.
inline std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& names)
{
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e) {
        bool dropped = false;
        for (const std::string& name : names) dropped = dropped || std::strncmp(*e, name.c_str(), name.size()) == 0;
        if (!dropped) variables.emplace_back(*e);
    }
    return variables;
}

struct HeadlessRun {
    // The two dogs made from `fixture` under `name` in the temporary folder; ok tells whether they and their
    // settings were made.
    HeadlessRun(const std::string& name, const std::filesystem::path& fixture)
    {
        namespace fs = std::filesystem;
        folder = fs::temp_directory_path() / name;
        fs::remove_all(folder);
        fs::create_directories(folder / "run");
        ::chmod((folder / "run").c_str(), 0700);
        AdoptedDogs dogs(folder, fixture);
        ok = dogs.ok && dogs.pets.size() == 2;
        pets = dogs.pets;
        std::ifstream settingsFile(folder / "config" / "kovi5" / "settings", std::ios::binary);
        settings.assign((std::istreambuf_iterator<char>(settingsFile)), {});
    }

    // Nanoseconds of a headless run of that many frames with the seed and the further arguments given, from the
    // same start; negative when it fails.
    double Run(long frames, int seed, const std::vector<std::string>& more = {}) const
    {
        return Spawn(frames, seed, true, more).ns;
    }

    // The same headless run, with the peak resident memory read from the program as it runs.
    ProgramRun SpawnWatchingMemory(long frames, int seed) const
    {
        auto [args, variables] = Command(frames, seed, true, {}, {});
        const auto t0 = std::chrono::steady_clock::now();
        ProgramRun run = WaitWatchingMemory(StartProgram(std::move(args), std::move(variables)));
        if (run.ns == 0) run.ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
        return run;
    }

    // The same run, headless or in a window (on the display the environment names), with its times.
    ProgramRun Spawn(long frames, int seed, bool headless, const std::vector<std::string>& more = {},
                     const std::vector<std::string>& environment = {}) const
    {
        auto [args, variables] = Command(frames, seed, headless, more, environment);
        return SpawnProgram(std::move(args), std::move(variables));
    }

    // The same run started and left running; its process id, or -1.
    pid_t Start(long frames, int seed, bool headless, const std::vector<std::string>& more = {},
                const std::vector<std::string>& environment = {}) const
    {
        auto [args, variables] = Command(frames, seed, headless, more, environment);
        return StartProgram(std::move(args), std::move(variables));
    }

    // The arguments and environment of such a run, with the pets' files and the settings put back.
    std::pair<std::vector<std::string>, std::vector<std::string>>
    Command(long frames, int seed, bool headless, const std::vector<std::string>& more,
            const std::vector<std::string>& environment) const
    {
        for (const auto& [path, bytes] : pets) std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        std::ofstream(folder / "config" / "kovi5" / "settings", std::ios::binary | std::ios::trunc) << settings;
        std::vector<std::string> args{KOVI_PROGRAM, "--seed", std::to_string(seed), "--frames",
                                      std::to_string(frames), "--root", KOVI_BUILD_ROOT, "--user",
                                      (folder / "user").string()};
        if (headless) args.insert(args.begin() + 1, "--headless");
        args.insert(args.end(), more.begin(), more.end());
        std::vector<std::string> variables = EnvironmentWithout({"XDG_CONFIG_HOME=", "XDG_RUNTIME_DIR="});
        variables.push_back("XDG_CONFIG_HOME=" + (folder / "config").string());
        variables.push_back("XDG_RUNTIME_DIR=" + (folder / "run").string());
        variables.insert(variables.end(), environment.begin(), environment.end());
        return {std::move(args), std::move(variables)};
    }

    std::filesystem::path folder;
    std::vector<std::pair<std::filesystem::path, std::string>> pets;
    std::string settings;
    bool ok = false;
};

} // namespace benchstage
