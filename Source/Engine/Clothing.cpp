/*
 * Keeps no items: TakeOffAll clears the ball flags and returns null for no model.
 */
#include "Engine/Clothing.h"

Clothing::Clothing(ZavevCache&, ESpecies) {}

Clothing::Clothing(const Clothing&) {}

XGlomz* Clothing::TakeOffAll()
{
    for (uint8_t& flag : mBallFlags) flag = 0;
    return nullptr;
}

void Clothing::PutOnAll(XGlomz&, bool) {}

void Clothing::StreamOut(std::ostream&) const {}
