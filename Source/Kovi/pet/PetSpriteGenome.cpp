// A pet that comes without parents gets its genome gene by gene: fixed levels, chance, and its own looks.
#include "Engine/core/XMath.h"
#include "Kovi/heredity/Genome.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/XPhenotype.h"
#include "Kovi/pet/PetLooks.h"
#include "Kovi/pet/PetSprite.h"
#include "Model/balls/XGlomz.h"
#include "Model/description/Zavev.h"

#include <functional>

namespace {

// Turns a level into a gene value. Levels 4 and 5 are fixed at 50 and 100, levels 1, 2, 3 and 6
// draw from a range, and level 0 or an unlisted level gives 0.
int LevelValue(int level)
{
    switch (level) {
    case 1: return rand2(0, 20);
    case 2: return rand2(30, 70);
    case 3: return rand2(80, 100);
    case 4: return 50;
    case 5: return 100;
    case 6: return rand2(0, 100);
    default: return 0;
    }
}

Allele States(int state)
{
    Allele a(Allele::Kind::kStates, 100, 1);
    // A state is stored as one set bit, not as its number: state 3 becomes 8. It must lie between
    // 0 and 31 for the shift to be defined; the largest used here is 24.
    a.value = int32_t(1u << state);
    return a;
}

// A genome read from a file may hold shorter chromosomes: genes past their end are left out.
void Set(Genome& genome, int set, Genome::EKind kind, int n, const Allele& allele)
{
    Chromosome& c = genome.GetChromosome(set, kind);
    if (n >= 0 && n < c.GetCount()) c[n] = allele;
}

// Both sets receive the identical allele, so a random value in it is drawn once, by the caller.
void SetBoth(Genome& genome, Genome::EKind kind, int n, const Allele& allele)
{
    for (int set = 0; set < 2; ++set) Set(genome, set, kind, n, allele);
}

// One of the choices at even odds.
template <size_t N>
int OneOf(const int (&choices)[N])
{
    // Repeating an entry in the array raises its odds, which case 7 of ConstructGenome uses.
    return choices[rand2(0, int(N) - 1)];
}

} // namespace

// Writes the looks genes from the pet's own description. Traits that fit none of the branches, and
// trait 0, keep what the genome already held.
void ConstructLooks(Genome& genome, const Zavev& adult, const Zavev& current, uint16_t breed)
{
    for (int trait = 1; trait < kTraitCount; ++trait) {
        Allele allele;
        if (XPhenotype::IsAncestorTrait(trait))
            allele = Allele(breed, int32_t(adult.GetRandSeed()), 100, 1);
        else if (trait == kTraitSize)
            allele = Allele(adult.mDefaultScales[0], 0, 100, 1);
        else if ((trait >= kTraitEyeColor && trait <= kTraitSpotFactor) || trait == kTraitLegOffset ||
                 trait == kTraitBodyOffset)
            allele = Allele(XPhenotype::GetTraitValueFromLnz(trait, adult), 0, 100, 1);
        else
            continue;
        SetBoth(genome, Genome::kLooks, trait, allele);
    }
    // Has to follow the loop, which put the adult scale into both sets. Afterwards set 0 carries
    // the adult size and set 1 the current one.
    Set(genome, 1, Genome::kLooks, kTraitSize, Allele(current.mDefaultScales[0], 0, 100, 1));
}

void PetSprite::CreateGenome(Genome& genome)
{
    ConstructGenome(genome);
    // A pet brought over from the second edition has no use for what its old file left once it has a genome.
    if (KoviInfo* info = GetKoviInfo()) info->secondEditionData.reset();
}

// The value is drawn once and shared by both sets, while each set draws its own spread: level 2
// may give 45 in both, with spreads 10 and 37. The goal version differs in the chromosome and in a
// last argument of 0.
void PetSprite::EZSetGeneSpriteTrait(Genome& genome, EAdj n, TraitLevel level)
{
    const int value = LevelValue(level);
    for (int set = 0; set < 2; ++set) Set(genome, set, Genome::kSprite, n, Allele(value, rand2(0, 50), 100, 1));
}

void PetSprite::EZSetGeneGoalTrait(Genome& genome, BehaviorTrait n, TraitLevel level)
{
    const int value = LevelValue(level);
    for (int set = 0; set < 2; ++set)
        Set(genome, set, Genome::kBehavior, n, Allele(value, rand2(0, 50), 100, 0));
}

// Fills sprite genes from 6 up, then the behaviour genes, then the looks. The sprite genes below 6
// are not touched here. Most cases hand a level to the sprite and goal helpers; the others need
// their own ranges, states or odds.
void PetSprite::ConstructGenome(Genome& genome)
{
    const int a1 = GetAdjValue(eAdjChrz);
    const bool dog = a1 == 1;
    auto sprite = [&](int n, int level) { EZSetGeneSpriteTrait(genome, EAdj(n), TraitLevel(level)); };
    auto goal = [&](int n, int level) { EZSetGeneGoalTrait(genome, BehaviorTrait(n), TraitLevel(level)); };
    // Each set draws its own value and spread.
    auto perSet = [&](int n, uint8_t weighting, const std::function<int()>& value, int spreadLo, int spreadHi) {
        for (int set = 0; set < 2; ++set) {
            // Drawn in a statement of its own so that the value always comes before the spread;
            // C++ leaves the order of evaluating arguments open.
            const int v = value();
            Set(genome, set, Genome::kSprite, n, Allele(v, rand2(spreadLo, spreadHi), 100, weighting));
        }
    };

    for (int n = 6; n < SpriteChromosome::kCount; ++n) {
        switch (n) {
        case 6: {
            static constexpr int kLikely[] = {4, 5, 2, 3}, kOther[] = {7, 9, 0, 1, 8, 11};
            // Each likely state comes up in 23.75 percent of pets, each of the other six in under
            // 1 percent.
            SetBoth(genome, Genome::kSprite, n, States(percentChance(95) ? OneOf(kLikely) : OneOf(kOther)));
            break;
        }
        case 7: {
            // In kYes state 1 fills four of six places, so it is drawn two times in three.
            static constexpr int kYes[] = {1, 1, 1, 1, 11, 7}, kNo[] = {0, 2, 2, 3, 7, 4};
            // A dog gets a second chance through the 5 percent draw, which makes 95.25 percent in
            // all; other pets have just the 5.
            const bool b = (dog && percentChance(95)) || percentChance(5);
            SetBoth(genome, Genome::kSprite, n, States(b ? OneOf(kYes) : OneOf(kNo)));
            break;
        }
        case 8: case 9: case 10: case 12: case 14: case 21: case 22:
            // Never counted in a similarity.
            SetBoth(genome, Genome::kSprite, n, Allele(50, 0, 0, 1));
            break;
        case 11: case 13: case 23: case 25: case 26: case 33: case 34: sprite(n, 5); break;
        case 15: sprite(n, percentChance(50) ? 0 : 5); break;
        case 16: case 29: case 30: sprite(n, 0); break;
        case 17: sprite(n, 6); break;
        // The draw sits inside the lambda, so the sets decide separately: both get 0 in 81 percent
        // of pets, and one can have 0 while the other has 100.
        case 18: perSet(n, 0, [&] { return percentChance(90) ? 0 : 100; }, 0, 25); break;
        case 19: {
            // Drawn outside the lambda so that both sets fall on the same side. Usually a dog gets
            // 50 to 100 and another pet 0 to 25; in one case of ten it is 0 to 25 for the dog and
            // 75 to 100 for the other.
            const bool c = percentChance(90);
            perSet(n, 1, [&] { return c ? (dog ? rand2(50, 100) : rand2(0, 25)) : (dog ? rand2(0, 25) : rand2(75, 100)); },
                   0, 25);
            break;
        }
        case 20: {
            const bool c = percentChance(90);
            perSet(n, 1, [&] { return !dog ? 0 : c ? rand2(50, 100) : rand2(0, 25); }, 0, 25);
            break;
        }
        case 24: case 27: case 31: sprite(n, a1 == 0 ? 3 : 1); break;
        case 28: sprite(n, 2); break;
        case 32: sprite(n, percentChance(a1 == 0 ? 90 : 20) ? 0 : 5); break;
        case 35: sprite(n, percentChance(50) ? 3 : 1); break;
        case 36: sprite(n, percentChance(a1 == 0 ? 95 : 75) ? 5 : 0); break;
        case 37: {
            int state = 0;
            // State 0 stays in 85 percent of pets. The rest is split evenly between the groups 1
            // to 7 and 8 to 24, so a single state of the smaller group is the likelier one.
            if (percentChance(15)) state = percentChance(50) ? rand2(1, 7) : rand2(8, 24);
            SetBoth(genome, Genome::kSprite, n, States(state));
            break;
        }
        case 38: {
            int state = 0;
            if (percentChance(50)) {
                state = rand2(1, 6);
                // State 6 is kept only where a1 is 0; elsewhere it turns into 0, which raises the
                // odds of state 0 there from 50 to about 58 percent.
                if (state == 6 && a1 != 0) state = 0;
            }
            SetBoth(genome, Genome::kSprite, n, States(state));
            break;
        }
        case 39: SetBoth(genome, Genome::kSprite, n, States(0)); break;
        case 40: perSet(n, 1, [] { return 100; }, 25, 75); break;
        default: break;
        }
    }

    for (int n = 0; n < BehaviorChromosome::kCount; ++n) {
        switch (n) {
        case 0: case 1: case 2: case 3: case 4: case 5: case 6:
            SetBoth(genome, Genome::kBehavior, n, Allele(50, 0, 100, 0));
            break;
        case 7: case 8: goal(n, 3); break;
        case 9: goal(n, a1 == 0 ? 1 : 0); break;
        case 10: case 14: case 15: case 20: goal(n, 2); break;
        case 11: goal(n, 1); break;
        case 12: goal(n, percentChance(15) ? 1 : 0); break;
        case 13: case 19: goal(n, 0); break;
        // A dog gets 100 without a draw; another pet gets it one time in ten.
        case 16: goal(n, dog || percentChance(10) ? 5 : 0); break;
        case 17: SetBoth(genome, Genome::kBehavior, n, Allele(1, 0, 100, 0)); break;
        case 18: goal(n, 5); break;
        case 21: goal(n, 4); break;
        default: break;
        }
    }
    // A pet with another value of a1 has its sprite and behaviour genes by now but gets no looks
    // genes.
    if (a1 != 0 && a1 != 1) return;
    const KoviInfo* info = GetKoviInfo();
    const Zavev* current = mGlomz ? mGlomz->GetZavev() : nullptr;
    // The two descriptions stand in for each other: without a valid adult one the current one
    // serves as both, and without a current one the adult does. With neither, the looks are left
    // alone.
    const Zavev* adult = info && info->lnzInfo.mAdult.IsValid() ? &info->lnzInfo.mAdult : current;
    if (adult) ConstructLooks(genome, *adult, current ? *current : *adult, GetClassID());
}
