/*
 * Loads the tic-tac-toe art and keeps its animations and redraws going. Marks, mounds and fades
 * carry an index fixed at construction, and Init uses it to look up the names in the tables of the
 * prariedog namespace. Marks share one art file and so do fades, while each mound cell has a file
 * of its own. The update methods differ in when they mark the rectangle dirty and in whether a
 * hidden piece still advances its filmstrip.
 */
#include "Kovi/games/PrarieDogPieces.h"

#include "Engine/draw/Kovi5Filmstrip.h"

#include <string>

namespace prariedog {

const char* const kMarkStill[9] = {"TLxstill", "TMxstill", "TRxstill", "MLxstill", "MMxstill",
                                   "MRxstill", "BLxstill", "BMxstill", "BRxstill"};
const char* const kMoundFile[9] = {"PD_Mound_TL.spr", "PD_Mound_TM.spr", "PD_Mound_TR.spr",
                                   "PD_Mound_ML.spr", "PD_Mound_MM.spr", "PD_Mound_MR.spr",
                                   "PD_Mound_BL.spr", "PD_Mound_BM.spr", "PD_Mound_BR.spr"};
// Runs parallel to kMoundFile: the same cell must index both, as each file is paired with the
// group named after its cell.
const char* const kMoundGroup[9] = {"MoundGrowTLanim", "MoundGrowTManim", "MoundGrowTRanim",
                                    "MoundGrowMLanim", "MoundGrowMManim", "MoundGrowMRanim",
                                    "MoundGrowBLanim", "MoundGrowBManim", "MoundGrowBRanim"};
// A pet mark's fade is its cell plus 9: for the middle cell 4, the mound fades with entry 4,
// "MMoAwayA", and the mark with entry 13, "MMxAwayA". Entries 10 and 11 lack "Away", so the names
// cannot be built from the cell by one pattern.
const char* const kFadeGroup[18] = {"TLoAwayA", "TMoAwayA", "TRoAwayA", "MLoAwayA", "MMoAwayA", "MRoAwayA",
                                    "BLoAwayA", "BMoAwayA", "BRoAwayA", "TLxAwayA", "TMxA",     "TRxA",
                                    "MLxAwayA", "MMxAwayA", "MRxAwayA", "BLxAwayA", "BMxAwayA", "BRxAwayA"};

} // namespace prariedog

namespace {

constexpr const char* kFolder = "\\Art\\Sprites\\MiniGames\\";

} // namespace

void Sprite_MrGopher::Init(int16_t sessionID, const XLibraryList* list)
{
    InitPiece(sessionID, "MrGopher", list, "\\Art\\Sprites\\MiniGames\\MrGopher.spr", kBehind);
    PlayGroup("PDArrivestill");
}

void Sprite_MrGopher::RunUpdate()
{
    VrelSprite::RunUpdate();
    if (GetFilmstrip()) UpdateFilmstripAndRect();
}

void Sprite_MrGopher::Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e)
{
    // Nothing is drawn until the filmstrip reports something shown.
    Kovi5Filmstrip* art = GetFilmstrip();
    if (!art || !art->GetShown()) return;
    VrelSprite::Draw(clip, where, port, e);
}

void Sprite_PrarieDogBoard::Init(int16_t sessionID, const XLibraryList* list)
{
    InitPiece(sessionID, "PrarieDogGrid", list, "\\Art\\Sprites\\MiniGames\\TicTacToeBoard.spr", kBehind);
}

bool Sprite_PrarieDogBoard::PlayAnim(int index)
{
    // Any index other than 0 erases the grid.
    return PlayGroup(index == 0 ? "DrawGridanim" : "EraseGridanim");
}

void Sprite_PrarieDogBoard::RunUpdate()
{
    VrelSprite::RunUpdate();
    if (GetFilmstrip()) UpdateFilmstripAndRect();
}

void Sprite_PrarieDogTile::Init(int16_t sessionID, const XLibraryList* list)
{
    InitPiece(sessionID, "PrarieDogTileSprite", list, "\\Art\\Sprites\\MiniGames\\PrarieDogTiles.spr", kBehind);
    // The remainder wraps indexes from 9 up, so 10 plays the mark of cell 1, "TMxstill". The index
    // must not be negative, because the remainder would be negative too.
    PlayGroup(prariedog::kMarkStill[mIndex % 9]);
}

void Sprite_PrarieDogTile::RunUpdate()
{
    if (mVisible) SetDirty(GetDrawRect(), true);
    VrelSprite::RunUpdate();
}

void Sprite_PrarieDogCompTile::Init(int16_t sessionID, const XLibraryList* list)
{
    // Cell 4 gives the folder followed by "PD_Mound_MM.spr".
    const std::string file = std::string(kFolder) + prariedog::kMoundFile[mIndex % 9];
    InitPiece(sessionID, "PrarieDogCompTileSprite", list, file.c_str(), kBehind);
    PlayGroup(prariedog::kMoundGroup[mIndex % 9], false);
}

void Sprite_PrarieDogCompTile::RunUpdate()
{
    VrelSprite::RunUpdate();
    // A hidden mound does not advance its filmstrip here, so its growth is not used up before it
    // is shown.
    if (mVisible && GetFilmstrip()) UpdateFilmstripAndRect();
}

void Sprite_PrarieDogAwayTile::Init(int16_t sessionID, const XLibraryList* list)
{
    InitPiece(sessionID, "PrarieDogAwayTileSprite", list, "\\Art\\Sprites\\MiniGames\\PD_FadeAway.spr", kBehind);
    PlayGroup(prariedog::kFadeGroup[mIndex % 18], false);
}

void Sprite_PrarieDogAwayTile::RunUpdate()
{
    // The rectangle is marked dirty before the filmstrip moves on, so the area of the old frame is
    // covered even if the next one has other bounds.
    if (mVisible) {
        SetDirty(GetDrawRect(), true);
        if (GetFilmstrip()) UpdateFilmstripAndRect();
    }
    VrelSprite::RunUpdate();
}
