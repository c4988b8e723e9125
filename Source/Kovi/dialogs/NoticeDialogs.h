// The small boxes that tell or ask one thing: the about box, the web-page question, a pet's perfect
// happiness, the last chance to re-adopt a pet and the owner's name when none was ever given.
#pragma once

#include <string>
#include <vector>

// The about box's lines: string-table entries from 1400 up, gaps skipped, ending at the first missing entry
// whose number is a multiple of ten.
std::vector<std::string> AboutLines();

// Asks for the owner's name when none is stored (or it is "unknown"); true when a name was given.
bool DoGetUserNameIfNeededDialog();
