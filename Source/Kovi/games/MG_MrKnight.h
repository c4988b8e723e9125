// Rock-paper-scissors, best of three, between the user (for the pet) and a knight whose arm throws. The user
// chooses with three buttons; a tie is played again; the scoreboard shows a blue marker for each round the user
// won and a red one for each the knight won. A match the user wins brings a prize.
#pragma once
#include "Kovi/games/MiniGame.h"

class MrKnightPiece;
class Sprite_MrKnightArm;
class Sprite_MrKnightArmHead;
class Sprite_MrKnightBlue;
class Sprite_MrKnightHead;
class Sprite_MrKnightPaper;
class Sprite_MrKnightRed;
class Sprite_MrKnightRock;
class Sprite_MrKnightScissor;
class Sprite_MrKnightScoreboard;

class MG_MrKnight : public MiniGame {
public:
    enum { kRock = 1, kPaper = 2, kScissors = 3 };
    // Round results.
    enum { kUserRound = 1, kKnightRound = 2 };

    MG_MrKnight(MiniGameController* controller, Area* owner);
    ~MG_MrKnight() override;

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

    // A button was clicked.
    void SetChoice(int choice);
    // Who takes a round: 0 a tie, kUserRound or kKnightRound.
    static int RoundWinner(int user, int knight);
    // The knight's throw for one draw already shifted right by 2.
    static int KnightThrow(int draw);

    bool GetChoiceMade() const { return mChoiceMade; }
    int GetPlayerChoice() const { return mPlayerChoice; }
    int GetKnightChoice() const { return mKnightChoice; }
    int GetPlayerWins() const { return mPlayerWins; }
    int GetKnightWins() const { return mKnightWins; }
    int GetRound() const { return mRound; }
    int GetRoundResult(int i) const { return mRoundResults[i]; }

    Sprite_MrKnightArm* GetArm() const { return mArm; }
    Sprite_MrKnightHead* GetHead() const { return mHead; }
    Sprite_MrKnightArmHead* GetWhole() const { return mWhole; }
    Sprite_MrKnightRock* GetRockButton() const { return mRock; }
    Sprite_MrKnightPaper* GetPaperButton() const { return mPaper; }
    Sprite_MrKnightScissor* GetScissorButton() const { return mScissor; }
    Sprite_MrKnightBlue* GetBlue(int i) const { return mBlue[i]; }
    Sprite_MrKnightRed* GetRed(int i) const { return mRed[i]; }

private:
    static constexpr int kSounds[6] = {15, 22, 10, 16, 40, 2};
    enum : int { kSoundStart = 0, kSoundNewRound = 1, kSoundUserWon = 3, kSoundKnightWon = 4 };

    bool ArmIdle() const;
    void FinishMatch(bool userWon);

    Sprite_MrKnightArm* mArm = nullptr;
    Sprite_MrKnightHead* mHead = nullptr;
    Sprite_MrKnightScoreboard* mScoreboard = nullptr;
    Sprite_MrKnightRock* mRock = nullptr;
    Sprite_MrKnightPaper* mPaper = nullptr;
    Sprite_MrKnightScissor* mScissor = nullptr;
    Sprite_MrKnightArmHead* mWhole = nullptr;
    Sprite_MrKnightBlue* mBlue[3] = {};
    Sprite_MrKnightRed* mRed[3] = {};
    bool mChoiceMade = false;
    int mPlayerChoice = 0;
    int mKnightChoice = 0;
    int mPlayerWins = 0;
    int mKnightWins = 0;
    int mRound = 0;
    int mRoundResults[3] = {};
};
