// Showing a feeling and the fierce infant: what the feeling goal hands its plan, which follow-up goal it queues
// and when it queues none, a dog's angry look at a toy leading on to burying it, and when a young paired pet
// puts on its fierce show.
#include "../MeetingTestSupport.h"

#include "Kovi/behaviour/goals/EmotionGoals.h"
#include "Kovi/toys/EmptySprite.h"

namespace behaviourtest {
namespace {

// A pet of a chosen kind, 1 for a dog and 0 for a cat, whose own trait 1 and nearby toy are set by
// the test.
class FeelingPet : public MeetPet {
public:
    explicit FeelingPet(int16_t id = 1, int kind = 1) : MeetPet(id) { SetAdjValue(eAdjChrz, kind); }
    // Replaces trait 1 only, and only when the pet is asked about itself. Other traits and other
    // characters keep the answers of MeetPet.
    int GetTraitValue2(const CharacterSprite* character, BehaviorTrait trait) const override
    {
        return trait == 1 && character == this ? trait1 : MeetPet::GetTraitValue2(character, trait);
    }
    VrelSprite* GetCloseToy(VrelSprite*) override { return closeToy; }
    bool GetIsInfant() const override { return true; }

    int trait1 = 50;
    VrelSprite* closeToy = nullptr;
};

class EmotionGoalsTest : public MeetingTest {
protected:
    // The commands are released while the base fixture is still set up, so they do not outlive
    // what its TearDown takes apart.
    void TearDown() override
    {
        commands.reset();
        MeetingTest::TearDown();
    }
    // Runs a feeling goal to its end (its plan stood in by `plan` when given) and answers the goals queued after
    // it, as (goal, first target, first and second parameter).
    struct Queued {
        int goal;
        VrelSprite* target1;
        int p1, p2;
        bool operator==(const Queued&) const = default;
    };
    std::vector<Queued> Feel(FeelingPet& pet, const GoalToken& goal, ScriptedPlan::ExecuteFn plan = {})
    {
        std::vector<Queued> queued;
        for (int follow : {int(eGoalBurySprite), int(eGoalBringToyInShame), int(eGoalCatFight), int(eGoalWrestlePet)})
            InstallGoal(follow, [&queued](CharacterSprite&, GoalToken& token) {
                queued.push_back({token.kind, token.target1.get(), token.parameters[0], token.parameters[1]});
                // Finishing at once takes the follow-up off the stack, which lets the run end when
                // the stack is empty.
                token.status = eGoalFinished;
            });
        if (plan) InstallPlan(ePlanEmotional, plan);
        // Assigning alone would build the new commands while the old ones still exist, so the old
        // ones go first. New commands for each call also keep the records of earlier pets out,
        // even if a later pet gets the same address.
        commands.reset();
        commands = std::make_unique<MeetCommands>();
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(1);
        pet.Goals().AddGoal(goal);
        RunMeeting({&pet}, *commands, 400, 2, [&] { return pet.Goals().GetGoal(0).kind == -1; });
        // An empty top shows that the goal ended by itself and not because the 400 frames ran out.
        EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
        return queued;
    }

    std::unique_ptr<MeetCommands> commands;
};

TEST_F(EmotionGoalsTest, TheFeelingGoalHandsItsPlanTheSpriteAndParametersAndQueuesTheFollowUpItChose)
{
    // The goal token carries own as its first target and the row's sprite as its second. Two
    // different toys show which of them reaches the plan and the follow-up.
    GoalToy bone(300, "bone"), own(301, "own");
    struct Row {
        const char* what;
        VrelSprite* about;
        bool planSucceeds;
        int followUp;
        std::vector<Queued> queued;
    };
    const Row rows[] = {
        {"a follow-up chosen", &bone, true, eGoalBringToyInShame, {{eGoalBringToyInShame, &bone, 7, -1}}},
        {"none chosen", &bone, true, -1, {}},
        {"the plan failed", &bone, false, eGoalBringToyInShame, {}},
        {"no sprite: the goal keeps its own", Get_EmptySprite(), true, eGoalBringToyInShame,
         {{eGoalBringToyInShame, &own, 7, -1}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        FeelingPet pet;
        PlanToken seen;
        const std::vector<Queued> queued =
            Feel(pet, GoalToken(eGoalEmotional, 98, &own, r.about, 497, 0, 1), [&](CharacterSprite&, PlanToken& t) {
                seen = t;
                GoalToken& goal = *pet.Goals().GetActiveGoalToken();
                // The goal's 497 has moved to the plan by now, and the slot is cleared so that the
                // plan can use it for its answer.
                EXPECT_EQ(goal.parameters[0], -1) << "the goal's parameters are handed over";
                EXPECT_EQ(goal.target1.get(), IsEmpty(r.about) ? &own : r.about);
                // This is how a plan chooses what comes next: the follow-up goal goes into the
                // first parameter and that goal's own first parameter into the second. Here
                // eGoalBringToyInShame with 7 is queued as (goal, sprite, 7, -1), while -1 queues
                // nothing. A failed plan queues nothing whatever it wrote.
                goal.parameters[0] = r.followUp;
                goal.parameters[1] = 7;
                if (r.planSucceeds) pet.Goals().PlanSuccess();
                else pet.Goals().PlanFailure();
            });
        EXPECT_EQ(seen.target1.get(), IsEmpty(r.about) ? &own : r.about);
        EXPECT_EQ(seen.parameters[0], 497);
        EXPECT_EQ(seen.parameters[1], 0);
        EXPECT_EQ(seen.parameters[2], 1);
        EXPECT_EQ(queued, r.queued);
    }
}

TEST_F(EmotionGoalsTest, ADogAngryAtAToyGoesOnToBuryItFourTimesInFiveWhenTraitOneIsLow)
{
    GoalToy bone(300, "bone");
    int buried = 0;
    const int runs = 400;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(run);
        FeelingPet dog;
        // The lowest trait 1 instead of the default 50, so that the chance of burying applies.
        dog.trait1 = 0;
        // Queued as the pet's feelings queue it: the toy, action 497, a turn, mean eyes.
        const std::vector<Queued> queued = Feel(dog, GoalToken(eGoalEmotional, 98, &bone, &bone, 497, 1, 1));
        ASSERT_LE(queued.size(), 1u);
        if (queued.empty()) continue;
        EXPECT_EQ(queued[0], (Queued{eGoalBurySprite, &bone, -1, -1}));
        ++buried;
        // The angry action must have been played in any run that led to burying, so the follow-up
        // cannot replace the show of feeling.
        EXPECT_NE(std::find(commands->records[&dog].begin(), commands->records[&dog].end(), "Act(497)"),
                  commands->records[&dog].end());
    }
    // 80 in 100 of 400 runs is 320, so 285 to 355 pass. The standard deviation is 8, which puts
    // the margin at more than four of them.
    EXPECT_NEAR(buried, runs * 80 / 100, 35);

    // The cat gets the same low trait as the dog, so only its kind can account for the difference.
    FeelingPet cat(2, 0);
    cat.trait1 = 0;
    for (int run = 0; run < 50; ++run)
        EXPECT_TRUE(Feel(cat, GoalToken(eGoalEmotional, 98, &bone, &bone, 497, 1, 1)).empty()) << "a cat never buries";
}

TEST_F(EmotionGoalsTest, AYoungPairedPetPutsOnItsFierceShowOnlyWithAToyCloseByAndItsPartnerAbout)
{
    const Goal* goal = SBehaviorRegistry::GetGoal(eGoalFierceInfant);
    EXPECT_TRUE(goal->GetAllowWhenPaired()) << "only a paired pet is ever proposed";
    EXPECT_TRUE(goal->GetAllowInfant());
    GoalToy ball(300, "ball"), other(301, "other");
    // Each row misses one condition and must get weight 0. In the last row the pet is paired and
    // has a toy close by, but no pet with the partner's id 4242 was created.
    struct Row {
        const char* what;
        GoalSearchContext context;
        int paired;
        VrelSprite* closeToy;
        VrelSprite* target1;
        VrelSprite* target2;
    } const rows[] = {
        {"not paired", eSearchIdling, -1, &ball, nullptr, nullptr},
        {"after an event", eSearchEvent, 4242, &ball, nullptr, nullptr},
        {"no toy close by", eSearchIdling, 4242, nullptr, nullptr, nullptr},
        {"a first target handed in", eSearchIdling, 4242, &ball, &other, nullptr},
        {"a second target handed in", eSearchIdling, 4242, &ball, nullptr, &other},
        {"the partner is not in the scene", eSearchIdling, 4242, &ball, nullptr, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        FeelingPet pet;
        pet.SetDependentID(int16_t(r.paired));
        pet.closeToy = r.closeToy;
        int priority = 0, p1 = -1, p2 = -1, p3 = -1;
        // The filter takes its targets by reference and may change them, so each row gets its own
        // pointers.
        XTSmartPtr<VrelSprite> a = r.target1, b = r.target2;
        EXPECT_EQ(SBehaviorRegistry::GetGoal(eGoalFierceInfant)
                      ->Filter(pet, r.context, EventName(-1), priority, a, b, p1, p2, p3),
                  0);
    }
}

} // namespace
} // namespace behaviourtest
