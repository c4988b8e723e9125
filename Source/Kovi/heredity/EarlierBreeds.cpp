#include "Kovi/heredity/EarlierBreeds.h"

#include "Engine/core/XStrings.h"
#include "Kovi/pet/DefaultBreeds.h"
#include "Platform/ProfileFile.h"

#include <charconv>
#include <cstring>
#include <strings.h>

namespace {

constexpr int kPerRow = 5, kRowsPerSpecies = 4;

// Rows of five breeds per language, the first row of each species the catalogue's names; the non-English names
// are in the earlier editions' one-byte Western code page.
constexpr const char* kDogNames[kRowsPerSpecies][kPerRow] = {
    {"Bulldog", "Chihuahua", "Great Dane", "Mutt", "Scottish Terrier"},
    {"Boxer", "Chihuahua", "Rottweiler", "K\xF6ter", "Scotchterrier"},
    {"Bouledogue", "Chihuahua", "Danois", "Corniaud", "Scottish-terrier"},
    {"Bulldog", "Chihuahua", "Grande danese", "Meticcio", "Terrier Scozzese"}};
constexpr const char* kCatNames[kRowsPerSpecies][kPerRow] = {
    {"B+W Shorthair", "Calico", "Orange Shorthair", "Persian", "Siamese"},
    {"Schwarzweisse", "Kattunkatze", "Kurzhaarkatze", "Perserkatze", "Siamkatze"},
    {"N+B \xE0 poils ras", "Calicot", "Roux \xE0 poils ras", "Persan", "Siamois"},
    {"Pelo Corto B e N", "Calico", "Soriano Fulvo", "Persiano", "Siamese"}};

// The first editions' breed modules, by their base names, and the body files that named them.
constexpr FirstEditionBreed kFirstDogs[] = {{"bigdog.lnz", "Great Dane.dog", 29795},
                                           {"Bulldog.lnz", "Bulldog.dog", 713},
                                           {"Chiua.lnz", "Chihuahua.dog", 18361},
                                           {"Scotty.lnz", "Scottie.dog", 25826},
                                           {"Terrier.lnz", "Mutt.dog", 972}};
constexpr FirstEditionBreed kFirstCats[] = {{"Aclown.lnz", "Calico.cat", 8418},
                                           {"Ahunter.lnz", "B+W Shorthair.cat", 30497},
                                           {"Apersian.lnz", "Persian.cat", 21201},
                                           {"Asiamese.lnz", "Siamese.cat", 8732},
                                           {"Ascaredy.lnz", "Orange Shorthair.cat", 1074}};
// Module base names of the first editions that are not a catalogue name.
constexpr const char* kOtherDogModules[] = {"Scottie"};

bool Same(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// The catalogue name (first row) of a name in any row, or null.
const char* CatalogueName(const char* name, int loadType)
{
    const auto& rows = loadType == kLoadTypeDog ? kDogNames : kCatNames;
    for (const auto& row : rows)
        for (int i = 0; i < kPerRow; ++i)
            if (Same(name, row[i])) return rows[0][i];
    return nullptr;
}

} // namespace

bool NormaliseEarlierBreedName(char* name, size_t size, int loadType)
{
    if (!name || size == 0 || (loadType != kLoadTypeDog && loadType != kLoadTypeCat)) return false;
    const char* known = CatalogueName(name, loadType);
    if (!known) return false;
    SafeStringCopy(name, known, size);
    return true;
}

const char* OurBreedForEarlierBreed(const char* name, int loadType)
{
    if (!name || (loadType != kLoadTypeDog && loadType != kLoadTypeCat)) return nullptr;
    // A module's file name counts by its base name.
    char base[64];
    SafeStringCopy(base, name, sizeof base);
    if (char* dot = std::strrchr(base, '.'); dot && (Same(dot, ".dog") || Same(dot, ".cat"))) *dot = 0;
    bool known = CatalogueName(base, loadType) != nullptr;
    if (loadType == kLoadTypeDog)
        for (const char* other : kOtherDogModules) known = known || Same(base, other);
    if (!known) return nullptr;
    return loadType == kLoadTypeDog ? kDappleBreed.name : kTansyBreed.name;
}

const FirstEditionBreed* FindFirstEditionBreed(const char* bodyFile, int loadType)
{
    if (!bodyFile) return nullptr;
    if (loadType == kLoadTypeDog) {
        for (const FirstEditionBreed& b : kFirstDogs)
            if (Same(bodyFile, b.bodyFile)) return &b;
    } else if (loadType == kLoadTypeCat) {
        for (const FirstEditionBreed& b : kFirstCats)
            if (Same(bodyFile, b.bodyFile)) return &b;
    }
    return nullptr;
}

std::optional<FirstEditionPet> ReadFirstEditionProfile(std::string_view text, int loadType)
{
    if (loadType != kLoadTypeDog && loadType != kLoadTypeCat) return std::nullopt;
    const bool dog = loadType == kLoadTypeDog;
    const char* section = dog ? "Ruvo" : "Mauk";
    FirstEditionPet pet;
    std::string age, body;
    if (!platform::ParseProfileString(text, section, dog ? "Pet Name" : "petName", pet.name) || pet.name.empty())
        return std::nullopt;
    if (!platform::ParseProfileString(text, section, dog ? "Your Pet" : "Cat1", body)) return std::nullopt;
    const size_t cut = body.find_last_of("\\/");
    pet.bodyFile = cut == std::string::npos ? body : body.substr(cut + 1);
    pet.breed = FindFirstEditionBreed(pet.bodyFile.c_str(), loadType);
    if (!pet.breed) return std::nullopt;
    if (platform::ParseProfileString(text, section, dog ? "age" : "Age1", age)) {
        int value = 0;
        const auto [end, error] = std::from_chars(age.data(), age.data() + age.size(), value);
        // Ages of the first editions were whole days of a short life.
        if (error == std::errc() && end == age.data() + age.size() && value >= 1 && value <= 1000) pet.age = value;
    }
    return pet;
}
