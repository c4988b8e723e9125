#include "Kovi/toys/Sprite_Adpt.h"

// The chooser comes with the adoption centre.
Sprite_Adpt* Get_g_Adpt() { return nullptr; }

void Sprite_Adpt::RunAdoptCertificate() {}
