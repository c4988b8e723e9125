/*
 * Runs an obstacle course in which the user picks pieces from a selector and the pet has to cross
 * them. Phase 0 waits for the monkey to wake and 1 for the first pick; SetCoursePiece then places
 * a piece and moves through 3 to 4, where the game waits. A crossed piece reports CoursePieceDone,
 * which leads through 5 back to 3 and 4, until enough are done and 6 gives the prize. FailCourse
 * leads to 7 and the end. The game owns the monkey, the selector and the pieces, and the selector
 * owns its buttons.
 */
#include "Kovi/games/MG_ObstacleCourse.h"

#include "Engine/draw/Kovi5Filmstrip.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/games/CoursePieces.h"
#include "Kovi/games/MiniGameController.h"
#include "Kovi/games/Sprite_Toy_PuffofSmoke.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/Area.h"
#include "Platform/Clock.h"

#include <string>

namespace {

constexpr const char* kArtFolder = "\\Art\\Sprites\\MiniGames\\";

struct ButtonArt {
    const char* file;
    const char* group;
};
// The position in this table is the button's index, which is also the factory index given to
// MakeCoursePiece: 0 bridge, 1 slalom, 2 pause table, 3 hoop. Reordering the rows would make
// buttons place the wrong piece.
constexpr ButtonArt kButtonArt[Sprite_ObstacleCourseSelector::kButtons] = {
    {"OC_BridgeButton.spr", "bridgestill"},
    {"OC_Poles_Button.spr", "polesstill"},
    {"OC_Table_Button.spr", "stoptablestill"},
    {"OC_Hoop_Button.spr", "hoopstill"},
};

std::string ArtPath(const char* file) { return std::string(kArtFolder) + file; }

// A new left press in this frame.
bool LeftPressed(const CShlGlobals* g) { return g && g->mLeftButtonHistory[0] && !g->mLeftButtonHistory[1]; }

} // namespace

// ---- the monkey

Sprite_Monkey::Sprite_Monkey() = default;

void Sprite_Monkey::Init(int16_t sessionID, const XLibraryList* list)
{
    InitPiece(sessionID, "Monkey", list, "\\Art\\Sprites\\MiniGames\\Monkey.spr", -40000);
    PlayGroup("WakeUpAnim");
}

void Sprite_Monkey::Frown() { PlayGroup("FrownAnim"); }

void Sprite_Monkey::Grin() { PlayGroup("GrinAnim"); }

void Sprite_Monkey::RunUpdate()
{
    if (GetFilmstrip()) UpdateFilmstripAndRect();
    VrelSprite::RunUpdate();
}

// ---- the selector

Sprite_ObstacleCourseSelector::Sprite_ObstacleCourseSelector(MG_ObstacleCourse* game) : mGame(game) {}

Sprite_ObstacleCourseSelector::~Sprite_ObstacleCourseSelector()
{
    for (Sprite_SelectorButton*& button : mButtons) {
        delete button;
        button = nullptr;
    }
}

void Sprite_ObstacleCourseSelector::Init(int16_t sessionID, const XLibraryList* list)
{
    InitPiece(sessionID, "ObstacleCourseSelector", list, "\\Art\\Sprites\\MiniGames\\OC_Selector_Bkgd.spr", -30000);
    PlayGroup("selectorstill");
    for (int i = 0; i < kButtons; ++i) {
        mButtons[i] = new Sprite_SelectorButton(this);
        mButtons[i]->Init(GetNewSessionID(4000), list, i);
    }
}

Sprite_SelectorButton* Sprite_ObstacleCourseSelector::GetButton(int index) const
{
    return index >= 0 && index < kButtons ? mButtons[index] : nullptr;
}

void Sprite_ObstacleCourseSelector::SetEnabled(bool on)
{
    if (on != mEnabled) SetDirty(true);
    mEnabled = on;
    for (int i = 0; i < mButtonCount; ++i)
        if (mButtons[i]) mButtons[i]->SetEnabled(mPieceDone[i] ? !on : on);
}

// The list has room for the six factory indices, though only some have buttons. Calling
// SetEnabled(true) passes the change on, which turns off the button of a finished piece and leaves
// the others on.
void Sprite_ObstacleCourseSelector::MarkPieceDone(int index)
{
    if (index >= 0 && index < 6) mPieceDone[index] = true;
    SetEnabled(true);
}

// One time limit shared by all the buttons. The first click passes; a later one must come at least
// kClickGapMs after the last accepted click. A refused click does not move the stored time, so
// quick clicking cannot hold the buttons shut. The unsigned difference stays right when the clock
// wraps.
bool Sprite_ObstacleCourseSelector::TakeClickAt(uint32_t now)
{
    if (mClicked && now - mLastClickMs < kClickGapMs) return false;
    mClicked = true;
    mLastClickMs = now;
    return true;
}

void Sprite_ObstacleCourseSelector::RunUpdate()
{
    VrelSprite::RunUpdate();
    // The rectangle is set once, at the origin and with the size of the art's first frame; later
    // updates leave it alone.
    if (mFirstUpdateDone) return;
    mFirstUpdateDone = true;
    if (Kovi5Filmstrip* art = GetFilmstrip()) {
        const XRect first = art->GetBounds(short(0));
        SetDrawRect(XRect(0, 0, first.Width(), first.Height()));
        UpdateFilmstripAndRect();
    }
}

void Sprite_ObstacleCourseSelector::RunClicks()
{
    if (mEnabled) SetDirty(GetDrawRect(), true);
    VrelSprite::RunClicks();
    const CShlGlobals* g = Get_ShlGlobals();
    if (!mGame || !LeftPressed(g)) return;
    const XPoint at = g->mCursorHistory[0];
    // Both edges of the quit area count as inside. Quitting goes the same way as failing a piece,
    // with the frown, the lost sound and phase 7.
    if (at.x >= kQuitLeft && at.x <= kQuitRight && at.y >= kQuitTop && at.y <= kQuitBottom) mGame->FailCourse(0);
}

void Sprite_ObstacleCourseSelector::Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e)
{
    if (mEnabled) MiniGamePiece::Draw(clip, where, port, e);
}

// ---- the buttons

bool Sprite_SelectorButton::s_FirstClickTaken = false;

Sprite_SelectorButton::Sprite_SelectorButton(Sprite_ObstacleCourseSelector* selector) : mSelector(selector)
{
    mCreatedMs = platform::MillisecondClock();
}

const char* Sprite_SelectorButton::ArtFile(int index)
{
    return index >= 0 && index < Sprite_ObstacleCourseSelector::kButtons ? kButtonArt[index].file : nullptr;
}

const char* Sprite_SelectorButton::GroupName(int index)
{
    return index >= 0 && index < Sprite_ObstacleCourseSelector::kButtons ? kButtonArt[index].group : nullptr;
}

void Sprite_SelectorButton::Init(int16_t sessionID, const XLibraryList* list, int index)
{
    // Restarts the time set in the constructor, so the guard against the starting click is
    // measured from here.
    mCreatedMs = platform::MillisecondClock();
    mIndex = index;
    const char* file = ArtFile(index);
    InitPiece(sessionID, "ObstacleCourseSelectorButton", list, file ? ArtPath(file).c_str() : "", -20000);
    if (const char* group = GroupName(index)) PlayGroup(group);
}

void Sprite_SelectorButton::SetEnabled(bool on)
{
    if (on != mEnabled) SetDirty(true);
    mEnabled = on;
}

void Sprite_SelectorButton::RunUpdate()
{
    if (mEnabled) SetDirty(GetDrawRect(), true);
    VrelSprite::RunUpdate();
}

// A click has to pass several tests in order: the button is enabled, the start guard is over, the
// press is new and inside the button, and the selector's shared gap has passed. s_FirstClickTaken
// is static, so one accepted click lifts the start guard for all the buttons.
void Sprite_SelectorButton::RunClicks()
{
    VrelSprite::RunClicks();
    if (!mEnabled || !mSelector) return;
    const uint32_t now = platform::MillisecondClock();
    // The click that started the game must not also choose a piece.
    if (!s_FirstClickTaken && now - mCreatedMs < kStartGuardMs) return;
    const CShlGlobals* g = Get_ShlGlobals();
    if (!LeftPressed(g) || !GetDrawRect().Contains(g->mCursorHistory[0])) return;
    if (!mSelector->TakeClickAt(now)) return;
    s_FirstClickTaken = true;
    // A click while a piece still occupies the course places nothing, yet it has already counted
    // for the click gap.
    if (MG_ObstacleCourse* game = mSelector->GetGame(); game && game->CourseIsClear()) game->SetCoursePiece(mIndex);
    mSelector->SetDirty(mSelector->GetDrawRect(), true);
}

void Sprite_SelectorButton::Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e)
{
    if (mEnabled) MiniGamePiece::Draw(clip, where, port, e);
}

// ---- the game

MG_ObstacleCourse::MG_ObstacleCourse(MiniGameController* controller, Area* owner) : MiniGame(controller)
{
    mArea = owner;
}

// A finished piece can still be parked here if the game goes away before the next RunPhase, so
// both piece pointers are deleted.
MG_ObstacleCourse::~MG_ObstacleCourse()
{
    delete mCurrentPiece;
    mCurrentPiece = nullptr;
    delete mFinishedPiece;
    mFinishedPiece = nullptr;
    delete mSelector;
    mSelector = nullptr;
    delete mMonkey;
    mMonkey = nullptr;
}

// Adds one to the odd slot of this game's pair in the pet's record as the game starts, and phase 6
// adds one to the even slot on a win. A won course therefore raises both, and a failed one needs
// no further entry.
void MG_ObstacleCourse::StartGame()
{
    PetSprite* pet = nullptr;
    if (CountPets(&pet) > 0 && pet)
        if (KoviInfo* record = pet->GetKoviInfo()) ++record->miniGameResults[2 * eResultObstacleCourse + 1];
    mStarted = true;
    mPhase = 0;
    Init();
}

bool MG_ObstacleCourse::Init()
{
    MiniGame::Init();
    const XLibraryList* list = mArea ? mArea->GetAreaLibraryList() : nullptr;
    mSelector = new Sprite_ObstacleCourseSelector(this);
    mSelector->Init(GetNewSessionID(4000), list);
    mMonkey = new Sprite_Monkey;
    mMonkey->Init(GetNewSessionID(4000), list);
    return true;
}

// The start sprite is shown first and the controller told last, so nothing of this object is used
// after EndMiniGame.
void MG_ObstacleCourse::EndGame()
{
    if (Sprite_MiniGameStart* start = Sprite_MiniGameStart::Find(mArea)) start->SetVisible(true);
    if (mController) mController->EndMiniGame();
}

void MG_ObstacleCourse::PlayGameSound(int index)
{
    const int sound = GameSoundNumber(kSounds, index);
    if (sound >= 0) PlaySoundIndex(sound, false, 100, 0, 0);
}

// A missing monkey counts as idle, otherwise the phases that wait for it would never move on.
bool MG_ObstacleCourse::MonkeyIdle() const { return !mMonkey || mMonkey->IsIdle(); }

void MG_ObstacleCourse::DropFinishedPiece()
{
    delete mFinishedPiece;
    mFinishedPiece = nullptr;
}

// Deletes the piece parked by CoursePieceDone before the phase runs; by now the call in which the
// piece reported itself has returned.
void MG_ObstacleCourse::RunPhase()
{
    DropFinishedPiece();
    MiniGame::RunPhase();
}

void MG_ObstacleCourse::PhaseHandler0()
{
    if (!MonkeyIdle()) return;
    if (!mIntroSoundPlayed) {
        mIntroSoundPlayed = true;
        PlayGameSound(kSoundAwake);
    }
    mIntroDone = true;
    mPhase = 1;
}

// Stays here frame after frame while there is exactly one pet, because the way on is
// SetCoursePiece, called from a button. Any other number of pets loses the game.
void MG_ObstacleCourse::PhaseHandler1()
{
    if (mSelector) mSelector->SetEnabled(true);
    const int pets = CountPets();
    if (pets == 1) return;
    SayOnePetWanted(pets);
    PlayGameSound(kSoundLost);
    if (mMonkey) mMonkey->Frown();
    mPhase = 7;
}

void MG_ObstacleCourse::PhaseHandler3()
{
    // Phases 4 and 5 use this flag to start the monkey's grin once and then wait for it, so it has
    // to be cleared before phase 4 is entered.
    mStepStarted = false;
    mPhase = 4;
}

void MG_ObstacleCourse::PhaseHandler4()
{
    // Below the goal this phase only waits: for the pet to cross the piece, or for the user to
    // pick the next one.
    if (mPiecesDone < kPiecesToWin) return;
    if (!mStepStarted) {
        mStepStarted = true;
        if (mMonkey) mMonkey->Grin();
        return;
    }
    if (MonkeyIdle()) mPhase = 6;
}

// The first frame starts the grin and returns, and later frames wait for it to end. Testing for
// idle in the first frame would skip the animation's wait.
void MG_ObstacleCourse::PhaseHandler5()
{
    if (!mStepStarted) {
        mStepStarted = true;
        if (mMonkey) mMonkey->Grin();
        return;
    }
    if (MonkeyIdle()) mPhase = 3;
}

void MG_ObstacleCourse::PhaseHandler6()
{
    if (!MonkeyIdle()) return;
    // Once: a game whose prize list is empty shows no puff, and must not count its win every frame.
    if (!mPrizeGiven) {
        mPrizeGiven = true;
        if (!mPuff || !mPuff->GetVisible()) {
            PlayGameSound(kSoundWon);
            DoPuffOfSmoke();
            PetSprite* pet = nullptr;
            if (CountPets(&pet) > 0 && pet)
                if (KoviInfo* record = pet->GetKoviInfo()) ++record->miniGameResults[2 * eResultObstacleCourse];
        }
    }
    // Closes the game when there is no puff, or when the puff has finished or is hidden. This is
    // tested every frame, while the block above runs only once.
    if (!mPuff || mPuff->IsIdle() || !mPuff->GetVisible()) EndGame();
}

void MG_ObstacleCourse::PhaseHandler7()
{
    if (MonkeyIdle()) EndGame();
}

// Only the hoop piece brings a loose toy. The cast gives null for other pieces and for an empty
// course, and a toy being held is left out.
std::vector<XRect> MG_ObstacleCourse::LooseThingsToReach() const
{
    const auto* hoop = dynamic_cast<const Sprite_OC_Hoop*>(mCurrentPiece);
    const ToySprite* toy = hoop ? hoop->GetHoopToy() : nullptr;
    if (!toy || toy->GetGrabbing()) return {};
    return {toy->GetDrawRect()};
}

void MG_ObstacleCourse::SetCoursePiece(int index)
{
    delete mCurrentPiece;
    mCurrentPiece = nullptr;
    // A piece can be placed as the first choice in phase 1 or as a later one in 3 and 4. While the
    // monkey wakes or grins, or once the game is won or lost, none is created.
    if (mPhase != 1 && mPhase != 3 && mPhase != 4) return;
    const XLibraryList* list = mArea ? mArea->GetAreaLibraryList() : nullptr;
    mCurrentPiece = MakeCoursePiece(index, mArea, this);
    if (mCurrentPiece) mCurrentPiece->Init(GetNewSessionID(1000), list);
    mPhase = 3;
}

// Called by the piece about itself, so it must not be deleted here: its own method is still
// running. It is moved to mFinishedPiece, taken off the course and deleted by the next RunPhase.
// Clearing mCurrentPiece leaves room for the next choice.
void MG_ObstacleCourse::CoursePieceDone(int index)
{
    // A lost game stays lost, whatever the piece left on the course sees afterwards.
    if (mPhase == 7) return;
    if (mCurrentPiece) {
        delete mFinishedPiece;
        mFinishedPiece = mCurrentPiece;
        mCurrentPiece = nullptr;
        mFinishedPiece->TakeOffCourse();
    }
    if (mSelector) mSelector->MarkPieceDone(index);
    ++mPiecesDone;
    PlayGameSound(kSoundCrossed);
    mPhase = 5;
}

// The argument is not used; every failure is treated alike. The test for phase 7 keeps a piece
// that goes on reporting, or a second quit click, from restarting the frown and the sound.
void MG_ObstacleCourse::FailCourse(int)
{
    if (mPhase == 7) return;
    if (mMonkey) mMonkey->Frown();
    PlayGameSound(kSoundLost);
    mPhase = 7;
}
