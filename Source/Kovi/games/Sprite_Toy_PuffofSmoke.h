// The puff of smoke a won game's prize comes up in: one animation ("smokeanim" of the games' "ScarbSmoke.spr"),
// queued when the game starts and played, in front of the scene, once the prize is given.
#pragma once
#include "Kovi/games/MiniGamePiece.h"

class Sprite_Toy_PuffofSmoke : public MiniGamePiece {
public:
    Sprite_Toy_PuffofSmoke();
    virtual void Init(int16_t sessionID, const XLibraryList* list);
    void RunUpdate() override;
};

// A coloured note of the memory game: colours 0 to 5 (blue, green, orange, yellow, red, violet) each play their
// own group at their own place; 6 is no colour yet.
class Sprite_MusicNote : public MiniGamePiece {
public:
    static constexpr int kNoColour = 6;

    Sprite_MusicNote();
    virtual void InitMusicNote(int16_t sessionID, const XLibraryList* list);
    // Colours outside 0 to 5 are ignored.
    void SetNoteColor(int colour);
    int GetNoteColor() const { return mColour; }
    void RunUpdate() override;

    // The group and the top-left point of a colour; null for a colour outside 0 to 5.
    static const char* GroupOf(int colour, XPoint* at);

private:
    void PlaceAtColour();
    int mColour = kNoColour;
};
