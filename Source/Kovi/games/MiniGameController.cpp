#include "Kovi/games/MiniGameController.h"

#include "Kovi/games/MG_MrKnight.h"
#include "Kovi/games/MG_ObstacleCourse.h"
#include "Kovi/games/MG_PrarieDog.h"
#include "Kovi/games/MG_ScarabCrunchy.h"
#include "Kovi/games/MG_MrBonez.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/BannerSprite.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Trace.h"

#include <cstdlib>
#include <vector>

namespace {

// The banner's event captions that end a game.
constexpr int kCaptionWon = 20, kCaptionLost = 21, kCaptionDraw = 22;
// The menu bar is drawn over the top of the scene.
constexpr int kCaseMenuBar = 20;

long CoveredArea(const XRect& at, std::span<const XRect> keepClear)
{
    long covered = 0;
    for (const XRect& r : keepClear) {
        XRect both;
        both.Intersect(at, r);
        covered += both.IsEmpty() ? 0 : both.Area();
    }
    return covered;
}

} // namespace

MiniGame* MiniGameController::MakeGame(MiniGameType type, MiniGameController* controller, Area* owner)
{
    switch (type) {
    case eMiniGameTicTacToe: return new MG_PrarieDog(controller, owner);
    case eMiniGameRockPaperScissors: return new MG_MrKnight(controller, owner);
    case eMiniGameScarab: return new MG_ScarabCrunchy(controller, owner);
    case eMiniGameMemory: return new MG_MrBonez(controller, owner);
    case eMiniGameObstacleCourse: return new MG_ObstacleCourse(controller, owner);
    default: return nullptr;
    }
}

MiniGameController* MiniGameController::RunningHere()
{
    Area* area = g_Oberon.GetCurrentArea();
    MiniGameController* controller = area ? area->GetMiniGame() : nullptr;
    return controller && controller->GetIsRunning() ? controller : nullptr;
}

XRect MiniGameController::ClearSpotForCase(const XRect& caseRect, const XRect& stage, std::span<const XRect> keepClear)
{
    const int w = caseRect.Width(), h = caseRect.Height();
    const int left = stage.left, right = stage.right - w, top = stage.top + kCaseMenuBar, bottom = stage.bottom - h;
    const int middle = top + (bottom - top) / 2;
    const XPoint corners[] = {{left, bottom}, {right, bottom}, {left, top}, {right, top}, {left, middle}, {right, middle}};
    XRect best = caseRect;
    long least = CoveredArea(caseRect, keepClear);
    for (const XPoint& p : corners) {
        if (least == 0) break;
        const XRect at(p.x, p.y, p.x + w, p.y + h);
        if (const long covered = CoveredArea(at, keepClear); covered < least) {
            best = at;
            least = covered;
        }
    }
    return best;
}

void MiniGameController::MoveCaseAside()
{
    Sprite_Case* carryingCase = Get_g_Case();
    const CShlGlobals* g = Get_ShlGlobals();
    if (!carryingCase || !mOwner || !g) return;
    // What the user reaches in the game: its pieces, shown or not yet (a tile lights later), but not its sign;
    // and the pet.
    tlvector<VrelSprite*> sprites;
    mOwner->GetHostList(sprites, Match(eMatchAll), kHostClearFirst);
    std::vector<XRect> keep;
    for (VrelSprite* sprite : sprites) {
        if (!sprite || sprite == mGame || sprite == carryingCase || dynamic_cast<Sprite_MiniGameStart*>(sprite)) continue;
        const uint16_t id = sprite->GetClassID();
        if (id != MiniGame::kClassID && id != 212) continue;
        auto* piece = dynamic_cast<MiniGamePiece*>(sprite);
        const XRect reach = piece ? piece->ReachRect() : sprite->GetDrawRect();
        if (!reach.IsEmpty()) keep.push_back(reach);
    }
    PetSprite* pet = nullptr;
    if (MiniGame::CountPets(&pet) > 0 && pet) keep.push_back(pet->GetDrawRect());
    if (mGame)
        for (const XRect& loose : mGame->LooseThingsToReach()) keep.push_back(loose);
    const XRect was = carryingCase->GetDrawRect();
    const XRect spot = ClearSpotForCase(was, g->mShlRect, keep);
    if (spot != was) {
        if (!mCaseMoved) mCaseWasAt = was;
        mCaseAsideAt = spot;
        mCaseMoved = true;
        carryingCase->SetDrawRect(spot);
        carryingCase->AreaMoveCode();
    }
    // Where the user finds the case and its drawer while the game runs: what a window test reaches it by.
    const XRect at = carryingCase->GetDrawRect();
    if (at != mCaseTraced)
        platform::Trace(platform::kTraceNote, "mini-game %d: the case at %d,%d,%d,%d", int(mType), at.left, at.top,
                        at.right, at.bottom);
    mCaseTraced = at;
}

bool MiniGameController::PetBehindCase()
{
    const Sprite_Case* carryingCase = Get_g_Case();
    PetSprite* pet = nullptr;
    // Not while the user carries it across.
    if (!carryingCase || MiniGame::CountPets(&pet) != 1 || !pet || pet->GetGrabbing()) return false;
    return carryingCase->GetDrawRect().Contains(pet->GetDrawRect().GetCenter());
}

bool MiniGameController::LooseThingBehindCase() const
{
    const Sprite_Case* carryingCase = Get_g_Case();
    if (!carryingCase || !mGame) return false;
    for (const XRect& loose : mGame->LooseThingsToReach())
        if (carryingCase->GetDrawRect().Contains(loose.GetCenter())) return true;
    return false;
}

void MiniGameController::PutCaseBack()
{
    if (!mCaseMoved) return;
    mCaseMoved = false;
    Sprite_Case* carryingCase = Get_g_Case();
    // Only a case still where the game put it: the user may have moved it since.
    if (!carryingCase || carryingCase->GetDrawRect() != mCaseAsideAt) return;
    XRect back = mCaseWasAt;
    // A game over in its scene (not one cut short by leaving it) leaves its floor slabs in sight: a place of the
    // case's that covers one is not gone back to, and the case stays aside, or goes where it covers the least.
    const CShlGlobals* g = Get_ShlGlobals();
    const std::vector<XRect> left = mEnded && mGame && g ? mGame->PlacesLeftInTheScene() : std::vector<XRect>();
    if (CoveredArea(back, left) > 0)
        back = CoveredArea(mCaseAsideAt, left) == 0 ? mCaseAsideAt : ClearSpotForCase(mCaseWasAt, g->mShlRect, left);
    if (back == mCaseAsideAt) return;
    carryingCase->SetDrawRect(back);
    carryingCase->AreaMoveCode();
    const XRect at = carryingCase->GetDrawRect();
    platform::Trace(platform::kTraceNote, "mini-game %d: the case at %d,%d,%d,%d", int(mType), at.left, at.top,
                    at.right, at.bottom);
}

bool MiniGameController::StartMiniGame(MiniGameType type) { return StartGame(MakeGame(type, this, mOwner), type); }

bool MiniGameController::StartGame(MiniGame* game, MiniGameType type)
{
    if (!game) return false;
    mType = type;
    mRunning = true;
    mEnded = false;
    mCaseChecked = false;
    mCaseTraced = XRect();
    mGame = game;
    platform::Trace(platform::kTraceNote, "mini-game %d starts", int(type));
    mGame->StartGame();
    return true;
}

void MiniGameController::EndMiniGame()
{
    if (mGame) {
        const bool won = mGame->GetPrizeGiven();
        platform::Trace(platform::kTraceNote, "mini-game %d ends %s", int(mType), won ? "won" : "not won");
        // The tip line says how the game ended; a game given up for want of one pet has said why already.
        if (!mGame->GetSaidOnePetWanted())
            BannerSprite::RaiseEventCaption(won ? kCaptionWon : mGame->GetEndedInADraw() ? kCaptionDraw : kCaptionLost);
    }
    mRunning = false;
    mEnded = true;
    // Outside its phase the game can go at once; inside, RunGame deletes it after the phase returns.
    if (!mInPhase) DeleteMiniGame();
}

void MiniGameController::DeleteMiniGame()
{
    PutCaseBack();
    MiniGame* game = mGame;
    mGame = nullptr;
    mEnded = false;
    delete game;
}

void MiniGameController::RunGame()
{
    if (mGame && mRunning) {
        // After the pieces' first update, when each stands where the user will reach it; and again whenever the
        // pet walks behind the case or carries or bumps a toy of the game there.
        if (!mCaseChecked || PetBehindCase() || LooseThingBehindCase()) {
            mCaseChecked = true;
            MoveCaseAside();
        }
        mInPhase = true;
        const int32_t before = mGame->GetPhase();
        mGame->RunPhase();
        mInPhase = false;
        // The game's steps and where the pet goes on the trace: what a window test waits for and reaches by.
        // Finding the pet is a query of the scene: only on a new phase, or while the notes are traced.
        if (mGame && (mGame->GetPhase() != before || (platform::GetTraceMask() & platform::kTraceNote))) {
            PetSprite* pet = nullptr;
            const XPoint at = MiniGame::CountPets(&pet) > 0 && pet ? pet->GetDrawPoint() : XPoint(-1, -1);
            if (mGame->GetPhase() != before) {
                platform::Trace(platform::kTraceNote, "mini-game %d phase %d, the pet at %d,%d", int(mType),
                                int(mGame->GetPhase()), at.x, at.y);
                mPetTraced = at;
            } else if (std::abs(at.x - mPetTraced.x) + std::abs(at.y - mPetTraced.y) > 8) {
                platform::Trace(platform::kTraceNote, "mini-game %d: the pet at %d,%d", int(mType), at.x, at.y);
                mPetTraced = at;
            }
        }
    }
    if (mEnded) DeleteMiniGame();
}
