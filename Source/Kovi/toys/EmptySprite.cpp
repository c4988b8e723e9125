#include "Kovi/toys/EmptySprite.h"

#include "Kovi/toys/Sprite_Util.h"

VrelSprite* Get_EmptySprite() { return Sprite_Util::GetEmpty(); }
