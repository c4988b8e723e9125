// A pet door: pets come out of the carrying case through it, and the pets' door goals find doors by their Type
// adjective (2). So far only its identity and its place; its art, swinging and lock come with the furniture.
#pragma once
#include "Kovi/world/VrelSprite.h"

class Sprite_Door : public VrelSprite {
public:
    static constexpr uint16_t kClassID = 204;
    static constexpr EType kDoorType = 2;

    uint16_t GetClassID() const override { return kClassID; }
    // Identity from the id and the door's name, registered with the world, its host open to every frame.
    void InitDoor(int16_t sessionID, const char* name);
};
