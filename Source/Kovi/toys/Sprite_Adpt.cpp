#include "Kovi/toys/Sprite_Adpt.h"

#include "Engine/files/XPlatGlobals.h"
#include "Engine/files/xdownload.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/world/DownloadInfo.h"
#include "Kovi/world/PetModule.h"
#include "Platform/Random.h"

XTSmartPtr<Sprite_Adpt> g_Adpt;

Sprite_Adpt* Get_g_Adpt() { return g_Adpt.get(); }

namespace {

// The pet's entrance when it is shown.
constexpr int kEntranceAction = 613;
// Session identifiers of candidates count up from here.
constexpr int16_t kFirstCandidateID = 3000;
// Load-record flag of a candidate: shown for adoption, not the user's pet.
constexpr uint32_t kCandidateFlag = 0x200;

} // namespace

void Sprite_Adpt::RunAdoptCertificate() {}

// The breed pictures come with the adoption centre.
void Sprite_Adpt::LoadKoviBMPs() {}

void Sprite_Adpt::GetIconList(tlvector<XTSmartPtr<VrelSprite>>& out) const
{
    for (const XTSmartPtr<PetSprite>& pet : mTags)
        if (pet) out.Append(XTSmartPtr<VrelSprite>(pet.get()));
}

PetSprite* Sprite_Adpt::GetTagPet(int tag) const { return tag >= 0 && tag < kTags ? mTags[tag].get() : nullptr; }

bool Sprite_Adpt::PickLoadKovi()
{
    for (int i = 0; i < kTags; ++i)
        if (!mTags[i]) {
            mOpenTag = i;
            return true;
        }
    return false;
}

bool Sprite_Adpt::LoadKovi(int command, bool show, bool warn)
{
    SetDirty(true);
    if (CShlGlobals* g = Get_ShlGlobals()) {
        g->mInterval = (15 + platform::GameDraw() % 30) * 20;
        g->mLastPetOutFrame = g->mFrameCount;
    }
    int tag = mOpenTag;
    if (tag < 0 || tag >= kTags || mTags[tag]) tag = PickLoadKovi() ? mOpenTag : -1;
    mOpenTag = -1;
    const int breed = command - PetModule::kFirstBreedCommand;
    if (tag < 0 || breed < 0 || breed >= DownloadInfo::s_DownloadedKovi.GetCount()) return false;

    LoadInfo record = DownloadInfo::s_DownloadedKovi[breed];
    record.id = GetNewSessionID(kFirstCandidateID);
    record.guid.Generate();
    XDownload* built = XDownload::DLLNew(kLoadTypeCat, record.DName, record.itemNumber);
    auto* pet = dynamic_cast<PetSprite*>(built);
    if (!pet) {
        delete built;
        if (show && warn) WarnErr::BreedModuleMissing(record.flags, record.DName, record.displayName);
        return false;
    }
    pet->SetUpBreed(record, false);
    pet->GetLoadInfo().flags |= kCandidateFlag;
    pet->SetDrawPoint(GetDrawPoint());
    if (show) pet->PushUAction(kEntranceAction);
    mTags[tag] = pet;
    return true;
}
