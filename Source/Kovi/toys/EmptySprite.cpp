/*
 * Keeps one shared pointer that the setter replaces and the getter reads.
 */
#include "Kovi/toys/EmptySprite.h"

#include "Kovi/world/VrelSprite.h"

namespace {
XTSmartPtr<VrelSprite> theEmpty;
}

VrelSprite* Get_EmptySprite() { return theEmpty.get(); }

void Set_EmptySprite(VrelSprite* sprite) { theEmpty = sprite; }
