// The carrying case: so far only what the shell's menu and requests ask of it.
#pragma once
#include "Kovi/world/VrelSprite.h"

class Sprite_Case : public VrelSprite {
public:
    // Clears the playpen of toys.
    void CleanUpPlaypen(bool all);
    void DestroyAllToys();
    // Copies the current names of the pets it shows from the adopted-pet list.
    void UpdateKoviNames();
};

// The global carrying case, or null while there is none.
Sprite_Case* Get_g_Case();
