// The paint brush: held over a pet it paints the colour group under its bristles in its colour, once per
// "UsedA" animation. Its colour comes from the paint can it is put into.
// Add-on modules build on this class: keep the virtual operations in their order.
#pragma once
#include "Kovi/toys/ToySprite.h"

class Sprite_PBru : public ToySprite {
public:
    Sprite_PBru();
    ~Sprite_PBru() override;

    static constexpr int kToyzBrush = 19;
    static constexpr int kToyzCan = 20;
    static constexpr int kColours = 14;
    static constexpr int kNewColour = 7;
    // The art draws the current colour with these ten entries.
    static constexpr int kArtRamp = 80;
    // Where the bristles are, from the draw point.
    static constexpr XPoint kTip{-18, -10};

    void SetColor(int colour) override;
    int GetColor() const override { return mColour; }
    // Paints the character under the bristles; true when something was painted.
    virtual bool Paint();

    void InitToyExtraCode(bool isNew, Host* host) override;
    void RunUpdate() override;
    void SetUsed(VrelSprite* user) override;
    void AddInHostExtraCode(Host& host) override;

    int GetUsedCountdown() const { return mUsed; }

private:
    int mUsed = 0;
    int mColour = kNewColour;
};

namespace paint {
// A stored or asked colour: 0 to 13, anything else the new toys' colour.
int ValidColour(int colour);
// Remaps the art's colour entries to the colour's ramp in both pictures of the toy.
void Recolour(Kovi5Filmstrip* art, Kovi5Filmstrip* away, int colour);
// Paints the last character of the world under `point` with `colour` for `toy`: a pet's colour group there,
// a mouse's body. True when something was painted.
bool PaintAt(VrelSprite& toy, XPoint point, int colour);
// A toy's instance colour at its destruction: kept at shutdown, forgotten when the toy goes during a run.
void KeepColour(const VrelSprite& toy, int colour);
int ReadColour(const VrelSprite& toy);
} // namespace paint
