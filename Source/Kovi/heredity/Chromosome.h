// A fixed-length list of alleles; a genome holds one of each kind in each of its two sets.
#pragma once
#include "Engine/core/XStruct.h"
#include "Kovi/heredity/Allele.h"

class Chromosome {
public:
    virtual ~Chromosome() = default;
    virtual Chromosome* Clone() const = 0;

    int GetCount() const { return alleles.GetCount(); }
    Allele& operator[](int i) { return alleles[i]; }
    const Allele& operator[](int i) const { return alleles[i]; }

    tlvector<Allele> alleles;

protected:
    explicit Chromosome(int count) { alleles.SetSize(count); }
    Chromosome(const Chromosome&) = default;
};

// Inherited attitudes towards kinds of sprites.
class SpriteChromosome : public Chromosome {
public:
    static constexpr int kCount = 41;
    SpriteChromosome();
    SpriteChromosome* Clone() const override { return new SpriteChromosome(*this); }
};

// Inherited attitudes towards kinds of behaviour.
class BehaviorChromosome : public Chromosome {
public:
    static constexpr int kCount = 22;
    BehaviorChromosome() : Chromosome(kCount) {}
    BehaviorChromosome* Clone() const override { return new BehaviorChromosome(*this); }
};

// One allele per looks trait, indexed like the phenotype's traits.
class LooksChromosome : public Chromosome {
public:
    static constexpr int kCount = 25;
    LooksChromosome() : Chromosome(kCount) {}
    LooksChromosome* Clone() const override { return new LooksChromosome(*this); }
};
