// The user-made scenes in the area folder, as the Goto menu and the area refresh list them: the files there
// that carry the scene editor's head, not the scene modules beside them.
#pragma once
#include "Engine/files/FindFiles.h"

#include <filesystem>
#include <string>

class UserAreaFindFiles : public FindFiles {
public:
    // Empties the list and searches "\Resource\Area" for "*.env" again.
    void Find();
    // The n-th scene found: its file name cut at its last "."; empty for a bad index.
    std::string GetUserAreaName(int index) const;
    int GetCount() const { return m_FoundCount; }

    // Keeps a file only when its head is the scene editor's.
    bool FoundAFile(const char* relativeFolder, const char* fileName) override;

private:
    std::filesystem::path m_Searched;
};
