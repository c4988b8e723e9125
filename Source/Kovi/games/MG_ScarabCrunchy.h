// The scarab game: one vase at a time pops its lid and a scarab crawls out and down the stage; the user crunches
// it with the hand, or the pet by touching it. Six crunches win a prize; one scarab off the stage loses. The
// scarabs move and report crunches and escapes themselves; the phases open vases, judge and end.
#pragma once
#include "Kovi/games/MiniGame.h"

class Sprite_MrCobra;
class Sprite_Scarab;
class Sprite_ScarabCrunchDisplay;
class Sprite_StaticVaseLid;
class Sprite_VaseLid;

class MG_ScarabCrunchy : public MiniGame {
public:
    static constexpr int kVases = 4;
    static constexpr int kCrunchesToWin = 6;

    MG_ScarabCrunchy(MiniGameController* controller, Area* owner);
    ~MG_ScarabCrunchy() override;

    void StartGame() override;
    void EndGame() override;
    void BuildPieces() override {}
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
    // Phase 10.
    void PhaseHandler8() override;
    void PhaseHandler9() override;
    // Makes the display, the vases' lids and scarabs and the cobra.
    virtual bool BuildGame();

    // Told by the scarabs.
    void CrunchScarab();
    void ScarabEscaped();

    Sprite_ScarabCrunchDisplay* GetDisplay() const { return mDisplay; }
    Sprite_StaticVaseLid* GetStaticLid(int i) const { return mStaticLids[i]; }
    Sprite_VaseLid* GetVaseLid(int i) const { return mVaseLids[i]; }
    Sprite_Scarab* GetScarab(int i) const { return mScarabs[i]; }
    Sprite_MrCobra* GetCobra() const { return mCobra; }
    bool GetVaseOpen() const { return mVaseOpen; }
    int GetEscaped() const { return mEscaped; }
    int GetChosenVase() const { return mChosenVase; }

private:
    static constexpr int kSounds[6] = {34, 38, 36, 40, 35, 2};
    enum : int { kSoundStart = 0, kSoundScarabOut = 1, kSoundCrunch = 2, kSoundLost = 3, kSoundWon = 4 };

    bool CobraIdle() const;
    // When the cobra has nothing left to play, one of its two idles.
    void CobraIdles();
    void ChooseVase();
    // The chosen vase's lid has popped: its scarab comes out.
    bool LetScarabOut();
    void OpenVase();
    void NextScarab();
    void Judge();
    void FinishGame(bool won);

    Sprite_ScarabCrunchDisplay* mDisplay = nullptr;
    Sprite_StaticVaseLid* mStaticLids[kVases] = {};
    Sprite_VaseLid* mVaseLids[kVases] = {};
    Sprite_Scarab* mScarabs[kVases] = {};
    Sprite_MrCobra* mCobra = nullptr;
    bool mVaseOpen = false;
    int32_t mEscaped = 0;
    int32_t mChosenVase = -1;
};
