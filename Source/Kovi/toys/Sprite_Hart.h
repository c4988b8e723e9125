// The heart that rises over a pair of pets that conceived: it plays "HartA" of "\Art\Sprites\Hart\Hart.spr" at a
// point with the caption "FIRST and SECOND" and a word beneath, and after 100 frames offers a button ("ButtA":
// idle, pressed, released) that sends it back to the crib; Return does the same. Scenes also send it back there.
#pragma once
#include "Kovi/world/VrelSprite.h"

#include <cstdint>
#include <string>

class Sprite_Hart : public VrelSprite {
public:
    static constexpr uint16_t kClassID = 206;
    // Frames before the button answers.
    static constexpr int kCountdown = 100;
    // Layer value of the heart: over everything on the ground.
    static constexpr int32_t kLayer = 30000;
    // Two names longer than this together are cut.
    static constexpr size_t kMostNames = 24;
    static constexpr size_t kCutName = 12;
    // Palette colour of the caption.
    static constexpr int kCaptionColour = 245;
    // The caption stands this far above the heart's top.
    static constexpr int kCaptionRise = 60;

    uint16_t GetClassID() const override { return kClassID; }
    void InitHart(int16_t sessionID);
    // Shows the heart at `at` in the current scene with the two names and the word; answers the number of this
    // showing (never 0), which tells it apart from the showings before and after it.
    int Start(XPoint at, const char* first, const char* second, const char* word);
    // True once that showing is over: the heart left the scene, or another showing began.
    bool IsFinished(int showing) const;

    // The names as shown: when both together run past 24 characters the longer (the second when equally long)
    // keeps its first 12 and "...", then the other the same when it is longer than 12.
    static void CutNames(std::string& first, std::string& second);
    std::string GetCaption() const { return mFirst + " and " + mSecond; }
    const std::string& GetWord() const { return mWord; }
    int GetCountdown() const { return mCountdown; }
    // 0 idle, 1 pressed, 2 released over the button.
    int GetButtonState() const { return mButtonState; }
    const XRect& GetButtonRect() const { return mButtonRect; }
    // The frame the button shows: "ButtA" plus its state.
    int GetButtIndex(int button) const;
    // The caption's size: 3 unless it is wider than the heart, then 2.
    int GetCaptionSize(const std::string& text) const;

    void RunUpdate() override;
    void RunClicks() override;
    void FixRects(bool force) override;
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override;

private:
    void SetButtonState(int state);
    bool AnimationDone();

    int32_t mShowing = 0;
    std::string mFirst, mSecond, mWord;
    int mCountdown = 0;
    XRect mButtonRect;
    int mButtonState = 0;
    int mPresses = 0;
    bool mLeftWhilePressed = false;
    XRect mFixedFor;
};

// The one Sprite_Hart of the world, made by the world manager at start-up; null before and after.
Sprite_Hart* Get_g_Hart();
