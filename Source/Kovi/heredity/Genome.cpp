/*
 * Keeps two chromosome sets as owned raw pointers, so copying clones each chromosome and
 * destruction deletes them. Both sets use the same EKind order, which lets one index pair the
 * parents' chromosomes for crossover and for expression into descriptors. Streaming writes the
 * first set, then the second, and reading relies on that order.
 */
#include "Kovi/heredity/Genome.h"

#include "Engine/core/StreamReader.h"
#include "Kovi/heredity/BehaviorDescriptor.h"

#include <utility>

void Genome::MakeDefaults(tlvector<Chromosome*>& set)
{
    // The append order must match EKind, because the sets are indexed by kind.
    set.Append(new SpriteChromosome);
    set.Append(new BehaviorChromosome);
    set.Append(new LooksChromosome);
}

void Genome::Free(tlvector<Chromosome*>& set)
{
    for (Chromosome* c : set) delete c;
    set.Clear();
}

Genome::Genome()
{
    MakeDefaults(firstSet);
    for (Chromosome* c : firstSet) secondSet.Append(c->Clone());
}

Genome::Genome(const tlvector<Chromosome*>& gameteA, const tlvector<Chromosome*>& gameteB)
{
    // The gametes are cloned, not taken over, so the caller still owns them; each needs at least
    // kKinds entries.
    for (int kind = 0; kind < kKinds; ++kind) {
        firstSet.Append(gameteA[kind]->Clone());
        secondSet.Append(gameteB[kind]->Clone());
    }
}

Genome::Genome(const Genome& other)
{
    for (Chromosome* c : other.firstSet) firstSet.Append(c->Clone());
    for (Chromosome* c : other.secondSet) secondSet.Append(c->Clone());
}

Genome::~Genome()
{
    Free(firstSet);
    Free(secondSet);
}

void Genome::GetGamete(tlvector<Chromosome*>& out) const
{
    for (int kind = 0; kind < kKinds; ++kind)
        out.Append(Chromosome::CrossoverAndMutate(*firstSet[kind], *secondSet[kind]));
}

SpriteDescriptor* Genome::CreateSpriteAttitudes() const
{
    return new SpriteDescriptor(*firstSet[kSprite], *secondSet[kSprite]);
}

GoalDescriptor* Genome::CreateBehaviorAttitudes() const
{
    return new GoalDescriptor(*firstSet[kBehavior], *secondSet[kBehavior]);
}

void Genome::StreamOut(std::ostream& out) const
{
    StreamWriter writer(out);
    for (const tlvector<Chromosome*>* set : {&firstSet, &secondSet})
        for (const Chromosome* c : *set) c->WriteRecord(writer);
}

void Genome::StreamIn(std::istream& in)
{
    StreamReader reader(in);
    // Records are read into local sets, so a throw partway through the second set frees only these
    // and the old chromosomes survive.
    tlvector<Chromosome*> sets[2];
    try {
        for (tlvector<Chromosome*>& set : sets) {
            MakeDefaults(set);
            for (Chromosome* c : set) c->ReadRecord(reader);
        }
    } catch (...) {
        Free(sets[0]);
        Free(sets[1]);
        throw;
    }
    Free(firstSet);
    Free(secondSet);
    firstSet = std::move(sets[0]);
    secondSet = std::move(sets[1]);
}
