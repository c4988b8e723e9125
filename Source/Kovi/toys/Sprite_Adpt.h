// The adoption centre's pet chooser: so far only what the shell's requests and the world ask of it.
#pragma once
#include "Kovi/world/VrelSprite.h"

class Sprite_Adpt : public VrelSprite {
public:
    // The adoption certificate step.
    void RunAdoptCertificate();
    // The icon sprites it shows, appended to out (carried into the next scene).
    void GetIconList(tlvector<XTSmartPtr<VrelSprite>>& out) const;
    // Reloads the breed pictures after a breed folder changed.
    void LoadKoviBMPs();
    // Brings adopted pet `number` out.
    void LoadKovi(int number, bool, bool);
};

// The adoption centre's chooser, or null while there is none.
Sprite_Adpt* Get_g_Adpt();
