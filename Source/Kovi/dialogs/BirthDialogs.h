// Naming a litter when it is born, and the notice when the young are old enough to come out alone (with a new
// name for the parent when its name is another pet's too). Both work from the dialog settings' pet slots:
// the parent first, then up to four young (-1 for none).
#pragma once
#include "Kovi/dialogs/AdoptDialogs.h"

#include <string>

constexpr int kLitterSlots = 4;

// Checks the young's names (only those of used slots) as every naming box does, and refuses two young of one
// name. Answers the first refused slot (0-3) with its reason, or -1 when all may be given.
int FirstRefusedLitterName(std::string (&names)[kLitterSlots], const int (&petIndices)[kLitterSlots],
                           EPetName& why);

// Whether adopted pet `index`'s name is another adopted pet's too (letter case aside).
bool PetNameClashes(int index);
