// A mouse hole standing in a scene: mice live inside it, and its art shows it covered or open. The hole's own
// art and behaviour come with the toys; the scene only moves mice in and sets the cover.
#pragma once
#include "Kovi/toys/ToySprite.h"

class Sprite_Lair : public ToySprite {
public:
    // Shows the hole covered (true) or open.
    virtual void FixFrame(bool covered) { mCovered = covered; }
    bool GetCovered() const { return mCovered; }

private:
    bool mCovered = false;
};
