// Snubbing and spraying: when a pet snubs (only what it is finicky about) and when it sprays another pet, how the
// spray goal gets hold of its toy first, and the snub and spray plans stepped in the harness.
#include "../PlanHarness.h"

#include "Kovi/behaviour/goals/SprayGoals.h"
#include "Kovi/behaviour/plans/SnubPlans.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/CursorSprite.h"

#include <algorithm>

namespace behaviourtest {
namespace {

// A pet whose answers to the goals' questions are fixed or read from public fields, so a test can
// change one condition at a time. By default it is finicky, has what it snubs in its cone, holds
// nothing and finds no toy.
class Sprayer : public GoalPet {
public:
    explicit Sprayer(int16_t id = 7) : GoalPet(id)
    {
        InitPetSprite_SetUtilitySprites();
        record.biorhythms[KoviInfoPOD::kAge].SetVal(40);
        SetAdjValue(eAdjChrz, 1);
    }
    bool GetIsNewborn() const override { return false; }
    bool GetIsInfant() const override { return false; }
    bool IFeelOKAbout(VrelSprite*) override { return true; }
    bool IFeelFinickyAbout(VrelSprite*) override { return finicky; }
    bool MeetFoodFinickinessRequirement(VrelSprite*) override { return willEat; }
    bool IsSpriteInStrongContainer1(VrelSprite*) const override { return strongBox; }
    // The null test matters: holding starts as null, so a bare comparison would report the pet
    // attached to a null sprite.
    bool AmIAttachedToSprite1(VrelSprite* sprite) const override { return sprite && sprite == holding; }
    bool AlreadyInvolvedWith(VrelSprite*, EventName, bool) override { return false; }
    bool MatchRelationships(XTSmartPtr<VrelSprite>&, RelationshipRange, bool) override { return true; }
    bool InMySnubCone(VrelSprite*) override { return inCone; }
    VrelSprite* GenericFindToyMatch(Match const&, bool) override { return found; }
    // Notes the event and still passes it on, so the pet reacts as it would without the recording.
    void PushEvent(EventName event, VrelSprite* a, VrelSprite* b) override
    {
        events.push_back(int(event));
        GoalPet::PushEvent(event, a, b);
    }
    // Computes expected weights from the pet's own personality, so the tests state the formula and
    // not numbers tied to one personality.
    int Attitude(int c, int r, int n) { return GetPersonality()->MatchAttitude(DataValue(c, r), n); }

    bool finicky = true;
    bool willEat = false;
    bool strongBox = false;
    bool inCone = true;
    VrelSprite* holding = nullptr;
    VrelSprite* found = nullptr;
    std::vector<int> events;
};

class SprayGoalsTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        cursor.InitCursorSprite(900);
    }
    // What a goal's filter hands back: its return value and the arguments it may rewrite. A weight
    // of 0 means the goal is not proposed.
    struct Proposal {
        int weight;
        int priority;
        VrelSprite* target1;
        int parameter1;
    };
    // Calls the filter directly, so nothing is added to the pet's goals and no frame runs. The
    // parameters start at -1 and the priority at 0, which lets a test tell a value written by the
    // filter from one left alone.
    Proposal Ask(int goal, Sprayer& pet, VrelSprite* t1, VrelSprite* t2, GoalSearchContext context, int event)
    {
        int priority = 0, p1 = -1, p2 = -1, p3 = -1;
        // The filter may replace these pointers. That is how a toy or cursor it picked itself
        // comes back as target1 when the test passed null.
        XTSmartPtr<VrelSprite> a = t1, b = t2;
        const int weight =
            SBehaviorRegistry::GetGoal(goal)->Filter(pet, context, EventName(event), priority, a, b, p1, p2, p3);
        return {weight, priority, a.get(), p1};
    }
    // Runs a goal whose plans are the registered ones or stand-ins, the commands scripted.
    void Run(Sprayer& pet, GoalToken goal, int frames)
    {
        ended = -1;
        // Destroys the old commands before the new ones are built; assignment alone would have
        // both alive for a moment.
        commands.reset();
        commands = std::make_unique<ScriptedCommands>();
        // The commands are new for each run, so the outcomes are copied in again. Fill scripts
        // before calling Run.
        for (const auto& [command, outcome] : scripts) commands->Script(command, outcome);
        commands->BeginFrame(mFrame);
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(mFrame);
        pet.Goals().AddGoal(goal);
        // The condition holds once slot 0 is empty, which kind -1 marks.
        RunFrames({&pet}, *commands, frames, mFrame + 1, [&pet] { return pet.Goals().GetGoal(0).kind == -1; });
        // Moves past the whole frame budget even if the goal ended early, so frame numbers keep
        // rising between runs. Starting at 1 with 20 frames, the run covers at most 2 to 21 and
        // the next one starts at 23.
        mFrame += uint32_t(frames) + 2;
    }
    // A test goal that runs one plan and notes how it ended.
    void RunPlan(Sprayer& pet, int plan, VrelSprite* t1, VrelSprite* t2, int frames = 400)
    {
        // On its first call the goal is new and sets the plan; on the next it stores the status
        // the plan left behind and finishes. If the plan is still running when the frames are used
        // up, ended stays -1.
        InstallGoal(eGoalPlayFetch, [this, plan](CharacterSprite&, GoalToken& token) {
            if (token.status == eGoalNew) {
                token.plan.kind = plan;
            } else {
                ended = token.status;
                token.status = eGoalFinished;
            }
        });
        Run(pet, GoalToken(eGoalPlayFetch, 80, t1, t2, -1, -1, -1), frames);
    }
    // The reference is good only until the next Run, which replaces the commands. A pet that gave
    // no command gets an empty list.
    std::vector<std::string>& Said(Sprayer& pet) { return commands->records[&pet]; }
    void TearDown() override
    {
        commands.reset();
        GoalTest::TearDown();
    }

    CursorSprite cursor;
    std::map<std::string, ScriptedCommands::Outcome> scripts;
    std::unique_ptr<ScriptedCommands> commands;
    int ended = -1;
    uint32_t mFrame = 1;
};

TEST_F(SprayGoalsTest, APetSnubsOnlyWhatItIsFinickyAbout)
{
    GoalToy food(300, "food");
    Sprayer pet;
    // One attitude counts in full, the other three share a ninth. The division is done once, on
    // the sum: three attitudes of 5 add 15 / 9 = 1, while dividing them one by one would add 0.
    const int weight = pet.Attitude(100, 50, 9) +
                       (pet.Attitude(100, 50, 2) + pet.Attitude(0, 50, 7) + pet.Attitude(0, 50, 6)) / 9;
    Proposal p = Ask(eGoalSnubSprite, pet, &food, nullptr, eSearchEvent, 0);
    EXPECT_EQ(p.weight, weight);
    EXPECT_EQ(p.priority, 25);
    EXPECT_EQ(Ask(eGoalSnubSprite, pet, &food, nullptr, eSearchEvent, 5).priority, 98);
    EXPECT_EQ(Ask(eGoalSnubSprite, pet, nullptr, &food, eSearchPersonality, 0).target1, &food) << "the second target";
    // With no target at all, a personality search falls back on the cursor, while the event search
    // below is refused.
    EXPECT_EQ(Ask(eGoalSnubSprite, pet, nullptr, nullptr, eSearchPersonality, 0).target1, &cursor);
    EXPECT_EQ(Ask(eGoalSnubSprite, pet, nullptr, nullptr, eSearchEvent, 0).weight, 0);
    EXPECT_EQ(Ask(eGoalSnubSprite, pet, &food, nullptr, eSearchIdling, 0).weight, 0) << "wrong context";
    pet.finicky = false;
    EXPECT_EQ(Ask(eGoalSnubSprite, pet, &food, nullptr, eSearchEvent, 5).weight, 0) << "not finicky";
}

TEST_F(SprayGoalsTest, APetSpraysAnotherWithASprayableToy)
{
    GoalToy hose(300, "hose"), ball(300, "ball");
    // This value is what makes the hose sprayable; the ball goes without it and is refused.
    hose.SetAdjValue(eAdjToyz, 27);
    Sprayer pet, other(8);
    const int attitude = pet.Attitude(100, 100, 10);
    Proposal p = Ask(eGoalSpraySprite, pet, &hose, &other, eSearchEvent, -1);
    EXPECT_EQ(p.weight, attitude);
    EXPECT_EQ(p.priority, 98);
    EXPECT_EQ(Ask(eGoalSpraySprite, pet, &ball, &other, eSearchEvent, -1).weight, 0) << "not sprayable";
    EXPECT_EQ(Ask(eGoalSpraySprite, pet, &hose, &other, eSearchEvent, 5).weight, 0) << "another event";
    EXPECT_EQ(Ask(eGoalSpraySprite, pet, &hose, &hose, eSearchEvent, -1).weight, 0) << "not at a pet";
    EXPECT_EQ(Ask(eGoalSpraySprite, pet, nullptr, &other, eSearchEvent, -1).weight, 0) << "nothing sprayable found";
    pet.found = &hose;
    EXPECT_EQ(Ask(eGoalSpraySprite, pet, nullptr, &other, eSearchEvent, -1).target1, &hose);
    // Spraying back only at a pet that is spraying.
    EXPECT_EQ(Ask(eGoalSpraySprite, pet, &hose, &other, eSearchEvent, 30).weight, 0);
    // The same question was refused just above. Only the other pet's own spray goal has changed,
    // so it alone accounts for the new answer.
    other.Goals().AddGoal(GoalToken(eGoalSpraySprite, 98, &hose, &pet, -1, -1, -1));
    p = Ask(eGoalSpraySprite, pet, &hose, &other, eSearchEvent, 30);
    EXPECT_EQ(p.weight, int(attitude * 10.0));
    // Ask starts this parameter at -1, so 0 shows that the filter set it.
    EXPECT_EQ(p.parameter1, 0);
    pet.strongBox = true;
    EXPECT_EQ(Ask(eGoalSpraySprite, pet, &hose, &other, eSearchEvent, -1).weight, 0) << "strong box";
}

TEST_F(SprayGoalsTest, TheSprayerFetchesItsToyFirstAndALockedToyEndsTheGoal)
{
    GoalToy hose(300, "hose");
    hose.SetAdjValue(eAdjToyz, 27);
    std::vector<int> plans;
    Sprayer pet, other(8);
    for (int plan : {ePlanPickUpSprite, ePlanSpraySprite, ePlanSwatSprite})
        InstallPlan(plan, [&](CharacterSprite&, PlanToken& token) {
            plans.push_back(token.kind);
            if (token.kind == ePlanPickUpSprite) pet.holding = &hose;
            pet.Goals().PlanSuccess();
        });
    Run(pet, GoalToken(eGoalSpraySprite, 98, &hose, &other, -1, -1, -1), 20);
    EXPECT_EQ(plans, (std::vector<int>{ePlanPickUpSprite, ePlanSpraySprite}));
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
    plans.clear();
    // The first run left the hose in the pet's hold; it is cleared so that the second starts
    // without the toy.
    pet.holding = nullptr;
    pet.strongBox = true;
    Run(pet, GoalToken(eGoalSpraySprite, 98, &hose, &other, -1, -1, -1), 20);
    EXPECT_TRUE(plans.empty());
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
}

TEST_F(SprayGoalsTest, ASnubbingPetThatWillEatAfterAllSaysSoInsteadOfWalkingOff)
{
    GoalToy food(300, "food");
    for (bool willEat : {false, true}) {
        SCOPED_TRACE(willEat ? "eats after all" : "walks off");
        Sprayer pet;
        pet.willEat = willEat;
        // Works like the goal in RunPlan, but under eGoalEat, so the snub runs as part of an
        // eating goal.
        InstallGoal(eGoalEat, [this](CharacterSprite&, GoalToken& token) {
            if (token.status == eGoalNew) {
                token.plan.kind = ePlanSnubSprite;
            } else {
                ended = token.status;
                token.status = eGoalFinished;
            }
        });
        Run(pet, GoalToken(eGoalEat, 80, &food, nullptr, -1, -1, -1), 200);
        // Both pets end with success; only the event and the number of commands tell them apart.
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        EXPECT_EQ(std::count(pet.events.begin(), pet.events.end(), 21), willEat ? 1 : 0);
        // Walk up and sniff; then the one that eats stops, the other turns away (and may walk off).
        if (willEat) EXPECT_EQ(Said(pet).size(), 2u);
        else EXPECT_GE(Said(pet).size(), 3u);
    }
}

TEST_F(SprayGoalsTest, TheFinickySnubWalksUpToWhatIsOutOfItsConeAndNotesTheTime)
{
    GoalToy food(300, "food");
    Sprayer pet;
    pet.inCone = false;
    // Cleared so that the check on the time below can't pass on an old value.
    pet.record.initTimes[0] = 0;
    RunPlan(pet, ePlanSnubSpriteFinicky, &food, nullptr);
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    ASSERT_FALSE(Said(pet).empty());
    EXPECT_EQ(Said(pet)[0], "Loco(food)");
    EXPECT_EQ(int(pet.record.initTimes[0]), int(platform::LocalTime().seconds));
    // A new pet has inCone set, so the only difference from the first is that it needn't walk up.
    Sprayer looking;
    RunPlan(looking, ePlanSnubSpriteFinicky, &food, nullptr);
    ASSERT_FALSE(Said(looking).empty());
    EXPECT_EQ(Said(looking)[0], "Act(305)") << "in its cone: a look first";
}

TEST_F(SprayGoalsTest, TheSprayDockIsRetriedForElevenSecondsThenGivenUp)
{
    GoalToy hose(300, "hose");
    Sprayer pet, other(8);
    pet.holding = &hose;
    scripts["Dock"] = {20, ePlanStepFailed};
    RunPlan(pet, ePlanSpraySprite, &hose, &other, 1000);
    // A failure here means the plan gave up by itself; running out of the 1000 frames would have
    // left -1.
    EXPECT_EQ(ended, eGoalPlanFailed);
    // The log names the dock's target or shows a dash, so both forms are added up.
    const auto docks = std::count(Said(pet).begin(), Said(pet).end(), "Dock(Sprayer,-1)") +
                       std::count(Said(pet).begin(), Said(pet).end(), "Dock(-,-1)");
    EXPECT_GE(docks, 10);
    EXPECT_LE(docks, 13);
}

} // namespace
} // namespace behaviourtest
