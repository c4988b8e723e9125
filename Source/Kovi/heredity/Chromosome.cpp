#include "Kovi/heredity/Chromosome.h"

#include "Engine/core/StreamReader.h"
#include "Engine/core/XMath.h"

#include <algorithm>
#include <memory>
#include <utility>

SpriteChromosome::SpriteChromosome() : Chromosome(kCount)
{
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 37, 38, 39}) alleles[i].isStateSet = 1;
}

Chromosome* Chromosome::CrossoverAndMutate(const Chromosome& a, const Chromosome& b)
{
    const bool fromA = rand2(0, 99) < 50;
    Chromosome* child = (fromA ? a : b).Clone();
    const Chromosome& other = fromA ? b : a;
    const int n = child->GetCount();
    // Chromosomes read from two files may differ in length: only alleles both hold are exchanged.
    const int shared = std::min(n, other.GetCount());
    for (int i = rand2(0, n); i < shared; ++i) child->alleles[i] = other.alleles[i];
    return child;
}

DataValue Chromosome::MapToPhenotype(const Chromosome& a, const Chromosome& b, int i)
{
    return Allele::Combine(a[i], b[i]);
}

void Chromosome::WriteRecord(StreamWriter& out) const
{
    out.I32(GetCount());
    for (const Allele& allele : alleles) allele.WriteRecord(out);
}

void Chromosome::ReadRecord(StreamReader& in)
{
    const int count = in.Count(kMostAlleles, Allele::kRecordBytes);
    // Every field of every allele kept comes from the stream, so nothing of the current ones is needed.
    tlvector<Allele> read;
    read.SetSize(count);
    for (Allele& allele : read) allele.ReadRecord(in, SpreadIsTolerance());
    alleles = std::move(read);
}

void Chromosome::StreamOut(std::ostream& out) const
{
    StreamWriter writer(out);
    WriteRecord(writer);
}

void Chromosome::StreamIn(std::istream& in)
{
    StreamReader reader(in);
    ReadRecord(reader);
}
