/*
 * Turns colour indexes and moods into named animation groups played from each piece's art. A
 * tile's index picks one kTable row, which supplies both its group name and its floor rectangle,
 * and ColourAt searches the same rows from a point back to an index. InitTile has to run before
 * GetTileRect is of use, because the constructor does not fill the rectangle in.
 */
#include "Kovi/games/MrBonezPieces.h"

#include "Engine/draw/Kovi5Filmstrip.h"

#include <cstdio>

const Sprite_SimonTile::Colour Sprite_SimonTile::kTable[kColours] = {
    {"Blue", XRect(356, 400, 454, 442), 0, 25},   {"Orange", XRect(590, 645, 766, 745), 2, 29},
    {"Red", XRect(275, 645, 424, 745), 4, 28},    {"Purple", XRect(60, 500, 172, 560), 5, 30},
    {"Green", XRect(563, 400, 680, 442), 1, 26},  {"Yellow", XRect(836, 500, 980, 560), 3, 27},
};

Sprite_SimonTile::Sprite_SimonTile(int colour) : mColour(colour)
{
    SetPhotable(true);
    mVisible = false;
}

void Sprite_SimonTile::InitTile(int16_t sessionID, const XLibraryList* list)
{
    // A colour outside 0 to 5 leaves the tile with no art and no floor rectangle.
    if (mColour < 0 || mColour >= kColours) return;
    mTileRect = kTable[mColour].floor;
    char group[32];
    std::snprintf(group, sizeof group, "%sTilestill", kTable[mColour].word);
    InitPiece(sessionID, "SimonSprite", list, "\\Art\\Sprites\\MiniGames\\MrBonez_Tiles.spr", kBehind);
    PlayGroup(group);
}

void Sprite_SimonTile::SetLit(bool lit)
{
    mLit = lit;
    SetVisible(lit);
}

int Sprite_SimonTile::ColourAt(const XPoint& p)
{
    // The point (600, 700) misses blue's rectangle but lies in orange's, so the result is 1.
    for (int colour = 0; colour < kColours; ++colour)
        if (kTable[colour].floor.Contains(p)) return colour;
    return -1;
}

void Sprite_MrBonez::Init(int16_t sessionID, const XLibraryList* list)
{
    InitPiece(sessionID, "MrBonez", list, "\\Art\\Sprites\\MiniGames\\MrBonez.spr", -40000);
    SetPhotable(false);
    PlayGroup("MrBonesWakeUpanim");
}

void Sprite_MrBonez::Frown()
{
    SetDirty(GetDrawRect(), true);
    PlayGroup("MrBonesFrownanim");
}

void Sprite_MrBonez::Smile()
{
    SetDirty(GetDrawRect(), true);
    PlayGroup("MrBonesSmileanim");
}

void Sprite_MrBonez::FallAsleep()
{
    // A filmstrip that lacks the group just goes on with what it is playing.
    Kovi5Filmstrip* art = GetFilmstrip();
    if (art && art->GetCommentIndex("MrBonesFallAsleepanim") >= 0) art->PushGroup("MrBonesFallAsleepanim");
}

void Sprite_MrBonez::RunUpdate()
{
    VrelSprite::RunUpdate();
    if (GetFilmstrip()) UpdateFilmstripAndRect();
}
