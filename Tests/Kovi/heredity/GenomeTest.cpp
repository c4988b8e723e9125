/*
 * Exercises inheritance from chromosomes up to whole genomes. A genome holds two sets, each with a
 * sprite, a behaviour and a looks chromosome in that order. GetGamete makes one new chromosome of
 * each kind, a child is built from two such gametes, and the attitude calls combine the two sets
 * into descriptors. Streaming writes set after set, each chromosome with its own length. Crossover
 * is checked by replaying the seed of the global generator, so the order of its draws matters.
 */
#include "Kovi/heredity/Genome.h"

#include "HereditySupport.h"
#include "Kovi/heredity/BehaviorDescriptor.h"
#include "Platform/Random.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

using namespace heredity_test;

namespace {

// A chromosome whose allele i holds value base + i, so each allele tells where it came from.
template <class Kind>
Kind Numbered(int32_t base)
{
    Kind c;
    for (int i = 0; i < c.GetCount(); ++i) c[i] = Allele(base + i, i);
    return c;
}

std::string StreamOf(const Genome& g) { return Bytes(g); }

} // namespace

TEST(Genome, DefaultSetsHoldEachKindAtItsLengthWithTheSpriteStateAlleles)
{
    const Genome g;
    for (int set = 0; set < 2; ++set) {
        EXPECT_EQ(g.GetChromosome(set, Genome::kSprite).GetCount(), 41);
        EXPECT_EQ(g.GetChromosome(set, Genome::kBehavior).GetCount(), 22);
        EXPECT_EQ(g.GetChromosome(set, Genome::kLooks).GetCount(), 25);
        const Chromosome& sprite = g.GetChromosome(set, Genome::kSprite);
        for (int i = 0; i < 41; ++i) {
            // Positions 0 to 7 and 37 to 39 hold masks of states; the others, 40 included, hold
            // numbers.
            const bool state = i <= 7 || (i >= 37 && i <= 39);
            EXPECT_EQ(bool(sprite[i].isStateSet), state) << i;
            EXPECT_EQ(sprite[i].value, -1);
            EXPECT_EQ(sprite[i].weight, 100);
        }
    }
    // The two sets must not share an object, or changing one would change the other.
    EXPECT_NE(&g.GetChromosome(0, Genome::kSprite), &g.GetChromosome(1, Genome::kSprite));
}

TEST(Genome, CrossoverTakesAPrefixOfOneParentAndTheRestOfTheOther)
{
    // Values 1000 and up come from a, 2000 and up from b, so a single look at an allele tells its
    // parent and its position.
    const BehaviorChromosome a = Numbered<BehaviorChromosome>(1000), b = Numbered<BehaviorChromosome>(2000);
    const int n = a.GetCount();
    bool sawWholeClone = false;
    for (uint32_t seed = 1; seed < 400; ++seed) {
        platform::GlobalRandom().Seed(seed);
        std::unique_ptr<Chromosome> child(Chromosome::CrossoverAndMutate(a, b));
        // The same two draws in the same order: first which parent supplies the head, then the
        // cut.
        platform::Random p(seed);
        const bool fromA = (p.Next() >> 2) % 100 < 50;
        // The cut runs from 0 to n inclusive. At n the child is a full copy of the head's parent,
        // and at 0 a full copy of the other.
        const int k = (p.Next() >> 2) % (n + 1);
        // The child must be of the parents' kind, not a plain Chromosome.
        ASSERT_NE(dynamic_cast<BehaviorChromosome*>(child.get()), nullptr);
        ASSERT_EQ(child->GetCount(), n);
        for (int i = 0; i < n; ++i) {
            // True for a's alleles: the head when a was drawn first, the tail when it was not.
            const bool first = (i < k) == fromA;
            ASSERT_EQ((*child)[i].value, (first ? 1000 : 2000) + i) << seed << " " << i;
        }
        sawWholeClone |= k == n;
    }
    EXPECT_TRUE(sawWholeClone);
}

TEST(Genome, CrossoverOfChromosomesOfDifferentLengthsStaysInsideBoth)
{
    BehaviorChromosome shortOne = Numbered<BehaviorChromosome>(0), longOne = Numbered<BehaviorChromosome>(500);
    // With 5 and 40 alleles a cut beyond 5 would reach past the end of the short one. The child
    // takes the full length of one parent, and both argument orders are tried because either can
    // supply the head.
    shortOne.alleles.SetSize(5);
    longOne.alleles.SetSize(40);
    for (uint32_t seed = 1; seed < 100; ++seed) {
        platform::GlobalRandom().Seed(seed);
        std::unique_ptr<Chromosome> one(Chromosome::CrossoverAndMutate(shortOne, longOne));
        std::unique_ptr<Chromosome> two(Chromosome::CrossoverAndMutate(longOne, shortOne));
        EXPECT_TRUE(one->GetCount() == 5 || one->GetCount() == 40);
        EXPECT_TRUE(two->GetCount() == 5 || two->GetCount() == 40);
    }
}

TEST(Genome, GametesMakeAChildWhoseSetsComeOneFromEachParent)
{
    Genome mother, father;
    for (int set = 0; set < 2; ++set) {
        // The same position gets a different number in each of the four sets, so the child's value
        // shows which parent and set it came from.
        mother.GetChromosome(set, Genome::kLooks)[2] = Allele(10 + set, 0);
        father.GetChromosome(set, Genome::kLooks)[2] = Allele(20 + set, 0);
    }
    tlvector<Chromosome*> fromMother, fromFather;
    mother.GetGamete(fromMother);
    father.GetGamete(fromFather);
    ASSERT_EQ(fromMother.GetCount(), 3);
    EXPECT_NE(dynamic_cast<SpriteChromosome*>(fromMother[0]), nullptr);
    EXPECT_NE(dynamic_cast<BehaviorChromosome*>(fromMother[1]), nullptr);
    EXPECT_NE(dynamic_cast<LooksChromosome*>(fromMother[2]), nullptr);
    // The first gamete becomes set 0 and the second set 1.
    const Genome child(fromMother, fromFather);
    const int32_t m = child.GetChromosome(0, Genome::kLooks)[2].value;
    const int32_t f = child.GetChromosome(1, Genome::kLooks)[2].value;
    EXPECT_TRUE(m == 10 || m == 11);
    EXPECT_TRUE(f == 20 || f == 21);
    // Building the child does not take the gametes over; the caller still has to delete them.
    for (Chromosome* c : fromMother) delete c;
    for (Chromosome* c : fromFather) delete c;
}

TEST(Genome, AttitudesExpressTheTwoSpriteOrBehaviourChromosomes)
{
    Genome g;
    // An any allele in one set leaves the expression to the other, so 64 and 8 are certain without
    // seeding the generator.
    g.GetChromosome(0, Genome::kBehavior)[10] = Allele(-1, 0);
    g.GetChromosome(1, Genome::kBehavior)[10] = Allele(64, 8);
    g.GetChromosome(0, Genome::kSprite)[6].value = 0b01;
    g.GetChromosome(1, Genome::kSprite)[6].value = 0b10;
    std::unique_ptr<GoalDescriptor> goals(g.CreateBehaviorAttitudes());
    std::unique_ptr<SpriteDescriptor> sprites(g.CreateSpriteAttitudes());
    ASSERT_EQ(goals->GetCount(), 22);
    ASSERT_EQ(sprites->GetCount(), 41);
    EXPECT_EQ((*goals)[10].value, 64);
    EXPECT_EQ((*goals)[10].spread, 8);
    EXPECT_EQ((*goals)[0].value, -1);
    // State masks are united: 0b01 and 0b10 give 0b11.
    EXPECT_EQ((*sprites)[6].value, 0b11);
    EXPECT_TRUE((*sprites)[6].isStateSet);

    // A genome read with short chromosomes expresses what it has; the rest matches anything.
    g.GetChromosome(1, Genome::kBehavior).alleles.SetSize(4);
    std::unique_ptr<GoalDescriptor> shortGoals(g.CreateBehaviorAttitudes());
    // The length stays that of the kind even when one chromosome has just 4 alleles. Position 10
    // then lacks a partner and gives -1, although the other set still has an allele there.
    EXPECT_EQ(shortGoals->GetCount(), 22);
    EXPECT_EQ((*shortGoals)[10].value, -1);
}

TEST(GenomeStream, WritesBothSetsAndReadsThemBack)
{
    Genome g;
    g.GetChromosome(0, Genome::kSprite)[3].value = 0b1001;
    g.GetChromosome(0, Genome::kSprite)[3].spread = 9; // a state allele's spread still goes to the file
    g.GetChromosome(1, Genome::kBehavior)[7] = Allele(83, 21, 100, 0);
    g.GetChromosome(1, Genome::kLooks)[1] = Allele(4001, -123456); // a breed's body seed
    const std::string bytes = StreamOf(g);
    // Each set has three 4-byte lengths and 88 alleles of 15 bytes, 1332 bytes in all, and there
    // are two sets.
    EXPECT_EQ(bytes.size(), size_t(2 * (3 * 4 + (41 + 22 + 25) * 15)));
    EXPECT_EQ(bytes.substr(0, 4), I32(41));

    Genome back;
    std::istringstream in(bytes);
    back.StreamIn(in);
    EXPECT_EQ(StreamOf(back), bytes);
    // Assigning a state allele keeps the destination's spread, so a reader that went through plain
    // assignment would lose this 9.
    EXPECT_EQ(back.GetChromosome(0, Genome::kSprite)[3].spread, 9);
    // Looks chromosomes accept a negative spread, which is refused for sprite alleles.
    EXPECT_EQ(back.GetChromosome(1, Genome::kLooks)[1].spread, -123456);
    EXPECT_NE(dynamic_cast<LooksChromosome*>(&back.GetChromosome(1, Genome::kLooks)), nullptr);
}

TEST(GenomeStream, StoredLengthsWinOverTheKindsDefaults)
{
    // Set one: a sprite chromosome of 2 alleles, a behaviour one of 30, a looks one of 0; set two as written.
    const std::string allele = I32(5) + I32(1) + '\0' + I32(100) + '\1' + '\0';
    // The genome is put together by hand, because default genomes would hide a reader that ignores
    // the stored lengths.
    std::string bytes = I32(2) + allele + allele + I32(30);
    for (int i = 0; i < 30; ++i) bytes += allele;
    bytes += I32(0);
    bytes += StreamOf(Genome()); // a whole default genome: only its first set is read as set two
    Genome g;
    std::istringstream in(bytes);
    g.StreamIn(in);
    EXPECT_EQ(g.GetChromosome(0, Genome::kSprite).GetCount(), 2);
    EXPECT_EQ(g.GetChromosome(0, Genome::kBehavior).GetCount(), 30);
    EXPECT_EQ(g.GetChromosome(0, Genome::kLooks).GetCount(), 0);
    // The first length in the default genome's bytes is 41, so this also shows that set one was
    // read to its exact end.
    EXPECT_EQ(g.GetChromosome(1, Genome::kSprite).GetCount(), 41);
    // Each allele's kind comes from the stream.
    EXPECT_FALSE(g.GetChromosome(0, Genome::kSprite)[0].isStateSet);
    EXPECT_EQ(g.GetChromosome(0, Genome::kBehavior)[29].value, 5);
}

TEST(GenomeStream, BadStreamsRaiseNineAndLeaveTheGenomeAsItWas)
{
    const std::string good = StreamOf(Genome());
    const std::string negativeSpread = I32(1) + I32(5) + I32(-1) + '\0' + I32(100) + '\1' + '\0';
    // The whole genome is appended after the negative spread so that enough data follows, and the
    // spread alone is the reason for the failure.
    const std::string cases[] = {
        "",
        good.substr(0, good.size() - 1),
        I32(-1),
        I32(Chromosome::kMostAlleles + 1),
        I32(1000000) + good,       // more alleles than the data holds
        negativeSpread + good,     // a sprite allele's spread is a tolerance
    };
    for (const std::string& bytes : cases) {
        Genome g;
        // Differs from the default of -1, so a genome that was reset or partly replaced by the
        // failed read would be noticed.
        g.GetChromosome(0, Genome::kSprite)[9] = Allele(77, 1);
        std::istringstream in(bytes);
        EXPECT_EQ(Raised([&] { g.StreamIn(in); }), kErrDataCorruption) << bytes.size();
        EXPECT_EQ(g.GetChromosome(0, Genome::kSprite)[9].value, 77);
        EXPECT_EQ(g.GetChromosome(0, Genome::kSprite).GetCount(), 41);
    }
}
