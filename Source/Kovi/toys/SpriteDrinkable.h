// A water bowl: what a pet drinks from. A drink is a bite, and the bowl fills itself again.
#pragma once
#include "Kovi/toys/Sprite_Food.h"

class PetSprite;

class SpriteDrinkable : public Sprite_Bowl {
public:
    explicit SpriteDrinkable(int fillSteps = 5) : Sprite_Bowl(fillSteps, true) {}

    virtual void DoDrink(PetSprite&) { Eat(); }
    virtual bool IsMoreToDrink() const { return GetFill() > 0; }
};
