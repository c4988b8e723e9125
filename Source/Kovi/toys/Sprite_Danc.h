// A dancer toy with a pom-pom on a cord: the pom-pom hangs above the dancer, swings toward a moving target,
// is held within an elliptical reach of its anchor, can be grabbed and pulled on its own (dragging the dancer
// when pulled too far), and is drawn with its cord after the dancer. Each dancer makes its own pom-pom.
#pragma once
#include "Kovi/toys/ToySprite.h"

class Sprite_PPom : public ToySprite {
public:
    Sprite_PPom();

    using ToySprite::RunClicksDropped;
    using ToySprite::RunClicksGrabbed;
    // The operations this class adds, in slot order: the sounds of being taken and let go.
    virtual void RunClicksGrabbed();
    virtual void RunClicksDropped();

    void SetUsed(VrelSprite* user) override;
    void InitToyExtraCode(bool isNew, Host* host) override;
    void RunUpdate() override;

    bool GetUsedFlag() const { return mUsed; }

private:
    bool mUsed = true;
};

class Sprite_Danc : public ToySprite {
public:
    Sprite_Danc();

    // The operations this class adds, in slot order.
    virtual VrelSprite* GetPPom() const { return mPPom; }
    virtual VrelSprite* MakePPom() = 0;

    void SetShouldIBeDeleted(bool on) override;
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override;
    void RunClicksGrabbed(const char* group) override;
    void RunClicksDropped(const char* group, const char* resting) override;
    void AddInHostExtraCode(Host& host) override;
    void RemInHostExtraCode(Host& host, const char* grabbed, const char* resting) override;
    void InitToyExtraCode(bool isNew, Host* host) override;
    void InitToyHostStuff() override;
    void RunUpdate() override;

    // One step of the pom-pom's swing: reach, spring, placing and the dirty union.
    void Swing(VrelSprite& pom);

    struct Vec {
        double x = 0, y = 0;
    };
    Vec GetPPomPosition() const { return mPos; }
    void SetPPomPosition(Vec p) { mPos = p; }
    double GetPPomMagnitude() const { return mMagnitude; }
    double GetPPomDirection() const { return mDirection; }
    void SetPPomVelocity(double magnitude, double direction)
    {
        mMagnitude = magnitude;
        mDirection = direction;
    }
    Vec GetTarget() const { return mTarget; }
    double GetPhase() const { return mPhase; }
    void SetPhase(double phase)
    {
        mPhase = phase;
        mPhaseDrawn = true;
    }
    // The anchor the pom-pom hangs from: 90 pixels above the draw point.
    Vec GetAnchor();
    // The reach from the anchor at angle `alpha`: an ellipse 120 pixels to either side and 40 up and down.
    static double Reach(double alpha);

    static constexpr int kCordColour = 244;
    static constexpr int kAnchorHeight = 90;
    static constexpr double kDamping = 0.9;
    static constexpr double kRestMagnitude = 0.25;

private:
    void SetHostModeFor(EOpen mode);

    VrelSprite* mPPom = nullptr;
    Vec mPos;
    double mDirection;
    double mMagnitude = 0;
    Vec mTarget;
    double mPhase;
    XPoint mCordOffset;
    bool mHostReady = false;
    bool mPhaseDrawn = false;
};
