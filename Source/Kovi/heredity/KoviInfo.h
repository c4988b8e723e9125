// The pet's persistent record, saved as its ".pet" file, and the adopted-pet store that lists the record of
// every adopted pet. The store's loading and saving come with the pet files.
#pragma once
#include "Engine/core/XDLink.h"
#include "Engine/core/XStruct.h"
#include "Engine/files/LoadInfo.h"
#include "Kovi/heredity/Genome.h"

#include <cstdint>
#include <memory>

class KoviInfo : public XSmartObject {
public:
    virtual ~KoviInfo();

    bool GetIsDependent() const { return isDependent != 0; }
    // A pet is at home, and counted by the screen saver, only while both are 0.
    bool GetIsPresent() const { return presenceWords[0] == 0 && presenceWords[1] == 0; }

    int32_t presenceWords[2] = {0, 0};
    // A young record kept inside its parent's file; never saved on its own.
    uint8_t isDependent = 0;
    // Set for a pet of one breed through and through: a litter of two such parents of one breed is one too.
    uint8_t sameBreed = 0;
    std::unique_ptr<Genome> genome;

    // Builds the adopted-pet list from the "Adopted Kovi" folder.
    static void LoadAdoptedPets();
    // Saves every adopted pet's record to its file.
    static void SaveAdoptedPets();
    // Converts pets saved by the second edition; `refresh` after a folder refresh, else at start-up.
    static void FixUpVersionIIKovi(bool refresh);

    // The records of the adopted pets; a pet's index here names it throughout the program.
    static tlvector<XTSmartPtr<KoviInfo>> s_AdoptedPetKoviInfo;
    // The load records of the adopted pets, parallel to s_AdoptedPetKoviInfo.
    static tlvector<LoadInfo> s_AdoptedPetLoadInfo;
};
