// The eating plans stepped in the harness: walking up to a bowl and docking at its rim, eating and what follows,
// going after whoever took the bowl, and eating a catch; both note the meal in the pet's health record.
#include "../PlanHarness.h"

#include "Kovi/behaviour/plans/EatingPlans.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/VeterinaryHistory.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/world/CursorSprite.h"

namespace behaviourtest {
namespace {

// Lets each test set directly what the eating plan asks about: rotation, attachment, arrival, who
// holds the bowl and what is in the mouth. The queries ignore the sprite they are given, so one
// field answers for whatever sprite is asked about.
class EatPet : public GoalPet {
public:
    explicit EatPet(int16_t id = 7) : GoalPet(id)
    {
        InitPetSprite_SetUtilitySprites();
        // Noted reads the history through this pointer, so it has to exist before a test asks
        // about a meal.
        record.vetHistory = std::make_unique<VeterinaryHistory>();
    }
    int GetSpriteRotation1(VrelSprite*) const override { return rotation; }
    bool AmIAttachedToSprite1(VrelSprite*) const override { return attached; }
    // Logs the call even when attached is already false, so the expected lists show each detach
    // the plan asks for and its place among the commands.
    void DetachSprites(int, int) override
    {
        if (said) said->push_back("Detach");
        attached = false;
    }
    VrelSprite* GetSpriteHoldingSprite1(VrelSprite*) const override { return holder; }
    bool IsLocomotionTargetReached(VrelSprite*) override { return reached; }
    int MapTraitToRange(BehaviorTrait trait, int a, int b) const override
    {
        // Only trait 0 is taken from the test; the other traits keep the base mapping, so the rest
        // of the plan's choices are left as they are.
        return trait == 0 ? quickFinish : GoalPet::MapTraitToRange(trait, a, b);
    }
    ScriptSprite* GetControlSprite() override { return carried; }
    // FindDiagnosticInfo answers -1 for a code that is not in the history.
    bool Noted(uint32_t code) const { return record.vetHistory->FindDiagnosticInfo(code) != -1; }

    int rotation = 0;
    bool attached = false;
    bool reached = true;
    int quickFinish = 0;
    VrelSprite* holder = nullptr;
    VrelSprite* carried = nullptr;
    std::vector<std::string>* said = nullptr;
};

// A bowl whose rim offset shows the angle it was asked for.
class Bowl : public GoalToy {
public:
    Bowl() : GoalToy(300, "bowl") { SetAdjValue(eAdjToyz, 5); }
    // The angle comes back as x and a fixed 7 as y, so a test can read from the docking data which
    // angle the plan asked about.
    XPoint GetEatOffset(int angle) override { return XPoint(angle, 7); }
};

class EatingPlansTest : public GoalTest, protected PlanRunner {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        cursor.InitCursorSprite(900);
    }
    void RunPlan(EatPet& pet, int plan, VrelSprite* target, int frames = 200,
                 std::function<void(int frame)> each = {})
    {
        // Points the pet's log at its command list for this run, so that "Detach" lines fall in
        // order between the scripted commands.
        beforeRun = [this, &pet] { pet.said = &commands->records[&pet]; };
        RunPlanOn(pet, plan, target, nullptr, {-1, -1, -1}, frames, {}, each);
    }
    // An outcome stays until scripts is cleared, which is why tests with several blocks clear it
    // after each run.
    void Script(const std::string& command, ScriptedCommands::Outcome outcome) { scripts[command] = outcome; }
    void TearDown() override
    {
        commands.reset();
        GoalTest::TearDown();
    }

    CursorSprite cursor;
};

TEST_F(EatingPlansTest, APetWalksUpDocksEatsAndNotesTheMeal)
{
    struct Case {
        const char* what;
        int fullness;
        int quickFinish;
        std::vector<std::string> commands;
    } const cases[] = {
        {"fed: the after-meal action", 50, 0,
         {"Detach", "Loco(bowl)", "Detach", "Dock(bowl,-1)", "EatDrinkFromBowl(bowl)", "Act(414)"}},
        {"full: the full action", 96, 0,
         {"Detach", "Loco(bowl)", "Detach", "Dock(bowl,-1)", "EatDrinkFromBowl(bowl)", "Act(512)"}},
        {"a pet whose trait maps high finishes at once", 50, 100,
         {"Detach", "Loco(bowl)", "Detach", "Dock(bowl,-1)", "EatDrinkFromBowl(bowl)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EatPet pet;
        // The pet starts attached, which brings the Detach before the walk. The second one, before
        // the dock, is logged although the first has already cleared attached.
        pet.attached = true;
        // 0 lets the pet play an action after the meal; 100 ends the plan right after eating. The
        // meal is noted in both cases.
        pet.quickFinish = c.quickFinish;
        PetSprite::SetPetBiorhythm3(&pet, eBioFullness, c.fullness);
        Bowl bowl;
        RunPlan(pet, ePlanEatDrinkFromBowl, &bowl);
        EXPECT_EQ(Said(pet), c.commands);
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        EXPECT_TRUE(pet.Noted(PlanEatDrinkFromBowl::kFedCode));
        // The two eating plans note different codes, so a bowl meal must not show up as a catch.
        EXPECT_FALSE(pet.Noted(PlanEatCapturedSprite::kCatchCode));
        EXPECT_EQ(pet.Perception().locomotion.distance, 64);
    }
}

TEST_F(EatingPlansTest, TheDockComesRoundAtMostSoFarExceptAtAStraightBowl)
{
    // The turn round the bowl is held to 50 either way: 100 becomes 50, -100 becomes -50, and 30
    // stays as it is. A straight bowl takes mode 3 with -999 as marker, and its rim is asked for
    // the full 100.
    struct Case {
        const char* what;
        int rotation;
        int flavour;
        int mode;
        int angle;
        int offsetAngle;
    } const cases[] = {
        {"facing away to the right", 100, 0, 1, 50, 50},
        {"facing away to the left", -100, 0, 1, -50, -50},
        {"facing it", 30, 0, 1, 30, 30},
        {"a straight bowl (adjective 7 = 6)", 100, 6, 3, -999, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EatPet pet;
        pet.rotation = c.rotation;
        Bowl bowl;
        bowl.SetAdjValue(eAdjFlavor, c.flavour);
        // The dock is made to outlast the five frames of the run, so the docking data is read
        // while the dock is still going on.
        Script("Dock", {100000, ePlanStepSucceeded});
        RunPlan(pet, ePlanEatDrinkFromBowl, &bowl, 5);
        const PetPerception::Docking& d = pet.Perception().docking;
        EXPECT_EQ(d.mode, c.mode);
        EXPECT_EQ(d.marker, c.angle);
        EXPECT_EQ(d.words[0], c.offsetAngle) << "the rim offset asked for this angle";
        EXPECT_EQ(d.words[1], 7);
        EXPECT_EQ(d.balls[0], pet.MapFromUBall(UBall(10)));
        EXPECT_EQ(d.action, 73) << "the dock that brings the head down to the rim";
    }
}

TEST_F(EatingPlansTest, AFailedDockWalksUpAgainAndHalfAMinuteOutOfReachFails)
{
    {
        // The dock keeps failing: the pet walks up again each time, telling the walk it is a retry, and after 30
        // seconds of the plan (counted in plan updates, several a frame here) it gives up.
        EatPet pet;
        Bowl bowl;
        Script("Dock", {1, ePlanStepFailed});
        // The limit of 1000 is well above the time the plan should need, so reaching it would mean
        // that the plan did not give up.
        RunPlan(pet, ePlanEatDrinkFromBowl, &bowl, 1000);
        scripts.clear();
        EXPECT_EQ(ended, eGoalPlanFailed);
        EXPECT_GE(std::count(Said(pet).begin(), Said(pet).end(), "Loco(bowl)"), 2);
        EXPECT_TRUE(pet.Perception().locomotion.flags[1]) << "the second walk knows it is a retry";
        EXPECT_LT(took, 1000) << "gives up in the end";
    }
    {
        // The dock never ends: after 30 seconds of the plan it fails.
        EatPet pet;
        Bowl bowl;
        Script("Dock", {100000, ePlanStepSucceeded});
        RunPlan(pet, ePlanEatDrinkFromBowl, &bowl, 1000);
        scripts.clear();
        EXPECT_EQ(ended, eGoalPlanFailed);
        // 31 * 20 = 620 frames with 25 to spare either way, so a result from 595 to 645 passes.
        EXPECT_NEAR(took, 31 * 20, 25);
    }
}

TEST_F(EatingPlansTest, ABowlPutAwayFailsThePlan)
{
    EatPet pet;
    Bowl bowl;
    Script("Loco", {50, ePlanStepSucceeded});
    // The walk is scripted to last 50, so the bowl goes away in the middle of it. The bound of 12
    // below leaves the plan two frames to notice.
    RunPlan(pet, ePlanEatDrinkFromBowl, &bowl, 200, [&](int f) { pet.inContainer = f >= 10; });
    scripts.clear();
    EXPECT_EQ(ended, eGoalPlanFailed);
    EXPECT_LE(took, 12);
}

TEST_F(EatingPlansTest, APetBegsWhoeverTookItsBowlAndComesBackWhenItIsPutDown)
{
    {
        EatPet pet;
        Bowl bowl;
        Script("Loco", {5, ePlanStepSucceeded});
        Script("Act", {5, ePlanStepSucceeded});
        // The hand takes the bowl during the walk and puts it down after three begs.
        RunPlan(pet, ePlanEatDrinkFromBowl, &bowl, 300, [&](int f) {
            // The bowl is held from frame 3 to frame 24. The walk is scripted to last 5, so the
            // bowl is taken before the pet can reach it.
            pet.holder = f >= 3 && f < 25 ? static_cast<VrelSprite*>(&cursor) : nullptr;
        });
        scripts.clear();
        const std::vector<std::string>& said = Said(pet);
        ASSERT_GE(said.size(), 5u);
        EXPECT_EQ(said[0], "Loco(bowl)");
        EXPECT_EQ(said[1], "Loco(bowl)") << "after the holder";
        EXPECT_EQ(said[2], "Act(528)");
        // Looked for anywhere in the list, because the number of begs before the bowl comes back
        // is not fixed.
        EXPECT_NE(std::find(said.begin(), said.end(), "EatDrinkFromBowl(bowl)"), said.end()) << "eats after all";
        EXPECT_EQ(ended, eGoalPlanSucceeded);
    }
    {
        // Held for good: ten seconds of begging, then the plan fails.
        EatPet pet;
        Bowl bowl;
        pet.holder = &cursor;
        Script("Loco", {5, ePlanStepSucceeded});
        Script("Act", {30, ePlanStepSucceeded});
        RunPlan(pet, ePlanEatDrinkFromBowl, &bowl, 1000);
        scripts.clear();
        EXPECT_EQ(ended, eGoalPlanFailed);
        // 11 * 20 = 220 frames, give or take 40. The wide margin allows for a begging action of
        // length 30 that may be under way when the time runs out.
        EXPECT_NEAR(took, 11 * 20, 40);
        // The pet never got to eat, so nothing may be written to its history.
        EXPECT_FALSE(pet.Noted(PlanEatDrinkFromBowl::kFedCode));
    }
}

TEST_F(EatingPlansTest, ACatchIsPickedUpUnlessItIsInTheMouthAndThenEaten)
{
    for (bool inMouth : {false, true}) {
        SCOPED_TRACE(inMouth ? "in the mouth" : "on the ground");
        EatPet pet;
        GoalToy mouse(301, "mouse");
        if (inMouth) {
            pet.carried = &mouse;
            // The mouse is put in the mouth by two settings together: it is the pet's control
            // sprite, and the ball it hangs from is the one mapped from UBall 3.
            pet.mAttachBall = pet.MapFromUBall(UBall(3));
        }
        RunPlan(pet, ePlanEatCapturedSprite, &mouse);
        // With the mouse already in the mouth there is no pick-up, and the eating command carries
        // no target, which is recorded as "-".
        const std::vector<std::string> expected =
            inMouth ? std::vector<std::string>{"EatCapturedSprite(-)"}
                    : std::vector<std::string>{"PickUpSprite(mouse)", "EatCapturedSprite(mouse)"};
        EXPECT_EQ(Said(pet), expected);
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        EXPECT_TRUE(pet.Noted(PlanEatCapturedSprite::kCatchCode));
    }
}

} // namespace
} // namespace behaviourtest
