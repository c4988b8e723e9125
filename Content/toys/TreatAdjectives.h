// What makes a piece of food a treat to our pets, shared by the modules that make treats.
#pragma once
#include "Kovi/world/VrelSprite.h"

// Fully edible, small, and tasty enough that a dog offered one from the hand takes it as the start of a training;
// any hungry pet eats one it finds.
inline void MakeTreat(VrelSprite& food, int flavour)
{
    food.SetAdjValue(eAdjFlavor, flavour);
    food.SetAdjValue(eAdjEdible, 100);
    food.SetAdjValue(eAdjTasty, 95);
    food.SetAdjValue(eAdjSize, 5);
}
