// A fixed hiding place of a scene (a mouse hole, a den): whatever goes in sits at its draw point and moves with
// it. Its picture switches between "LairA" and "LairB" (covered); a lair without art is a bare rectangle.
#pragma once
#include "Kovi/world/VrelSprite.h"

class XLibraryList;

class Sprite_Lair : public VrelSprite {
public:
    Sprite_Lair();

    uint16_t GetClassID() const override { return kClassID; }
    void FixRects(bool force) override;
    void RunUpdate() override;
    bool MoveVrelInside(VrelSprite& sprite, VrelSprite* from) override;

    // The operations this class adds, in slot order.
    virtual void InitLair(short id, XLibraryList const* libs, const char* art, const XRect& rect);
    // Shows "LairB" (true) or "LairA"; nothing for a lair without art.
    virtual void FixFrame(bool alternate);

    bool GetCovered() const { return mCovered; }

    static constexpr uint16_t kClassID = 208;

private:
    bool mCovered = false;
};
