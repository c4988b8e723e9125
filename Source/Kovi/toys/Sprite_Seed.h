// A seed (its module gives it Toyz 31): alive or dead, and watered in rushes that a module's seed counts towards
// its growing.
// Add-on modules build on this class: keep the virtual operations in their order.
#pragma once
#include "Kovi/toys/ToySprite.h"

class Sprite_Seed : public ToySprite {
public:
    static constexpr int kToyzSeed = 31;

    // The operations this class adds, in slot order.
    virtual bool GetLive() const { return mLive; }
    virtual void SetLive() { mLive = true; }
    // A dead seed takes no more rushes and forgets those it had.
    virtual void SetDead();
    // A live seed adds n rushes (n above 0); answers the count it now has, 0 for a dead seed.
    virtual int SetRush(int n);

    int GetRush() const { return mRush; }

private:
    bool mLive = true;
    int mRush = 0;
};
