/*
 * Translates what earlier editions stored about a pet into terms used here: breed names in four
 * languages, module file names, the profile text and the colour sections of body descriptions. The
 * two name functions share one catalogue lookup, the profile reader finds its breed through the
 * first-edition tables, and the colour reader compares a saved body with its breed's. Load types
 * other than dog and cat are turned down throughout, and what cannot be matched is reported as
 * false, null or an empty optional.
 */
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
// A column must hold the same breed in each row, since a match is answered with the first row's
// entry of that column: "Perserkatze" gives "Persian". A hex escape swallows any hex digits that
// follow it, so a name with a letter from a to f right after one would have to be split into two
// literals.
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
// Callers receive pointers into these tables, which live as long as the program and must not be
// freed.
constexpr FirstEditionBreed kFirstCats[] = {{"Aclown.lnz", "Calico.cat", 8418},
                                           {"Ahunter.lnz", "B+W Shorthair.cat", 30497},
                                           {"Apersian.lnz", "Persian.cat", 21201},
                                           {"Asiamese.lnz", "Siamese.cat", 8732},
                                           {"Ascaredy.lnz", "Orange Shorthair.cat", 1074}};
// Module base names of the first editions that are not a catalogue name.
constexpr const char* kOtherDogModules[] = {"Scottie"};

// In the C locale only ASCII letters fold case, so an accented letter must match byte for byte in
// the one-byte code page.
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
    // The name is overwritten in place, which works because the source is a table entry and not
    // part of the buffer. An unknown name has already returned and stays as it was.
    SafeStringCopy(name, known, size);
    return true;
}

const char* OurBreedForEarlierBreed(const char* name, int loadType)
{
    if (!name || (loadType != kLoadTypeDog && loadType != kLoadTypeCat)) return nullptr;
    // A module's file name counts by its base name.
    char base[64];
    // Working on a copy lets the extension be cut off without touching the caller's string.
    SafeStringCopy(base, name, sizeof base);
    // Only a final .dog or .cat goes, in any case and whatever the load type; another dot stays
    // part of the name. "Scottie.dog" becomes "Scottie", which the catalogue lacks but the list of
    // other modules holds.
    if (char* dot = std::strrchr(base, '.'); dot && (Same(dot, ".dog") || Same(dot, ".cat"))) *dot = 0;
    bool known = CatalogueName(base, loadType) != nullptr;
    if (loadType == kLoadTypeDog)
        for (const char* other : kOtherDogModules) known = known || Same(base, other);
    if (!known) return nullptr;
    // Each known breed of a species maps to the same single breed; the lookup only decides whether
    // the name is accepted.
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
    // Name and body are required and their absence ends the import, whereas a missing or unusable
    // age merely leaves the default.
    if (!platform::ParseProfileString(text, section, dog ? "Pet Name" : "petName", pet.name) || pet.name.empty())
        return std::nullopt;
    if (!platform::ParseProfileString(text, section, dog ? "Your Pet" : "Cat1", body)) return std::nullopt;
    // The body may be stored with a path, and the tables hold bare file names. Either slash
    // counts, so "a\b/c.x" gives "c.x".
    const size_t cut = body.find_last_of("\\/");
    pet.bodyFile = cut == std::string::npos ? body : body.substr(cut + 1);
    pet.breed = FindFirstEditionBreed(pet.bodyFile.c_str(), loadType);
    if (!pet.breed) return std::nullopt;
    if (platform::ParseProfileString(text, section, dog ? "age" : "Age1", age)) {
        int value = 0;
        // The number must fill the whole string: "12" is taken, "12x" and " 12" are not.
        const auto [end, error] = std::from_chars(age.data(), age.data() + age.size(), value);
        // Ages of the first editions were whole days of a short life.
        if (error == std::errc() && end == age.data() + age.size() && value >= 1 && value <= 1000) pet.age = value;
    }
    return pet;
}

namespace {

// The first number of each line of a body description's section, up to `most` lines; empty when the section is
// missing. Blank lines and comments (';', '#', "//") are passed over; a line without a number counts as -1.
std::vector<int32_t> SectionNumbers(std::string_view text, std::string_view section, size_t most)
{
    std::vector<int32_t> numbers;
    bool inside = false;
    while (!text.empty() && numbers.size() < most) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (line.empty() || line[0] == ';' || line[0] == '#' || line.rfind("//", 0) == 0) continue;
        if (line[0] == '[') {
            // The next header ends the wanted section, so a second section of the same name
            // further down is not read.
            if (inside) break;
            // The length is compared first, which keeps the bounded comparison inside the line; a
            // view has no terminating zero to stop at.
            inside = line.size() == section.size() + 2 && line.back() == ']' &&
                     strncasecmp(line.data() + 1, section.data(), section.size()) == 0;
            continue;
        }
        if (!inside) continue;
        int32_t value = -1;
        const auto [stop, error] = std::from_chars(line.data(), line.data() + line.size(), value);
        // The position in the list is the ball number, so an unreadable line must still take its
        // place or later balls would shift. "35, 2" gives 35 and "abc" gives -1.
        numbers.push_back(error == std::errc() ? value : -1);
        (void)stop;
    }
    return numbers;
}

} // namespace

std::optional<FirstEditionColours> ReadFirstEditionColours(std::string_view saved, std::string_view breed,
                                                           int loadType)
{
    if (loadType != kLoadTypeDog && loadType != kLoadTypeCat) return std::nullopt;
    const std::vector<int32_t> balls = SectionNumbers(saved, "256 Ball Color", FirstEditionColours::kBalls);
    if (balls.empty()) return std::nullopt;
    // May be empty or shorter than the saved list; a ball without a breed colour keeps its saved
    // one.
    const std::vector<int32_t> theirs = SectionNumbers(breed, "256 Ball Color", FirstEditionColours::kBalls);
    // Our decision: the eyes and irises take their colour from the eye colour, never from the coat.
    constexpr int kDogEyes[] = {8, 32, 14, 38}, kCatEyes[] = {14, 15, 27, 28};
    const auto& eyes = loadType == kLoadTypeDog ? kDogEyes : kCatEyes;
    auto imported = [](int32_t colour, int32_t breedColour, bool known) -> int32_t {
        // The comparison comes before the rounding below, so a colour that differs only within its
        // group of ten still counts as changed. With a breed colour of 45, a saved 47 gives 40 and
        // a saved 45 gives -1. Colours outside 10 to 149 pass unrounded, so 5 stays 5 and 200
        // stays 200.
        if (colour < 0 || colour > 255 || (known && colour == breedColour)) return -1;
        return colour >= 10 && colour <= 149 ? colour / 10 * 10 : colour;
    };
    FirstEditionColours out;
    // Full length whatever the saved count, so the eye indices, up to 38, exist even when the
    // section was short. The reader's cap of the same size keeps the loop below in range.
    out.balls.assign(FirstEditionColours::kBalls, -1);
    for (size_t ball = 0; ball < balls.size(); ++ball)
        out.balls[ball] = imported(balls[ball], ball < theirs.size() ? theirs[ball] : -1, ball < theirs.size());
    // Must follow the loop, which may have given these balls a colour.
    for (int eye : eyes) out.balls[size_t(eye)] = -1;
    const std::vector<int32_t> eyelid = SectionNumbers(saved, "256 Eyelid Color", 1);
    const std::vector<int32_t> breedEyelid = SectionNumbers(breed, "256 Eyelid Color", 1);
    // Without a saved eyelid section the field keeps its default.
    if (!eyelid.empty())
        out.eyelid = imported(eyelid[0], breedEyelid.empty() ? -1 : breedEyelid[0], !breedEyelid.empty());
    return out;
}
