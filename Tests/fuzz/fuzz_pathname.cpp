// Names from data through the path resolver: whatever they hold, a name that is not refused must stay inside
// one of the two roots.
#include "Platform/PathResolver.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Both roots sit under one fresh temporary folder, held by a static in the entry point, so every
// input in the process resolves against the same small tree and normal exit removes it.
struct Roots {
    fs::path base;
    platform::PathResolver resolver;
    Roots()
    {
        std::string pattern = (fs::temp_directory_path() / "kovi-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        base = pattern;
        fs::create_directories(base / "content" / "Art" / "Sprites");
        fs::create_directories(base / "user" / "Adopted Kovi");
        std::ofstream(base / "content" / "Art" / "Palette.BMP") << "p";
        std::ofstream(base / "user" / "Adopted Kovi" / "Rex.pet") << "r";
        resolver.SetRoots(base / "content", base / "user");
    }
    ~Roots()
    {
        // With an error code, a failed removal is ignored; a throw out of a destructor would end
        // the process.
        std::error_code ec;
        fs::remove_all(base, ec);
    }
};

bool Inside(const fs::path& p, const fs::path& root)
{
    // Compares whole components, so a root ending in "content" does not match "content2", as a
    // string prefix would.
    auto r = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
    if (r.first != root.end()) return false;
    // Past the root no dot component may remain: "content/../user" has the right prefix yet leaves
    // it.
    return std::none_of(r.second, p.end(), [](const fs::path& c) { return c == ".." || c == "."; });
}

void Check(const Roots& roots, const platform::ResolvedPath& r)
{
    if (r.Refused()) {
        // A refusal must carry no path that a caller could still open.
        if (!r.path.empty()) std::abort();
        return;
    }
    const fs::path& root = r.root == platform::PathRoot::User ? roots.resolver.UserRoot() : roots.resolver.ContentRoot();
    if (!Inside(r.path, root)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Roots roots;
    std::string name(reinterpret_cast<const char*>(data), size);
    Check(roots, roots.resolver.ResolveForReading(name));
    Check(roots, roots.resolver.ResolveForWriting(name, false));
    return 0;
}
