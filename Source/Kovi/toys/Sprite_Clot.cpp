#include "Kovi/toys/Sprite_Clot.h"

#include "Engine/files/XLibraryList.h"
#include "Engine/pictures/Xdib.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/EventToken.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/Sprite_Case.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Match.h"
#include "Kovi/world/Oberon.h"
#include "Model/clothes/Clothing.h"
#include "Model/clothes/ClothingInfo.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kSalon = "Salon";

// The module's file name without its folder: what a pet's file names the clothing module by.
std::string ModuleFileName(const VrelSprite& sprite)
{
    const char* path = sprite.GetLoadInfo().DName;
    const char* slash = std::strrchr(path, '\\');
    const char* other = std::strrchr(path, '/');
    if (other && (!slash || other > slash)) slash = other;
    return slash ? slash + 1 : path;
}

// The clothing set a pet's file keeps: the working body description's.
Clothing* PetClothing(PetSprite& pet)
{
    KoviInfo* record = pet.GetKoviInfo();
    return record ? record->lnzInfo.mWorking.GetClothing() : nullptr;
}

} // namespace

Clot::~Clot() { FreeLists(); }

void Clot::FreeLists()
{
    for (tlvector<ClothingInfo*>* list : {&mDogList, &mCatList}) {
        for (ClothingInfo* info : *list) delete info;
        list->Free();
    }
}

ESpecies Clot::SpeciesOf(const PetSprite& pet) { return pet.GetIsRuvo() ? kSpeciesDog : kSpeciesCat; }

void Clot::InitClot(const char* fileBase, const char* module, const XLibraryList* libs)
{
    FreeLists();
    if (!fileBase || !*fileBase) return;
    char path[256];
    std::snprintf(path, sizeof path, "%s%s\\%s%s", "\\Art\\Sprites\\Toyz\\", fileBase, fileBase, ".clz");
    // A file that is missing or holds nothing for a species leaves that list empty: the item then dresses no pet
    // of that species.
    ClothingInfo::InitFromFile(mDogList, path, module, kClothNone, kSpeciesDog, libs);
    ClothingInfo::InitFromFile(mCatList, path, module, kClothNone, kSpeciesCat, libs);
}

bool Clot::DropOnPet(XPoint point)
{
    Area* salon = g_Oberon.GetArea(kSalon);
    Area* here = g_Oberon.GetCurrentArea();
    if (!salon || salon != here) return false;
    tlvector<VrelSprite*> pets;
    here->GetHostList(pets, KoviMatch(), kHostClearFirst);
    Sprite_Case* carryingCase = Get_g_Case();
    const bool overCase = carryingCase && carryingCase->GetDrawRect().Contains(point);
    for (VrelSprite* sprite : pets) {
        auto* pet = dynamic_cast<PetSprite*>(sprite);
        if (!pet || !pet->GetDrawRect().Contains(point)) continue;
        // Over the case only a pet drawn in front of it is seen.
        if (overCase && !pet->GetIsBefore(*carryingCase, true)) continue;
        Clothing* clothing = PetClothing(*pet);
        if (!clothing || !clothing->PutOnNearestEmptySlot(*pet, GetList(SpeciesOf(*pet)), point)) continue;
        pet->CreateHeadShot(kColorHighlight);
        mWearer = pet;
        return true;
    }
    return false;
}

bool Clot::DressOnDrop(VrelSprite& item)
{
    if (!DropOnPet(item.GetDrawPoint())) return false;
    if (mWearer) mWearer->PushEvent(eEventClothingDropped, &item, VrelSprite::s_CursorSprite.get());
    item.PlayFoleySound(1, -1);
    item.SetShouldIBeDeleted(true);
    return true;
}

void InitClothingItem(Clot& clot, ToySprite& sprite)
{
    sprite.SetAdjValue(eAdjType, 1);
    sprite.SetAdjValue(eAdjDensity, 15);
    const std::string name = sprite.GetToyFileName();
    clot.InitClot(name.c_str(), ModuleFileName(sprite).c_str(), sprite.GetLibraryList());
}

// Clothing lives only until it is worn or put back: it is not saved with the scene (so the closet takes it
// back), and neither the case nor a basket holds it.
Sprite_Clot_Flat::Sprite_Clot_Flat() { mSaveable = mCaseable = mBaskable = false; }

void Sprite_Clot_Flat::InitToy(bool isNew, Host* host)
{
    ToySprite::InitToy(isNew, host);
    InitClothingItem(*this, *this);
}

void Sprite_Clot_Flat::RunClicksDropped(const char* group, const char* resting)
{
    if (!DressOnDrop(*this)) ToySprite::RunClicksDropped(group, resting);
}

Sprite_Clot_More::Sprite_Clot_More() { mSaveable = mCaseable = mBaskable = false; }

void Sprite_Clot_More::InitToy(bool isNew, Host* host)
{
    ToySprite::InitToy(isNew, host);
    InitClothingItem(*this, *this);
    InitToyLnzAndScp(kModelName, kModelScript, nullptr);
    // The item lying in the scene shows itself worn on its own model.
    Clothing* own = GetZavev() ? GetZavev()->GetClothing() : nullptr;
    if (own && mToyModel && GetDogList().GetCount() > 0) {
        own->AddTo(*GetDogList()[0], nullptr);
        own->PutOnAll(*mToyModel, false);
    }
}

void Sprite_Clot_More::RunClicksDropped(const char* group, const char* resting)
{
    if (!DressOnDrop(*this)) ToySprite3D::RunClicksDropped(group, resting);
}
