/*
 * Plays rounds in which a vase picked at random opens and lets a scarab out, until enough are
 * crunched or one escapes. RunPhase handles phase 9 itself and leaves the others to the base
 * class; the handlers here go from opening a vase to waiting for its scarab, judging, and opening
 * the next. The crunch count lives in mDisplay and the escapes in mEscaped, and Judge reads both
 * once the scarab is out of view. LetScarabOut relies on ChooseVase having run first, which
 * mVaseOpen records.
 */
#include "Kovi/games/MG_ScarabCrunchy.h"

#include "Kovi/games/MiniGameController.h"
#include "Kovi/games/ScarabPieces.h"
#include "Kovi/games/Sprite_Toy_PuffofSmoke.h"
#include "Kovi/world/Area.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

MG_ScarabCrunchy::MG_ScarabCrunchy(MiniGameController* controller, Area* owner) : MiniGame(controller)
{
    mArea = owner;
}

MG_ScarabCrunchy::~MG_ScarabCrunchy()
{
    delete mDisplay;
    delete mCobra;
    for (int i = 0; i < kVases; ++i) {
        delete mVaseLids[i];
        delete mScarabs[i];
        delete mStaticLids[i];
    }
}

void MG_ScarabCrunchy::StartGame()
{
    // With -1 no scarab is looked up, so NextScarab and PhaseHandler3 treat it as there being none
    // out.
    mChosenVase = -1;
    mVaseOpen = false;
    mPhase = 0;
    mEscaped = 0;
    BuildGame();
    if (mCobra) mCobra->PlayAnim(Sprite_MrCobra::kEnter);
    PlayGameSound(kSoundStart);
}

bool MG_ScarabCrunchy::BuildGame()
{
    MiniGame::Init();
    const XLibraryList* list = mArea ? mArea->GetAreaLibraryList() : nullptr;
    mDisplay = new Sprite_ScarabCrunchDisplay;
    mDisplay->Init(GetNewSessionID(4000), list);
    for (int i = 0; i < kVases; ++i) {
        mVaseLids[i] = new Sprite_VaseLid(i);
        mVaseLids[i]->Init(GetNewSessionID(4000), list);
        mScarabs[i] = new Sprite_Scarab(i, this);
        mScarabs[i]->Init(GetNewSessionID(4000), list);
        mStaticLids[i] = new Sprite_StaticVaseLid(i);
        mStaticLids[i]->Init(GetNewSessionID(4000), list);
        mStaticLids[i]->SetVisible(true);
        mStaticLids[i]->PlayAnim(i);
    }
    mCobra = new Sprite_MrCobra(this);
    mCobra->Init(GetNewSessionID(4000), list);
    mDisplay->SetCount(0);
    return true;
}

void MG_ScarabCrunchy::EndGame()
{
    // The scene's start spot comes back, as after every game.
    if (Sprite_MiniGameStart* start = Sprite_MiniGameStart::Find(mArea)) start->SetVisible(true);
    if (mController) mController->EndMiniGame();
}

void MG_ScarabCrunchy::PlayGameSound(int index)
{
    int sound = GameSoundNumber(kSounds, index);
    if (index == kSoundCrunch) sound += platform::GameDraw() % 2;
    if (sound >= 0) PlaySoundIndex(sound, false, 100, 0, 0);
}

void MG_ScarabCrunchy::CrunchScarab()
{
    if (mDisplay) mDisplay->SetCount(mDisplay->GetCount() + 1);
    PlayGameSound(kSoundCrunch);
}

void MG_ScarabCrunchy::ScarabEscaped() { ++mEscaped; }

void MG_ScarabCrunchy::RunPhase()
{
    if (mDisplay) mDisplay->RunUpdate();
    if (mPhase == 9)
        PhaseHandler9();
    else
        MiniGame::RunPhase();
}

bool MG_ScarabCrunchy::CobraIdle() const { return !mCobra || mCobra->IsIdle(); }

void MG_ScarabCrunchy::CobraIdles()
{
    // This is called on many runs, so a new idle starts only when the last animation is over;
    // otherwise the cobra would keep restarting.
    if (!mCobra || !mCobra->IsIdle()) return;
    mCobra->PlayAnim(mCobra->percentChance(50) ? Sprite_MrCobra::kIdle1 : Sprite_MrCobra::kIdle2);
}

void MG_ScarabCrunchy::ChooseVase()
{
    mChosenVase = platform::GameDraw() % kVases;
    platform::Trace(platform::kTraceNote, "scarab game: vase %d opens", int(mChosenVase));
    if (Sprite_VaseLid* lid = mVaseLids[mChosenVase]) {
        lid->PlayAnim();
        lid->SetVisible(true);
    }
    // The closed lid gives way to the animated one, so the two are not shown together.
    if (Sprite_StaticVaseLid* closed = mStaticLids[mChosenVase]) closed->SetVisible(false);
    mVaseOpen = true;
}

bool MG_ScarabCrunchy::LetScarabOut()
{
    Sprite_VaseLid* lid = mVaseLids[mChosenVase];
    // False leaves the phase as it is, so the caller tries again on the next run until the lid has
    // finished opening.
    if (lid && !lid->IsIdle()) return false;
    if (Sprite_Scarab* scarab = mScarabs[mChosenVase]) {
        scarab->ReturnToVase(mChosenVase);
        scarab->SetVisible(true);
    }
    if (Sprite_StaticVaseLid* closed = mStaticLids[mChosenVase]) closed->SetVisible(false);
    mPhase = 3;
    return true;
}

void MG_ScarabCrunchy::OpenVase()
{
    if (mVaseOpen)
        LetScarabOut();
    else
        ChooseVase();
}

void MG_ScarabCrunchy::NextScarab()
{
    // A wrong number of pets ends the game through phase 7, the same way as a loss.
    if (const int pets = CountPets(); pets != 1) {
        SayOnePetWanted(pets);
        mPhase = 7;
        return;
    }
    CobraIdles();
    if (!mVaseOpen) {
        Sprite_Scarab* scarab = mChosenVase >= 0 ? mScarabs[mChosenVase] : nullptr;
        if (!scarab || !scarab->GetVisible()) ChooseVase();
        return;
    }
    // LetScarabOut returns true once for each scarab, since the phase is 3 from then on, so the
    // sound is not repeated. The first scarab comes through OpenVase, which does not play it.
    if (LetScarabOut()) PlayGameSound(kSoundScarabOut);
}

void MG_ScarabCrunchy::Judge()
{
    const int count = mDisplay ? mDisplay->GetCount() : 0;
    // The win is tested first, so reaching the count outweighs an escape. Below it a single escape
    // loses, and with neither the game goes on through phase 5 to phase 2.
    if (count >= kCrunchesToWin) {
        mPhase = 6;
        PlayGameSound(kSoundWon);
        if (mCobra) mCobra->PlayAnim(Sprite_MrCobra::kHappy);
    } else if (mEscaped >= 1) {
        mPhase = 7;
        PlayGameSound(kSoundLost);
    } else {
        mPhase = 5;
    }
}

void MG_ScarabCrunchy::FinishGame(bool won)
{
    if (!CobraIdle()) return;
    if (mDisplay) mDisplay->Show(false);
    if (mCobra) mCobra->PlayAnim(Sprite_MrCobra::kExit);
    // Leaving phase 6 or 7 at once means the prize and the result are given a single time.
    mPhase = 9;
    if (won) {
        DoPuffOfSmoke();
        mPrizeGiven = true;
        AddResult(eResultScarab, true);
    } else {
        mPrizeGiven = false;
        AddResult(eResultScarab, false);
    }
}

void MG_ScarabCrunchy::PhaseHandler0()
{
    if (!CobraIdle()) return;
    mPhase = 10;
    CobraIdles();
}

void MG_ScarabCrunchy::PhaseHandler8()
{
    if (mDisplay) mDisplay->Show(true);
    mPhase = 1;
}

void MG_ScarabCrunchy::PhaseHandler1()
{
    CobraIdles();
    OpenVase();
}

void MG_ScarabCrunchy::PhaseHandler2() { NextScarab(); }

void MG_ScarabCrunchy::PhaseHandler3()
{
    Sprite_Scarab* scarab = mChosenVase >= 0 ? mScarabs[mChosenVase] : nullptr;
    if (scarab && scarab->GetVisible()) return;
    // The round lasts as long as the scarab is visible. Clearing the flag afterwards makes
    // NextScarab choose a vase again instead of reusing the old one.
    mVaseOpen = false;
    mPhase = 4;
}

void MG_ScarabCrunchy::PhaseHandler4() { Judge(); }
void MG_ScarabCrunchy::PhaseHandler5() { mPhase = 2; }
void MG_ScarabCrunchy::PhaseHandler6() { FinishGame(true); }
void MG_ScarabCrunchy::PhaseHandler7() { FinishGame(false); }

void MG_ScarabCrunchy::PhaseHandler9()
{
    if (!CobraIdle()) return;
    // A prize list with nothing installed shows no puff: there is nothing to wait for then.
    if (mPrizeGiven && mPuff && mPuff->GetVisible() && !mPuff->IsIdle()) return;
    EndGame();
}
