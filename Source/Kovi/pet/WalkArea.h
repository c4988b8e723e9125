// Where a walk may end: screen area 1, the play area less half the pet's body on every side.
#pragma once
#include "Platform/XGeometry.h"

class PetSprite;

// The nearest point of that area, so that a point the walk goes to is one it can arrive at.
XPoint PointWellInside(PetSprite& pet, XPoint point);
