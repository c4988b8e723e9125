/*
 * Gives the mini-games their common base and the start sprite that stands in a scene until its
 * game runs. Init puts the game in the current scene, makes its puff, loads the sounds and fills
 * the prize list that DoPuffOfSmoke later draws from. After that RunPhase turns the phase number
 * into a handler call, and the handlers of the derived games do the playing. All games share one
 * sound object and one loaded flag. Ending goes through the controller, which may delete the game
 * during that call.
 */
#include "Kovi/games/MiniGame.h"

#include "Engine/core/XApex.h"
#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/XLibraryList.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/games/MiniGameController.h"
#include "Kovi/games/PrizeLists.h"
#include "Kovi/games/Sprite_Toy_PuffofSmoke.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <memory>

namespace {

// Made on first use and kept to the end: every game of the run plays from it.
std::unique_ptr<XSound>& SharedSoundObject()
{
    static std::unique_ptr<XSound> sound;
    return sound;
}

// The base's game sounds 0 to 5.
constexpr int kBaseSounds[6] = {11, 8, 10, 1, 3, 2};

} // namespace

// Shared by all games like the sound object itself: the constructor clears it, so the next
// LoadSounds reads the list again even though the object lives on.
bool MiniGame::s_SoundsLoaded = false;

XSound& MiniGame::SharedSounds()
{
    std::unique_ptr<XSound>& sound = SharedSoundObject();
    if (!sound) sound = std::make_unique<XSound>();
    return *sound;
}

MiniGame::MiniGame(MiniGameController* controller) : mController(controller)
{
    SetClipable(false);
    SetGrabable(false);
    SetPhotable(false);
    SetPhysical(false);
    SetSaveable(false);
    SetCaseable(false);
    SetDrawRect(XRect(0, 0, 1, 1));
    // Each game reads the list again.
    s_SoundsLoaded = false;
}

MiniGame::~MiniGame()
{
    delete mPuff;
    mPuff = nullptr;
    g_Oberon.RemVrel(*this);
    mPrizes.Free();
}

DxSHandle MiniGame::PlaySoundIndex(int index, bool loop, int volume, int pan, int frequency) const
{
    XSoundFX fx;
    fx.mLoop = loop;
    fx.mVolume = volume;
    fx.mPan = pan;
    fx.mFrequency = frequency;
    return SharedSounds().XSoundPlay(index, fx, this);
}

// Index 2 plays entry 10 of the shared list; index 6 gives -1 and stays silent.
void MiniGame::PlayGameSound(int index)
{
    const int sound = GameSoundNumber(kBaseSounds, index);
    if (sound >= 0) PlaySoundIndex(sound, false, 100, 0, 0);
}

// A thrown ErrorType is cleared and counts as a failed load. The flag then stays false, so a later
// call tries again; Init goes on without sounds either way.
bool MiniGame::LoadSounds()
{
    if (s_SoundsLoaded) return true;
    bool loaded = false;
    try {
        loaded = SharedSounds().XSoundInit(kSoundList);
    } catch (ErrorType) {
        XApex::ClearError();
    }
    s_SoundsLoaded = loaded;
    return loaded;
}

bool MiniGame::Init()
{
    if (mLibraryList) {
        // The copy is taken before the old list is deleted because it is made from that list.
        XLibraryList* clone = mLibraryList->Clone();
        delete mLibraryList;
        mLibraryList = clone;
    }
    LoadInfo info(GetNewSessionID(1000), "MiniGame");
    info.loadType = kLoadTypeArea;
    InitVrelSprite(info, 4);
    g_Oberon.AddVrel(*this);
    g_Oberon.MoveVrelToHere(*this, -1);
    mPuff = new Sprite_Toy_PuffofSmoke;
    mPuff->Init(GetNewSessionID(4000), mArea ? mArea->GetAreaLibraryList() : nullptr);
    LoadSounds();
    const CShlGlobals* g = Get_ShlGlobals();
    mPrizes.Clear();
    // Without the globals the list is filled as for the Kovi run mode.
    prizes::Fill(g ? g->mRunMode : CShlGlobals::kRunModeKovi, mPrizes, prizes::IsInstalled);
    return true;
}

// Leaves mPrizeGiven alone, although PuffDoneOrNoPrize depends on it: with the flag unset, that
// test is true even while the puff plays.
void MiniGame::DoPuffOfSmoke()
{
    // A list the installed toys left empty gives no prize.
    if (mPrizes.GetCount() == 0) return;
    // The empty check above also keeps this remainder from dividing by zero. With 5 names, a draw
    // of 13 picks index 3.
    const char* name = mPrizes[platform::GameDraw() % mPrizes.GetCount()];
    platform::Trace(platform::kTraceNote, "mini-game prize: %s", name);
    PlaySoundIndex(kPrizeSound, false, 100, 0, 0);
    const XPoint at(kPrizeX, kPrizeY);
    if (mArea) mArea->InitFillToyz(name, 0, at);
    if (mPuff) {
        mPuff->SetDrawPoint(at);
        mPuff->SetVisible(true);
    }
}

// Phase 10 goes to PhaseHandler8. Phases 8 and 9, like any other number not listed, do nothing,
// and PhaseHandler9 is not reached from here.
void MiniGame::RunPhase()
{
    switch (mPhase) {
    case 0: PhaseHandler0(); break;
    case 1: PhaseHandler1(); break;
    case 2: PhaseHandler2(); break;
    case 3: PhaseHandler3(); break;
    case 4: PhaseHandler4(); break;
    case 5: PhaseHandler5(); break;
    case 6: PhaseHandler6(); break;
    case 7: PhaseHandler7(); break;
    case 10: PhaseHandler8(); break;
    default: break;
    }
}

int MiniGame::CountPets(PetSprite** first)
{
    if (first) *first = nullptr;
    Area* current = g_Oberon.GetCurrentArea();
    if (!current) return 0;
    tlvector<VrelSprite*> pets;
    const int count = current->GetHostList(pets, KoviMatch(eMatchAll), kHostClearFirst);
    // The cast can give null although the count is above zero, so callers test the pointer as well
    // as the count.
    if (first && count > 0) *first = dynamic_cast<PetSprite*>(pets[0]);
    return count;
}

void MiniGame::AddResult(MiniGameResult result, bool won)
{
    PetSprite* pet = nullptr;
    if (CountPets(&pet) == 0 || !pet) return;
    KoviInfo* record = pet->GetKoviInfo();
    if (!record) return;
    // Each result owns two neighbouring slots, won then played: for eResultScarab (4) these are 8
    // and 9. A win raises both, a loss only the second.
    if (won) ++record->miniGameResults[2 * result];
    ++record->miniGameResults[2 * result + 1];
}

// The flag set here is also read by the controller, which then shows no won, lost or draw caption
// at the end.
void MiniGame::SayOnePetWanted(int pets)
{
    if (mSaidOnePetWanted) return;
    mSaidOnePetWanted = true;
    MiniGameController::SayOnePetWanted(pets);
}

bool MiniGame::PuffDoneOrNoPrize() const { return !mPrizeGiven || !mPuff || mPuff->IsIdle(); }

void MiniGame::EndAndShowStartSprite()
{
    mFinished = true;
    if (Sprite_MiniGameStart* start = Sprite_MiniGameStart::Find(mArea)) start->SetVisible(true);
    // Must stay the last step: outside a phase the controller deletes this game before the call
    // returns, so no member may be touched afterwards.
    if (mController) mController->EndMiniGame();
}

Sprite_MiniGameStart::Sprite_MiniGameStart()
{
    SetPhysical(false);
    SetGrabable(false);
    SetSaveable(false);
    SetCaseable(false);
    SetClipable(false);
}

void Sprite_MiniGameStart::SetVisible(bool on)
{
    if (on != mVisible) SetDirty(true);
    mVisible = on;
}

void Sprite_MiniGameStart::InitStart(Area& area, const XRect& spot, const char* file, const char* group)
{
    LoadInfo info(GetNewSessionID(4000), "MiniGameStart");
    info.loadType = kLoadTypeArea;
    InitVrelSprite(info, 4);
    auto art = std::make_unique<Kovi5Filmstrip>(area.GetAreaLibraryList());
    bool loaded = false;
    try {
        // A null file stops the test before any load, and art without the group counts as not
        // loaded.
        loaded = file && art->LoadFilmstrip(file) && art->GetCommentIndex(group) >= 0;
    } catch (ErrorType) {
        XApex::ClearError();
    }
    if (loaded) {
        art->JumpCut(short(art->GetCommentIndex(group)));
        // Ownership passes to the sprite here; art that failed is freed by the unique_ptr. The
        // sprite is still placed and can be clicked, but Draw shows nothing.
        SetFilmstrip(art.release());
    }
    g_Oberon.AddVrel(*this);
    g_Oberon.MoveVrelToHost(*this, area, -1);
    SetDepth(-40000);
    SetDrawRect(spot);
}

Sprite_MiniGameStart* Sprite_MiniGameStart::Find(Area* area)
{
    if (!area) return nullptr;
    tlvector<VrelSprite*> all;
    area->GetHostList(all, Match(eMatchAll), kHostClearFirst);
    for (VrelSprite* sprite : all)
        if (auto* start = dynamic_cast<Sprite_MiniGameStart*>(sprite)) return start;
    return nullptr;
}

void Sprite_MiniGameStart::RunClicks()
{
    VrelSprite::RunClicks();
    auto* area = dynamic_cast<Area*>(GetInHost());
    if (!mVisible || !area || area != g_Oberon.GetCurrentArea()) return;
    // The sprite hides only when the area accepts the start, so a refused click leaves it ready
    // for another try.
    if (area->CheckForMiniGameStart(GetDrawRect())) SetVisible(false);
}

void Sprite_MiniGameStart::Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e)
{
    if (mVisible && GetFilmstrip()) VrelSprite::Draw(clip, where, port, e);
}
