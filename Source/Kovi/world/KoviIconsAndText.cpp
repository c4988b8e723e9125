#include "Kovi/world/KoviIconsAndText.h"

// No icons or texts are kept yet.
void KoviIcons::Init() {}

void KoviIcons::Kill() {}

void KoviText::Init() {}
