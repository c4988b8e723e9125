// A pet's feelings: emotions of ten kinds towards sprites, raised by what happens and fading with time.
#pragma once
#include "Kovi/behaviour/engine/InteractionToken.h"

class PetSprite;

// One feeling of a kind towards a sprite.
class EmotionToken : public InteractionToken {
public:
    EmotionToken() = default;
    EmotionToken(int kind, XTSmartPtr<VrelSprite> sprite1, XTSmartPtr<VrelSprite> sprite2)
        : InteractionToken(kind, sprite1, sprite2)
    {
    }
};

class EmotionManager {
public:
    virtual ~EmotionManager() = default;
    virtual void InitEmotions(PetSprite* pet);
    // One frame of the pet's feelings.
    virtual void UpdateEmotions();

protected:
    PetSprite* mPet = nullptr;
};
