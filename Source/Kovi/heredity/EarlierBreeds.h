// The breeds of earlier editions' pets: the second edition's breed names in four languages, the first editions'
// body files, and which of our breeds stands in for each of the earlier catalogue's breeds.
#pragma once
#include "Engine/files/LoadInfo.h"

#include <cstddef>

// When `name` is one of the second edition's breed names of the species of `loadType` (letter case ignored, any of
// its languages), replaces it with the name the earlier catalogue knows (the English one) and answers true.
bool NormaliseEarlierBreedName(char* name, size_t size, int loadType);

// Our breed that stands in for an earlier catalogue breed (its English name or its module's base name) of the
// species of `loadType`; null when the name is none of them.
const char* OurBreedForEarlierBreed(const char* name, int loadType);

// A first edition's body file (the last component of a profile's path, letter case ignored) of the first dog
// (kLoadTypeDog) or cat (kLoadTypeCat) edition: the earlier breed module it named and its number; false when the
// file is none of that edition's.
struct FirstEditionBreed {
    const char* bodyFile;
    const char* module;
    int number;
};
const FirstEditionBreed* FindFirstEditionBreed(const char* bodyFile, int loadType);
