// A list of alleles of one kind; a genome holds one of each kind in each of its two sets.
#pragma once
#include "Engine/core/XStruct.h"
#include "Kovi/heredity/Allele.h"

#include <iosfwd>

class StreamReader;
class StreamWriter;

class Chromosome {
public:
    // Far more than any kind holds; a longer stored list is not ours.
    static constexpr int kMostAlleles = 1024;

    virtual ~Chromosome() = default;
    virtual Chromosome* Clone() const = 0;

    int GetCount() const { return alleles.GetCount(); }
    Allele& operator[](int i) { return alleles[i]; }
    const Allele& operator[](int i) const { return alleles[i]; }

    // A copy of a or b (even odds) whose alleles from a drawn point on come from the other one.
    static Chromosome* CrossoverAndMutate(const Chromosome& a, const Chromosome& b);
    // The attitude that allele i of the two expresses.
    static DataValue MapToPhenotype(const Chromosome& a, const Chromosome& b, int i);

    // The count, then each allele's record.
    void StreamOut(std::ostream& out) const;
    // Keeps the stored length: alleles past the stored count go, missing ones take the defaults. A bad record
    // raises 9 and leaves the chromosome as it was.
    void StreamIn(std::istream& in);
    void WriteRecord(StreamWriter& out) const;
    void ReadRecord(StreamReader& in);

    tlvector<Allele> alleles;

protected:
    explicit Chromosome(int count) { alleles.SetSize(count); }
    Chromosome(const Chromosome&) = default;
    // Whether an allele's spread is a tolerance (never negative) rather than a stored seed.
    virtual bool SpreadIsTolerance() const { return true; }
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

protected:
    // A breed trait's spread holds the breed body's seed.
    bool SpreadIsTolerance() const override { return false; }
};
