// A hole a pet digs in the ground, and the pile of earth beside it. Only what the scenes ask of them so far:
// their kind of ground, their place and their place in the world.
#pragma once
#include "Kovi/world/VrelSprite.h"

#include <string>

class Sprite_Hole : public VrelSprite {
public:
    static constexpr uint16_t kClassID = 207;

    Sprite_Hole() { mClassID = kClassID; }
    // Takes a record of the session identifier and the hole's name ("D1", "G1", "S1": its kind of ground),
    // stands at the point and joins the world.
    void InitHole(int16_t id, const XPoint& point, const char* name);

    const std::string& GetHoleType() const { return mHoleType; }
    const XPoint& GetPlace() const { return mPlace; }
    // Digs (true) or fills (false) the hole; holes do not change yet.
    virtual void Dig(bool) {}

private:
    std::string mHoleType;
    XPoint mPlace;
};

class Sprite_Dirt : public VrelSprite {
public:
    static constexpr uint16_t kClassID = 203;

    Sprite_Dirt() { mClassID = kClassID; }
    // Takes a record named "Dirt" with the session identifier; `name` is the kind of earth ("Grass", "Sand",
    // "Dirt"). Stands at the point and joins the world.
    void InitDirt(int16_t id, const XPoint& point, const char* name);

    const std::string& GetDirtType() const { return mDirtType; }
    // The flying earth of a dig or a fill at a point in a direction; no earth flies yet.
    virtual void DoDirtDigsAnimation(XPoint, int) {}
    virtual void DoDirtFillAnimation(XPoint, int) {}
    const XPoint& GetPlace() const { return mPlace; }

private:
    std::string mDirtType;
    XPoint mPlace;
};
