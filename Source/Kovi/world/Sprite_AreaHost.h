// A stage object that a scene module builds to hold part of its scene (a shelf, a cupboard): it adds three
// operations the module fills in, and one value of the module's own. The program builds none itself.
// Add-on modules build on this class: keep the virtual operations in their order.
#pragma once
#include "Kovi/world/VrelSprite.h"

class Sprite_AreaHost : public VrelSprite {
public:
    // The module sets the sprite up in the area that holds it.
    virtual void SetUpInArea(Area& area) = 0;
    // The area holding the sprite was entered or is being left.
    virtual void EnterArea(Area& area) = 0;
    virtual void LeaveArea(Area& area) = 0;

    int32_t GetAreaHostValue() const { return mAreaHostValue; }
    void SetAreaHostValue(int32_t value) { mAreaHostValue = value; }

protected:
    int32_t mAreaHostValue = 0;
};
