// Pet files made by the content tool (`kovi5-content pet make`), once per test program, and the helpers that
// read and write them through the engine.
#pragma once
#include "Engine/files/LoadInfo.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/PetFile.h"
#include "Kovi/world/DownloadInfo.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace pet_test {

// The time the tool makes its pets at: their last save.
constexpr int64_t kMadeAt = 1700000000;

// kind: adult, pregnant or young; stamp: "3", "2" or "1235"; another seed gives another pet (GUID, session ID)
// of the same name.
inline const std::string& Fixture(const std::string& kind, const std::string& stamp = "3", int seed = 1)
{
    static testfiles::TempFolder folder;
    static std::map<std::string, std::string> made;
    const std::string key = kind + "-" + stamp + "-" + std::to_string(seed);
    auto it = made.find(key);
    if (it != made.end()) return it->second;
    const std::string path = (folder / (key + ".pet")).string();
    const int status = testfiles::RunProgram(
        {KOVI_CONTENT_TOOL, "pet", "make", kind, path, "--stamp", stamp, "--seed", std::to_string(seed)});
    EXPECT_EQ(status, 0) << "pet make " << key;
    const std::vector<uint8_t> bytes = testfiles::ReadFile(path);
    return made[key] = std::string(bytes.begin(), bytes.end());
}

struct Read {
    PetFileStatus status = PetFileStatus::Corrupt;
    LoadInfo info;
    std::unique_ptr<KoviInfo> record = std::make_unique<KoviInfo>();
    PetFileLayout layout;
};

inline Read ReadBytes(const std::string& bytes, int runMode = 2)
{
    Read r;
    PetReadOptions options;
    options.runMode = runMode;
    options.adopter = "Ada";
    r.status = ReadPetBytes(bytes, r.info, *r.record, options, &r.layout);
    return r;
}

inline std::string WriteBytes(const LoadInfo& info, const KoviInfo& record, int32_t stamp = kLoadInfoStamp)
{
    std::string out;
    EXPECT_EQ(WritePetBytes(info, record, out, stamp), PetFileStatus::Ok);
    return out;
}

// A catalogue record that makes a breed installed while the object lives.
class InstalledBreed {
public:
    InstalledBreed(const char* name, ELoadType type)
    {
        LoadInfo breed(-1, name);
        breed.loadType = type;
        breed.ConstructDNameFromBName();
        breed.itemNumber = 3;
        breed.flags = 0x21;
        DownloadInfo::s_DownloadedKovi.Append(breed);
    }
    ~InstalledBreed() { DownloadInfo::s_DownloadedKovi.SetSize(DownloadInfo::s_DownloadedKovi.GetCount() - 1); }
};

} // namespace pet_test
