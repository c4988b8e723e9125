// A pet door: pets come out of the carrying case through it, and the pets' door goals find doors by their Type
// adjective (2). Pets walk through its opening rectangle; a latched door turns a walking-in pet back. Its art
// and swinging come with the furniture: opening only records how far the flap stands open.
#pragma once
#include "Kovi/world/VrelSprite.h"

// 0 closed; 1 and 2 open (2 while a pet goes in).
enum EDoorOpen : int32_t { eDoorClosed = 0, eDoorOpenOut = 1, eDoorOpenIn = 2 };

class Sprite_Door : public VrelSprite {
public:
    static constexpr uint16_t kClassID = 204;
    static constexpr EType kDoorType = 2;

    uint16_t GetClassID() const override { return kClassID; }
    // Identity from the id and the door's name, registered with the world, its host open to every frame.
    void InitDoor(int16_t sessionID, const char* name);

    // The rectangle pets pass through: the door's drawn rectangle unless one was set. Its centre is the point the
    // pets line up with.
    XRect GetOpeningRect() const;
    void SetOpeningRect(const XRect& rect) { mOpening = rect; }
    XPoint GetDoorPoint() const { return GetOpeningRect().GetCenter(); }
    bool GetLatched() const { return mLatched; }
    void SetLatched(bool on) { mLatched = on; }
    int32_t GetDoorMode() const { return mMode; }
    void SetDoorMode(int32_t mode) { mMode = mode; }
    virtual void SetOpen(EDoorOpen open, bool now);
    EDoorOpen GetOpen() const { return mOpen; }

private:
    XRect mOpening;
    bool mLatched = false;
    int32_t mMode = 0;
    EDoorOpen mOpen = eDoorClosed;
};
