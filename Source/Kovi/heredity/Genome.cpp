#include "Kovi/heredity/Genome.h"

Genome::Genome()
{
    firstSet.Append(new SpriteChromosome);
    firstSet.Append(new BehaviorChromosome);
    firstSet.Append(new LooksChromosome);
    for (Chromosome* c : firstSet) secondSet.Append(c->Clone());
}

Genome::Genome(const Genome& other)
{
    for (Chromosome* c : other.firstSet) firstSet.Append(c->Clone());
    for (Chromosome* c : other.secondSet) secondSet.Append(c->Clone());
}

Genome::~Genome()
{
    for (Chromosome* c : firstSet) delete c;
    for (Chromosome* c : secondSet) delete c;
}
