// A pet's short table of emotions: what it feels, how strongly, towards which sprite and because of which. The
// same feeling merges, every 20 frames each live one goes to the pet's reactions, and spent ones are removed.
// Add-on modules build on these classes: keep the virtual operations in their order.
#pragma once
#include "Engine/core/XStruct.h"
#include "Kovi/behaviour/engine/InteractionToken.h"

#include <cstdint>

class CharacterSprite;
class PetSprite;

// The five opposite pairs; kEmotionKindEnd is one past the last.
enum EmotionKind : int32_t {
    eEmotionNone = 0,
    eEmotionHappy = 1,
    eEmotionSad = 2,
    eEmotionGratitude = 3,
    eEmotionAnger = 4,
    eEmotionCrave = 5,
    eEmotionFear = 6,
    eEmotionGenerous = 7,
    eEmotionJealous = 8,
    eEmotionPride = 9,
    eEmotionShame = 10,
    kEmotionKindEnd = 11,
};
// "NOTANEMOTIONNAME" for 0, then the ten kinds in order.
extern const char* const g_EmotionNames[kEmotionKindEnd];

// kind -1 is an empty entry; target1 is what the feeling is towards, target2 what caused it. The emotion lives
// while its strength is above 0.
class EmotionToken : public InteractionToken {
public:
    EmotionToken() = default;
    EmotionToken(int kind, int strength, XTSmartPtr<VrelSprite> sprite1, XTSmartPtr<VrelSprite> sprite2);
    EmotionToken(const EmotionToken& other) = default;
    EmotionToken& operator=(const EmotionToken& other) = default;
    ~EmotionToken() override = default;
    void Initialize() override;

    VrelSprite* GetSprite1() const { return target1.get(); }
    VrelSprite* GetSprite2() const { return target2.get(); }

    // 0 until the pet's reaction has seen the emotion once.
    int32_t handled = 0;
    int32_t strength = 0;
};

class EmotionManager {
public:
    static constexpr int kEntries = 30;
    static constexpr int kFirstPass = 40;
    static constexpr int kPassInterval = 20;

    EmotionManager();
    virtual ~EmotionManager();
    EmotionManager(const EmotionManager&) = delete;
    EmotionManager& operator=(const EmotionManager&) = delete;

    // Takes the owner (a pet) and starts over with 30 empty entries.
    virtual void InitEmotions(CharacterSprite* owner);
    // Once a frame: every 20 frames each live emotion goes to the owner's DispatchEmotions and spent ones go.
    virtual void UpdateEmotions();
    virtual void ClearEmotion(int index);
    virtual void CopyEmotion(int from, int to);
    // Merges with the same feeling (the larger strength stays), else takes the first empty entry; dropped when
    // it names a null sprite, while the owner is on a ledge, or when the table is full.
    virtual void AddEmotion(const EmotionToken& token);
    // The later entries move down one place.
    virtual void DeleteEmotion(int index);
    // The strength of the first live emotion of that kind towards the sprite; 0 when none.
    virtual int GetEmotionValueTowardsSprite(int kind, VrelSprite* sprite);
    // The developer view: nothing until the pet has an emotion watch window.
    virtual void PrintOutEmotions();
    virtual void DeleteAllEmotionsWithSprite(VrelSprite* sprite);

    const tlvector<EmotionToken>& GetTable() const { return mTable; }
    // Live entries are packed at the front; this counts them.
    int GetLiveCount() const;
    int GetCountdown() const { return mCountdown; }

private:
    tlvector<EmotionToken> mTable;
    int32_t mCountdown = kFirstPass;
    PetSprite* mOwner = nullptr;
};
