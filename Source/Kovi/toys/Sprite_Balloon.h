// A balloon that a scene's balloon machine fills: the machine attaches it empty at its nozzle and inflates it;
// the user takes the full balloon away or the machine blows it until it bursts. Let go above the floor it
// floats down. The machine lives in a scene module and talks to the balloon through BalloonInterface.
#pragma once
#include "Kovi/toys/ToySprite.h"

class BalloonInterface;

// The machine's side: what it is told about its balloon.
class BalloonMachineInterface {
public:
    // Codes: the balloon burst, the user took it off the machine, it was destroyed while still attached.
    enum Code : int { kBurst = 2, kTakenOff = 3, kDestroyed = 4 };
    virtual void BalloonNotify(BalloonInterface& balloon, int code) = 0;

protected:
    ~BalloonMachineInterface() = default;
};

class BalloonInterface {
public:
    enum State : int { kEmpty = 1, kInflating, kFull, kFloating, kBursting, kLanded };

    virtual void DoInflate() = 0;
    virtual void AttachToMachineAt(const XPoint& point, BalloonMachineInterface* machine) = 0;
    virtual void MachineDetached() = 0;

    int GetBalloonState() const { return mState; }
    BalloonMachineInterface* GetMachine() const { return mMachine; }

protected:
    ~BalloonInterface() = default;
    int mState = kEmpty;
    BalloonMachineInterface* mMachine = nullptr;
};

class Sprite_Balloon : public ToySprite, public BalloonInterface {
public:
    Sprite_Balloon();
    ~Sprite_Balloon() override;

    void DoInflate() override;
    void AttachToMachineAt(const XPoint& point, BalloonMachineInterface* machine) override;
    void MachineDetached() override;

    void RunClicksGrabbed(const char* group) override;
    void RunClicksDropped(const char* group, const char* resting) override;
    XPoint GetHoldMagic() override { return XPoint(128, 172); }
    void PlayFoleySound(EFoleySound sound, EFlavor flavour) override;
    void InitToyResources() override;
    void RunUpdate() override;

private:
    void Tell(int code);
    bool AtFloor() const;
};
