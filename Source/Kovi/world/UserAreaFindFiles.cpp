#include "Kovi/world/UserAreaFindFiles.h"

#include "Engine/core/XStrings.h"

void UserAreaFindFiles::Find() { FindFiles::Find("\\Resource\\Area", "*.env", 0); }

std::string UserAreaFindFiles::GetUserAreaName(int index) const
{
    char name[260];
    if (!GetFoundFileName(index, name, sizeof name)) return {};
    RemoveExtension(name);
    return name;
}

bool UserAreaFindFiles::FoundAFile(const char*, const char*) { return false; }
