// The seed box and the treat box: toys that are also hosts and never run empty. Each holds one item in its
// opening and makes the next one through its module's factory whenever the last is taken out; an item of its
// own kind dropped back into it is not kept. The two share their code and differ in the kind they take back.
// Add-on modules build on these classes: keep the virtual operations in their order.
#pragma once
#include "Kovi/toys/ToySprite.h"

// What the two boxes share; Box is the box class, whose give-out operation the shared code calls.
template <class Box, int ItemKind>
class ItemBox : public ToySprite {
public:
    // Adjective 2 of the box's own items: 31 a seed, 33 a treat.
    static constexpr int kItemKind = ItemKind;
    // The opening's height from the box's top: inside the carrying case, and standing elsewhere.
    static constexpr int kOpeningInCase = 15;
    static constexpr int kOpeningElsewhere = 20;

    void InitToyHostStuff() override;
    EDrop GetDropTest(const VrelSprite& dropped) const override;
    void FixRects(bool force) override;
    bool CanBeBasketLike() override { return true; }
    bool MoveVrelInside(VrelSprite& sprite, VrelSprite* from) override;
    void RemVrelExtraCode(VrelSprite& sprite) override;
    // The item lies in the opening, in front of the box: nothing else draws what a box holds.
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override;

    // Where the item lies: left and top inclusive, right and bottom exclusive.
    const XRect& GetOpening() const { return mOpening; }

protected:
    // Asks the factory for an item; a new one is brought to life and laid into the box's own host. Answers it.
    ToySprite* GiveOut(ToySprite* item);
    // The item lying in the opening, or null.
    ToySprite* HeldItem() const;

    XRect mOpening;
};

class Sprite_SBox : public ItemBox<Sprite_SBox, 31> {
public:
    // The operations this class adds, in slot order.
    // What the box hands out: the seed in its opening, made first when it holds none (a pet choosing a toy asks
    // this often, and a box never holds more than one).
    virtual ToySprite* GetNewSeed() { return HeldItem() ? HeldItem() : GiveOut(NewSeed()); }
    // The module's factory: a new seed not yet brought to life, or null.
    virtual ToySprite* NewSeed() = 0;

    void GiveOutItem() { GetNewSeed(); }
};

class Sprite_TBox : public ItemBox<Sprite_TBox, 33> {
public:
    // The operations this class adds, in slot order.
    virtual ToySprite* GetNewTrea() { return HeldItem() ? HeldItem() : GiveOut(NewTrea()); }
    // The module's factory: a new treat not yet brought to life, or null.
    virtual ToySprite* NewTrea() = 0;

    void GiveOutItem() { GetNewTrea(); }
};

extern template class ItemBox<Sprite_SBox, 31>;
extern template class ItemBox<Sprite_TBox, 33>;
