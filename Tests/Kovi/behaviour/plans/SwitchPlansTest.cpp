// The toy swap stepped in the harness: which edge the dog makes for, the walk off the screen and the swap on
// the thirtieth tick out of sight, the new toy brought back, and the ways the swap fails.
#include "../MeetingTestSupport.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/plans/SwitchPlans.h"
#include "Kovi/toys/EmptySprite.h"

#include <map>

namespace behaviourtest {
namespace {

class SwitchPlansCarrier : public MeetPet {
public:
    explicit SwitchPlansCarrier(int16_t id) : MeetPet(id) { SetAdjValue(eAdjChrz, 1); }
    bool GetIsNewborn() const override { return false; }
    bool GetIsInfant() const override { return false; }
    XPoint GetSpriteLocation1(VrelSprite* sprite) override
    {
        // Only the pet's own place comes from the field; other sprites are still answered by
        // MeetPet.
        return sprite == this ? at : MeetPet::GetSpriteLocation1(sprite);
    }
    XRect GetSpriteDrawRect1(VrelSprite* sprite) override
    {
        // The rectangle starts at x 1100, past the right edge of the 1024-wide screen, so the pet
        // is drawn wholly out of sight while `at` keeps its value.
        if (sprite == this && offscreen) return XRect(1100, 300, 1180, 360);
        return MeetPet::GetSpriteDrawRect1(sprite);
    }
    VrelSprite* GetSpriteHoldingSprite1(VrelSprite* sprite) const override
    {
        // The map is the sole source here: a sprite without an entry is held by nobody, so erasing
        // an entry is how a test takes a toy away.
        const auto it = holders.find(sprite);
        return it == holders.end() ? nullptr : it->second;
    }
    ScriptSprite* GetControlSprite() override { return carried; }
    void HandleRewarded(VrelSprite* sprite, VrelSprite* by, bool a, bool b) override
    {
        ++rewards;
        MeetPet::HandleRewarded(sprite, by, a, b);
    }

    XPoint at{500, 400};
    bool offscreen = false;
    std::map<const VrelSprite*, VrelSprite*> holders;
    VrelSprite* carried = nullptr;
    int rewards = 0;
};

// The plan with the new toy handed over by the test instead of made from the catalogue.
class SwitchWithToy : public PlanSwitchSprite {
public:
    // A copy has to be of this type too; the base class's copy would go back to the catalogue in
    // GetNewToy.
    Plan* Clone() const override { return new SwitchWithToy(*this); }
    VrelSprite* GetNewToy(CharacterSprite&) const override { return newToy; }
    // Static because the plan that runs is not the object built in SetUp, which is gone when SetUp
    // returns. A test can therefore choose the toy without reaching the running plan; null stands
    // for no toy to be had.
    static inline VrelSprite* newToy = nullptr;
};

class SwitchPlansTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        Get_ShlGlobals()->mShlRect = XRect(0, 0, 1024, 768);
        SwitchWithToy plan;
        // ReplacePlan hands back the plan it displaced, and the caller has to delete it.
        delete SBehaviorRegistry::ReplacePlan(plan, ePlanSwitchSprite);
    }
    void TearDown() override
    {
        commands.reset();
        SwitchWithToy::newToy = nullptr;
        GoalTest::TearDown();
    }
    // Runs the plan under a fetch goal until the goal is gone or the frames run out. The goal
    // handler names the plan on its first call and on the next one notes the outcome and finishes
    // the goal. If the plan never ends, `ended` stays -1.
    void RunPlan(SwitchPlansCarrier& pet, VrelSprite* toy, int frames = 400)
    {
        ended = -1;
        endTarget = nullptr;
        InstallGoal(eGoalPlayFetch, [this](CharacterSprite&, GoalToken& token) {
            if (token.status == eGoalNew) {
                token.plan.kind = ePlanSwitchSprite;
            } else {
                ended = token.status;
                // Read before the goal is finished, since the token goes with it. A plan that
                // changed the goal's toy shows up here.
                endTarget = token.target1.get();
                token.status = eGoalFinished;
            }
        });
        // Dropping the old object first means it is destroyed before the new one is built;
        // assignment alone would build the new one while the old still exists.
        commands.reset();
        commands = std::make_unique<ScriptedCommands>();
        // `scripts` carries over from run to run, while a change made through `commands->Script`
        // during a run lasts only as long as that run's object.
        for (const auto& [command, outcome] : scripts) commands->Script(command, outcome);
        commands->BeginFrame(mFrame);
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(mFrame);
        pet.Goals().AddGoal(GoalToken(eGoalPlayFetch, 80, toy, Get_EmptySprite(), -1, -1, -1));
        size_t seen = 0;
        int frame = 0;
        commandFrames.clear();
        // Called once per frame. `seen` remembers how far the record has been read, so a command
        // is reported once even when several arrive in one frame.
        took = RunFrames({&pet}, *commands, frames, mFrame + 1, [&] {
            ++frame;
            std::vector<std::string>& said = commands->records[&pet];
            for (; seen < said.size(); ++seen) {
                // Stored before onCommand is called, so the callback can read commandFrames.back()
                // as the frame of the command it is given.
                commandFrames.push_back(frame);
                if (onCommand) onCommand(said[seen], seen);
            }
            if (eachFrame) eachFrame(frame);
            return pet.Goals().GetGoal(0).kind == -1;
        });
        // Moves on by the whole allowance even when the run ended early, so the next run starts on
        // frames this one never used.
        mFrame += uint32_t(frames) + 2;
    }
    std::vector<std::string>& Said(PetSprite& pet) { return commands->records[&pet]; }

    std::map<std::string, ScriptedCommands::Outcome> scripts;
    std::unique_ptr<ScriptedCommands> commands;
    std::function<void(const std::string&, size_t)> onCommand;
    std::function<void(int)> eachFrame;
    std::vector<int> commandFrames;
    int ended = -1;
    VrelSprite* endTarget = nullptr;
    int took = 0;
    uint32_t mFrame = 1;
};

// The edge point lies a quarter of the standard distance inside the screen: 0 + 32 = 32 on the
// left, 1024 - 32 = 992 on the right, and 200 + 32 = 232 on the offset screen. Height is kept
// within the second distance of top and bottom, so 20 becomes 70 and 760 becomes 768 - 70 = 698.
// Rotation 64 faces left and -64 right.
TEST_F(SwitchPlansTest, TheDogMakesForTheSideEdgeItFacesOrTheCheaperTurn)
{
    // Standard distance 130 (a quarter: 32), second distance 70, on a 1024 x 768 screen.
    struct Row {
        const char* what;
        XRect screen;
        XPoint at;
        int rotation;
        bool found;
        XPoint point;
    };
    const Row rows[] = {
        {"facing left", XRect(0, 0, 1024, 768), XPoint(500, 400), 64, true, XPoint(32, 400)},
        {"nearly facing left", XRect(0, 0, 1024, 768), XPoint(500, 400), 60, true, XPoint(32, 400)},
        {"facing right", XRect(0, 0, 1024, 768), XPoint(500, 400), -64, true, XPoint(992, 400)},
        {"nearly facing right", XRect(0, 0, 1024, 768), XPoint(500, 400), -68, true, XPoint(992, 400)},
        {"turned a little left: the left edge", XRect(0, 0, 1024, 768), XPoint(500, 400), 32, true,
         XPoint(32, 400)},
        {"square on, nearer the left: the right edge is cheaper per step", XRect(0, 0, 1024, 768), XPoint(300, 400),
         0, true, XPoint(992, 400)},
        {"high up: brought down to the margin", XRect(0, 0, 1024, 768), XPoint(500, 20), 64, true, XPoint(32, 70)},
        {"low down: brought up to the margin", XRect(0, 0, 1024, 768), XPoint(500, 760), -64, true,
         XPoint(992, 698)},
        {"a screen offset to the right", XRect(200, 100, 1224, 868), XPoint(700, 400), 64, true, XPoint(232, 400)},
        {"a screen too narrow", XRect(0, 0, 380, 768), XPoint(190, 400), 64, false, XPoint()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Get_ShlGlobals()->mShlRect = r.screen;
        SwitchPlansCarrier pet(1);
        pet.at = r.at;
        pet.rotation = r.rotation;
        PlanSwitchSprite plan;
        // Starts off the screen, so a point that was never filled in cannot match a row.
        XTPoint<int> point(-1, -1);
        EXPECT_EQ(plan.GetEdgePoint(pet, point), r.found);
        if (r.found) {
            EXPECT_EQ(point.x, r.point.x);
            EXPECT_EQ(point.y, r.point.y);
        }
    }
}

// Repeated forty times because the ending varies: after the last gesture the dog either drops the
// new toy or keeps it.
TEST_F(SwitchPlansTest, TheDogWalksOffWithTheToySwapsItOnTheThirtiethTickOutOfSightAndComesBackWithTheNewOne)
{
    int dropped = 0;
    for (int run = 0; run < 40; ++run) {
        SCOPED_TRACE(run);
        SwitchPlansCarrier pet(1);
        pet.rotation = -64;
        GoalToy old(300, "old"), stick(301, "stick");
        // Both toys count as held from the start, so the stick is already in the dog's keeping
        // when the swap brings it in.
        pet.holders = {{&old, &pet}, {&stick, &pet}};
        pet.carried = &old;
        SwitchWithToy::newToy = &stick;
        // The first walk arrives at once, the one off the screen lasts past the swap, the one back arrives at once.
        scripts["Loco"] = {1, ePlanStepSucceeded};
        int offAt = -1;
        // A new script applies to the next Loco, not the one just reported. At index 0 it
        // lengthens the walk off the screen, and at index 2 it shortens the walk back.
        onCommand = [&](const std::string& said, size_t index) {
            if (index == 0) commands->Script("Loco", {1000, ePlanStepSucceeded});
            if (index == 2) {
                // A failed ASSERT leaves only this lambda; the run goes on with the pet still on
                // screen.
                ASSERT_EQ(said.rfind("Loco", 0), 0u) << said;
                pet.offscreen = true;
                offAt = commandFrames.back();
                commands->Script("Loco", {1, ePlanStepSucceeded});
            }
        };
        RunPlan(pet, &old);
        const std::vector<std::string>& said = Said(pet);
        // Guards the fixed indexes 0 to 4 below.
        ASSERT_GE(said.size(), 5u);
        EXPECT_EQ(said[0], "Loco(992,400)");
        EXPECT_EQ(said[1], "DogAct(1474)");
        EXPECT_EQ(said[2].rfind("Loco(", 0), 0u);
        EXPECT_EQ(said[3], "Loco(992,400)") << "back to the edge point";
        EXPECT_EQ(said[4], "DogAct(1474)");
        if (said.size() == 6) {
            EXPECT_EQ(said[5].rfind("DropSprite", 0), 0u) << said[5];
            ++dropped;
        } else {
            EXPECT_EQ(said.size(), 5u);
        }
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        EXPECT_EQ(endTarget, &stick) << "the goal's toy is the new one";
        EXPECT_TRUE(old.GetShouldIBeDeleted());
        EXPECT_FALSE(stick.GetShouldIBeDeleted());
        EXPECT_EQ(pet.rewards, 1);
        // Thirty ticks out of sight, counted from the first.
        EXPECT_EQ(commandFrames[3] - offAt, 30);
    }
    // Both endings must turn up, with 6 to 34 drops in forty runs accepted, so the test does not
    // depend on exact odds.
    EXPECT_GT(dropped, 5);
    EXPECT_LT(dropped, 35);
}

// A failed swap must leave the old toy undeleted and give no reward. A last case outside the table
// shows a swap that succeeds and still spares the old toy.
TEST_F(SwitchPlansTest, TheSwapFailsWhenTheToyIsLostTheScreenChangesOrNoNewToyComes)
{
    struct Row {
        const char* what;
        std::function<void(SwitchPlansCarrier&, VrelSprite& old)> during; // at the first walk
        bool newToy;
        bool partOfSomething;
        bool oldDeleted;
    };
    const Row rows[] = {
        {"the toy taken away", [](SwitchPlansCarrier& p, VrelSprite& old) { p.holders.erase(&old); }, true, false, false},
        {"the window resized", [](SwitchPlansCarrier&, VrelSprite&) { Get_ShlGlobals()->mShlRect = XRect(0, 0, 800, 600); },
         true, false, false},
        {"no new toy", [](SwitchPlansCarrier&, VrelSprite&) {}, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Set again on each pass because the resize row leaves an 800 x 600 screen behind.
        Get_ShlGlobals()->mShlRect = XRect(0, 0, 1024, 768);
        SwitchPlansCarrier pet(1);
        pet.rotation = 64;
        GoalToy old(300, "old"), bone(301, "bone");
        pet.holders = {{&old, &pet}, {&bone, &pet}};
        pet.carried = &old;
        SwitchWithToy::newToy = r.newToy ? &bone : nullptr;
        // Five frames keep the first walk under way when `during` makes its change.
        scripts["Loco"] = {5, ePlanStepSucceeded};
        onCommand = [&](const std::string&, size_t index) {
            if (index == 0) r.during(pet, old);
            // The row without a new toy only gets as far as asking for one if the dog goes out of
            // sight.
            if (index == 2) pet.offscreen = true;
        };
        RunPlan(pet, &old);
        EXPECT_EQ(ended, eGoalPlanFailed);
        EXPECT_EQ(pet.rewards, 0);
        EXPECT_EQ(old.GetShouldIBeDeleted(), r.oldDeleted);
    }
    // The toy the dog came back without stays where it was left only when it belongs to something else.
    SwitchPlansCarrier pet(1);
    pet.rotation = 64;
    GoalToy part(300, "part"), bone(301, "bone");
    // This is the only difference that matters from the plain toy of the earlier test, which is
    // deleted after the swap.
    part.SetAdjValue(eAdjPart, 100);
    pet.holders = {{&part, &pet}, {&bone, &pet}};
    pet.carried = &part;
    SwitchWithToy::newToy = &bone;
    onCommand = [&](const std::string&, size_t index) {
        if (index == 2) pet.offscreen = true;
    };
    RunPlan(pet, &part);
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    EXPECT_FALSE(part.GetShouldIBeDeleted());
}

// The choice between stick and bone is not fixed in advance, so the test accepts either and then
// checks that twenty more calls repeat it.
TEST_F(SwitchPlansTest, TheKindOfNewToyIsOneStickOrBoneForTheWholeRun)
{
    const int kind = PlanSwitchSprite::NewToyKind();
    EXPECT_TRUE(kind == PlanSwitchSprite::kStick || kind == PlanSwitchSprite::kBone);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(PlanSwitchSprite::NewToyKind(), kind);
    EXPECT_STREQ(PlanSwitchSprite::NewToyName(PlanSwitchSprite::kStick), "Stick");
    EXPECT_STREQ(PlanSwitchSprite::NewToyName(PlanSwitchSprite::kBone), "Bone");
    // Without the catalogue entry there is no new toy.
    SwitchPlansCarrier pet(1);
    // The real plan rather than SwitchWithToy, so its own catalogue lookup is what returns null.
    PlanSwitchSprite plan;
    EXPECT_EQ(plan.GetNewToy(pet), nullptr);
}

} // namespace
} // namespace behaviourtest
