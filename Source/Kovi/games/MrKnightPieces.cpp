/*
 * Plays the knight's animations by number and turns mouse presses on the buttons into choices for
 * the game. Each constructor hands the base class a table of group names with its length, Init
 * loads the art at a depth that includes mLift, and PlayIndex looks a number up in the table and
 * plays that group. Input runs the other way: RunClicks filters the shared mouse state and calls
 * SetChoice on the game.
 */
#include "Kovi/games/MrKnightPieces.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/games/MG_MrKnight.h"

namespace {

// The order must match the enum in Sprite_MrKnightArm, whose values index this table: kPaper is 2
// and so plays "paperanim". The same holds for kHead and kWhole with their own enums.
constexpr const char* kArm[] = {"handLoopanim", "introanim", "paperanim", "rockanim", "reststill", "sissorsanim"};
constexpr const char* kHead[] = {"AsleepHoldstill", "awakeHoldstill", "fallAsleepanim", "turnHoldstill",
                                 "turnIntroanim",   "turnOutroanim",  "wakeUpanim"};
constexpr const char* kWhole[] = {"loosesanim", "winsanim"};
constexpr const char* kBoard[] = {"backgroundstill"};
constexpr const char* kRock[] = {"RockBtnstill"};
constexpr const char* kPaper[] = {"PaperBtnstill"};
constexpr const char* kScissor[] = {"ScissorBtnstill"};
constexpr const char* kBlue[] = {"Blue1still", "Blue2still", "Blue3still"};
constexpr const char* kRed[] = {"Red1still", "Red2still", "Red3still"};

// Enough to sort a marker in front of the scoreboard, whose bottom lies further down.
constexpr int32_t kMarkerLift = 400;

} // namespace

// Keeps the pointers without copying the strings or the table, so all of them must outlive the
// piece; the callers here pass literals and constant tables. The count must equal the table's
// length, since GroupName checks an index against nothing else.
MrKnightPiece::MrKnightPiece(MG_MrKnight* game, const char* loadName, const char* file, const char* const* groups,
                             int count, bool visible, bool dirtyFirst)
    : mGame(game), mLoadName(loadName), mFile(file), mGroups(groups), mCount(count), mDirtyFirst(dirtyFirst)
{
    mVisible = visible;
}

void MrKnightPiece::Init(int16_t sessionID, const XLibraryList* list)
{
    // mLift is read here once, so a subclass has to set it in its constructor; a later change
    // would not reach the depth given to InitPiece.
    InitPiece(sessionID, mLoadName, list, mFile, kBehind + mLift);
}

bool MrKnightPiece::PlayIndex(int index)
{
    // A bad index leaves before anything is marked dirty: the arm has six groups, so 6 returns
    // false and the current group plays on.
    const char* name = GroupName(index);
    if (!name) return false;
    // The old picture's rectangle has to be taken before PlayGroup can change the frame.
    if (mDirtyFirst) SetDirty(GetDrawRect(), true);
    return PlayGroup(name);
}

void MrKnightPiece::RunUpdate()
{
    VrelSprite::RunUpdate();
    if (GetFilmstrip()) UpdateFilmstripAndRect();
}

Sprite_MrKnightArm::Sprite_MrKnightArm(MG_MrKnight* game)
    : MrKnightPiece(game, "Knight_Arm", "\\Art\\Sprites\\MiniGames\\Knight_Arm.spr", kArm, 6, true, true)
{
}

Sprite_MrKnightHead::Sprite_MrKnightHead(MG_MrKnight* game)
    : MrKnightPiece(game, "Knight_Head", "\\Art\\Sprites\\MiniGames\\Knight_Head.spr", kHead, 7, true, true)
{
}

Sprite_MrKnightArmHead::Sprite_MrKnightArmHead(MG_MrKnight* game)
    : MrKnightPiece(game, "Knight_Arm_Head", "\\Art\\Sprites\\MiniGames\\Knight.spr", kWhole, 2, true, true)
{
}

Sprite_MrKnightScoreboard::Sprite_MrKnightScoreboard(MG_MrKnight* game)
    : MrKnightPiece(game, "Knight_Scoreboard", "\\Art\\Sprites\\MiniGames\\MrKnight_Scoreboard.spr", kBoard, 1,
                    true, false)
{
}

Sprite_MrKnightBlue::Sprite_MrKnightBlue(MG_MrKnight* game)
    : MrKnightPiece(game, "Knight_Blue", "\\Art\\Sprites\\MiniGames\\MrKnight_Blue.spr", kBlue, 3, false, false)
{
    mLift = kMarkerLift;
}

Sprite_MrKnightRed::Sprite_MrKnightRed(MG_MrKnight* game)
    : MrKnightPiece(game, "Knight_Red", "\\Art\\Sprites\\MiniGames\\MrKnight_Red.spr", kRed, 3, false, false)
{
    mLift = kMarkerLift;
}

MrKnightButton::MrKnightButton(MG_MrKnight* game, const char* loadName, const char* file, const char* const* group,
                               int choice)
    : MrKnightPiece(game, loadName, file, group, 1, true, false), mChoice(choice)
{
}

void MrKnightButton::RunClicks()
{
    VrelSprite::RunClicks();
    const CShlGlobals* g = Get_ShlGlobals();
    // A press does not count as a choice while the button itself, the user's grab or the cursor
    // sprite is holding something.
    if (!g || !mGame || GetGrabbing()) return;
    if (s_UserGrab.get()) return;
    if (VrelSprite* cursor = s_CursorSprite.get(); cursor && cursor->GetGrabbing()) return;
    // Only the frame of the press counts: a button held down chooses once.
    if (!g->mLeftButtonHistory[0] || g->mLeftButtonHistory[1]) return;
    if (!GetDrawRect().Contains(g->mCursorHistory[0])) return;
    // Choices are 1 rock, 2 paper and 3 scissors, a different numbering from the arm's enum, where
    // rock is 3 and scissors 5.
    mGame->SetChoice(mChoice);
}

Sprite_MrKnightRock::Sprite_MrKnightRock(MG_MrKnight* game)
    : MrKnightButton(game, "MrKnight_Rock", "\\Art\\Sprites\\MiniGames\\Rock.spr", kRock, 1)
{
}

Sprite_MrKnightPaper::Sprite_MrKnightPaper(MG_MrKnight* game)
    : MrKnightButton(game, "MrKnight_Paper", "\\Art\\Sprites\\MiniGames\\Paper.spr", kPaper, 2)
{
}

Sprite_MrKnightScissor::Sprite_MrKnightScissor(MG_MrKnight* game)
    : MrKnightButton(game, "MrKnight_Scissor", "\\Art\\Sprites\\MiniGames\\Scissor.spr", kScissor, 3)
{
}
