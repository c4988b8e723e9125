/*
 * Runs two mini-game sprites: a smoke puff with one queued animation, and a note whose colour
 * number picks both its animation group and its place. Their init methods attach the sprite file
 * first; after that, updates run the base class before refreshing the filmstrip.
 */
#include "Kovi/games/Sprite_Toy_PuffofSmoke.h"

#include "Engine/draw/Kovi5Filmstrip.h"

#include <cstdio>

Sprite_Toy_PuffofSmoke::Sprite_Toy_PuffofSmoke() { mVisible = false; }

void Sprite_Toy_PuffofSmoke::Init(int16_t sessionID, const XLibraryList* list)
{
    InitPiece(sessionID, "ToyPuffSmoke", list, "\\Art\\Sprites\\MiniGames\\ScarbSmoke.spr", kInFront);
    PlayGroup("smokeanim", false);
}

void Sprite_Toy_PuffofSmoke::RunUpdate()
{
    VrelSprite::RunUpdate();
    // The one animation waits, queued, until the puff is shown.
    if (mVisible) UpdateFilmstripAndRect();
}

namespace {

struct NoteColour {
    const char* word;
    XPoint at;
};

// Indexed by colour number, so the order matters; each word becomes part of a group name.
constexpr NoteColour kNoteColours[] = {
    {"Blue", XPoint(400, 425)}, {"Green", XPoint(615, 425)}, {"Orange", XPoint(675, 700)},
    {"Yel", XPoint(900, 525)},  {"Red", XPoint(350, 700)},   {"Vio", XPoint(115, 525)},
};

} // namespace

Sprite_MusicNote::Sprite_MusicNote() { SetPhotable(true); }

void Sprite_MusicNote::InitMusicNote(int16_t sessionID, const XLibraryList* list)
{
    InitPiece(sessionID, "SimonMusicNote", list, "\\Art\\Sprites\\MiniGames\\MrBonez_Notes.spr", kInFront);
}

const char* Sprite_MusicNote::GroupOf(int colour, XPoint* at)
{
    static char groups[6][32];
    if (colour < 0 || colour >= 6) return nullptr;
    // Built on first use in static storage, so the returned pointer stays valid; colour 3 gives
    // "MusNoteYelAnim".
    if (!groups[colour][0]) std::snprintf(groups[colour], sizeof groups[colour], "MusNote%sAnim", kNoteColours[colour].word);
    if (at) *at = kNoteColours[colour].at;
    return groups[colour];
}

void Sprite_MusicNote::PlaceAtColour()
{
    XPoint at;
    if (!GroupOf(mColour, &at)) return;
    XRect r = GetDrawRect();
    // Shifts by the difference, keeping the size: a left edge of 100 bound for 400 moves 300.
    r.Offset(at.x - r.left, at.y - r.top);
    VrelSprite::SetDrawRect(r);
}

void Sprite_MusicNote::SetNoteColor(int colour)
{
    const char* group = GroupOf(colour, nullptr);
    if (!group) return;
    // Must be set before PlaceAtColour, which reads it.
    mColour = colour;
    PlayGroup(group, false);
    PlaceAtColour();
    UpdateFilmstripAndRect();
}

void Sprite_MusicNote::RunUpdate()
{
    VrelSprite::RunUpdate();
    UpdateFilmstripAndRect();
}
