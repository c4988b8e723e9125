// The sniffing and grooming plans stepped in the harness: walking up to a toy or a spot and sniffing it, the
// follow-about walk and its time, two pets meeting nose to nose in both roles, a partner taken away, the groom of
// a caught sprite and the guard of the hoard.
#include "../MeetingTestSupport.h"

#include "Kovi/behaviour/goals/HairballGoals.h"
#include "Kovi/behaviour/plans/GroomPlans.h"
#include "Kovi/behaviour/plans/HairballPlans.h"
#include "Kovi/behaviour/plans/SniffPlans.h"

#include <algorithm>

namespace behaviourtest {
namespace {

// Stands in for both the sniffing pet and its partner. `reached` starts false, so a plan has to
// issue its walk instead of finding itself already there, and the remaining fields let a test take
// the toy away in the middle of a plan.
class Sniffer : public MeetPet {
public:
    explicit Sniffer(int16_t id) : MeetPet(id) {}
    bool IsLocomotionTargetReached(VrelSprite*) override { return reached; }
    // Knows the holder of one sprite only. With both fields null a null query matches but still
    // answers null, so nothing is held until a test says so.
    VrelSprite* GetSpriteHoldingSprite1(VrelSprite* sprite) const override
    {
        return sprite == heldToy ? holder : nullptr;
    }
    bool IsSpriteInContainer1(VrelSprite* sprite) const override { return boxed.count(sprite) != 0; }
    // Counts the call and still passes it on, so the reward has its usual effect on the pet.
    void HandleRewarded(VrelSprite* sprite, VrelSprite* by, bool a, bool b) override
    {
        ++rewards;
        MeetPet::HandleRewarded(sprite, by, a, b);
    }

    bool reached = false;
    VrelSprite* heldToy = nullptr;
    VrelSprite* holder = nullptr;
    std::set<const VrelSprite*> boxed;
    int rewards = 0;
};

class SniffGroomPlansTest : public MeetingTest {
protected:
    void TearDown() override
    {
        // Destroys the commands while the base fixture is still set up; left to the member's
        // destructor, they would outlive the base TearDown.
        commands.reset();
        MeetingTest::TearDown();
    }
    // Goal 44 stood in by a goal that runs the plan with the first parameter and notes how it ended; `during` is
    // called after every frame with the frame's number. Answers the frames run.
    int RunPlan(std::vector<Sniffer*> pets, int plan, VrelSprite* t1, VrelSprite* t2, int p1, int frames = 2000,
                const std::function<void(int)>& during = {})
    {
        // Results are kept by address, and pets made in a loop can reuse one, so an old entry
        // could pass for the result of a new pet.
        ended.clear();
        // The old object is destroyed before the new one is built. The assignment alone would do
        // it the other way round, with both alive for a moment.
        commands.reset();
        commands = std::make_unique<MeetCommands>();
        commands->contactUntilPairPlays = false;
        // The scripts are copied into each new command object, so what a test sets stays in force
        // for its later runs until it is changed.
        for (const auto& [command, outcome] : scripts) commands->Script(command, outcome);
        InstallGoal(eGoalIdleWithPet, [this, plan, p1](CharacterSprite& character, GoalToken& token) {
            // The goal is called as new once and picks the plan; the next call brings the plan's
            // result. That status is saved before it is overwritten with eGoalFinished, which
            // empties the slot and ends the run.
            if (token.status == eGoalNew) {
                token.plan.kind = plan;
                token.plan.parameters[0] = p1;
            } else {
                ended[&character] = token.status;
                token.status = eGoalFinished;
            }
        });
        Sniffer& first = *pets.front();
        for (Sniffer* pet : pets) pet->Goals().SetGoalProcessingFlag(true);
        SetFrame(1);
        // Only the first pet gets a goal. The others merely have processing switched on and act
        // once the first pet's plan hands them something.
        first.Goals().AddGoal(GoalToken(eGoalIdleWithPet, 80, t1, t2, -1, -1, -1));
        int frame = 0;
        std::vector<GoalPet*> all(pets.begin(), pets.end());
        return RunMeeting(all, *commands, frames, 2, [&] {
            if (during) during(++frame);
            return first.Goals().GetGoal(0).kind == -1;
        });
    }
    std::vector<std::string>& Said(Sniffer& pet) { return commands->records[&pet]; }

    std::unique_ptr<MeetCommands> commands;
    std::map<std::string, MeetCommands::Outcome> scripts;
    std::map<const CharacterSprite*, int> ended;
};

TEST_F(SniffGroomPlansTest, ThePetWalksUpSniffsAndSometimesFollowsTheToyAboutForFifteenSecondsOrMore)
{
    // Twenty frames make one second, which gives the walks about their length.
    scripts["Loco"] = {20, ePlanStepSucceeded};
    GoalToy bone(300, "bone");
    int followed = 0;
    const int runs = 300;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(run);
        Sniffer pet(1);
        int planSeconds = 0;
        RunPlan({&pet}, ePlanSniffSprite, &bone, nullptr, 0, 2000, [&](int) {
            const GoalToken& top = pet.Goals().GetGoal(0);
            // Once the goal is over its slot no longer holds the plan, so the age is copied on
            // each frame while it lives and the last value is kept.
            if (top.kind != -1) planSeconds = top.plan.planSeconds;
        });
        ASSERT_EQ(ended[&pet], eGoalPlanSucceeded);
        const std::vector<std::string>& said = Said(pet);
        ASSERT_GE(said.size(), 2u);
        EXPECT_EQ(said[0], "Loco(bone)");
        EXPECT_EQ(said[1], "Act(418)");
        EXPECT_EQ(pet.rewards, 1);
        // Two entries are the walk and the sniff alone; anything beyond them is the follow-about.
        if (said.size() == 2) continue;
        ++followed;
        EXPECT_TRUE(std::all_of(said.begin() + 2, said.end(), [](const std::string& s) { return s == "Loco(bone)"; }));
        // The follow-about goes on until the plan is 15 seconds old; each walk lasts a second.
        EXPECT_GE(planSeconds, 14);
    }
    // One sniff in five is followed by the walk about.
    EXPECT_NEAR(followed, runs / 5, 25);
}

TEST_F(SniffGroomPlansTest, ASniffWithoutATargetOrAtAToyTakenAwayFails)
{
    // The walk lasts 40 frames, so taking the toy away on frame 10 falls in the middle of it.
    scripts["Loco"] = {40, ePlanStepSucceeded};
    GoalToy bone(300, "bone"), other(301, "other");
    {
        SCOPED_TRACE("no target");
        Sniffer pet(1);
        RunPlan({&pet}, ePlanSniffSprite, Get_EmptySprite(), nullptr, 0);
        EXPECT_EQ(ended[&pet], eGoalPlanFailed);
        EXPECT_TRUE(Said(pet).empty());
    }
    struct Row {
        const char* what;
        std::function<void(Sniffer&)> takeAway;
        bool fails;
    };
    // The last row is the counterpart of the second: a toy with a holder fails the sniff only when
    // that holder is not the pet itself.
    const Row rows[] = {
        {"put in a box", [&](Sniffer& p) { p.boxed.insert(&bone); }, true},
        {"picked up by another sprite", [&](Sniffer& p) { p.heldToy = &bone, p.holder = &other; }, true},
        {"held by the pet itself", [&](Sniffer& p) { p.heldToy = &bone, p.holder = &p; }, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Sniffer pet(1);
        RunPlan({&pet}, ePlanSniffSprite, &bone, nullptr, 0, 2000, [&](int frame) {
            if (frame == 10) r.takeAway(pet);
        });
        EXPECT_EQ(ended[&pet], r.fails ? eGoalPlanFailed : eGoalPlanSucceeded);
        if (r.fails) {
            // The walk is the only entry, so the plan stopped before it began to sniff.
            EXPECT_EQ(Said(pet), std::vector<std::string>{"Loco(bone)"});
        }
    }
}

TEST_F(SniffGroomPlansTest, TheStarterGivesItsPartnerTheSniffAndBothEndWell)
{
    // This takes the place of the real goal on the partner's side. Parameter 0 gives it the role
    // of the one sniffed, where the starter has 1, and the other pet has to be copied into the
    // plan by hand.
    InstallGoal(eGoalSniffPet, [](CharacterSprite& character, GoalToken& token) {
        if (token.status == eGoalNew) {
            token.plan.kind = ePlanSniffPet;
            token.plan.parameters[0] = 0;
            token.plan.target2 = token.target2;
        } else {
            token.status = eGoalFinished;
        }
        (void)character;
    });
    scripts["Loco"] = {10, ePlanStepSucceeded};
    Sniffer a(1), b(2);
    // Starts 20 to the right of 400, the position the next test counts as no distance, so the
    // noses are less than fifty apart and no bounce is needed.
    b.SetDrawRect(XRect(420, 400, 500, 460));
    // The partner's goal is the stand-in above: it runs the plan as the one being sniffed.
    RunPlan({&a, &b}, ePlanSniffPet, nullptr, &b, 1);
    EXPECT_EQ(ended[&a], eGoalPlanSucceeded);
    ASSERT_FALSE(Said(a).empty());
    EXPECT_EQ(Said(a).front(), "Loco(Cy)");
    ASSERT_FALSE(Said(b).empty());
    // Searching backwards from position 0 can only match at the start, so this is a prefix test
    // that leaves the arguments open.
    EXPECT_EQ(Said(b).front().rfind("Contactee(", 0), 0u) << Said(b).front();
}

// The rows sit on both sides of the limit: 49 still passes as nose to nose, 50 bounces. The plan
// succeeds either way, so only the extra command tells them apart.
TEST_F(SniffGroomPlansTest, NosesFiftyOrMoreApartAfterTheWalkMakeTheStarterBounceUp)
{
    scripts["Loco"] = {5, ePlanStepSucceeded};
    struct Row {
        int apart;
        bool bounces;
    } const rows[] = {{0, false}, {49, false}, {50, true}, {120, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.apart);
        Sniffer a(1), b(2);
        b.SetDrawRect(XRect(400 + r.apart, 400, 480 + r.apart, 460));
        // The partner must not process its goals and is kept out of RunPlan's list, which would
        // switch processing on. The goal it is handed then stays in slot 0 for the checks at the
        // end.
        b.Goals().SetGoalProcessingFlag(false);
        RunPlan({&a}, ePlanSniffPet, nullptr, &b, 1);
        EXPECT_EQ(ended[&a], eGoalPlanSucceeded);
        const std::vector<std::string>& said = Said(a);
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said.size(), r.bounces ? 2u : 1u);
        if (r.bounces) {
            EXPECT_EQ(said[1].rfind("BounceContactDock(Cy", 0), 0u) << said[1];
        }
        // The partner was handed the sniff of this pet.
        EXPECT_EQ(b.Goals().GetGoal(0).kind, eGoalSniffPet);
        EXPECT_EQ(b.Goals().GetGoal(0).target1.get(), &a);
    }
}

TEST_F(SniffGroomPlansTest, APartnerTakenUpOrGoneEndsTheSniffAndFailedBouncesEndBySixteenSeconds)
{
    scripts["Loco"] = {30, ePlanStepSucceeded};
    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "gone" : "in the hand");
        Sniffer a(1);
        // Owned by a pointer so that it can be destroyed in the middle of the walk, which shows
        // that the plan notices a target that no longer exists.
        auto b = std::make_unique<Sniffer>(2);
        b->Goals().SetGoalProcessingFlag(false);
        RunPlan({&a}, ePlanSniffPet, nullptr, b.get(), 1, 2000, [&](int frame) {
            if (frame != 10) return;
            if (gone) b.reset();
            else a.held.insert(b.get());
        });
        EXPECT_EQ(ended[&a], eGoalPlanFailed);
        EXPECT_EQ(Said(a), std::vector<std::string>{"Loco(Cy)"});
    }
    {
        SCOPED_TRACE("every bounce fails");
        scripts["Loco"] = {5, ePlanStepSucceeded};
        scripts["BounceContactDock"] = {5, ePlanStepFailed};
        Sniffer a(1), b(2);
        // 200 away from the starting position, far over the limit of fifty, so the plan has to
        // bounce.
        b.SetDrawRect(XRect(600, 400, 680, 460));
        b.Goals().SetGoalProcessingFlag(false);
        int planSeconds = 0;
        RunPlan({&a}, ePlanSniffPet, nullptr, &b, 1, 2000, [&](int) {
            const GoalToken& top = a.Goals().GetGoal(0);
            if (top.kind != -1) planSeconds = top.plan.planSeconds;
        });
        EXPECT_EQ(ended[&a], eGoalPlanFailed);
        // A failed bounce does not end the plan at once: it keeps going until its age reaches 16
        // seconds and only then fails. The upper bound shows that it does not linger.
        EXPECT_GE(planSeconds, 16);
        EXPECT_LE(planSeconds, 17);
    }
}

TEST_F(SniffGroomPlansTest, TheCaughtSpriteIsMouthedGroomedAndPickedUp)
{
    Sniffer pet(1), baby(2);
    // The last argument is the grooming action, which comes back as the second command, Act(405).
    RunPlan({&pet}, ePlanGroomCapturedSprite, nullptr, &baby, 405);
    EXPECT_EQ(ended[&pet], eGoalPlanSucceeded);
    const std::vector<std::string>& said = Said(pet);
    ASSERT_EQ(said.size(), 3u);
    EXPECT_EQ(said[0], "Act(92)");
    EXPECT_EQ(said[1], "Act(405)");
    EXPECT_EQ(said[2].rfind("PickUp", 0), 0u) << said[2];
    {
        SCOPED_TRACE("the grooming fails");
        // This fails every Act, so the plan already stops at the first one, and neither the
        // grooming nor the pick-up is issued.
        scripts["Act"] = {3, ePlanStepFailed};
        Sniffer other(3);
        RunPlan({&other}, ePlanGroomCapturedSprite, nullptr, &baby, 405);
        EXPECT_EQ(ended[&other], eGoalPlanFailed);
        EXPECT_EQ(Said(other), std::vector<std::string>{"Act(92)"});
    }
}

TEST_F(SniffGroomPlansTest, TheHoardIsGuardedOnceOrTwiceAndAFailedWalkGuardsNothing)
{
    // Counts runs by number of guards, which is the number of commands less the walk: two commands
    // mean one guard, three mean two.
    std::map<size_t, int> guards;
    for (int run = 0; run < 400; ++run) {
        Sniffer pet(1);
        pet.mHoardPoint = XPoint(300, 600);
        RunPlan({&pet}, ePlanGuardSprites, nullptr, nullptr, 0);
        ASSERT_EQ(ended[&pet], eGoalPlanSucceeded);
        ASSERT_GE(Said(pet).size(), 2u);
        EXPECT_EQ(Said(pet)[0], "Loco(300,600)");
        ++guards[Said(pet).size() - 1];
    }
    // Has to be checked before the lines below, since indexing a map adds a missing key and would
    // change its size.
    EXPECT_EQ(guards.size(), 2u);
    // An even split of 400 runs gives 200 each, with a standard deviation of 10, so the margin of
    // 40 leaves ample room for chance.
    EXPECT_NEAR(guards[1], 200, 40);
    EXPECT_NEAR(guards[2], 200, 40);
    scripts["Loco"] = {3, ePlanStepFailed};
    Sniffer pet(1);
    RunPlan({&pet}, ePlanGuardSprites, nullptr, nullptr, 0);
    EXPECT_EQ(ended[&pet], eGoalPlanFailed);
    EXPECT_EQ(Said(pet).size(), 1u);
}

TEST_F(SniffGroomPlansTest, TheCatCoughsWellInsideThePlayAreaAndSometimesSkipsTheLook)
{
    // The look at the hairball is a watch with action 1.
    const std::vector<std::string> full = {"Act(410)", "Act(411)", "Act(1)", "Act(404)"};
    // Skipping leaves out Act(411) along with the look, so the cat goes straight from Act(410) to
    // the closing Act(404).
    const std::vector<std::string> skipped = {"Act(410)", "Act(404)"};
    int skips = 0;
    const int runs = 400;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(run);
        Sniffer cat(1);
        GoalHairball::GroomedWell(cat);
        RunPlan({&cat}, ePlanHairball, Get_EmptySprite(), Get_EmptySprite(), 0);
        ASSERT_EQ(ended[&cat], eGoalPlanSucceeded);
        EXPECT_FALSE(GoalHairball::IsDue(cat)) << "the hairball is out";
        std::vector<std::string> said = Said(cat);
        ASSERT_FALSE(said.empty());
        int x = -1, y = -1;
        ASSERT_EQ(std::sscanf(said.front().c_str(), "Loco(%d,%d)", &x, &y), 2) << said.front();
        // The play area is 1024 x 768.
        EXPECT_GE(x, 100);
        EXPECT_LE(x, 924);
        EXPECT_GE(y, 100);
        EXPECT_LE(y, 668);
        // The walk is taken off because its numbers vary; what is left can be compared as a whole
        // with the two permitted sequences.
        said.erase(said.begin());
        if (said == skipped) ++skips;
        else EXPECT_EQ(said, full);
    }
    // One run in ten is expected to skip, 40 of 400, so 20 to 60 pass.
    EXPECT_NEAR(skips, runs / 10, 20);
}

} // namespace
} // namespace behaviourtest
