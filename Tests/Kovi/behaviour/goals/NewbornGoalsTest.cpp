// Family goals around a newborn: who nests, nurses or wriggles (the filters), and what each asks of its plans.
// Plans are stood in for by recorders that end as told.
#include "../PlanHarness.h"

#include "Kovi/behaviour/goals/AcquireObject.h"
#include "Kovi/behaviour/goals/NewbornGoals.h"
#include "Kovi/toys/EmptySprite.h"

#include <map>
#include <set>

namespace behaviourtest {
namespace {

// Checks the nesting, nursing and wriggling goals at three depths. Ask reads what Filter would
// offer, RunGoal plays a goal over frames against recorder plans, and some tests dispatch a
// hand-made token to look at a single step. The pet answers questions about its age and about
// boxes from plain switches that tests set. The recorders log each plan and end it at once,
// failing the kinds listed in the fixture, so the log shows the order in which a goal asks for its
// plans.
class NewbornGoalsFamilyPet : public GoalPet {
public:
    explicit NewbornGoalsFamilyPet(int16_t id = 7) : GoalPet(id)
    {
        InitPetSprite_SetUtilitySprites();
        Age(40);
        Energy(50);
    }
    void Energy(int energy) { PetSprite::SetPetBiorhythm3(this, eBioEnergy, energy); }
    // Writes the age straight into the record. It is independent of the newborn switch, so a
    // newborn can be given any age.
    void Age(int age) { record.biorhythms[KoviInfoPOD::kAge].SetVal(age); }
    bool GetIsNewborn() const override { return newborn; }
    bool GetIsInfant() const override { return false; }
    // Both box questions ignore which sprite is asked about, so one switch answers for every
    // sprite.
    bool IsSpriteInStrongContainer1(VrelSprite*) const override { return strongBox; }
    bool IsSpriteInContainer1(VrelSprite*) const override { return inBox; }
    void EyesClosed() override { ++eyesClosed; }

    bool newborn = false;
    bool strongBox = false;
    bool inBox = false;
    int eyesClosed = 0;
};

// Carries the type, size and softness that nesting looks at. The default of 80 for both measures
// is accepted by the runs below, while 74 in either one appears among the refusals.
class Nest : public GoalToy {
public:
    explicit Nest(int size = 80, int soft = 80) : GoalToy(300, "nest")
    {
        SetAdjValue(eAdjType, 6);
        SetAdjValue(eAdjSize, size);
        SetAdjValue(eAdjSoft, soft);
    }
};

// The target is compared by address, so an expected run must name the very same sprite. The
// pointer doesn't keep the sprite alive.
struct NewbornPlanRun {
    int plan;
    int p1, p2, p3;
    VrelSprite* target1;
    bool operator==(const NewbornPlanRun& o) const
    {
        return plan == o.plan && p1 == o.p1 && p2 == o.p2 && p3 == o.p3 && target1 == o.target1;
    }
};

std::ostream& operator<<(std::ostream& out, const NewbornPlanRun& r)
{
    return out << "plan " << r.plan << " (" << r.p1 << ", " << r.p2 << ", " << r.p3 << ") on " << r.target1;
}

class NewbornGoalsTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        for (int plan : {ePlanMetascript, ePlanNewbornCrawl, ePlanSleepOnSprite, ePlanSleepTogether, ePlanSwatSprite,
                         ePlanNurse})
            InstallPlan(plan, [this](CharacterSprite& character, PlanToken& token) {
                runs.push_back({token.kind, token.parameters[0], token.parameters[1], token.parameters[2],
                                token.target1.get()});
                GoalManager* goals = dynamic_cast<PetSprite&>(character).GetGoalManager();
                // Looked up when the plan runs, so a test can choose failing kinds after SetUp has
                // installed the recorders.
                if (failing.count(token.kind)) goals->PlanFailure();
                else goals->PlanSuccess();
            });
    }

    struct Proposal {
        int weight;
        int priority;
        int parameter1;
        VrelSprite* target1;
        VrelSprite* target2;
    };
    // Copies the targets into smart pointers because the filter may replace them, and returns what
    // they hold afterwards. The second and third parameters are dropped.
    Proposal Ask(int goal, NewbornGoalsFamilyPet& pet, VrelSprite* t1, VrelSprite* t2, GoalSearchContext context)
    {
        int priority = 0, p1 = -1, p2 = -1, p3 = -1;
        XTSmartPtr<VrelSprite> a = t1, b = t2;
        const int weight =
            SBehaviorRegistry::GetGoal(goal)->Filter(pet, context, EventName(0), priority, a, b, p1, p2, p3);
        return {weight, priority, p1, a.get(), b.get()};
    }

    // Clears the shared log, runs until slot 0 is empty or the frames are used up, and returns a
    // copy that later runs don't alter.
    std::vector<NewbornPlanRun> RunGoal(NewbornGoalsFamilyPet& pet, const GoalToken& token, int frames = 200)
    {
        runs.clear();
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(mFrame);
        pet.Goals().AddGoal(token);
        RunFrames({&pet}, commands, frames, mFrame + 1, [&pet] { return pet.Goals().GetGoal(0).kind == -1; });
        // Advances by the full allowance even if the goal ended early, so the next run starts on
        // unused frames. From 1, a run of 200 frames covers 2 to 201 and leaves 203 for the next.
        mFrame += uint32_t(frames) + 2;
        return runs;
    }

    ScriptedCommands commands;
    std::vector<NewbornPlanRun> runs;
    std::set<int> failing;
    uint32_t mFrame = 1;
};

// ---- Who is offered what ----

TEST_F(NewbornGoalsTest, NeitherNestingNorNursingIsOfferedWithoutAPartnerOnTheStage)
{
    Nest nest;
    NewbornGoalsFamilyPet nobody(1), offStage(2);
    // A pairing that names no pet out here is no partner either: nobody to sleep beside, nobody to nurse.
    offStage.SetDependentID(4242);
    for (NewbornGoalsFamilyPet* pet : {&nobody, &offStage})
        for (int goal : {int(eGoalNesting), int(eGoalNurse)})
            for (VrelSprite* given : {static_cast<VrelSprite*>(nullptr), static_cast<VrelSprite*>(&nest)}) {
                SCOPED_TRACE(testing::Message() << goal << (pet == &nobody ? " unpaired" : " partner off the stage")
                                                << (given ? " with a nest" : ""));
                // Nursing refuses a first target whoever the partner is, so this combination would
                // say nothing about a missing partner.
                if (goal == eGoalNurse && given) continue;
                const Proposal p = Ask(goal, *pet, given, nullptr, eSearchIdling);
                EXPECT_EQ(p.weight, 0);
            }
}

TEST_F(NewbornGoalsTest, NursingAndNestingRefuseTheWrongSearchTargetsAndTheScreenSaver)
{
    // The arguments are size, then softness. Each of the two poor nests falls short in one measure
    // and has 90 in the other.
    Nest nest, smallNest(74, 90), hardNest(90, 74);
    GoalToy other(301, "other");
    struct Row {
        const char* what;
        int goal;
        VrelSprite* target1;
        VrelSprite* target2;
        GoalSearchContext context;
        bool screenSaver;
    } const rows[] = {
        {"nesting after an event", eGoalNesting, &nest, nullptr, eSearchEvent, false},
        {"nesting in the screen saver", eGoalNesting, &nest, nullptr, eSearchIdling, true},
        {"a nest too small", eGoalNesting, &smallNest, nullptr, eSearchIdling, false},
        {"a nest too hard", eGoalNesting, &hardNest, nullptr, eSearchIdling, false},
        {"nursing after an event", eGoalNurse, nullptr, nullptr, eSearchPersonality, false},
        {"nursing in the screen saver", eGoalNurse, nullptr, nullptr, eSearchIdling, true},
        {"nursing with a first target", eGoalNurse, &other, nullptr, eSearchIdling, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        NewbornGoalsFamilyPet pet;
        pet.SetDependentID(4242);
        // The mode is global, so it is put back at the end of each row; otherwise the screen saver
        // would carry over into the next row and other tests.
        Get_ShlGlobals()->mShlMode = r.screenSaver ? eShlScreenSaver : EShlMode(0);
        EXPECT_EQ(Ask(r.goal, pet, r.target1, r.target2, r.context).weight, 0);
        Get_ShlGlobals()->mShlMode = EShlMode(0);
    }
}

TEST_F(NewbornGoalsTest, OnlyANewbornWriggles)
{
    struct Row {
        const char* what;
        bool newborn;
        GoalSearchContext context;
        bool target;
        // The weight is a fixed 100 or nothing, whatever the personality, even when the search
        // comes from it.
        int weight;
    } const rows[] = {
        {"a newborn when idle", true, eSearchIdling, false, 100},
        {"a newborn from its personality", true, eSearchPersonality, false, 100},
        {"a newborn after an event", true, eSearchEvent, false, 0},
        {"a newborn with a target", true, eSearchIdling, true, 0},
        {"a grown pet", false, eSearchIdling, false, 0},
    };
    GoalToy toy(301, "toy");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        NewbornGoalsFamilyPet pet;
        pet.newborn = r.newborn;
        const Proposal p = Ask(eGoalNewbornWriggle, pet, r.target ? &toy : nullptr, nullptr, r.context);
        EXPECT_EQ(p.weight, r.weight);
        // Priority and targets are checked only when the goal is offered.
        if (r.weight) {
            EXPECT_EQ(p.priority, 99);
            EXPECT_EQ(p.target1, Get_EmptySprite());
            EXPECT_EQ(p.target2, Get_EmptySprite());
        }
    }
}

// ---- What the goals run ----

TEST_F(NewbornGoalsTest, NestingSwatsTheNestOutSleepsOnItThenSleepsBesideThePartner)
{
    NewbornGoalsFamilyPet parent(1), partner(2);
    Nest nest;
    parent.inBox = true;
    // The nest comes out of its box with the first swat.
    InstallPlan(ePlanSwatSprite, [&](CharacterSprite&, PlanToken& token) {
        runs.push_back({token.kind, token.parameters[0], token.parameters[1], token.parameters[2], token.target1.get()});
        parent.inBox = false;
        parent.Goals().PlanSuccess();
    });
    const std::vector<NewbornPlanRun> ran = RunGoal(parent, GoalToken(eGoalNesting, 98, &nest, &partner, -1, -1, -1));
    // An assertion, not an expectation, since the lines below index three entries.
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_EQ(ran[0].plan, ePlanSwatSprite);
    EXPECT_EQ(ran[0].target1, &nest);
    EXPECT_EQ(ran[1], (NewbornPlanRun{ePlanSleepOnSprite, 0, 1, 0, &nest}));
    EXPECT_EQ(ran[2].plan, ePlanSleepTogether);
    // The second parameter is left unchecked because it is drawn at random; the next test measures
    // it.
    EXPECT_EQ(ran[2].p1, 1);
    EXPECT_EQ(ran[2].p3, 1);
    EXPECT_EQ(parent.Goals().GetGoal(0).kind, -1);
}

TEST_F(NewbornGoalsTest, NestingSleepsCloseSevenTimesInTenAndEndsOnAFailureOrAShutNest)
{
    NewbornGoalsFamilyPet partner(2);
    Nest nest;
    std::map<int, int> close;
    for (int i = 0; i < 400; ++i) {
        NewbornGoalsFamilyPet parent(1);
        GoalToken token(eGoalNesting, 98, &nest, &partner, -1, -1, -1);
        // Writes the stage into the token, so one dispatch goes straight to sleeping together
        // without playing the earlier plans.
        newborn::NestStageOf(token) = newborn::kSleepTogether;
        SBehaviorRegistry::DispatchGoal(parent, token, eGoalNesting);
        ASSERT_EQ(token.plan.kind, ePlanSleepTogether);
        EXPECT_EQ(token.secondFlag, 1);
        // The second plan parameter tells whether they sleep close: 1 for close, 0 for apart.
        ++close[token.plan.parameters[1]];
    }
    // Seven in ten of 400 is 280, with a standard deviation near 9, so 40 leaves ample room for
    // chance. The sum below shows that no value other than 0 and 1 occurs.
    EXPECT_NEAR(close[1], 280, 40);
    EXPECT_EQ(close[0] + close[1], 400);

    // A failed plan ends the goal; so does a nest locked in a strong box, before any plan.
    failing = {ePlanSleepOnSprite};
    NewbornGoalsFamilyPet tired(3);
    EXPECT_EQ(RunGoal(tired, GoalToken(eGoalNesting, 98, &nest, &partner, -1, -1, -1)).size(), 1u);
    EXPECT_EQ(tired.Goals().GetGoal(0).kind, -1);
    NewbornGoalsFamilyPet shut(4);
    // The strong box is checked before anything is started, so the log stays empty and not even a
    // swat is tried.
    shut.strongBox = true;
    EXPECT_TRUE(RunGoal(shut, GoalToken(eGoalNesting, 98, &nest, &partner, -1, -1, -1)).empty());
}

TEST_F(NewbornGoalsTest, ANestThatNeverComesOutOfItsBoxIsSwattedAtMostFourTimes)
{
    NewbornGoalsFamilyPet parent(1), partner(2);
    Nest nest;
    // The ordinary swat recorder reports success but leaves this switch on, so the nest still
    // counts as boxed after every swat. Only the limit on swats ends the goal, and sleeping is
    // never reached.
    parent.inBox = true;
    const std::vector<NewbornPlanRun> ran = RunGoal(parent, GoalToken(eGoalNesting, 98, &nest, &partner, -1, -1, -1));
    EXPECT_EQ(ran.size(), size_t(acquire::kMostSwats));
    for (const NewbornPlanRun& r : ran) EXPECT_EQ(r.plan, ePlanSwatSprite);
    EXPECT_EQ(parent.Goals().GetGoal(0).kind, -1);
}

TEST_F(NewbornGoalsTest, ANewbornOnItsFirstDayOnlyWrigglesAndAnOlderOneSometimesCrawls)
{
    struct Row {
        int age;
        // In a thousand starts: the still wriggles, the other pose and the crawls, roughly.
        int wriggles, poses, crawls;
    } const rows[] = {
        {0, 1000, 0, 0},
        // Past the first day a move is drawn with twice the age in a hundred; a quarter of the moves are crawls.
        {5, 900, 75, 25},
        {50, 0, 750, 250},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.age);
        NewbornGoalsFamilyPet baby;
        baby.newborn = true;
        baby.Age(r.age);
        // Counts starts by plan kind and first parameter, since the wriggle and the other pose
        // share one plan and differ only in the parameter.
        std::map<std::pair<int, int>, int> seen;
        for (int i = 0; i < 1000; ++i) {
            GoalToken token(eGoalNewbornWriggle, 99, nullptr, nullptr, -1, -1, -1);
            // Set to 1 beforehand so that the 0 checked below proves the start clears it.
            token.secondFlag = 1;
            SBehaviorRegistry::DispatchGoal(baby, token, eGoalNewbornWriggle);
            // Unlike nursing, a wriggling newborn lets the next goal replace this one.
            EXPECT_TRUE(token.replace);
            EXPECT_EQ(token.secondFlag, 0);
            EXPECT_EQ(token.plan.parameters[1], 0);
            EXPECT_EQ(token.plan.parameters[2], 0);
            ++seen[{token.plan.kind, token.plan.parameters[0]}];
        }
        EXPECT_EQ(baby.eyesClosed, 1000) << "the eyes close at every start";
        // Indexing a missing entry gives 0, so outcomes that did not occur, such as crawls at age
        // 0, need no special case. The sum below rules out a further outcome.
        const int wriggles = seen[{ePlanMetascript, 429}], poses = seen[{ePlanMetascript, 42}],
                  crawls = seen[{ePlanNewbornCrawl, 0}];
        EXPECT_EQ(wriggles + poses + crawls, 1000);
        EXPECT_NEAR(wriggles, r.wriggles, 40);
        EXPECT_NEAR(poses, r.poses, 45);
        EXPECT_NEAR(crawls, r.crawls, 35);
    }
    // A plan's end, either way, ends the goal.
    for (GoalStatus status : {eGoalPlanSucceeded, eGoalPlanFailed}) {
        NewbornGoalsFamilyPet baby;
        GoalToken token(eGoalNewbornWriggle, 99, nullptr, nullptr, -1, -1, -1);
        // The status is set by hand before the dispatch, which imitates a plan that has just ended
        // without running one.
        token.status = status;
        SBehaviorRegistry::DispatchGoal(baby, token, eGoalNewbornWriggle);
        EXPECT_EQ(token.status, eGoalFinished);
    }
}

TEST_F(NewbornGoalsTest, NursingHoldsAtTheTopPriorityAndGivesEachSideItsRole)
{
    struct Row {
        const char* what;
        bool newborn;
        // Role 1 is the mother's and 0 the newborn's. The goal token carries 1 in both rows, so
        // the role comes from the pet's own age state and not from the token.
        int role;
    } const rows[] = {{"the mother", false, 1}, {"the newborn", true, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        NewbornGoalsFamilyPet pet(1), other(2);
        pet.newborn = r.newborn;
        // One frame is enough for the first plan, which is the one that carries the role.
        const std::vector<NewbornPlanRun> ran = RunGoal(pet, GoalToken(eGoalNurse, 98, nullptr, &other, 1, -1, -1), 1);
        ASSERT_EQ(ran.size(), 1u);
        EXPECT_EQ(ran[0].plan, ePlanNurse);
        EXPECT_EQ(ran[0].p1, r.role);
    }
    // Started, the goal is raised to 100, is not replaced by the next goal and is not kept when interrupted.
    NewbornGoalsFamilyPet mother(1), baby(2);
    GoalToken token(eGoalNurse, 98, nullptr, &baby, 1, -1, -1);
    mother.Goals().AddGoal(token);
    // Refers to the manager's own entry, so the dispatch changes the goal that is really held; the
    // local token keeps priority 98.
    GoalToken& running = mother.Goals().GetGoal(0);
    SBehaviorRegistry::DispatchGoal(mother, running, eGoalNurse);
    EXPECT_EQ(running.priority, 100);
    EXPECT_FALSE(running.replace);
    EXPECT_FALSE(SBehaviorRegistry::GetGoal(eGoalNurse)->GetKeepWhenInterrupted());
    for (GoalStatus status : {eGoalPlanSucceeded, eGoalPlanFailed}) {
        // A separate token is used for each ending, so the goal the mother still holds doesn't
        // affect the result.
        GoalToken ended(eGoalNurse, 100, nullptr, &baby, 1, -1, -1);
        ended.status = status;
        SBehaviorRegistry::DispatchGoal(mother, ended, eGoalNurse);
        EXPECT_EQ(ended.status, eGoalFinished);
    }
}

} // namespace
} // namespace behaviourtest
