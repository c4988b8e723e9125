// The memory game: a skeleton wakes up, coloured floor tiles light one after another, and the pet must step on
// them in the same order. Rounds of one to four colours; four right rounds win a prize, one wrong round loses.
// A tile stays lit for a set time on the monotonic millisecond clock.
#pragma once
#include "Kovi/games/MiniGame.h"

#include <cstdint>

class Sprite_MrBonez;
class Sprite_MusicNote;
class Sprite_SimonTile;

class MG_MrBonez : public MiniGame {
public:
    static constexpr int kTiles = 6;
    static constexpr int kRounds = 4;

    MG_MrBonez(MiniGameController* controller, Area* owner);
    ~MG_MrBonez() override;

    void StartGame() override;
    void EndGame() override;
    void BuildPieces() override {}
    bool Init() override;
    void PlayGameSound(int index) override;
    void RunPhase() override;
    void PhaseHandler0() override;
    void PhaseHandler1() override;
    void PhaseHandler2() override;
    void PhaseHandler3() override;
    void PhaseHandler4() override;
    void PhaseHandler5() override;
    void PhaseHandler6() override;
    void PhaseHandler7() override;
    void PhaseHandler9() override;
    // The six tiles are slabs of the scene's floor, lit or not.
    std::vector<XRect> PlacesLeftInTheScene() const override;

    // Appends `count` colours to `sequence`, each of 0 to 4 and none equal to the one before it.
    static void MakeSequence(tlvector<int>& sequence, int count);

    int GetLevel() const { return mLevel; }
    bool GetSequenceShown() const { return mSequenceShown; }
    int GetShowIndex() const { return mShowIndex; }
    const tlvector<int>& GetSequence() const { return mSequence; }
    const tlvector<int>& GetEntered() const { return mEntered; }
    // For tests: the sequence of this round.
    void SetSequence(const tlvector<int>& sequence) { mSequence = sequence; }
    Sprite_SimonTile* GetTile(int colour) const { return colour >= 0 && colour < kTiles ? mTiles[colour] : nullptr; }
    Sprite_MrBonez* GetHost() const { return mHost; }
    Sprite_MusicNote* GetNote() const { return mNote; }

private:
    static constexpr int kSounds[6] = {23, -1, 10, 24, 40, 2};
    enum : int { kSoundStart = 0, kSoundWon = 3, kSoundLost = 4 };
    enum : int32_t {
        kPhaseWake = 0,
        kPhaseNewRound = 1,
        kPhaseShow = 2,
        kPhaseSteps = 3,
        kPhaseJudge = 4,
        kPhaseRight = 5,
        kPhaseWon = 6,
        kPhaseLost = 7,
        kPhaseEnd = 9,
    };

    bool HostIdle() const;

    bool mIntroSeen = false;
    bool mIntroDone = false;
    bool mSequenceShown = false;
    int32_t mShowSeconds = 2;
    int32_t mLevel = 0;
    tlvector<int> mSequence;
    tlvector<int> mEntered;
    Sprite_SimonTile* mTiles[kTiles] = {};
    Sprite_MrBonez* mHost = nullptr;
    Sprite_MusicNote* mNote = nullptr;
    // When the tile being shown lit, on the millisecond clock.
    uint32_t mLitAt = 0;
    int32_t mShowIndex = 0;
    // The tile the pet stood on as its turn began: not a step until it has left it.
    int32_t mStandingAtTurn = -1;
};
