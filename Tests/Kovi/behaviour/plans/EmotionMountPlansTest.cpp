// The feeling, fierce-infant and mounting plans stepped in the harness: turning or not before the action, the
// follow-up chosen toward another pet, a turn that keeps failing, two young pets playing the fierce scene in
// lockstep, and a mount between two pets or against a tall object.
#include "../MeetingTestSupport.h"

#include "Kovi/behaviour/plans/EmotionPlans.h"
#include "Kovi/behaviour/plans/MountPlans.h"
#include "Kovi/pet/GiftRecord.h"

#include <algorithm>
#include <map>
#include <optional>

namespace behaviourtest {
namespace {

// A pet whose angle to other sprites, put-away sprites and one object's rectangle are set by the
// test. The kind given to the constructor is its eAdjChrz value; the tests use 0 for a cat and 1
// for a dog.
class ScenePet : public MeetPet {
public:
    explicit ScenePet(int16_t id, int kind = 1) : MeetPet(id) { SetAdjValue(eAdjChrz, kind); }
    int GetAngleBetweenSprites2(VrelSprite*, VrelSprite*) const override { return angle; }
    bool IsSpriteInContainer1(VrelSprite* sprite) const override { return boxed.count(sprite) != 0; }
    XRect GetSpriteDrawRect1(VrelSprite* sprite) override
    {
        // The rectangle is replaced only for the chosen object and only once one is set; other
        // sprites, and an object without a rectangle, get the base answer.
        return sprite == object && objectRect ? *objectRect : MeetPet::GetSpriteDrawRect1(sprite);
    }

    int angle = 0;
    std::set<const VrelSprite*> boxed;
    VrelSprite* object = nullptr;
    std::optional<XRect> objectRect;
};

class EmotionMountPlansTest : public MeetingTest {
protected:
    void TearDown() override
    {
        commands.reset();
        MeetingTest::TearDown();
    }
    // Each pet runs the plan from a stand-in goal with its own targets and first parameters; runs until every
    // pet's goal has ended. `during` is called after every frame with the frame's number; answers frames run.
    struct Runner {
        // One pet's part in a run. If both targets are null the pet is stepped but gets no goal of
        // its own, so it acts only when another pet's plan draws it in.
        ScenePet* pet;
        VrelSprite* target1;
        VrelSprite* target2;
        int p1, p2, p3;
    };
    int Run(std::vector<Runner> runners, int plan, int frames = 3000, const std::function<void(int)>& during = {})
    {
        ended.clear();
        commands.reset();
        commands = std::make_unique<MeetCommands>();
        commands->contactUntilPairPlays = false;
        for (const auto& [command, outcome] : scripts) commands->Script(command, outcome);
        InstallGoal(eGoalIdleWithPet, [this, plan](CharacterSprite& character, GoalToken& token) {
            if (token.status == eGoalNew) {
                token.plan.kind = plan;
                // The goal's three parameters become the plan's first three, so the numbers in a
                // Runner reach the plan unchanged.
                for (int i = 0; i < 3; ++i) token.plan.parameters[i] = token.parameters[i];
            } else {
                // Called again once the plan is over, the goal notes the result under its own pet,
                // so two pets in one scene can be checked separately.
                ended[&character] = token.status;
                token.status = eGoalFinished;
            }
        });
        // A pet drawn in by the other's plan runs the real goal that starts the same plan.
        SetFrame(1);
        std::vector<GoalPet*> all;
        for (const Runner& r : runners) {
            r.pet->Goals().SetGoalProcessingFlag(true);
            // A stateOf already set by the test is kept. Set it before Run, or Watch will supply
            // the usual one.
            if (!r.pet->stateOf) Watch(*r.pet, *commands);
            if (r.target1 || r.target2)
                r.pet->Goals().AddGoal(GoalToken(eGoalIdleWithPet, 80, r.target1, r.target2, r.p1, r.p2, r.p3));
            all.push_back(r.pet);
        }
        int frame = 0;
        return RunMeeting(all, *commands, frames, 2, [&] {
            if (during) during(++frame);
            for (GoalPet* pet : all) {
                // Looked at after each frame because the goal is gone from the list once it ends;
                // an entry in lastPlan therefore shows that the pet really ran the fierce goal.
                const GoalToken& top = pet->Goals().GetGoal(0);
                // A goal of the real kind that ended is noted too.
                if (top.kind == eGoalFierceInfant) lastPlan[pet] = top.plan.stepIndex;
            }
            // The run ends only when no pet has a goal left. A partner without a goal of its own
            // counts as done from the start, so the starter's goal keeps the scene going until the
            // partner is drawn in.
            return std::all_of(all.begin(), all.end(), [](GoalPet* p) { return p->Goals().GetGoal(0).kind == -1; });
        });
    }
    // Gives a copy in which equal neighbours are merged, so a command repeated several times in a
    // row appears once. Use Count where the number of repeats matters.
    std::vector<std::string> Said(ScenePet& pet)
    {
        std::vector<std::string> said = commands->records[&pet];
        said.erase(std::unique(said.begin(), said.end()), said.end());
        return said;
    }
    int Count(ScenePet& pet, const std::string& prefix)
    {
        const auto& said = commands->records[&pet];
        // Works on the full record, so repeated commands are counted one by one. rfind with
        // position 0 matches only at the start of the string.
        return int(std::count_if(said.begin(), said.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
    }

    std::unique_ptr<MeetCommands> commands;
    std::map<std::string, MeetCommands::Outcome> scripts;
    std::map<const CharacterSprite*, int> ended;
    std::map<const GoalPet*, int> lastPlan;
};

TEST_F(EmotionMountPlansTest, TheFeelingTurnsTowardTheSpriteOnlyWhenAskedAndFarEnoughRound)
{
    GoalToy bone(300, "bone");
    // With the pet's rotation at 0, an angle of 0 needs a turn while 128 - 10 = 118 is close
    // enough to count as facing the sprite. The second row keeps the angle but asks for no turn.
    struct Row {
        const char* what;
        int turn;
        int angle;
        bool turns;
    } const rows[] = {
        {"asked, facing away", 1, 0, true},
        {"not asked, facing away", 0, 0, false},
        {"asked, facing it already", 1, 128 - 10, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ScenePet pet(1);
        pet.rotation = 0;
        pet.angle = r.angle;
        // The first parameter is the action to play, here 500, and the second says whether the pet
        // should turn first.
        Run({{&pet, &bone, nullptr, 500, r.turn, 2}}, ePlanEmotional);
        EXPECT_EQ(ended[&pet], eGoalPlanSucceeded);
        if (r.turns) EXPECT_EQ(Said(pet), (std::vector<std::string>{"BounceToRotation(-)", "Act(500)"}));
        else EXPECT_EQ(Said(pet), std::vector<std::string>{"Act(500)"});
    }
}

TEST_F(EmotionMountPlansTest, AnAngryLookAtAnotherPetChoosesWrestlingUnlessTwoCatsFight)
{
    // The shares are lower bounds out of 100 runs. For two cats in a high mood 70 and 10 leave 20
    // runs open, so the random choice may vary without failing the test; where only one follow-up
    // is possible, all 100 must agree.
    struct Row {
        const char* what;
        int kind, otherKind, mood;
        std::map<int, int> chosen;  // follow-up -> least share in 100
    } const rows[] = {
        {"two dogs", 1, 1, 50, {{eGoalWrestlePet, 100}}},
        {"a cat and a dog", 0, 1, 50, {{eGoalWrestlePet, 100}}},
        {"two cats, high mood", 0, 0, 50, {{eGoalCatFight, 70}, {eGoalWrestlePet, 10}}},
        {"two cats, low mood", 0, 0, 10, {{eGoalWrestlePet, 100}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::map<int, int> seen;
        scripts["Act"] = {3, ePlanStepSucceeded};
        for (int run = 0; run < 100; ++run) {
            ScenePet pet(1, r.kind), other(2, r.otherKind);
            // The mood is set on the other pet, not on the one that plays the feeling, so the
            // choice rests on the state of the pet being looked at.
            other.record.biorhythms[8].SetVal(r.mood);
            int follow = -1, second = -1;
            Run({{&pet, &other, nullptr, 497, 0, -1}}, ePlanEmotional, 3000, [&](int) {
                const GoalToken& top = pet.Goals().GetGoal(0);
                // The plan writes its choice over the goal's own parameters. The first one starts
                // as 497, so any other value there is the follow-up, with the role beside it.
                if (top.kind != -1 && top.parameters[0] != 497) {
                    follow = top.parameters[0];
                    second = top.parameters[1];
                }
            });
            ASSERT_EQ(second, 1) << "the follow-up always starts as the one who begins";
            ++seen[follow];
        }
        // A follow-up that never came up is added with a count of 0 by the lookup, so it fails the
        // comparison like any other low count.
        for (const auto& [goal, least] : r.chosen) EXPECT_GE(seen[goal], least) << goal;
        int total = 0;
        // Adds up only the permitted follow-ups. Fewer than 100 means that some run chose another
        // goal, or chose none and left follow at -1.
        for (const auto& [goal, n] : seen) total += r.chosen.count(goal) ? n : 0;
        EXPECT_EQ(total, 100) << "no other follow-up";
    }
}

TEST_F(EmotionMountPlansTest, ATurnThatKeepsFailingIsTriedAFewTimesThenTheFeelingFails)
{
    GoalToy bone(300, "bone");
    scripts["BounceToRotation"] = {1, ePlanStepFailed};
    ScenePet pet(1);
    Run({{&pet, &bone, nullptr, 500, 1, -1}}, ePlanEmotional);
    EXPECT_EQ(ended[&pet], eGoalPlanFailed);
    // The first turn plus the permitted retries. Count is needed here, because Said would merge
    // these equal commands into one.
    EXPECT_EQ(Count(pet, "BounceToRotation"), 1 + PlanEmotional::kMostTurnTries);
    EXPECT_EQ(Count(pet, "Act"), 0);
}

TEST_F(EmotionMountPlansTest, TwoYoungPetsPlayTheFierceSceneTogetherAndBothEndWell)
{
    GoalToy ball(300, "ball");
    scripts["Act"] = {3, ePlanStepSucceeded};
    // The shared script lasts long enough for the partner, walking up and waiting by turns, to join it.
    scripts["Maltoscript"] = {10, ePlanStepSucceeded};
    ScenePet starter(1), partner(2);
    // Only the starter gets a goal here. The partner's null targets leave it idle until the
    // starter's plan hands it the real fierce goal.
    const int frames = Run({{&starter, &ball, &partner, 1, 1, 1}, {&partner, nullptr, nullptr, 0, 0, 0}},
                           ePlanFierceInfant);
    ASSERT_LT(frames, 3000) << "both end";
    EXPECT_EQ(ended[&starter], eGoalPlanSucceeded);
    // The partner ran the fierce goal it was handed and went through the shared script.
    EXPECT_EQ(lastPlan.count(&partner), 1u);
    const std::vector<std::string> s = Said(starter);
    // Places 2, 6 and 7 are copied from the actual list because their arguments are not fixed; the
    // checks below test how they begin. The comparison still fixes the other five commands, their
    // order and the total of eight.
    const std::vector<std::string> expected = {"Act(489)", "Loco(ball)", s.size() > 2 ? s[2] : "", "Act(465)",
                                               "Act(86)", "Act(510)", s.size() > 6 ? s[6] : "", s.size() > 7 ? s[7] : ""};
    EXPECT_EQ(s, expected);
    EXPECT_EQ(s[2].rfind("Dock(", 0), 0u);
    EXPECT_EQ(s[6].rfind("Dock(", 0), 0u);
    const std::vector<std::string> p = Said(partner);
    ASSERT_GE(p.size(), 3u);
    // The partner first walks to the starter, which is recorded under the name Bo; the pet with id
    // 2 is recorded as Cy.
    EXPECT_EQ(p.front(), "Loco(Bo)");
    EXPECT_EQ(p.back().rfind("Maltoscript(", 0), 0u);
    EXPECT_EQ(s.back().rfind("Maltoscript(", 0), 0u);
}

TEST_F(EmotionMountPlansTest, TheFierceSceneEndsWhenThePartnerIsTakenOrTheToyPutAway)
{
    GoalToy ball(300, "ball");
    scripts["Act"] = {3, ePlanStepSucceeded};
    // A long walk, so that the change at frame 40 comes while the starter is still on its way to
    // the ball.
    scripts["Loco"] = {100, ePlanStepSucceeded};
    struct Row {
        const char* what;
        std::function<void(ScenePet&, ScenePet&)> change;
    };
    // Each row breaks one thing the scene depends on. In the third, deleting beyond index -1
    // removes the partner's goals from index 0 on.
    const Row rows[] = {
        {"the partner taken up", [](ScenePet& s, ScenePet& p) { s.held.insert(&p); }},
        {"the partner goes out", [](ScenePet&, ScenePet& p) { p.mExitFlag = true; }},
        {"the partner's goal ends", [](ScenePet&, ScenePet& p) { p.Goals().DeleteAllGoalsBeyondIndex(-1, true); }},
        {"the toy put away", [&](ScenePet& s, ScenePet&) { s.boxed.insert(&ball); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ScenePet starter(1), partner(2);
        const int frames = Run({{&starter, &ball, &partner, 1, 1, 1}, {&partner, nullptr, nullptr, 0, 0, 0}},
                               ePlanFierceInfant, 3000, [&](int frame) {
                                   if (frame == 40) r.change(starter, partner);
                               });
        // The scene has to end through the plan itself and not through the frame limit, so the
        // starter does not go on waiting for a partner or toy that is gone.
        EXPECT_LT(frames, 3000);
        EXPECT_EQ(ended[&starter], eGoalPlanFailed);
    }
}

TEST_F(EmotionMountPlansTest, TheMounterWaitsForItsPartnerToStandForContactThenDocksAndMounts)
{
    scripts["Act"] = {3, ePlanStepSucceeded};
    // The partner stands for contact long enough for the mounter to walk up, dock and mount while
    // it still holds the pose.
    scripts["Contactee"] = {40, ePlanStepSucceeded};
    ScenePet mounter(1), partner(2);
    GiftRecordOf(mounter).mountReady = true;
    // Both pets run the same plan with each other as target. The first parameter gives the role: 1
    // mounts, 0 stands for contact.
    const int frames = Run({{&mounter, &partner, nullptr, 1, -1, -1}, {&partner, &mounter, nullptr, 0, -1, -1}},
                           ePlanMountSprite);
    ASSERT_LT(frames, 3000);
    EXPECT_EQ(ended[&mounter], eGoalPlanSucceeded);
    EXPECT_EQ(ended[&partner], eGoalPlanSucceeded);
    const std::vector<std::string> m = Said(mounter);
    ASSERT_GE(m.size(), 4u);
    EXPECT_EQ(m[0], "Loco(Cy)");
    // This action comes between the walk and the dock, while the mounter waits for its partner to
    // be ready.
    EXPECT_EQ(m[1], "Act(1)");
    EXPECT_EQ(m[2].rfind("BounceContactDock(Cy", 0), 0u);
    EXPECT_EQ(m[3], "Mounter(Cy)");
    EXPECT_EQ(Said(partner).front(), "Contactee(Bo)");
    ASSERT_FALSE(partner.pushed.empty());
    EXPECT_EQ(partner.pushed.front().first, 25);
}

TEST_F(EmotionMountPlansTest, AMountEndsInBoundedTimeWhateverThePartnerDoes)
{
    struct Row {
        // The partner gets no goal in these runs. The mounter learns its state only from
        // partnerState, so a row can hold it in one state for the whole run.
        const char* what;
        std::function<int(VrelSprite*)> partnerState;
        std::map<std::string, MeetCommands::Outcome> scripts;
        int outcome;
        int docks;
        bool mounts;
    };
    // In the first two rows the partner never takes up the pose, so no dock is tried. When every
    // dock fails the plan gives up after three. When the mount itself fails, it is not tried again
    // and the plan still ends as a success.
    const Row rows[] = {
        {"the partner never stands for contact", [](VrelSprite*) { return 0; }, {}, eGoalPlanFailed, 0, false},
        {"the partner mounts instead", [](VrelSprite*) { return int(eStateMounter); }, {}, eGoalPlanFailed, 0, false},
        {"every dock fails", [](VrelSprite*) { return int(eStateContactee); },
         {{"BounceContactDock", {1, ePlanStepFailed}}}, eGoalPlanFailed, 3, false},
        {"the mount itself fails", [](VrelSprite*) { return int(eStateContactee); },
         {{"Mounter", {1, ePlanStepFailed}}}, eGoalPlanSucceeded, 1, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Replaces all outcomes of the row before, so a failing dock does not carry over into the
        // next row. Act is then added for every row.
        scripts = r.scripts;
        scripts["Act"] = {3, ePlanStepSucceeded};
        ScenePet mounter(1), partner(2);
        GiftRecordOf(mounter).mountReady = true;
        // Set before Run, which leaves an existing stateOf alone; otherwise Watch would put its
        // own in place.
        mounter.stateOf = r.partnerState;
        const int frames = Run({{&mounter, &partner, nullptr, 1, -1, -1}}, ePlanMountSprite, 3000);
        EXPECT_LT(frames, 3000);
        EXPECT_EQ(ended[&mounter], r.outcome);
        EXPECT_EQ(Count(mounter, "BounceContactDock"), r.docks);
        EXPECT_EQ(Count(mounter, "Mounter"), r.mounts ? 1 : 0);
    }
}

TEST_F(EmotionMountPlansTest, APetMountsATallObjectFromBelowUnlessItIsLowOrMoves)
{
    GoalToy post(300, "post"), low(301, "low");
    // The limit on this adjective lies between the two values: 100 is tall enough to mount, 99 is
    // not.
    post.SetAdjValue(EAdj(8), 100);
    low.SetAdjValue(EAdj(8), 99);
    {
        SCOPED_TRACE("a low object");
        ScenePet pet(1);
        Run({{&pet, &low, nullptr, 1, -1, -1}}, ePlanMountSprite);
        EXPECT_EQ(ended[&pet], eGoalPlanFailed);
        // The low object is turned down before the pet does anything, so not even a walk is
        // recorded.
        EXPECT_TRUE(Said(pet).empty());
    }
    {
        SCOPED_TRACE("a tall object");
        ScenePet pet(1);
        pet.object = &post;
        // GetSpriteDrawRect1 gives this rectangle for the post, 60 wide and 200 high, so where the
        // pet docks does not depend on how the toy would be drawn.
        pet.objectRect = XRect(500, 300, 560, 500);
        Run({{&pet, &post, nullptr, 1, -1, -1}}, ePlanMountSprite);
        EXPECT_EQ(ended[&pet], eGoalPlanSucceeded);
        const std::vector<std::string> said = Said(pet);
        ASSERT_EQ(said.size(), 3u);
        EXPECT_EQ(said[0].rfind("Loco(", 0), 0u);
        EXPECT_EQ(said[1].rfind("Dock(", 0), 0u);
        EXPECT_EQ(said[2], "Act(376)");
    }
    // A shift of 15 is still allowed and 16 ends the plan, so the two values fix the limit from
    // both sides.
    for (const int shift : {15, 16}) {
        SCOPED_TRACE(testing::Message() << "moved by " << shift);
        ScenePet pet(1);
        pet.object = &post;
        pet.objectRect = XRect(500, 300, 560, 500);
        scripts["Loco"] = {40, ePlanStepSucceeded};
        Run({{&pet, &post, nullptr, 1, -1, -1}}, ePlanMountSprite, 3000, [&](int frame) {
            // Both side edges move by the same amount, from 500 and 560 to 516 and 576 for a shift
            // of 16, so the object changes place but not size. Frame 10 falls within the walk,
            // which is scripted to last 40.
            if (frame == 10) pet.objectRect = XRect(500 + shift, 300, 560 + shift, 500);
        });
        EXPECT_EQ(ended[&pet], shift > 15 ? eGoalPlanFailed : eGoalPlanSucceeded);
    }
}

} // namespace
} // namespace behaviourtest
