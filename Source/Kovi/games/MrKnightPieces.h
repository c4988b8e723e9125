// The rock-paper-scissors pieces: the knight's arm, head and whole figure, the scoreboard, the three choice
// buttons and the round markers. Only the buttons answer the mouse.
#pragma once
#include "Kovi/games/MiniGamePiece.h"

class MG_MrKnight;

// A piece of the knight's game: its art file and load name, and the groups it plays by index.
class MrKnightPiece : public MiniGamePiece {
public:
    MrKnightPiece(MG_MrKnight* game, const char* loadName, const char* file, const char* const* groups, int count,
                  bool visible, bool dirtyFirst);
    void Init(int16_t sessionID, const XLibraryList* list);
    // Group `index`; nothing for an index outside the piece's groups.
    bool PlayIndex(int index);
    void RunUpdate() override;
    MG_MrKnight* GetGame() const { return mGame; }
    const char* GroupName(int index) const { return index >= 0 && index < mCount ? mGroups[index] : nullptr; }

protected:
    MG_MrKnight* mGame;
    // Added to the pieces' depth: the round markers lie on the scoreboard.
    int32_t mLift = 0;

private:
    const char* mLoadName;
    const char* mFile;
    const char* const* mGroups;
    int mCount;
    bool mDirtyFirst;
};

class Sprite_MrKnightArm : public MrKnightPiece {
public:
    enum { kHandLoop, kIntro, kPaper, kRock, kRest, kScissors };
    explicit Sprite_MrKnightArm(MG_MrKnight* game);
};

class Sprite_MrKnightHead : public MrKnightPiece {
public:
    enum { kAsleepHold, kAwakeHold, kFallAsleep, kTurnHold, kTurnIntro, kTurnOutro, kWakeUp };
    explicit Sprite_MrKnightHead(MG_MrKnight* game);
};

class Sprite_MrKnightArmHead : public MrKnightPiece {
public:
    enum { kLooses, kWins };
    explicit Sprite_MrKnightArmHead(MG_MrKnight* game);
};

class Sprite_MrKnightScoreboard : public MrKnightPiece {
public:
    explicit Sprite_MrKnightScoreboard(MG_MrKnight* game);
};

class Sprite_MrKnightBlue : public MrKnightPiece {
public:
    explicit Sprite_MrKnightBlue(MG_MrKnight* game);
};

class Sprite_MrKnightRed : public MrKnightPiece {
public:
    explicit Sprite_MrKnightRed(MG_MrKnight* game);
};

// A choice button: a new left press inside it, with nothing on the cursor, tells the game its choice.
class MrKnightButton : public MrKnightPiece {
public:
    MrKnightButton(MG_MrKnight* game, const char* loadName, const char* file, const char* const* group,
                   int choice);
    void RunClicks() override;
    int GetChoice() const { return mChoice; }

private:
    int mChoice;
};

class Sprite_MrKnightRock : public MrKnightButton {
public:
    explicit Sprite_MrKnightRock(MG_MrKnight* game);
};

class Sprite_MrKnightPaper : public MrKnightButton {
public:
    explicit Sprite_MrKnightPaper(MG_MrKnight* game);
};

class Sprite_MrKnightScissor : public MrKnightButton {
public:
    explicit Sprite_MrKnightScissor(MG_MrKnight* game);
};
