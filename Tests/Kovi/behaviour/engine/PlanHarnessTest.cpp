/*
 * Runs whole plans frame by frame against scripted commands and compares the commands each pet
 * gave. A test puts its own plan in the registry, installs a goal that names it, scripts how long
 * a command takes and how it ends, and then lets RunFrames drive the pets until their goals are
 * gone. The plans advance only on the reports of those commands, so the recorded list shows which
 * steps were reached. The second test runs two pets together, one of which reads the other's step
 * index to know when to act.
 */
#include "../PlanHarness.h"

#include "Kovi/behaviour/engine/SteppedPlan.h"

namespace behaviourtest {
namespace {

// Walk to the goal's toy, dock with it, play action 274, close: the shape of most plans.
class FetchLikePlan : public SteppedPlan {
public:
    FetchLikePlan() : SteppedPlan(eNoPlan, "playFetch", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new FetchLikePlan(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override
    {
        switch (token.stepIndex) {
        case Enter(0): pet.LocomoteToSprite1(token.target1.get()); break;
        case Enter(1): pet.BounceDockToSprite2(token.target1.get(), -1); break;
        case Enter(2): pet.PlayUAction4(UAction(274), false, token.target1.get(), token.target1.get(), true); break;
        case Enter(3): CloseWithReward(pet); break;
        default: break;
        }
    }
};

// The two sides of a paired plan: the leader (param1 1) plays once its partner has reached step 1; the partner
// walks up first.
class PairedPlan : public SteppedPlan {
public:
    PairedPlan() : SteppedPlan(eNoPlan, "wrestlePet", kDefaultOwnerTag) {}
    Plan* Clone() const override { return new PairedPlan(*this); }

protected:
    void Step(PetSprite& pet, PlanToken& token) override
    {
        auto* partner = dynamic_cast<PetSprite*>(token.target2.get());
        // parameters[0] picks the side, so one registered plan serves both pets: 1 is the leader,
        // any other value the partner that walks up.
        if (token.parameters[0] == 1) {
            switch (token.stepIndex) {
            case Enter(0): pet.GetGoalManager()->SetPlanStepStatus(ePlanStepSucceeded); break;
            case MakePlanStepIndex(1, eStepRun): {
                const PlanToken& theirs = partner->GetGoalManager()->GetActiveGoalToken()->plan;
                // The partner's step index means something here only while it runs the same plan,
                // so the kind is compared first. Enter(1) is index 4, which the partner reaches
                // when its walk has succeeded. The run phase comes round every update, and
                // flags[0] keeps the action from being started again each time.
                if (!token.flags[0] && theirs.kind == token.kind && theirs.stepIndex >= Enter(1)) {
                    token.flags[0] = true;
                    pet.PlayUAction4(UAction(30), false, partner, partner, true);
                }
                break;
            }
            case Enter(2): CloseWithReward(pet); break;
            default: break;
            }
            return;
        }
        switch (token.stepIndex) {
        case Enter(0): pet.LocomoteToSprite1(partner); break;
        case Enter(1): pet.PlayUAction4(UAction(31), false, partner, partner, true); break;
        case Enter(2): CloseWithReward(pet); break;
        default: break;
        }
    }
};

class PlanHarnessTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        toy.SetLoadInfo(LoadInfo(-1, "toy"));
    }
    GoalToy toy{300, "toy"};
};

TEST_F(PlanHarnessTest, AScriptedPlanGivesItsCommandsInOrderAndEndsAsTheyReport)
{
    struct Case {
        const char* what;
        // How many frames the command takes, then the status it reports.
        ScriptedCommands::Outcome dock;
        std::vector<std::string> commands;
        int finishedGoal; // what the pause hears about
    };
    const Case cases[] = {
        {"every command succeeds", {3, ePlanStepSucceeded}, {"Loco(toy)", "Dock(toy,-1)", "Act(274)"}, eGoalPlayFetch},
        {"the dock fails", {2, ePlanStepFailed}, {"Loco(toy)", "Dock(toy,-1)"}, eGoalPlayFetch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ReplacePlan hands back the plan it displaced, and the caller has to delete it.
        delete SBehaviorRegistry::ReplacePlan(FetchLikePlan(), ePlanPlayFetch);
        InstallGoal(eGoalPlayFetch, RunsPlan(ePlanPlayFetch));
        ScriptedCommands commands;
        commands.Script("Dock", c.dock);
        GoalPet pet;
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(1);
        pet.Goals().AddGoal(MakeGoal(eGoalPlayFetch, 80, &toy));
        // The run stops early once slot 0 is empty (kind -1); 40 frames is the upper bound. In the
        // second case the dock reports failure after two frames, so step 2 is never entered and
        // Act(274) is missing from the list.
        RunFrames({&pet}, commands, 40, 2, [&pet] { return pet.Goals().GetGoal(0).kind == -1; });
        EXPECT_EQ(commands.records[&pet], c.commands);
        EXPECT_EQ(pet.pauses, std::vector<int>{c.finishedGoal});
    }
}

TEST_F(PlanHarnessTest, TwoPetsInLockstepWaitForEachOther)
{
    delete SBehaviorRegistry::ReplacePlan(PairedPlan(), ePlanWrestlePet);
    InstallGoal(eGoalWrestlePet, [](CharacterSprite&, GoalToken& token) {
        if (token.status == eGoalNew) {
            token.plan.kind = ePlanWrestlePet;
            // The plan reads its side from its own token, so the goal's parameters have to be
            // copied over before the plan first runs.
            for (int i = 0; i < 3; ++i) token.plan.parameters[i] = token.parameters[i];
        } else if (token.status == eGoalPlanSucceeded || token.status == eGoalPlanFailed) {
            token.status = eGoalFinished;
        }
    });
    ScriptedCommands commands;
    commands.Script("Loco", {10, ePlanStepSucceeded});
    GoalPet leader(1), partner(2);
    for (GoalPet* pet : {&leader, &partner}) pet->Goals().SetGoalProcessingFlag(true);
    SetFrame(1);
    // Each pet names the other as second target, and the first parameter gives the sides: 1 here,
    // 0 for the partner.
    leader.Goals().AddGoal(GoalToken(eGoalWrestlePet, 98, nullptr, &partner, 1, -1, -1));
    partner.Goals().AddGoal(GoalToken(eGoalWrestlePet, 98, nullptr, &leader, 0, -1, -1));
    // The leader waits for the partner's walk (ten frames) before it plays.
    RunFrames({&leader, &partner}, commands, 8, 2);
    EXPECT_EQ(commands.records[&leader], std::vector<std::string>{});
    // Carries on from the first run, which covered frames 2 to 9. The ten-frame walk now ends, the
    // partner enters step 1, and the leader sees this and plays.
    RunFrames({&leader, &partner}, commands, 30, 10,
              [&] { return leader.Goals().GetGoal(0).kind == -1 && partner.Goals().GetGoal(0).kind == -1; });
    EXPECT_EQ(commands.records[&leader], std::vector<std::string>{"Act(30)"});
    EXPECT_EQ(commands.records[&partner], (std::vector<std::string>{"Loco(-)", "Act(31)"}));
    EXPECT_EQ(leader.Goals().GetGoal(0).kind, -1);
    EXPECT_EQ(partner.Goals().GetGoal(0).kind, -1);
}

} // namespace
} // namespace behaviourtest
