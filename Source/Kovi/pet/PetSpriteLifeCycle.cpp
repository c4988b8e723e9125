// How a pet's record comes and goes: found among the adopted pets or filled new, its bodies grown with age, written
// back and saved to its file; and the resets of the pet (full, fail-safe, a new scene, the script stack).
#include "Engine/core/XMath.h"
#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/XBrain.h"
#include "Kovi/heredity/AssociationMatrix.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/VeterinaryHistory.h"
#include "Kovi/pet/EmotionManager.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/DirSpyTask.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"
#include "Model/balls/XGlomz.h"
#include "Model/clothes/Clothing.h"
#include "Platform/Clock.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <optional>

namespace {

bool SavingOn()
{
    const CShlGlobals* g = Get_ShlGlobals();
    return g && g->mSavePets;
}

// Pauses the adopted-pets folder watcher while the pet's own file is written, whatever the write does.
class WatcherPause {
public:
    WatcherPause() { DirSpyTask::Lock(DirSpyTask::eAdoptedPets); }
    ~WatcherPause() { DirSpyTask::Release(DirSpyTask::eAdoptedPets, true); }
    WatcherPause(const WatcherPause&) = delete;
    WatcherPause& operator=(const WatcherPause&) = delete;
};

constexpr int kFirstAdoptedItem = 3000;
constexpr int kLastAdoptedItem = 3999;

} // namespace

PetSprite::Growth PetSprite::GrowthForAge(int age)
{
    const int juvenile = KoviInfo::GetJuvenileAge();
    if (age >= juvenile) return {(age - juvenile) * 100 / (100 - juvenile), 0};
    return {0, 2 * (juvenile - age)};
}

void PetSprite::InitNewPetSprite(int sexChance)
{
    KoviInfo* record = GetKoviInfo();
    if (!record) return;
    const int32_t firstValues[KoviInfoPOD::kHeaderWords] = {rand2(1, 3), 10, 10, 1, 10, rand2(30, 50), 101, 101,
                                                            rand2(80, 100)};
    for (int i = 0; i < KoviInfoPOD::kHeaderWords; ++i) record->header[i] = firstValues[i];
    InitTrickMemory();
    const int32_t now = int32_t(platform::LocalTime().seconds);
    const int32_t times[KoviInfoPOD::kTimeWords] = {now, now, 0, now, 0, 0, 0, record->times[7]};
    for (int i = 0; i < KoviInfoPOD::kTimeWords; ++i) record->times[i] = times[i];
    record->headerFlag = 0;
    record->vetHistory = std::make_unique<VeterinaryHistory>();
    record->associations = std::make_unique<AssociationMatrix>();
    record->isFemale = percentChance(sexChance) ? 1 : 0;
    record->isNeutered = 0;
    // Six digits that the courtship code reads one by one: the wide draw reaches all of them.
    record->matchmakerId = int32_t(rand2Wide(100000, 999999));
}

int PetSprite::GetMyAdoptedPetIndex(bool) const
{
    const tlvector<LoadInfo>& records = KoviInfo::s_AdoptedPetLoadInfo;
    for (int i = 0; i < records.GetCount(); ++i)
        if (records[i].guid == GetLoadInfo().guid) return i;
    return -1;
}

// The adopted entry is the one of the pet's GUID, which the index the breed passes names as well.
void PetSprite::LoadKoviInfo(int)
{
    const tlvector<XTSmartPtr<KoviInfo>>& records = KoviInfo::s_AdoptedPetKoviInfo;
    const int index = GetMyAdoptedPetIndex(true);
    if (index >= 0 && index < records.GetCount() && records[index]) {
        SetKoviInfo(records[index].get());
        // A record read from its file keeps its descriptions as text only: the pet's bodies go into it.
        if (!GetKoviInfo()->lnzInfo.mAdult.IsValid() && !mLnzName.empty()) LoadZavevFileStuff(mLnzName.c_str());
        CheckTrickMemory();
    } else {
        if (!mKoviInfo) {
            mOwnRecord = std::make_unique<KoviInfo>();
            SetKoviInfo(mOwnRecord.get());
        }
        InitNewPetSprite(50);
    }
    if (mModelReady) GetModel()->LoadChangedColors(GetKoviInfo()->savedColors);
}

void PetSprite::LoadZavevFileStuff(const char* lnzName)
{
    KoviInfo* record = GetKoviInfo();
    if (!record || !lnzName || !*lnzName || !GetModel()) return;
    if (mLnzName != lnzName) mLnzName = lnzName;
    record->lnzInfo.Load(GetLoadInfo().name, GetLibraryList(), lnzName, GetModel(), record->lnzInfo.mSeed);
    // Records older than the clothing block name no clothes.
    const int index = GetMyAdoptedPetIndex(true);
    bool clothed = true;
    if (index >= 0 && KoviInfo::s_AdoptedPetLoadInfo[index].stamp > kLoadInfoStampOldest)
        clothed = record->lnzInfo.LoadClothes();
    UpdateZavevFileStuff();
    if (!clothed) CreateHeadShot(kColorHighlight);
}

void PetSprite::UpdateZavevFileStuff()
{
    KoviInfo* record = GetKoviInfo();
    XGlomz* model = GetModel();
    if (!record || !model || !record->lnzInfo.mAdult.IsValid()) return;
    LnzInfo& bodies = record->lnzInfo;
    const Growth g = GrowthForAge(GetPetBiorhythm2(this, eBioAge));
    // What the pet wears is its own, not its breed's: it stays on through the new blend.
    std::optional<Clothing> worn;
    if (Clothing* clothing = bodies.mWorking.GetClothing()) {
        clothing->TakeOffAll();
        worn.emplace(*clothing);
    }
    if (bodies.mYoung.IsValid()) bodies.mWorking.Average(bodies.mAdult, bodies.mYoung, 100 - g.growth);
    else bodies.mWorking.Copy(bodies.mAdult, true);
    if (worn) bodies.mWorking.ReplaceClothing(*worn);
    if (!mModelReady) {
        model->InitGlomz(mModelFolder, &bodies.mWorking, mModelBase);
        mModelReady = true;
        if (Clothing* clothing = bodies.mWorking.GetClothing()) clothing->PutOnAll(*model, false);
    } else {
        model->ReloadZavevFile(&bodies.mWorking);
    }
    model->LoadChangedColors(record->savedColors);
    // A pet younger than juvenile stands on shorter legs.
    GetFudger(kFudgerFrontLegExtend).SetFudgerNow(-g.shrink);
    GetFudger(kFudgerHindLegExtend).SetFudgerNow(-g.shrink);
    BallState& next = GetNextBallState();
    next.commonScale = bodies.mWorking.mDefaultScales[0] * 256 / 100;
    next.sizeScale = bodies.mWorking.mDefaultScales[1] * 256 / 100;
    model->GetCartesianCoordinates(next);
    const XRect frame = next.frameRect;
    const XRect at = GetDrawRect();
    SetDrawRect(XRect(at.left, at.top, at.left + frame.Width(), at.top + frame.Height()));
}

// Only adopted pets' records are kept; the time it was saved tells the next load how long it was away.
void PetSprite::SaveKoviInfo(bool force)
{
    KoviInfo* record = GetKoviInfo();
    if ((mPetFlags & kDontSaveInDestructor) || !record || (!force && !SavingOn())) return;
    const int item = GetLoadInfo().id;
    if (item < kFirstAdoptedItem || item > kLastAdoptedItem) return;
    record->times[KoviInfoPOD::kLastSaved] = int32_t(platform::LocalTime().seconds);
    if (tlvector<XBrain>* drives = GetBiorhythms())
        for (int i = 0; i < eBioCount; ++i) (*drives)[i].SetVal((*drives)[i].GetVal());
    if (mModelReady) GetModel()->SaveChangedColors(record->savedColors);
    const int index = GetMyAdoptedPetIndex(true);
    // An entry that names another record keeps it: each record is owned once, and a pet never takes another's.
    if (index >= 0 && index < KoviInfo::s_AdoptedPetKoviInfo.GetCount() && !KoviInfo::s_AdoptedPetKoviInfo[index])
        KoviInfo::s_AdoptedPetKoviInfo[index] = XTSmartPtr<KoviInfo>(record);
}

// Written through the pet file's atomic writer, which keeps the previous file as its backup; a failed write is
// reported here and tried again at the next save.
bool PetSprite::SavePetToDisk() const
{
    KoviInfo* record = GetKoviInfo();
    const int index = GetMyAdoptedPetIndex(true);
    if ((mPetFlags & kDontSaveInDestructor) || !SavingOn() || !record || index < 0) return false;
    // A record the list no longer holds (its file was read anew) is not written over that file.
    if (const KoviInfo* listed = KoviInfo::s_AdoptedPetKoviInfo[index].get(); listed && listed != record) return false;
    bool saved = false;
    {
        WatcherPause pause;
        saved = KoviInfo::SaveAnAdoptedPet(KoviInfo::s_AdoptedPetLoadInfo[index], *record, true);
    }
    if (!saved)
        platform::Trace(platform::kTraceWarning, "the pet \"%s\" could not be written; it is tried again at the next save",
                        GetLoadInfo().name);
    return saved;
}

void PetSprite::ResetStack(ResetType type, int n)
{
    GetFudger(kFudgerHeadRotation).Reset();
    ScriptSprite::ResetStack(type, n);
}

void PetSprite::ResetPet()
{
    ResetStack(eResetHard, 5);
    SupressNextAutoTransition();
    for (int layer = 0; layer < 3; ++layer) ResetLayeredAction(layer);
    if (GoalManager* goals = GetGoalManager()) goals->DeleteAllGoalsBeyondIndex(-1, true);
    mPerception.socialPartner1 = nullptr;
    StopAnySocialDiversion();
    DetachSprites(-1, 666);
    if (EmotionManager* emotions = GetEmotionManager()) emotions->InitEmotions(this);
    LookForward();
    if (GetInHost() != g_Oberon.GetCurrentArea() && g_Oberon.GetCurrentArea()) g_Oberon.MoveVrelToHere(*this, -1);
}

void PetSprite::FailSafe()
{
    ResetPet();
    if (GoalManager* goals = GetGoalManager()) goals->SetGoalProcessing(false);
    const int state = GetCurrentState();
    if (state == eStatePreExitPetDoor || state == eStateWaitBehindPetDoor) {
        EnterBackyard();
        return;
    }
    GetNextBallState() = GetShownBallState();
    DetachSprites(-1, 666);
    mStateMachine.ClearTransitioningFlags();
    NewState(eStateFailSafeState);
}

void PetSprite::SwitchToNewEnvironment()
{
    if (GetShouldIBeDeleted()) {
        EnterBackyard();
        return;
    }
    ResetPet();
    mHoardPoint = GetHaulToPoint();
    const CShlGlobals* g = Get_ShlGlobals();
    const XRect play = g ? g->mShlRect : XRect(0, 0, 640, 480);
    const Area* area = g_Oberon.GetCurrentArea();
    const int horizon = area ? area->GetHorizonAt(XPoint(play.left, play.top)) : play.top;
    // Off the stage to the left, ready to walk in.
    SetDrawPoint(XPoint(play.left - 500, rand2(std::min(horizon, play.bottom), play.bottom)));
    mEntryCountdown = 20;
}
