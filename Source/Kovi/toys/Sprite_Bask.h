// A pet basket: a toy that is also a host. Small toys and a pet dropped into its opening stay inside it, drawn
// behind its front rim and carried along when it moves; lying in the carrying case it takes nothing.
#pragma once
#include "Kovi/toys/ToySprite.h"

class Sprite_Bask : public ToySprite {
public:
    Sprite_Bask();

    bool IsBasketLike() override { return true; }
    bool CanBeBasketLike() override { return true; }
    bool GetMoreRoom() const override { return true; }
    XPoint GetInBasketPoint() override { return GetDrawPoint() + XPoint(0, 50); }
    XPoint GetCenterLipPoint() override { return GetDrawPoint() + XPoint(0, 35); }
    ECleanUpOrder GetCleanUpOrder() override { return 2; }
    void InitToyHostStuff() override;

    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override;
    EDrop GetDropTest(const VrelSprite& dropped) const override;
    void FixRects(bool force) override;
    void PutStuffInShelf() override;
    void RunUpdate() override;
    void RemInHostExtraCode(Host& host, const char* grabbed, const char* resting) override;
    bool MoveVrelInside(VrelSprite& sprite, VrelSprite* from) override;
    void AddVrelExtraCode(VrelSprite& sprite) override;
    void RemVrelExtraCode(VrelSprite& sprite) override;

    // Keeps a content inside the opening: with clamp it is pushed inside the walls; its grab rectangle always
    // ends at the opening's bottom.
    virtual void SetRects(VrelSprite& content, bool clamp);

    const XRect& GetInsideRect() const { return mInside; }
    const XRect& GetRoomRect() const { return mRoom; }

private:
    XRect mInside;
    XRect mRoom;
    XPoint mLastPoint;
    bool mPlaced = false;
};
