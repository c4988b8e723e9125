// The paint can: holds one brush and chooses the colour. A click opens the colour menu (ids 100 to 113); a
// colour chosen recolours the can and the brush inside. A new can comes with its brush from its module.
// Add-on modules build on this class: keep the virtual operations in their order.
#pragma once
#include "Kovi/toys/ToySprite.h"

class Sprite_PBru;

class Sprite_PCan : public ToySprite {
public:
    Sprite_PCan();
    ~Sprite_PCan() override;

    int GetColor() const override { return mColour; }
    void SetColor(int colour) override;
    virtual bool Paint();
    // The module's brush for a new can; null leaves the can empty.
    virtual Sprite_PBru* MakeBrush() = 0;

    void InitToyExtraCode(bool isNew, Host* host) override;
    void InitToyHostStuff() override;
    void RealFillOnce(ERunMode mode, bool refill) override;
    void RunUpdate() override;
    void RunClicksClicked() override;
    void RunClicksGrabbed(const char* group) override;
    void RunClicksDropped(const char* group, const char* resting) override;
    EDrop GetDropTest(const VrelSprite& dropped) const override;
    bool GetMoreRoom() const override;
    void FixRects(bool force) override;
    bool MoveVrelInside(VrelSprite& sprite, VrelSprite* from) override;
    void AddVrelExtraCode(VrelSprite& sprite) override;
    void RemVrelExtraCode(VrelSprite& sprite) override;
    void RemInHostExtraCode(Host& host, const char* grabbed, const char* resting) override;
    void MoveAwayFrameTo(int frame, XRect& rect, XPoint& offset) override;
    void SetUsed(VrelSprite* user) override;
    // The brush inside goes with the can.
    void SetShouldIBeDeleted(bool on) override;

    const XRect& GetOpening() const { return mOpening; }
    int GetUsedCountdown() const { return mUsed; }
    bool HoldsSomething() const;

    static constexpr int kMenuFirst = 100;

private:
    XRect mOpening;
    int mUsed = 0;
    int mColour = 7;
};
