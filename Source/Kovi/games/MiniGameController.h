// A scene's mini-game, made while the scene is current: it creates the game of the type asked, runs its phase once
// a frame and deletes it when the game ends or the scene is left.
#pragma once
#include "Kovi/games/MiniGame.h"

#include <cstdint>
#include <span>

class Area;

class MiniGameController {
public:
    explicit MiniGameController(Area* owner) : mOwner(owner) {}
    ~MiniGameController() { DeleteMiniGame(); }
    MiniGameController(const MiniGameController&) = delete;
    MiniGameController& operator=(const MiniGameController&) = delete;

    // Creates and starts the game of that type; a type that names no game here starts nothing and leaves the
    // controller not running. True when a game started.
    bool StartMiniGame(MiniGameType type);
    // Takes a game made for this controller and starts it as the game of that type; false for none.
    bool StartGame(MiniGame* game, MiniGameType type);
    // Called by a game as it ends: the game stops running and is deleted once its phase has returned, so that
    // nothing of it runs after its end.
    void EndMiniGame();
    // Deletes the game, if any (the scene is left); the running flag stays as it is.
    void DeleteMiniGame();
    // One frame of a running game; a game that ended is deleted here.
    void RunGame();

    bool GetIsRunning() const { return mRunning; }
    MiniGame* GetGame() const { return mGame; }
    MiniGameType GetType() const { return mType; }
    Area* GetOwner() const { return mOwner; }

    // The game of a type, or null for a type that names none here.
    static MiniGame* MakeGame(MiniGameType type, MiniGameController* controller, Area* owner);
    // The controller of the scene shown now while a game runs in it; null when none runs.
    static MiniGameController* RunningHere();
    // Tells the user that a game is played with exactly one pet out: there are `pets`.
    static void SayOnePetWanted(int pets);
    // Where a case of `caseRect`'s size stands while a game runs: of its own place, the stage's corners and the
    // middle of its sides (under the menu bar), the first that covers the least of `keepClear`.
    static XRect ClearSpotForCase(const XRect& caseRect, const XRect& stage, std::span<const XRect> keepClear);

private:
    // The carrying case steps aside from the game's pieces for the game, and goes back after it.
    void MoveCaseAside();
    static bool PetBehindCase();
    bool LooseThingBehindCase() const;
    void PutCaseBack();

    Area* mOwner = nullptr;
    MiniGame* mGame = nullptr;
    MiniGameType mType = eMiniGameNone;
    bool mRunning = false;
    bool mEnded = false;
    bool mInPhase = false;
    bool mCaseChecked = false;
    XPoint mPetTraced{-1000, -1000};
    bool mCaseMoved = false;
    XRect mCaseWasAt;
    XRect mCaseAsideAt;
    XRect mCaseTraced;
};
