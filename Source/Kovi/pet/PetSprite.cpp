#include "Kovi/pet/PetSprite.h"

#include "Engine/core/XMath.h"
#include "Engine/draw/XDrawPort.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/files/xdownload.h"
#include "Engine/pictures/Xdib.h"
#include "Kovi/behaviour/engine/BehaviorTrace.h"
#include "Kovi/heredity/AdoptedPetFiles.h"
#include "Kovi/heredity/AncestryInfo.h"
#include "Kovi/pet/GiftRecord.h"
#include "Kovi/shell/DirSpyTask.h"
#include "Kovi/shell/KoviApp.h"
#include "Kovi/shell/ShellRequest.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/toys/Sprite_Adpt.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/BannerSprite.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/world/TextInfo.h"
#include "Model/balls/XGlomz.h"
#include "Model/clothes/Clothing.h"
#include "Platform/Clock.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"
#include "Platform/WindowMessages.h"
#include "Platform/WindowSystem.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/CharacterDebugManager.h"
#include "Kovi/pet/EmotionManager.h"
#include "Kovi/pet/GlobalPetStateMachine.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/SliderWindow.h"
#include "Kovi/pet/WatchWindow.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/StochasticsManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <strings.h>
#include <vector>

namespace {

CShlGlobals* Shell() { return Get_ShlGlobals(); }

bool ScreenSaverMode()
{
    const CShlGlobals* g = Shell();
    return g && g->mScreenSaverRunning;
}

const char* CurrentAreaName()
{
    const Area* area = g_Oberon.GetCurrentArea();
    return area ? area->GetName() : "";
}

bool InArea(const char* name) { return strcasecmp(CurrentAreaName(), name) == 0; }

PetSprite::OffspringBuilder theirOffspringBuilder = nullptr;

constexpr int kBirthErrorTitle = 5500, kBirthErrorText = 5513;

} // namespace

void PetSprite::SetOffspringBuilder(OffspringBuilder builder) { theirOffspringBuilder = builder; }
PetSprite::OffspringBuilder PetSprite::GetOffspringBuilder() { return theirOffspringBuilder; }

PetSprite::PetSprite()
    : mOwnRecord(std::make_unique<KoviInfo>()), mGoalManager(std::make_unique<GoalManager>()),
      mEmotionManager(std::make_unique<EmotionManager>()), mInternals(std::make_unique<KoviInternals>())
{
    mGoalManager->InitGoalManager(this);
    // A pet that is never initialised still keeps its emotions.
    mEmotionManager->InitEmotions(this);
    mKoviInfo = mOwnRecord.get();
    mBuildTime = std::time_t(platform::LocalTime().seconds);
    mShow = true;
    // Every draw of a pet goes through Draw: a pet standing or asleep is not drawn again every frame.
    mRedrawOnlyWhenChanged = true;
}

// Saving belongs to PersistPet, which the world runs before it deletes a pet and at shutdown.
PetSprite::~PetSprite()
{
    ForgetGiftRecord(*this);
    if (Sprite_Adpt* adoption = Get_g_Adpt(); adoption && adoption->GetIsInHere()) adoption->SetDirty(true);
    if (Sprite_Case* carryingCase = Get_g_Case(); carryingCase && carryingCase->GetIsInHere())
        carryingCase->SetDirty(true);
    if (CShlGlobals* g = Shell(); g && g->mCurrentPet == this) g->mCurrentPet = nullptr;
    // The bodies that read their frames from the ball model may keep it; the pet lets go of it.
    mGlomz = nullptr;
    mOwnModel = nullptr;
}

CatSprite::~CatSprite() = default;

DogSprite::~DogSprite() = default;

// A write that fails inside a frame waits in the adopted-pet store, which writes it again after the frame and
// asks the user if that fails too; the record outlives the pet there.
void PetSprite::PersistPet() noexcept
{
    try {
        const CShlGlobals* g = Shell();
        const CSSvGlobals* ssv = Get_SSvGlobals();
        if (!g || !g->mStartupComplete || (ssv && ssv->mRunning) || !GetSaveable() ||
            (mPetFlags & kDontSaveInDestructor) || !mFullyInitialized)
            return;
        if (g->mCurrentPet == this) {
            XTSmartPtr<CharacterSprite> other;
            Get_ShlGlobals()->mCurrentPet = GetOtherSuitablePet(other, -1) ? other.get() : nullptr;
        }
        const bool dependent = GetIsDependent();
        // An old picture is better than no save.
        try {
            if (!dependent) CreateHeadShot(kColorHighlight);
        } catch (...) {
            platform::Trace(platform::kTraceWarning, "the head shot of \"%s\" could not be made", GetLoadInfo().name);
        }
        SaveKoviInfo(false);
        // At exit the store writes every adopted pet once, after the pets on stage are brought up to date.
        if (!dependent && !AdoptedPetFiles::InExitPass()) SavePetToDisk();
        mPetFlags |= kDontSaveInDestructor;
    } catch (...) {
        platform::Trace(platform::kTraceWarning, "the pet \"%s\" could not be saved", GetLoadInfo().name);
    }
}

void PetSprite::InitPetSprite(const LoadInfo& info, EChrz chrz, const char* lnzName, const char* scriptName,
                              const char* scriptPath, bool doorFlag, int petIndex)
{
    mInternals->Init();
    mPetID = info.id;
    InitVrelSprite(info, 0);
    InitHost(eOpenAll, true, 1);
    mDoorFlag = doorFlag;
    SetAdjValue(eAdjChrz, chrz);
    if (chrz == eChrzCat) SetAdjValue(eAdjFlavor, 16);
    else if (chrz == eChrzDog) SetAdjValue(eAdjFlavor, 18);
    mBaskable = mHoleable = mPresable = true;
    InitPetSprite_SetStateMachine(chrz);
    InitPetSprite_SetUtilitySprites();
    InitPetSprite_SetFudgerValues();
    InitPetSprite_SetBaseVariables(lnzName);
    if (scriptName && *scriptName) LoadScripts(scriptName, scriptPath && *scriptPath ? scriptPath : nullptr);
    LoadKoviInfo(petIndex);
    CompleteRecord(info);
    if (info.BName[0] && (info.loadType == kLoadTypeCat || info.loadType == kLoadTypeDog))
        BannerSprite::LoadGlobalBCyclesOnce(info, info.BName, GetLibraryList());
    mPersonality = std::make_unique<Personality>(this);
    LoadPetBiorhythms();
    mInternals->events.Empty();
    CShlGlobals* g = Shell();
    if (g && g->mShowGoals) {
        if (!mOwnWatchWindows[0]) mOwnWatchWindows[0] = std::make_unique<WatchWindow>();
        mWatchWindow = mOwnWatchWindows[0].get();
        mWatchWindow->InitWatchWindow(mPetID, -1);
    }
    InitPetSprite_SetPetManagers();
    if (g && g->mShowEmotions) {
        if (!mOwnWatchWindows[1]) mOwnWatchWindows[1] = std::make_unique<WatchWindow>();
        // The emotions open right below the goals.
        const WatchWindow* goals = mOwnWatchWindows[0].get();
        const int top = goals && goals->GetDialog() ? goals->GetRect().bottom : -1;
        mOwnWatchWindows[1]->InitWatchWindow(mPetID, top);
    }
    if (g && g->mShowSliderBrain) {
        if (!mSliderWindow) mSliderWindow = std::make_unique<SliderWindow>();
        mSliderWindow->InitSliderWindow(111, this, "Biorhythm Sliders");
    }
    mLeftHeldFlag = false;
    if (!ScreenSaverMode()) mBehindPetDoor = true;
    mGlobalStateMachine->NewState(1);
    mAgeAtInit = GetPetBiorhythm2(this, eBioAge);
    UpdateZavevFileStuff();
    if (Personality* personality = GetPersonality()) {
        VrelSprite* known[3] = {this, VrelSprite::s_CursorSprite.get(), IsShelfHere0() ? Get_g_Case() : nullptr};
        for (VrelSprite* sprite : known)
            if (sprite && !personality->DoIKnowOfSprite(sprite)) personality->LearnAboutSprite(sprite);
    }
    KoviInfo* record = GetKoviInfo();
    const int32_t now = int32_t(platform::LocalTime().seconds);
    record->initTimes[0] = record->initTimes[1] = now;
    InitDramaManager();
    record->matchmakerId = ComputeMatchmakerID();
    if (record->isFemale && record->GetIsPregnant() && record->headerFlag) {
        if (tlvector<XBrain>* drives = GetBiorhythms()) {
            (*drives)[2].SetVal((*drives)[2].GetVal() + 400 / std::max(1, MapTraitToRange(15, 50, 25)));
            (*drives)[0].SetVal((*drives)[0].GetVal() + 250 / std::max(1, MapTraitToRange(0, 50, 25)));
        }
    }
    g_Oberon.AddVrel(*this);
    g_Oberon.MoveVrelToHere(*this, -1);
    mFullyInitialized = true;
    if (ScreenSaverMode()) StartOutsidePlayRect();
    else {
        mScreenSaverGoals = false;
        NewState(eStatePreExitPetDoor);
    }
}

void PetSprite::StartOutsidePlayRect()
{
    mScreenSaverGoals = true;
    const XRect play = Shell() ? Shell()->mShlRect : XRect(0, 0, 640, 480);
    const int width = play.Width(), height = play.Height();
    XPoint at;
    if (percentChance(50)) {
        at.x = rand2(0, width);
        at.y = percentChance(95) ? -10000 : height + 10000;
    } else {
        at.x = percentChance(50) ? -10000 : width + 10000;
        at.y = rand2(0, height);
    }
    // Off the stage on purpose: the play area must not pull it back in.
    SetClipable(false);
    SetDrawPoint(at);
    PushUAction(1);
    if (mGoalManager) {
        mGoalManager->AddGoal(GoalToken(eGoalSSIdle, 99, nullptr, nullptr, -1, -1, -1));
        // No pet door hands this pet to its goals: they take it from the next update on.
        mGoalManager->SetGoalProcessingFlag(true);
    }
}

void PetSprite::CompleteRecord(const LoadInfo& info)
{
    KoviInfo* record = GetKoviInfo();
    if (!record->genome) {
        record->genome = std::make_unique<Genome>();
        CreateGenome(*record->genome);
        record->spriteAttitudes.reset(record->genome->CreateSpriteAttitudes());
        record->goalAttitudes.reset(record->genome->CreateBehaviorAttitudes());
    }
    if (!record->ownerName) record->ownerName = std::make_unique<TextInfo>();
    if (!record->comment) record->comment = std::make_unique<CommentInfo>();
    if (!record->ancestry) {
        record->ancestry = std::make_unique<AncestryInfo>(record->isFemale != 0, true);
        record->ancestry->guid = info.guid;
        record->ancestry->SetName(info.name);
        record->ancestry->SetBreed(info.BName);
        record->ancestry->SetAdopter(record->ownerName->GetText());
    }
}

void PetSprite::InitPetSprite_SetUtilitySprites()
{
    int16_t next = 4000;
    for (std::unique_ptr<Sprite_Util>& util : mUtilitySprites) {
        util = std::make_unique<Sprite_Util>();
        const int16_t id = GetNewSessionID(next);
        util->InitUtil(id, nullptr);
        // A walk's script finds its marker by this identifier; the pet's three are told apart.
        util->SetSessionID(id);
        next = int16_t(id + 1);
    }
}

void PetSprite::InitPetSprite_SetStateMachine(EChrz chrz)
{
    mGlobalStateMachine = std::make_unique<GlobalPetStateMachine>();
    mGlobalStateMachine->InitPetGlobalState(this);
    mStateMachine.LoadStateNames(1000, 86);
    GetKoviInfo()->lnzInfo.Init();
    const char* folder = chrz == eChrzCat ? "\\KviFiles\\Cat\\" : chrz == eChrzDog ? "\\KviFiles\\Dog\\" : nullptr;
    if (!folder) return;
    mModelFolder = folder;
    mModelBase = chrz == eChrzCat ? "Cat" : "Dog";
    mOwnModel = new XGlomz(GetLibraryList());
    mModelReady = false;
    mGlomz = mOwnModel.get();
    InitScriptSprite(mGlomz, 0, eScriptSpriteFull);
}

void PetSprite::InitPetSprite_SetFudgerValues()
{
    for (int f : {int(kFudgerRotation), int(kFudgerHeadRotation)}) GetFudger(f).SetFudgerNow(GetFudger(f).GetValue());
    for (int f : {int(kFudgerRotation), int(kFudgerHeadRotation)}) GetFudger(f).SetDefaultAimRate(2000, 2, 90, 4);
    for (int f : {int(kFudgerTilt), int(kFudgerRoll)}) GetFudger(f).SetDefaultAimRate(2000, 2, 90, 0);
    SetHeft(8);
    for (int layer = 0; layer < 3; ++layer) ResetLayeredAction(layer);
    mLayeredActions = 0;
}

void PetSprite::InitPetSprite_SetBaseVariables(const char* lnzName)
{
    mBirthStage = 0;
    const XRect play = Shell() ? Shell()->mShlRect : XRect();
    mLocomoteDestination = XPoint(play.left + (play.right - play.left) / 2, play.top + (play.bottom - play.top) / 2);
    mPartner = nullptr;
    ResetLocomoteVariables0();
    ResetDockingVariables0();
    ResetPickUpVariables0();
    mCatnipEnded = false;
    mCooldown = 0;
    mOneFrameLink = nullptr;
    mOneFrameMarker = -1;
    mResumeSocialDiversion = false;
    mHoardPoint = GetHaulToPoint();
    LoadZavevFileStuff(lnzName);
}

void PetSprite::InitPetSprite_SetPetManagers()
{
    mGoalManager = std::make_unique<GoalManager>();
    mGoalManager->InitGoalManager(this);
    mEmotionManager = std::make_unique<EmotionManager>();
    mEmotionManager->InitEmotions(this);
    mStochasticsManager = std::make_unique<StochasticsManager>();
    SetStochastics(mStochasticsManager.get());
    mDebugManager = std::make_unique<CharacterDebugManager>();
    mDebugManager->InitCharacterDebugManager(this);
}

void PetSprite::InitDramaManager()
{
    // Identifier, value and the two further numbers of each token.
    static constexpr int kTokens[3][4] = {{0, 30, 1, 4}, {1, 240, 5, 8}, {2, 60, 0, 1}};
    for (const auto& row : kTokens) {
        DramaVariableToken& token = mDramaManager.Append();
        token.mID = row[0];
        token.mValue = row[1];
        token.mFirst = row[2];
        token.mSecond = row[3];
    }
}

void PetSprite::RunClicks()
{
    const CShlGlobals* g = Shell();
    const XPoint cursor = g ? g->mCursorHistory[0] : XPoint();
    const XRect rect = GetDrawRect();
    // Only the sprites the pet holds take clicks here: a pet is picked up by its own rules, not a toy's.
    Host::RunClicks();
    mPreviousGrabber = mGrabbing.get();
    if (mPendingGrabber) {
        mPreviousGrabber = mPendingGrabber.get();
        mPendingGrabber = nullptr;
    }
    if (g && !GetGrabbing() && !VrelSprite::s_UserGrab && !VrelSprite::s_UserStop) {
        const bool newLeft = g->mLeftButtonHistory[0] && !g->mLeftButtonHistory[1];
        const bool newRight = g->mRightButtonHistory[0] && !g->mRightButtonHistory[1];
        const bool clothingClick = newLeft && !newRight && InArea("Salon") && !mBehindPetDoor;
        // The pet under the hand claims the click whatever the button, so nothing behind it (the case's drawer, a
        // toy) takes a press meant for the pet.
        if (rect.Contains(cursor)) RunClickHits(rect, clothingClick, newRight, cursor);
    }
    // A curled-up pet in the hand stays curled up: its own state lets it fly when the hand lets go.
    if (GetGrabbing() && GetGrabbing() == VrelSprite::s_CursorSprite.get() && GetCurrentState() != eStateHeld &&
        GetCurrentState() != eStatePotatoBug)
        NewState(eStateHeld);
}

void PetSprite::RunClickHits(XRect rect, bool clothingClick, bool newRight, XPoint cursor)
{
    XGlomz* model = GetModel();
    if (!model) return;
    const int ball = clothingClick ? model->HitTestForClothes(rect, GetShownBallState(), cursor, 10)
                                   : model->HitTest(rect, GetShownBallState(), cursor);
    if (ball < 0) return;
    if (dynamic_cast<Area*>(GetInHost())) VrelSprite::s_UserStop = this;
    if (clothingClick) {
        TakeOffClothing(ball);
        return;
    }
    if (!newRight || mBehindPetDoor || GetGrabbing()) return;
    if (!GetGrabSquare().Contains(cursor) || IsOnCaseShelf() || !GetOkToBeGrabbed()) return;
    SetGrabbing(VrelSprite::s_CursorSprite.get(), VrelSprite::s_CursorSprite.get());
    NewState(eStateHeld);
}

namespace {

// The catalogue's first item of the clothing's own module.
class MatchClothingModule : public DownloadInfo::_Match {
public:
    explicit MatchClothingModule(std::string path) : mPath(std::move(path)) {}
    bool IsEqual(LoadInfo const& info) const override { return strcasecmp(info.DName, mPath.c_str()) == 0; }

private:
    std::string mPath;
};

XDownload* ClothingToy(const ClothingSpec& spec)
{
    if (!spec.moduleName[0] || std::strpbrk(spec.moduleName, "/\\:")) return nullptr;
    const std::string path = std::string("\\Resource\\Clothes\\") + spec.moduleName;
    const LoadInfo* item = DownloadInfo::FindLoadInfo(kLoadTypeToy, MatchClothingModule(path));
    return item ? XDownload::DLLNew(kLoadTypeToy, item->DName, item->itemNumber) : nullptr;
}

} // namespace

void PetSprite::TakeOffClothing(int ball)
{
    Zavev* working = GetKoviInfo() ? &GetKoviInfo()->lnzInfo.mWorking : nullptr;
    Clothing* clothing = working ? const_cast<Clothing*>(working->GetClothing()) : nullptr;
    ClothingSpec spec;
    if (!clothing || !clothing->RemoveItemFromPet(*this, ball, spec)) return;
    // A save records the clothes only while some are worn: the last item taken off must leave the record too.
    if (spec.HasSlot()) GetKoviInfo()->lnzInfo.mClothes[spec.type].Clear();
    CreateHeadShot(kColorHighlight);
    XDownload* built = ClothingToy(spec);
    auto* toy = dynamic_cast<ToySprite*>(built);
    if (!toy) {
        delete built;
        return;
    }
    VrelSprite* cursor = VrelSprite::s_CursorSprite.get();
    PushEvent(eEventClothingClicked, toy, cursor);
    toy->InitToy(true, nullptr);
    toy->SetGrabbing(cursor, cursor);
    toy->PlayFoleySound(0, -1);
    g_Oberon.MoveVrelToHere(*toy, -1);
}

XRect PetSprite::GetGrabSquare() const
{
    auto* self = const_cast<PetSprite*>(this);
    const int side = GrabSquareSide();
    const XPoint centre = self->GetBallPoint(self->MapFromUBall(UBall(2)));
    return XRect(centre.x - side / 2, centre.y - side / 2, centre.x - side / 2 + side, centre.y - side / 2 + side);
}

// 150 pixels for a pet shown at its description's own size, in proportion otherwise.
int PetSprite::GrabSquareSide() const
{
    auto* self = const_cast<PetSprite*>(this);
    const int size = self->GetShownBallState().commonScale;
    const KoviInfo* record = GetKoviInfo();
    int reference = 256;
    if (record && record->lnzInfo.mWorking.mDefaultScales[0] > 0)
        reference = record->lnzInfo.mWorking.mDefaultScales[0] * 256 / 100;
    return size > 0 ? size * 150 / reference : 150;
}

bool PetSprite::IsOnCaseShelf() const
{
    Sprite_Case* carryingCase = Get_g_Case();
    if (!carryingCase || !IsShelfHere0() || !GetIsInside(*carryingCase)) return false;
    auto* self = const_cast<PetSprite*>(this);
    return carryingCase->GetDrawRect().Contains(self->GetDrawPoint());
}

namespace {

// How far below a ledge's top the ledge states keep a pet's draw rectangle, and how far a pet may stray from
// that while it walks or plays on the ledge before its feet count as off it.
constexpr int kFeetBelowLedgeTop = 20;
constexpr int kLedgeFootSlack = 40;

bool FeetOnLedge(PetSprite& pet, const Ledge& ledge)
{
    const XRect r = pet.GetDrawRect(), top = ledge.GetBounds();
    const int x = (r.left + r.right) / 2;
    return x >= top.left && x < top.right && std::abs(r.bottom - (top.top + kFeetBelowLedgeTop)) <= kLedgeFootSlack;
}

// The ledge a pet stands on is the one its ledge states put it on: it is taken when the pet is set on the ledge or
// has landed on it from a jump, and it is let go when the pet is picked up or its feet leave the ledge's top (a
// jump down, or a walk off its end). The rectangle the world's physics remembers is kept in step while the ledge
// states stand the pet there, for they move it with its ledge themselves.
void TrackLedgeUnderFeet(PetSprite& pet, XTSmartPtr<Ledge>& current, XRect& seen)
{
    const int state = pet.GetCurrentState();
    Ledge* ledge = pet.Perception().ledge.get();
    if (ledge && (state == eStateBeOnLedge || state == eStateDroppedOntoLedge ||
                  (state == eStateJumpToLedge && FeetOnLedge(pet, *ledge)))) {
        current = ledge;
        seen = ledge->GetBounds();
        return;
    }
    Ledge* on = current.get();
    if (!on) return;
    if (state == eStateHeld || state == eStateDropped || !FeetOnLedge(pet, *on)) {
        current = nullptr;
        seen = XRect();
    }
}

} // namespace

void PetSprite::KeepInFrontOfBed(VrelSprite* bed, bool on)
{
    constexpr int32_t kInFront = 3;
    XTSmartPtr<VrelSprite>& kept = mPerception.bedInFront;
    if (on) {
        if (GetTarget() != bed) SetTarget(bed, kInFront);
        kept = bed;
        return;
    }
    if (kept.get() == bed) kept = nullptr;
    if (GetTarget() == bed && GetTargetRelation() == kInFront) SetTarget(nullptr, -1);
}

void PetSprite::LetGoOfTheBedOnceOffIt()
{
    VrelSprite* bed = mPerception.bedInFront.get();
    if (!bed) return;
    const GoalToken* top = mGoalManager ? mGoalManager->GetActiveGoalToken() : nullptr;
    if (top && top->status == eGoalRunning && top->plan.kind == ePlanSleepOnSprite && top->plan.target1.get() == bed)
        return;
    KeepInFrontOfBed(bed, false);
}

void PetSprite::RunUpdate()
{
    TrackLedgeUnderFeet(*this, mCurrentLedge, mLedgeRect);
    CharacterSprite::RunUpdate();
    LetGoOfTheBedOnceOffIt();
    RunBirthAndGrowingUp();
    CShlGlobals* g = Shell();
    if (InArea("Nursery")) {
        ++mNurseryFrames;
        if (mNurseryFrames > 20 && g) g->mNurserySettled = true;
    } else {
        mNurseryFrames = 0;
    }
    CheckHappiness();
    ++mFrameCounter;
    mFrameFlags[0] = mFrameFlags[1] = false;
    if (mCooldown > 0) --mCooldown;
    if (mCatnipEnded) {
        mCatnipEnded = false;
        HandleCatnipped(false);
    }
    if (g && !g->mLeftButtonHistory[0]) mLeftHeldFlag = false;
    if (PetSprite* linked = mOneFrameLink.get()) {
        linked->mOneFrameLink = nullptr;
        linked->mOneFrameMarker = -1;
        mOneFrameLink = nullptr;
    }
    HandleEvents();
    if (mCarryBabyCountdown > 0) {
        if (--mCarryBabyCountdown == 0 && CarryBaby() && mGoalManager)
            mGoalManager->AddGoal(GoalToken(eGoalCarryPet, 99, nullptr, FindPet(mDependentID), 1, -1, -1));
        return;
    }
    HandleMiscEnvironment();
    HandleMiscLayering();
    HandleSocialAwareness();
    HandleUserTugging();
    HandlePetting();
    HandleBiorhythms();
    HandleEvents();
    if (mEmotionManager) mEmotionManager->UpdateEmotions();
    if (mGoalManager) mGoalManager->UpdateGoals();
    if (mGlobalStateMachine) mGlobalStateMachine->UpdateState();
    UpdateState();
    TrackLedgeUnderFeet(*this, mCurrentLedge, mLedgeRect);
    // A state that did not step the script this frame (state 0 among them): the pet still plays what it was given.
    if (const CShlGlobals* shell = Shell(); !shell || long(shell->mFrameCount) != mLastStepFrame) PopScript(nullptr);
    HandleCaseZSort();
    if (mSliderWindow) mSliderWindow->UpdateSliders();
    UpdateShiftSprite();
    // A ball-model toy held in the mouth follows the pet once toys can be held.
    mFrameFlags[1] = false;
}

bool PetSprite::CarryBaby() { return FindPet(mDependentID) != nullptr; }

PetSprite* PetSprite::FindPet(int16_t id)
{
    if (id == -1) return nullptr;
    for (VrelSprite* sprite : g_Oberon.GetAllSprites()) {
        auto* pet = dynamic_cast<PetSprite*>(sprite);
        if (pet && pet->GetPetID() == id) return pet;
    }
    return nullptr;
}

void PetSprite::CheckHappiness()
{
    KoviInfo* record = GetKoviInfo();
    if (!record || record->happyCertificate || !GetBiorhythms()) return;
    if (GetPetBiorhythm2(this, eBioNeglect) > 10 || InArea("Adoption Center")) return;
    if (GetPetBiorhythm2(this, eBioAge) < 50 || !record->ownerName || record->ownerName->GetLength() == 0) return;
    record->happyCertificate = 1;
    RequestPetDialog(eShlReqPerfectHappiness, platform::kMsgPerfectHappinessDialog, GetMyAdoptedPetIndex(true));
}

void PetSprite::RequestPetDialog(int kind, int message, int index) const
{
    if (GetKoviApp().mInFrame) {
        ShellRequest request;
        request.kind = kind;
        request.index = index;
        GetKoviApp().QueueOrRun(request);
    } else if (platform::WindowSystem* windows = platform::Windows()) {
        if (const CShlGlobals* g = Shell())
            windows->PostMessage(g->mMainWindow, uint32_t(message), platform::kPrivateMarker, index);
    }
}

void PetSprite::RunBirthAndGrowingUp()
{
    KoviInfo* record = GetKoviInfo();
    if (!record || !record->isFemale || mBirthStage == -1) return;
    if (mBirthStage == 1) {
        try {
            RunBirth();
        } catch (ErrorType error) {
            // A litter whose breed is missing is not born this run; the pet stays pregnant.
            platform::Trace(platform::kTraceWarning, "the litter of \"%s\" was not born (error %d)",
                            GetLoadInfo().name, int(error));
            WarnErr::ErrorMessage(error, kBirthErrorTitle, kBirthErrorText);
            XApex::ClearError();
            mBirthStage = -1;
            return;
        }
        // The young keep their records: the litter count stays as the number of young.
        record->litterGenome.reset();
        record->litterAncestry.reset();
        record->conceptionTime = 0;
        record->litterFlag = 0;
        mBirthStage = -1;
        // The young and the mother no longer pregnant go to disk in one write: a birth is whole or not at all.
        SavePetToDisk();
    } else if (record->GetIsPregnant() && IsOffspringDue()) {
        GoToNursery();
        mBirthStage = 1;
    } else if (record->offspring[0] && mBirthStage != 2) {
        GoToNursery();
        RunGrowingUp();
        mBirthStage = -1;
    }
}

void PetSprite::GoToNursery()
{
    if (InArea("Nursery")) return;
    if (CShlGlobals* g = Shell()) g->mNurserySettled = false;
    g_Oberon.SetNextArea("Nursery");
}

void PetSprite::ClearDialogPets()
{
    CDlgGlobals* dialogs = Get_DlgGlobals();
    if (!dialogs) return;
    for (int32_t& slot : dialogs->mDialogPets) slot = -1;
    dialogs->mDialogPets[0] = GetMyAdoptedPetIndex(true);
}

void PetSprite::SetDialogPet(int slot, int index)
{
    CDlgGlobals* dialogs = Get_DlgGlobals();
    if (dialogs && slot >= 0 && slot < 5) dialogs->mDialogPets[slot] = index;
}

void PetSprite::RunBirth()
{
    ClearDialogPets();
    KoviInfo* record = GetKoviInfo();
    int slot = 1;
    const int litter = std::clamp(int(record->litterCount), 0, int(KoviInfo::kMostYoung));
    for (int i = 0; i < litter; ++i) {
        if (record->offspring[i]) continue;
        PetSprite* young = MakeOffspring(i);
        if (!young) continue;
        if (tlvector<XBrain>* drives = GetBiorhythms()) {
            (*drives)[0].SetVal((*drives)[0].GetVal() - 20);
            (*drives)[2].SetVal((*drives)[2].GetVal() - 50);
        }
        mDependentID = young->GetPetID();
        young->mCarerID = mPetID;
        const CShlGlobals* g = Shell();
        if (i > 0 && g && g->mShlMode != eShlAdoption) young->SetDrawPoint(XPoint(platform::GameDraw() % 700 + 250, 500));
        if (KoviInfo* youngRecord = young->GetKoviInfo()) youngRecord->isDependent = 1;
        young->mBehindPetDoor = false;
        young->mShow = true;
        SetDialogPet(slot++, young->GetMyAdoptedPetIndex(true));
    }
    mBirthStage = 3;
    RequestPetDialog(eShlReqBirth, platform::kMsgBirthDialog, GetMyAdoptedPetIndex(true));
}

namespace {

PetSprite* BuildAdoptedPet(const LoadInfo& entry)
{
    if (theirOffspringBuilder) return theirOffspringBuilder(entry);
    XDownload* built = XDownload::DLLNew(kLoadTypeCat, entry.DName, entry.itemNumber);
    auto* pet = dynamic_cast<PetSprite*>(built);
    if (!pet) delete built;
    return pet;
}

bool EntryTaken(const LoadInfo& entry)
{
    for (VrelSprite* sprite : g_Oberon.GetAllSprites())
        if (sprite && sprite->GetIsKovi() && sprite->GetLoadInfo().guid == entry.guid) return true;
    return false;
}

// The pet out on stage that runs on this record, if any.
PetSprite* PetOnStageWithRecord(const KoviInfo* record)
{
    for (VrelSprite* sprite : g_Oberon.GetAllSprites()) {
        auto* pet = dynamic_cast<PetSprite*>(sprite);
        if (pet && pet->GetKoviInfo() == record) return pet;
    }
    return nullptr;
}

bool Listed(const KoviInfo* record)
{
    for (const XTSmartPtr<KoviInfo>& entry : KoviInfo::s_AdoptedPetKoviInfo)
        if (entry.get() == record) return true;
    return false;
}

} // namespace

int PetSprite::RunGrowingUp()
{
    ClearDialogPets();
    KoviInfo* record = GetKoviInfo();
    int grown = 0, slot = 1;
    std::vector<PetSprite*> grownUp;
    for (std::unique_ptr<KoviInfo>& link : record->offspring) {
        if (!link) continue;
        KoviInfo* youngRecord = link.get();
        // A young already out (born this run, or brought out) is the pet that grows up; none is built beside it.
        PetSprite* young = PetOnStageWithRecord(youngRecord);
        // A young with no entry of its own cannot be written to a file of its own: it stays in its mother's, where
        // it is kept, rather than be let go to nobody.
        if (!young && !Listed(youngRecord)) {
            platform::Trace(platform::kTraceWarning, "the young \"%s\" of \"%s\" has no entry of its own; it stays with "
                            "its mother", youngRecord->ancestry ? youngRecord->ancestry->name : "", GetLoadInfo().name);
            continue;
        }
        const tlvector<LoadInfo>& entries = KoviInfo::s_AdoptedPetLoadInfo;
        for (int i = 0; i < entries.GetCount() && !young; ++i) {
            if (!youngRecord->ancestry || !(entries[i].guid == youngRecord->ancestry->guid) || EntryTaken(entries[i]))
                continue;
            young = BuildAdoptedPet(entries[i]);
            if (!young) continue;
            young->SetKoviInfo(youngRecord);
            young->SetUpBreed(entries[i], false);
            young->CreateHeadShot(kColorHighlight);
            if (young->GetKoviInfo() && young->GetKoviInfo()->ancestry)
                young->GetKoviInfo()->ancestry->female = young->GetKoviInfo()->isFemale != 0;
            mDependentID = young->GetPetID();
            young->mCarerID = mPetID;
        }
        if (!young) {
            platform::Trace(platform::kTraceWarning, "the young \"%s\" of \"%s\" could not come out; it stays with its "
                            "mother", youngRecord->ancestry ? youngRecord->ancestry->name : "", GetLoadInfo().name);
            continue;
        }
        const int age = GetPetBiorhythm2(young, eBioAge);
        if (age < KoviInfo::GetJuvenileAge()) {
            young->SetDrawPoint(XPoint(platform::GameDraw() % 700 + 250, 500));
            continue;
        }
        mDependentID = -1;
        youngRecord->isDependent = 0;
        young->mCarerID = -1;
        SetDialogPet(slot++, young->GetMyAdoptedPetIndex(true));
        grownUp.push_back(young);
        ++grown;
        KoviInfo::UpdatePetsStuff();
        CreateHeadShot(kColorHighlight);
        SetShouldIBeDeleted(true);
    }
    // The young that grew up now leave their mother's file: the list keeps them, and their own files.
    for (std::unique_ptr<KoviInfo>& link : record->offspring)
        if (link && std::any_of(grownUp.begin(), grownUp.end(), [&](PetSprite* y) { return y->GetKoviInfo() == link.get(); }))
            link.release();
    // Those still young fill the first slots (the file writes young only after a first one, as many as the litter
    // count says), so a young that grows up before its litter mates takes none of them out of the file.
    auto& slots = record->offspring;
    const auto kept = std::stable_partition(std::begin(slots), std::end(slots), [](const auto& y) { return y != nullptr; });
    if (grown > 0 && kept != std::begin(slots)) record->litterCount = int32_t(kept - std::begin(slots));
    // The mother and her grown young are written as one step: no run ended part way leaves a young in two files,
    // or in none.
    const CShlGlobals* shl = Get_ShlGlobals();
    if (grown > 0 && !(mPetFlags & kDontSaveInDestructor) && shl && shl->mSavePets) {
        std::vector<int> young;
        for (PetSprite* y : grownUp) young.push_back(y->GetMyAdoptedPetIndex(true));
        if (!AdoptedPetFiles::SaveGrownYoung(GetMyAdoptedPetIndex(true), young))
            platform::Trace(platform::kTraceWarning, "\"%s\" and her grown young were not all written; they are "
                            "tried again at the next save", GetLoadInfo().name);
    }
    if (grown > 0) RequestPetDialog(eShlReqGrowingUp, platform::kMsgGrowingUpDialog, GetMyAdoptedPetIndex(true));
    return grown;
}

bool PetSprite::IsDrawnHidden()
{
    const int state = GetCurrentState();
    return !mShow && (state == eStatePreExitPetDoor || state == eStateConceive);
}

void PetSprite::Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e)
{
    if (IsDrawnHidden()) {
        if (where) NoteDrawn(*where);
        return;
    }
    ScriptSprite::Draw(clip, where, port, e);
}

void PetSprite::SetShouldIBeDeleted(bool yes)
{
    if (yes) {
        // What the pet holds is let go once sprites can be attached to a pet.
        if (mFullyInitialized) ResetPet();
        if (ScreenSaverMode() && !(mPetFlags & kDontSaveInDestructor)) {
            if (Area* crib = g_Oberon.GetArea("Crib")) {
                g_Oberon.MoveVrelToHost(*this, *crib, -1);
                return;
            }
        }
    }
    CharacterSprite::SetShouldIBeDeleted(yes);
}

void PetSprite::DebugDump()
{
    platform::Trace(platform::kTraceNote, "Petsprite DebugDump() Begin");
    try {
        if (mGoalManager) {
            for (int slot = 0; slot < GoalManager::kSlots; ++slot) {
                const GoalToken& goal = mGoalManager->GetGoal(slot);
                if (goal.kind < 0) continue;
                if (goal.kind >= SBehaviorRegistry::GetGoalCount()) {
                    platform::Trace(platform::kTraceNote, "debug dump value out of range");
                    continue;
                }
                const char* interest = goal.target1 ? goal.target1->GetLoadInfo().name : "none";
                const char* with = goal.target2 ? goal.target2->GetLoadInfo().name : "none";
                platform::Trace(platform::kTraceNote,
                                "Goal: %d Priority: (%d) GoalNameString: %s Interest: %s with Interactor: %s", slot,
                                int(goal.priority), GetGoalStringName(goal.kind).c_str(), interest, with);
                platform::Trace(platform::kTraceNote, "%s: %d  Plan: %s step %d", GetLoadInfo().name, slot,
                                GetPlanStringName(goal.plan.kind).c_str(), int(goal.plan.stepIndex));
            }
        }
    } catch (...) {
        platform::Trace(platform::kTraceNote, "DEBUG DUMP FAILED BECAUSE OF ERROR");
    }
    platform::Trace(platform::kTraceNote, "Petsprite DebugDump End");
}

void PetSprite::CreateHeadShot(ColorTypes color)
{
    KoviInfo* record = GetKoviInfo();
    XGlomz* model = GetModel();
    if (!record || !model || !mModelReady) return;
    constexpr int kWidth = 108, kHeight = 80;
    XDrawPort picture;
    const XRect bounds(0, 0, kWidth, kHeight);
    picture.XInitPort(&bounds, 24, true, true, false);
    picture.XFillRect(bounds, 253);
    PetSprite* dependant = FindPet(mDependentID);
    const int count = dependant && dependant->GetModel() && dependant->mModelReady ? 2 : 1;
    PetSprite* posed[2] = {this, dependant};
    for (int i = 0; i < count; ++i) {
        PetSprite* pet = posed[i];
        BallState state = pet->GetShownBallState();
        if (!state.commonScale) state.commonScale = 256;
        if (!state.sizeScale) state.sizeScale = 256;
        pet->GetModel()->GetCartesianCoordinates(state);
        const XRect frame = state.frameRect;
        const int slotWidth = kWidth / count;
        if (frame.Width() <= 0 || frame.Height() <= 0) continue;
        // The smaller ratio keeps the proportions.
        const int scale = std::min(slotWidth * 256 / frame.Width(), kHeight * 256 / frame.Height());
        state.commonScale = state.commonScale * scale / 256;
        pet->GetModel()->GetCartesianCoordinates(state);
        const XRect fitted = state.frameRect;
        const int left = i * slotWidth + (slotWidth - fitted.Width()) / 2, top = (kHeight - fitted.Height()) / 2;
        pet->GetModel()->DisplayGlomzFrame(picture, XRect(left, top, left + fitted.Width(), top + fitted.Height()),
                                           state);
    }
    auto shot = std::make_unique<XDib>();
    shot->Init(DibFromBitmap(&picture, 8), color);
    delete record->thumbnail;
    record->thumbnail = shot.release();
}

XDib* PetSprite::GetAdptIcon() const
{
    const KoviInfo* record = GetKoviInfo();
    return record ? record->thumbnail : nullptr;
}

// Ages are read only from a record that has its drives.
bool PetSprite::GetIsNewborn() const { return GetBiorhythms() && GetKoviInfo()->GetIsNewborn(); }
bool PetSprite::GetIsInfant() const { return GetBiorhythms() && GetKoviInfo()->GetIsInfant(); }
bool PetSprite::GetIsJuvenile() const { return GetBiorhythms() && GetKoviInfo()->GetIsJuvenile(); }
bool PetSprite::GetIsAdult() const { return GetBiorhythms() && GetKoviInfo()->GetIsAdult(); }
bool PetSprite::GetIsAtBreedableAge() const { return GetBiorhythms() && GetKoviInfo()->GetIsAtBreedableAge(); }

namespace {

// With the behaviour trace on, a line on the script channel whenever a pet plays another action, for the content
// tool's count of the frames that play stand-ins (kovi5-content sheet --trace).
void TraceActionChange(const PetSprite& sprite, bool cat)
{
    static std::map<long, int32_t> playing;
    const long pet = long(sprite.GetSessionID());
    const int32_t action = sprite.GetCurrentAction();
    const auto it = playing.find(pet);
    if (it != playing.end() && it->second == action) return;
    playing[pet] = action;
    platform::Trace(platform::kTraceScript, "%ld %ld action %d # %s", BehaviorTrace::Frame(), pet, int(action),
                    cat ? "cat" : "dog");
}

} // namespace

bool PetSprite::PopScript(int* result)
{
    const CShlGlobals* g = Shell();
    const long frame = g ? long(g->mFrameCount) : -2;
    if (frame == mLastPopFrame) return true;
    const int popped = ScriptSprite::PopScript();
    if (BehaviorTrace::IsOn() && (platform::GetTraceMask() & platform::kTraceScript)) TraceActionChange(*this, IsCat());
    mLastStepFrame = frame;
    if (result) *result = popped;
    if (!(popped & 1)) mLastPopFrame = frame;
    return false;
}

void PetSprite::NewState(int state)
{
    mStateMachine.BaseNewState(state);
    // A bout's end found while its state was left is reported once the switch is over.
    if (mBouts.reportAfterSwitch) {
        mBouts.reportAfterSwitch = false;
        if (GoalManager* goals = GetGoalManager()) goals->SetPlanStepStatus(ePlanStepSucceeded);
    }
    if (state == eStateHeld || state == eStateDropped || state == eStateDroppedInBasket || state == eStateSnagHanging)
        return;
    // An alignment aimed at the old state's target settles where it is instead.
    for (int f : {int(kFudgerRotation), int(kFudgerHeadRotation)}) {
        Fudger& fudger = GetFudger(f);
        if (fudger.GetState() != kFudgeAlign) continue;
        SetTargetSprite(nullptr);
        fudger.SetupAlign(fudger.GetValue());
        fudger.AlignOverStepsGo(5);
    }
}

void PetSprite::Dispatch(bool entering, bool leaving)
{
    SBehaviorRegistry::DispatchState(*this, entering, leaving, MapState(PetState(mStateMachine.GetCurState())));
}

void PetSprite::DispatchGoals(int goal, GoalToken& token)
{
    SBehaviorRegistry::DispatchGoal(*this, token, MapGoal(PetGoalName(goal)));
}

void PetSprite::DispatchPlans(PlanToken& token)
{
    SBehaviorRegistry::DispatchPlan(*this, token, MapPlan(PetPlanName(token.kind)));
}

void PetSprite::SetGoalManager(GoalManager* manager) { mGoalManager.reset(manager); }

Goal* PetSprite::GetActiveGoal() const
{
    return mGoalManager ? SBehaviorRegistry::GetGoal(mGoalManager->GetActiveGoalToken()->kind) : nullptr;
}

Personality* PetSprite::GetPersonality() const
{
    if (!mPersonality) mPersonality = std::make_unique<Personality>(const_cast<PetSprite*>(this));
    return mPersonality.get();
}

bool PetSprite::GetIsDependent() const { return GetKoviInfo() && GetKoviInfo()->GetIsDependent(); }

bool PetSprite::GetIsBehindPetDoor() const { return mBehindPetDoor; }

// The program's own breeds leave breeding to the body mixer.
void PetSprite::DoDownloadPreBreeding(LnzInfo&, XPhenotype&, PetSprite const&) const {}

bool PetSprite::DoDownloadBreeding(LnzInfo&, XPhenotype&, PetSprite const&) const { return false; }

