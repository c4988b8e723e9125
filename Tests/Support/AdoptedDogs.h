// Two adopted dogs left out in the playpen at the last shutdown, each with its own identity: their pet files and
// the settings file that brings them out in a run of the program (at frames 1 and 80). Made from the adult dog
// our content tool wrote for the pet-file fuzz corpus.
#pragma once
#include "Engine/files/CDataFile.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/PetFile.h"
#include "Platform/SettingsStore.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

struct AdoptedDogs {
    // The pets' files under user/Adopted Kovi and the settings under config/kovi5 of `folder`; ok tells whether
    // both were made.
    explicit AdoptedDogs(const std::filesystem::path& folder, const std::filesystem::path& fixture)
    {
        namespace fs = std::filesystem;
        fs::create_directories(folder / "user" / "Adopted Kovi");
        fs::create_directories(folder / "config" / "kovi5");
        std::ifstream in(fixture, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        uint8_t playpen[16] = {};
        for (int i = 0; i < 2; ++i) {
            LoadInfo info;
            KoviInfo record;
            if (ReadPetBytes(bytes, info, record) != PetFileStatus::Ok) return;
            info.id = int16_t(201 + i);
            info.guid.Generate();
            if (record.ancestry) record.ancestry->guid = info.guid;
            std::string out;
            if (WritePetBytes(info, record, out) != PetFileStatus::Ok) return;
            const fs::path path = folder / "user" / "Adopted Kovi" / ("Dog" + std::to_string(i) + ".pet");
            std::ofstream(path, std::ios::binary) << out;
            pets.emplace_back(path, out);
            playpen[2 * i] = uint8_t(info.id);
        }
        platform::SettingsStore store(folder / "config" / "kovi5" / "settings");
        const char* key = g_DataFile.GetFullKey();
        ok = store.CreateKey(key) == platform::SettingsStatus::kOk &&
             store.SetValue(key, "Pets in Playpen", CDataFile::kTypeBinary, playpen, sizeof playpen) ==
                 platform::SettingsStatus::kOk;
    }

    std::vector<std::pair<std::filesystem::path, std::string>> pets;
    bool ok = false;
};
