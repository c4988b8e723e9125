// Wrestling, sunning, cloud watching and watching an object: who proposes them, at what weight, and the plans
// they run in order. Plans are stood in for by recorders.
#include "../MeetingTestSupport.h"

#include "Engine/core/XRegion.h"
#include "Kovi/behaviour/goals/SunGoals.h"
#include "Kovi/behaviour/goals/WrestleGoals.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"

#include <set>

namespace behaviourtest {
namespace {

// A pet whose view of the world is set by the test: the object a search returns, what stands above
// the horizon and what is shut in a strong box. The rest of its behaviour, such as okToDoStuff and
// finicky, comes from MeetPet.
class QuietPet : public MeetPet {
public:
    explicit QuietPet(int16_t id, int kind = 1) : MeetPet(id) { SetAdjValue(eAdjChrz, kind); }
    bool GetIsNewborn() const override { return false; }
    bool GetIsInfant() const override { return infant; }
    // The search criteria are ignored: whatever the goal asks for, it gets found, or nothing while
    // that is null.
    VrelSprite* MyGet1VrelByAdj(bool, VrelSprite*, ...) const override { return found; }
    bool IsSpriteAboveHorizon1(VrelSprite* sprite) const override { return aboveHorizon.count(sprite) != 0; }
    bool IsSpriteInStrongContainer1(VrelSprite* sprite) const override { return strongBoxed.count(sprite) != 0; }
    // Asks the pet's own personality, so expected weights follow from the same attitudes the goals
    // use.
    int Match(int value, int spread, int n) { return GetPersonality()->MatchAttitude(DataValue(value, spread), n); }

    bool infant = false;
    VrelSprite* found = nullptr;
    std::set<const VrelSprite*> aboveHorizon;
    std::set<const VrelSprite*> strongBoxed;
};

// A toy that can be switched between rooted and loose, because watching treats the two
// differently.
class WrestleSunGoalsSeedToy : public GoalToy {
public:
    using GoalToy::GoalToy;
    bool GetRooted() override { return rooted; }
    bool rooted = false;
};

// The least an Area needs in order to be entered: its overrides do nothing, so the only regions
// are those EnterRoom adds.
class QuietRoom : public Area {
public:
    QuietRoom() : Area("Quiet Room") {}
    void RealInitArea() override {}
    void AdjustNormalOrigin() const override {}
    Sprite_Hole* MakeHoleHere(const XPoint&) const override { return nullptr; }
};

class WrestleSunGoalsTest : public MeetingTest {
protected:
    void SetUp() override
    {
        MeetingTest::SetUp();
        for (int plan : {ePlanAmbushPet, ePlanWrestlePet, ePlanSunYourself, ePlanWatchClouds, ePlanGoToSprite,
                         ePlanMetascript})
            InstallPlan(plan, [this](CharacterSprite& character, PlanToken& token) {
                runs.push_back(token.kind);
                plans.push_back(token);
                if (onPlan) onPlan(token);
                GoalManager* goals = dynamic_cast<PetSprite&>(character).GetGoalManager();
                if (failing.count(token.kind)) goals->PlanFailure();
                else goals->PlanSuccess();
            });
    }
    // The room goes before the base fixture is torn down, while everything set up for it still
    // stands.
    void TearDown() override
    {
        TearDownRoom();
        MeetingTest::TearDown();
    }
    // The room is taken out of g_Oberon while it still exists and only then destroyed. With no
    // room this does nothing, so a test may call it in the middle and TearDown may call it again.
    void TearDownRoom()
    {
        if (room) g_Oberon.RemArea(*room);
        room.reset();
    }
    // Builds a room with the given regions and makes it the current one. A test that already has a
    // room must call TearDownRoom first, since the assignment below would destroy the old room
    // while g_Oberon still lists it.
    void EnterRoom(std::initializer_list<std::pair<int, XRect>> regions)
    {
        room = std::make_unique<QuietRoom>();
        for (const auto& [region, rect] : regions) room->AddAdjRegionRect(region, rect);
        g_Oberon.AddArea(*room);
        room->InitHost(eOpenAll, false, 0);
        g_Oberon.SetNextArea("Quiet Room");
        // SetNextArea only names the room; the change happens when the transitions run.
        g_Oberon.RunTransitions();
        // A failed ASSERT leaves only this helper, so the calling test would still go on.
        ASSERT_EQ(g_Oberon.GetCurrentArea(), room.get());
    }
    struct Proposal {
        int weight;
        int priority;
        int p1;
        VrelSprite* target1;
        VrelSprite* target2;
    };
    // Puts the question straight to the goal's filter. The targets are local smart pointers, so
    // the proposal shows any sprites the filter put in their place, and p1 stays -1 unless it is
    // written.
    Proposal Ask(int goal, PetSprite& pet, VrelSprite* t1, VrelSprite* t2, GoalSearchContext context, int event = -1)
    {
        int priority = 0, p1 = -1, p2 = -1, p3 = -1;
        XTSmartPtr<VrelSprite> a = t1, b = t2;
        const int weight =
            SBehaviorRegistry::GetGoal(goal)->Filter(pet, context, EventName(event), priority, a, b, p1, p2, p3);
        return {weight, priority, p1, a.get(), b.get()};
    }
    // Adds the goal without asking its filter and runs up to 60 frames. The frame counter then
    // moves on by 62 even after an early end, so the next run starts later.
    void RunGoal(int goal, QuietPet& pet, VrelSprite* t1, VrelSprite* t2, int p1 = -1, int p2 = -1)
    {
        runs.clear();
        plans.clear();
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(mFrame);
        pet.Goals().AddGoal(GoalToken(goal, 75, t1, t2, p1, p2, -1));
        RunFrames({&pet}, commands, 60, mFrame + 1, [&pet] { return pet.Goals().GetGoal(0).kind == -1; });
        mFrame += 62;
    }

    ScriptedCommands commands;
    std::vector<int> runs;
    std::vector<PlanToken> plans;
    std::set<int> failing;
    std::function<void(PlanToken&)> onPlan;
    std::unique_ptr<QuietRoom> room;
    uint32_t mFrame = 1;
};

// ---- Wrestling ----

TEST_F(WrestleSunGoalsTest, TwoPetsThatGetOnWrestleButNeverAsAnAnswerToAnInvitation)
{
    struct Case {
        const char* what;
        int type;
        int event;
        bool adult;
        bool wanted;
    };
    const Case cases[] = {
        {"affinity kind 0, noticed", 0, 19, false, true},
        {"affinity kind 1, noticed", 1, 19, false, true},
        {"affinity kind 2 (too close)", 2, 19, false, false},
        {"one grown up to the other", 1, 19, true, false},
        {"an invitation", 1, 24, false, false},
        {"the last invitation", 1, 37, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuietPet pet(1), other(2);
        pet.Know(other, c.type);
        other.Know(pet, c.type);
        // Being an adult to the other in one direction is enough to rule the wrestle out.
        if (c.adult) pet.adultTo.insert(&other);
        const Proposal p = Ask(eGoalWrestlePet, pet, nullptr, &other, eSearchEvent, c.event);
        EXPECT_EQ(p.weight > 0, c.wanted) << p.weight;
        if (c.wanted) {
            // This is the same value the next test gives the starter, for which the ambush comes
            // first.
            EXPECT_EQ(p.p1, 1) << "the pet that proposes starts the wrestle";
        }
    }
    QuietPet pet(1);
    GoalToy toy(300);
    EXPECT_EQ(Ask(eGoalWrestlePet, pet, nullptr, &toy, eSearchEvent, 19).weight, 0) << "not a pet";
}

// The first parameter is the side: 1 starts with an ambush, 0 goes straight to the wrestle.
// Whether a wrestle follows the ambush is decided by the ambush plan itself.
TEST_F(WrestleSunGoalsTest, AWrestleAmbushesFirstThenWrestlesAndAnAnsweringPetSkipsTheAmbush)
{
    struct Case {
        const char* what;
        int p1, p2;
        int ambushWrites; // the ambush plan's second parameter when it ends
        std::vector<int> runs;
    };
    const Case cases[] = {
        {"the starter, a wrestle follows", 1, -1, 1, {ePlanAmbushPet, ePlanWrestlePet}},
        {"the starter, the ambush is all", 1, -1, 0, {ePlanAmbushPet}},
        {"the answering pet", 0, 1, 1, {ePlanWrestlePet}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuietPet pet(1), other(2);
        onPlan = [&](PlanToken& token) {
            if (token.kind == ePlanAmbushPet) {
                EXPECT_EQ(token.parameters[0], c.p1);
                // The ambush answers through its own second parameter: 1 leads on to the wrestle,
                // 0 ends the goal even though the plan succeeded.
                token.parameters[1] = c.ambushWrites;
            }
            if (token.kind == ePlanWrestlePet) {
                EXPECT_EQ(token.parameters[0], c.p1);
            }
        };
        RunGoal(eGoalWrestlePet, pet, Get_EmptySprite(), &other, c.p1, c.p2);
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
    }
    // The callback refers to the loop's row, which no longer exists here, so it must be cleared
    // before another goal runs.
    onPlan = {};
    // A failed ambush ends the goal.
    QuietPet pet(1), other(2);
    failing.insert(ePlanAmbushPet);
    RunGoal(eGoalWrestlePet, pet, Get_EmptySprite(), &other, 1, -1);
    EXPECT_EQ(runs, std::vector<int>{ePlanAmbushPet});
}

TEST_F(WrestleSunGoalsTest, APetWhosePartnerWrestlesOnTheSameSideGivesUp)
{
    QuietPet pet(1), other(2);
    // The partner's goal must only be there to be looked at. With processing off and the partner
    // left out of the frames run, it keeps side 1 throughout.
    other.Goals().SetGoalProcessingFlag(false);
    other.Goals().AddGoal(GoalToken(eGoalWrestlePet, 75, Get_EmptySprite(), &pet, 1, -1, -1));
    RunGoal(eGoalWrestlePet, pet, Get_EmptySprite(), &other, 1, -1);
    // The goal gives up before any plan starts, so not even the ambush is seen.
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
    // The other side still wrestles.
    RunGoal(eGoalWrestlePet, pet, Get_EmptySprite(), &other, 0, 1);
    EXPECT_EQ(runs, std::vector<int>{ePlanWrestlePet});
}

// ---- Sunning and cloud watching ----

TEST_F(WrestleSunGoalsTest, SunningAndCloudWatchingNeedTheirRegionAndWeighThreeTimesMoreWhenIdle)
{
    EnterRoom({{sun::kSunnyRegion, XRect(100, 500, 300, 600)}, {sun::kSkyRegion, XRect(0, 0, 1024, 200)}});
    QuietPet pet(1);
    const int sun = pet.Match(0, 100, 0);
    // The third is cut to a whole number before it is added, and the idle weight triples that
    // finished sum.
    const int clouds = pet.Match(0, 150, 0) + pet.Match(100, 75, 10) / 3;
    // With a weight of 0, the idle, personality and refused rows would all look alike, so the test
    // stops here if the attitudes give nothing.
    ASSERT_GT(sun, 0);
    ASSERT_GT(clouds, 0);
    struct Case {
        int goal;
        GoalSearchContext context;
        int weight;
    };
    const Case cases[] = {
        {eGoalSunYourself, eSearchIdling, sun * 3},
        {eGoalSunYourself, eSearchPersonality, sun},
        {eGoalSunYourself, eSearchEvent, 0},
        {eGoalSunYourself, eSearchBiorhythm, 0},
        {eGoalWatchClouds, eSearchIdling, clouds * 3},
        {eGoalWatchClouds, eSearchPersonality, clouds},
        {eGoalWatchClouds, eSearchEvent, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.goal) + " in context " + std::to_string(c.context));
        const Proposal p = Ask(c.goal, pet, nullptr, nullptr, c.context);
        EXPECT_EQ(p.weight, c.weight);
        if (c.weight) {
            EXPECT_EQ(p.priority, 98);
            // The filter was handed null targets and fills both with the empty sprite.
            EXPECT_EQ(p.target1, Get_EmptySprite());
            EXPECT_EQ(p.target2, Get_EmptySprite());
        }
    }
    GoalToy toy(300);
    for (int goal : {eGoalSunYourself, eGoalWatchClouds}) {
        SCOPED_TRACE(goal);
        EXPECT_EQ(Ask(goal, pet, &toy, nullptr, eSearchIdling).weight, 0) << "a first target";
        EXPECT_EQ(Ask(goal, pet, nullptr, &toy, eSearchIdling).weight, 0) << "a second target";
        pet.okToDoStuff = false;
        EXPECT_EQ(Ask(goal, pet, nullptr, nullptr, eSearchIdling).weight, 0) << "not OK to do stuff";
        // Set back for the next goal in the loop, whose first two checks would otherwise be
        // refused for the wrong reason.
        pet.okToDoStuff = true;
    }
    // Only cloud watching lets an infant through.
    pet.infant = true;
    EXPECT_EQ(Ask(eGoalSunYourself, pet, nullptr, nullptr, eSearchIdling).weight, 0);
    EXPECT_GT(Ask(eGoalWatchClouds, pet, nullptr, nullptr, eSearchIdling).weight, 0);
}

TEST_F(WrestleSunGoalsTest, ARoomWithoutASunnyPatchOrSkyIsNeverProposed)
{
    QuietPet pet(1);
    EXPECT_EQ(Ask(eGoalSunYourself, pet, nullptr, nullptr, eSearchIdling).weight, 0) << "no room";
    EnterRoom({{sun::kSkyRegion, XRect(0, 0, 1024, 200)}});
    EXPECT_EQ(Ask(eGoalSunYourself, pet, nullptr, nullptr, eSearchIdling).weight, 0) << "sky only";
    EXPECT_GT(Ask(eGoalWatchClouds, pet, nullptr, nullptr, eSearchIdling).weight, 0);
    // The first room has to be gone before the second is entered; the pet itself stays the same,
    // so only the region changes the answer.
    TearDownRoom();
    EnterRoom({{sun::kSunnyRegion, XRect(100, 500, 300, 600)}});
    EXPECT_GT(Ask(eGoalSunYourself, pet, nullptr, nullptr, eSearchIdling).weight, 0);
    EXPECT_EQ(Ask(eGoalWatchClouds, pet, nullptr, nullptr, eSearchIdling).weight, 0) << "sun only";
}

TEST_F(WrestleSunGoalsTest, SunningAndCloudWatchingRunTheirOnePlanAndEndWithIt)
{
    QuietPet pet(1);
    // No room has been entered, and the plan runs all the same: the region is a condition for
    // proposing the goal, not for carrying it out.
    RunGoal(eGoalSunYourself, pet, Get_EmptySprite(), Get_EmptySprite());
    EXPECT_EQ(runs, std::vector<int>{ePlanSunYourself});
    failing.insert(ePlanWatchClouds);
    RunGoal(eGoalWatchClouds, pet, Get_EmptySprite(), Get_EmptySprite());
    // A single entry shows that the failed plan is not tried again.
    EXPECT_EQ(runs, std::vector<int>{ePlanWatchClouds});
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
}

// ---- Watching an object ----

TEST_F(WrestleSunGoalsTest, APrettyObjectIsWatchedOnlyAfterAPetNearbyOrAnObjectEventWhenNotWatchingAlready)
{
    QuietPet pet(1);
    WrestleSunGoalsSeedToy seed(300, "seed");
    seed.SetAdjValue(eAdjPretty, 70);
    seed.SetAdjValue(eAdjSize, 10);
    DataValue pretty;
    pet.GetPersonality()->GetSpriteAttitude(eAdjPretty, pretty);
    pretty.Update();
    // This repeats the filter's sum: a third of the liking for the seed, its prettiness of 70, the
    // pet's own value and spread for prettiness, and a third of one more attitude. The 70 has to
    // follow the value set above.
    const int expected = pet.GetPersonality()->MatchAttitude(DataValue(100, 100), &seed) / 3 + 70 + pretty.value +
                         pretty.spread + pet.Match(100, 75, 7) / 3;
    // Each row's setUp changes the shared pet or seed, and the end of the loop undoes it. A row
    // that touches anything else needs its own reset there.
    struct Case {
        const char* what;
        std::function<void()> setUp;
        GoalSearchContext context;
        int event;
        bool wanted;
    };
    const auto none = [] {};
    const Case cases[] = {
        {"event 19", none, eSearchEvent, 19, true},
        {"event 21 when idle", none, eSearchIdling, 21, true},
        {"another event", none, eSearchEvent, 22, false},
        {"personality search", none, eSearchPersonality, 19, false},
        {"not OK to do stuff", [&] { pet.okToDoStuff = false; }, eSearchEvent, 19, false},
        {"finicky about it", [&] { pet.finicky = true; }, eSearchEvent, 19, false},
        {"not pretty enough", [&] { seed.SetAdjValue(eAdjPretty, 49); }, eSearchEvent, 19, false},
        {"as big as can be", [&] { seed.SetAdjValue(eAdjSize, 100); }, eSearchEvent, 19, false},
        {"shut in a strong box", [&] { pet.strongBoxed.insert(&seed); }, eSearchEvent, 19, false},
        {"planted in a strong box", [&] { pet.strongBoxed.insert(&seed), seed.rooted = true; }, eSearchEvent, 19,
         true},
        {"already watching", [&] {
             // With processing off, the watching goal stays in its slot and is not carried out.
             pet.Goals().SetGoalProcessingFlag(false);
             pet.Goals().AddGoal(GoalToken(eGoalWatchObject, 75, &seed, nullptr, -1, -1, -1));
         }, eSearchEvent, 19, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        const Proposal p = Ask(eGoalWatchObject, pet, &seed, nullptr, c.context, c.event);
        EXPECT_EQ(p.weight > 0, c.wanted);
        // The rooted row is only checked for being proposed at all, not for its weight.
        if (c.wanted && !seed.rooted) {
            EXPECT_EQ(p.weight, expected);
            EXPECT_EQ(p.priority, 75);
        }
        pet.okToDoStuff = true, pet.finicky = false, seed.rooted = false;
        seed.SetAdjValue(eAdjPretty, 70), seed.SetAdjValue(eAdjSize, 10);
        pet.strongBoxed.clear();
        // Beyond index -1 means from the first slot on, so the watching goal of the last row is
        // removed too.
        pet.Goals().DeleteAllGoalsBeyondIndex(-1, true);
    }
}

TEST_F(WrestleSunGoalsTest, WithoutATargetTheFoundObjectMustStandAboveTheHorizon)
{
    QuietPet pet(1);
    GoalToy picture(300, "picture");
    // A prettiness of 20 would be refused in an object named by the caller, as 49 is in the test
    // above, so acceptance here shows that a found object skips that check.
    picture.SetAdjValue(eAdjPretty, 20);
    EXPECT_EQ(Ask(eGoalWatchObject, pet, nullptr, nullptr, eSearchEvent, 19).weight, 0) << "nothing found";
    pet.found = &picture;
    EXPECT_EQ(Ask(eGoalWatchObject, pet, nullptr, nullptr, eSearchEvent, 19).weight, 0) << "on the floor";
    pet.aboveHorizon.insert(&picture);
    // Found this way, the prettiness and size tests are skipped.
    const Proposal p = Ask(eGoalWatchObject, pet, nullptr, nullptr, eSearchEvent, 19);
    EXPECT_GT(p.weight, 0);
    EXPECT_EQ(p.target1, &picture);
}

TEST_F(WrestleSunGoalsTest, ARootedObjectWatchedAMomentAgoIsProposedAgainOnlyFiveTimesInAHundred)
{
    QuietPet pet(1);
    WrestleSunGoalsSeedToy seed(300, "seed");
    seed.rooted = true;
    seed.SetAdjValue(eAdjPretty, 70);
    seed.SetAdjValue(eAdjSize, 10);
    // Marks the goal as done just now, which is what holds a rooted object back.
    pet.Goals().SetGoalHistory(eGoalWatchObject, XTimestamp::Now());
    int proposed = 0;
    const int tries = 2000;
    for (int i = 0; i < tries; ++i)
        if (Ask(eGoalWatchObject, pet, &seed, nullptr, eSearchEvent, 19).weight > 0) ++proposed;
    // Five in a hundred of 2000 is 100, with a standard deviation just under 10. A margin of 40 is
    // about four deviations, so chance hardly ever fails this.
    EXPECT_NEAR(proposed, tries * 5 / 100, 40);
    // A toy that does not grow is not held back.
    seed.rooted = false;
    // The history still says the pet has just watched something, so only the change to a loose toy
    // can explain the proposal.
    EXPECT_GT(Ask(eGoalWatchObject, pet, &seed, nullptr, eSearchEvent, 19).weight, 0);
}

TEST_F(WrestleSunGoalsTest, WatchingWalksToTheObjectThenLooksAtItAndPlaysTheWatchAction)
{
    QuietPet pet(1);
    GoalToy seed(300, "seed");
    RunGoal(eGoalWatchObject, pet, &seed, nullptr);
    // Both entries are read below, so the test must stop here if either plan is absent.
    ASSERT_EQ(runs, (std::vector<int>{ePlanGoToSprite, ePlanMetascript}));
    EXPECT_EQ(plans[0].target1.get(), &seed);
    EXPECT_EQ(plans[0].parameters[0], 0);
    EXPECT_EQ(plans[0].parameters[1], 2 * pet.GetInternals().edgeMarginX);
    EXPECT_EQ(plans[0].parameters[2], 1);
    EXPECT_EQ(plans[1].parameters[0], 462);
    EXPECT_EQ(plans[1].parameters[1], 1);
    EXPECT_EQ(plans[1].parameters[2], 0);
    // The look target is still the seed after the goal has ended.
    EXPECT_EQ(pet.Perception().lookTarget.get(), &seed);
    // A walk that fails ends the watching.
    failing.insert(ePlanGoToSprite);
    RunGoal(eGoalWatchObject, pet, &seed, nullptr);
    // The second plan is never reached, so there is no watch action without a completed walk.
    EXPECT_EQ(runs, std::vector<int>{ePlanGoToSprite});
}

} // namespace
} // namespace behaviourtest
