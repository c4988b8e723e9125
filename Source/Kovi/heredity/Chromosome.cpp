#include "Kovi/heredity/Chromosome.h"

SpriteChromosome::SpriteChromosome() : Chromosome(kCount)
{
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 37, 38, 39}) alleles[i].isStateSet = 1;
}
