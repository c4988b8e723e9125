// The breeds of earlier editions' pets: the second edition's breed names in four languages, the first editions'
// body files, and which of our breeds stands in for each of the earlier catalogue's breeds.
#pragma once
#include "Engine/files/LoadInfo.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// When `name` is one of the second edition's breed names of the species of `loadType` (letter case ignored, any of
// its languages), replaces it with the name the earlier catalogue knows (the English one) and answers true.
bool NormaliseEarlierBreedName(char* name, size_t size, int loadType);

// Our breed that stands in for an earlier catalogue breed (its English name or its module's base name) of the
// species of `loadType`; null when the name is none of them.
const char* OurBreedForEarlierBreed(const char* name, int loadType);

// A first edition's body file (the last component of a profile's path, letter case ignored) of the first dog
// (kLoadTypeDog) or cat (kLoadTypeCat) edition: the earlier breed module it named and its number; null when the
// file is none of that edition's.
struct FirstEditionBreed {
    const char* bodyFile;
    const char* module;
    int number;
};
const FirstEditionBreed* FindFirstEditionBreed(const char* bodyFile, int loadType);

// What a first edition's profile says of its pet: the dog edition's "ruvo.ini" (section "Ruvo": "Pet Name", "age",
// "Your Pet") or a cat edition's pet file (section "Mauk": "petName", "Age1", "Cat1").
struct FirstEditionPet {
    std::string name;
    int age = 1;
    // Only the last component of the profile's path: a value never names a place outside the folder read.
    std::string bodyFile;
    const FirstEditionBreed* breed = nullptr;
};
// Nothing when the profile names no pet or a body file of no breed of that edition.
std::optional<FirstEditionPet> ReadFirstEditionProfile(std::string_view text, int loadType);

// The coat colours a first edition saved for its dog: the body description "saved.lnz" beside the profile
// ("[256 Ball Color]", one ball a line, 67 balls; "[256 Eyelid Color]"), against the breed's own body file.
// Entries the breed has too, and the eyes and irises, are -1 (unchanged); a coat colour (10 to 149) becomes the
// first colour of its ramp. Nothing when the saved file holds no ball colours.
struct FirstEditionColours {
    static constexpr int kBalls = 67;
    int32_t eyelid = -1;
    std::vector<int32_t> balls;
};
std::optional<FirstEditionColours> ReadFirstEditionColours(std::string_view saved, std::string_view breed,
                                                           int loadType);
