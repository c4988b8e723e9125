// The toys a won mini-game may give, by edition: one table of names, each marked with the editions whose list
// holds it, kept in the order the lists give them out.
#pragma once
#include "Engine/core/XStruct.h"

#include <functional>

namespace prizes {

// The editions' lists by the shell's run mode: 0 cat, 1 dog, 2 both species; any other mode uses the last.
int CountFor(int runMode);
const char* NameAt(int runMode, int index);

// Appends the run mode's names, in order, that `installed` accepts (a name no module supplies is skipped).
void Fill(int runMode, tlvector<const char*>& out, const std::function<bool(const char*)>& installed);

// Whether "\Resource\Toyz\NAME.toy" is in the content catalogue.
bool IsInstalled(const char* name);

} // namespace prizes
