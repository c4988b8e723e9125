/*
 * Runs a memory game as a chain of phases, each handler doing one frame's work and setting mPhase
 * when its step is over. Phase 0 waits for the host, 1 draws a sequence, 2 lights it tile by tile,
 * 3 collects the pet's steps and 4 compares the two lists. A right answer goes through 5 back to 1
 * with one more colour, or to 6 after the last round; a wrong one goes to 7. Both results meet in
 * phase 9, which closes the game. mSequence, mEntered and mLevel carry the state from phase to
 * phase.
 */
#include "Kovi/games/MG_MrBonez.h"

#include "Kovi/games/MrBonezPieces.h"
#include "Kovi/games/Sprite_Toy_PuffofSmoke.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/Area.h"
#include "Platform/Clock.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

namespace {

// Colours the sequence draws from: the yellow tile is never asked for.
constexpr int kSequenceColours = 5;

using minigamepiece::Idle;

} // namespace

MG_MrBonez::MG_MrBonez(MiniGameController* controller, Area* owner) : MiniGame(controller) { mArea = owner; }

MG_MrBonez::~MG_MrBonez()
{
    for (auto*& tile : mTiles) {
        delete tile;
        tile = nullptr;
    }
    delete mNote;
    delete mHost;
    mSequence.Free();
    mEntered.Free();
}

// The phase is set before Init creates the sprites, so the first phase run finds the host present
// and waits for it to become idle.
void MG_MrBonez::StartGame()
{
    mStarted = true;
    mPhase = kPhaseWake;
    Init();
    PlayGameSound(kSoundStart);
}

bool MG_MrBonez::Init()
{
    MiniGame::Init();
    const XLibraryList* list = mArea ? mArea->GetAreaLibraryList() : nullptr;
    for (int colour = 0; colour < kTiles; ++colour) {
        mTiles[colour] = new Sprite_SimonTile(colour);
        mTiles[colour]->InitTile(GetNewSessionID(4000), list);
    }
    mNote = new Sprite_MusicNote;
    mNote->InitMusicNote(GetNewSessionID(4000), list);
    mHost = new Sprite_MrBonez;
    mHost->Init(GetNewSessionID(4000), list);
    return true;
}

void MG_MrBonez::EndGame() { EndAndShowStartSprite(); }

void MG_MrBonez::PlayGameSound(int index)
{
    const int sound = GameSoundNumber(kSounds, index);
    if (sound >= 0) PlaySoundIndex(sound, false, 100, 0, 0);
}

// Phase 9 is called directly and 0 to 7 go through the base class; any other number does nothing.
void MG_MrBonez::RunPhase()
{
    if (mPhase == kPhaseEnd)
        PhaseHandler9();
    else if (mPhase >= 0 && mPhase <= 7)
        MiniGame::RunPhase();
}

bool MG_MrBonez::HostIdle() const { return Idle(mHost); }

std::vector<XRect> MG_MrBonez::PlacesLeftInTheScene() const
{
    std::vector<XRect> slabs;
    for (const Sprite_SimonTile::Colour& c : Sprite_SimonTile::kTable) slabs.push_back(c.floor);
    return slabs;
}

// A colour equal to the last one is drawn again, because phase 3 counts a tile once in a row: a
// sequence such as 2, 2 could never be entered. The check also covers a last element that was in
// the list before the call.
void MG_MrBonez::MakeSequence(tlvector<int>& sequence, int count)
{
    for (int i = 0; i < count; ++i) {
        int colour = platform::GameDraw() % kSequenceColours;
        while (sequence.GetCount() > 0 && colour == sequence[sequence.GetCount() - 1])
            colour = platform::GameDraw() % kSequenceColours;
        sequence.Append(colour);
    }
}

void MG_MrBonez::PhaseHandler0()
{
    if (HostIdle()) mPhase = kPhaseNewRound;
}

void MG_MrBonez::PhaseHandler1()
{
    mSequence.Clear();
    // The level starts at 0, so the rounds ask for 1, 2, 3 and 4 colours.
    MakeSequence(mSequence, mLevel + 1);
    mShowIndex = 0;
    mSequenceShown = false;
    mPhase = kPhaseShow;
}

// Works on one tile per frame. The first frame on a tile notes the time and lights it, later
// frames only compare the time, and the frame that puts it out moves on to the next index. Once
// the last tile is out, the following call hands the turn to the pet.
void MG_MrBonez::PhaseHandler2()
{
    if (mSequenceShown || mShowIndex >= mSequence.GetCount()) {
        PetSprite* pet = nullptr;
        // Remembers the tile already under the pet, so that merely standing there is not taken as
        // the first step; -1 means there is none to ignore.
        mStandingAtTurn = CountPets(&pet) == 1 && pet ? Sprite_SimonTile::ColourAt(pet->GetDrawPoint()) : -1;
        mPhase = kPhaseSteps;
        return;
    }
    Sprite_SimonTile* tile = GetTile(mSequence[mShowIndex]);
    // An index outside the tile table is passed over, otherwise the show would stop on it for
    // good.
    if (!tile) {
        ++mShowIndex;
        return;
    }
    const uint32_t now = platform::MillisecondClock();
    const bool wasLit = tile->GetLit();
    if (!wasLit) {
        mLitAt = now;
        platform::Trace(platform::kTraceNote, "memory game: tile %d lights", mSequence[mShowIndex]);
    }
    // Elapsed time, not the clock's seconds: a frame that comes late still puts the tile out.
    if (now - mLitAt >= uint32_t(mShowSeconds) * 1000u) {
        tile->SetLit(false);
        ++mShowIndex;
        if (mShowIndex == mLevel + 1) mSequenceShown = true;
    } else {
        tile->SetLit(true);
        mSequenceShown = false;
    }
    // A still tile needs drawing again only when it lights or goes out.
    if (tile->GetLit() != wasLit) tile->SetDirty(tile->GetDrawRect(), true);
}

// Looks at the pet's draw point every frame and turns a change of tile into one entry of mEntered.
// Without exactly one pet the game goes straight to its end, and no result is added.
void MG_MrBonez::PhaseHandler3()
{
    PetSprite* pet = nullptr;
    if (const int pets = CountPets(&pet); pets != 1 || !pet) {
        SayOnePetWanted(pets);
        if (mHost) mHost->FallAsleep();
        mPrizeGiven = false;
        mPhase = kPhaseEnd;
        return;
    }
    // The pet steps when the user sets it down: carried over the tiles it steps on none. Once lifted, the tile
    // it stood on as the turn began counts again when it is set back down there.
    if (pet->GetGrabbing()) {
        mStandingAtTurn = -1;
        return;
    }
    const int colour = Sprite_SimonTile::ColourAt(pet->GetDrawPoint());
    // If the turn began on tile 2, reading 2 is ignored until the pet is seen elsewhere. Bare
    // floor is enough: it clears the mark, and a return to 2 is then a step.
    if (colour == mStandingAtTurn) return;
    mStandingAtTurn = -1;
    if (colour < 0) return;
    // Standing on a tile counts once, however long the pet stays.
    if (mEntered.GetCount() > 0 && mEntered[mEntered.GetCount() - 1] == colour) return;
    const Sprite_SimonTile::Colour& c = Sprite_SimonTile::kTable[colour];
    PlaySoundIndex(c.sound, false, 100, 0, 0);
    mEntered.Append(colour);
    platform::Trace(platform::kTraceNote, "memory game: the pet steps on tile %d", colour);
    if (mNote) {
        if (mNote->IsIdle()) {
            mNote->SetDirty(mNote->GetDrawRect(), true);
            mNote->SetVisible(false);
        }
        mNote->SetNoteColor(c.noteColour);
        mNote->SetDirty(mNote->GetDrawRect(), true);
        mNote->SetVisible(true);
    }
    // Steps are judged only when there are as many as the sequence has, so a wrong first step in a
    // round of three still leaves two to take.
    if (mEntered.GetCount() >= mSequence.GetCount()) mPhase = kPhaseJudge;
}

// Waits for the note to finish, then compares the lists position by position. mEntered is emptied
// on both outcomes so that the next round starts from no steps.
void MG_MrBonez::PhaseHandler4()
{
    if (!Idle(mNote)) return;
    if (mNote) {
        mNote->SetVisible(false);
        mNote->SetDirty(mNote->GetDrawRect(), true);
    }
    bool right = mEntered.GetCount() >= mSequence.GetCount();
    for (int i = 0; right && i < mSequence.GetCount(); ++i) right = mSequence[i] == mEntered[i];
    mPhase = right ? kPhaseRight : kPhaseLost;
    mEntered.Clear();
}

void MG_MrBonez::PhaseHandler5()
{
    // kRounds is 4, so a right answer at level 3 wins the game; levels 0 to 2 go on to the next
    // round.
    if (mLevel >= kRounds - 1) {
        mPhase = kPhaseWon;
        return;
    }
    for (int i = 0; i < mSequence.GetCount(); ++i) mSequence[i] = 0;
    ++mLevel;
    mPhase = kPhaseNewRound;
}

// Nothing happens until the host is idle. The change to phase 9 in the same call keeps the sound,
// the puff and the result from being repeated on the next frame.
void MG_MrBonez::PhaseHandler6()
{
    if (!HostIdle()) return;
    PlayGameSound(kSoundWon);
    if (mHost) {
        mHost->Smile();
        mHost->FallAsleep();
    }
    DoPuffOfSmoke();
    AddResult(eResultMemory, true);
    mPrizeGiven = true;
    mPhase = kPhaseEnd;
}

void MG_MrBonez::PhaseHandler7()
{
    if (!HostIdle()) return;
    PlayGameSound(kSoundLost);
    if (mHost) {
        mHost->Frown();
        mHost->FallAsleep();
    }
    AddResult(eResultMemory, false);
    mPrizeGiven = false;
    mPhase = kPhaseEnd;
}

void MG_MrBonez::PhaseHandler9()
{
    if (!HostIdle() || !PuffDoneOrNoPrize()) return;
    EndGame();
}
