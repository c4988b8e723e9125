// The tic-tac-toe pieces: the gopher who lives under the board, the grid, the pet's marks, the gopher's mounds
// and the marks that fade away when a game is over. Each stands where its art places it on the stage.
#pragma once
#include "Kovi/games/MiniGamePiece.h"

class MG_PrarieDog;

class Sprite_MrGopher : public MiniGamePiece {
public:
    virtual void Init(int16_t sessionID, const XLibraryList* list);
    void RunUpdate() override;
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override;
};

class Sprite_PrarieDogBoard : public MiniGamePiece {
public:
    explicit Sprite_PrarieDogBoard(MG_PrarieDog* game) : mGame(game) {}
    void Init(int16_t sessionID, const XLibraryList* list);
    // 0 "DrawGridanim", 1 "EraseGridanim".
    bool PlayAnim(int index);
    void RunUpdate() override;
    MG_PrarieDog* GetGame() const { return mGame; }

private:
    MG_PrarieDog* mGame;
};

// The cell names of the art, by cell in reading order (0 top left ... 8 bottom right).
namespace prariedog {
extern const char* const kMarkStill[9];
extern const char* const kMoundFile[9];
extern const char* const kMoundGroup[9];
// 0-8 the mounds' fade-outs, 9-17 the pet marks'.
extern const char* const kFadeGroup[18];
} // namespace prariedog

class Sprite_PrarieDogTile : public MiniGamePiece {
public:
    explicit Sprite_PrarieDogTile(int index) : mIndex(index) { mVisible = false; }
    void Init(int16_t sessionID, const XLibraryList* list);
    void RunUpdate() override;
    int GetIndex() const { return mIndex; }

private:
    int mIndex;
};

class Sprite_PrarieDogCompTile : public MiniGamePiece {
public:
    explicit Sprite_PrarieDogCompTile(int index) : mIndex(index) { mVisible = false; }
    void Init(int16_t sessionID, const XLibraryList* list);
    // The grow animation plays while the mound is shown.
    void RunUpdate() override;
    int GetIndex() const { return mIndex; }

private:
    int mIndex;
};

class Sprite_PrarieDogAwayTile : public MiniGamePiece {
public:
    explicit Sprite_PrarieDogAwayTile(int index) : mIndex(index) { mVisible = false; }
    void Init(int16_t sessionID, const XLibraryList* list);
    void RunUpdate() override;
    int GetIndex() const { return mIndex; }

private:
    int mIndex;
};
