// A pet basket in its least form until the basket toy comes: a toy that reports itself basket-like and offers
// the rim point and the inside point a pet sits at.
#pragma once
#include "Kovi/toys/ToySprite.h"

class Sprite_Bask : public ToySprite {
public:
    bool IsBasketLike() override { return true; }
    bool CanBeBasketLike() override { return true; }
    bool GetMoreRoom() const override { return true; }
    XPoint GetInBasketPoint() override { return GetDrawPoint() + XPoint(0, 50); }
    XPoint GetCenterLipPoint() override { return GetDrawPoint() + XPoint(0, 35); }
};
