// Runs one of our programs as a child process, as a user starts it: our environment with some variables replaced,
// its standard output and error together in one file.
#pragma once
#include "Platform/Trace.h"
#include "Support/TempFolder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace programrun {

struct Finished {
    int status = -1;    // the exit status; -1 when it could not run or did not exit
    std::string output; // stdout and stderr together
};

// Our environment without the variables whose names `drop` lists, then the "NAME=value" entries of `add`.
inline std::vector<std::string> Environment(const std::vector<std::string>& drop, const std::vector<std::string>& add)
{
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool dropped = false;
        for (const std::string& name : drop) dropped = dropped || entry.starts_with(name + "=");
        if (!dropped) environment.push_back(entry);
    }
    environment.insert(environment.end(), add.begin(), add.end());
    return environment;
}

// The user folder of a run in `folder`, with its "Adopted Kovi" folder, and a runtime folder only its owner may
// use, as the program asks of one; gives the "Adopted Kovi" folder.
inline std::filesystem::path MakeUserFolders(const std::filesystem::path& folder)
{
    const std::filesystem::path adopted = folder / "user" / "Adopted Kovi";
    std::filesystem::create_directories(adopted);
    std::filesystem::create_directories(folder / "runtime");
    std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    return adopted;
}

// Our environment for a run that keeps its settings and runtime files in `folder` (config/, runtime/) and
// traces nothing unless asked.
inline std::vector<std::string> FolderEnvironment(const std::filesystem::path& folder)
{
    return Environment({"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "KOVI_TRACE"},
                       {"XDG_CONFIG_HOME=" + (folder / "config").string(),
                        "XDG_RUNTIME_DIR=" + (folder / "runtime").string()});
}

// As FolderEnvironment, with the behaviour notes on: every goal search writes what it offered each pet, and at what
// weight, into the run's output (read by Offers). The notes draw no random number, so the run is the same.
inline std::vector<std::string> FolderEnvironmentNotingSearches(const std::filesystem::path& folder)
{
    std::vector<std::string> environment = FolderEnvironment(folder);
    environment.push_back("KOVI_TRACE=" + std::to_string(platform::kTraceBehaviour));
    return environment;
}

// The weights at which the goal searches of pet `pet` (its session id) offered the goal named `goal`, in order, from
// the output of a run with FolderEnvironmentNotingSearches.
inline std::vector<int> Offers(const std::string& output, int pet, const std::string& goal)
{
    const std::string search = "##### Goal search of pet ";
    const std::string name = " Adding " + goal + " (";
    const std::string listed = ") to ToDoList";
    std::vector<int> weights;
    std::istringstream in(output);
    bool ours = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(search)) {
            ours = line.substr(search.size()) == std::to_string(pet);
            continue;
        }
        const size_t at = line.find(name);
        if (!ours || !line.starts_with("##### ") || at == std::string::npos || !line.ends_with(listed)) continue;
        weights.push_back(std::stoi(line.substr(at + name.size(), line.size() - listed.size() - at - name.size())));
    }
    return weights;
}

// Starts `args` (the program first) with `environment`; -1 when it did not start.
inline pid_t Spawn(std::vector<std::string> args, std::vector<std::string> environment,
                   const std::filesystem::path& output)
{
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// Waits for a started program: its exit status, -1 when it did not exit.
inline int Wait(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline Finished Run(std::vector<std::string> args, std::vector<std::string> environment,
                    const std::filesystem::path& output)
{
    Finished result;
    const pid_t pid = Spawn(std::move(args), std::move(environment), output);
    if (pid < 0) return result;
    result.status = Wait(pid);
    result.output = ReadWholeFile(output);
    return result;
}

// The won and played pairs of a pet file's games, as the content tool dumps them; empty when it cannot tell.
inline std::vector<std::pair<int, int>> GamePairs(const std::filesystem::path& pet, const std::vector<std::string>& environment,
                                                  const std::filesystem::path& folder)
{
    const Finished dump =
        Run({KOVI_CONTENT_TOOL, "pet", "dump", pet.string()}, environment, folder / "dump.txt");
    const size_t at = dump.output.find("games ");
    if (dump.status != 0 || at == std::string::npos) return {};
    std::istringstream pairs(dump.output.substr(at + 6, dump.output.find('\n', at) - at - 6));
    std::vector<std::pair<int, int>> games;
    for (std::string pair; pairs >> pair;) {
        int won = 0, played = 0;
        if (std::sscanf(pair.c_str(), "%d/%d", &won, &played) != 2) return {};
        games.emplace_back(won, played);
    }
    return games;
}

// A seeded run robust to unrelated changes of course: `run(seed)` for each of `seeds` in order until `shows` finds
// the behaviour in what it returned. The seed and that run; seed -1 when no seed showed it. Each seed tried is a
// whole run: the seed that shows the behaviour today goes first, the others stay behind it for when runs change.
template <class Run, class Shows>
auto FirstSeedShowing(const std::vector<int>& seeds, Run run, Shows shows) -> std::pair<int, decltype(run(0))>
{
    for (int seed : seeds) {
        auto result = run(seed);
        if (shows(result)) return {seed, std::move(result)};
    }
    return {-1, {}};
}

// Each pet's line of a behaviour trace ("<frame> <pet> <what> ..."), the mouse's left out: `each(frame, pet, what,
// rest, line)`, `rest` reading on after `what`.
template <class Each>
void ForEachPetLine(const std::string& trace, Each&& each)
{
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        std::istringstream rest(line);
        long frame = 0;
        std::string pet, what;
        if (!(rest >> frame >> pet >> what) || pet == "mouse") continue;
        each(frame, pet, what, rest, line);
    }
}

// "seeds 1, 2, 3", to name the seeds tried when none showed a behaviour.
inline std::string SeedsTried(const std::vector<int>& seeds)
{
    std::string text = "seeds";
    for (size_t i = 0; i < seeds.size(); ++i) text += (i ? ", " : " ") + std::to_string(seeds[i]);
    return text;
}

} // namespace programrun
