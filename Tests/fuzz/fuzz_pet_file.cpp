// A whole pet file from disk: any bytes must load or be refused, and a pet that loads must write out to bytes
// that load again and write out the same. The clock stands still at the seeds' last save, so no date moves, and
// our dog breed counts as installed, so a second edition's pet can load too. A loaded pet's trick slots are
// repaired as a pet taking the record repairs them, after which every slot must hold a trick.
#include "Engine/core/XApex.h"
#include "Engine/core/XTimestamp.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/PetFile.h"
#include "Kovi/pet/TrickRecord.h"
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool prepared = Prepared();
    (void)prepared;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    LoadInfo info;
    auto record = std::make_unique<KoviInfo>();
    if (ReadPetBytes(bytes, info, *record) != PetFileStatus::Ok) return 0;
    trickmemory::RepairSlots(*record, [](int gesture) { return TrickMemoryType{102, 531 + gesture, -1, -1}; });
    for (int i = 0; i < trickmemory::kSlots; ++i)
        if (!trickmemory::IsValidSlot(trickmemory::GetSlot(*record, i))) __builtin_trap();
    // A load moves the dates for the time away since the last save; a save says they now stand at the time of
    // saving, or the next load would move them again.
    record->times[KoviInfoPOD::kLastSaved] = int32_t(XTimestamp::Now().GetTime());
    std::string once, twice;
    if (WritePetBytes(info, *record, once, info.stamp) != PetFileStatus::Ok) return 0;
    LoadInfo infoAgain;
    auto again = std::make_unique<KoviInfo>();
    if (ReadPetBytes(once, infoAgain, *again) != PetFileStatus::Ok) __builtin_trap();
    if (WritePetBytes(infoAgain, *again, twice, infoAgain.stamp) != PetFileStatus::Ok || once != twice)
        __builtin_trap();
    return 0;
}
