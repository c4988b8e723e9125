// The spray bottle and its mist: let go of the bottle and it sprays a cloud at its place. While the cloud's
// animation plays it wets what it covers: pets are told, the mouse is startled, bowls and seeds are rushed.
// Between sprays the mist waits out of sight in the "Crib".
// Add-on modules build on these classes: keep the virtual operations in their order.
#pragma once
#include "Kovi/toys/ToySprite.h"

class Sprite_Mist;

class Sprite_Spra : public ToySprite {
public:
    Sprite_Spra();
    // The bottle owns its mist: it goes with the bottle.
    ~Sprite_Spra() override;

    bool GetDontBringToScreenSaver() const override { return true; }
    void InitToyHostStuff() override;
    void RunClicksDropped(const char* group, const char* resting) override;
    void SetShouldIBeDeleted(bool on) override;

    // The module's mist for this bottle; null leaves the bottle dry.
    virtual Sprite_Mist* MakeMist() = 0;

    Sprite_Mist* GetMist() const { return mMist; }

private:
    XTSmartPtr<Sprite_Mist> mMist;
};

class Sprite_Mist : public ToySprite {
public:
    Sprite_Mist();

    // Plays the spray at `point` (plus the mist's own offset) for the sprite that sprayed.
    void Spray(XPoint point, VrelSprite* sprayer);
    void RunUpdate() override;

    void SetOwner(Sprite_Spra* owner) { mOwner = owner; }
    Sprite_Spra* GetOwner() const { return mOwner; }
    VrelSprite* GetSprayer() const { return mSprayer; }

    // Events pets get: wetted, or the spray went off near them.
    static constexpr int kWetEvent = 14;
    static constexpr int kNearEvent = 13;

protected:
    int mSprayX = 0;
    int mSprayY = 0;

private:
    // Wets everything the cloud covers; runs once per spray.
    void Wet();

    XTSmartPtr<Sprite_Spra> mOwner;
    XTSmartPtr<VrelSprite> mSprayer;
    bool mWetted = false;
};
