#include "Kovi/pet/PetSprite.h"

// The per-frame handlers of a pet and its hand border: least bodies until the handlers are built.

void PetSprite::HandleBlinking() {}
void PetSprite::HandleMiscEnvironment() {}
void PetSprite::HandleCaseZSort() {}
void PetSprite::HandleBiorhythms() {}
void PetSprite::HandleUserTugging() {}
void PetSprite::HandlePetting() {}
void PetSprite::HandleSpriteDestroyed(VrelSprite*, short int) {}
void PetSprite::HandleMiscLayering() {}
void PetSprite::HandleCatnipped(bool) {}
XPoint PetSprite::GetHandBorderPoint() { return XPoint(); }
void PetSprite::SetHandBorderPoint(XTPoint<int>, int, int) {}
void PetSprite::ComputeJumpDownPoint(XTPoint<int>&) {}
void PetSprite::HandleLedgeMoveDuringJump() {}
void PetSprite::HandleLedgeMoveWhenOnLedge() {}
bool PetSprite::SetupForJump(int*, int*, PetState*) { return false; }
