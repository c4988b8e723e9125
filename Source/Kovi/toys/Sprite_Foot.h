// A footprint left on the ground where a pet stepped: it plays its kind of ground's print ("FootA" of
// "\Art\Sprites\Foot\Foot_KIND.spr") once, then removes itself.
#pragma once
#include "Kovi/world/VrelSprite.h"

#include <string>

class Sprite_Foot : public VrelSprite {
public:
    static constexpr uint16_t kClassID = 205;
    // Layer value of prints: below everything that stands on the ground.
    static constexpr int32_t kLayer = -40000;

    Sprite_Foot() { mClassID = kClassID; }
    // Takes a record named "Foot" with the session identifier, plays the print of its ground at the point and
    // joins the world. A kind of ground without art (or whose name is not one plain name) leaves no print.
    void InitFoot(int16_t id, const XPoint& point, const char* groundType);
    // Gone once its print has played.
    void RunUpdate() override;

    const std::string& GetGroundType() const { return mGroundType; }
    const XPoint& GetPlace() const { return mPlace; }

private:
    std::string mGroundType;
    XPoint mPlace;
};
