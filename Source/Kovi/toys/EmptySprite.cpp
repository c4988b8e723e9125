#include "Kovi/toys/EmptySprite.h"

VrelSprite* Get_EmptySprite() { return nullptr; }
