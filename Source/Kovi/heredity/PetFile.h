// The ".pet" file around a pet's record: the load record with its two sums and the GUID, the record's stream,
// the trailer and the thumbnails. These work on bytes in memory; KoviInfo::SaveAPet and LoadAnAdoptedPet put
// them to disk, and the content tool dumps and makes files with them.
#pragma once
#include "Engine/files/LoadInfo.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class KoviInfo;

enum class PetFileStatus {
    Ok,
    NotFound,          // error 6
    Corrupt,           // error 9
    UnknownStamp,      // error 10
    WrongSpecies,      // silent: the other edition's pet
    BreedMissing,      // a second edition's pet whose breed is not installed
    PregnantWithYoung, // refused: both a litter on the way and young kept
    CannotWrite,       // error 51
};

// Where the parts of a pet file lie, and its two sums as stored and as the bytes give them.
struct PetFileLayout {
    int32_t stamp = 0;
    size_t headerEnd = 0; // the body starts here
    size_t bodyEnd = 0;
    size_t trailerEnd = 0;
    size_t thumbnailEnd = 0;
    std::vector<size_t> youngThumbnailEnds;
    uint16_t storedHeaderSum = 0, headerSum = 0;
    uint16_t storedBodySum = 0, bodySum = 0;
};

inline constexpr int32_t kPetStampV2 = 0x0ACB0002;
inline constexpr int32_t kPetStampOldest = 1235;
// The second edition's body block.
inline constexpr size_t kOldestBodySize = 33220;
// Larger files are not ours; nothing bigger is read into memory.
inline constexpr size_t kMostPetFileBytes = 64u << 20;

// The unsigned sum of the bytes (0 for none).
uint32_t PetCheckSum(const void* bytes, size_t length);

// The file's bytes for the pet: its load record with stamp `stamp` (the current one unless a tool asks for an
// older form) and both sums, the record, the trailer and the thumbnails (a blank one stands for a missing
// picture, so every file written reads back). A record both pregnant and keeping young is refused.
PetFileStatus WritePetBytes(const LoadInfo& info, const KoviInfo& record, std::string& out,
                            int32_t stamp = kLoadInfoStamp, PetFileLayout* layout = nullptr);

struct PetReadOptions {
    bool headerOnly = false;
    // The edition: 0 cats only, 1 dogs only, 2 both.
    int runMode = 2;
    // The adopter named in a converted second edition's pet.
    const char* adopter = "";
};

// Reads a pet file's bytes into `info` and `record`; on any failure both stay as they were. The body sum is
// taken over the bytes as read. Time away from `lastSaved` counts as one day at most.
PetFileStatus ReadPetBytes(const std::string& bytes, LoadInfo& info, KoviInfo& record,
                           const PetReadOptions& options = {}, PetFileLayout* layout = nullptr);

// A second edition's pet file as the import keeps it: the gender chosen stored in its load record's flags (0x800
// female, 0x400 male) and the header sum made again over the 800 bytes. False, the bytes unchanged, unless they
// start with a second edition's load record.
bool SetSecondEditionGender(std::string& bytes, bool female);

// The error number that reports a status (0 for none or a silent one).
int PetFileError(PetFileStatus status);
