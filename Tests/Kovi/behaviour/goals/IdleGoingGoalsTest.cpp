// The idle, moping, look-about, one-action and host walk goals, and the goals that move a pet: which plans each
// runs with what, in which order, and how each ends. Plans are stood in for by recorders that end as told.
#include "../PlanHarness.h"

#include "Kovi/behaviour/goals/GoingGoals.h"
#include "Kovi/behaviour/goals/IdleGoals.h"
#include "Kovi/heredity/Allele.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Adpt.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/CursorSprite.h"

#include <set>

namespace behaviourtest {
namespace {

// One started plan boiled down to its kind and first three parameters, so that a whole sequence of
// plans can be compared as a vector with one EXPECT_EQ. The plan's target is kept apart, in the
// fixture's targets.
struct IdleGoingPlanRun {
    int plan;
    int p1, p2, p3;
    bool operator==(const IdleGoingPlanRun& o) const { return plan == o.plan && p1 == o.p1 && p2 == o.p2 && p3 == o.p3; }
};

// gtest picks this up when a comparison fails and prints the plans in readable form instead of raw
// bytes.
std::ostream& operator<<(std::ostream& out, const IdleGoingPlanRun& r)
{
    return out << "plan " << r.plan << " (" << r.p1 << ", " << r.p2 << ", " << r.p3 << ")";
}

// A pet that is free to act and feels fine about everything.
class FreePet : public GoalPet {
public:
    // The utility sprites have to exist before a goal runs: the host walk uses number 0 as its
    // marker and the test reads it back.
    explicit FreePet(int16_t id = 7) : GoalPet(id) { InitPetSprite_SetUtilitySprites(); }
    // This and the following overrides give fixed answers, so neither age nor mood can keep a goal
    // from starting and the outcome depends on the goal under test.
    bool GetIsNewborn() const override { return false; }
    bool GetIsInfant() const override { return false; }
    bool AmIOKToDoStuff() override { return true; }
    bool IFeelOKAbout(VrelSprite*) override { return true; }
    bool IFeelFinickyAbout(VrelSprite*) override { return false; }
    // The argument is ignored: once strongBox is set, whatever sprite the pet asks about counts as
    // shut in.
    bool IsSpriteInStrongContainer1(VrelSprite*) const override { return strongBox; }
    bool strongBox = false;
};

// A toy whose rooted state the test sets by hand, in place of having it planted. Left at false it
// serves as an ordinary toy.
class IdleGoingGoalsSeedToy : public GoalToy {
public:
    using GoalToy::GoalToy;
    bool GetRooted() override { return rooted; }
    bool rooted = false;
};

class GoingGoalsTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        cursor.InitCursorSprite(900);
        // These plans are replaced by one recorder. A goal that started a plan outside this list
        // would leave no entry in runs, so a goal that gains a new plan needs it added here.
        for (int plan : {ePlanCatMoment, ePlanDropZone, ePlanEnterPetDoor, ePlanFollowSprite, ePlanGoToOpenArea,
                         ePlanGoToOpenFullscreenArea, ePlanGoToSprite, ePlanLonely, ePlanLookAroundAtToys,
                         ePlanMetascript})
            InstallPlan(plan, [this](CharacterSprite& character, PlanToken& token) {
                // The plan is recorded before it ends, and runs and targets grow together, so
                // targets[i] is the target of runs[i].
                runs.push_back({token.kind, token.parameters[0], token.parameters[1], token.parameters[2]});
                targets.push_back(token.target1.get());
                // The cast is to a reference, so a character that is not a pet throws here instead
                // of giving a null manager.
                GoalManager* goals = dynamic_cast<PetSprite&>(character).GetGoalManager();
                // The set is read when the plan runs, not when it is installed, so a test can
                // change failing between two goals. The plan ends within the same call, which
                // hands the result straight to the goal's next step.
                if (failing.count(token.kind)) goals->PlanFailure();
                else goals->PlanSuccess();
            });
    }

    // Runs the goal on the pet until the stack is empty; answers the frames it took.
    int RunGoal(FreePet& pet, const GoalToken& goal, int frames = 40)
    {
        // Both lists start empty for each goal, so after the call they describe that goal alone.
        runs.clear();
        targets.clear();
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(mFrame);
        pet.Goals().AddGoal(goal);
        // A kind of -1 at the top of the stack means that no goal is left, which stops the run
        // early. The goal is added at mFrame and processed from the frame after it.
        const int took =
            RunFrames({&pet}, commands, frames, mFrame + 1, [&pet] { return pet.Goals().GetGoal(0).kind == -1; });
        // The counter moves past the whole allowance, not just the frames used, so the next goal
        // starts on a frame not seen before. With the default of 40, a first goal added at frame 1
        // puts the second at frame 43.
        mFrame += uint32_t(frames) + 2;
        return took;
    }

    CursorSprite cursor;
    ScriptedCommands commands;
    std::vector<IdleGoingPlanRun> runs;
    std::vector<VrelSprite*> targets;
    // Plan kinds that are to end in failure; plans not in the set succeed.
    std::set<int> failing;
    uint32_t mFrame = 1;
};

TEST_F(GoingGoalsTest, IdleRunsItsActionAsManyTimesAsAskedAndADogLooksOrSits)
{
    // The two actions differ in their second parameter as well as in the action number, so both
    // are compared.
    const IdleGoingPlanRun sit{ePlanMetascript, 390, 0, 0}, look{ePlanMetascript, 389, 1, 0};
    struct Case {
        const char* what;
        // From 0 upwards the plan runs param1 + 1 times: 0 gives one run and 2 gives three. The -1
        // of a searched goal also gives one, but with the sit instead of the look.
        int param1;
        bool planFails;
        std::vector<IdleGoingPlanRun> expected;
    } const cases[] = {
        {"searched (param1 -1): one sit", -1, false, {sit}},
        {"param1 0: one look", 0, false, {look}},
        {"param1 2: three sits", 2, false, {sit, sit, sit}},
        {"param1 2, the plan fails: it ends", 2, true, {sit}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set afresh for each case, so that the failure asked for by one case does not carry over
        // to the next.
        failing = c.planFails ? std::set<int>{ePlanMetascript} : std::set<int>{};
        FreePet dog;
        // Adjective eAdjChrz decides the kind of pet in these tests: 1 makes a dog and 0 a cat. A
        // dog has no random branch here, so its runs can be compared exactly.
        dog.SetAdjValue(eAdjChrz, 1);
        RunGoal(dog, GoalToken(eGoalIdle, 75, nullptr, nullptr, c.param1, -1, -1));
        EXPECT_EQ(runs, c.expected);
        // The pet is new in each case, so a single entry shows that the goal ended once, after
        // success and after failure alike.
        EXPECT_EQ(dog.pauses, std::vector<int>{eGoalIdle});
    }
}

TEST_F(GoingGoalsTest, IdleIsProposedOnlyWhenIdlingWithNoTargetAndThenPlaysTheSit)
{
    FreePet dog;
    dog.SetAdjValue(eAdjChrz, 1);
    GoalToy toy(300, "toy");
    Goal& idle = *SBehaviorRegistry::GetGoal(eGoalIdle);
    struct Case {
        const char* what;
        GoalSearchContext context;
        VrelSprite* target1;
        VrelSprite* target2;
        int weight;
    } const cases[] = {
        {"idling, no targets", eSearchIdling, nullptr, nullptr, 50},
        {"idling, empty targets", eSearchIdling, Get_EmptySprite(), Get_EmptySprite(), 50},
        {"idling about a toy", eSearchIdling, &toy, nullptr, 0},
        {"idling with a second target", eSearchIdling, nullptr, &toy, 0},
        {"an event", eSearchEvent, nullptr, nullptr, 0},
        {"a drive", eSearchBiorhythm, nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filter returns the weight and writes the rest through references. The priority starts at
        // 0, so the 75 checked below must have come from the filter.
        int priority = 0, p1 = -1, p2 = -1, p3 = -1;
        // The targets are copied because Filter may replace them: a null target comes back as the
        // shared empty sprite.
        XTSmartPtr<VrelSprite> t1 = c.target1, t2 = c.target2;
        EXPECT_EQ(idle.Filter(dog, c.context, EventName(0), priority, t1, t2, p1, p2, p3), c.weight);
        // A weight of 0 means the goal is not proposed, and what the filter left in the other
        // outputs is then not checked.
        if (c.weight == 0) continue;
        EXPECT_EQ(priority, 75);
        EXPECT_EQ(t1.get(), Get_EmptySprite());
        EXPECT_EQ(t2.get(), Get_EmptySprite());
    }
    // What the search puts on the stack carries param1 -1: the dog sits.
    dog.Goals().SetGoalProcessingFlag(true);
    // This goes through the real search, which leaves its proposals in the to-do list. The
    // matching request is then run with its own priority, targets and parameters, so the test
    // covers the way from filter to plan.
    dog.Goals().SearchGoals(eSearchIdling, EventName(0), nullptr, nullptr);
    bool found = false;
    for (const GoalRequestToken& request : dog.Goals().GetToDoList())
        if (request.kind == eGoalIdle) {
            found = true;
            RunGoal(dog, GoalToken(request.kind, request.priority, request.target1, request.target2,
                                   request.parameters[0], request.parameters[1], request.parameters[2]));
        }
    // Without this check, a search that proposed no idle goal would show up merely as a puzzling
    // empty list of runs.
    ASSERT_TRUE(found);
    EXPECT_EQ(runs, (std::vector<IdleGoingPlanRun>{{ePlanMetascript, 390, 0, 0}}));
}

TEST_F(GoingGoalsTest, HalfOfACatsIdlesAreItsOwnMoment)
{
    FreePet cat;
    cat.SetAdjValue(eAdjChrz, 0);
    int moments = 0, sits = 0;
    const int goals = 400;
    for (int i = 0; i < goals; ++i) {
        RunGoal(cat, GoalToken(eGoalIdle, 75, nullptr, nullptr, -1, -1, -1));
        // A hard assertion, because runs[0] is read next.
        ASSERT_EQ(runs.size(), 1u);
        if (runs[0].plan == ePlanCatMoment) ++moments;
        else if (runs[0] == IdleGoingPlanRun{ePlanMetascript, 390, 0, 0}) ++sits;
    }
    // A run that is neither the cat's moment nor the plain sit is counted in neither total, so the
    // sum would fall short.
    EXPECT_EQ(moments + sits, goals);
    // An even chance over 400 goals gives about 200 moments with a standard deviation of 10. The
    // tolerance of 40 is four deviations, wide enough that chance rarely fails the test.
    EXPECT_NEAR(moments, goals / 2, goals / 10);
}

TEST_F(GoingGoalsTest, TheHostWalksThroughByEitherRouteAndAlwaysLeavesOffTheEdge)
{
    FreePet host;
    GoalToy gift(300, "gift"), prop(301, "prop");
    const std::vector<IdleGoingPlanRun> longWay = {{ePlanGoToOpenArea, -1, -1, -1},
                                          {ePlanDropZone, 1, -1, -1},
                                          {ePlanMetascript, 398, 1, 0},
                                          {ePlanGoToSprite, 130, -1, -1}};
    // Both routes begin in the open area and end at the marker; the short one leaves out the drop
    // and the action at the prop.
    const std::vector<IdleGoingPlanRun> shortWay = {longWay.front(), longWay.back()};
    int longWays = 0, shortWays = 0;
    for (int i = 0; i < 60; ++i) {
        // Cleared before each walk, so that a true value afterwards was set by this walk and not
        // by an earlier one.
        host.mExitFlag = false;
        RunGoal(host, GoalToken(eGoalHostPassThrough, 75, &gift, &prop, -1, -1, -1));
        if (runs == longWay) {
            ++longWays;
            // Index 1 is the drop and index 2 the action, in the order of longWay. The other route
            // has two runs, with the walk to the marker at index 1, so these checks belong in this
            // branch.
            EXPECT_EQ(targets[1], &gift) << "it drops what it brought";
            EXPECT_EQ(targets[2], &prop) << "and acts at its prop";
        } else {
            ASSERT_EQ(runs, shortWay);
            ++shortWays;
        }
        EXPECT_EQ(targets.back(), host.GetUtilitySprite(0)) << "the last walk is to the marker off the edge";
        EXPECT_TRUE(host.mExitFlag);
        EXPECT_FALSE(host.GetDrawRect().Contains(
            XPoint(host.GetUtilitySprite(0)->GetDrawRect().left, host.GetUtilitySprite(0)->GetDrawRect().top)));
    }
    // If both routes are equally likely, 60 walks give about 30 of each with a standard deviation
    // near 4, so falling to 15 would mean that the choice is lopsided.
    EXPECT_GT(longWays, 15);
    EXPECT_GT(shortWays, 15);

    // A failed stage ends the walk there.
    failing = {ePlanDropZone};
    for (int i = 0; i < 20; ++i) {
        RunGoal(host, GoalToken(eGoalHostPassThrough, 75, &gift, &prop, -1, -1, -1));
        // The route is still drawn at random. The short way has no drop and completes as before,
        // while the long way stops after its second plan, without the action or the walk to the
        // marker.
        EXPECT_TRUE(runs == shortWay || runs == (std::vector<IdleGoingPlanRun>{longWay[0], longWay[1]})) << runs.size();
    }
}

TEST_F(GoingGoalsTest, LonelyMopesThenFollowsTheCompanyItFound)
{
    FreePet pet;
    GoalToy friendToy(300, "friend");
    struct Case {
        const char* what;
        std::set<int> fail;
        std::vector<IdleGoingPlanRun> expected;
    } const cases[] = {
        {"both succeed", {}, {{ePlanLonely, -1, -1, -1}, {ePlanFollowSprite, 130, 505, 0}}},
        {"the moping fails", {ePlanLonely}, {{ePlanLonely, -1, -1, -1}}},
        {"the follow fails", {ePlanFollowSprite}, {{ePlanLonely, -1, -1, -1}, {ePlanFollowSprite, 130, 505, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        failing = c.fail;
        RunGoal(pet, GoalToken(eGoalLonely, 99, &friendToy, nullptr, -1, -1, -1));
        EXPECT_EQ(runs, c.expected);
        // When the moping fails there is no second plan, and targets[1] would be out of range.
        if (runs.size() == 2) {
            EXPECT_EQ(targets[1], &friendToy);
        }
    }
}

TEST_F(GoingGoalsTest, TheLookAboutAndTheOneActionGoalsRunTheirPlanOnce)
{
    FreePet pet;
    // The expected runs are the same for success and failure: a failed plan is not tried again and
    // leads to no other plan.
    for (bool fails : {false, true}) {
        failing = fails ? std::set<int>{ePlanLookAroundAtToys, ePlanMetascript} : std::set<int>{};
        RunGoal(pet, GoalToken(eGoalLookAroundAtToys, 75, nullptr, nullptr, -1, -1, -1));
        EXPECT_EQ(runs, (std::vector<IdleGoingPlanRun>{{ePlanLookAroundAtToys, -1, -1, -1}}));
        // The goal hands its three parameters to the plan unchanged.
        RunGoal(pet, GoalToken(eGoalMetascript, 99, nullptr, nullptr, 274, 1, 0));
        EXPECT_EQ(runs, (std::vector<IdleGoingPlanRun>{{ePlanMetascript, 274, 1, 0}}));
    }
}

TEST_F(GoingGoalsTest, GoingUpToASpriteStopsAtHalfTheApproachDistanceUnlessAsked)
{
    FreePet pet;
    GoalToy toy(300, "toy");
    // Taken from the pet instead of written as a number, and halved in whole numbers, so an odd
    // margin rounds down.
    const int half = pet.GetInternals().edgeMarginX / 2;
    // Both 0 and -1 count as no distance asked for and fall back to half the margin. A positive
    // value such as 40 is used as it is.
    for (auto [asked, stop] : {std::pair{0, half}, std::pair{-1, half}, std::pair{40, 40}}) {
        SCOPED_TRACE(asked);
        RunGoal(pet, GoalToken(eGoalGoToSprite, 99, &toy, nullptr, asked, -1, -1));
        // The stopping distance is the plan's second parameter; the two 1s around it stay the same
        // whatever was asked.
        EXPECT_EQ(runs, (std::vector<IdleGoingPlanRun>{{ePlanGoToSprite, 1, stop, 1}}));
        EXPECT_EQ(targets, std::vector<VrelSprite*>{&toy});
    }
    RunGoal(pet, GoalToken(eGoalGoToOpenFullscreenArea, 99, nullptr, nullptr, 320, 410, -1));
    EXPECT_EQ(runs, (std::vector<IdleGoingPlanRun>{{ePlanGoToOpenFullscreenArea, 320, 410, -1}}));
}

TEST_F(GoingGoalsTest, AHostGivenTheDoorGoalNeverWalksToTheDoor)
{
    for (bool host : {false, true}) {
        SCOPED_TRACE(host ? "host" : "user's pet");
        FreePet pet;
        pet.SetHostCharacter(host);
        RunGoal(pet, GoalToken(eGoalEnterPetDoor, 99, nullptr, nullptr, -1, -1, -1));
        // For a host the list is empty: the goal ends without starting any plan, not even one that
        // fails.
        const std::vector<IdleGoingPlanRun> expected =
            host ? std::vector<IdleGoingPlanRun>{} : std::vector<IdleGoingPlanRun>{{ePlanEnterPetDoor, -1, -1, -1}};
        EXPECT_EQ(runs, expected);
        EXPECT_EQ(pet.pauses, std::vector<int>{eGoalEnterPetDoor}) << "the goal ends either way";
    }
}

TEST_F(GoingGoalsTest, ACandidateBeingNamedDoesNotSetOffForTheDoor)
{
    struct Case {
        const char* what;
        // Being a candidate and having a box up must both hold to keep the pet from the door. The
        // other two rows each drop one of them.
        bool candidate;
        bool box;
        bool walks;
    } const cases[] = {
        {"a candidate while its naming box is up", true, true, false},
        {"a candidate with no box up", true, false, true},
        {"the user's own pet under a box", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreePet pet;
        if (c.candidate) pet.GetLoadInfo().flags |= Sprite_Adpt::kCandidateFlag;
        // The box count is global and outlives the pet, so it is put back to 0 right after the
        // run, before the next case or test can see it.
        Get_ShlGlobals()->mModalBoxCount = c.box ? 1 : 0;
        RunGoal(pet, GoalToken(eGoalEnterPetDoor, 99, nullptr, nullptr, -1, -1, -1));
        Get_ShlGlobals()->mModalBoxCount = 0;
        EXPECT_EQ(runs.size(), c.walks ? 1u : 0u);
        EXPECT_EQ(pet.pauses, std::vector<int>{eGoalEnterPetDoor}) << "the goal ends either way";
    }
}

TEST_F(GoingGoalsTest, TheOceanWavesGoalEndsAtOnceAndItsPlanFails)
{
    FreePet pet;
    const int frames = RunGoal(pet, GoalToken(eGoalExploreOceanWaves, 99, nullptr, nullptr, -1, -1, -1));
    // The goal is gone after the first frame, so it waits for no plan.
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(pet.pauses, std::vector<int>{eGoalExploreOceanWaves});
    EXPECT_TRUE(Traced("exploreOceanWaves")) << "it says why it ended";

    // Its plan, run by a goal of the test, fails through the base.
    InstallGoal(eGoalMetascript, RunsPlan(ePlanExploreOceanWaves));
    int failed = 0;
    // A minimal goal: when new it asks for the plan, and when called again it counts a failure and
    // finishes. Without the finished status it would stay on the stack after the plan had ended.
    InstallGoal(eGoalMetascript, [&failed](CharacterSprite&, GoalToken& token) {
        if (token.status == eGoalNew) token.plan.kind = ePlanExploreOceanWaves;
        else {
            failed += token.status == eGoalPlanFailed;
            token.status = eGoalFinished;
        }
    });
    RunGoal(pet, GoalToken(eGoalMetascript, 99, nullptr, nullptr, -1, -1, -1));
    EXPECT_EQ(failed, 1);
}

// The follow goal's filter: the target it picks, the weight factor, the distance, and the rooted seed.
class FollowFilterTest : public GoingGoalsTest {
protected:
    // What the filter answered, with the defaults it was given to start from. The targets are
    // those left after the filter ran, which may differ from those passed in.
    struct Answer {
        int weight = 0, priority = 0, p1 = -1, p2 = -1, p3 = -1;
        VrelSprite* target1 = nullptr;
        VrelSprite* target2 = nullptr;
    };
    Answer Ask(FreePet& pet, VrelSprite* target1, VrelSprite* target2, GoalSearchContext context = eSearchIdling,
               int event = 0)
    {
        Answer a;
        XTSmartPtr<VrelSprite> t1 = target1, t2 = target2;
        a.weight = SBehaviorRegistry::GetGoal(eGoalFollowSprite)
                       ->Filter(pet, context, EventName(event), a.priority, t1, t2, a.p1, a.p2, a.p3);
        a.target1 = t1.get();
        a.target2 = t2.get();
        return a;
    }
    // The weight before the factor, from the pet's own goal attitudes and its attitude to the target.
    static int Base(FreePet& pet, VrelSprite* target)
    {
        // The personality is dereferenced unchecked, so the pet must have one.
        Personality& p = *pet.GetPersonality();
        const int x = p.MatchAttitude(DataValue(100, 100), target);
        const int a = p.MatchAttitude(DataValue(100, 100), 3), b = p.MatchAttitude(DataValue(100, 50), 1),
                  c = p.MatchAttitude(DataValue(50, 50), 2), d = p.MatchAttitude(DataValue(100, 50), 10);
        // Each division drops its remainder separately, and the sum has to be built this way to
        // match the filter exactly. With a, b, c of 50, 50, 51 and d and x of 50 it gives 50 + 16
        // + 16 = 82, while dividing the total of 251 once would give 83.
        return (a + b + c) / 3 + d / 3 + x / 3;
    }
};

TEST_F(FollowFilterTest, AQuickOrLikedTargetWeighsThreeTimesAndIsFollowedFromTwiceAsFar)
{
    FreePet cat;
    cat.SetAdjValue(eAdjChrz, 0);
    FreePet dog;
    dog.SetAdjValue(eAdjChrz, 1);
    // Read from the cat but used for the dog's row too, so both pets need the same margin.
    const int near = cat.GetInternals().edgeMarginX;
    IdleGoingGoalsSeedToy still(300, "still"), rolling(301, "rolling"), flying(302, "flying");
    rolling.SetSpeed(3);
    flying.SetAdjValue(eAdjFlies, 60);
    flying.SetSpeed(4);
    GoalToy other(303, "other");
    struct Case {
        const char* what;
        FreePet* pet;
        VrelSprite* target;
        // Factor and distance are decided separately: the flying toy doubles the distance for both
        // pets, but triples the weight for the cat and not for the dog.
        double factor;
        int distance;
    } const cases[] = {
        {"a cat and a flying toy on the move", &cat, &flying, 3.0, 2 * near},
        {"a dog and a flying toy on the move", &dog, &flying, 0.5, 2 * near},
        {"a toy rolling", &cat, &rolling, 0.5, near},
        {"a toy standing still", &cat, &still, 0.1, near},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Base needs a personality, so a missing one has to stop the test here.
        ASSERT_NE(c.pet->GetPersonality(), nullptr);
        const Answer a = Ask(*c.pet, c.target, &other);
        // The factor is applied to the already rounded base and the product is cut to a whole
        // number: a base of 82 gives 246 at 3.0, 41 at 0.5 and 8 at 0.1.
        EXPECT_EQ(a.weight, int(Base(*c.pet, c.target) * c.factor));
        EXPECT_EQ(a.p1, c.distance);
        // Two values are accepted for this parameter, since the filter may answer with either.
        EXPECT_TRUE(a.p2 == 1 || a.p2 == 27);
        EXPECT_EQ(a.p3, 0);
        EXPECT_EQ(a.priority, 75);
        EXPECT_EQ(a.target1, c.target);
        // With the threefold weight the second target is cleared, so the goal will follow the
        // first. In the other rows the second target is passed on untouched.
        EXPECT_EQ(a.target2, c.factor == 3.0 ? Get_EmptySprite() : static_cast<VrelSprite*>(&other));
    }
}

TEST_F(FollowFilterTest, ItFollowsWhatItIsOfferedOrTheHandAndNothingShutAway)
{
    FreePet pet;
    GoalToy toy(300, "toy"), hidden(301, "hidden");
    IdleGoingGoalsSeedToy seed(302, "seed");
    seed.rooted = true;
    hidden.SetAdjValue(eAdjType, 4);
    // If there were no cursor sprite, the next comparison could pass with null on both sides.
    ASSERT_NE(Get_g_CursorSprite(), nullptr);
    EXPECT_EQ(Ask(pet, nullptr, nullptr).target1, static_cast<VrelSprite*>(Get_g_CursorSprite()));
    // The empty sprite counts as no first target, so the second one moves up into its place.
    EXPECT_EQ(Ask(pet, Get_EmptySprite(), &toy).target1, &toy);
    EXPECT_EQ(Ask(pet, &hidden, nullptr).weight, 0) << "adjective 0 of 4 is never followed";
    EXPECT_EQ(Ask(pet, nullptr, nullptr, eSearchBiorhythm).weight, 0);
    // The priority depends on the event: 1 gives 25 and 20 gives 75.
    EXPECT_EQ(Ask(pet, nullptr, nullptr, eSearchEvent, 1).priority, 25);
    EXPECT_EQ(Ask(pet, nullptr, nullptr, eSearchEvent, 20).priority, 75);
    pet.strongBox = true;
    EXPECT_EQ(Ask(pet, &toy, nullptr).weight, 0) << "a toy in a strong box";
    // The box flag is still set and covers the seed as well, so it is being rooted that lets the
    // seed through.
    EXPECT_GT(Ask(pet, &seed, nullptr).weight, 0) << "a planted seed is followed where it stands";
}

TEST_F(FollowFilterTest, ARootedSeedFollowedRecentlyIsRefusedNineteenTimesInTwenty)
{
    FreePet pet;
    IdleGoingGoalsSeedToy seed(302, "seed");
    seed.rooted = true;
    // Asked before there is any history, to show that later refusals come from the recent follow
    // and not from the seed.
    ASSERT_GT(Ask(pet, &seed, nullptr).weight, 0);
    pet.Goals().SetGoalHistory(eGoalFollowSprite, XTimestamp::Now());
    int refused = 0;
    const int asks = 1000;
    for (int i = 0; i < asks; ++i) refused += Ask(pet, &seed, nullptr).weight == 0;
    // One ask in twenty gets through, so 950 of 1000 are refused on average. The standard
    // deviation is about 7, and 25 leaves between three and four of them on either side.
    EXPECT_NEAR(refused, 950, 25);
    // Three minutes later it is a new seed again.
    clock.Advance(181 * 1000);
    // While the refusal applies, a single ask still passes one time in twenty. Two in a row would
    // pass by luck once in 400, so the pair shows that it has lapsed.
    EXPECT_GT(Ask(pet, &seed, nullptr).weight, 0);
    EXPECT_GT(Ask(pet, &seed, nullptr).weight, 0);
}

TEST_F(GoingGoalsTest, TheFollowGoalFollowsItsSecondTargetWhenItHasOne)
{
    FreePet pet;
    GoalToy toy(300, "toy"), friendToy(301, "friend");
    RunGoal(pet, GoalToken(eGoalFollowSprite, 75, &toy, &friendToy, 260, 27, 0));
    EXPECT_EQ(runs, (std::vector<IdleGoingPlanRun>{{ePlanFollowSprite, 260, 27, 0}}));
    EXPECT_EQ(targets, std::vector<VrelSprite*>{&friendToy});
    // The empty sprite as second target is treated like none, so the plan gets the first target.
    RunGoal(pet, GoalToken(eGoalFollowSprite, 75, &toy, Get_EmptySprite(), 130, 1, 0));
    EXPECT_EQ(targets, std::vector<VrelSprite*>{&toy});
}

} // namespace
} // namespace behaviourtest
