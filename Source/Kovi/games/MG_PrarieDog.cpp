/*
 * Runs a tic-tac-toe match as a phase machine: RunPhase calls the step for mPhase, and that step
 * either waits for an animation or sets the next phase. The grid is drawn, the board is cleared
 * and a toss picks the side that starts. Turns and JudgeBoard then alternate until a line or a
 * full board leads to FinishGame. mCells holds the marks the rules work on, and mPetMoves tells
 * JudgeBoard whose turn follows: 1 for the pet, otherwise the gopher.
 */
#include "Kovi/games/MG_PrarieDog.h"

#include "Kovi/games/PrarieDogPieces.h"
#include "Kovi/games/Sprite_Toy_PuffofSmoke.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/Area.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

namespace {

// The empty test matters to FindLine: with cells 0, 1 and 2 empty and the pet on 6, 7 and 8, an
// empty triple taken as a line would end the search at the top row and hide the pet's win.
bool Same(const int (&c)[9], int a, int b, int d) { return c[a] != MG_PrarieDog::kEmpty && c[a] == c[b] && c[a] == c[d]; }

} // namespace

// The columns do not line up from row to row, and the gaps belong to no cell: the point (640, 600)
// is in cell 7, while (640, 500) falls between cells 4 and 5.
const XRect MG_PrarieDog::kCellRects[9] = {
    XRect(329, 375, 470, 440), XRect(505, 375, 622, 440), XRect(655, 375, 778, 440),
    XRect(329, 465, 465, 545), XRect(505, 465, 630, 545), XRect(660, 465, 810, 545),
    XRect(330, 575, 465, 710), XRect(505, 575, 645, 710), XRect(680, 575, 820, 710),
};

MG_PrarieDog::MG_PrarieDog(MiniGameController* controller, Area* owner) : MiniGame(controller)
{
    mArea = owner;
    mPhase = kPhaseNewBoard;
}

MG_PrarieDog::~MG_PrarieDog()
{
    for (auto* mark : mMarks) delete mark;
    for (auto* mound : mMounds) delete mound;
    for (auto* fade : mFades) delete fade;
    delete mGopher;
    delete mBoard;
}

void MG_PrarieDog::StartGame()
{
    mPetGrabbed = false;
    mPetReleased = false;
    mStepStarted = false;
    mStarted = true;
    mPhase = kPhaseGrid;
    Init();
    if (mGopher) mGopher->PlayGroup("PDLeaveanim");
}

bool MG_PrarieDog::Init()
{
    MiniGame::Init();
    BuildPieces();
    return true;
}

void MG_PrarieDog::BuildPieces()
{
    const XLibraryList* list = mArea ? mArea->GetAreaLibraryList() : nullptr;
    for (int i = 0; i < 9; ++i) {
        mMarks[i] = new Sprite_PrarieDogTile(i);
        mMarks[i]->Init(GetNewSessionID(4000), list);
    }
    for (int i = 0; i < 9; ++i) {
        mMounds[i] = new Sprite_PrarieDogCompTile(i);
        mMounds[i]->Init(GetNewSessionID(4000), list);
    }
    for (int i = 0; i < 18; ++i) {
        mFades[i] = new Sprite_PrarieDogAwayTile(i);
        mFades[i]->Init(GetNewSessionID(4000), list);
    }
    mGopher = new Sprite_MrGopher;
    mGopher->Init(GetNewSessionID(4000), list);
    mBoard = new Sprite_PrarieDogBoard(this);
    mBoard->Init(GetNewSessionID(4000), list);
}

void MG_PrarieDog::EndGame() { EndAndShowStartSprite(); }

void MG_PrarieDog::PlayGameSound(int index)
{
    const int sound = GameSoundNumber(kSounds, index);
    if (sound >= 0) PlaySoundIndex(sound, false, 100, 0, 0);
}

void MG_PrarieDog::RunPhase()
{
    switch (mPhase) {
    case kPhaseGrid: PhaseHandler0(); break;
    case kPhaseNewBoard: NewBoard(); break;
    case kPhasePetTurn: PetTurn(); break;
    case kPhaseJudge: JudgeBoard(); break;
    case kPhaseGopherWon:
    case kPhasePetWon:
    case kPhaseDraw: FinishGame(); break;
    case kPhaseGopherTurn: GopherChoose(); break;
    case kPhaseGopherMove: GopherMove(); break;
    case kPhaseToss: Toss(); break;
    case kPhasePetMark: ShowPetMark(); break;
    default: break;
    }
}

bool MG_PrarieDog::GopherIdle() const { return !mGopher || mGopher->IsIdle(); }
bool MG_PrarieDog::BoardIdle() const { return !mBoard || mBoard->IsIdle(); }

void MG_PrarieDog::SetCells(const int (&cells)[9])
{
    for (int i = 0; i < 9; ++i) mCells[i] = cells[i];
}

void MG_PrarieDog::PhaseHandler0()
{
    if (GopherIdle() && !mStepStarted) {
        mStepStarted = true;
        if (mBoard) mBoard->PlayAnim(0);
        PlayGameSound(kSoundGrid);
    }
    if (BoardIdle() && mStepStarted) {
        mPhase = kPhaseNewBoard;
        // Cleared here because FinishGame uses the same flag to tell its first pass from its last.
        mStepStarted = false;
        if (mGopher) mGopher->PlayGroup("PDArriveanim");
    }
}

void MG_PrarieDog::NewBoard()
{
    if (!GopherIdle()) return;
    mPetCell = -1;
    for (int& cell : mCells) cell = kEmpty;
    mPhase = kPhaseToss;
}

void MG_PrarieDog::Toss()
{
    if (!GopherIdle()) return;
    if (platform::GlobalRandom().Next() % 2 == 0) {
        mPhase = kPhaseGopherTurn;
        mPetMoves = 0;
    } else {
        mPhase = kPhasePetTurn;
        mPetMoves = 1;
    }
}

int MG_PrarieDog::CellAt(const XPoint& p)
{
    for (int i = 0; i < 9; ++i)
        if (kCellRects[i].Contains(p)) return i;
    return -1;
}

void MG_PrarieDog::PetTurn()
{
    PetSprite* pet = nullptr;
    // Without exactly one pet the match stops in the draw phase, which FinishGame records as not
    // won.
    if (const int pets = CountPets(&pet); pets != 1 || !pet) {
        SayOnePetWanted(pets);
        mPhase = kPhaseDraw;
        return;
    }
    const bool held = pet->GetGrabbing() && pet->GetGrabbing() == VrelSprite::s_CursorSprite.get();
    // A drop counts only after the cursor has been seen holding the pet and then not holding it,
    // so a pet already standing on a cell marks nothing. The cell is read on the next run.
    if (!mPetReleased) {
        if (mPetGrabbed && !held)
            mPetReleased = true;
        else if (held)
            mPetGrabbed = true;
        return;
    }
    const int cell = CellAt(pet->GetDrawPoint());
    if (cell >= 0 && mCells[cell] == kEmpty) {
        mCells[cell] = kPet;
        mPetCell = cell;
        mPetMoves = 0;
        mPhase = kPhasePetMark;
        return;
    }
    // An occupied cell or a miss keeps the turn with the pet but needs a new grab and release;
    // only a miss makes the sound.
    mPetReleased = false;
    mPetGrabbed = false;
    if (cell < 0) PlayGameSound(kSoundOffBoard);
}

void MG_PrarieDog::ShowPetMark()
{
    if (mPetCell >= 0 && mMarks[mPetCell]) mMarks[mPetCell]->SetVisible(true);
    PlayGameSound(kSoundPetMark);
    mPhase = kPhaseJudge;
}

int MG_PrarieDog::FindLine(const int (&c)[9])
{
    // Lines through cell 0, then through cell 2, then the two through the centre, then the bottom row. Both
    // centre lines are tested whatever cells 1 and 4 hold.
    static constexpr int kLines[8][3] = {{0, 1, 2}, {0, 3, 6}, {0, 4, 8}, {2, 4, 6},
                                         {2, 5, 8}, {1, 4, 7}, {3, 4, 5}, {6, 7, 8}};
    for (const auto& line : kLines)
        if (Same(c, line[0], line[1], line[2])) return c[line[0]];
    return kEmpty;
}

void MG_PrarieDog::JudgeBoard()
{
    if (!GopherIdle()) return;
    // Lines are tested before the full board, so a ninth mark that completes a line wins instead
    // of drawing.
    mWinner = FindLine(mCells);
    if (mWinner == kPet) {
        PlayGameSound(kSoundPetWon);
        mPhase = kPhasePetWon;
        mStepStarted = false;
        return;
    }
    if (mWinner == kGopher) {
        PlayGameSound(kSoundGopherWon);
        mPhase = kPhaseGopherWon;
        mStepStarted = false;
        return;
    }
    bool open = false;
    for (int cell : mCells) open = open || cell == kEmpty;
    if (open) {
        mPhase = mPetMoves == 1 ? kPhasePetTurn : kPhaseGopherTurn;
    } else {
        mPhase = kPhaseDraw;
        mStepStarted = false;
    }
}

int MG_PrarieDog::ChooseGopherCell(const int (&cells)[9], int draw)
{
    int firstEmpty = -1;
    for (int i = 0; i < 9 && firstEmpty < 0; ++i)
        if (cells[i] == kEmpty) firstEmpty = i;
    if (firstEmpty < 0) return -1;
    // Six remainders in a hundred make the gopher careless: a draw of 305 leaves 5 and takes the
    // first empty cell, while 306 leaves 6 and goes on to the search below.
    if ((draw + 100) % 100 <= 5) return firstEmpty;
    int trial[9];
    for (int i = 0; i < 9; ++i) trial[i] = cells[i];
    // A cell that wins, then one that blocks the pet's win.
    for (int side : {kGopher, kPet})
        for (int i = 0; i < 9; ++i) {
            if (trial[i] != kEmpty) continue;
            // The trial mark is undone before the next test, so each one sees the real board plus
            // one mark. With the pet on 0 and 4 and the gopher on 2, no gopher trial wins, and the
            // pet's trial at 8 completes 0, 4, 8, so 8 is returned.
            trial[i] = side;
            const bool line = FindLine(trial) == side;
            trial[i] = kEmpty;
            if (line) return i;
        }
    static constexpr int kScore[9] = {2, 1, 2, 1, 5, 1, 2, 1, 2};
    int best = -1;
    // The centre is worth most, then the corners, then the edges. The strict comparison keeps the
    // lowest index on a tie: with the centre taken and all corners empty, cell 0 is chosen.
    for (int i = 0; i < 9; ++i) {
        const int score = cells[i] == kEmpty ? kScore[i] : -1;
        if (score > 0 && (best < 0 || score > kScore[best])) best = i;
    }
    return best >= 0 ? best : firstEmpty;
}

void MG_PrarieDog::GopherChoose()
{
    const int cell = ChooseGopherCell(mCells, platform::GameDraw());
    for (int i = 0; i < 9; ++i) mCellScores[i] = mCells[i] == kEmpty ? 0 : -1;
    if (cell >= 0) {
        mCells[cell] = kGopher;
        mGopherCell = cell;
        platform::Trace(platform::kTraceNote, "tic-tac-toe: the gopher takes cell %d", cell);
        mPhase = kPhaseGopherMove;
    } else {
        // A full board has no move: judging it ends the game.
        mPhase = kPhaseJudge;
    }
    mMoundShown = false;
    mMoundDone = false;
    mGopherDived = false;
}

void MG_PrarieDog::GopherMove()
{
    if (!GopherIdle()) return;
    // Each pass that finds the gopher idle does one step: the dive, then the mound, then, once the
    // mound has finished, the return. GopherChoose clears the flags that keep the place.
    if (!mGopherDived) {
        mGopherDived = true;
        if (mGopher) mGopher->PlayGroup("PDLeaveanim");
    } else if (!mMoundShown) {
        mMoundShown = true;
        if (mGopherCell >= 0 && mMounds[mGopherCell]) mMounds[mGopherCell]->SetVisible(true);
        PlayGameSound(kSoundMound);
    } else {
        Sprite_PrarieDogCompTile* mound = mGopherCell >= 0 ? mMounds[mGopherCell] : nullptr;
        if (mound && !mound->IsIdle()) return;
        mMoundDone = true;
        if (mGopher) mGopher->PlayGroup("PDArriveanim");
        // The pet's last accepted drop left both flags set; without this reset its next turn would
        // read the cell at once, with no new drop.
        mPetReleased = false;
        mPetGrabbed = false;
        mPetMoves = 1;
        mPhase = kPhaseJudge;
    }
}

void MG_PrarieDog::FinishGame()
{
    const bool petWon = mPhase == kPhasePetWon;
    if (!GopherIdle() || !BoardIdle()) return;
    if (!petWon && !PuffDoneOrNoPrize()) return;
    // The first pass shows the ending and records the result; a later one, with the animations
    // idle again, ends the game without recording it twice.
    if (mStepStarted) {
        EndGame();
        return;
    }
    if (mGopher) mGopher->PlayGroup(petWon ? "PDLooseanim" : "PDWinDanceanim");
    mStepStarted = true;
    for (int i = 0; i < 9; ++i) {
        if (mMounds[i]) mMounds[i]->SetVisible(false);
        if (mMarks[i]) mMarks[i]->SetVisible(false);
        // A gopher mark on cell 4 uses fade 4, a pet mark there fade 13; an empty cell gives -1
        // and shows none.
        const int fade = mCells[i] == kGopher ? i : mCells[i] == kPet ? 9 + i : -1;
        if (fade >= 0 && mFades[fade]) mFades[fade]->SetVisible(true);
    }
    if (mBoard) mBoard->PlayAnim(1);
    if (petWon) {
        DoPuffOfSmoke();
        mPrizeGiven = true;
        AddResult(eResultTicTacToe, true);
    } else {
        mPrizeGiven = false;
        AddResult(eResultTicTacToe, false);
    }
}
