// Something a pet drinks from, in its least form until the drink toys come: a number of drinks, one taken each
// time a pet drinks.
#pragma once
#include "Kovi/toys/ToySprite.h"

class PetSprite;

class SpriteDrinkable : public ToySprite {
public:
    explicit SpriteDrinkable(int drinks = 10) : mDrinks(drinks) {}

    virtual void DoDrink(PetSprite&)
    {
        if (mDrinks > 0) --mDrinks;
    }
    virtual bool IsMoreToDrink() const { return mDrinks > 0; }

private:
    int mDrinks;
};
