// Food, crumbs and bowls. A food item is eaten in bites and makes crumbs through the crumb factory of the module
// that supplies it; a crumb shows one of six pictures; a bowl shows how full it is in up to six steps, is eaten
// from bite by bite and may fill itself again over time.
// Add-on modules build on these classes: keep the virtual operations in their order.
#pragma once
#include "Kovi/toys/ToySprite.h"

#include <string>

// "Grabbed" and the like followed by the letter of step 0-5 ("A" to "F"); steps outside that range clamp.
std::string ToyStepGroup(const char* stem, int step);

class Sprite_Crum : public ToySprite {
public:
    explicit Sprite_Crum(int picture = 0) : mPicture(picture) {}
    void RunClicksGrabbed(const char* group) override;
    void RunClicksDropped(const char* group, const char* resting) override;

    // Which of the six pictures (0-5) the crumb shows.
    int GetPicture() const { return mPicture; }
    void SetPicture(int picture) { mPicture = picture; }

private:
    int mPicture;
};

class Sprite_Food : public ToySprite {
public:
    explicit Sprite_Food(int bites = 10) : mEatenSize(bites) {}

    int GetEatenSize() override { return mEatenSize; }
    int GetFullyEatenSize() override { return 0; }
    // One bite; false when nothing was left to bite.
    bool Eat() override;
    // A new crumb of this food, brought to life at the food's draw point; null when the module makes none.
    virtual VrelSprite* GetNewCrum();
    // The module's crumb factory: a new crumb not yet brought to life, or null.
    virtual Sprite_Crum* NewCrum() { return nullptr; }
    void SetBites(int bites) { mEatenSize = bites; }

private:
    int mEatenSize;
};

class Sprite_Bowl : public ToySprite {
public:
    // A bowl answers Toyz 5. The fill steps are clamped to 0..5 (six pictures, "A" to "F").
    explicit Sprite_Bowl(int fillSteps = 0, bool refills = false);

    // The operations this class adds, in slot order.
    // Adds to the fill, at most 100; the picture stays.
    virtual void IncrementSize(int n);
    // Refills the next steps (at most n, at most the steps eaten) at the fast pace; answers how many. A bowl
    // that does not refill itself answers 0.
    virtual int SetRush(int n);
    virtual bool GetMedicated() const { return mMedicated; }
    virtual void SetMedicated(bool on) { mMedicated = on; }

    // One bite: true when it emptied the bowl.
    bool Eat() override;
    // Counts the bowl as eaten up only once it is empty, so a pet eats its last bite.
    int GetEatenSize() override { return mFill > 0 ? mFill + mBiteSize : 0; }
    int GetFullyEatenSize() override { return mBiteSize; }
    XPoint GetEatOffset(int x) override;
    void SetUsed(VrelSprite* by) override;

    void RunClicksGrabbed(const char* group) override;
    void RunClicksDropped(const char* group, const char* resting) override;
    void AddInHostExtraCode(Host& host) override;
    void RemInHostExtraCode(Host& host, const char* grabbed, const char* resting) override;
    void RunAlways() override;
    void RunUpdate() override;
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw layer) override;

    int GetFillSteps() const { return mFillSteps; }
    void SetFillSteps(int n);
    bool GetRefills() const { return mRefills; }
    void SetRefills(bool on) { mRefills = on; }
    int GetFill() const { return mFill; }
    int GetStage() const { return mStage; }
    int GetRush() const { return mRush; }
    int GetRefillCountdown() const { return mCountdown; }
    // Fills the bowl for so many bites (at most full) and shows the step that fill belongs to.
    void SetBites(int bites);

private:
    bool NothingQueued() const;
    void QueueStep(const char* stem);
    int StageOfFill() const;

    int mFillSteps = 0;
    int mFill = 100;
    int mStage = 0;
    bool mRefills = false;
    int mRush = 0;
    int mCountdown = 0;
    int mBiteSize = 3;
    bool mMedicated = false;
};
