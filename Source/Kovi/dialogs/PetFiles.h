// What the pet boxes do to the adopted pets' files. A file of the user's is never replaced: moves out of the
// adopted folder take a free numbered name, a rename writes the new file before the old one goes, and a copy
// never lands on the pet's own file.
#pragma once
#include <filesystem>
#include <string>
#include <system_error>

// The adopted folder's host path, made when missing; empty when it cannot be.
std::filesystem::path AdoptedFolderPath();
// The name of adopted pet `index`'s file in the adopted folder: the one it was read from, else its name's.
std::string AdoptedPetFileName(int index);

struct PetMove {
    std::filesystem::path destination;
    std::error_code error;
    explicit operator bool() const { return !error; }
};
// Moves adopted pet `index`'s file into `folder` under the user root ("Returned Kovi") as NAME.pet, else
// NAME2.pet, NAME3.pet, ... The pet stays listed either way.
PetMove MovePetFileAway(int index, const char* folder);

enum class ERename {
    kRenamed,
    kTaken,    // another file has the new name
    kNotSaved, // the new file could not be written; the old one is kept
};
// Gives adopted pet `index` a new name and its file with it. The new file is written first; the old one is
// removed only when it was this pet's own and is not the new file itself (a change of letter case). Nothing
// changes unless the answer is kRenamed.
ERename RenamePetAndFile(int index, const std::string& newName);

// Whether adopted pet `index` may take `name`: no file of that name is there, other than its own.
bool PetFileNameFree(int index, const std::string& name);

// Saves adopted pet `index` unless the file it would write belongs to another listed pet; false when not saved.
bool SavePetKeepingOthersFiles(int index);

enum class ECopy { kCopied, kOntoItself, kExists, kFailed };
struct PetCopy {
    ECopy result = ECopy::kFailed;
    std::filesystem::path destination;
    std::error_code error;
};
// Copies adopted pet `index`'s file to `destination`. Into the adopted folder a taken name gets a number and
// the store gives the copy an identity of its own when it reads it; elsewhere an existing file is replaced
// (whole or not at all) only with `replace`, else the answer is kExists.
PetCopy CopyPetFile(int index, const std::filesystem::path& destination, bool replace);
// Whether `path` is adopted pet `index`'s own file, by whatever name or link it is reached.
bool IsPetsOwnFile(int index, const std::filesystem::path& path);
// Whether `folder` is the adopted folder (by identity, not by spelling).
bool IsAdoptedFolder(const std::filesystem::path& folder);
