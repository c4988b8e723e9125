#include "Kovi/world/UserAreaFindFiles.h"

#include "Engine/core/XStrings.h"
#include "Kovi/world/DownloadInfo.h"
#include "Platform/PathResolver.h"

#include <fstream>

void UserAreaFindFiles::Find()
{
    // The folder is found the way every program path is (letter case ignored, in its root); without it
    // there is nothing to list.
    const platform::ResolvedPath folder = platform::ThePathResolver().ResolveForReading("\\Resource\\Area");
    m_Searched = folder.Ok() ? folder.path : std::filesystem::path();
    if (m_Searched.empty()) {
        FindFiles::Find(nullptr, nullptr, 0); // only empties the list
        return;
    }
    FindFiles::Find(m_Searched.string().c_str(), "*.env", 0);
}

std::string UserAreaFindFiles::GetUserAreaName(int index) const
{
    char name[260];
    if (!GetFoundFileName(index, name, sizeof name)) return {};
    RemoveExtension(name);
    return name;
}

bool UserAreaFindFiles::FoundAFile(const char* relativeFolder, const char* fileName)
{
    if (m_Searched.empty() || !fileName) return false;
    std::ifstream in(m_Searched / (relativeFolder ? relativeFolder : "") / fileName, std::ios::binary);
    return in && DownloadInfo::IsValidUserArea(in);
}
