#include "Kovi/games/MiniGameController.h"

#include "Kovi/games/MG_MrKnight.h"
#include "Kovi/games/MG_ObstacleCourse.h"
#include "Kovi/games/MG_PrarieDog.h"
#include "Kovi/games/MG_ScarabCrunchy.h"
#include "Kovi/games/MG_MrBonez.h"

MiniGame* MiniGameController::MakeGame(MiniGameType type, MiniGameController* controller, Area* owner)
{
    switch (type) {
    case eMiniGameTicTacToe: return new MG_PrarieDog(controller, owner);
    case eMiniGameRockPaperScissors: return new MG_MrKnight(controller, owner);
    case eMiniGameScarab: return new MG_ScarabCrunchy(controller, owner);
    case eMiniGameMemory: return new MG_MrBonez(controller, owner);
    case eMiniGameObstacleCourse: return new MG_ObstacleCourse(controller, owner);
    default: return nullptr;
    }
}

bool MiniGameController::StartMiniGame(MiniGameType type) { return StartGame(MakeGame(type, this, mOwner), type); }

bool MiniGameController::StartGame(MiniGame* game, MiniGameType type)
{
    if (!game) return false;
    mType = type;
    mRunning = true;
    mEnded = false;
    mGame = game;
    mGame->StartGame();
    return true;
}

void MiniGameController::EndMiniGame()
{
    mRunning = false;
    mEnded = true;
    // Outside its phase the game can go at once; inside, RunGame deletes it after the phase returns.
    if (!mInPhase) DeleteMiniGame();
}

void MiniGameController::DeleteMiniGame()
{
    MiniGame* game = mGame;
    mGame = nullptr;
    mEnded = false;
    delete game;
}

void MiniGameController::RunGame()
{
    if (mGame && mRunning) {
        mInPhase = true;
        mGame->RunPhase();
        mInPhase = false;
    }
    if (mEnded) DeleteMiniGame();
}
