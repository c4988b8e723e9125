// A pet's heredity: two sets of chromosomes, one from each parent, each a sprite, a behaviour and a looks
// chromosome. Crossover, expression and the stream form come with the pet record.
#pragma once
#include "Engine/core/XStruct.h"
#include "Kovi/heredity/Chromosome.h"

class Genome {
public:
    enum EKind { kSprite = 0, kBehavior = 1, kLooks = 2 };

    // Default chromosomes; the second set is a copy of the first.
    Genome();
    Genome(const Genome& other);
    Genome& operator=(const Genome&) = delete;
    ~Genome();

    // Set 0 or 1.
    Chromosome& GetChromosome(int set, EKind kind) { return *(set == 0 ? firstSet : secondSet)[kind]; }
    const Chromosome& GetChromosome(int set, EKind kind) const { return *(set == 0 ? firstSet : secondSet)[kind]; }

    tlvector<Chromosome*> firstSet;
    tlvector<Chromosome*> secondSet;
};
