#include "Kovi/heredity/Genome.h"
#include "Kovi/pet/PetSprite.h"

// A pet's genome: until genomes are built for a pet, it gets the default one.

void PetSprite::CreateGenome(Genome& genome) { ConstructGenome(genome); }

void PetSprite::ConstructGenome(Genome&) {}

void PetSprite::EZSetGeneGoalTrait(Genome&, BehaviorTrait, TraitLevel) {}

void PetSprite::EZSetGeneSpriteTrait(Genome&, EAdj, TraitLevel) {}
