// kovi5-content lnz FILE [--root DIR]: loads a body description through the engine and prints what it read,
// so a new file can be checked before a pet wears it. Exits non-zero when the file cannot be loaded.
#include "ContentCommand.h"

#include "Engine/core/XApex.h"
#include "Engine/files/XMemory.h"
#include "Model/description/Zavev.h"
#include "Platform/PathResolver.h"
#include "Platform/Trace.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Any species value other than cat or dog prints as none, so an unset or unknown species still
// gives a readable line.
const char* SpeciesName(int species)
{
    switch (species) {
    case kSpeciesCat: return "cat";
    case kSpeciesDog: return "dog";
    default: return "none";
    }
}

// The file's name as the program writes it: from the root, with backslashes.
bool ProgramPath(const fs::path& root, const fs::path& file, std::string& out)
{
    std::error_code ec;
    // Both paths are made canonical first, so dot segments and symbolic links in either one don't
    // upset the comparison.
    const fs::path relative = fs::weakly_canonical(file, ec).lexically_relative(fs::weakly_canonical(root, ec));
    // A leading ".." means the file lies outside the root, and an empty result means no relative
    // path exists, as between two Windows drives.
    if (ec || relative.empty() || *relative.begin() == "..") return false;
    out.clear();
    // Every part gets a backslash before it, the first included: root "content" and file
    // "content/cats/a.lnz" give "\cats\a.lnz".
    for (const fs::path& part : relative) {
        out += '\\';
        out += part.string();
    }
    return true;
}

// Reads the tables that LoadZavevFile filled, so it must run after a successful load.
void PrintTables(Zavev& z)
{
    std::printf("breed:        %s\n", z.mBreedName[0] ? z.mBreedName : "(none)");
    std::printf("species:      %s, version %d\n", SpeciesName(z.mSpecies), z.mVersion);
    std::printf("balls:        %d base, %d added\n", z.mNumBaseBalls, z.mNumAddBalls);
    int paint = 0, missing = 0, omitted = 0, whiskers = 0;
    for (const TextureInfo& info : z.mTextureInfo) paint += info.paintBalls.GetCount();
    for (int i = 0; i < z.GetNumTextures(); ++i) missing += z.GetTexture(i).texture ? 0 : 1;
    for (int ball = 0; ball < z.GetNumBallsInUse(); ++ball) omitted += z.mOmitted[ball];
    // The whisker table is read up to its first entry with equal ends; anything after that entry
    // is not counted.
    for (const WhiskerInfo& w : z.mWhiskers) {
        if (w.start == w.end) break;
        ++whiskers;
    }
    std::printf("lines:        %d\n", z.mNumLines);
    std::printf("whiskers:     %d\n", whiskers);
    std::printf("paint balls:  %d\n", paint);
    std::printf("textures:     %d (%d without a picture)\n", z.GetNumTextures(), missing);
    std::printf("omitted:      %d\n", omitted);
    std::printf("moves:        %d, projections: %d\n", z.mNumMoves, z.mNumProjections);
    std::printf("key balls:   ");
    for (int32_t k : z.mKeyBalls) std::printf(" %d", k);
    std::printf("\neyes:         %d %d, irises %d %d\n", z.mEyes[0], z.mEyes[1], z.mEyes[2], z.mEyes[3]);
    std::printf("scales:       %d %d\n", z.mDefaultScales[0], z.mDefaultScales[1]);
    std::printf("head balls:   %d\n", z.mNumHeadBalls);
}

// Returns 2 for bad arguments, 1 for a file outside the root and 0 once the file has loaded, even
// with warnings. A failed load leaves as an ErrorType exception.
int Run(const std::vector<std::string>& args)
{
    std::string file, root;
    for (size_t i = 0; i < args.size(); ++i) {
        // A trailing --root without a value, an unknown option or a second file name all fall
        // through to the usage message.
        if (args[i] == "--root" && i + 1 < args.size()) root = args[++i];
        else if (file.empty() && args[i].rfind("--", 0) != 0) file = args[i];
        else {
            std::fprintf(stderr, "usage: kovi5-content lnz FILE [--root DIR]\n");
            return 2;
        }
    }
    if (file.empty()) {
        std::fprintf(stderr, "usage: kovi5-content lnz FILE [--root DIR]\n");
        return 2;
    }
    if (root.empty()) root = fs::path(file).parent_path().string();
    // A bare name such as "a.lnz" has no parent folder, so the current directory becomes the root
    // and the name becomes "\a.lnz".
    if (root.empty()) root.assign(1, '.');
    platform::PathResolver& resolver = platform::ThePathResolver();
    // Only the content root changes; the user root is passed back as it was.
    resolver.SetRoots(root, resolver.UserRoot());
    std::string name;
    if (!ProgramPath(root, file, name)) {
        std::fprintf(stderr, "kovi5-content lnz: %s is not inside the content root %s\n", file.c_str(), root.c_str());
        return 1;
    }

    std::vector<std::string> warnings;
    // The sink holds a reference to the local list, so it must be removed on every way out of Run
    // after this point.
    platform::SetTraceSink([&](unsigned, const char* line) { warnings.emplace_back(line); }, platform::kTraceWarning);
    auto printWarnings = [&] {
        for (const std::string& w : warnings) std::printf("%s\n", w.c_str());
    };

    Zavev z;
    try {
        z.LoadZavevFile(name.c_str(), nullptr, 1);
    } catch (ErrorType) {
        // Rethrowing destroys the list, so the sink goes first; the warnings are printed here
        // because they may explain the failure.
        platform::SetTraceSink(nullptr);
        printWarnings();
        throw;
    }
    std::printf("file:         %s (seed 1)\n", name.c_str());
    PrintTables(z);

    char young[260];
    if (z.GetKittenLnzFileName(young, sizeof young)) {
        XMemory probe;
        const bool found = probe.TestLoadFromFile(young, "r", 0) == kErrNone;
        std::printf("young pet:    %s%s\n", young, found ? "" : " (missing)");
        // Added straight to the list, so a missing young file counts in the total but does not
        // change the exit code.
        if (!found) warnings.push_back(std::string("#### WARNING: young pet file not found: ") + young);
    }

    std::printf("sections:\n");
    const ZavevDict& dict = z.GetCache().GetDict();
    for (int i = 0; i < dict.GetCount(); ++i) {
        const CachedEntry& entry = dict.GetEntry(i);
        std::printf("  %-28s %3d line(s)%s\n", entry.key, entry.lines.GetCount() - 1,
                    entry.used ? "" : "  (kept, not read by the body loader)");
    }
    // Removed only after the last query of the description, so warnings raised by those queries
    // are listed too.
    platform::SetTraceSink(nullptr);
    printWarnings();
    std::printf("warnings: %zu\n", warnings.size());
    return 0;
}

const ContentCommand kLnz("lnz", "FILE [--root DIR]  load a body description and print what it holds", Run);

} // namespace
