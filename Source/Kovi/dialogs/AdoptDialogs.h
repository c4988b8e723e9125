// Naming and adopting a pet: the care alert, the naming box and the pledge, run as one chain for each candidate
// of the adoption centre, and the one name check that every box naming a pet uses.
#pragma once
#include "Engine/ui/XDialog.h"
#include "Platform/FontRenderer.h"

#include <ctime>
#include <string>
#include <string_view>

class KoviInfo;
struct LoadInfo;

// What the naming boxes share: the pet's, owner's and breed's names, and the adopted pet the name check leaves
// out (-1 for a new pet).
struct AdoptNames {
    std::string petName;
    std::string ownerName;
    std::string breedName;
    int excludedPet = -1;
};
AdoptNames& GetAdoptNames();

// A pet's name becomes its file's name: the longest name a pet may have.
constexpr size_t kMostPetNameLength = 40;

enum class EPetName {
    kOk,
    kEmpty,   // nothing but blanks (warning 28)
    kRefused, // a separator, refused or control character, a leading dot or blank, not UTF-8, or too long
    kTaken,   // another adopted pet has it (letter case aside), or its file exists (warning 29)
};
// Strips trailing blanks from `name` and checks it.
EPetName CheckPetName(std::string& name, int excludedPet);
// The rules of a name, which CheckPetName asks: what is wrong with a name it refuses, to follow "The name ":
// "starts with a dot", "holds the character ":"", ...; empty for a name it does not refuse.
std::string RefusedNameFault(std::string_view name);
// CheckPetName with its warning shown; false keeps the box open.
bool ValidatePetName(XDialog* dialog, int excludedPet, std::string& name);
// The characters a name edit refuses as they are typed or pasted.
bool NameEditFilter(char c);

// "st", "nd", "rd" or "th" for a day of the month.
const char* OrdinalSuffix(int day);
// The pledge's date line: "Adopted this 22nd day of March, 2027."
std::string PledgeDateLine(const std::tm& local);

// A pledge line fitted to its one line of `width` pixels: the font made smaller, not below 9 pixels, and then the
// text cut with "..." where it must be. Answers the font; `text` is cut in place.
platform::FontSpec FitPledgeLine(const platform::FontSpec& font, std::string& text, int width);

// Runs the care alert (with more than two pets adopted), the naming box and the pledge for a candidate; true
// when it was adopted, with its name in `record`.
bool DoNameAndAdoptPetDialog(LoadInfo& record, KoviInfo* info, bool cancel);
// The flag of the record's load flags by which the naming box calls the pet female.
constexpr uint32_t kFemaleNameFlag = 0x2;

// The care alert's names, each cut with "..." to fit its label; and its layout, which takes out the portrait
// rows that are not used.
void FitCareAlertNames(XDialog& dialog, const platform::FontSpec& font, int count);
void LayoutCareAlert(XDialog& dialog, int shown, int positions);
// How many portraits the care alert shows for that many pets on a work area that tall.
int CareAlertShown(int pets, int workAreaHeight, bool largeSystemFont);
