// A footprint left on the ground where a pet stepped: it shows its kind of ground's print, then removes itself.
// Only what the scenes ask of it so far: its kind, its place and its place in the world.
#pragma once
#include "Kovi/world/VrelSprite.h"

#include <string>

class Sprite_Foot : public VrelSprite {
public:
    static constexpr uint16_t kClassID = 205;
    // Layer value of prints: below everything that stands on the ground.
    static constexpr int32_t kLayer = -40000;

    Sprite_Foot() { mClassID = kClassID; }
    // Takes a record named "Foot" with the session identifier, stands at the point and joins the world.
    void InitFoot(int16_t id, const XPoint& point, const char* groundType);

    const std::string& GetGroundType() const { return mGroundType; }
    const XPoint& GetPlace() const { return mPlace; }

private:
    std::string mGroundType;
    XPoint mPlace;
};
