#include "Kovi/pet/EmotionManager.h"
#include "Kovi/pet/PetSprite.h"

// A pet's reactions to its own emotions: none until emotions are kept.

void PetSprite::EmotionHappy(EmotionToken&) {}
void PetSprite::EmotionSad(EmotionToken&) {}
void PetSprite::EmotionAnger(EmotionToken&) {}
void PetSprite::EmotionFear(EmotionToken&) {}
void PetSprite::EmotionCrave(EmotionToken&) {}
void PetSprite::EmotionJealous(EmotionToken&) {}
void PetSprite::EmotionShame(EmotionToken&) {}
