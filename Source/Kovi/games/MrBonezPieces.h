// The memory game's pieces: six coloured floor tiles that show only while lit, and the skeleton host who wakes,
// smiles or frowns, and falls asleep again.
#pragma once
#include "Kovi/games/MiniGamePiece.h"
#include "Platform/XGeometry.h"

class Sprite_SimonTile : public MiniGamePiece {
public:
    static constexpr int kColours = 6;
    struct Colour {
        const char* word;
        XRect floor;   // where the pet stands on it (left and top inside, right and bottom outside)
        int noteColour;
        int sound;
    };
    // By colour: blue, orange, red, purple, green, yellow.
    static const Colour kTable[kColours];

    explicit Sprite_SimonTile(int colour);
    void InitTile(int16_t sessionID, const XLibraryList* list);
    void SetLit(bool lit);
    bool GetLit() const { return mLit; }
    int GetColour() const { return mColour; }
    const XRect& GetTileRect() const { return mTileRect; }
    // The first tile, in colour order, whose floor holds p; -1 for none.
    static int ColourAt(const XPoint& p);

private:
    int mColour;
    bool mLit = false;
    XRect mTileRect;
};

class Sprite_MrBonez : public MiniGamePiece {
public:
    virtual void Init(int16_t sessionID, const XLibraryList* list);
    void Frown();
    void Smile();
    // Queued behind whatever plays now.
    void FallAsleep();
    void RunUpdate() override;
};
