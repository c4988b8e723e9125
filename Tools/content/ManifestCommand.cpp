// manifest: lists the code modules the build made, with their sizes and sums, in their module folder's manifest,
// which the program checks each module against before it opens it.
#include "ContentCommand.h"

#include "Platform/ModuleManifest.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

int Manifest(const std::vector<std::string>& args)
{
    if (args.size() < 1) {
        std::fprintf(stderr, "kovi5-content manifest: FOLDER MODULE...\n");
        return 1;
    }
    std::error_code ec;
    const fs::path folder = fs::weakly_canonical(args[0], ec);
    platform::ModuleManifest manifest;
    for (size_t i = 1; i < args.size(); ++i) {
        const fs::path module = fs::weakly_canonical(args[i], ec);
        const fs::path relative = module.lexically_relative(folder);
        if (ec || relative.empty() || *relative.begin() == "..") {
            std::fprintf(stderr, "kovi5-content manifest: %s is not under %s\n", args[i].c_str(), args[0].c_str());
            return 1;
        }
        platform::ModuleManifest::Entry entry;
        if (!platform::FileSha256(module, entry.sum, entry.size)) {
            std::fprintf(stderr, "kovi5-content manifest: cannot read %s\n", args[i].c_str());
            return 1;
        }
        manifest.Add(relative.generic_string(), entry);
    }
    // Read back through the program's own reader before it is put in place.
    const std::string text = manifest.Format();
    platform::ModuleManifest check;
    std::string why;
    if (!check.Parse(text, why)) {
        std::fprintf(stderr, "kovi5-content manifest: %s\n", why.c_str());
        return 1;
    }
    const fs::path out = folder / platform::kModuleManifestName;
    const fs::path temp = out.string() + ".new";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file << text;
        if (!file.flush()) {
            std::fprintf(stderr, "kovi5-content manifest: cannot write %s\n", temp.c_str());
            return 1;
        }
    }
    fs::rename(temp, out, ec);
    if (ec) {
        std::fprintf(stderr, "kovi5-content manifest: cannot write %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    return 0;
}

} // namespace

ContentCommand manifestCommand("manifest", "FOLDER MODULE...  list the modules' sizes and sums in FOLDER's manifest",
                               Manifest);
