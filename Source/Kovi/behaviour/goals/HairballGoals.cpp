/*
 * Keeps a table of cats and other pets that have groomed themselves, and uses it to decide when a
 * cat may cough up a hairball. GoalGroom adds an entry through GroomedWell, Filter proposes the
 * goal while an entry exists, and CoughedUp removes it. The table is shared by all pets and lives
 * as long as the program.
 */
#include "Kovi/behaviour/goals/HairballGoals.h"

#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/EmptySprite.h"
#include "Platform/Random.h"

#include <map>

namespace {


constexpr int kHairballTrait = 11;
// The quiet states a cat coughs from.
constexpr int kQuietStates[] = {0, 3};

// The pets with a hairball due, and the frame of their groom; an entry whose pet has gone is dropped when seen.
struct Due {
    XTSmartPtr<PetSprite> pet;
    long frame = 0;
};
// The key is a bare address and is only compared, never followed. The smart pointer in the entry
// tells whether the pet is still there.
std::map<const PetSprite*, Due>& DuePets()
{
    static std::map<const PetSprite*, Due> pets;
    return pets;
}
const Due* Find(PetSprite& pet)
{
    auto& pets = DuePets();
    const auto it = pets.find(&pet);
    if (it == pets.end()) return nullptr;
    // A pet may be created at the address of one that has gone. The stored pointer then no longer
    // matches, and the stale entry is erased instead of making the newcomer due.
    if (it->second.pet.get() != &pet) {
        pets.erase(it);
        return nullptr;
    }
    return &it->second;
}

} // namespace

GoalHairball::GoalHairball() : Goal(20042, "hairball", true, kDefaultOwnerTag) { SetFlagMask(0); }

void GoalHairball::GroomedWell(PetSprite& pet)
{
    auto& pets = DuePets();
    // Forget pets that have gone, so the table stays as small as the pets on the stage.
    for (auto it = pets.begin(); it != pets.end();) it = it->second.pet.get() ? std::next(it) : pets.erase(it);
    // A second groom overwrites the entry, so the frame count starts again from the latest one.
    pets[&pet] = Due{XTSmartPtr<PetSprite>(&pet), pet.GetFrameCounter()};
}

void GoalHairball::CoughedUp(PetSprite& pet) { DuePets().erase(&pet); }

bool GoalHairball::IsDue(PetSprite& pet) { return Find(pet) != nullptr; }

long GoalHairball::FramesSinceGroom(PetSprite& pet)
{
    const Due* due = Find(pet);
    return due ? pet.GetFrameCounter() - due->frame : 0;
}

int GoalHairball::Filter(CharacterSprite& character, GoalSearchContext context, EventName, int& priority,
                         XTSmartPtr<VrelSprite>& target1, XTSmartPtr<VrelSprite>& target2, int&, int&, int&)
{
    if (!PassesFilterGates(character)) return 0;
    auto* pet = dynamic_cast<PetSprite*>(&character);
    if (!pet || (context != eSearchBiorhythm && context != eSearchIdling)) return 0;
    if (pet->GetAdjValue(eAdjChrz) != 0) return 0;
    const int state = pet->GetCurrentState();
    if (state != kQuietStates[0] && state != kQuietStates[1]) return 0;
    if (!IsDue(*pet)) return 0;
    const bool recent = FramesSinceGroom(*pet) < kRecentFrames;
    // The second roll is made only if the first misses and the groom is under 600 frames old. With
    // even rolls that gives about 29 in 100 (5 + 95 × 0.25) while recent, and 5 in 100 afterwards.
    if (!(platform::GamePercent() < kAnyTimeChance || (recent && platform::GamePercent() < kRecentChance))) return 0;
    if (!IsEmpty(target1.get()) || !IsEmpty(target2.get())) return 0;
    target1 = Get_EmptySprite();
    target2 = Get_EmptySprite();
    priority = 99;
    // A trait value below 1 gives a fixed 200 and skips the personality match.
    if (pet->GetTraitValue2(pet, kHairballTrait) < 1) return 200;
    const Personality* personality = pet->GetPersonality();
    return personality ? personality->MatchAttitude(DataValue(100, 75), kHairballTrait) : 0;
}

void GoalHairball::Execute(CharacterSprite& character, GoalToken& token)
{
    switch (token.status) {
    case eGoalNew:
        character.DetachSprites(-1, 666);
        token.plan.kind = ePlanHairball;
        return;
    // Either outcome ends the goal. The due entry is not touched here, as clearing it is left to
    // CoughedUp.
    case eGoalPlanSucceeded:
    case eGoalPlanFailed: token.status = eGoalFinished; return;
    default: return;
    }
}
