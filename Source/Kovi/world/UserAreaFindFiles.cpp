#include "Kovi/world/UserAreaFindFiles.h"

void UserAreaFindFiles::Find() { FindFiles::Find("\\Resource\\Area", "*.env", 0); }

std::string UserAreaFindFiles::GetUserAreaName(int index) const
{
    char name[260];
    if (!GetFoundFileName(index, name, sizeof name)) return {};
    std::string base(name);
    const size_t dot = base.find_last_of('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

bool UserAreaFindFiles::FoundAFile(const char*, const char*) { return false; }
