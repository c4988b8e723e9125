// The investigate plan stepped in the harness: the pet walks up to a toy and knows it afterwards, so the toy
// finders offer it; a toy that goes away or is put away on the way fails the plan and stays unknown, and so does
// one the pet never gets right up to.
#include "../PlanHarness.h"

#include "Kovi/behaviour/plans/InvestigatePlans.h"
#include "Kovi/behaviour/plans/MissedPounces.h"
#include "Kovi/heredity/Personality.h"
#include "Platform/Random.h"

#include <algorithm>
#include <memory>

namespace behaviourtest {
namespace {

class KindedToy : public GoalToy {
public:
    KindedToy(uint16_t classID, const char* name, int kind) : GoalToy(classID, name), mKind(kind) {}
    int GetAdjValue(EAdj adj) const override { return adj == eAdjToyz ? mKind : GoalToy::GetAdjValue(adj); }

private:
    int mKind;
};

class InvestigatePlansMouseToy : public GoalToy {
public:
    using GoalToy::GoalToy;
    bool GetIsMice() const override { return true; }
};

// A timid pet that never gets right up to what it walks to: it watches rather than stalks, and the walk-and-watch
// round starts over every time.
class NeverThereTimidPet : public GoalPet {
public:
    int MapTraitToRange(BehaviorTrait trait, int a, int b) const override
    {
        return trait == eTraitConfidence ? 0 : GoalPet::MapTraitToRange(trait, a, b);
    }
    bool IsLocomotionTargetReached(VrelSprite*) override { return false; }
};

class InvestigatePlanTest : public GoalTest {
protected:
    void TearDown() override
    {
        commands.reset();
        GoalTest::TearDown();
    }
    // Runs the investigate goal at the toy; `during` is called after every frame with the frame's number.
    std::vector<std::string> RunInvestigate(GoalPet& pet, VrelSprite* toy, int frames = 400,
                                            const std::function<void(int)>& during = {})
    {
        ended = -1;
        // Far from the pet, so that the scripted walk ends the approach and not the pet's reach.
        if (toy) toy->SetDrawPoint(XPoint(1000, 0));
        commands = std::make_unique<ScriptedCommands>();
        for (const auto& [command, outcome] : scripts) commands->Script(command, outcome);
        InstallGoal(eGoalInvestigateSprite, [this](CharacterSprite&, GoalToken& token) {
            if (token.status == eGoalNew) {
                token.plan.kind = ePlanInvestigateSprite;
            } else {
                ended = token.status;
                token.status = eGoalFinished;
            }
        });
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(1);
        pet.Goals().AddGoal(GoalToken(eGoalInvestigateSprite, 75, toy, nullptr, -1, -1, -1));
        int frame = 0;
        took = RunFrames({&pet}, *commands, frames, 2, [&] {
            if (during) during(++frame);
            return pet.Goals().GetGoal(0).kind == -1;
        });
        return commands->records[&pet];
    }

    std::unique_ptr<ScriptedCommands> commands;
    std::map<std::string, ScriptedCommands::Outcome> scripts;
    int ended = -1;
    // The frames the last run took.
    int took = 0;
};

TEST_F(InvestigatePlanTest, APetThatWalksUpToAToyKnowsItAfterwards)
{
    GoalToy ball(301, "ball");
    GoalPet pet;
    ASSERT_FALSE(pet.GetPersonality()->DoIKnowOfSprite(&ball));
    const std::vector<std::string> said = RunInvestigate(pet, &ball);
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.front(), "Loco(ball)");
    EXPECT_TRUE(pet.GetPersonality()->DoIKnowOfSprite(&ball));
}

TEST_F(InvestigatePlanTest, SomeKindsAreKnownOnSightWithoutWalkingUp)
{
    for (const int kind : {11, 18, 35}) {
        SCOPED_TRACE(kind);
        KindedToy toy(uint16_t(400 + kind), "toy", kind);
        GoalPet pet;
        EXPECT_TRUE(RunInvestigate(pet, &toy).empty());
        EXPECT_EQ(ended, eGoalPlanSucceeded);
        EXPECT_TRUE(pet.GetPersonality()->DoIKnowOfSprite(&toy));
    }
}

TEST_F(InvestigatePlanTest, AToyGoneOrPutAwayOnTheWayFailsThePlanAndStaysUnknown)
{
    scripts["Loco"] = {60, ePlanStepSucceeded};
    struct Case {
        const char* what;
        bool deleteIt;
    } const cases[] = {{"put away in a container", false}, {"gone from the world", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto toy = std::make_unique<GoalToy>(302, "toy");
        GoalToy sameKind(302, "other");
        GoalPet pet;
        RunInvestigate(pet, toy.get(), 200, [&](int frame) {
            if (frame != 20) return;
            if (c.deleteIt)
                toy.reset();
            else
                pet.inContainer = true;
        });
        EXPECT_EQ(ended, eGoalPlanFailed);
        EXPECT_FALSE(pet.GetPersonality()->DoIKnowOfSprite(&sameKind));
    }
}

TEST_F(InvestigatePlanTest, AMouseOutOfReachIsGivenUpAndStillLearntAbout)
{
    scripts["Loco"] = {5000, ePlanStepSucceeded};
    InvestigatePlansMouseToy mouse(303, "mouse");
    GoalPet pet;
    const std::vector<std::string> said = RunInvestigate(pet, &mouse, 3000);
    EXPECT_EQ(said, (std::vector<std::string>{"Loco(mouse)"}));
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    EXPECT_TRUE(pet.GetPersonality()->DoIKnowOfSprite(&mouse));
}

TEST_F(InvestigatePlanTest, AWalkAndWatchRoundThatNeverGetsThereEndsThePlanInItsTime)
{
    constexpr int kFps = 20;
    // The watch goes on until the pet sees it is not there yet.
    scripts["Act"] = {100000, ePlanStepSucceeded};
    GoalToy ball(305, "ball");
    NeverThereTimidPet pet;
    const std::vector<std::string> said = RunInvestigate(pet, &ball, Plan::kStepTickLimit);
    EXPECT_GT(std::count(said.begin(), said.end(), "Loco(ball)"), 2) << "the round went back to its walk";
    EXPECT_LE(took, (PlanInvestigateSprite::kMostSeconds + 1) * kFps);
    // Given up, the ball is known from afar: unknown, it would be reported again and again, and the pet would go
    // back to it, or run from it, for good.
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    EXPECT_TRUE(pet.GetPersonality()->DoIKnowOfSprite(&ball));
}

TEST_F(InvestigatePlanTest, APetThatKeepsMissingTheToyGivesUpPouncingAndStillLearnsAboutIt)
{
    // Every pounce misses; this draw has the pet stalk rather than watch.
    scripts["Pouncing"] = {1, ePlanStepFailed};
    platform::GlobalRandom().Seed(1);
    GoalToy ball(304, "ball");
    GoalPet pet;
    const std::vector<std::string> said = RunInvestigate(pet, &ball, 2000);
    EXPECT_EQ(std::count(said.begin(), said.end(), "Pouncing(ball)"), pounce::kMostMissedPounces);
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    EXPECT_TRUE(pet.GetPersonality()->DoIKnowOfSprite(&ball));
}

TEST_F(InvestigatePlanTest, TheInvestigateGoalWalksUpToAnUnboxedToyAndLearnsIt)
{
    commands = std::make_unique<ScriptedCommands>();
    GoalToy bone(304, "bone");
    GoalPet pet;
    pet.Goals().SetGoalProcessingFlag(true);
    SetFrame(1);
    pet.Goals().AddGoal(GoalToken(eGoalInvestigateSprite, 75, &bone, nullptr, -1, -1, -1));
    RunFrames({&pet}, *commands, 400, 2, [&pet] { return pet.Goals().GetGoal(0).kind == -1; });
    const std::vector<std::string>& said = commands->records[&pet];
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.front(), "Loco(bone)");
    EXPECT_TRUE(pet.GetPersonality()->DoIKnowOfSprite(&bone));
}

} // namespace
} // namespace behaviourtest
