// The hidden area "Crib": it holds every sprite that is not (yet) in a shown area, and is never shown.
#pragma once
#include "Kovi/world/Area.h"

class Area_Crib : public Area {
public:
    Area_Crib() = default;
    void RealInitArea() override
    {
        SetName("Crib");
        Area::RealInitArea();
    }
    void AdjustNormalOrigin() const override {}
};
