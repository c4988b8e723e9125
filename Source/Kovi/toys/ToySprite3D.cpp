#include "Kovi/toys/ToySprite3D.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/pet/PetSprite.h"

#include <cmath>

ToySprite3D::~ToySprite3D() = default;

int ToySprite3D::GetHandDistFromPetMouth(PetSprite* pet)
{
    const CShlGlobals* g = Get_ShlGlobals();
    if (!pet || !g) return 0;
    const XPoint mouth = pet->GetBallPoint(pet->MapFromUBall(UBall(3)));
    const XPoint hand = g->mCursorHistory[0];
    return int(std::hypot(double(hand.x) - mouth.x, double(hand.y) - mouth.y));
}

PetSprite* ToySprite3D::GetTuggingPet() const { return dynamic_cast<PetSprite*>(mTuggingPet.get()); }

void ToySprite3D::SetTuggingPet(PetSprite* pet) { mTuggingPet = pet; }

XPoint ToySprite3D::GetGrabBallPoint() { return GetDrawPoint(); }
