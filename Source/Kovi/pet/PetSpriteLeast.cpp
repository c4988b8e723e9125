#include "Engine/files/XPlatGlobals.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/Ledge.h"
#include "Kovi/world/Match.h"

// The pet's operations that its behaviours will build on, in their least form: they do nothing and answer that
// nothing was found, nothing applies or nothing happened.

void PetSprite::FixupTrait(ETrait, XPhenotype&) const {}


bool PetSprite::StandardFaceToFaceGoalLogic(GoalToken&, UAction, UAction, int) { return false; }
bool PetSprite::SetupFaceToFaceMaltoscript(GoalToken&, int, EventName, int) { return false; }
bool PetSprite::StartFaceToFaceMaltoscript(GoalToken&, UAction, UAction) { return false; }
bool PetSprite::MCIFilter(int, CharacterSprite&, GoalSearchContext, EventName, int&, XTSmartPtr<VrelSprite>&,
                          XTSmartPtr<VrelSprite>&, int&, int&, int&, RelationshipRange, EventName)
{
    return false;
}
bool PetSprite::MatchRelationships(XTSmartPtr<VrelSprite>&, RelationshipRange, bool) { return false; }
bool PetSprite::MatchRelationshipRangeCheck(RelationshipRange, bool) { return false; }

