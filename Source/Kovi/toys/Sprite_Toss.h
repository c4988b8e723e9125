// A toy that flies when thrown hard: it leaves the stage sideways, comes back in from the same side a few
// times and at the end drops to the floor. A weak drop is an ordinary toy drop.
#pragma once
#include "Kovi/toys/ToySprite.h"

#include <string>

class Sprite_Toss : public ToySprite {
public:
    Sprite_Toss();

    // The operation this class adds: names the group that loops while flying ("UsedB" for the first pass, else
    // "UsedA" one time in four).
    virtual void SetFlyingLoop(bool first);

    void RunClicksDropped(const char* group, const char* resting) override;
    void RunUpdate() override;

    // Passes a throw flies for the cursor's last move of `distance` pixels: 1 to 8.
    static int PassesFor(double distance);

    int GetPasses() const { return mPasses; }
    int GetPause() const { return mPause; }
    int GetClimb() const { return mClimb; }
    int GetDrift() const { return mDrift; }
    bool GetReturning() const { return mReturning; }
    bool GetFlying() const { return !GetPhysical(); }
    const std::string& GetFlyingGroup() const { return mFlyingGroup; }

    static constexpr double kThrowSpeed = 30.0;
    static constexpr int kOffStageFrames = 14;

private:
    void StartPass();

    int mDrift = 0;
    int mPasses = 0;
    int mPause = 0;
    int mClimb = 0;
    int mPassFrames = 0;
    bool mReturning = false;
    std::string mFlyingGroup;
};
