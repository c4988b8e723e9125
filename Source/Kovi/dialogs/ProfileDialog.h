// The pet profile: one adopted pet's portrait, title, information and the user's comments, with the commands
// that act on it (rename, return, copy, spay or neuter) and a picker for another pet.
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

// The profile's information text for adopted pet `index`.
std::string PetInfoText(int index);
