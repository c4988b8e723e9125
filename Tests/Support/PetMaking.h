// `kovi5-content pet make` once per test process for each make-up. Under the sanitizers the tool costs about a
// second of CPU a pet, and the runs of one test (often the tests of one process too) make the same pets again.
// The tool gives the same bytes for the same arguments and the same files they name, so a repeat writes the bytes
// made the first time.
#pragma once
#include "TestFiles.h"

#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace testfiles {

// `args` as for RunProgram: the content tool, "pet", "make", KIND, OUT and the make-up; the tool's exit status.
inline int MakePetOnce(const std::vector<std::string>& args)
{
    if (args.size() < 5 || args[1] != "pet" || args[2] != "make") return RunProgram(args);
    namespace fs = std::filesystem;
    // A file an argument names (a parent, the pet an affinity is towards) counts by its bytes, not by its path.
    std::string key;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string part = args[i];
        if (i == 4) {
            part = fs::path(args[i]).filename().string();
        } else if (i > 0) {
            const size_t cut = part.find('=');
            const fs::path named = part.substr(0, cut);
            std::error_code ec;
            if (named.is_absolute() && fs::is_regular_file(named, ec)) {
                const std::vector<uint8_t> bytes = ReadFile(named);
                part = "file:" + std::string(bytes.begin(), bytes.end()) +
                       (cut == std::string::npos ? std::string() : part.substr(cut));
            }
        }
        key += std::to_string(part.size()) + ":" + part;
    }
    static std::map<std::string, std::vector<uint8_t>> made;
    if (auto it = made.find(key); it != made.end()) {
        WriteFile(args[4], it->second);
        return 0;
    }
    const int status = RunProgram(args);
    if (status == 0) made.emplace(key, ReadFile(args[4]));
    return status;
}

} // namespace testfiles
