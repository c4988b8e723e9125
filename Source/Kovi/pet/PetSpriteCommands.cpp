#include "Kovi/behaviour/engine/XBrain.h"
#include "Kovi/pet/PetSprite.h"

// The behaviour commands and their variables: least bodies until the commands are built; the drives of a pet
// are read and set here already.

bool PetSprite::BeContactedBySprite4(VrelSprite*, int, UAction, bool) { return false; }
bool PetSprite::BeOnLedge1(XTSmartPtr<Ledge> const&) { return false; }
bool PetSprite::BePaintedBySprite1(VrelSprite*) { return false; }
bool PetSprite::BeSprayedBySprite3(VrelSprite*, UAction, bool) { return false; }
bool PetSprite::BlendDockToSprite1(VrelSprite*) { return false; }
bool PetSprite::BounceContactDockToSprite2(VrelSprite*, UAction) { return false; }
bool PetSprite::BounceDockToSprite2(VrelSprite*, int) { return false; }
bool PetSprite::BounceDockToSpriteHeldBySprite2(VrelSprite*, VrelSprite*) { return false; }
bool PetSprite::BounceToRotation1(int) { return false; }
bool PetSprite::CarryPetDockToPet1(VrelSprite*) { return false; }
bool PetSprite::CatFight2(VrelSprite*, bool) { return false; }
bool PetSprite::CatMoment0() { return false; }
bool PetSprite::CatStalkSprite1(VrelSprite*) { return false; }
bool PetSprite::Conceive2(UAction, VrelSprite*) { return false; }
bool PetSprite::CrawlToSprite1(VrelSprite*) { return false; }
bool PetSprite::DropSprite2(UAction, VrelSprite*) { return false; }
bool PetSprite::EatCapturedSprite0() { return false; }
bool PetSprite::EatDrinkFromBowl1(VrelSprite*) { return false; }
bool PetSprite::EatFromHand0() { return false; }
bool PetSprite::EnterPetDoor0() { return false; }
bool PetSprite::EyeTrackSprite1(VrelSprite*) { return false; }
bool PetSprite::GimmeSpace0() { return false; }
bool PetSprite::InBasket3(VrelSprite*, bool, bool) { return false; }
bool PetSprite::JumpOnAndRideSprite1(VrelSprite*) { return false; }
bool PetSprite::JumpToCeiling1(VrelSprite*) { return false; }
bool PetSprite::JumpToClosestEdgeAndClimb0() { return false; }
bool PetSprite::JumpToEdgeAndClimb2(EdgeName, bool) { return false; }
bool PetSprite::JumpToLedge2(XTSmartPtr<Ledge> const&, EdgeName) { return false; }
bool PetSprite::JumpToSpriteLedge2(VrelSprite*, EdgeName) { return false; }
bool PetSprite::LeanOnLedge2(XTSmartPtr<Ledge> const&, VrelSprite*) { return false; }
bool PetSprite::LocomoteToPoint2(int, int) { return false; }
bool PetSprite::LocomoteToSprite1(VrelSprite*) { return false; }
bool PetSprite::LookAroundAtToys1(UAction) { return false; }
bool PetSprite::LookAtSprite1(VrelSprite*) { return false; }
bool PetSprite::LookAtUserEarCock() { return false; }
bool PetSprite::MountSprite1(VrelSprite*) { return false; }
bool PetSprite::NipAtPet2(VrelSprite*, bool) { return false; }
bool PetSprite::PickUpSprite4(VrelSprite*, UAction, VrelSprite*, bool) { return false; }
bool PetSprite::PlayCatAction4(int, bool, VrelSprite*, VrelSprite*) { return false; }
bool PetSprite::PlayDogAction4(int, bool, VrelSprite*, VrelSprite*) { return false; }
bool PetSprite::PlayDogSleepWalkAction4(int, bool, VrelSprite*, VrelSprite*) { return false; }
bool PetSprite::PlayUAction4(UAction, bool, VrelSprite*, VrelSprite*, bool) { return false; }
bool PetSprite::PlayMaltoUAction4(UAction, UAction, bool, VrelSprite*) { return false; }
bool PetSprite::PounceOnSprite1(VrelSprite*) { return false; }
bool PetSprite::PreStalkSprite1(VrelSprite*) { return false; }
bool PetSprite::RegrabSprite1(VrelSprite*) { return false; }
bool PetSprite::RideOnSprite1(VrelSprite*) { return false; }
bool PetSprite::SitOnSpriteLedge1(VrelSprite*) { return false; }
bool PetSprite::SkidorJumpDockToSprite2(VrelSprite*, UAction) { return false; }
bool PetSprite::SnagPounceOnSprite1(VrelSprite*) { return false; }
bool PetSprite::StealToyFromSprite1(VrelSprite*) { return false; }
bool PetSprite::SuckleSprite1(VrelSprite*) { return false; }
bool PetSprite::SwatSprite1(VrelSprite*) { return false; }
bool PetSprite::ThrowSprite1(UAction) { return false; }
bool PetSprite::TossSpriteWithPet2(VrelSprite*, VrelSprite*) { return false; }
bool PetSprite::TugOfWarWithSprite1(VrelSprite*) { return false; }
bool PetSprite::UserTugSprite1(VrelSprite*) { return false; }
bool PetSprite::WaitAndWatchSprite3(VrelSprite*, UAction, bool) { return false; }
bool PetSprite::WrestlePet2(VrelSprite*, bool) { return false; }

int PetSprite::GetPetCurrentState1(VrelSprite* sprite)
{
    auto* pet = dynamic_cast<PetSprite*>(sprite ? sprite : this);
    return pet ? pet->GetCurrentState() : -1;
}

int PetSprite::GetPetBiorhythm2(const VrelSprite* sprite, PetBiorhythm which)
{
    const auto* pet = dynamic_cast<const PetSprite*>(sprite);
    tlvector<XBrain>* drives = pet ? pet->GetBiorhythms() : nullptr;
    if (!drives || which < 0 || which >= eBioCount) return 50;
    return (*drives)[which].GetVal();
}

void PetSprite::SetPetBiorhythm3(VrelSprite* sprite, PetBiorhythm which, int value)
{
    auto* pet = dynamic_cast<PetSprite*>(sprite);
    tlvector<XBrain>* drives = pet ? pet->GetBiorhythms() : nullptr;
    if (drives && which >= 0 && which < eBioCount) (*drives)[which].SetVal(value);
}

void PetSprite::IncrementPetBiorhythm3(VrelSprite* sprite, PetBiorhythm which, int by) const
{
    SetPetBiorhythm3(sprite, which, GetPetBiorhythm2(sprite, which) + by);
}

void PetSprite::SetPetIAmCarrying(PetSprite* pet) { mPetIAmCarrying = pet; }

PetSprite* PetSprite::GetPetIAmCarrying() const { return mPetIAmCarrying; }

void PetSprite::ResetLocomoteVariables0() {}
void PetSprite::ResetDockingVariables0() {}
void PetSprite::ResetPickUpVariables0() {}
bool PetSprite::TryToTargetAnEdge6(EdgeName, bool, XTPoint<int>*, int*, int*, XTSmartPtr<Ledge> const&)
{
    return false;
}
bool PetSprite::PotatoBug2(int, int) { return false; }
int PetSprite::CountHoardedObjects(XTPoint<int>) { return 0; }
bool PetSprite::SnootyNose() { return false; }
