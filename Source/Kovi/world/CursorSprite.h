// The hand's stand-in among the sprites: it follows the mouse, plays the hand's animations and sounds, answers a
// double click on empty ground and watches the hand's motion for a wiggle (which calls the pets) and for a long
// stillness. It is never drawn.
#pragma once
#include "Kovi/world/VrelSprite.h"

class CursorSprite : public VrelSprite {
public:
    static constexpr uint16_t kClassID = 100;
    static constexpr int kHistorySize = 20;

    ~CursorSprite() override;

    uint16_t GetClassID() const override { return kClassID; }
    // Both move the game cursor too.
    void SetDrawRect(const XRect& r) override;
    XPoint SetDrawPoint(XPoint p) override;
    void Draw(XRect*, XRect*, XDrawPort*, EStackDraw) override {}
    void RunUpdate() override;

    // The operations this class adds, in slot order.
    // Moves the sprite alone (the frame driver passes the mouse position).
    virtual void SetDrawPointForSpriteOnly(XPoint p);
    virtual void PlayCursorAnimation(CursorSequence sequence);
    // Once a frame: ends a finished gesture reaction, looks for a wiggle, counts still frames, records the step.
    virtual void HandleCursorWiggling();
    virtual void ClearCursorWigglingHistory();

    void InitCursorSprite(int16_t sessionID);

    int GetMotionCount() const { return mMotionCount; }
    int GetStillFrames() const { return mStillFrames; }
    int GetReaction() const { return mReaction; }
    bool GetSteady() const { return mSteady; }

    // Frames for which the cursor has not moved; the pets' attention rule reads it.
    int32_t mStillFrames = 0;

private:
    // A wiggle: some pet may take the held sprite as a treat and be shown a trick gesture; otherwise the pets are
    // called.
    void AnswerWiggle();

    int32_t mMotionCount = 0;
    int32_t mMotionHistory[kHistorySize] = {};
    int32_t mLastX = 0;
    int32_t mLastY = 0;
    int32_t mReaction = -1;
    int32_t mReactionResult = 0;
    bool mSteady = false;
};

// The one CursorSprite of the world, made by the world manager at start-up; null before and after.
CursorSprite* Get_g_CursorSprite();
