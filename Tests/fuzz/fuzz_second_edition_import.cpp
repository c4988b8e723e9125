// A second edition's pet file as the import takes it: the gender chosen is stored and the header summed again. A
// file that loaded before loads after with that gender, and what it loads as writes out in the second edition's
// form to bytes that load again and write out the same. The clock stands still at the seeds' last save; our dog
// breed counts as installed, so that any of the second edition's dog breed names finds it.
#include "Engine/core/XApex.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/PetFile.h"
#include "Kovi/world/DownloadInfo.h"
#include "Platform/Clock.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

bool Prepared()
{
    static platform::VirtualClock still(0, 1700000000);
    platform::SetClockSource(&still);
    LoadInfo breed(-1, "Dapple");
    breed.loadType = kLoadTypeDog;
    breed.ConstructDNameFromBName();
    DownloadInfo::s_DownloadedKovi.Append(breed);
    return true;
}

PetFileStatus Read(const std::string& bytes, LoadInfo& info, std::unique_ptr<KoviInfo>& record)
{
    record = std::make_unique<KoviInfo>();
    return ReadPetBytes(bytes, info, *record);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool prepared = Prepared();
    (void)prepared;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    LoadInfo before;
    std::unique_ptr<KoviInfo> record;
    const PetFileStatus was = Read(bytes, before, record);
    std::string kept = bytes;
    const bool female = size > 0 && (data[0] & 1);
    if (!SetSecondEditionGender(kept, female)) return 0;
    LoadInfo after;
    const PetFileStatus is = Read(kept, after, record);
    if (was == PetFileStatus::Ok && is != PetFileStatus::Ok) __builtin_trap();
    if (is != PetFileStatus::Ok) return 0;
    if ((after.flags & 0xC00u) != (female ? 0x800u : 0x400u)) __builtin_trap();

    std::string once, twice;
    if (WritePetBytes(after, *record, once, kPetStampOldest) != PetFileStatus::Ok) return 0;
    LoadInfo again;
    if (Read(once, again, record) != PetFileStatus::Ok) __builtin_trap();
    if (WritePetBytes(again, *record, twice, kPetStampOldest) != PetFileStatus::Ok || once != twice) __builtin_trap();
    return 0;
}
