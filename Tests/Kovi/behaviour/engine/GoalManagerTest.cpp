/*
 * Exercises the goal stack of a pet: where AddGoal puts a goal, how a search fills the to-do list
 * and draws from it, and how goals start, get displaced, resume, give way and finish. Tests script
 * goals and plans with InstallGoal and InstallPlan, then stack tokens on a GoalPet, which notes
 * the pauses, clean-ups and goal generation asked of it. Slot 0 is the top and the one that runs.
 * With goal processing off the stack just holds what it is given; with it on, AddGoal and
 * PlanSuccess run goals within the call, so the order of those calls matters throughout.
 */
#include "../GoalTestSupport.h"

#include "Kovi/pet/WatchWindow.h"
#include "Kovi/world/Ledge.h"

#include <map>
#include "Support/TestBreed.h"

namespace behaviourtest {
namespace {

using Stack = std::vector<std::pair<int, int>>;

class GoalManagerTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        // The test pets are newborns (a record of age 0), who would want to wriggle: the searches here weigh only
        // the goals each test wants.
        InstallGoal(eGoalNewbornWriggle, FinishesAtOnce());
    }
};

TEST_F(GoalManagerTest, AddGoalPlacesEachGoalByPriorityAndRefusesWhatFindsNoRoom)
{
    struct Case {
        const char* what;
        Stack adds; // the last one is the goal under test
        bool asleep;
        Stack after;
        bool warned;
    };
    // From 98 up a new goal goes in front of its equals, so goals 0 to 9 added in turn at 100 end
    // up as 9 down to 0. Ten is also all the stack holds, which leaves the eleventh goal, at 99,
    // without a slot.
    Stack tenAt100, tenAt100Top;
    for (int goal = 0; goal < 10; ++goal) tenAt100.emplace_back(goal, 100);
    for (int goal = 9; goal >= 0; --goal) tenAt100Top.emplace_back(goal, 100);
    Stack tenAndOne = tenAt100;
    tenAndOne.emplace_back(20, 99);
    // A repeated goal takes the new priority even when that is lower: 33 at 80 followed by 33 at
    // 40 leaves just the 40, now behind goal 2 at 60. Refusals differ too: priority 0 and a
    // sleeping pet are silent, while a full stack and an unregistered goal warn.
    const Case cases[] = {
        {"below 98 behind an equal goal", {{1, 80}, {2, 60}, {3, 40}, {4, 60}}, false,
         {{1, 80}, {2, 60}, {4, 60}, {3, 40}}, false},
        {"from 98 in front of an equal goal", {{1, 100}, {2, 98}, {4, 98}}, false, {{1, 100}, {4, 98}, {2, 98}}, false},
        {"a sleeping pet takes 100", {{4, 100}}, true, {{4, 100}}, false},
        {"a sleeping pet ignores 99", {{4, 99}}, true, {}, false},
        {"priority 0 is dropped without a word", {{1, 80}, {4, 0}}, false, {{1, 80}}, false},
        {"ten goals of 100 leave no room for 99", tenAndOne, false, tenAt100Top, true},
        {"the same goal about the same sprite replaces the old one", {{33, 80}, {2, 60}, {33, 40}}, false,
         {{2, 60}, {33, 40}}, false},
        {"goal 10 may stand twice", {{eGoalCarryPet, 80}, {eGoalCarryPet, 40}}, false,
         {{eGoalCarryPet, 80}, {eGoalCarryPet, 40}}, false},
        {"of three 50s below the top the newest two stay", {{1, 80}, {2, 50}, {3, 50}, {4, 50}}, false,
         {{1, 80}, {3, 50}, {4, 50}}, false},
        {"of three 25s likewise", {{1, 80}, {2, 25}, {3, 25}, {4, 25}}, false, {{1, 80}, {3, 25}, {4, 25}}, false},
        {"a goal that is not registered", {{1, 80}, {ePetGoalCount, 60}}, false, {{1, 80}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoalPet pet;
        for (size_t i = 0; i < c.adds.size(); ++i) {
            // Sleep begins and the trace is emptied just before the last add, so the earlier goals
            // are stacked normally and any warning found belongs to the goal under test.
            if (i + 1 == c.adds.size()) {
                pet.asleep = c.asleep;
                traced.clear();
            }
            pet.Goals().AddGoal(MakeGoal(c.adds[i].first, c.adds[i].second));
        }
        EXPECT_EQ(Slots(pet.Goals()), c.after);
        EXPECT_EQ(Traced("## WARNING: Cannot add goal"), c.warned);
    }
}

TEST_F(GoalManagerTest, TheOwnersFilterDecidesThePriorityAndAFilteredZeroFindsNoSlot)
{
    GoalPet pet;
    // The filter may change the priority in place: goal 4 goes in at 61 instead of 60. Goal 5 is
    // turned to 0, and unlike a goal added at 0, which is dropped silently, it ends in the warning
    // about finding no slot.
    pet.filter = [](int goal, int& priority) { priority = goal == 5 ? 0 : priority + 1; };
    pet.Goals().AddGoal(MakeGoal(4, 60));
    pet.Goals().AddGoal(MakeGoal(5, 70));
    EXPECT_EQ(Slots(pet.Goals()), (Stack{{4, 61}}));
    EXPECT_TRUE(Traced("## WARNING: Cannot add goal 5, all other goals are of higher priority"));
}

TEST_F(GoalManagerTest, ARunOfSevenAtFiftyTrimsOnlyFifties)
{
    // A manager that lets the stack fill before it trims.
    class LateTrim : public GoalManager {
    public:
        // AddGoal's own trimming comes through this override, so with trim off more than two goals
        // of 50 can pile up.
        void TrimGoals(int priority, int keep) override
        {
            if (trim) GoalManager::TrimGoals(priority, keep);
        }
        bool trim = false;
    };
    GoalPet pet;
    // The pet is handed the manager, and the test keeps a typed pointer to reach the trim switch.
    auto* goals = new LateTrim;
    pet.SetGoalManager(goals);
    goals->InitGoalManager(&pet);
    goals->AddGoal(MakeGoal(1, 90));
    // Equals below 98 queue behind one another, so goals 2 to 8 stand with the oldest nearest the
    // top. With the 90, the 40 and the 30 they fill all ten slots.
    for (int goal = 2; goal <= 8; ++goal) goals->AddGoal(MakeGoal(goal, 50));
    goals->AddGoal(MakeGoal(9, 40));
    goals->AddGoal(MakeGoal(11, 30));
    ASSERT_EQ(Slots(*goals).size(), 10u);

    goals->trim = true;
    // Keeps the newest two goals of exactly 50, so 2 to 6 go and 7 and 8 stay. Lower priorities
    // must survive, although they stand behind the goals being removed.
    goals->TrimGoals(50, 2);
    // The five oldest 50s go; the 40 and the 30 stay.
    EXPECT_EQ(Slots(*goals), (Stack{{1, 90}, {7, 50}, {8, 50}, {9, 40}, {11, 30}}));
}

// With processing on, one AddGoal call does the whole start: clean-up, the goal's Execute, the
// first plan step and the entry in the history. No UpdateGoals is needed, so code that adds a goal
// must expect it to have run by the time the call returns.
TEST_F(GoalManagerTest, ANewTopGoalStartsWithinAddGoal)
{
    int executions = 0;
    std::vector<int> steps;
    InstallGoal(eGoalIdle, [&](CharacterSprite& pet, GoalToken& token) {
        ++executions;
        // RunsPlan builds a handler, which is called here on the spot so that the execution can be
        // counted around it.
        RunsPlan(ePlanPlayFetch)(pet, token);
    });
    InstallPlan(ePlanPlayFetch, [&](CharacterSprite&, PlanToken& token) { steps.push_back(token.stepIndex); });
    GoalPet pet;
    GoalToy ball(40);
    pet.Goals().SetGoalProcessing(true);
    pet.Goals().AddGoal(MakeGoal(eGoalIdle, 60, &ball));

    EXPECT_EQ(executions, 1);
    // The plan is dispatched with index 0 and the token then stands at 1, so stepIndex names the
    // next step to run, not the one just done.
    EXPECT_EQ(steps, (std::vector<int>{0}));
    const GoalToken& top = pet.Goals().GetGoal(0);
    EXPECT_EQ(top.status, eGoalRunning);
    EXPECT_EQ(top.plan.stepIndex, 1);
    EXPECT_EQ(top.plan.target1.get(), &ball);
    EXPECT_EQ(pet.cleanUps, 1);
    XTimestamp started;
    ASSERT_TRUE(pet.Goals().GetGoalFromHistory(eGoalIdle, started));
    // The fixture's clock stands at this second until a test advances it.
    EXPECT_EQ(started.GetTime(), 1700000000);

    // A goal below the top waits.
    pet.Goals().AddGoal(MakeGoal(eGoalGroom, 40));
    EXPECT_EQ(executions, 1);
    EXPECT_EQ(pet.Goals().GetGoal(1).status, eGoalNew);
}

TEST_F(GoalManagerTest, TheHistoryKeepsOneTimePerGoalAndAnswersWhetherItWasRecent)
{
    InstallGoal(eGoalIdle, FinishesAtOnce());
    GoalPet pet;
    pet.Goals().SetGoalProcessing(true);
    pet.Goals().AddGoal(MakeGoal(eGoalIdle, 60));
    // The clock takes milliseconds and the history is asked in seconds. After 30 seconds a window
    // of 31 still includes the start and one of 30 does not, so the comparison is strict.
    clock.Advance(30000);
    EXPECT_TRUE(pet.Goals().DidGoalRecently(eGoalIdle, 31));
    EXPECT_FALSE(pet.Goals().DidGoalRecently(eGoalIdle, 30));
    EXPECT_FALSE(pet.Goals().DidGoalRecently(eGoalGroom, 1000));

    pet.Goals().AddGoal(MakeGoal(eGoalIdle, 60));
    XTimestamp started;
    ASSERT_TRUE(pet.Goals().GetGoalFromHistory(eGoalIdle, started));
    // The second start overwrites the first time instead of adding another entry. A goal that was
    // never started has no time at all and is never recent.
    EXPECT_EQ(started.GetTime(), 1700000030);
    EXPECT_FALSE(pet.Goals().GetGoalFromHistory(eGoalGroom, started));
}

TEST_F(GoalManagerTest, TheSearchWeighsEachWantedGoalByThePetsAttitude)
{
    // The attitude scales the desire in whole steps of 50: 49 gives a factor of 0, 50 and 99 give
    // 1, and 100 gives 2. A desire of 5 therefore weighs 0, 5, 5 and 10 in the first four rows.
    struct Case {
        int learned; // attitude 50 + learned
        int desire;
        int weight;
        bool drawn;
    };
    const Case cases[] = {
        {-1, 5, 0, false}, {0, 5, 5, true}, {49, 5, 5, true}, {50, 5, 10, true}, {0, -3, -3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "attitude " << 50 + c.learned << ", desire " << c.desire);
        InstallGoal(eGoalIdle, FinishesAtOnce(), [&c](int& priority) {
            priority = 60;
            return c.desire;
        });
        GoalPet pet;
        pet.LearnGoal(eGoalIdle, c.learned);
        traced.clear();
        pet.Goals().SearchAndAddGoal(eSearchIdling, eNoEvent, nullptr, nullptr, false);

        // An entry with a weight of zero or less is still listed and traced; it just cannot be
        // drawn, so the stack stays empty in those rows. The list also outlives the draw, which is
        // why it can be read here.
        ASSERT_EQ(pet.Goals().GetToDoList().GetCount(), 1);
        const GoalRequestToken& entry = pet.Goals().GetToDoList()[0];
        EXPECT_EQ(entry.kind, eGoalIdle);
        EXPECT_EQ(entry.weight, c.weight);
        EXPECT_EQ(entry.priority, 60);
        EXPECT_TRUE(Traced("##### 0 Adding idle (" + std::to_string(c.weight) + ") to ToDoList of pet " +
                           std::to_string(pet.GetSessionID())));
        EXPECT_EQ(Slots(pet.Goals()), c.drawn ? (Stack{{eGoalIdle, 60}}) : Stack{});
        EXPECT_EQ(Traced("#####->Chose goal 0"), c.drawn);
    }
}

TEST_F(GoalManagerTest, WithNoGoalWantedTheSearchSaysSoAndAddsNothing)
{
    GoalPet pet;
    pet.Goals().SearchAndAddGoal(eSearchIdling, eNoEvent, nullptr, nullptr, false);
    EXPECT_TRUE(Traced("##### No goals found"));
    EXPECT_EQ(pet.Goals().GetToDoList().GetCount(), 0);
    EXPECT_TRUE(Slots(pet.Goals()).empty());
}

TEST_F(GoalManagerTest, AnIdlePetSearchesForItsNextGoalWhenItsStackIsEmpty)
{
    InstallGoal(eGoalIdle, RunsPlan(ePlanPlayFetch), [](int& priority) {
        priority = 40;
        return 3;
    });
    InstallPlan(ePlanPlayFetch, {});
    // A plain TestBreed instead of GoalPet, so that the pet's own goal generation runs and not the
    // hook that GoalPet offers to tests.
    TestBreed<> pet;
    EXPECT_EQ(pet.GetActiveGoal(), nullptr);
    pet.GetGoalManager()->SetGoalProcessing(true);
    pet.GetGoalManager()->UpdateGoals();
    EXPECT_EQ(Slots(*pet.GetGoalManager()), (Stack{{eGoalIdle, 40}}));
    // The active goal is the registered object itself, not a copy, so pointers may be compared.
    EXPECT_EQ(pet.GetActiveGoal(), SBehaviorRegistry::s_registeredGoals[eGoalIdle]);
    EXPECT_EQ(pet.GetGoalManager()->GetGoal(0).status, eGoalRunning);
}

TEST_F(GoalManagerTest, TheSearchNeedsSpritesThePetKnowsAndNoBlockingGoal)
{
    // Forcing excuses an unknown first sprite but not an unknown second one, and it does not get
    // past a blocking goal on top.
    struct Case {
        const char* what;
        bool known1, known2, force, blocked;
        bool searched;
    };
    const Case cases[] = {
        {"both known", true, true, false, false, true},
        {"first unknown", false, true, false, false, false},
        {"first unknown, forced", false, true, true, false, true},
        {"second unknown, forced", true, false, true, false, false},
        {"the running goal blocks the search", true, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int asked = 0;
        InstallGoal(eGoalGroom, FinishesAtOnce(), [&asked](int&) {
            // Counting the calls shows whether the search took place at all. The answer of 0 means
            // nothing is wanted, so the count is the sole effect.
            ++asked;
            return 0;
        });
        // The last argument makes the sleep goal block searches. It is the top goal in all rows,
        // so the flag alone decides.
        InstallGoal(eGoalSleep, FinishesAtOnce(), {}, c.blocked);
        GoalPet pet;
        GoalToy ball(40), bone(41);
        if (c.known1) pet.GetPersonality()->LearnAboutSprite(&ball);
        if (c.known2) pet.GetPersonality()->LearnAboutSprite(&bone);
        pet.Goals().AddGoal(MakeGoal(eGoalSleep, 90));
        // Processing is off here and the sleep goal has not started, yet as the top goal it is the
        // one whose blocking flag counts.
        pet.Goals().SearchAndAddGoal(eSearchEvent, eNoEvent, &ball, &bone, c.force);
        EXPECT_EQ(asked > 0, c.searched);
    }
}

TEST_F(GoalManagerTest, AToDoListHeavierThanTheNarrowDrawReachesItsLaterEntries)
{
    InstallGoal(eGoalIdle, FinishesAtOnce(), [](int& priority) {
        priority = 60;
        return 8000;
    });
    InstallGoal(eGoalGroom, FinishesAtOnce(), [](int& priority) {
        priority = 60;
        return 8000;
    });
    std::map<int, int> drawn;
    // Two weights of 8000 make a total of 16000, so each goal should win about 100 of the 200
    // runs. The standard deviation is about 7, which puts the limit of 60 far below chance
    // variation. A new pet per run keeps the stack empty before each draw.
    for (int run = 0; run < 200; ++run) {
        GoalPet pet;
        pet.Goals().SearchAndAddGoal(eSearchIdling, eNoEvent, nullptr, nullptr, false);
        ASSERT_EQ(Slots(pet.Goals()).size(), 1u);
        ++drawn[Slots(pet.Goals())[0].first];
    }
    // A draw of 0 to 8191 could never pass the first entry's 8000.
    EXPECT_GT(drawn[eGoalGroom], 60);
    EXPECT_GT(drawn[eGoalIdle], 60);
}

TEST_F(GoalManagerTest, ARunningGoalAtFiftyOrSixtyIsLiftedToSeventyFiveOnTheNextUpdate)
{
    // The lift applies to exactly 50 and 60: 59 lies between them and stays as it is.
    const std::pair<int, int> cases[] = {{50, 75}, {60, 75}, {59, 59}, {75, 75}, {99, 99}};
    InstallGoal(eGoalIdle, RunsPlan(ePlanPlayFetch));
    InstallPlan(ePlanPlayFetch, {});
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before);
        GoalPet pet;
        pet.Goals().AddGoal(MakeGoal(eGoalIdle, before));
        // Nothing runs while processing is off, so the priority is still the one given; turning it
        // on below brings the goal to run and lifts it.
        EXPECT_EQ(pet.Goals().GetGoal(0).priority, before);
        pet.Goals().SetGoalProcessing(true);
        EXPECT_EQ(pet.Goals().GetGoal(0).priority, after);
    }
}

TEST_F(GoalManagerTest, InsideAContainerGoalsAreDeletedOnlyWhenForced)
{
    // The left field is what remains after deleting everything below slot 0. From four goals that
    // is 1 when the deletion is allowed, and still 4 in a container without force.
    struct Case {
        bool inContainer, force;
        size_t left;
    };
    const Case cases[] = {{true, false, 4}, {true, true, 1}, {false, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inContainer << c.force);
        GoalPet pet;
        GoalToy ball(40);
        for (int goal = 1; goal <= 4; ++goal) pet.Goals().AddGoal(MakeGoal(goal, 90 - goal, &ball));
        pet.inContainer = c.inContainer;
        pet.Goals().DeleteAllGoalsBeyondIndex(0, c.force);
        EXPECT_EQ(Slots(pet.Goals()).size(), c.left);
        pet.Goals().DeleteAllGoalsWithSprite(&ball, c.force);
        // All four goals are about the ball, so where deletion is allowed the last one goes too.
        // In the refused case the stack has to be untouched a second time.
        EXPECT_EQ(Slots(pet.Goals()).size(), c.left == 1 ? 0u : c.left);
    }
}

TEST_F(GoalManagerTest, GoalsAboutASpriteGoWhereverTheSpriteStands)
{
    GoalPet pet;
    GoalToy ball(40), bone(41);
    pet.Goals().AddGoal(MakeGoal(1, 90, &ball));
    pet.Goals().AddGoal(MakeGoal(2, 80, &bone));
    pet.Goals().AddGoal(MakeGoal(3, 70, nullptr, &ball));
    pet.Goals().AddGoal(MakeGoal(4, 60, &bone, &ball));
    pet.Goals().AddGoal(MakeGoal(5, 50));
    // Null must match nothing. Goal 5 has no sprites and goals 1 to 3 have one empty target each,
    // so treating null as a value to look for would empty the stack.
    pet.Goals().DeleteAllGoalsWithSprite(nullptr, true);
    EXPECT_EQ(Slots(pet.Goals()).size(), 5u);
    // Either target is enough: goals 1, 3 and 4 name the ball as first or second sprite and go,
    // from the top and from the middle alike.
    pet.Goals().DeleteAllGoalsWithSprite(&ball, false);
    EXPECT_EQ(Slots(pet.Goals()), (Stack{{2, 80}, {5, 50}}));
}

TEST_F(GoalManagerTest, GetCurrentGoalOfMatchesGoalTargetsAndPriority)
{
    GoalPet pet;
    GoalToy ball(40), bone(41);
    pet.Goals().AddGoal(MakeGoal(1, 90, &ball));
    pet.Goals().AddGoal(MakeGoal(2, 80, &bone, &ball));
    pet.Goals().AddGoal(MakeGoal(3, 70));
    // A goal of -1 stands for any goal and a null target for any target. With nothing at all asked
    // for, as in the first row, the answer is null and not the top goal; a minimum priority of 75
    // is enough to make it slot 0.
    struct Case {
        int goal;
        VrelSprite* target1;
        VrelSprite* target2;
        int minPriority;
        int slot; // -1 none
    };
    const Case cases[] = {
        {-1, nullptr, nullptr, 0, -1}, {-1, nullptr, nullptr, 75, 0}, {3, nullptr, nullptr, 0, 2},
        {3, nullptr, nullptr, 71, -1}, {-1, &bone, nullptr, 0, 1}, {-1, nullptr, &ball, 0, 1},
        {1, &bone, nullptr, 0, -1},    {2, &bone, &ball, 80, 1},
    };
    // The minimum is inclusive: goal 2 stands at 80 and is found with 80, while goal 3 at 70 is
    // not found with 71.
    for (const Case& c : cases) {
        const GoalToken* found = pet.Goals().GetCurrentGoalOf(c.goal, c.target1, c.target2, c.minPriority);
        EXPECT_EQ(found, c.slot < 0 ? nullptr : &pet.Goals().GetGoal(c.slot))
            << c.goal << " " << c.target1 << " " << c.target2 << " " << c.minPriority;
    }
}

TEST_F(GoalManagerTest, AlreadyDoingSomethingOnTheToDoListAsksForAStackedGoalAtLeastAsHigh)
{
    struct Case {
        const char* what;
        int wantedPriority;
        bool listed;
        bool doing;
    };
    const Case cases[] = {
        // The search itself leaves out a goal stacked at least as high, so nothing is left to answer for.
        {"the stacked goal stands higher", 60, false, false},
        {"the stacked goal stands lower", 75, true, false},
        {"above the running goal", 95, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallGoal(eGoalGroom, FinishesAtOnce(), [&c](int& priority) {
            priority = c.wantedPriority;
            return 1;
        });
        GoalPet pet;
        pet.Goals().AddGoal(MakeGoal(eGoalSleep, 90));
        pet.Goals().AddGoal(MakeGoal(eGoalGroom, 70));
        // SearchGoals fills the list without drawing from it, so the stack still holds just the 90
        // and the 70 when the question below is asked.
        pet.Goals().SearchGoals(eSearchIdling, eNoEvent, nullptr, nullptr);
        EXPECT_EQ(pet.Goals().GetToDoList().GetCount(), c.listed ? 1 : 0);
        EXPECT_EQ(pet.Goals().NewAlreadyDoingSomethingOnToDoList(), c.doing);
    }
    GoalPet idle;
    // A pet that has neither searched nor stacked a goal must answer no as well.
    EXPECT_FALSE(idle.Goals().NewAlreadyDoingSomethingOnToDoList());
}

TEST_F(GoalManagerTest, ADisplacedGoalIsSavedAsideAndResumesItsPlanWhereItMeantTo)
{
    std::vector<int> steps;
    InstallGoal(eGoalIdle, RunsPlan(ePlanPlayFetch));
    InstallGoal(eGoalGroom, FinishesAtOnce());
    InstallPlan(ePlanPlayFetch, [&](CharacterSprite&, PlanToken& token) {
        steps.push_back(token.stepIndex);
        // Step 0 stays running, so the idle goal remains on top after AddGoal and its token can be
        // edited below.
        if (token.stepIndex == 0) token.status = ePlanRunning;
    });
    GoalPet pet;
    pet.Goals().SetGoalProcessing(true);
    pet.Goals().AddGoal(MakeGoal(eGoalIdle, 60));
    // This is the live token in slot 0, so the edits have to come before the next AddGoal moves
    // the slots.
    GoalToken& running = *pet.Goals().GetActiveGoalToken();
    running.plan.stepIndex = 5;
    // A pending goToStep wins over stepIndex on resuming: the plan goes on at 8, not at 5, and the
    // token then stands at 9 with its update count back at 0.
    running.plan.goToStep = 8;
    steps.clear();

    // The groom goal takes the top, finishes at once, and the idle goal comes back.
    pet.Goals().AddGoal(MakeGoal(eGoalGroom, 80));
    EXPECT_EQ(pet.Goals().GetSavedGoal().kind, eGoalIdle);
    EXPECT_EQ(pet.Goals().GetSavedGoal().status, eGoalInterrupted);
    EXPECT_EQ(pet.pauses, (std::vector<int>{eGoalGroom}));
    // Back on top at 60, it is lifted to 75.
    EXPECT_EQ(Slots(pet.Goals()), (Stack{{eGoalIdle, 75}}));
    EXPECT_EQ(steps, (std::vector<int>{8}));
    EXPECT_EQ(pet.Goals().GetGoal(0).status, eGoalRunning);
    EXPECT_EQ(pet.Goals().GetGoal(0).plan.stepIndex, 9);
    EXPECT_EQ(pet.Goals().GetGoal(0).plan.stepUpdates, 0);
}

TEST_F(GoalManagerTest, ARunningGoalPushedDownComesBackOnlyWhenItsClassKeepsIt)
{
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        std::vector<int> idleSteps;
        // The last argument is the class's keep-when-interrupted flag, the one thing that differs
        // between the two rounds.
        InstallGoal(eGoalIdle, RunsPlan(ePlanPlayFetch), {}, false, keep);
        InstallPlan(ePlanPlayFetch, [&](CharacterSprite&, PlanToken& token) {
            idleSteps.push_back(token.stepIndex);
            token.status = ePlanRunning;
        });
        InstallGoal(eGoalGroom, RunsPlan(ePlanBattEyes));
        InstallPlan(ePlanBattEyes, [](CharacterSprite&, PlanToken& token) { token.status = ePlanRunning; });
        GoalPet pet;
        pet.Goals().SetGoalProcessing(true);
        pet.Goals().AddGoal(MakeGoal(eGoalIdle, 60));
        // No goToStep is set this time, so a kept goal goes back to where its step began: from
        // index 6 the plan is taken up again at 4.
        pet.Goals().GetActiveGoalToken()->plan.stepIndex = 6;
        idleSteps.clear();

        pet.Goals().AddGoal(MakeGoal(eGoalGroom, 80));
        // Idle waits at 75 and not at 60 because it was lifted while it ran. When it is not kept
        // it vanishes from the stack and is not saved aside either.
        EXPECT_EQ(Slots(pet.Goals()), keep ? (Stack{{eGoalGroom, 80}, {eGoalIdle, 75}}) : (Stack{{eGoalGroom, 80}}));
        EXPECT_EQ(pet.Goals().GetSavedGoal().kind, keep ? eGoalIdle : -1);

        // The groom goal ends: a kept goal resumes the step it was in, a dropped one leaves the pet to choose.
        const int generatedBefore = pet.generated;
        pet.Goals().PlanSuccess();
        EXPECT_EQ(Slots(pet.Goals()), keep ? (Stack{{eGoalIdle, 75}}) : Stack{});
        EXPECT_EQ(idleSteps, keep ? (std::vector<int>{4}) : std::vector<int>{});
        EXPECT_EQ(pet.generated - generatedBefore, keep ? 0 : 1);
    }
}

TEST_F(GoalManagerTest, AGoalThatIsNotKeptAndWaitsBelowTheTopStartsWhenItsTurnComes)
{
    // Only a running goal is interrupted: one that never ran keeps its place whatever its class says.
    int idleStarts = 0;
    InstallGoal(eGoalIdle, [&](CharacterSprite&, GoalToken& token) {
        ++idleStarts;
        token.status = eGoalFinished;
    }, {}, false, false);
    InstallGoal(eGoalGroom, RunsPlan(ePlanBattEyes));
    InstallGoal(eGoalSleep, FinishesAtOnce());
    InstallPlan(ePlanBattEyes, [](CharacterSprite&, PlanToken& token) { token.status = ePlanRunning; });
    GoalPet pet;
    pet.Goals().SetGoalProcessing(true);
    pet.Goals().AddGoal(MakeGoal(eGoalGroom, 80));
    pet.Goals().AddGoal(MakeGoal(eGoalIdle, 40));
    // A third goal goes in below while groom is still running. Idle, which its class would not
    // keep if interrupted, must not be dropped by this change to the stack.
    pet.Goals().AddGoal(MakeGoal(eGoalSleep, 30));
    EXPECT_EQ(Slots(pet.Goals()), (Stack{{eGoalGroom, 80}, {eGoalIdle, 40}, {eGoalSleep, 30}}));
    // Ending groom brings idle to the top and starts it within the same call.
    pet.Goals().PlanSuccess();
    EXPECT_EQ(idleStarts, 1);
}

// A proposal at or below the stacked priority is skipped when it concerns the same goal and the
// same first sprite; the second sprite does not matter. Against a fetch at 98, proposals of 25 and
// 98 leave it alone, while 99 or another ball goes on the list.
TEST_F(GoalManagerTest, TheSearchLeavesAGoalUnderWayAloneWhenItIsProposedAgainNoHigher)
{
    struct Case {
        const char* what;
        bool waiting;     // the fetch waits below a goal of 100 instead of running
        int proposed;     // the priority the fetch is proposed at again
        bool sameBall;
        bool otherPartner;
        bool noTarget;
        bool added;       // the proposal goes on the to-do list as usual
    };
    const Case cases[] = {
        {"running, proposed lower", false, 25, true, false, false, false},
        {"running, proposed at its own priority", false, 98, true, false, false, false},
        {"running, proposed lower with another partner", false, 25, true, true, false, false},
        {"waiting, proposed lower", true, 25, true, false, false, false},
        {"about nothing, proposed again", false, 98, true, false, true, false},
        {"proposed higher", false, 99, true, false, false, true},
        {"about another ball", false, 25, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int fetchStarts = 0;
        InstallGoal(eGoalPlayFetch, [&](CharacterSprite& pet, GoalToken& token) {
            if (token.status == eGoalNew) ++fetchStarts;
            RunsPlan(ePlanPlayFetch)(pet, token);
        }, [&c](int& priority) {
            priority = c.proposed;
            return 5;
        });
        InstallPlan(ePlanPlayFetch, [](CharacterSprite&, PlanToken& token) { token.status = ePlanRunning; });
        InstallGoal(eGoalSleep, RunsPlan(ePlanCatNap));
        InstallPlan(ePlanCatNap, [](CharacterSprite&, PlanToken& token) { token.status = ePlanRunning; });
        GoalPet pet;
        // The two balls share the number 40 and the two partners 41, so they can be told apart
        // just by the object, not by the number.
        GoalToy ball(40), otherBall(40), partner(41), otherPartner(41);
        VrelSprite* target = c.noTarget ? nullptr : &ball;
        pet.Goals().SetGoalProcessing(true);
        // A goal of 100 on top keeps the fetch at 98 waiting in slot 1, where it stays eGoalNew.
        if (c.waiting) pet.Goals().AddGoal(MakeGoal(eGoalSleep, 100));
        pet.Goals().AddGoal(MakeGoal(eGoalPlayFetch, 98, target, c.noTarget ? nullptr : &partner));
        const int slot = c.waiting ? 1 : 0;
        // Forgets the first start, so that a count above 0 means the fetch was started over.
        fetchStarts = 0;

        VrelSprite* proposedBall = c.noTarget ? nullptr : c.sameBall ? &ball : &otherBall;
        VrelSprite* proposedPartner = c.noTarget ? nullptr : c.otherPartner ? &otherPartner : &partner;
        // Clears the list before the search, so that the count checked below holds this proposal
        // alone.
        pet.Goals().NewResetToDoList();
        pet.Goals().SearchGoals(eSearchEvent, eEventThrown, proposedBall, proposedPartner);
        pet.Goals().NewAddGoalFromToDoList(false);

        EXPECT_EQ(pet.Goals().GetToDoList().GetCount(), c.added ? 1 : 0);
        // Once the proposal is listed it may take over the stack, so the checks that the fetch is
        // unchanged apply just to the skipped rows.
        if (c.added) continue;
        EXPECT_TRUE(Traced("##### playFetch is already under way"));
        const GoalToken& fetch = pet.Goals().GetGoal(slot);
        EXPECT_EQ(fetch.kind, eGoalPlayFetch);
        EXPECT_EQ(fetch.priority, 98);
        EXPECT_EQ(fetch.target2.get(), c.noTarget ? nullptr : &partner);
        EXPECT_EQ(fetch.status, c.waiting ? eGoalNew : eGoalRunning);
        EXPECT_EQ(fetchStarts, 0);
    }
}

// The pause rule adds nothing after a pause or a look-around, which works only if it is told the
// number of the goal that was overwritten. Told about groom instead, it could queue one pause
// after another. The list must hold that one number, so the rule is asked once.
TEST_F(GoalManagerTest, OverwritingAReplaceablePauseOrLookAroundQueuesNoPauseForTheNewGoal)
{
    // The pause rule is asked about the goal that was overwritten.
    for (const int replaced : {int(eGoalPause), int(eGoalLookAroundAtToys), int(eGoalIdle)}) {
        SCOPED_TRACE(replaced);
        InstallGoal(replaced, [](CharacterSprite&, GoalToken& token) {
            token.replace = true;
            token.status = eGoalRunning;
            token.plan.kind = ePlanPlayFetch;
        });
        InstallGoal(eGoalGroom, [](CharacterSprite&, GoalToken& token) { token.plan.kind = ePlanPlayFetch; });
        InstallPlan(ePlanPlayFetch, {});
        GoalPet pet;
        pet.Goals().SetGoalProcessing(true);
        pet.Goals().AddGoal(MakeGoal(replaced, 60));
        pet.Goals().AddGoal(MakeGoal(eGoalGroom, 80));
        EXPECT_EQ(pet.pauses, (std::vector<int>{replaced}));
    }
}

TEST_F(GoalManagerTest, AGoalThatAsksToBeReplacedIsOverwrittenByTheNextTopGoal)
{
    for (const bool pause : {false, true}) {
        SCOPED_TRACE(pause);
        int groomed = 0;
        InstallGoal(eGoalIdle, [](CharacterSprite&, GoalToken& token) {
            token.replace = true;
            token.status = eGoalRunning;
            token.plan.kind = ePlanPlayFetch;
        });
        InstallGoal(eGoalGroom, [&groomed](CharacterSprite&, GoalToken& token) {
            ++groomed;
            token.plan.kind = ePlanPlayFetch;
        });
        InstallPlan(ePlanPlayFetch, {});
        GoalPet pet;
        // GoalPet answers that a pause was added without adding one. The manager takes its word
        // and leaves groom on top without running it, hence the count of 0 in that round.
        pet.pauseAnswer = pause;
        pet.Goals().SetGoalProcessing(true);
        pet.Goals().AddGoal(MakeGoal(eGoalIdle, 60));
        pet.Goals().AddGoal(MakeGoal(eGoalGroom, 80));
        // The replaced goal is gone and not pushed down to slot 1, as an interrupted goal would
        // be.
        EXPECT_EQ(Slots(pet.Goals()), (Stack{{eGoalGroom, 80}}));
        EXPECT_EQ(pet.pauses, (std::vector<int>{eGoalIdle}));
        // A pause goal added by the pet stands in for the update.
        EXPECT_EQ(groomed, pause ? 0 : 1);
    }
}

// Switching processing off and on again treats the top goal like one that comes back. Normally the
// plan resumes at the beginning of its step, from index 6 to 4, and the token then stands at 5.
// With replace set the goal is dropped instead and the one waiting below gets its turn.
TEST_F(GoalManagerTest, TurningGoalsBackOnResumesThePlanOrDropsAGoalThatAskedToBeReplaced)
{
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace);
        std::vector<int> steps;
        InstallGoal(eGoalIdle, RunsPlan(ePlanPlayFetch));
        InstallPlan(ePlanPlayFetch, [&](CharacterSprite&, PlanToken& token) {
            steps.push_back(token.stepIndex);
            token.status = ePlanRunning;
        });
        // Grooming stood in by a goal that ends as soon as it runs.
        InstallGoal(eGoalGroom, FinishesAtOnce());
        GoalPet pet;
        pet.Goals().SetGoalProcessing(true);
        pet.Goals().AddGoal(MakeGoal(eGoalIdle, 60));
        pet.Goals().AddGoal(MakeGoal(eGoalGroom, 40));
        pet.Goals().GetActiveGoalToken()->plan.stepIndex = 6;
        pet.Goals().GetActiveGoalToken()->replace = replace;
        pet.Goals().SetGoalProcessing(false);
        // Emptied while processing is off, so that just the steps run by turning it back on are
        // compared.
        steps.clear();
        pet.Goals().SetGoalProcessing(true);
        if (replace) {
            // The idle goal is gone; groom ran and finished, and the pet generated the next.
            EXPECT_TRUE(Slots(pet.Goals()).empty());
            EXPECT_TRUE(steps.empty());
        } else {
            EXPECT_EQ(steps, (std::vector<int>{4}));
            EXPECT_EQ(pet.Goals().GetGoal(0).plan.stepIndex, 5);
        }
    }
}

// With nothing on top there is no goal to start, and -1 must not slip through as a goal number. A
// dispatch would show as an entry for -1 in the history, as a trace about an unregistered goal or
// as a failure in BehaviorChecker.
TEST_F(GoalManagerTest, MinusOneIsNeverDispatchedWhenTheStackStaysOrFallsEmpty)
{
    struct Case {
        const char* what;
        bool asleep;
        ScriptedGoal::ExecuteFn execute;
    };
    const Case cases[] = {
        {"a sleeping pet refuses what generation offers", true, FinishesAtOnce()},
        {"the goal empties the stack",
         false,
         [](CharacterSprite& pet, GoalToken&) {
             static_cast<PetSprite&>(pet).GetGoalManager()->DeleteAllGoalsBeyondIndex(-1, true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BehaviorChecker::Start();
        InstallGoal(eGoalIdle, c.execute);
        GoalPet pet;
        pet.asleep = c.asleep;
        bool once = false;
        // Offers the goal a single time; without the flag the emptied stack would be filled again
        // whenever the pet is asked. At 99 the offer is just under the 100 that a sleeping pet
        // accepts, so the first case refuses it.
        pet.generate = [&once](GoalPet& self) {
            if (!once) self.Goals().AddGoal(MakeGoal(eGoalIdle, 99));
            once = true;
        };
        traced.clear();
        pet.Goals().SetGoalProcessing(true);
        pet.Goals().UpdateGoals();
        EXPECT_TRUE(Slots(pet.Goals()).empty());
        XTimestamp time;
        EXPECT_FALSE(pet.Goals().GetGoalFromHistory(-1, time));
        EXPECT_FALSE(Traced("not registered"));
        EXPECT_TRUE(BehaviorChecker::Failures().empty())
            << (BehaviorChecker::Failures().empty() ? "" : BehaviorChecker::Failures()[0]);
        BehaviorChecker::Stop();
    }
}

TEST_F(GoalManagerTest, AGoalThatRegeneratesItselfRunsOnceAFrameWellInsideTheNestingCap)
{
    int executions = 0;
    InstallGoal(eGoalIdle, [&executions](CharacterSprite& pet, GoalToken& token) {
        ++executions;
        FinishesAtOnce()(pet, token);
    });
    BehaviorChecker::Start();
    GoalPet pet;
    // Offers a new goal whenever the pet is asked for one. Each goal finishes at once, so
    // finishing, generating and starting would nest without end if a frame did not limit it.
    pet.generate = [](GoalPet& self) { self.Goals().AddGoal(MakeGoal(eGoalIdle, 60)); };
    SetFrame(1);
    pet.Goals().SetGoalProcessing(true);
    pet.Goals().UpdateGoals();

    // The goal generated after the first one finished waits for the next frame.
    EXPECT_EQ(executions, 1);
    // The goal that finished has left the stack and no generated one has taken its place yet, so
    // callers must expect an empty stack between frames.
    EXPECT_TRUE(Slots(pet.Goals()).empty());
    EXPECT_FALSE(Traced("re-entered"));
    EXPECT_TRUE(BehaviorChecker::Failures().empty());

    SetFrame(2);
    pet.Goals().UpdateGoals();
    EXPECT_EQ(executions, 2);
    // An update called from outside in the same frame may still start a goal for an empty stack.
    pet.Goals().UpdateGoals();
    EXPECT_EQ(executions, 3);
}

TEST_F(GoalManagerTest, UpdatesPastTheCallsOfOneFrameWaitForTheNext)
{
    InstallGoal(eGoalIdle, RunsPlan(ePlanPlayFetch));
    int steps = 0;
    InstallPlan(ePlanPlayFetch, [&steps](CharacterSprite&, PlanToken&) { ++steps; });
    BehaviorChecker::Start();
    GoalPet pet;
    SetFrame(1);
    pet.Goals().AddGoal(MakeGoal(eGoalIdle, 60));
    pet.Goals().SetGoalProcessing(true);
    // Drops the step that ran when processing was turned on, though its two entries still count
    // against the frame.
    steps = 0;
    // The failure reports entry 65, so the cap is 64. Two entries are spent already, which leaves
    // 62, or 31 updates at two entries each; the rest of the 40 do nothing.
    for (int i = 0; i < 40; ++i) pet.Goals().UpdateGoals();
    // Each update enters twice (the goals and the plan); turning goals on started the goal with two entries.
    EXPECT_EQ(steps, (GoalManager::kMostCallsPerFrame - 2) / 2);
    // Several updates hit the cap, but it is reported once for the frame.
    ASSERT_EQ(BehaviorChecker::Failures().size(), 1u);
    EXPECT_NE(BehaviorChecker::Failures()[0].find("entered 65 times in one frame"), std::string::npos)
        << BehaviorChecker::Failures()[0];
    SetFrame(2);
    pet.Goals().UpdateGoals();
    // The count starts afresh with the frame number, so one more update gives one more step, 32 in
    // all.
    EXPECT_EQ(steps, (GoalManager::kMostCallsPerFrame - 2) / 2 + 1);
}

// Reports carry the serial of the goal they belong to, because by the time a state reports,
// another goal may be on top. A report whose serial is not the active goal's is dropped with a
// warning instead of being applied to the wrong plan.
TEST_F(GoalManagerTest, AStepReportFromADisplacedGoalsStateIsDropped)
{
    InstallGoal(eGoalIdle, RunsPlan(ePlanPlayFetch));
    InstallGoal(eGoalGroom, RunsPlan(ePlanPlayFetch));
    InstallPlan(ePlanPlayFetch, [](CharacterSprite&, PlanToken& token) {
        if (token.stepIndex == 0) token.status = ePlanRunning;
    });
    GoalPet pet;
    GoalManager& goals = pet.Goals();
    goals.SetGoalProcessing(true);
    goals.AddGoal(MakeGoal(eGoalIdle, 60));
    // Taken while idle is on top; it plays the part of a state that remembers which goal began it.
    const uint32_t idle = goals.GetActiveGoalSerial();
    goals.AddGoal(MakeGoal(eGoalGroom, 80));
    const uint32_t groom = goals.GetActiveGoalSerial();
    ASSERT_NE(idle, groom);
    ASSERT_NE(idle, 0u);

    // The idle goal's state reports late: the groom plan must not take it.
    traced.clear();
    goals.ReportPlanStepStatus(idle, ePlanStepFailed);
    EXPECT_EQ(goals.GetGoal(0).plan.status, ePlanRunning);
    EXPECT_EQ(goals.GetGoal(0).plan.stepIndex, 1);
    EXPECT_TRUE(Traced("## WARNING: step report 4 for goal serial"));
    // No active goal has serial 0 here, so a report without a goal must leave the plan alone too.
    goals.ReportPlanStepStatus(0, ePlanStepFailed);
    EXPECT_EQ(goals.GetGoal(0).plan.stepIndex, 1);

    // The same kind of report with the right serial is accepted: the status becomes succeeded and
    // the index moves from 1 to 2.
    goals.ReportPlanStepStatus(groom, ePlanStepSucceeded);
    EXPECT_EQ(goals.GetGoal(0).plan.stepIndex, 2);
    EXPECT_EQ(goals.GetGoal(0).plan.status, ePlanStepSucceeded);

    // Once the groom goal has gone, the idle goal is back on top with its own serial.
    goals.DeleteGoal(0, false);
    // The serial belongs to the goal and not to the slot, so it survives being pushed down and
    // coming back.
    EXPECT_EQ(goals.GetActiveGoalSerial(), idle);
    goals.UpdateGoals();
    EXPECT_EQ(goals.GetGoal(0).plan.stepIndex, 1);
    goals.ReportPlanStepStatus(idle, ePlanStepSucceeded);
    EXPECT_EQ(goals.GetGoal(0).kind, eGoalIdle);
    EXPECT_EQ(goals.GetGoal(0).plan.stepIndex, 2);
}

TEST_F(GoalManagerTest, ASlotThatMovesTakesItsPlansLedgeTargetsAlong)
{
    GoalPet pet;
    Ledge shelf, sill;
    pet.Goals().AddGoal(MakeGoal(1, 60));
    pet.Goals().AddGoal(MakeGoal(2, 50));
    // Two different slots and two different ledge positions are filled, so that a mix-up of slots
    // or of positions would show.
    pet.Goals().GetActiveGoalToken()->plan.ledges[0] = &shelf;
    const_cast<GoalToken&>(pet.Goals().GetGoal(1)).plan.ledges[1] = &sill;

    pet.Goals().AddGoal(MakeGoal(3, 90));
    // The new goal moves both older ones down a slot. Slot 0 must not keep the shelf that stood
    // there, or the new goal's plan would aim at another goal's ledge.
    EXPECT_EQ(pet.Goals().GetGoal(0).plan.ledges[0].get(), nullptr);
    EXPECT_EQ(pet.Goals().GetGoal(1).plan.ledges[0].get(), &shelf);
    EXPECT_EQ(pet.Goals().GetGoal(2).plan.ledges[1].get(), &sill);

    pet.Goals().DeleteGoal(0, false);
    EXPECT_EQ(pet.Goals().GetGoal(0).plan.ledges[0].get(), &shelf);
    EXPECT_EQ(pet.Goals().GetGoal(1).plan.ledges[1].get(), &sill);
    // After the delete this slot is past the end of the stack. It must be emptied, since a later
    // goal could otherwise inherit the sill.
    EXPECT_EQ(pet.Goals().GetGoal(2).plan.ledges[1].get(), nullptr);
}

TEST_F(GoalManagerTest, TheWatchWindowShowsTheStackLineByLine)
{
    GoalPet pet;
    pet.SetLoadInfo(LoadInfo(-1, "Rex"));
    WatchWindow window;
    pet.SetGoalWatchWindow(&window);
    GoalToy ball(40, "Ball"), bone(41, "Bone");
    pet.Goals().AddGoal(MakeGoal(eGoalIdle, 90));
    pet.Goals().AddGoal(MakeGoal(eGoalGroom, 80, &ball));
    pet.Goals().AddGoal(MakeGoal(eGoalSleep, 70, nullptr, &bone));
    pet.Goals().AddGoal(MakeGoal(eGoalEat, 60, &ball, &bone));
    pet.Goals().GetActiveGoalToken()->plan.kind = ePlanPlayFetch;
    // The window shows steps and not raw indexes: index 9 is printed as step 3.
    pet.Goals().GetActiveGoalToken()->plan.stepIndex = 9;
    pet.Goals().PrintOutGoals();

    // The heading gives the pet's name and number, then the plan and step of the top goal. The
    // lines after it give slot, priority and goal, followed by the first sprite and, after the
    // word with, the second; a missing sprite leaves its part out.
    EXPECT_EQ(window.GetLine(0),
              "Rex: " + std::to_string(pet.GetSessionID()) + ": " + std::to_string(ePlanPlayFetch) + " step 3");
    EXPECT_EQ(window.GetLine(1), "0 (90): " + std::to_string(eGoalIdle));
    EXPECT_EQ(window.GetLine(2), "1 (80): " + std::to_string(eGoalGroom) + " Ball");
    EXPECT_EQ(window.GetLine(3), "2 (70): " + std::to_string(eGoalSleep) + " with Bone");
    EXPECT_EQ(window.GetLine(4), "3 (60): " + std::to_string(eGoalEat) + " Ball with Bone");
    // Unused slots are written as 41 blanks and not skipped. The heading and the ten slots make
    // the 11 lines counted below.
    EXPECT_EQ(window.GetLine(5), std::string(41, ' '));
    EXPECT_EQ(window.GetLineCount(), 11);
}

TEST_F(GoalManagerTest, AGoalsLifeIsTracedFromAddToFinish)
{
    std::vector<std::string> lines;
    BehaviorTrace::SetSink([&lines](const std::string& line) { lines.push_back(line); });
    InstallGoal(eGoalIdle, RunsPlan(ePlanPlayFetch));
    InstallPlan(ePlanPlayFetch, [](CharacterSprite& pet, PlanToken& token) {
        GoalManager& goals = *static_cast<PetSprite&>(pet).GetGoalManager();
        // Carries the plan through three indexes: 0 leaves it running, 1 reports success on its
        // second update, and 2 ends the plan and with it the goal.
        if (token.stepIndex == 0) token.status = ePlanRunning;
        else if (token.stepIndex == 1 && token.stepUpdates == 2) goals.SetPlanStepStatus(ePlanStepSucceeded);
        else if (token.stepIndex == 2) goals.PlanSuccess();
    });
    // A goal that ends as soon as it runs, under grooming's number.
    InstallGoal(eGoalGroom, FinishesAtOnce());
    GoalPet pet;
    SetFrame(40);
    pet.Goals().SetGoalProcessing(true);
    pet.Goals().AddGoal(MakeGoal(eGoalGroom, 50));
    SetFrame(41);
    pet.Goals().AddGoal(MakeGoal(eGoalIdle, 75));
    SetFrame(42);
    // This one update takes the plan from index 1 through 2 to the end. The handler runs at index
    // 1 as well, but plan lines are expected for 0 and 2 alone, the latter with status 3 for the
    // success just reported.
    pet.Goals().UpdateGoals();

    const std::string idle = std::to_string(eGoalIdle), groom = std::to_string(eGoalGroom),
                      fetch = std::to_string(ePlanPlayFetch);
    // The second number is the pet's own. The add lines show the slot and priority as given, the
    // start lines the priority after the lift, which is why groom appears first at 50 and then at
    // 75.
    const std::vector<std::string> expected = {
        "40 7 goals on",
        "40 7 goal add 0 " + groom + " 50 # groom",
        // The top goal at 50 is lifted to 75 as it comes to run.
        "40 7 goal start 0 " + groom + " 75 # groom",
        "40 7 goal finish 0 " + groom + " 75 # groom",
        "41 7 goal add 0 " + idle + " 75 # idle",
        "41 7 goal start 0 " + idle + " 75 # idle",
        "41 7 plan " + fetch + " 0 0 # playFetch",
        "42 7 plan " + fetch + " 2 3 # playFetch",
        "42 7 goal finish 0 " + idle + " 75 # idle",
    };
    EXPECT_EQ(lines, expected);
}

} // namespace
} // namespace behaviourtest
