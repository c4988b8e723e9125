#include "Kovi/toys/Sprite_Case.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/pet/UActionTables.h"
#include "Kovi/shell/WarnErr.h"
#include "Kovi/toys/Sprite_Door.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/PetModule.h"
#include "Platform/Random.h"

#include <cstring>

XTSmartPtr<Sprite_Case> g_Case;

Sprite_Case* Get_g_Case() { return g_Case; }

namespace {

constexpr EType kCaseType = 4;
// The case's size on the stage while it has no skin, and the door's at its right end.
constexpr int kCaseWidth = 160;
constexpr int kCaseHeight = 90;
constexpr int kCaseMargin = 40;
constexpr int kDoorWidth = 44;
constexpr int kDoorHeight = 64;
// The pet's announcement when it comes out.
constexpr int kAnnounceAction = 613;

} // namespace

Sprite_Case::~Sprite_Case() { delete mDoor.get(); }

void Sprite_Case::InitCase(int16_t sessionID)
{
    InitVrelSprite(LoadInfo(sessionID, "Case"), kCaseType);
    SetPhysical(false);
    SetSaveable(false);
    SetGrabable(false);
    g_Oberon.AddVrel(*this);
    InitHost(eOpenClicks, false, 10);
    auto* door = new Sprite_Door;
    door->InitDoor(GetNewSessionID(1000), "Case");
    g_Oberon.MoveVrelToHost(*door, *this, -1);
    mDoor = door;
    Place();
}

void Sprite_Case::Place()
{
    const CShlGlobals* g = Get_ShlGlobals();
    const XRect play = g ? g->mShlRect : XRect(0, 0, 640, 480);
    const XRect rect(play.left + kCaseMargin, play.bottom - kCaseMargin - kCaseHeight,
                     play.left + kCaseMargin + kCaseWidth, play.bottom - kCaseMargin);
    if (GetDrawRect() != rect) SetDrawRect(rect);
    if (Sprite_Door* door = mDoor) {
        const XRect at(rect.right - kDoorWidth - 8, rect.bottom - kDoorHeight - 8, rect.right - 8, rect.bottom - 8);
        if (door->GetDrawRect() != at) door->SetDrawRect(at);
    }
}

void Sprite_Case::RunUpdate()
{
    // The case stands in the play area's corner, which moves when the window is sized.
    Place();
    VrelSprite::RunUpdate();
    // The case passes frames only to its door, where pets wait to come in or go out.
    if (Sprite_Door* door = mDoor) door->RunUpdate();
    for (int i = 0; i < kSlots; ++i)
        if (!mSlots[i]) mAdoptedIndex[i] = -1;
}

void Sprite_Case::CleanUpPlaypen(bool) {}

void Sprite_Case::DestroyAllToys() {}

bool Sprite_Case::PickLoadKovi()
{
    for (int i = 0; i < kSlots; ++i)
        if (!mSlots[i]) {
            mLoadSlot = i;
            return true;
        }
    return false;
}

int Sprite_Case::GetGlobalKoviIndex(int tag) const { return tag >= 0 && tag < kSlots ? mAdoptedIndex[tag] : -1; }

PetSprite* Sprite_Case::GetSlotPet(int tag) const { return tag >= 0 && tag < kSlots ? mSlots[tag].get() : nullptr; }

void Sprite_Case::FixGlobalKoviIndex()
{
    const int adopted = KoviInfo::s_AdoptedPetLoadInfo.GetCount();
    for (int i = 0; i < kSlots; ++i) {
        const int index = mSlots[i] ? KoviInfo::SessionIDtoIndex(mSlots[i]->GetSessionID()) : adopted;
        mAdoptedIndex[i] = index < adopted ? index : -1;
    }
}

void Sprite_Case::UpdateKoviNames()
{
    FixGlobalKoviIndex();
    for (int i = 0; i < kSlots; ++i) {
        if (!mSlots[i] || mAdoptedIndex[i] < 0) continue;
        LoadInfo& info = mSlots[i]->GetLoadInfo();
        std::memcpy(info.name, KoviInfo::s_AdoptedPetLoadInfo[mAdoptedIndex[i]].name, sizeof info.name);
    }
}

void Sprite_Case::GetIconList(tlvector<XTSmartPtr<VrelSprite>>& out) const
{
    out.SetSize(kSlots);
    for (int i = 0; i < kSlots; ++i) out[i] = mSlots[i].get();
}

void Sprite_Case::SetIconList(const tlvector<XTSmartPtr<VrelSprite>>& icons)
{
    if (icons.GetCount() == 0) return;
    for (int i = 0; i < kSlots; ++i)
        mSlots[i] = i < icons.GetCount() ? dynamic_cast<PetSprite*>(icons[i].get()) : nullptr;
    FixGlobalKoviIndex();
}

void Sprite_Case::AreaMoveCode() { Place(); }

bool Sprite_Case::LoadKovi(int id, bool announce, bool report, bool)
{
    // A pet still registered (even one on its way out) keeps its identifier: a second one would be renumbered.
    for (VrelSprite* sprite : g_Oberon.GetAllSprites())
        if (sprite && sprite->GetIsKovi() && sprite->GetSessionID() == int16_t(id)) {
            mLoadSlot = -1;
            return false;
        }
    int slot = mLoadSlot;
    if (slot < 0 || slot >= kSlots || mSlots[slot]) slot = PickLoadKovi() ? mLoadSlot : -1;
    mLoadSlot = -1;
    if (slot < 0) return false;

    if (CShlGlobals* g = Get_ShlGlobals()) {
        g->mInterval = (platform::GameDraw() % 30 + 15) * 20;
        g->mLastPetOutFrame = g->mFrameCount;
    }
    SetDirty(true);
    const int index = KoviInfo::SessionIDtoIndex(int16_t(id));
    if (index >= KoviInfo::s_AdoptedPetLoadInfo.GetCount()) return false;

    PetSprite* pet = BuildAdoptedPet(index, false);
    if (!pet) {
        if (report) {
            const LoadInfo& info = KoviInfo::s_AdoptedPetLoadInfo[index];
            WarnErr::BreedModuleMissing(info.flags, info.DName, info.name);
        }
        return false;
    }
    mSlots[slot] = pet;
    mAdoptedIndex[slot] = index;
    WalkOutOfDoor(*pet, announce);
    return true;
}

// The pet shows up behind the door with its goals off; the door states bring it in and hand it its goals.
void Sprite_Case::WalkOutOfDoor(PetSprite& pet, bool announce) const
{
    if (Sprite_Door* door = mDoor) pet.SetDrawPoint(door->GetDoorPoint());
    // The pet faces into the room, towards the middle of the play area, so its walk in carries it there.
    if (const CShlGlobals* g = Get_ShlGlobals()) {
        const XPoint middle(g->mShlRect.left + g->mShlRect.Width() / 2, g->mShlRect.top + g->mShlRect.Height() / 2);
        const int facing = pet.WalkAngleTo(middle);
        pet.GetFudger(kFudgerRotation).SetAimTarget(facing);
        pet.GetFudger(kFudgerRotation).SetFudgerNow(facing);
    }
    if (GoalManager* goals = pet.GetGoalManager()) goals->SetGoalProcessing(false);
    pet.NewState(eStatePreExitPetDoor);
    if (announce) pet.PushUAction(kAnnounceAction);
}
