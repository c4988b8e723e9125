// A pet's heredity: two sets of chromosomes, one from each parent, each a sprite, a behaviour and a looks
// chromosome. Breeding makes one gamete from each parent by crossover; expression turns the two sets into the
// pet's inherited attitudes.
#pragma once
#include "Engine/core/XStruct.h"
#include "Kovi/heredity/Chromosome.h"

#include <iosfwd>

class GoalDescriptor;
class SpriteDescriptor;

class Genome {
public:
    enum EKind { kSprite = 0, kBehavior = 1, kLooks = 2 };
    static constexpr int kKinds = 3;

    // Default chromosomes; the second set is a copy of the first.
    Genome();
    // The first set copies gameteA's three chromosomes (sprite, behaviour, looks), the second gameteB's.
    Genome(const tlvector<Chromosome*>& gameteA, const tlvector<Chromosome*>& gameteB);
    Genome(const Genome& other);
    Genome& operator=(const Genome&) = delete;
    ~Genome();

    // Set 0 or 1.
    Chromosome& GetChromosome(int set, EKind kind) { return *(set == 0 ? firstSet : secondSet)[kind]; }
    const Chromosome& GetChromosome(int set, EKind kind) const { return *(set == 0 ? firstSet : secondSet)[kind]; }

    // Appends three new chromosomes, each a crossover of the two sets; the caller owns them.
    void GetGamete(tlvector<Chromosome*>& out) const;
    // New descriptors expressed from the two sprite or the two behaviour chromosomes; the caller owns them.
    SpriteDescriptor* CreateSpriteAttitudes() const;
    GoalDescriptor* CreateBehaviorAttitudes() const;

    // Each set's sprite, behaviour and looks chromosome in turn.
    void StreamOut(std::ostream& out) const;
    // Each chromosome starts from its kind's defaults at the stored length. A bad stream raises 9 and leaves the
    // genome as it was.
    void StreamIn(std::istream& in);

    tlvector<Chromosome*> firstSet;
    tlvector<Chromosome*> secondSet;

private:
    static void MakeDefaults(tlvector<Chromosome*>& set);
    static void Free(tlvector<Chromosome*>& set);
};
