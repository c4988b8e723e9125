// A pet of no breed module for tests: the three operations a breed module supplies do nothing. Species is the
// class it derives from (PetSprite, CatSprite or DogSprite). A pet that runs InitPetSprite needs the program's
// resources (ProgramResources.h) and our content root (Tests/Kovi/pet/PetSpriteFrameTest.cpp shows both).
#pragma once
#include "Kovi/pet/PetSprite.h"

template <class Species = PetSprite>
class TestBreed : public Species {
public:
    void SetUpBreed(const LoadInfo&, bool) override {}
    void RefreshBreedLooks() override {}
    void PushSpeciesAction(int) override {}
};
