// The face-to-face goals (greeting a pet, idling with a pet) and the greetings of the user and of a new kind of
// pet: which pair of actions each plays, who leads and who answers, how the two stages follow each other, and two
// pets that greet each other in lockstep when one comes out.
#include "../MeetingTestSupport.h"

#include "Kovi/pet/EventToken.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/world/CursorSprite.h"

#include <map>

namespace behaviourtest {
namespace {

class FaceToFaceGoalTest : public MeetingTest {
protected:
    // The pair the leading pet of the goal picks at its second stage.
    std::pair<int, int> PairPicked(int goal, MeetPet& leader, MeetPet& partner)
    {
        GoalToken token(goal, 98, nullptr, &partner, 1, -1, -1);
        token.goalValue1 = 1;
        SBehaviorRegistry::DispatchGoal(leader, token, goal);
        EXPECT_EQ(token.plan.kind, ePlanMaltoscript);
        EXPECT_EQ(token.plan.parameters[2], 0);
        EXPECT_TRUE(token.replace);
        return {token.plan.parameters[0], token.plan.parameters[1]};
    }
};

TEST_F(FaceToFaceGoalTest, EachGoalPlaysItsPairsOfActions)
{
    using Pair = std::pair<int, int>;
    {
        SCOPED_TRACE("greeting: an adult to a pup, the pup to the adult, and a known friend");
        MeetPet adult(1), pup(2);
        adult.adultTo.insert(&pup);
        EXPECT_EQ(PairPicked(eGoalGreetPet, adult, pup), Pair(349, 350));
        EXPECT_EQ(PairPicked(eGoalGreetPet, pup, adult), Pair(350, 349));
        MeetPet c(7), d(8);
        EXPECT_EQ(PairPicked(eGoalGreetPet, c, d), Pair(307, 308)) << "an unknown pet is of kind 1";
        c.Know(d, 2);
        EXPECT_EQ(PairPicked(eGoalGreetPet, c, d), Pair(307, 308));
    }
    {
        SCOPED_TRACE("greeting with no affinity kind: two pairs, each about half of the time");
        MeetPet a(3), b(4);
        a.Know(b, 0);
        std::map<Pair, int> seen;
        for (int i = 0; i < 2000; ++i) ++seen[PairPicked(eGoalGreetPet, a, b)];
        EXPECT_EQ(seen.size(), 2u);
        EXPECT_NEAR(seen[Pair(315, 316)], 1000, 100);
        EXPECT_NEAR(seen[Pair(317, 318)], 1000, 100);
    }
    {
        SCOPED_TRACE("idling together: five pairs drawn alike");
        MeetPet a(5), b(6);
        std::map<Pair, int> seen;
        for (int i = 0; i < 2500; ++i) ++seen[PairPicked(eGoalIdleWithPet, a, b)];
        const std::map<Pair, int> expected = {{{311, 312}, 500}, {{313, 314}, 500}, {{321, 322}, 500},
                                              {{323, 324}, 500}, {{339, 340}, 500}};
        ASSERT_EQ(seen.size(), expected.size());
        for (const auto& [pair, n] : expected) EXPECT_NEAR(seen[pair], n, 90) << pair.first;
    }
}

TEST_F(FaceToFaceGoalTest, TheSecondPetToSetUpAnswersAndOnlyTheLeaderInvites)
{
    for (int goal : {int(eGoalGreetPet), int(eGoalIdleWithPet)}) {
        SCOPED_TRACE(goal);
        MeetPet a(1), b(2);
        // Both set out to lead; processing is off so each goal waits on its stack top.
        a.Goals().AddGoal(GoalToken(goal, 98, nullptr, &b, 1, -1, -1));
        GoalToken& first = a.Goals().GetGoal(0);
        SBehaviorRegistry::DispatchGoal(a, first, goal);
        b.Goals().AddGoal(GoalToken(goal, 98, nullptr, &a, -1, -1, -1));
        GoalToken& second = b.Goals().GetGoal(0);
        SBehaviorRegistry::DispatchGoal(b, second, goal);

        EXPECT_EQ(first.plan.kind, ePlanGetFaceToFace);
        EXPECT_EQ(first.plan.parameters[0], 1);
        EXPECT_EQ(first.plan.parameters[1], 50);
        EXPECT_EQ(first.plan.parameters[2], goal == eGoalGreetPet ? 50 : 20);
        EXPECT_EQ(b.pushed, (std::vector<std::pair<int, VrelSprite*>>{{26, &a}}));

        EXPECT_EQ(second.plan.kind, ePlanGetFaceToFace);
        EXPECT_EQ(second.parameters[0], 0);
        EXPECT_EQ(second.parameters[2], -1);
        EXPECT_EQ(second.plan.parameters[0], 0);
        EXPECT_EQ(a.pushed.size(), 0u) << "the answering pet invites nobody";
    }
}

// The approach plan stood in by one that ends as the row says at the first update.
TEST_F(FaceToFaceGoalTest, ThePairStartsInTheTickThePetsMetAndAFailureEndsTheGoal)
{
    struct Row {
        int goal;
        bool met;
    } const rows[] = {{eGoalGreetPet, true}, {eGoalGreetPet, false}, {eGoalIdleWithPet, true},
                      {eGoalIdleWithPet, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.goal << (r.met ? " met" : " did not meet"));
        const bool met = r.met;
        int updates = 0;
        // Ends at its second update, a frame after the goal began.
        InstallPlan(ePlanGetFaceToFace, [met, &updates](CharacterSprite& character, PlanToken&) {
            if (++updates < 2) return;
            GoalManager* goals = static_cast<PetSprite&>(character).GetGoalManager();
            if (met) goals->PlanSuccess();
            else goals->PlanFailure();
        });
        MeetCommands commands;
        MeetPet a(1), b(2);
        a.Goals().SetGoalProcessingFlag(true);
        SetFrame(5);
        a.Goals().AddGoal(GoalToken(r.goal, 98, nullptr, &b, 1, -1, -1));
        SetFrame(6);
        commands.BeginFrame(6);
        a.Goals().UpdateGoals();
        const GoalToken& top = a.Goals().GetGoal(0);
        if (r.met) {
            EXPECT_EQ(top.kind, r.goal);
            EXPECT_EQ(top.goalValue1, 1);
            EXPECT_EQ(top.plan.kind, ePlanMaltoscript);
            EXPECT_EQ(commands.records[&a].size(), 1u) << "the pair is played in the same update";
        } else {
            EXPECT_EQ(top.kind, -1);
            EXPECT_TRUE(commands.records[&a].empty());
        }
    }
}

TEST_F(FaceToFaceGoalTest, TheUserIsGreetedAfterTheWalkToTheHandWhetherItSucceededOrNot)
{
    for (bool walked : {true, false}) {
        SCOPED_TRACE(walked ? "walked up" : "the walk failed");
        PlanToken asked;
        InstallPlan(ePlanGoToSprite, [walked, &asked](CharacterSprite& character, PlanToken& token) {
            asked = token;
            GoalManager* goals = static_cast<PetSprite&>(character).GetGoalManager();
            if (walked) goals->PlanSuccess();
            else goals->PlanFailure();
        });
        MeetCommands commands;
        MeetPet pet(1);
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(1);
        EventToken cameOut(eEventTakenOut, Get_EmptySprite(), &pet);
        pet.EventPet(cameOut, 100);
        ASSERT_EQ(pet.Goals().GetGoal(0).kind, eGoalGreetUser);
        EXPECT_EQ(pet.Goals().GetGoal(0).priority, 98);
        RunMeeting({&pet}, commands, 20, 2, [&] { return pet.Goals().GetGoal(0).kind == -1; });
        EXPECT_EQ(asked.target1.get(), static_cast<VrelSprite*>(Get_g_CursorSprite()));
        EXPECT_EQ(asked.parameters[0], 0);
        EXPECT_EQ(asked.parameters[1], pet.GetInternals().edgeMarginX);
        EXPECT_EQ(asked.parameters[2], 1);
        // Room is made first, then the greeting: two plans and no third.
        EXPECT_EQ(commands.records[&pet], (std::vector<std::string>{"GimmeSpace(-)", "Act(398)"}));
        EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
    }
}

TEST_F(FaceToFaceGoalTest, ANewKindOfPetIsGreetedWithOneActionWhereThePetStands)
{
    MeetCommands commands;
    MeetPet pet(1);
    pet.Goals().SetGoalProcessingFlag(true);
    SetFrame(1);
    pet.Goals().AddGoal(GoalToken(eGoalGreetNewSpecies, 98, nullptr, nullptr, -1, -1, -1));
    EXPECT_TRUE(pet.Goals().GetGoal(0).replace);
    RunMeeting({&pet}, commands, 10, 2, [&] { return pet.Goals().GetGoal(0).kind == -1; });
    EXPECT_EQ(commands.records[&pet], std::vector<std::string>{"Act(399)"});
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
}

// One pet comes out; the pet already out greets it: it leads, invites, and the newcomer answers. Both run the
// real approach and pair plans, on a seeded draw, and end within 600 frames in opposite roles, with one pair.
TEST_F(FaceToFaceGoalTest, APetThatComesOutIsGreetedByThePetAlreadyOutInLockstep)
{
    MeetCommands commands;
    commands.Script("Act", {40, ePlanStepSucceeded});
    MeetPet host(1), newcomer(2);
    newcomer.SetDrawRect(XRect(700, 420, 780, 480));
    for (MeetPet* pet : {&host, &newcomer}) {
        Watch(*pet, commands);
        pet->Goals().SetGoalProcessingFlag(true);
    }
    host.Know(newcomer, 1);
    newcomer.Know(host, 1);
    SetFrame(1);
    EventToken cameOut(eEventTakenOut, Get_EmptySprite(), &newcomer);
    host.EventPet(cameOut, 100);
    ASSERT_EQ(host.Goals().GetGoal(0).kind, eGoalGreetPet);

    int newcomerGoals = 0;
    std::vector<bool> roles;
    const auto deliver = [&] {
        // The pets' event queues, as the pets would work through them: an invitation starts a search.
        for (MeetPet* pet : {&host, &newcomer}) {
            const auto pushed = pet->pushed;
            pet->pushed.clear();
            for (const auto& [event, actor] : pushed)
                pet->Goals().SearchAndAddGoal(eSearchEvent, EventName(event), Get_EmptySprite(), actor, false);
        }
        const GoalToken& answer = newcomer.Goals().GetGoal(0);
        if (answer.kind == eGoalGreetPet && answer.plan.kind == ePlanGetFaceToFace && roles.empty()) {
            ++newcomerGoals;
            const GoalToken& lead = host.Goals().GetGoal(0);
            roles = {lead.plan.kind == ePlanGetFaceToFace && lead.plan.parameters[0] != 0,
                     answer.plan.parameters[0] != 0};
        }
        return host.Goals().GetGoal(0).kind == -1 && newcomer.Goals().GetGoal(0).kind == -1;
    };
    const int frames = RunMeeting({&host, &newcomer}, commands, 600, 2, deliver);
    EXPECT_LT(frames, 600);
    EXPECT_EQ(newcomerGoals, 1);
    EXPECT_EQ(roles, (std::vector<bool>{true, false}));
    const std::vector<std::string>& led = commands.records[&host];
    const std::vector<std::string>& answered = commands.records[&newcomer];
    ASSERT_FALSE(led.empty());
    ASSERT_FALSE(answered.empty());
    EXPECT_EQ(led.front(), "Loco(Cy)");
    EXPECT_EQ(led.back().rfind("Maltoscript", 0), 0u) << led.back();
    EXPECT_EQ(answered.back().rfind("Maltoscript", 0), 0u) << answered.back();
    EXPECT_NE(std::find(answered.begin(), answered.end(), "Contactee(Bo)"), answered.end());
    EXPECT_NE(std::find(led.begin(), led.end(), "Dock(Cy," + std::to_string(host.MapFromUBall(UBall(29))) + ")"),
              led.end());
    // Both play the same pair, each its own half.
    EXPECT_EQ(host.Perception().maltoActions[0], newcomer.Perception().maltoActions[0]);
    EXPECT_EQ(host.Perception().maltoActions[1], newcomer.Perception().maltoActions[1]);
    EXPECT_EQ(host.Perception().maltoActions[0], 307);
}

} // namespace
} // namespace behaviourtest
