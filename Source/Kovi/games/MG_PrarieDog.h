// Tic-tac-toe between the user's pet and the gopher under the board: the user drops the pet on a cell to mark it,
// the gopher dives and raises a mound in a cell of its choice. A win by the pet brings a prize.
#pragma once
#include "Kovi/games/MiniGame.h"
#include "Platform/XGeometry.h"

class Sprite_MrGopher;
class Sprite_PrarieDogAwayTile;
class Sprite_PrarieDogBoard;
class Sprite_PrarieDogCompTile;
class Sprite_PrarieDogTile;

class MG_PrarieDog : public MiniGame {
public:
    // Cell values and winners.
    static constexpr int kGopher = 0, kPet = 1, kEmpty = 2;
    // The cells on the stage, in reading order (left and top inside, right and bottom outside).
    static const XRect kCellRects[9];

    MG_PrarieDog(MiniGameController* controller, Area* owner);
    ~MG_PrarieDog() override;

    void StartGame() override;
    void EndGame() override;
    void BuildPieces() override;
    bool Init() override;
    void PlayGameSound(int index) override;
    void RunPhase() override;
    // Phase 0: the grid draws itself.
    void PhaseHandler0() override;

    // The first complete line of the board, tested through the cells in the game's order: kPet, kGopher, or
    // kEmpty when there is none.
    static int FindLine(const int (&cells)[9]);
    // The gopher's cell for this board (the cell is not written); -1 when the board is full. `draw` is one
    // generator draw already shifted right by 2: 0 to 5 modulo 100 is a blunder.
    static int ChooseGopherCell(const int (&cells)[9], int draw);
    // The first cell whose rectangle holds p, or -1.
    static int CellAt(const XPoint& p);

    const int (&GetCells() const)[9] { return mCells; }
    void SetCells(const int (&cells)[9]);
    int GetWinner() const { return mWinner; }
    bool GetEndedInADraw() const override { return mPhase == kPhaseDraw; }
    int GetPetMoves() const { return mPetMoves; }
    int GetPetCell() const { return mPetCell; }
    int GetGopherCell() const { return mGopherCell; }
    bool GetPetGrabbed() const { return mPetGrabbed; }
    bool GetPetReleased() const { return mPetReleased; }

    Sprite_MrGopher* GetGopher() const { return mGopher; }
    Sprite_PrarieDogBoard* GetBoard() const { return mBoard; }
    Sprite_PrarieDogTile* GetMark(int cell) const { return mMarks[cell]; }
    Sprite_PrarieDogCompTile* GetMound(int cell) const { return mMounds[cell]; }
    Sprite_PrarieDogAwayTile* GetFade(int index) const { return mFades[index]; }

private:
    static constexpr int kSounds[6] = {12, 14, 10, 1, 13, 2};
    enum : int {
        kSoundGrid = 0,
        kSoundMound = 1,
        kSoundPetMark = 2,
        kSoundGopherWon = 3,
        kSoundPetWon = 4,
        kSoundOffBoard = 5,
    };
    enum : int32_t {
        kPhaseGrid = 0,
        kPhaseNewBoard = 1,
        kPhasePetTurn = 3,
        kPhaseJudge = 4,
        kPhaseGopherWon = 6,
        kPhasePetWon = 7,
        kPhaseDraw = 8,
        kPhaseGopherTurn = 11,
        kPhaseGopherMove = 12,
        kPhaseToss = 13,
        kPhasePetMark = 14,
    };

    bool GopherIdle() const;
    bool BoardIdle() const;
    void NewBoard();
    void PetTurn();
    void JudgeBoard();
    void GopherChoose();
    void GopherMove();
    void FinishGame();
    void Toss();
    void ShowPetMark();

    Sprite_PrarieDogTile* mMarks[9] = {};
    Sprite_PrarieDogCompTile* mMounds[9] = {};
    Sprite_PrarieDogAwayTile* mFades[18] = {};
    Sprite_MrGopher* mGopher = nullptr;
    Sprite_PrarieDogBoard* mBoard = nullptr;
    int mCells[9] = {kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty};
    int mWinner = kEmpty;
    int mCellScores[9] = {};
    int mPetMoves = 2;
    int mPetCell = -1;
    int mGopherCell = -1;
    bool mMoundShown = false;
    bool mMoundDone = false;
    bool mGopherDived = false;
    bool mPetGrabbed = false;
    bool mPetReleased = false;
    bool mStepStarted = false;
};
