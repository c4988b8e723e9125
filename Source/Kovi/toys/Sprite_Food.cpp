#include "Kovi/toys/Sprite_Food.h"

bool Sprite_Food::Eat()
{
    if (mEatenSize <= GetFullyEatenSize()) return false;
    --mEatenSize;
    return true;
}

Sprite_Bowl::Sprite_Bowl(int bites) : Sprite_Food(bites) { SetAdjValue(eAdjToyz, 5); }
