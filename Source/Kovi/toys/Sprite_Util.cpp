#include "Kovi/toys/Sprite_Util.h"

#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/Oberon.h"

#include <cstring>

void Sprite_Util::InitUtil(int16_t sessionID, const char* name)
{
    // A utility sprite made without a name is known as "Utility".
    if (!name) name = "Utility";
    SetLoadInfo(LoadInfo(sessionID, name));
    SetPhysical(false);
    SetSaveable(false);
    g_Oberon.AddVrel(*this);
    // Registering puts a sprite in the crib, which deletes what it holds when it goes; a pet's markers are the
    // pet's own.
    if (Host* host = GetInHost()) host->RemVrel(*this);
    // The one named "Empty" is the world's placeholder.
    if (std::strcmp(name, "Empty") == 0) Set_EmptySprite(this);
}
