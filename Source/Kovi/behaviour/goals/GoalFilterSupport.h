// Small tests that many goal filters share: whether the screen saver runs, which sprites are never toys, how a
// pet's personality weighs a trait or a sprite, and the filter and execute of a goal that meets another pet face
// to face within a range of relationships.
#pragma once
#include "Kovi/behaviour/engine/BehaviorTypes.h"
#include "Kovi/pet/PetSprite.h"

class Goal;
class GoalToken;

namespace goalfilter {

bool InScreenSaver();
// Pets and their parts (types 4 and 5) are never chased, played with, ridden or sprayed as toys.
bool Screened(VrelSprite* target);
// The personality's weight of trait `n` against the value (c, r); 0 for a pet without a personality.
int Attitude(PetSprite& pet, int c, int r, int n);
// The same for a sprite; 0 where there is none.
int SpriteAttitude(PetSprite& pet, VrelSprite* target, int c = 100, int r = 100);

// Whether the pet already has `goal` about `target1` at `priority` or more. Things the pet watches (a mouse out
// of its hole, a toy in the hand) are reported every few frames, and proposing the same goal again would replace
// the one under way with a fresh copy that starts over.
bool AlreadyAfter(PetSprite& pet, int goal, VrelSprite* target1, int priority);

RelationshipRange Range(int lowType, int lowLevel, int highType, int highLevel, int adultRule);

// The filter of a face-to-face goal: the goal's gates, then the pet's relationship filter over `range`.
int FaceToFaceFilter(const Goal& goal, CharacterSprite& character, GoalSearchContext context, EventName event,
                     int& priority, XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2,
                     int& parameter1, int& parameter2, int& parameter3, const RelationshipRange& range);
// The execute of a face-to-face goal: the pet plays `mine` and its partner `theirs`; a non-pet finishes at once.
void FaceToFaceExecute(CharacterSprite& character, GoalToken& token, UAction mine, UAction theirs, int distance);

}  // namespace goalfilter
