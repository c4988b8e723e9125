// What the adopted-pet store keeps about its files beside the records: the file each pet was read from (it is
// written back there), whether a save was lost, and the exit pass in which the pets on stage only bring their
// records up to date, so that the store writes each pet once.
#pragma once
#include <vector>

class KoviInfo;

class AdoptedPetFiles {
public:
    // The name of the file in the adopted folder that a listed pet was read from (null for a pet not read from
    // one, which is written under its name).
    static const char* FileOf(const KoviInfo* record);
    static void SetFileOf(const KoviInfo* record, const char* file);
    // True when a pet's last save failed and was given up (the run then ends with a failure status).
    static bool SavesLost();
    static void SetExitPass(bool on);
    static bool InExitPass();
    // Writes listed pet `mother` and her young `grown` (listed pets she no longer holds) to files of their own as
    // one step that a kill cannot split: the young are written whole where no scan lists them, then the mother
    // without them, and only then do they take their own names. A start that finds a young still waiting there
    // finishes its move, or drops it while its mother's file still holds it. False when a file was not written.
    static bool SaveGrownYoung(int mother, const std::vector<int>& grown);
};
