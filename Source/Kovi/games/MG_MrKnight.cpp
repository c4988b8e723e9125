/*
 * Plays rock-paper-scissors as a chain of phases that mostly wait for the arm's animation to
 * finish before moving on. Phase 1 starts the animations, 2 fixes the knight's throw, 3 waits for
 * the user's choice, 4 scores the round and 5 leads back to 2. Phases 6 and 7 finish a lost or won
 * match, and 9 waits for the last animations before the game closes. The buttons reach the game
 * through SetChoice, which only stores the pick for the phases to read.
 */
#include "Kovi/games/MG_MrKnight.h"

#include "Kovi/games/MrKnightPieces.h"
#include "Kovi/world/Area.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

namespace {

using minigamepiece::Idle;

} // namespace

MG_MrKnight::MG_MrKnight(MiniGameController* controller, Area* owner) : MiniGame(controller) { mArea = owner; }

MG_MrKnight::~MG_MrKnight()
{
    delete mArm;
    delete mHead;
    delete mScoreboard;
    delete mRock;
    delete mPaper;
    delete mScissor;
    delete mWhole;
    for (auto* blue : mBlue) delete blue;
    for (auto* red : mRed) delete red;
}

// Clears the score and choices of an earlier match before Init creates the pieces and the first
// phase runs.
void MG_MrKnight::StartGame()
{
    mRound = 0;
    mChoiceMade = false;
    mPlayerWins = 0;
    mKnightWins = 0;
    mKnightChoice = 0;
    mPlayerChoice = 0;
    for (int& result : mRoundResults) result = 0;
    mStarted = true;
    mPhase = 0;
    Init();
    PlayGameSound(kSoundStart);
}

bool MG_MrKnight::Init()
{
    MiniGame::Init();
    const XLibraryList* list = mArea ? mArea->GetAreaLibraryList() : nullptr;
    // Initialises any piece through its base class and hands it back; the casts below are valid
    // because each restores the type that was just created.
    const auto make = [list](MrKnightPiece* piece) {
        piece->Init(GetNewSessionID(4000), list);
        return piece;
    };
    mArm = static_cast<Sprite_MrKnightArm*>(make(new Sprite_MrKnightArm(this)));
    mHead = static_cast<Sprite_MrKnightHead*>(make(new Sprite_MrKnightHead(this)));
    mScoreboard = static_cast<Sprite_MrKnightScoreboard*>(make(new Sprite_MrKnightScoreboard(this)));
    mRock = static_cast<Sprite_MrKnightRock*>(make(new Sprite_MrKnightRock(this)));
    mPaper = static_cast<Sprite_MrKnightPaper*>(make(new Sprite_MrKnightPaper(this)));
    mScissor = static_cast<Sprite_MrKnightScissor*>(make(new Sprite_MrKnightScissor(this)));
    mWhole = static_cast<Sprite_MrKnightArmHead*>(make(new Sprite_MrKnightArmHead(this)));
    for (int i = 0; i < 3; ++i) {
        mBlue[i] = static_cast<Sprite_MrKnightBlue*>(make(new Sprite_MrKnightBlue(this)));
        mRed[i] = static_cast<Sprite_MrKnightRed*>(make(new Sprite_MrKnightRed(this)));
    }
    return true;
}

void MG_MrKnight::EndGame() { EndAndShowStartSprite(); }

void MG_MrKnight::PlayGameSound(int index)
{
    const int sound = GameSoundNumber(kSounds, index);
    if (sound >= 0) PlaySoundIndex(sound, false, 100, 0, 0);
}

void MG_MrKnight::RunPhase()
{
    // Phase 9 is the last; phase 8 and any above 9 do nothing.
    if (mPhase == 9)
        PhaseHandler9();
    else if (mPhase >= 0 && mPhase <= 7)
        MiniGame::RunPhase();
}

void MG_MrKnight::SetChoice(int choice)
{
    mChoiceMade = true;
    mPlayerChoice = choice;
}

bool MG_MrKnight::ArmIdle() const { return Idle(mArm); }

// Splits the draw into three equal ranges: remainders 0 to 99 are rock, 100 to 199 paper and 200
// to 299 scissors. A draw of 450 leaves 150, which is paper.
int MG_MrKnight::KnightThrow(int draw)
{
    const int r = draw % 300;
    return r < 100 ? kRock : r < 200 ? kPaper : kScissors;
}

// Only the knight's three winning pairs are listed, and every other unequal pair goes to the user,
// so both arguments must be real throws from 1 to 3. User rock against knight paper gives
// kKnightRound.
int MG_MrKnight::RoundWinner(int user, int knight)
{
    if (user == knight) return 0;
    const bool knightTakes = (user == kRock && knight == kPaper) || (user == kScissors && knight == kRock) ||
                             (user == kPaper && knight == kScissors);
    return knightTakes ? kKnightRound : kUserRound;
}

void MG_MrKnight::PhaseHandler0() { mPhase = 1; }

void MG_MrKnight::PhaseHandler1()
{
    if (mScoreboard) mScoreboard->PlayIndex(0);
    if (mArm) mArm->PlayIndex(Sprite_MrKnightArm::kIntro);
    if (mHead) mHead->PlayIndex(Sprite_MrKnightHead::kWakeUp);
    if (mRock) mRock->PlayIndex(0);
    if (mScissor) mScissor->PlayIndex(0);
    if (mPaper) mPaper->PlayIndex(0);
    mPhase = 2;
}

// The knight's throw is drawn before the user's turn opens, so it cannot depend on what the user
// picks.
void MG_MrKnight::PhaseHandler2()
{
    if (!ArmIdle()) return;
    if (mArm) mArm->PlayIndex(Sprite_MrKnightArm::kHandLoop);
    mPhase = 3;
    mKnightChoice = KnightThrow(platform::GameDraw());
    platform::Trace(platform::kTraceNote, "knight: has chosen %d", mKnightChoice);
    // A click before the user's turn does not count.
    mChoiceMade = false;
}

void MG_MrKnight::PhaseHandler3()
{
    // Any number of pets other than one ends the match as lost: phase 6 also adds a lost result.
    if (const int pets = CountPets(); pets != 1) {
        SayOnePetWanted(pets);
        mPhase = 6;
        return;
    }
    // Until a choice is made the arm's waiting loop is started again whenever it runs out.
    if (!mChoiceMade) {
        if (ArmIdle() && mArm) mArm->PlayIndex(Sprite_MrKnightArm::kHandLoop);
        return;
    }
    // A choice does not cut the loop short; the throw starts once the arm is idle again.
    if (!ArmIdle()) return;
    mPhase = 4;
    if (!mArm) return;
    mArm->PlayIndex(mKnightChoice == kRock    ? Sprite_MrKnightArm::kRock
                    : mKnightChoice == kPaper ? Sprite_MrKnightArm::kPaper
                                              : Sprite_MrKnightArm::kScissors);
}

// Scores the round after the throw has been shown. Phase 5 is set first as the usual way on, and a
// second win for either side replaces it with 7 or 6.
void MG_MrKnight::PhaseHandler4()
{
    if (!ArmIdle()) return;
    const int winner = RoundWinner(mPlayerChoice, mKnightChoice);
    platform::Trace(platform::kTraceNote, "knight: the user throws %d, the knight %d", mPlayerChoice, mKnightChoice);
    mPhase = 5;
    // A tie leaves mRound and both win counts alone, so it uses up no marker and the round is
    // played again.
    if (winner == 0) return;
    if (winner == kKnightRound)
        ++mKnightWins;
    else
        ++mPlayerWins;
    // The match stops at two wins, so at most three rounds are decided and the index stays within
    // 0 to 2.
    if (mRound < 3) mRoundResults[mRound++] = winner;
    // Goes over all decided rounds, not just the newest. Results of user, knight, user show blue
    // 0, red 1 and blue 2, each playing the animation of its own position.
    for (int i = 0; i < mRound; ++i) {
        MrKnightPiece* marker = mRoundResults[i] == kUserRound ? static_cast<MrKnightPiece*>(mBlue[i])
                                                              : static_cast<MrKnightPiece*>(mRed[i]);
        if (!marker) continue;
        marker->SetVisible(true);
        marker->PlayIndex(i);
    }
    if (mPlayerWins >= 2) {
        mPhase = 7;
        PlayGameSound(kSoundUserWon);
    } else if (mKnightWins >= 2) {
        mPhase = 6;
        PlayGameSound(kSoundKnightWon);
    }
}

// Starts the next round by replaying the arm's intro; phase 2 waits for it and then draws a new
// throw.
void MG_MrKnight::PhaseHandler5()
{
    if (!ArmIdle()) return;
    PlayGameSound(kSoundNewRound);
    if (mArm) mArm->PlayIndex(Sprite_MrKnightArm::kIntro);
    mPhase = 2;
}

void MG_MrKnight::PhaseHandler6() { FinishMatch(false); }
void MG_MrKnight::PhaseHandler7() { FinishMatch(true); }

// Shared end of won and lost matches. It waits for the arm, hides arm and head, and lets the whole
// figure play the closing animation. Setting phase 9 makes this happen once, so the result is
// added a single time.
void MG_MrKnight::FinishMatch(bool userWon)
{
    if (!ArmIdle()) return;
    for (MrKnightPiece* piece : {static_cast<MrKnightPiece*>(mArm), static_cast<MrKnightPiece*>(mHead)}) {
        if (!piece) continue;
        piece->SetDirty(piece->GetDrawRect(), true);
        piece->SetVisible(false);
    }
    // The animation is named from the knight's side: when the user has won, the knight plays the
    // losing one.
    if (mWhole) mWhole->PlayIndex(userWon ? Sprite_MrKnightArmHead::kLooses : Sprite_MrKnightArmHead::kWins);
    mPhase = 9;
    if (userWon) {
        AddResult(eResultRockPaperScissors, true);
        DoPuffOfSmoke();
        mPrizeGiven = true;
    } else {
        mPrizeGiven = false;
        AddResult(eResultRockPaperScissors, false);
    }
}

void MG_MrKnight::PhaseHandler9()
{
    if (!Idle(mHead) || !Idle(mWhole) || !PuffDoneOrNoPrize()) return;
    EndGame();
}
