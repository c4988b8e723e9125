#include "Kovi/pet/EmotionManager.h"

void EmotionManager::InitEmotions(PetSprite* pet) { mPet = pet; }

void EmotionManager::UpdateEmotions() {}
