/*
 * Turns names written with either slash and in any letter case into host paths under one of two
 * roots, content or user. Split cuts a name into components and refuses those that point
 * elsewhere, RootOf picks the root from the leading components, and the two Resolve methods walk
 * down from there, matching each component to what is on disk. ChooseRoots settles the roots from
 * options, environment and defaults, and ThePathResolver applies it once for the shared resolver.
 */
#include "Platform/PathResolver.h"

#include <algorithm>
#include <cstdlib>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Folds ASCII letters only; other bytes, such as those of UTF-8 letters, must match exactly.
char FoldCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Absolute and lexically clean, without a trailing separator, so prefixes compare component by component.
fs::path NormalRoot(const fs::path& root)
{
    // An empty root means "none" and stays empty, where making it absolute could yield the working
    // folder.
    if (root.empty()) return {};
    std::error_code ec;
    fs::path p = fs::absolute(root, ec);
    if (ec) p = root;
    p = p.lexically_normal();
    // "/a/b/" has an empty last part and becomes "/a/b"; "/" has no relative part and is left
    // alone.
    if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
    return p;
}

// Strips `root` off the front of `parts` when the host path they spell lies inside it.
bool StripRoot(const fs::path& root, std::vector<std::string>& parts)
{
    // An empty root has no components and would otherwise match every path.
    if (root.empty()) return false;
    std::vector<std::string> rootParts;
    for (const fs::path& c : root.relative_path()) rootParts.push_back(c.string());
    if (rootParts.size() > parts.size()) return false;
    // Whole components are compared, with letter case, so the root "/a/b" does not match "/a/bc".
    // On a mismatch parts is unchanged, which lets Split try the other root.
    if (!std::equal(rootParts.begin(), rootParts.end(), parts.begin())) return false;
    parts.erase(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(rootParts.size()));
    return true;
}

fs::path Join(fs::path base, const std::vector<std::string>& parts, size_t from)
{
    for (size_t i = from; i < parts.size(); ++i) base /= parts[i];
    return base;
}

bool IsFolder(const fs::path& p)
{
    // With an error code, a path that cannot be examined simply counts as no folder.
    std::error_code ec;
    return fs::is_directory(p, ec);
}

const char* HomeFolder(const EnvironmentLookup& environment)
{
    const char* home = environment("HOME");
    // A HOME that is set but empty counts as unset, and the user database is asked instead. Null
    // means that neither gave a folder.
    if (home && *home) return home;
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir && *entry->pw_dir ? entry->pw_dir : nullptr;
}

} // namespace

bool SameNameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

// Gives the spelling found on disk, or an empty string when nothing matches or the folder cannot
// be read.
std::string FindEntryIgnoringCase(const fs::path& folder, std::string_view name)
{
    std::error_code ec;
    // The exact spelling wins without a scan. symlink_status looks at the link itself, so a link
    // with a missing target still counts as an entry.
    if (fs::exists(fs::symlink_status(folder / name, ec))) return std::string(name);
    std::string best;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string entry = it->path().filename().string();
        // Several spellings of one name: take the same one every time.
        if (SameNameIgnoringCase(entry, name) && (best.empty() || entry < best)) best = std::move(entry);
    }
    return best;
}

PathResolver::PathResolver(const fs::path& contentRoot, const fs::path& userRoot) { SetRoots(contentRoot, userRoot); }

void PathResolver::SetRoots(const fs::path& contentRoot, const fs::path& userRoot)
{
    m_content = NormalRoot(contentRoot);
    m_user = NormalRoot(userRoot);
}

// On success components holds the name relative to a root: "a//b/./c" gives a, b, c. An empty name
// succeeds with no components, which stands for the root itself.
bool PathResolver::Split(std::string_view name, std::vector<std::string>& components) const
{
    components.clear();
    if (name.find('\0') != std::string_view::npos) return false;
    // "C:x" and "C:\x" name another drive; "\\server\share" and "//server" another machine.
    if (name.size() >= 2 && name[1] == ':' && ((name[0] | 0x20) >= 'a' && (name[0] | 0x20) <= 'z')) return false;
    if (name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1])) return false;
    // Only '/' starts a host path. A single leading backslash yields an empty part that is
    // dropped, so "\x" is the same as "x".
    const bool hostPath = !name.empty() && name[0] == '/';

    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        std::string_view part = name.substr(start, end - start);
        // Refused outright, not folded away, so "a/../b" fails as well.
        if (part == "..") return false;
        if (!part.empty() && part != ".") components.emplace_back(part);
        start = end + 1;
    }

    if (hostPath) {
        // The longer root first, in case one root lies inside the other.
        const fs::path* first = &m_content;
        const fs::path* second = &m_user;
        if (std::distance(second->begin(), second->end()) > std::distance(first->begin(), first->end()))
            std::swap(first, second);
        // With the root "/srv/k", the name "/srv/k/Resource/x" leaves Resource and x. A host path
        // under neither root is refused.
        if (!StripRoot(*first, components) && !StripRoot(*second, components)) {
            components.clear();
            return false;
        }
    }
    return true;
}

PathRoot PathResolver::RootOf(const std::vector<std::string>& components)
{
    static constexpr std::string_view kUserFolders[] = {
        "Adopted Kovi", "Returned Kovi", "RunAway Kovi", "KoviPix", "Kovi Missing Breedz", "Invalid Kovi II Kovi",
    };
    if (components.empty()) return PathRoot::Content;
    for (std::string_view folder : kUserFolders)
        if (SameNameIgnoringCase(components[0], folder)) return PathRoot::User;
    // Only Keys goes to the user root; the rest of Resource, and Resource by itself, stay with the
    // content.
    if (components.size() >= 2 && SameNameIgnoringCase(components[0], "Resource") &&
        SameNameIgnoringCase(components[1], "Keys"))
        return PathRoot::User;
    return PathRoot::Content;
}

ResolvedPath PathResolver::ResolveForReading(std::string_view name) const
{
    ResolvedPath result;
    std::vector<std::string> parts;
    if (!Split(name, parts)) return result;
    result.root = RootOf(parts);
    fs::path current = RootPath(result.root);
    result.status = PathStatus::Missing;
    // Without a root the answer is Missing with an empty path.
    if (current.empty()) return result;

    std::error_code ec;
    // Trying the name as spelled first avoids scanning folders when the case already matches.
    fs::path exact = Join(current, parts, 0);
    if (fs::exists(exact, ec)) {
        result.status = PathStatus::Ok;
        result.path = std::move(exact);
        return result;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string entry = IsFolder(current) ? FindEntryIgnoringCase(current, parts[i]) : std::string();
        if (entry.empty()) {
            // A missing name keeps the real spelling as far as it matched: if only "resource"
            // exists, "Resource/Foo/x" gives "resource/Foo/x" under the root.
            result.path = Join(current, parts, i);
            return result;
        }
        current /= entry;
    }
    result.path = current;
    // FindEntryIgnoringCase accepts a link whose target is gone, but exists follows it, so such a
    // name stays Missing.
    if (fs::exists(current, ec)) result.status = PathStatus::Ok;
    return result;
}

// Ok means the parent folder exists and the path can be used; the file itself need not exist. A
// name with no components is answered as Missing.
ResolvedPath PathResolver::ResolveForWriting(std::string_view name, bool createFolders) const
{
    ResolvedPath result;
    std::vector<std::string> parts;
    if (!Split(name, parts)) return result;
    result.root = RootOf(parts);
    fs::path current = RootPath(result.root);
    result.status = PathStatus::Missing;
    result.path = Join(current, parts, 0);
    if (current.empty() || parts.empty()) return result;

    std::error_code ec;
    if (!IsFolder(current)) {
        if (!createFolders) return result;
        fs::create_directories(current, ec);
        if (!IsFolder(current)) return result;
    }
    // Stops before the last component, which names the file and is not created here.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        std::string entry = FindEntryIgnoringCase(current, parts[i]);
        if (entry.empty()) {
            if (!createFolders) return result;
            entry = parts[i];
            // The error is not looked at because the folder check below catches a failed creation,
            // as well as a plain file standing where a folder is needed.
            fs::create_directory(current / entry, ec);
        }
        current /= entry;
        if (!IsFolder(current)) {
            result.path = Join(current, parts, i + 1);
            return result;
        }
    }
    // An existing file keeps its spelling: writing "SAVE.DAT" beside "save.dat" reuses the old
    // file and does not add a second one that differs only in case.
    std::string last = FindEntryIgnoringCase(current, parts.back());
    result.path = current / (last.empty() ? parts.back() : last);
    result.status = PathStatus::Ok;
    return result;
}

PathResolver& ThePathResolver()
{
    // Built at the first call. No options are passed, so the environment and the executable's
    // place decide the roots.
    static PathResolver resolver = [] {
        RootChoice roots = ChooseRoots(nullptr, nullptr, [](const char* n) { return std::getenv(n); },
                                       ExecutableFolder());
        return PathResolver(roots.content, roots.user);
    }();
    return resolver;
}

// A folder counts as content when it has a regular file translationkit.txt inside Resource, both
// in any letter case.
bool HoldsContent(const fs::path& folder)
{
    const std::string resource = FindEntryIgnoringCase(folder, "Resource");
    if (resource.empty()) return false;
    const std::string kit = FindEntryIgnoringCase(folder / resource, "translationkit.txt");
    std::error_code ec;
    return !kit.empty() && fs::is_regular_file(folder / resource / kit, ec);
}

RootChoice ChooseRoots(const char* rootOption, const char* userOption, const EnvironmentLookup& environment,
                       const fs::path& executableFolder)
{
    auto given = [](const char* value) { return value && *value; };
    RootChoice choice;

    std::string chosenBy;
    // The first source that is set is the only one tried: a --root folder without content does not
    // fall back to KOVI_ROOT or the defaults.
    if (given(rootOption)) {
        choice.tried = {NormalRoot(rootOption)};
        chosenBy = " (--root)";
    } else if (const char* env = environment("KOVI_ROOT"); given(env)) {
        choice.tried = {NormalRoot(env)};
        chosenBy = " (KOVI_ROOT)";
    } else {
        choice.tried = {NormalRoot(executableFolder / "root"), NormalRoot(executableFolder / ".." / "share" / "kovi5")};
    }
    const auto found = std::find_if(choice.tried.begin(), choice.tried.end(), HoldsContent);
    // tried has at least one folder here, so content is set even on failure, and error tells the
    // two cases apart.
    choice.content = found != choice.tried.end() ? *found : choice.tried.front();
    if (found == choice.tried.end()) {
        choice.error = "no content found in ";
        for (size_t i = 0; i < choice.tried.size(); ++i)
            choice.error += (i ? " or " : "") + choice.tried[i].string();
        choice.error += chosenBy + "; choose the content folder with --root DIR or KOVI_ROOT=DIR";
    }

    if (given(userOption)) {
        choice.user = userOption;
    } else if (const char* env = environment("KOVI_USER"); given(env)) {
        choice.user = env;
    } else if (const char* xdg = environment("XDG_DATA_HOME"); given(xdg) && xdg[0] == '/') {
        // A relative XDG_DATA_HOME is invalid and ignored.
        choice.user = fs::path(xdg) / "kovi5";
    } else if (const char* home = HomeFolder(environment)) {
        // Reached only when no option or usable variable named a user folder.
        choice.user = fs::path(home) / ".local" / "share" / "kovi5";
    } else if (choice.error.empty()) {
        // An earlier content error is kept in preference to this one. The user root then stays
        // empty.
        choice.error = "no home folder: give the user folder with --user DIR or KOVI_USER";
    }
    choice.user = NormalRoot(choice.user);
    return choice;
}

fs::path ExecutableFolder()
{
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read the result is empty, and the default roots in ChooseRoots
    // become relative to the working folder.
    return ec ? fs::path() : self.parent_path();
}

} // namespace platform
