#include "Kovi/toys/Sprite_Util.h"

#include <cstring>

namespace {
XTSmartPtr<Sprite_Util> theEmpty;
}

Sprite_Util* Sprite_Util::GetEmpty() { return theEmpty.get(); }

void Sprite_Util::InitUtil(int16_t sessionID, const char* name)
{
    // A utility sprite made without a name is known as "Utility".
    if (!name) name = "Utility";
    SetLoadInfo(LoadInfo(sessionID, name));
    SetPhysical(false);
    SetSaveable(false);
    if (name && std::strcmp(name, "Empty") == 0) theEmpty = this;
}
