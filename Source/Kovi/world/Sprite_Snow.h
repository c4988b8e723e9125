// Snow-covered ground lying behind everything in a scene: pressing on it and pulling the hand away quickly
// scoops up a new snowball, while the scene holds fewer than thirty.
#pragma once
#include "Kovi/world/VrelSprite.h"

#include <cstdint>

class Sprite_Snow : public VrelSprite {
public:
    static constexpr int kMaxSnowballs = 30;
    // The Toyz adjective that marks a snowball.
    static constexpr int kSnowballToyz = 51;
    // How far the hand must move in one frame to scoop, in pixels.
    static constexpr int kScoopDistance = 20;
    static constexpr const char* kSnowballModule = "\\Resource\\Toyz\\Snowglomz.toy";

    Sprite_Snow();

    void RunClicks() override;

    // The operation this class adds.
    virtual void InitSnow(int16_t id);

    bool GetPressed() const { return mPressed; }

private:
    // The current area holds fewer snowballs than the limit.
    bool RoomForSnowball() const;
    // A new snowball in the hand at the cursor; nothing when its module builds no toy.
    void Scoop(XPoint cursor);

    bool mPressed = false;
};
