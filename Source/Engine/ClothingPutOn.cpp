#include "Engine/ClothingInfo.h"

Zavev* ClothingInfo::WornZavev() const { return nullptr; }
bool ClothingInfo::WornOnPet() const { return false; }
void ClothingInfo::PutOn(XGlomz& model) { mWornOn = &model; mTextureBase = 0; DoPutOn(); }
void ClothingInfo::TakeOff() { DoTakeOff(); ClearBeingWorn(); }
void FlatClothingInfo::DoPutOn() {}
void FlatClothingInfo::DoTakeOff() {}
void AddClothingInfo::DoPutOn() {}
void AddClothingInfo::DoTakeOff() {}
bool AddClothingInfo::HasThisBall(int) const { return false; }
AddClothingInfo::Scale AddClothingInfo::ScaleFor(const Zavev&, int) const { return {}; }
