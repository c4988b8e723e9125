// Food a pet eats in bites, and the bowl it may stand in, in their least form until the food toys come: the
// eaten size counts down one a bite to the fully eaten size, and a bowl keeps whether medicine was put in it.
#pragma once
#include "Kovi/toys/ToySprite.h"

class Sprite_Food : public ToySprite {
public:
    explicit Sprite_Food(int bites = 10) : mEatenSize(bites) {}

    int GetEatenSize() override { return mEatenSize; }
    int GetFullyEatenSize() override { return 0; }
    // One bite; false when nothing was left to bite.
    bool Eat() override;
    // Crumbs come with the food toys; none yet.
    virtual VrelSprite* GetNewCrum() { return nullptr; }
    void SetBites(int bites) { mEatenSize = bites; }

private:
    int mEatenSize;
};

class Sprite_Bowl : public Sprite_Food {
public:
    // A bowl answers Toyz 5.
    explicit Sprite_Bowl(int bites = 10);

    bool GetMedicated() const { return mMedicated; }
    void SetMedicated(bool on) { mMedicated = on; }

private:
    bool mMedicated = false;
};
