// The pet profile: one adopted pet's portrait, title, information and the user's comments, with the commands
// that act on it (rename, return, copy, spay or neuter), a menu of the other pets and one of the family tree's
// generations.
#pragma once
#include <cstdint>
#include <string>

class Random;
namespace platform {
class Random;
}

// The match code shown for a match number: twelve symbols "XXXX-XXXX-XXXX" of a 33-symbol alphabet, the
// number's eight base-33 digits mixed with four drawn symbols, so the code differs at every showing.
std::string MatchCode(uint32_t matchNumber, platform::Random& random);
// The number a match code carries (its drawn symbols left out); false for a text that is no match code.
bool MatchNumberOf(const std::string& code, uint32_t& number);

// The "Pick A Pet" menu: an item drawn by our menus for every adopted pet in list order, its command the pet's
// session identifier, its caption "NAME the BREED", its pictures the pet's portrait (shown when chosen) and its
// catalogue icon, a pink box for a female, a blue one for a male, and the run-away stamp. The caller destroys it.
uint32_t MakePetMenu();

// The profile's information text for adopted pet `index`.
std::string PetInfoText(int index);
