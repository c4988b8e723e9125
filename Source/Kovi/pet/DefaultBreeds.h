// Our two default breeds as everything names them: the module the build makes for each, the catalogue entry it
// offers, the pet files the content tool writes, and the bodies and scripts its pets are made of.
#pragma once
#include "Engine/files/LoadInfo.h"

#include <cstdint>

struct DefaultBreed {
    const char* name;    // the module's base name (its file name), the catalogue's and a pet file's breed
    ELoadType loadType;  // dog or cat
    int16_t classID;     // record 0 of the module's item table
    const char* module;  // where the catalogue finds the module
    const char* folder;  // the species' folder of ball frames and scripts
    const char* species; // the base name of the species' ball frames and scripts there
    const char* body;    // the breed's body description
    const char* scripts; // the species' animation scripts
};

inline constexpr DefaultBreed kDappleBreed{"Dapple", kLoadTypeDog, 6001, "\\Resource\\Ruvo\\Dapple.dog",
                                           "\\KviFiles\\Dog\\", "Dog", "\\KviFiles\\Dog\\Dapple\\Dapple.lnz",
                                           "\\KviFiles\\Dog\\Dog.scp"};
inline constexpr DefaultBreed kTansyBreed{"Tansy", kLoadTypeCat, 6002, "\\Resource\\Mauk\\Tansy.cat",
                                          "\\KviFiles\\Cat\\", "Cat", "\\KviFiles\\Cat\\Tansy\\Tansy.lnz",
                                          "\\KviFiles\\Cat\\Cat.scp"};
