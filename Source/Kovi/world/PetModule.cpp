#include "Kovi/world/PetModule.h"

#include "Engine/core/XMath.h"
#include "Engine/core/XTimestamp.h"
#include "Engine/files/XLibraryList.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/files/xdownload.h"
#include "Engine/stage/XCursor.h"
#include "Engine/stage/XStage.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/MouseSprite.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/toys/Sprite_Adpt.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/Host.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/WeatherController.h"
#include "Kovi/games/MiniGameController.h"
#include "Model/balls/XGlomz.h"
#include "Model/balls/XGlomzData.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <strings.h>

namespace {

constexpr int kMiceCount = 5;
constexpr int kFirstMouseID = 1000;
constexpr int kSecondsPerDay = 86400;
// The record's time stamped when the pet is played with (second group, word 5), and the header word that the
// neglect of a pet must reach before it counts as neglected (header word 5).
constexpr int kPlayStampWord = 5;
constexpr int kNeglectFloorWord = 5;
// A pet comes out now and then unless this many frames have passed without a pet from the adoption centre.
constexpr uint32_t kLongWaitFrames = 2401;
// With a pet out, no second one comes before this frame.
constexpr uint32_t kSecondPetFrame = 1201;
// A first run brings a pet out at this frame.
constexpr uint32_t kFirstRunFrame = 20;
// "Pets in Playpen" pets come out at these frames.
constexpr uint32_t kPlaypenFrames[] = {1, 80};
// Load-record flags that keep an adopted pet in: the marks of a pet imported but not yet confirmed.
constexpr uint32_t kImportMarks = 0x400 | 0x800;
// Load-record flag of a pet built for the screen saver (or for the adoption centre): it is not the user's.
constexpr uint32_t kNotOwnedFlag = 0x200;


bool SameName(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

bool FirstRunFrame(const CShlGlobals& g) { return g.mFirstTimeRun && g.mFrameCount == kFirstRunFrame; }

KoviInfo* AdoptedRecord(int index)
{
    if (index < 0 || index >= KoviInfo::s_AdoptedPetKoviInfo.GetCount()) return nullptr;
    return KoviInfo::s_AdoptedPetKoviInfo[index].get();
}

bool PregnantOrCarrying(const KoviInfo& record) { return record.GetIsPregnant() || record.offspring[0]; }

// A breed of the catalogue by load type and base name (letter case ignored, as file names are).
class BreedMatch : public DownloadInfo::_Match {
public:
    BreedMatch(ELoadType type, const char* baseName) : mType(type), mBaseName(baseName) {}
    bool IsEqual(LoadInfo const& info) const override
    {
        return info.loadType == mType && SameName(info.BName, mBaseName);
    }

private:
    ELoadType mType;
    const char* mBaseName;
};

} // namespace

int GetHostListInCurrentArea(tlvector<VrelSprite*>& out, const Match& match, int flags)
{
    Area* area = g_Oberon.GetCurrentArea();
    return area ? area->GetHostList(out, match, flags) : 0;
}

PetModule::PetModule()
{
    g_MouseSprite.SetSize(kMiceCount);
    for (XTSmartPtr<MouseSprite>& mouse : g_MouseSprite) mouse = nullptr;
}

PetModule::~PetModule()
{
    g_Oberon.KillOberon();
    g_MouseSprite.Free();
    SBehaviorRegistry::Finalize();
    KoviInfo::DeallocateKoviInfoArray();
}

void PetModule::InitPetModule()
{
    SBehaviorRegistry::Initialize();
    g_Oberon.InitOberon();
    if (g_MouseSprite.GetCount() != kMiceCount) g_MouseSprite.SetSize(kMiceCount);
    for (int i = 0; i < kMiceCount; ++i) {
        auto* mouse = new MouseSprite;
        g_MouseSprite[i] = mouse;
        mouse->InitMouseSprite(int16_t(kFirstMouseID + 10 * i));
    }
    for (XTSmartPtr<MouseSprite>& mouse : g_MouseSprite)
        if (mouse && mouse->GetGlobalStateMachine()) mouse->GetGlobalStateMachine()->NewState(eMouseGSInHole);
    CShlGlobals* g = Get_ShlGlobals();
    if (g && g->mFirstTimeRun && g->mFrameCount == 0) g->mInterval = int(kFirstRunFrame);
    // What the hosts keep matches the world just built.
    tlvector<VrelSprite*> all;
    Match(eMatchAll).ScreenList(g_Oberon.GetAllSprites(), all, false);
    for (VrelSprite* sprite : all) sprite->SaveToyz(true);
}

// When nothing moves a frame costs next to nothing: the stage redraws and presents only what changed.
void PetModule::DoDrawFrame()
{
    if (g_Stage && g_Stage->GetFillColour() != kEmptyStageColour) {
        g_Stage->SetFillColour(kEmptyStageColour);
        g_Stage->SetFullRedraw();
    }
    try {
        CShlGlobals* g = Get_ShlGlobals();
        if (CursorSprite* cursor = Get_g_CursorSprite(); cursor && g && cursor->GetDrawPoint() != g->mCursorHistory[0])
            cursor->SetDrawPoint(g->mCursorHistory[0]);
        if (g_Oberon.RunTransitions()) return;
        if (g) ++g->mFrameCount;
        CheckForPetToComeOut();
        if (XCursor::theirCursor) XCursor::theirCursor->Update();
        g_Oberon.Run();
        if (g && g->mCursorJumpCutRequest) {
            g->mCursorJumpCutRequest = false;
            if (XCursor::theirCursor) XCursor::theirCursor->JumpCutToCursor(0, false);
        }
    } catch (ErrorType error) {
        if (error == kErrFileNotFound2) {
            AbsorbMissingBallData();
            return;
        }
        if (XLibraryList::s_DLLsToFree.GetCount() > 0) XLibraryList::s_FreeDLLs();
        platform::Trace(platform::kTraceError, "%s(%d) : Kovi Exception %d thrown", "Xmain", 1024, int(error));
        throw;
    }
    Host::RetryFailedSaves();
}

bool PetModule::IsStill() const
{
    const CShlGlobals* g = Get_ShlGlobals();
    const Area* area = g_Oberon.GetCurrentArea();
    // The next area stays set once entered; a change waits while it differs from the current one.
    if (!g || !area || !g_Stage || (g_Oberon.GetNextArea() && g_Oberon.GetNextArea() != area)) return false;
    if (g_Stage->GetLastBlits() != 0 || VrelSprite::s_UserGrab) return false;
    // Pets and candidates come out at the countdown's frames, which a resting window wakes for; the screen
    // saver's come and go of their own accord.
    if (g->mScreenSaverRunning) return false;
    // Mice waiting in their hole leave the scene still; one that comes out wakes it (below).
    if (area->GetHasCockroaches()) return false;
    if (const WeatherController* weather = area->GetWeather(); weather && weather->GetActive()) return false;
    if (const MiniGameController* game = area->GetMiniGame(); game && game->GetIsRunning()) return false;
    tlvector<VrelSprite*> pets;
    if (GetHostListInCurrentArea(pets, KoviMatch(eMatchAll), kHostAll) > 0) return false;
    for (const XTSmartPtr<MouseSprite>& mouse : g_MouseSprite)
        if (mouse && mouse->GetGlobalStateMachine() &&
            mouse->GetGlobalStateMachine()->GetState() != eMouseGSInHole)
            return false;
    return true;
}

int PetModule::FramesToComeOut() const
{
    const CShlGlobals* g = Get_ShlGlobals();
    if (!g) return 1;
    int frames = std::max(1, g->mInterval);
    // The playpen's pets and the first run's pet come out at set frames, whatever the countdown.
    const auto until = [&](uint32_t at) {
        if (g->mFrameCount < at) frames = std::min(frames, int(at - g->mFrameCount));
    };
    if (g->mPetsInPlaypen[0] != 0)
        for (uint32_t at : kPlaypenFrames) until(at);
    if (g->mFirstTimeRun) until(kFirstRunFrame);
    return frames;
}

void PetModule::AbsorbMissingBallData()
{
    const std::string stars(65, '*');
    for (int indent : {0, 2, 4}) platform::Trace(platform::kTraceError, "%*s%s", indent, "", stars.c_str());
    platform::Trace(platform::kTraceError, "      BDT File %s not found!", XApex::theirErrorParamString1);
    for (int indent : {4, 2, 0}) platform::Trace(platform::kTraceError, "%*s%s", indent, "", stars.c_str());
    tlvector<VrelSprite*> pets;
    GetHostListInCurrentArea(pets, KoviMatch(eMatchAll), kHostAll);
    const XGlomzDataBase* missing = XGlomzData::s_GlomzGeneratingLast_bdtFileNotFound_Error;
    for (VrelSprite* sprite : pets) {
        auto* pet = dynamic_cast<PetSprite*>(sprite);
        if (!pet || !missing || static_cast<const XGlomzDataBase*>(pet->GetGlomz()) != missing) continue;
        pet->FailSafe();
        break;
    }
    XGlomzData::s_GlomzGeneratingLast_bdtFileNotFound_Error = nullptr;
    XApex::ClearError();
}

void PetModule::GetPetToComeOutOnStartup(int& playpen) const
{
    playpen = -1;
    const CShlGlobals* g = Get_ShlGlobals();
    if (!g || g->mPetsInPlaypen[0] == 0 || g->mShlMode == eShlAdoption) return;
    bool startFrame = false;
    for (uint32_t frame : kPlaypenFrames) startFrame = startFrame || g->mFrameCount == frame;
    if (startFrame) playpen = g->mPetsInPlaypen[1] != 0 ? 1 : 0;
}

void PetModule::GetNonDependentPetsArray(tlvector<PetSprite*>& pets, bool& alreadyOut, int& playpen) const
{
    pets.Clear();
    alreadyOut = false;
    tlvector<VrelSprite*> found;
    GetHostListInCurrentArea(found, KoviMatch(eMatchAll), kHostAll);
    for (VrelSprite* sprite : found)
        if (auto* pet = dynamic_cast<PetSprite*>(sprite); pet && !pet->GetIsDependent()) pets.Append(pet);
    CShlGlobals* g = Get_ShlGlobals();
    if (playpen < 0 || !g) return;
    for (PetSprite* pet : pets) {
        if (pet->GetSessionID() != g->mPetsInPlaypen[playpen]) continue;
        g->mPetsInPlaypen[playpen] = 0;
        playpen = -1;
        alreadyOut = true;
        return;
    }
}

bool PetModule::GetIsFreeToTakeOutPet(tlvector<PetSprite*>& pets) const
{
    const CShlGlobals* g = Get_ShlGlobals();
    if (!g) return false;
    const bool saver = g->mScreenSaverRunning;
    const int out = pets.GetCount();
    bool free = false;
    // A game is played with its one pet: while one runs here, no other comes out on its own.
    if (saver) {
        free = out < 2 && KoviInfo::s_AdoptedPetLoadInfo.GetCount() > 0;
    } else if (out < 2 && !g->mPopupMenuUp && g->mModalBoxCount == 0 && !MiniGameController::RunningHere()) {
        if (g->mShlMode == eShlAdoption) {
            Sprite_Adpt* chooser = Get_g_Adpt();
            free = chooser && chooser->PickLoadKovi();
        } else {
            Sprite_Case* carryingCase = Get_g_Case();
            free = carryingCase && carryingCase->PickLoadKovi();
        }
    }
    // A pet still walking in through its door keeps the others in, except in the screen saver.
    if (out >= 1 && pets[0]->GetIsBehindPetDoor()) free = free && saver;
    return free;
}

void PetModule::GetPetsNotOut(tlvector<int>& candidates, int& chosen, int& playpen, tlvector<PetSprite*>& pets) const
{
    candidates.Clear();
    CShlGlobals* g = Get_ShlGlobals();
    if (!g) return;
    const bool saver = g->mScreenSaverRunning;
    const tlvector<LoadInfo>& infos = KoviInfo::s_AdoptedPetLoadInfo;
    for (int i = 0; i < infos.GetCount(); ++i) {
        const int16_t id = infos[i].id;
        if (playpen >= 0 && id == g->mPetsInPlaypen[playpen]) chosen = i;
        bool out = false;
        for (PetSprite* pet : pets) out = out || pet->GetSessionID() == id;
        KoviInfo* record = AdoptedRecord(i);
        if (out || !record || record->GetIsRunaway() || record->GetIsDependent()) continue;
        if (saver && PregnantOrCarrying(*record)) continue;
        candidates.Append(i);
    }
    // The entry is used up whether or not its pet comes out.
    if (playpen >= 0) g->mPetsInPlaypen[playpen] = 0;
}

void PetModule::GetMostNeglectedPet(tlvector<int>& candidates, int& mostNeglected, int& neglect) const
{
    mostNeglected = -1;
    neglect = -1;
    const int64_t now = int64_t(XTimestamp::Now().GetTime());
    for (int index : candidates) {
        KoviInfo* record = AdoptedRecord(index);
        if (!record) continue;
        const int64_t days = (now - record->times[kPlayStampWord]) / kSecondsPerDay;
        if (days <= 0) continue;
        const int value = record->biorhythms[KoviInfoPOD::kNeglect].GetVal();
        if ((value > neglect || platform::GameChance(50)) && value >= record->header[kNeglectFloorWord]) {
            mostNeglected = index;
            neglect = value;
        }
    }
}

void PetModule::GetRandomPetToComeOut(tlvector<int>& candidates, int& chosen, tlvector<PetSprite*>& pets) const
{
    const CShlGlobals* g = Get_ShlGlobals();
    if (!g) return;
    const int out = pets.GetCount();
    const int count = candidates.GetCount();
    if (g->mScreenSaverRunning) {
        if (count > 0 && (out == 0 || platform::GameChance(50))) chosen = candidates[platform::GameDraw() % count];
        return;
    }
    if (g->mShlMode == eShlAdoption) {
        // The last two breeds of the catalogue are never offered.
        const int breeds = DownloadInfo::s_DownloadedKovi.GetCount() - 2;
        if (platform::GameChance(out > 0 ? 5 : 50) && breeds > 0) chosen = rand2(0, breeds - 1);
        return;
    }
    if (count == 0) return;
    bool go = platform::GameChance(out > 0 ? 5 : 20) ||
              (out == 0 && g->mFrameCount >= g->mLastPetOutFrame + kLongWaitFrames) || FirstRunFrame(*g);
    if (out > 0 && g->mFrameCount < kSecondPetFrame) go = false;
    if (go) chosen = candidates[platform::GameDraw() % count];
}

void PetModule::CheckForPetToComeOut()
{
    CShlGlobals* g = Get_ShlGlobals();
    if (!g) return;
    int playpen = -1;
    GetPetToComeOutOnStartup(playpen);

    // A playpen pet, and the first run's pet, do not wait for the countdown.
    --g->mInterval;
    if (g->mInterval > 0 && playpen < 0 && !FirstRunFrame(*g)) return;

    if (g->mScreenSaverRunning || MayComeOutHere()) ChooseAndBringOut(playpen);
    const bool quick = g->mShlMode == eShlAdoption || g->mScreenSaverRunning;
    g->mInterval = 20 * (quick ? platform::GameDraw() % 8 + 2 : platform::GameDraw() % 30 + 30);
}

bool PetModule::CaseLetsPetsOutHere() const
{
    const Sprite_Case* carryingCase = Get_g_Case();
    const Area* area = g_Oberon.GetCurrentArea();
    if (!carryingCase || !area) return false;
    return carryingCase->GetCaseSize() != 2 || SameName(area->GetName(), "Adoption Center");
}

bool PetModule::MayComeOutHere() const
{
    if (!CaseLetsPetsOutHere()) return false;
    Area* area = g_Oberon.GetCurrentArea();
    tlvector<VrelSprite*> doors;
    const int count = GetHostListInCurrentArea(doors, DoorMatch(eMatchAll), kHostAll);
    if (count == 0 || !doors[platform::GameDraw() % count]) return false;
    return !SameName(area->GetName(), "Nursery");
}

void PetModule::ChooseAndBringOut(int playpen)
{
    CShlGlobals* g = Get_ShlGlobals();
    tlvector<PetSprite*> pets;
    bool alreadyOut = false;
    GetNonDependentPetsArray(pets, alreadyOut, playpen);
    if (alreadyOut || !GetIsFreeToTakeOutPet(pets)) return;

    int chosen = -1;
    tlvector<int> candidates;
    if (g->mShlMode != eShlAdoption) {
        GetPetsNotOut(candidates, chosen, playpen, pets);
        if (!g->mScreenSaverRunning && candidates.GetCount() > 0) {
            int mostNeglected = -1, neglect = -1;
            GetMostNeglectedPet(candidates, mostNeglected, neglect);
            if (mostNeglected >= 0 && chosen < 0) {
                if (platform::GameChance(30))
                    AdoptedRecord(mostNeglected)->times[kPlayStampWord] = int32_t(XTimestamp::Now().GetTime());
                chosen = mostNeglected;
            }
        }
    }
    if (chosen < 0) GetRandomPetToComeOut(candidates, chosen, pets);
    if (chosen >= 0) BringOut(chosen, playpen);
}

namespace {

// A pet whose breed is not installed stays in its file; the user hears once a run which breed it needs.
void SayBreedMissingOnce(const LoadInfo& info)
{
    static std::set<std::string> told;
    if (DownloadInfo::FindLoadInfo(info.loadType, BreedMatch(info.loadType, info.BName))) return;
    const std::string name(info.name, strnlen(info.name, sizeof info.name));
    if (!told.insert(name).second) return;
    const std::string breed(info.BName, strnlen(info.BName, sizeof info.BName));
    const std::string module(info.DName, strnlen(info.DName, sizeof info.DName));
    WarnErr::BreedModuleMissing(info.flags, module.c_str(), name.c_str(), breed.c_str());
}

} // namespace

void PetModule::BringOut(int chosen, int playpen)
{
    CShlGlobals* g = Get_ShlGlobals();
    if (g->mShlMode == eShlAdoption) {
        if (Sprite_Adpt* chooser = Get_g_Adpt()) chooser->LoadKovi(kFirstBreedCommand + chosen, playpen >= 0, false);
        return;
    }
    KoviInfo* record = AdoptedRecord(chosen);
    if (!record) return;
    const LoadInfo& info = KoviInfo::s_AdoptedPetLoadInfo[chosen];
    for (VrelSprite* sprite : g_Oberon.GetAllSprites()) {
        auto* pet = dynamic_cast<PetSprite*>(sprite);
        if (pet && pet->GetShouldIBeDeleted() && pet->GetMyAdoptedPetIndex(true) == chosen) return;
    }
    const CSSvGlobals* ssv = Get_SSvGlobals();
    if (!g->mScreenSaverRunning) {
        if (ssv && ssv->mPreview) return;
        if (info.flags & kImportMarks || record->GetIsDependent()) return;
        if (Sprite_Case* carryingCase = Get_g_Case())
            if (!carryingCase->LoadKovi(info.id, playpen >= 0, false, false)) SayBreedMissingOnce(info);
        return;
    }
    if (PregnantOrCarrying(*record) || record->GetIsDependent() || g->mNoPetsInSSV) return;
    tlvector<VrelSprite*> live;
    LiveMatch(eMatchAll, chosen).ScreenList(g_Oberon.GetAllSprites(), live, false);
    if (live.GetCount() == 1) {
        auto* pet = static_cast<PetSprite*>(live[0]);
        pet->SetBehindPetDoor(false);
        pet->ResetPet();
        g_Oberon.MoveVrelToHere(*pet, -1);
        pet->SwitchToNewEnvironment();
        return;
    }
    if (PetSprite* pet = BuildAdoptedPet(chosen, true)) pet->GetLoadInfo().flags |= kNotOwnedFlag;
}

PetSprite* BuildAdoptedPet(int index, bool reused)
{
    KoviInfo* record = AdoptedRecord(index);
    if (!record || index >= KoviInfo::s_AdoptedPetLoadInfo.GetCount()) return nullptr;
    const LoadInfo& info = KoviInfo::s_AdoptedPetLoadInfo[index];
    // The stored module path may be stale or not ours: the catalogue's module of the breed is the one loaded.
    const LoadInfo* breed = DownloadInfo::FindLoadInfo(info.loadType, BreedMatch(info.loadType, info.BName));
    if (!breed) {
        platform::Trace(platform::kTraceWarning, "#### no breed \"%s\" in the catalogue for %s", info.BName, info.name);
        return nullptr;
    }
    XDownload* built = XDownload::DLLNew(kLoadTypeCat, breed->DName, breed->itemNumber);
    auto* pet = dynamic_cast<PetSprite*>(built);
    if (!pet) {
        delete built;
        return nullptr;
    }
    pet->SetKoviInfo(record);
    pet->SetUpBreed(info, reused);
    return pet;
}
