// Maps the program's own paths ("\Art\palette.bmp", "Adopted Kovi\Rex.pet") to files under two roots with one
// layout: the read-only content root and the user root that holds what the program writes.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class PathRoot : uint8_t { Content, User };

enum class PathStatus : uint8_t {
    Ok,      // reading: the entry exists; writing: its folder exists (the file itself may not)
    Missing, // a component is missing, is not a folder, or a folder could not be made
    Refused, // the name is absolute, has a drive, is UNC or climbs with ".."; it never reaches the file system
};

struct ResolvedPath {
    PathStatus status = PathStatus::Refused;
    PathRoot root = PathRoot::Content;
    // The host path; for Missing the path as far as it was found, the rest as given. Empty when refused.
    std::filesystem::path path;

    bool Ok() const { return status == PathStatus::Ok; }
    bool Refused() const { return status == PathStatus::Refused; }
};

// Names use `\` or `/` between components. A leading `\` means the root, as the program writes its paths;
// a leading `/` is a host path and is taken only when it lies inside one of the two roots.
// Letter case is ignored per component (an exact match wins); a new file keeps the case it was given.
class PathResolver {
public:
    PathResolver() = default;
    PathResolver(const std::filesystem::path& contentRoot, const std::filesystem::path& userRoot);

    void SetRoots(const std::filesystem::path& contentRoot, const std::filesystem::path& userRoot);
    const std::filesystem::path& ContentRoot() const { return m_content; }
    const std::filesystem::path& UserRoot() const { return m_user; }

    ResolvedPath ResolveForReading(std::string_view name) const;
    // With createFolders, missing folders on the way (and the root) are made in the case given.
    ResolvedPath ResolveForWriting(std::string_view name, bool createFolders) const;

    // The components of a name relative to its root, "." and empty ones dropped; false when the name is refused.
    bool Split(std::string_view name, std::vector<std::string>& components) const;
    // The folders the program writes live under the user root; everything else under the content root.
    static PathRoot RootOf(const std::vector<std::string>& components);

private:
    const std::filesystem::path& RootPath(PathRoot root) const { return root == PathRoot::User ? m_user : m_content; }

    std::filesystem::path m_content;
    std::filesystem::path m_user;
};

// The resolver the program's files go through. Until the shell sets it, its roots come from the environment.
PathResolver& ThePathResolver();

// Names are equal when they differ only in the letter case of A-Z.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// The entry of `folder` whose name equals `name` ignoring case (the exact name first); empty when none.
std::string FindEntryIgnoringCase(const std::filesystem::path& folder, std::string_view name);

struct RootChoice {
    std::filesystem::path content;
    std::filesystem::path user;
    // The content folders looked at, in order; content is the first that holds the content, else the first.
    std::vector<std::filesystem::path> tried;
    std::string error; // one line, set when no folder holds the content or no user root could be found
};

using EnvironmentLookup = std::function<const char*(const char* name)>;

// Content root: the option, else KOVI_ROOT (a folder chosen so is the only one tried), else `root` beside the
// executable (what the build makes), else the installed `../share/kovi5`. User root: option, else KOVI_USER,
// else $XDG_DATA_HOME/kovi5, else ~/.local/share/kovi5. Null or empty options count as not given.
RootChoice ChooseRoots(const char* rootOption, const char* userOption, const EnvironmentLookup& environment,
                       const std::filesystem::path& executableFolder);

// Whether a folder holds the program's content (the text every run reads first).
bool HoldsContent(const std::filesystem::path& folder);

// The folder that holds the running program file.
std::filesystem::path ExecutableFolder();

} // namespace platform
