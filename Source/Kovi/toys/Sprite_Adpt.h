// The adoption centre's pet chooser: so far only what the shell's requests ask of it.
#pragma once
#include "Kovi/world/VrelSprite.h"

class Sprite_Adpt : public VrelSprite {
public:
    // The adoption certificate step.
    void RunAdoptCertificate();
};

// The adoption centre's chooser, or null while there is none.
Sprite_Adpt* Get_g_Adpt();
