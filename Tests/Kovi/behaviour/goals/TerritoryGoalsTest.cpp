// The mouse-luring and territory goals: who proposes them and how much, and how the lure moves from plan to plan
// as the toy is freed, dropped or carried. Plans are stood in for by recorders.
#include "../MeetingTestSupport.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/goals/AcquireObject.h"
#include "Kovi/behaviour/goals/TerritoryGoals.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/toys/EmptySprite.h"

namespace behaviourtest {
namespace {

class TerritoryGoalsMouseToy : public GoalToy {
public:
    // The flavor value 7 sets this toy apart from the plain ball, which the goal refuses in the
    // row "not a mouse toy".
    TerritoryGoalsMouseToy() : GoalToy(300, "mousetoy") { SetAdjValue(eAdjFlavor, 7); }
};

class KeenPet : public MeetPet {
public:
    explicit KeenPet(int16_t id = 1) : MeetPet(id) { SetAdjValue(eAdjChrz, 0); }
    bool GetIsNewborn() const override { return false; }
    bool GetIsInfant() const override { return false; }
    // Answers trait 10 with keenness whichever character is asked about, and gives 50 for the
    // rest, so keenness alone moves the lure's threshold: 99 passes and 98 does not.
    int GetTraitValue2(const CharacterSprite*, BehaviorTrait trait) const override
    {
        return trait == 10 ? keenness : 50;
    }
    bool IsSpriteInStrongContainer1(VrelSprite* s) const override { return strongBox.count(s) != 0; }
    bool IsSpriteInContainer1(VrelSprite* s) const override { return box.count(s) != 0; }
    // Null while nothing is carried. There is no fallback to the base class, so a test decides
    // fully what the goal sees in the cat's mouth.
    ScriptSprite* GetControlSprite() override { return carried; }
    bool CanIPounce() const override { return pounces; }

    int keenness = 99;
    std::set<const VrelSprite*> strongBox, box;
    ScriptSprite* carried = nullptr;
    bool pounces = true;
};

class TerritoryGoalsTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        Get_ShlGlobals()->mShlMode = eShlNormal;
        for (int plan : {ePlanLureMouse, ePlanSwatSprite, ePlanPickUpSprite, ePlanSnagHangFromSprite,
                         ePlanMarkTerritory})
            InstallPlan(plan, [this](CharacterSprite& character, PlanToken& token) {
                runs.emplace_back(token.kind, token.parameters[0]);
                // Called before success or failure is reported, so the goal's next step is chosen
                // from the changed state. The check is needed because calling an empty
                // std::function throws.
                if (afterPlan) afterPlan(token.kind);
                GoalManager* goals = dynamic_cast<PetSprite&>(character).GetGoalManager();
                if (failing.count(token.kind)) goals->PlanFailure();
                else goals->PlanSuccess();
            });
    }
    void TearDown() override
    {
        // The proposal test ends on its screen saver row and does not restore the mode itself, so
        // it is put back here for the tests that follow.
        Get_ShlGlobals()->mShlMode = eShlNormal;
        GoalTest::TearDown();
    }

    // Returns only the weight, and the priority on request. The targets that Filter may change are
    // dropped, since these tests do not look at them.
    int Ask(int goal, KeenPet& pet, VrelSprite* t1, VrelSprite* t2, GoalSearchContext context, int event,
            int* priority = nullptr)
    {
        int pr = 0, p1 = -1, p2 = -1, p3 = -1;
        XTSmartPtr<VrelSprite> a = t1, b = t2;
        const int weight =
            SBehaviorRegistry::GetGoal(goal)->Filter(pet, context, EventName(event), pr, a, b, p1, p2, p3);
        if (priority) *priority = pr;
        return weight;
    }

    // The frame counter moves past the whole budget even when the lure ends early: a first run of
    // 200 starts at frame 11 and leaves mFrame at 212, so frames never run backwards within a
    // test.
    void RunGoal(KeenPet& pet, VrelSprite* toy, int frames = 200)
    {
        runs.clear();
        pet.Goals().SetGoalProcessingFlag(true);
        pet.Goals().AddGoal(GoalToken(eGoalLureMouse, 98, toy, Get_EmptySprite(), -1, -1, -1));
        RunFrames({&pet}, commands, frames, mFrame + 1, [&pet] { return pet.Goals().GetGoal(0).kind == -1; });
        mFrame += uint32_t(frames) + 2;
        EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1) << "the lure ends";
    }

    ScriptedCommands commands;
    std::vector<std::pair<int, int>> runs;
    std::set<int> failing;
    std::function<void(int)> afterPlan;
    uint32_t mFrame = 10;
};

TEST_F(TerritoryGoalsTest, OnlyAVeryKeenCatFreeToActLuresAndOnlyWithAMouseToy)
{
    TerritoryGoalsMouseToy mouse;
    GoalToy ball(301, "ball");
    struct Case {
        const char* name;
        bool dog;
        int keenness;
        VrelSprite* toy;
        GoalSearchContext context;
        int event;
        bool strong;
        bool screenSaver;
        bool proposed;
    };
    // Each refused row differs from a proposed one in a single condition. The two event rows show
    // that a search after an event counts only for certain events: 19 is accepted and 5 is not.
    const Case cases[] = {
        {"a keen cat", false, 99, &mouse, eSearchPersonality, 0, false, false, true},
        {"a keen cat noticing a pet", false, 99, &mouse, eSearchEvent, 19, false, false, true},
        {"another event", false, 99, &mouse, eSearchEvent, 5, false, false, false},
        {"idling", false, 99, &mouse, eSearchIdling, 0, false, false, false},
        {"a dog", true, 99, &mouse, eSearchPersonality, 0, false, false, false},
        {"keen but not enough", false, 98, &mouse, eSearchPersonality, 0, false, false, false},
        {"not a mouse toy", false, 99, &ball, eSearchPersonality, 0, false, false, false},
        {"no mouse toy in the scene", false, 99, nullptr, eSearchPersonality, 0, false, false, false},
        {"shut in", false, 99, &mouse, eSearchPersonality, 0, true, false, false},
        {"the screen saver", false, 99, &mouse, eSearchPersonality, 0, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeenPet pet;
        pet.SetAdjValue(eAdjChrz, c.dog ? 1 : 0);
        pet.keenness = c.keenness;
        // The toy is shut in for this row's pet only, because the pet is made afresh in every
        // pass.
        if (c.strong) pet.strongBox.insert(c.toy);
        // Written in both cases, so a row never inherits the mode of the row before it.
        Get_ShlGlobals()->mShlMode = c.screenSaver ? eShlScreenSaver : eShlNormal;
        int priority = 0;
        const int weight = Ask(eGoalLureMouse, pet, c.toy, nullptr, c.context, c.event, &priority);
        if (!c.proposed) {
            EXPECT_EQ(weight, 0);
            continue;
        }
        EXPECT_EQ(weight, pet.GetPersonality()->MatchAttitude(DataValue(100, 100), 10));
        EXPECT_EQ(priority, 98);
    }
}

TEST_F(TerritoryGoalsTest, TheLureFreesTheToyPicksItUpAndCarriesItToTheHole)
{
    TerritoryGoalsMouseToy mouse;
    KeenPet pet;
    pet.box.insert(&mouse);
    // Traced through: the opening gesture changes nothing, the boxed toy is swatted and the box
    // emptied, the loose toy is picked up and carried, and the carried toy brings the closing
    // gesture with parameter 1.
    afterPlan = [&](int plan) {
        if (plan == ePlanSwatSprite) pet.box.clear();
        if (plan == ePlanPickUpSprite) pet.carried = &mouse;
    };
    RunGoal(pet, &mouse);
    EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{
                        {ePlanLureMouse, 0}, {ePlanSwatSprite, -1}, {ePlanPickUpSprite, 0}, {ePlanLureMouse, 1}}));
}

TEST_F(TerritoryGoalsTest, ATakenToyIsSnaggedFromTheHandAndADroppedOneIsPickedUpAgain)
{
    TerritoryGoalsMouseToy mouse;
    {
        SCOPED_TRACE("in the hand");
        KeenPet pet;
        pet.held.insert(&mouse);
        // Each block sets its own hook, because the hook refers to the pet of that block.
        afterPlan = [&](int plan) {
            if (plan != ePlanSnagHangFromSprite) return;
            pet.held.clear();
            pet.carried = &mouse;
        };
        RunGoal(pet, &mouse);
        EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{
                            {ePlanLureMouse, 0}, {ePlanSnagHangFromSprite, 0}, {ePlanLureMouse, 1}}));
    }
    {
        SCOPED_TRACE("in the hand of a cat that cannot pounce");
        KeenPet pet;
        // With the toy in the hand, pouncing decides the plan: a cat that can pounce snags it, and
        // one that cannot uses the pick-up plan instead.
        pet.pounces = false;
        pet.held.insert(&mouse);
        afterPlan = [&](int plan) {
            // The toy is left in held as well, yet the closing gesture still follows, so carrying
            // it outweighs its being in the hand.
            if (plan == ePlanPickUpSprite) pet.carried = &mouse;
        };
        RunGoal(pet, &mouse);
        EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{
                            {ePlanLureMouse, 0}, {ePlanPickUpSprite, 0}, {ePlanLureMouse, 1}}));
    }
    {
        SCOPED_TRACE("dropped after the first pick-up");
        KeenPet pet;
        int pickUps = 0;
        afterPlan = [&](int plan) {
            // The first pick-up succeeds but leaves the mouth empty, as if the toy had been
            // dropped. The goal picks it up again without repeating the opening gesture, and the
            // second time the toy stays.
            if (plan == ePlanPickUpSprite && ++pickUps == 2) pet.carried = &mouse;
        };
        RunGoal(pet, &mouse);
        EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{ePlanLureMouse, 0},
                                                          {ePlanPickUpSprite, 0},
                                                          {ePlanPickUpSprite, 0},
                                                          {ePlanLureMouse, 1}}));
    }
    {
        SCOPED_TRACE("a failed gesture");
        // The opening gesture fails, so no attempt at the toy follows. This block has to stay
        // last, because the entry in failing lasts for the rest of the test.
        failing.insert(ePlanLureMouse);
        KeenPet pet;
        RunGoal(pet, &mouse);
        EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{ePlanLureMouse, 0}}));
    }
}

TEST_F(TerritoryGoalsTest, AToyThatStaysInTheCaseIsSwattedAtOnlySoOften)
{
    TerritoryGoalsMouseToy mouse;
    KeenPet pet;
    // The box is never emptied, so every swat succeeds without effect and the limit has to stop
    // the goal.
    pet.box.insert(&mouse);
    RunGoal(pet, &mouse, 400);
    // Counts the swats alone, so the opening gesture recorded in the same list does not disturb
    // the comparison.
    const auto swats = std::count(runs.begin(), runs.end(), std::pair<int, int>{ePlanSwatSprite, -1});
    EXPECT_EQ(swats, acquire::kMostSwats);
}

TEST_F(TerritoryGoalsTest, AToyShutInAStrongContainerEndsTheLure)
{
    TerritoryGoalsMouseToy mouse;
    KeenPet pet;
    pet.strongBox.insert(&mouse);
    RunGoal(pet, &mouse);
    // Not even the opening gesture is made: the strong container is noticed before any plan
    // starts.
    EXPECT_TRUE(runs.empty());
}

TEST_F(TerritoryGoalsTest, MarkingTerritoryIsAnIdleWishWithNothingOffered)
{
    GoalToy ball(301, "ball");
    struct Case {
        GoalSearchContext context;
        VrelSprite* t1;
        bool ok;
        bool proposed;
    };
    // A null target and the empty sprite both count as nothing offered, while a real toy rules the
    // goal out. The last case fails only because the pet is not free to act.
    for (const Case& c : {Case{eSearchIdling, nullptr, true, true}, Case{eSearchIdling, Get_EmptySprite(), true, true},
                          Case{eSearchPersonality, nullptr, true, false}, Case{eSearchEvent, nullptr, true, false},
                          Case{eSearchIdling, &ball, true, false}, Case{eSearchIdling, nullptr, false, false}}) {
        SCOPED_TRACE(int(c.context));
        KeenPet pet;
        pet.okToDoStuff = c.ok;
        int priority = 0;
        const int weight = Ask(eGoalMarkTerritory, pet, c.t1, nullptr, c.context, 0, &priority);
        if (!c.proposed) {
            EXPECT_EQ(weight, 0);
            continue;
        }
        Personality& p = *pet.GetPersonality();
        // The weight is the mean of two attitude matches, for traits 2 and 7, taken from the pet's
        // own personality.
        EXPECT_EQ(weight, (p.MatchAttitude(DataValue(50, 50), 2) + p.MatchAttitude(DataValue(50, 50), 7)) / 2);
        EXPECT_EQ(priority, 25);
    }
    // Its plan's outcome ends it either way.
    for (bool fails : {false, true}) {
        // The succeeding pass must come first, since the plan stays in failing once it is added.
        if (fails) failing.insert(ePlanMarkTerritory);
        KeenPet pet;
        runs.clear();
        pet.Goals().SetGoalProcessingFlag(true);
        pet.Goals().AddGoal(GoalToken(eGoalMarkTerritory, 25, nullptr, nullptr, -1, -1, -1));
        RunFrames({&pet}, commands, 10, mFrame + 1, [&pet] { return pet.Goals().GetGoal(0).kind == -1; });
        mFrame += 20;
        // Exactly one run in either pass: a failed marking is not tried again and a successful one
        // is not repeated.
        EXPECT_EQ(runs.size(), 1u);
        EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
    }
}

} // namespace
} // namespace behaviourtest
