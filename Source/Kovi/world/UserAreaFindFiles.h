// The user-made scenes in the area folder, as the Goto menu and the area refresh list them.
#pragma once
#include "Engine/files/FindFiles.h"

#include <string>

class UserAreaFindFiles : public FindFiles {
public:
    // Scans the area folder again.
    void Find();
    // The n-th scene found: its file name without the extension; empty for a bad index.
    std::string GetUserAreaName(int index) const;
    int GetCount() const { return m_FoundCount; }

    // No scene editor writes scenes yet, so no file in the area folder is one of them.
    bool FoundAFile(const char* relativeFolder, const char* fileName) override;
};
