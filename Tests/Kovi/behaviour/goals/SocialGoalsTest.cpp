// The social, climbing and dressing goals: when a toy is defended, who comforts whom, when a wall is climbed and
// how often a spoilt climb is tried again, how a dressed pet reacts, and how long two pets circle. Plans are
// stood in for by recorders.
#include "../MeetingTestSupport.h"

#include "Kovi/behaviour/goals/SocialGoals.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/Oberon.h"

#include <map>
#include <set>

namespace behaviourtest {
namespace {

// Pet whose kind, newborn state and traits are set by the test. It is never an infant, and its
// relations to other pets come from MeetPet: what it knows of them and whom it is grown-up to.
class SocialGoalsSocialPet : public MeetPet {
public:
    explicit SocialGoalsSocialPet(int16_t id, int kind = 1) : MeetPet(id) { SetAdjValue(eAdjChrz, kind); }
    bool GetIsNewborn() const override { return newborn; }
    bool GetIsInfant() const override { return false; }
    // A trait listed in the map is answered for this pet itself. One that is not listed, or a
    // question about another character, goes to MeetPet, so a test names only the traits it cares
    // about.
    int GetTraitValue2(const CharacterSprite* character, BehaviorTrait trait) const override
    {
        const auto it = traits.find(trait);
        return character == this && it != traits.end() ? it->second : MeetPet::GetTraitValue2(character, trait);
    }
    // The attitude for one trait number, matched as the climbing goal is expected to do it.
    int Match(int trait) { return GetPersonality()->MatchAttitude(DataValue(100, 75), trait); }
    // Built as a cat or a dog, as a breed module would build it.
    bool GetIsMauk() const override { return GetAdjValue(eAdjChrz) == 0; }
    // Both this and the cat's answer are read from eAdjChrz, so they cannot disagree with the kind
    // given to the constructor.
    bool GetIsRuvo() const override { return GetAdjValue(eAdjChrz) == 1; }

    bool newborn = false;
    std::map<int, int> traits;
};

// A room whose walls can be climbed or not. The choice also decides its name, so that the two
// variants can be told apart when a scene is asked for by name.
class WallRoom : public Area {
public:
    explicit WallRoom(bool climbable) : Area(climbable ? "Climbing Room" : "Wall Room"), mClimbable(climbable) {}
    void RealInitArea() override {}
    void AdjustNormalOrigin() const override {}
    Sprite_Hole* MakeHoleHere(const XPoint&) const override { return nullptr; }
    bool GetHasClimbableWalls() const override { return mClimbable; }

private:
    bool mClimbable;
};

class SocialGoalsTest : public MeetingTest {
protected:
    void SetUp() override
    {
        MeetingTest::SetUp();
        // Each recorder keeps the plan's kind and a copy of its whole token, then reports the
        // outcome at once. The copy lets a test read the parameters after the goal has ended.
        for (int plan : {ePlanCircleTogether, ePlanClimbWall, ePlanComfortPet, ePlanDefendToy, ePlanMetascript})
            InstallPlan(plan, [this](CharacterSprite& character, PlanToken& token) {
                runs.push_back(token.kind);
                plans.push_back(token);
                GoalManager* goals = dynamic_cast<PetSprite&>(character).GetGoalManager();
                // Looked up each time the plan runs, so a test can make a plan fail or succeed
                // between two runs without installing it again.
                if (failing.count(token.kind)) goals->PlanFailure();
                else goals->PlanSuccess();
            });
    }
    // The room leaves g_Oberon while it still exists, and only then is it destroyed; the base
    // class tidies up last.
    void TearDown() override
    {
        if (room) g_Oberon.RemArea(*room);
        room.reset();
        MeetingTest::TearDown();
    }
    void EnterRoom(bool climbable)
    {
        // An earlier room is taken out first, because the assignment below destroys it. This lets
        // one test move from plain walls to climbable ones.
        if (room) g_Oberon.RemArea(*room);
        room = std::make_unique<WallRoom>(climbable);
        g_Oberon.AddArea(*room);
        room->InitHost(eOpenAll, false, 0);
        // Must repeat the names in WallRoom's constructor, since the scene is found by its name.
        g_Oberon.SetNextArea(climbable ? "Climbing Room" : "Wall Room");
        g_Oberon.RunTransitions();
        ASSERT_EQ(g_Oberon.GetCurrentArea(), room.get());
    }
    // What a filter answered, with the first parameter in place of the targets: for the pet
    // meetings it tells the leader (1) from the one who answers (0).
    struct Proposal {
        int weight;
        int priority;
        int p1;
    };
    Proposal Ask(int goal, PetSprite& pet, VrelSprite* t1, VrelSprite* t2, GoalSearchContext context, int event)
    {
        int priority = 0, p1 = -1, p2 = -1, p3 = -1;
        XTSmartPtr<VrelSprite> a = t1, b = t2;
        const int weight =
            SBehaviorRegistry::GetGoal(goal)->Filter(pet, context, EventName(event), priority, a, b, p1, p2, p3);
        return {weight, priority, p1};
    }
    // Adds the goal and runs it until slot 0 is empty, for at most 60 frames. The records are
    // cleared first, so they hold this run alone, and the clock moves on by 62 to keep the next
    // run's frames apart.
    void RunGoal(int goal, SocialGoalsSocialPet& pet, VrelSprite* t1, VrelSprite* t2, int p1 = -1, int p2 = -1)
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
    std::unique_ptr<WallRoom> room;
    uint32_t mFrame = 1;
};

// The first row is the one accepted case, and each of the others spoils one condition of it. The
// weight is a fixed 10000 with no attitude in it, which the loop over the kinds of affinity
// confirms.
TEST_F(SocialGoalsTest, ADogDefendsItsToyOnlyWhenAnotherPetWantsItAndThenAlwaysAtTopWeight)
{
    GoalToy toy(300, "toy"), sweater(301, "sweater");
    // An eAdjType of 5 makes it clothing. The sweater serves twice: as a toy that is not defended,
    // and as a second target that is not a pet.
    sweater.SetAdjValue(eAdjType, 5);
    SocialGoalsSocialPet rival(2);
    struct Row {
        const char* what;
        int kind;
        GoalSearchContext context;
        int event;
        VrelSprite* target1;
        VrelSprite* target2;
        bool wanted;
    };
    const Row rows[] = {
        {"a dog, its toy wanted by a pet", 1, eSearchEvent, 42, &toy, &rival, true},
        {"another event", 1, eSearchEvent, 19, &toy, &rival, false},
        {"idle search", 1, eSearchIdling, 42, &toy, &rival, false},
        {"a cat", 0, eSearchEvent, 42, &toy, &rival, false},
        {"no toy", 1, eSearchEvent, 42, nullptr, &rival, false},
        {"clothing", 1, eSearchEvent, 42, &sweater, &rival, false},
        {"wanted by no pet", 1, eSearchEvent, 42, &toy, &sweater, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SocialGoalsSocialPet pet(1, r.kind);
        const Proposal p = Ask(eGoalDefendToy, pet, r.target1, r.target2, r.context, r.event);
        EXPECT_EQ(p.weight, r.wanted ? 10000 : 0);
        if (r.wanted) {
            EXPECT_EQ(p.priority, 99);
        }
    }
    // Whatever the two pets think of each other.
    for (int type : {0, 1, 2}) {
        SocialGoalsSocialPet pet(1);
        // The kinds 0, 1 and 2 are dislike, neutral and liking.
        pet.Know(rival, type, 3);
        EXPECT_EQ(Ask(eGoalDefendToy, pet, &toy, &rival, eSearchEvent, 42).weight, 10000) << type;
    }
    SocialGoalsSocialPet pet(1);
    // The filter was asked above; here the goal itself runs, and must play the defending plan just
    // once.
    RunGoal(eGoalDefendToy, pet, &toy, &rival);
    EXPECT_EQ(runs, std::vector<int>{ePlanDefendToy});
}

// The role passed to the plan is 1 for the grown-up and 0 for the young pet. If both or neither is
// the grown-up, no plan runs and the goal still has to end.
TEST_F(SocialGoalsTest, OnlyAGrownUpAndAYoungPetComfortEachOther)
{
    struct Row {
        const char* what;
        bool iAmAdult, theyAreAdult;
        std::vector<int> runs;
        int role;
    };
    const Row rows[] = {
        {"I am the grown-up", true, false, {ePlanComfortPet}, 1},
        {"I am the young pet", false, true, {ePlanComfortPet}, 0},
        {"two grown-ups", true, true, {}, -1},
        {"two young pets", false, false, {}, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SocialGoalsSocialPet pet(1), other(2);
        // Being grown-up is a relation between two pets here, not a state of one: each pet holds
        // the set of those it is grown-up to.
        if (r.iAmAdult) pet.adultTo.insert(&other);
        if (r.theyAreAdult) other.adultTo.insert(&pet);
        RunGoal(eGoalComfortPet, pet, Get_EmptySprite(), &other);
        EXPECT_EQ(runs, r.runs);
        // Two rows run no plan, so there is no first entry to look at.
        if (!plans.empty()) {
            EXPECT_EQ(plans[0].parameters[0], r.role);
        }
        EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
    }
    SocialGoalsSocialPet pet(1);
    // The empty sprite stands for no partner, and the goal must end without a plan.
    RunGoal(eGoalComfortPet, pet, Get_EmptySprite(), Get_EmptySprite());
    EXPECT_TRUE(runs.empty()) << "nobody to comfort";
}

TEST_F(SocialGoalsTest, ACatClimbsOnlyWhereTheWallsCanBeClimbed)
{
    SocialGoalsSocialPet cat(1, 0), dog(2, 1);
    // The average of two attitudes, rounded down: 60 and 45 would give 105 / 2 = 52.
    const int weight = (cat.Match(5) + cat.Match(0)) / 2;
    // Has to be asked before the first EnterRoom, while there is no scene at all.
    EXPECT_EQ(Ask(eGoalClimbWall, cat, nullptr, nullptr, eSearchIdling, -1).weight, 0) << "no scene";
    EnterRoom(false);
    EXPECT_EQ(Ask(eGoalClimbWall, cat, nullptr, nullptr, eSearchIdling, -1).weight, 0) << "plain walls";
    EnterRoom(true);
    struct Row {
        const char* what;
        SocialGoalsSocialPet* pet;
        GoalSearchContext context;
        bool wanted;
    };
    const Row rows[] = {
        {"a cat, idle", &cat, eSearchIdling, true},
        {"a cat, from its personality", &cat, eSearchPersonality, true},
        {"a cat, after an event", &cat, eSearchEvent, false},
        {"a dog", &dog, eSearchIdling, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const Proposal p = Ask(eGoalClimbWall, *r.pet, nullptr, nullptr, r.context, -1);
        EXPECT_EQ(p.weight > 0, r.wanted);
        if (r.wanted) {
            EXPECT_EQ(p.weight, weight);
            EXPECT_EQ(p.priority, 75);
            // An idle cat is offered the climb with parameter 0, the variant that is tried again
            // after a failure.
            EXPECT_EQ(p.p1, 0);
        }
    }
    GoalToy toy(300);
    EXPECT_EQ(Ask(eGoalClimbWall, cat, &toy, nullptr, eSearchIdling, -1).weight, 0) << "a target";
    // Comes last because the flag stays off for this cat, and every later question would be
    // refused.
    cat.okToDoStuff = false;
    EXPECT_EQ(Ask(eGoalClimbWall, cat, nullptr, nullptr, eSearchIdling, -1).weight, 0) << "not OK to do stuff";
}

// The first parameter decides about new tries. With 0 a failed climb is repeated until kClimbTries
// plans have run; with 1 a single failure ends the goal.
TEST_F(SocialGoalsTest, AFailedClimbIsTriedFourTimesInAllUnlessTheClosestEdgeWasAsked)
{
    SocialGoalsSocialPet cat(1, 0);
    failing.insert(ePlanClimbWall);
    RunGoal(eGoalClimbWall, cat, Get_EmptySprite(), Get_EmptySprite(), 0);
    EXPECT_EQ(runs, std::vector<int>(social::kClimbTries, ePlanClimbWall));
    // The new tries must keep the parameter at 0 and not slip into the other variant.
    for (const PlanToken& plan : plans) EXPECT_EQ(plan.parameters[0], 0);
    RunGoal(eGoalClimbWall, cat, Get_EmptySprite(), Get_EmptySprite(), 1);
    EXPECT_EQ(runs, std::vector<int>{ePlanClimbWall});
    EXPECT_EQ(plans[0].parameters[0], 1);
    // With the plan succeeding again, parameter 0 gives one run, so it is the failure that causes
    // the repeats.
    failing.clear();
    RunGoal(eGoalClimbWall, cat, Get_EmptySprite(), Get_EmptySprite(), 0);
    EXPECT_EQ(runs, std::vector<int>{ePlanClimbWall});
}

// Two questions decide the script. A pet is pleased (380) if it likes the clothes and t9 is at
// most 75: 75 passes, 76 does not. Otherwise t7 chooses, with 49 giving 381 and 50 giving 382. A
// newborn plays nothing.
TEST_F(SocialGoalsTest, ADressedPetIsPleasedShyOrCrossAndANewbornDoesNotReact)
{
    GoalToy hat(300, "hat");
    struct Row {
        const char* what;
        bool likes;
        int t9, t6, t7;
        int script; // 0: no reaction
        bool newborn;
    };
    const Row rows[] = {
        {"likes them", true, 50, 50, 50, 380, false},
        {"likes them, t9 at 75", true, 75, 50, 50, 380, false},
        {"likes them but t9 above 75, t7 low", true, 76, 50, 49, 381, false},
        {"dislikes them, t7 low", false, 50, 50, 10, 381, false},
        {"dislikes them, t7 at 50", false, 50, 50, 50, 382, false},
        {"a newborn", true, 50, 50, 50, 0, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SocialGoalsSocialPet pet(1);
        // The feelOK flag is how the pet's liking of the clothes is set.
        pet.feelOK = r.likes;
        pet.traits = {{9, r.t9}, {6, r.t6}, {7, r.t7}};
        pet.newborn = r.newborn;
        RunGoal(eGoalClothed, pet, &hat, Get_EmptySprite());
        if (!r.script) {
            EXPECT_TRUE(runs.empty());
            continue;
        }
        ASSERT_EQ(runs, std::vector<int>{ePlanMetascript});
        EXPECT_EQ(plans[0].parameters[0], r.script);
        EXPECT_EQ(plans[0].parameters[1], 0);
        EXPECT_EQ(plans[0].parameters[2], 0);
        // The hat is the goal's first target but is not handed on to the script.
        EXPECT_EQ(plans[0].target1.get(), Get_EmptySprite());
    }
    // A pet that likes its clothes but is very shy (t6 below 10) is put out a quarter of the time.
    int putOut = 0;
    for (int i = 0; i < 400; ++i) {
        SocialGoalsSocialPet pet(1);
        // By the table above this pet would be pleased: it likes the hat and t9 is 50. Only t6 at
        // 5 can turn it, and t7 at 80 then leads to 382.
        pet.traits = {{9, 50}, {6, 5}, {7, 80}};
        RunGoal(eGoalClothed, pet, &hat, Get_EmptySprite());
        if (!plans.empty() && plans[0].parameters[0] == 382) ++putOut;
    }
    // A quarter of 400 is 100, with a standard deviation of about 9, so the margin of 35 allows
    // for roughly four.
    EXPECT_NEAR(putOut, 100, 35);
}

// A length of -1 lets the goal draw one, while a given length such as 3 is passed on unchanged,
// even outside 8 to 12.
TEST_F(SocialGoalsTest, CirclingWithoutAGivenLengthGoesRoundEightToTwelveTimes)
{
    SocialGoalsSocialPet pet(1), other(2);
    std::set<int> lengths;
    // If the five lengths are equally likely, a hundred draws miss a given one with a chance of
    // 0.8 to the power of 100, so asking for the exact set is reliable.
    for (int i = 0; i < 100; ++i) {
        RunGoal(eGoalCircleTogether, pet, Get_EmptySprite(), &other, 1, -1);
        ASSERT_EQ(runs, std::vector<int>{ePlanCircleTogether});
        EXPECT_EQ(plans[0].parameters[0], 1);
        lengths.insert(plans[0].parameters[1]);
    }
    EXPECT_EQ(lengths, (std::set<int>{8, 9, 10, 11, 12}));
    RunGoal(eGoalCircleTogether, pet, Get_EmptySprite(), &other, 0, 3);
    EXPECT_EQ(plans[0].parameters[1], 3);
}

// Circling together and facing an enemy are meetings of two pets: asked about a pet near (event 19) or answering
// its invitation. Circling wants close friends on both sides (kind 2, levels 1 to 2) and no grown-up with a young
// pet; facing an enemy wants this pet to dislike the other (kind 0) when it leads, and goes on while paired.
TEST_F(SocialGoalsTest, CirclingWantsCloseFriendsAndFacingAnEnemyWantsADislikedPet)
{
    // The feelings of both pets are given as kind and level. The expected first parameter is 1
    // when this pet leads after event 19, and 0 when it answers the other's invitation.
    struct Row {
        const char* what;
        int goal;
        int mine, myLevel, theirs, theirLevel;
        std::function<void(SocialGoalsSocialPet& me, SocialGoalsSocialPet& other)> setUp;
        int event;
        int param1; // -2: not proposed
    };
    const auto none = [](SocialGoalsSocialPet&, SocialGoalsSocialPet&) {};
    // Makes a row's setup that gives the other pet a goal to be invited to. The goal number is
    // captured by value, because the returned function outlives this call.
    const auto otherRuns = [](int goal) {
        return [goal](SocialGoalsSocialPet&, SocialGoalsSocialPet& o) { o.Goals().AddGoal(GoalToken(goal, 98, nullptr, nullptr, 1, -1, -1)); };
    };
    const Row rows[] = {
        {"circle: friends of levels 1 and 2, a pet near", eGoalCircleTogether, 2, 1, 2, 2, none, 19, 1},
        {"circle: friends of level 2 both ways", eGoalCircleTogether, 2, 2, 2, 2, none, 19, 1},
        {"circle: I am their friend of level 3", eGoalCircleTogether, 2, 3, 2, 1, none, 19, -2},
        {"circle: they know me only as neutral", eGoalCircleTogether, 2, 1, 1, 1, none, 19, -2},
        {"circle: level 0 friends", eGoalCircleTogether, 2, 0, 2, 0, none, 19, -2},
        {"circle: a grown-up and a young pet", eGoalCircleTogether, 2, 1, 2, 1,
         [](SocialGoalsSocialPet& m, SocialGoalsSocialPet& o) { m.adultTo.insert(&o); }, 19, -2},
        {"circle: paired", eGoalCircleTogether, 2, 1, 2, 1, [](SocialGoalsSocialPet& m, SocialGoalsSocialPet&) { m.SetDependentID(12); }, 19,
         -2},
        {"circle: a newborn", eGoalCircleTogether, 2, 1, 2, 1, [](SocialGoalsSocialPet& m, SocialGoalsSocialPet&) { m.newborn = true; }, 19,
         -2},
        {"circle: not OK to do stuff", eGoalCircleTogether, 2, 1, 2, 1,
         [](SocialGoalsSocialPet& m, SocialGoalsSocialPet&) { m.okToDoStuff = false; }, 19, -2},
        {"circle: the chance of joining lost", eGoalCircleTogether, 2, 1, 2, 1,
         [](SocialGoalsSocialPet& m, SocialGoalsSocialPet&) { m.chance = 0; }, 19, -2},
        {"circle: answering the other's circling", eGoalCircleTogether, 2, 1, 2, 1, otherRuns(eGoalCircleTogether),
         26, 0},
        {"circle: an invitation to something else", eGoalCircleTogether, 2, 1, 2, 1, otherRuns(eGoalSniffPet), 26,
         -2},
        {"enemy: I dislike the pet near", eGoalDealWithEnemy, 0, 0, 1, 0, none, 19, 1},
        {"enemy: I dislike it, it likes me", eGoalDealWithEnemy, 0, 3, 2, 4, none, 19, 1},
        {"enemy: I feel neutral", eGoalDealWithEnemy, 1, 0, 0, 0, none, 19, -2},
        {"enemy: I like it", eGoalDealWithEnemy, 2, 2, 0, 0, none, 19, -2},
        {"enemy: answering whatever I feel", eGoalDealWithEnemy, 2, 2, 0, 0, otherRuns(eGoalDealWithEnemy), 30, 0},
        {"enemy: paired, still proposed", eGoalDealWithEnemy, 0, 0, 0, 0,
         [](SocialGoalsSocialPet& m, SocialGoalsSocialPet&) { m.SetDependentID(12); }, 19, 1},
        {"enemy: the other pet is a grown-up to me", eGoalDealWithEnemy, 0, 0, 0, 0,
         [](SocialGoalsSocialPet& m, SocialGoalsSocialPet& o) { o.adultTo.insert(&m); }, 19, -2},
        {"enemy: a newborn", eGoalDealWithEnemy, 0, 0, 0, 0, [](SocialGoalsSocialPet& m, SocialGoalsSocialPet&) { m.newborn = true; }, 19,
         -2},
        {"enemy: already involved with it", eGoalDealWithEnemy, 0, 0, 0, 0,
         [](SocialGoalsSocialPet& m, SocialGoalsSocialPet&) { m.involved = true; }, 19, -2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SocialGoalsSocialPet pet(1), other(2);
        other.Goals().SetGoalProcessingFlag(false);
        pet.Know(other, r.mine, r.myLevel);
        other.Know(pet, r.theirs, r.theirLevel);
        // Runs after the feelings are set and before anything is asked, so a row can spoil a pair
        // that would otherwise be accepted.
        r.setUp(pet, other);
        // Holds for every row, the accepted ones too: with the same pets and event number, a
        // search that is not an event search proposes nothing.
        for (const GoalSearchContext context : {eSearchIdling, eSearchPersonality, eSearchBiorhythm})
            EXPECT_EQ(Ask(r.goal, pet, nullptr, &other, context, r.event).weight, 0) << "context " << int(context);
        int priority = 0, p1 = -1, p2 = -1, p3 = -1;
        // The first target goes in unset and must come back as the empty sprite.
        XTSmartPtr<VrelSprite> t1, t2 = &other;
        const int weight = SBehaviorRegistry::GetGoal(r.goal)->Filter(pet, eSearchEvent, EventName(r.event), priority,
                                                                      t1, t2, p1, p2, p3);
        if (r.param1 == -2) {
            EXPECT_EQ(weight, 0);
            continue;
        }
        // Circling weighs how much this pet likes the other; facing an enemy how much it dislikes it.
        const int liking = r.goal == eGoalCircleTogether ? 100 : 0;
        const int partner = pet.GetPersonality()->MatchAttitude(DataValue(liking, 100), &other);
        const int general = pet.GetPersonality()->MatchAttitude(DataValue(100, 100), 2);
        // Only the part about the partner is divided by 3, and the factor of 10 comes last: 70 for
        // the partner and 60 in general would give (23 + 60) * 10 = 830.
        EXPECT_EQ(weight, (partner / 3 + general) * 10);
        EXPECT_GT(weight, 0);
        EXPECT_EQ(priority, 98);
        EXPECT_EQ(p1, r.param1);
        EXPECT_EQ(p2, -1);
        EXPECT_EQ(p3, -1);
        EXPECT_EQ(t1.get(), Get_EmptySprite());
        EXPECT_EQ(t2.get(), &other);
    }
    // A first target of its own other than the empty sprite is refused, a dish or clothing above all.
    GoalToy bowl(300, "bowl"), ball(301, "ball");
    bowl.SetAdjValue(eAdjType, 4);
    for (const int goal : {eGoalCircleTogether, eGoalDealWithEnemy})
        for (VrelSprite* target : {static_cast<VrelSprite*>(&bowl), static_cast<VrelSprite*>(&ball)}) {
            SocialGoalsSocialPet pet(1), other(2);
            // The feelings suit the goal, liking for circling and dislike for the enemy, so that
            // the refusal is owed to the first target alone.
            pet.Know(other, goal == eGoalCircleTogether ? 2 : 0, 1);
            other.Know(pet, 2, 1);
            EXPECT_EQ(Ask(goal, pet, target, &other, eSearchEvent, 19).weight, 0) << goal;
        }
}

} // namespace
} // namespace behaviourtest
