/*
 * Gives flat and added clothing put-on and take-off steps that do nothing.
 */
#include "Engine/ClothingInfo.h"

void FlatClothingInfo::DoPutOn() {}
void FlatClothingInfo::DoTakeOff() {}
void AddClothingInfo::DoPutOn() {}
void AddClothingInfo::DoTakeOff() {}
