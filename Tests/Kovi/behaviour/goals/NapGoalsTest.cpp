// The cat's nap: who proposes it, and the chain of stages a pet with nowhere to sleep runs through (an action in
// place, a nap on the spot, the closing action). Plans are stood in for by recorders that end as told.
#include "../PlanHarness.h"

#include "Kovi/behaviour/goals/NapGoals.h"
#include "Kovi/toys/EmptySprite.h"

namespace behaviourtest {
namespace {

// Checks the cat nap from three sides: the weight its Filter gives, the plans a whole run starts,
// and the table that links its stages. NappingPet is a grown, fairly tired pet with no shelf
// around, which sends the run down the path for having nowhere to sleep. The recorders in
// NapGoalTest log each plan and report success from inside it, so the goal moves on without a real
// plan being played.
class NappingPet : public GoalPet {
public:
    NappingPet()
    {
        InitPetSprite_SetUtilitySprites();
        record.biorhythms[KoviInfoPOD::kAge].SetVal(40);
        // Energy 50 is below the limit of 80, so an unchanged pet counts as tired enough to nap.
        PetSprite::SetPetBiorhythm3(this, eBioEnergy, 50);
    }
    bool GetIsNewborn() const override { return false; }
    bool GetIsInfant() const override { return false; }
    bool IsShelfHere0() const override { return false; }
};

struct NapPlanRun {
    int plan;
    int p1, p2, p3;
    // The comparison lets a whole run be checked against a list in one step, and the stream
    // operator below makes a mismatch readable.
    bool operator==(const NapPlanRun& o) const { return plan == o.plan && p1 == o.p1 && p2 == o.p2 && p3 == o.p3; }
};

std::ostream& operator<<(std::ostream& out, const NapPlanRun& r)
{
    return out << "plan " << r.plan << " (" << r.p1 << ", " << r.p2 << ", " << r.p3 << ")";
}

class NapGoalTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        // The basket, pick-up and swat plans are recorded too, so a run that strayed into them
        // would show up as an extra entry.
        for (int plan : {ePlanCatNap, ePlanMetascript, ePlanPickUpSprite, ePlanSwatSprite, ePlanInBasket})
            InstallPlan(plan, [this](CharacterSprite& character, PlanToken& token) {
                runs.push_back({token.kind, token.parameters[0], token.parameters[1], token.parameters[2]});
                // Success has to be reported here, since the goal waits for its plan to end before
                // it goes to the next stage.
                dynamic_cast<PetSprite&>(character).GetGoalManager()->PlanSuccess();
            });
    }
    // Asks with event 0 and no second target. The priority is handed out only to callers that pass
    // a pointer for it.
    int Ask(NappingPet& pet, VrelSprite* target, GoalSearchContext context, int* priority = nullptr)
    {
        int prio = 0, p1 = -1, p2 = -1, p3 = -1;
        XTSmartPtr<VrelSprite> t1 = target, t2;
        const int weight =
            SBehaviorRegistry::GetGoal(eGoalCatNap)->Filter(pet, context, EventName(0), prio, t1, t2, p1, p2, p3);
        if (priority) *priority = prio;
        return weight;
    }

    ScriptedCommands commands;
    std::vector<NapPlanRun> runs;
};

TEST_F(NapGoalTest, ATiredCatWithNothingProposedNapsAndADogOrAProposedSpriteIsRefused)
{
    struct Case {
        const char* what;
        int energy;
        bool dog;
        bool target;
        GoalSearchContext context;
        bool proposed;
    } const cases[] = {
        {"energy 80", 80, false, false, eSearchIdling, true},
        {"energy 81", 81, false, false, eSearchIdling, false},
        {"the personality search", 20, false, false, eSearchPersonality, true},
        {"the biorhythm search", 20, false, false, eSearchBiorhythm, false},
        {"a dog", 20, true, false, eSearchIdling, false},
        {"a proposed target", 20, false, true, eSearchIdling, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NappingPet pet;
        PetSprite::SetPetBiorhythm3(&pet, eBioEnergy, c.energy);
        // The value 1 makes the pet a dog and 0 a cat; the goal refuses the dog even at energy 20.
        pet.SetAdjValue(eAdjChrz, c.dog ? 1 : 0);
        GoalToy toy(300, "toy");
        int priority = 0;
        const int weight = Ask(pet, c.target ? &toy : nullptr, c.context, &priority);
        if (!c.proposed) {
            EXPECT_EQ(weight, 0);
            continue;
        }
        Personality& p = *pet.GetPersonality();
        // Each division drops its remainder separately. Attitudes of 50, 40 and 51 give 50 / 3 +
        // (40 + 51) / 2 = 16 + 45 = 61.
        EXPECT_EQ(weight, p.MatchAttitude(DataValue(0, 50), 2) / 3 +
                              (p.MatchAttitude(DataValue(0, 50), 0) + p.MatchAttitude(DataValue(100, 50), 7)) / 2);
        EXPECT_EQ(priority, 75);
    }
}

TEST_F(NapGoalTest, WithNowhereToSleepThePetActsInPlaceNapsOnTheSpotAndEnds)
{
    NappingPet pet;
    pet.Goals().SetGoalProcessingFlag(true);
    SetFrame(1);
    pet.Goals().AddGoal(GoalToken(eGoalCatNap, 75, nullptr, nullptr, -1, -1, -1));
    // Kind -1 in slot 0 means no goal is left. The 40 frames are only an upper bound for a goal
    // that doesn't end.
    RunFrames({&pet}, commands, 40, 2, [&pet] { return pet.Goals().GetGoal(0).kind == -1; });
    EXPECT_EQ(runs, (std::vector<NapPlanRun>{{ePlanCatNap, 36, GoalCatNap::kNapAction, 0},
                                          {ePlanCatNap, 8, 0, 1},
                                          {ePlanMetascript, GoalCatNap::kClosingAction, 0, 0}}));
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
}

TEST_F(NapGoalTest, EachStageLeadsToTheNextInTheSearchOrder)
{
    // From stage 0 the chain is 0, 1, 3, 6 and then -1, the end. The other stages join it, as 8
    // does through 1 and 4 through 3, so no starting stage can loop.
    const int expected[][2] = {{0, 1}, {1, 3}, {2, 1}, {3, 6}, {4, 3}, {5, 6}, {6, -1}, {7, 6}, {8, 1}};
    for (const auto& e : expected) EXPECT_EQ(GoalCatNap::NextStage(e[0]), e[1]) << "stage " << e[0];
}

} // namespace
} // namespace behaviourtest
