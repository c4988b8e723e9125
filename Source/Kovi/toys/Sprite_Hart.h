// The heart that rises over a pair of pets that conceived. In its least form it stands in the current scene over
// the pair for a fixed time with their names and then goes back to the crib; scenes also send it back there.
#pragma once
#include "Kovi/world/VrelSprite.h"

#include <cstdint>
#include <string>

class Sprite_Hart : public VrelSprite {
public:
    static constexpr uint32_t kShowMs = 3000;

    void InitHart(int16_t sessionID);
    // Shows the heart at `at` in the current scene with the caption "first + second", `word` beneath; answers the
    // number of this showing (never 0), which tells it apart from the showings before and after it.
    int Start(XPoint at, const char* first, const char* second, const char* word);
    // True once that showing is over: its time ran out, another showing began, or the heart left the scene.
    bool IsFinished(int showing) const;
    const std::string& GetCaption() const { return mCaption; }
    const std::string& GetWord() const { return mWord; }
    // Goes back to the crib when its time is over.
    void RunUpdate() override;

private:
    int32_t mShowing = 0;
    uint32_t mStartMs = 0;
    std::string mCaption;
    std::string mWord;
};

// The one Sprite_Hart of the world, made by the world manager at start-up; null before and after.
Sprite_Hart* Get_g_Hart();
