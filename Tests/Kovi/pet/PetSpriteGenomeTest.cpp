// A pet without parents gets its genome from fixed rules, chance and its own looks. The cat's and the dog's
// genomes under one seed are compared with a committed dump; KOVI_UPDATE_GOLDEN=1 rewrites it.
#include "Kovi/heredity/Genome.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/LooksSupport.h"
#include "Kovi/heredity/XPhenotype.h"
#include "Kovi/pet/PetSprite.h"
#include "Model/balls/XGlomz.h"
#include "Platform/Random.h"
#include "Support/TestBreed.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace looks_test;

namespace {

// The looks test expects kTansyID back as the value of each ancestor trait. The dump prints the
// values of the looks genes too, so a new ID for the cat also needs a new dump.
constexpr uint16_t kTansyID = 31102, kDappleID = 31101;

// A pet of a kind (adjective 1: 0 cat, 1 dog, 2 neither) with its record; a body when one is named.
class GenomePet : public TestBreed<> {
public:
    // With no body named the constructor returns early: mModel stays unset and the record's adult
    // is never loaded. That is why frames and species may be null too, as in the test of the
    // levels, which needs no looks.
    GenomePet(int kind, uint16_t classID, const char* body, const char* frames, const char* species)
    {
        SetAdjValue(eAdjChrz, kind);
        mClassID = classID;
        SetKoviInfo(&mRecord);
        if (!body) return;
        // The same file is read twice with seed 77: here into the record's adult, without a model,
        // and below into mWorking together with the model. The looks test finds the 77 again as
        // the spread of the ancestor traits.
        mRecord.lnzInfo.mAdult.LoadZavevFile(body, nullptr, 77);
        mModel = new XGlomz();
        mWorking.LoadZavevFile(body, mModel, 77);
        // The pet is drawn at a size of its own, not the breed's.
        mWorking.mDefaultScales[0] = 83;
        mModel->InitGlomz(frames, &mWorking, species);
        mGlomz = mModel;
    }
    // The destructor's body runs before the members are destroyed, so the inherited mGlomz is
    // cleared while mModel still holds its reference. The base destructors then run with no model
    // set.
    ~GenomePet() override { mGlomz = nullptr; }

    KoviInfo mRecord;
    // The body the pet is drawn with. Its first scale is changed to 83 while the record's adult
    // keeps the breed's, so a test can tell which of the two a gene was read from: 90 in set 0, 83
    // in set 1.
    Zavev mWorking;
    XTRefCountSmartPtr<XGlomz> mModel;
};

// Writes one line for each allele, ordered by set, kind and gene number, so that a failed
// comparison points at the gene. Gene 8 of the sprite kind with a drawn spread of 12 gives "0
// sprite 8: value 50 spread 12 weight 0 weighting 1 noBlend 0".
std::string Dump(const Genome& genome)
{
    // The index is also cast to Genome::EKind below, so the names must stay in the order of that
    // enum's values.
    static const char* const kinds[3] = {"sprite", "behaviour", "looks"};
    std::ostringstream out;
    for (int set = 0; set < 2; ++set)
        for (int kind = 0; kind < 3; ++kind) {
            const Chromosome& c = genome.GetChromosome(set, Genome::EKind(kind));
            for (int n = 0; n < c.GetCount(); ++n)
                out << set << ' ' << kinds[kind] << ' ' << n << ": " << (c[n].isStateSet ? "states " : "value ")
                    << c[n].value << " spread " << c[n].spread << " weight " << c[n].weight << " weighting "
                    << int(c[n].weighting) << " noBlend " << int(c[n].noBlend) << '\n';
        }
    return out.str();
}

class PetGenomeTest : public LooksTest {
protected:
    std::unique_ptr<GenomePet> Cat() { return std::make_unique<GenomePet>(0, kTansyID, kTansy, "\\KviFiles\\Cat\\", "Cat"); }
    std::unique_ptr<GenomePet> Dog()
    {
        return std::make_unique<GenomePet>(1, kDappleID, kDapple, "\\KviFiles\\Dog\\", "Dog");
    }
};

// The whole sequence runs twice under one seed and must give the same text before the file is
// looked at. This tells chance from outside the generator apart from a changed rule. The cat and
// the dog share one run of draws, so one more draw for the cat's genome also shifts the dog's.
TEST_F(PetGenomeTest, OurCatAndDogGetTheSameGenomeUnderOneSeed)
{
    std::string dumps[2];
    for (std::string& dump : dumps) {
        // Seeded before the pets are built, so that any draw made while building them is repeated
        // as well.
        platform::GlobalRandom().Seed(2026);
        auto cat = Cat();
        auto dog = Dog();
        Genome catGenome, dogGenome;
        cat->CreateGenome(catGenome);
        dog->CreateGenome(dogGenome);
        dump = "cat Tansy\n" + Dump(catGenome) + "dog Dapple\n" + Dump(dogGenome);
    }
    EXPECT_EQ(dumps[0], dumps[1]);
    const std::string golden = std::string(KOVI_TEST_FIXTURES) + "/Kovi/pet/fixtures/genome_dump.txt";
    const char* update = std::getenv("KOVI_UPDATE_GOLDEN");
    // Only the exact value 1 rewrites the file. The test then ends, since reading back what was
    // just written would prove nothing.
    if (update && std::string(update) == "1") {
        std::ofstream(golden, std::ios::binary) << dumps[0];
        return;
    }
    // Read in binary, as it was written, so that line ends are not translated and the text is
    // compared byte for byte.
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in) << "cannot read " << golden << " (KOVI_UPDATE_GOLDEN=1 makes it)";
    EXPECT_EQ(dumps[0], std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

TEST_F(PetGenomeTest, FixedLevelGenesAgreeInEveryPet)
{
    // -1 as a value: drawn; the other fields are fixed.
    struct Gene {
        Genome::EKind kind;
        int n, value, weight, weighting;
        bool states;
    };
    // The row {kSprite, 11, 100, 100, 1, false} asks for value 100, weight 100 and weighting 1 in
    // gene 11. The row of gene 17 has -1 as its value, so only its other fields are checked. Each
    // row must hold in both sets of two cats and two dogs.
    const Gene genes[] = {
        {Genome::kSprite, 8, 50, 0, 1, false},      {Genome::kSprite, 9, 50, 0, 1, false},
        {Genome::kSprite, 10, 50, 0, 1, false},     {Genome::kSprite, 12, 50, 0, 1, false},
        {Genome::kSprite, 14, 50, 0, 1, false},     {Genome::kSprite, 21, 50, 0, 1, false},
        {Genome::kSprite, 22, 50, 0, 1, false},     {Genome::kSprite, 11, 100, 100, 1, false},
        {Genome::kSprite, 13, 100, 100, 1, false},  {Genome::kSprite, 16, 0, 100, 1, false},
        {Genome::kSprite, 23, 100, 100, 1, false},  {Genome::kSprite, 29, 0, 100, 1, false},
        {Genome::kSprite, 34, 100, 100, 1, false},  {Genome::kSprite, 39, 1, 100, 1, true},
        {Genome::kSprite, 40, 100, 100, 1, false},  {Genome::kSprite, 17, -1, 100, 1, false},
        {Genome::kSprite, 18, -1, 100, 0, false},   {Genome::kSprite, 6, -1, 100, 1, true},
        {Genome::kSprite, 0, -1, 100, 1, true},     {Genome::kBehavior, 0, 50, 100, 0, false},
        {Genome::kBehavior, 6, 50, 100, 0, false},  {Genome::kBehavior, 13, 0, 100, 0, false},
        {Genome::kBehavior, 17, 1, 100, 0, false},  {Genome::kBehavior, 18, 100, 100, 0, false},
        {Genome::kBehavior, 21, 50, 100, 0, false}, {Genome::kBehavior, 7, -1, 100, 0, false},
    };
    std::vector<std::unique_ptr<GenomePet>> pets;
    pets.push_back(Cat());
    pets.push_back(Cat());
    pets.push_back(Dog());
    pets.push_back(Dog());
    std::vector<std::string> dumps;
    for (auto& pet : pets) {
        Genome genome;
        pet->CreateGenome(genome);
        dumps.push_back(Dump(genome));
        for (const Gene& g : genes)
            for (int set = 0; set < 2; ++set) {
                const Allele& a = genome.GetChromosome(set, g.kind)[g.n];
                SCOPED_TRACE(std::to_string(g.kind) + " " + std::to_string(g.n) + " set " + std::to_string(set));
                if (g.value != -1) {
                    EXPECT_EQ(a.value, g.value);
                }
                EXPECT_EQ(a.weight, g.weight);
                EXPECT_EQ(a.weighting, g.weighting);
                EXPECT_EQ(a.isStateSet, g.states);
                EXPECT_EQ(a.noBlend, 0);
            }
        const Chromosome& sprite = genome.GetChromosome(0, Genome::kSprite);
        // The table fixes the value of gene 40 at 100, but its spread is drawn, so only the range
        // can be checked.
        EXPECT_TRUE(sprite[40].spread >= 25 && sprite[40].spread <= 75);
        // With adjective 1 at 0 (a cat) gene 20 is 0 in both sets.
        if (pet->GetAdjValue(eAdjChrz) == 0) {
            EXPECT_EQ(sprite[20].value, 0);
            EXPECT_EQ(genome.GetChromosome(1, Genome::kSprite)[20].value, 0);
        }
        // A gene drawn once has the same value in both sets.
        for (int n : {15, 17, 24, 28, 35})
            EXPECT_EQ(sprite[n].value, genome.GetChromosome(1, Genome::kSprite)[n].value) << n;
    }
    // The two pets of a pair are built alike, so a difference between their dumps can only come
    // from the draws.
    EXPECT_NE(dumps[0], dumps[1]) << "two pets in a row differ in what is drawn";
    EXPECT_NE(dumps[2], dumps[3]);
}

TEST_F(PetGenomeTest, LevelsDrawTheirValueOnceAndASpreadPerSet)
{
    GenomePet pet(0, kTansyID, nullptr, nullptr, nullptr);
    struct Level {
        int level, lo, hi;
    };
    // Each level stands for a range: level 2 draws from 30 to 70, while levels 0, 4 and 5 leave a
    // single value, 0, 50 and 100. Twenty rounds with a new genome each give a draw outside its
    // range a chance to show.
    const Level levels[] = {{0, 0, 0}, {1, 0, 20}, {2, 30, 70}, {3, 80, 100}, {4, 50, 50}, {5, 100, 100}, {6, 0, 100}};
    for (const Level& l : levels)
        for (int round = 0; round < 20; ++round) {
            Genome genome;
            pet.EZSetGeneSpriteTrait(genome, eAdjTug, l.level);
            pet.EZSetGeneGoalTrait(genome, 5, l.level);
            for (Genome::EKind kind : {Genome::kSprite, Genome::kBehavior}) {
                // One setter is indexed by adjective and the other by goal number. The results
                // differ only in weighting, 1 for the sprite gene and 0 for the behaviour gene.
                const int n = kind == Genome::kSprite ? int(eAdjTug) : 5;
                const Allele& a = genome.GetChromosome(0, kind)[n];
                const Allele& b = genome.GetChromosome(1, kind)[n];
                EXPECT_TRUE(a.value >= l.lo && a.value <= l.hi) << l.level << ": " << a.value;
                EXPECT_EQ(a.value, b.value);
                for (const Allele* x : {&a, &b}) {
                    EXPECT_TRUE(x->spread >= 0 && x->spread <= 50);
                    EXPECT_EQ(x->weight, 100);
                    EXPECT_EQ(x->weighting, kind == Genome::kSprite ? 1 : 0);
                }
            }
        }
}

TEST_F(PetGenomeTest, LooksComeFromTheBodyOnlyForCatsAndDogs)
{
    auto cat = Cat();
    Genome genome;
    cat->CreateGenome(genome);
    // The expected traits are worked out from the record's adult and not from mWorking, whose
    // scale was changed.
    const Zavev& adult = cat->mRecord.lnzInfo.mAdult;
    for (int set = 0; set < 2; ++set) {
        const Chromosome& looks = genome.GetChromosome(set, Genome::kLooks);
        for (int trait : kAncestorTraits) {
            EXPECT_EQ(looks[trait].value, kTansyID) << trait;
            EXPECT_EQ(looks[trait].spread, 77) << "the body's seed";
        }
        EXPECT_EQ(looks[kTraitSize].value, set == 0 ? 90 : 83) << "the breed's size, then the pet's own";
        for (int trait : {12, 13, 18, 19, 20, 23, 24}) {
            EXPECT_EQ(looks[trait].value, XPhenotype::GetTraitValueFromLnz(trait, adult)) << trait;
            EXPECT_EQ(looks[trait].spread, 0);
        }
        // A plain number, unlike the loop above, which would still pass if GetTraitValueFromLnz
        // changed for the genome and the test alike.
        EXPECT_EQ(looks[14].value, 5) << "ginger";
    }

    // A pet neither cat nor dog keeps the default looks.
    GenomePet other(2, 40000, kTansy, "\\KviFiles\\Cat\\", "Cat");
    // The pet does have Tansy's body, so the defaults below cannot come from a missing one.
    Genome plain;
    other.CreateGenome(plain);
    const LooksChromosome defaults;
    for (int set = 0; set < 2; ++set)
        for (int trait = 0; trait < LooksChromosome::kCount; ++trait)
            EXPECT_TRUE(plain.GetChromosome(set, Genome::kLooks)[trait] == defaults[trait]) << trait;
}

TEST_F(PetGenomeTest, AnImportedPetsLeftoverBlockIsGoneOnceItHasAGenome)
{
    auto cat = Cat();
    // Put in after the pet is built, so its absence below is the work of CreateGenome.
    cat->mRecord.secondEditionData = std::make_unique<std::array<int32_t, 14>>();
    Genome genome;
    cat->CreateGenome(genome);
    EXPECT_EQ(cat->mRecord.secondEditionData, nullptr);

    // Chromosomes shorter than their kind's (as a stored genome may hold) keep their length.
    Genome shorter;
    // With five alleles left, genes such as sprite gene 40 have no slot. Those that fit must still
    // be filled: kTraitEars gets the cat's ID.
    for (int set = 0; set < 2; ++set)
        for (Genome::EKind kind : {Genome::kSprite, Genome::kBehavior, Genome::kLooks})
            shorter.GetChromosome(set, kind).alleles.SetSize(5);
    cat->CreateGenome(shorter);
    EXPECT_EQ(shorter.GetChromosome(1, Genome::kLooks).GetCount(), 5);
    EXPECT_EQ(shorter.GetChromosome(0, Genome::kLooks)[kTraitEars].value, kTansyID);
}

} // namespace
