// The contact goals: which of them the goal search can propose, the pause's mood and repeats, the painted goal
// refused by a newborn, the nudge and the rest after mating ending in bounded time. Plans are stood in for by
// recorders that end as told.
#include "../PlanHarness.h"

#include "Kovi/behaviour/goals/ContactGoals.h"
#include "Kovi/toys/EmptySprite.h"

#include <map>

namespace behaviourtest {
namespace {

// A pet whose mood and age the tests set by hand, so a goal that asks about them gets a known
// answer. It takes no decision itself: the stack handling stays with GoalPet, and the one override
// that touches it adds a record.
class ContactGoalsContactPet : public GoalPet {
public:
    explicit ContactGoalsContactPet(int16_t id = 7) : GoalPet(id) {}
    bool GetIsNewborn() const override { return newborn; }
    bool GetIsInfant() const override { return false; }
    // A kind missing from the map reads as 0, so a test lists just the emotions that matter to its
    // case and a fresh pet is calm in all of them.
    int GetOverallEmotionValue(int kind) const override
    {
        const auto it = emotions.find(kind);
        return it == emotions.end() ? 0 : it->second;
    }
    // The reset is noted first and then passed on to GoalPet. Without the second step the goal
    // stack would not really be reset and the goal under test would run on from a state it never
    // has in play.
    void ResetStack(ResetType type, int n) override
    {
        resets.push_back(type);
        GoalPet::ResetStack(type, n);
    }
    void Dog(bool dog) { SetAdjValue(eAdjChrz, dog ? 1 : 0); }

    bool newborn = false;
    std::map<int, int> emotions;
    std::vector<int> resets;
};

struct ContactPlanRun {
    int plan;
    int p1, p2, p3;
    bool operator==(const ContactPlanRun& o) const { return plan == o.plan && p1 == o.p1 && p2 == o.p2 && p3 == o.p3; }
};

std::ostream& operator<<(std::ostream& out, const ContactPlanRun& r)
{
    return out << "plan " << r.plan << " (" << r.p1 << ", " << r.p2 << ", " << r.p3 << ")";
}

// Each recorder notes its plan and ends it in the same call, so a goal moves from plan to plan
// without any sprite having to act. RunGoal then reads the result from runs, and failing decides
// beforehand which plans end badly.
class ContactGoalsTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        for (int plan : {ePlanMetascript, ePlanNudged, ePlanPainted, ePlanNipAtPet, ePlanGetFaceToFace})
            InstallPlan(plan, [this](CharacterSprite& character, PlanToken& token) {
                runs.push_back({token.kind, token.parameters[0], token.parameters[1], token.parameters[2]});
                GoalManager* goals = dynamic_cast<PetSprite&>(character).GetGoalManager();
                // The outcome is looked up when the plan runs, not when it is installed, so a test
                // may add to failing after SetUp and still change the next plan. Ending the plan
                // here is what lets the goal go on; a recorder that merely took notes would leave
                // it waiting until the frames run out.
                if (failing.count(token.kind)) goals->PlanFailure();
                else goals->PlanSuccess();
            });
    }

    // Runs the goal until the stack is empty (or the frames run out); answers the plans it ran.
    std::vector<ContactPlanRun> RunGoal(ContactGoalsContactPet& pet, const GoalToken& token, int frames = 100)
    {
        runs.clear();
        pet.Goals().SetGoalProcessingFlag(true);
        pet.Goals().AddGoal(token);
        ended = RunFrames({&pet}, commands, frames, mFrame + 1, [&pet] { return pet.Goals().GetGoal(0).kind == -1; });
        mFrame += uint32_t(frames) + 2;
        return runs;
    }

    ScriptedCommands commands;
    std::vector<ContactPlanRun> runs;
    // Holds plan kinds, not goals. Entries last until the test ends, so a kind inserted in one
    // round of a loop still fails in the later rounds.
    std::set<int> failing;
    int ended = 0;
    uint32_t mFrame = 10;
};

// A weight of 0 from Filter means that the goal is not proposed. The cat gets another pet as
// second target, so the nip is not turned down for want of one.
TEST_F(ContactGoalsTest, TheGoalSearchProposesOnlyTheNipAndOnlyForADog)
{
    ContactGoalsContactPet cat(1), other(2);
    cat.Dog(false);
    for (int goal : {eGoalNipAtPet, eGoalNudged, eGoalPainted, eGoalPause, eGoalPostMating}) {
        SCOPED_TRACE(goal);
        for (int event : {0, 19, 27}) {
            // Filter works on these variables in place, so they are set up anew for each call;
            // otherwise one goal's leftovers would become the next one's input.
            int priority = 0, p1 = -1, p2 = -1, p3 = -1;
            XTSmartPtr<VrelSprite> t1 = Get_EmptySprite(), t2 = &other;
            EXPECT_EQ(SBehaviorRegistry::GetGoal(goal)->Filter(cat, eSearchEvent, EventName(event), priority, t1, t2,
                                                                p1, p2, p3),
                      0);
        }
    }
}

TEST_F(ContactGoalsTest, TheFlagsOfTheContactGoals)
{
    struct Case {
        int goal;
        unsigned flags;
    };
    for (const Case& c : {Case{eGoalNipAtPet, Goal::kAlignment | Goal::kNoPauseBefore | Goal::kKeep},
                          Case{eGoalNudged, 0u}, Case{eGoalPainted, 0u}, Case{eGoalPause, 0u},
                          Case{eGoalPostMating,
                               Goal::kAlignment | Goal::kNoPauseBefore | Goal::kKeep | Goal::kBlocksSearch}}) {
        SCOPED_TRACE(c.goal);
        // The masks are compared whole, so a flag too many fails just as a missing one does.
        EXPECT_EQ(SBehaviorRegistry::GetGoal(c.goal)->GetFlagMask(), c.flags);
    }
}

TEST_F(ContactGoalsTest, ThePausePicksItsActionFromThePetsMood)
{
    struct Case {
        const char* name;
        std::map<int, int> emotions;
        int action;
    };
    // High means above 50: 51 counts, 50 does not. Kinds 6, 2 and 10 are looked at before 4 and 8,
    // whatever their size: with 2 at 60 and 4 at 90 the pause still plays 490, not 491.
    const Case cases[] = {
        {"calm and content", {}, 489},
        {"calm, 4 high", {{4, 51}}, 491},
        {"calm, 8 high", {{8, 80}}, 491},
        {"6 high", {{6, 51}}, 490},
        {"2 high", {{2, 60}, {4, 90}}, 490},
        {"10 high", {{10, 99}}, 490},
        {"all just below", {{6, 50}, {2, 50}, {10, 50}, {4, 50}, {8, 50}}, 489},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContactGoalsContactPet pet;
        pet.emotions = c.emotions;
        const auto ran = RunGoal(pet, GoalToken(eGoalPause, 99, nullptr, nullptr, -1, -1, -1));
        ASSERT_EQ(ran.size(), 1u);
        EXPECT_EQ(ran[0], (ContactPlanRun{ePlanMetascript, c.action, 1, 0}));
        // Comparing the whole list shows that the stack is reset softly once in the goal's life,
        // and in no other way.
        EXPECT_EQ(pet.resets, std::vector<int>{eResetSoft});
    }
}

TEST_F(ContactGoalsTest, APauseQueuedWithNPlaysItsActionNPlusOneTimes)
{
    // The count travels in the goal's first parameter. Both -1 and 0 give a single play, so a
    // pause queued without a count behaves like one queued with 0.
    for (const auto& [n, plays] : {std::pair{-1, 1}, {0, 1}, {1, 2}, {3, 4}, {5, 6}}) {
        SCOPED_TRACE(n);
        ContactGoalsContactPet pet;
        const auto ran = RunGoal(pet, GoalToken(eGoalPause, 99, nullptr, nullptr, n, -1, -1));
        EXPECT_EQ(int(ran.size()), plays);
        EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
    }
    // A failed play ends the pause at once.
    failing.insert(ePlanMetascript);
    ContactGoalsContactPet pet;
    // Queued with 4, this pause would play five times if its plan succeeded; the single run comes
    // from the failure.
    EXPECT_EQ(RunGoal(pet, GoalToken(eGoalPause, 99, nullptr, nullptr, 4, -1, -1)).size(), 1u);
}

TEST_F(ContactGoalsTest, TheReactionGoalsRunTheirPlanOnceAndEndWhateverItsOutcome)
{
    // The order of the rounds matters: failing is never emptied, so the successful round has to
    // come before the failing one.
    for (bool fails : {false, true}) {
        for (const auto& [goal, plan] : {std::pair{eGoalNudged, ePlanNudged}, {eGoalPainted, ePlanPainted}}) {
            SCOPED_TRACE(std::to_string(goal) + (fails ? " failing" : ""));
            if (fails) failing.insert(plan);
            ContactGoalsContactPet pet, other(2);
            const auto ran = RunGoal(pet, GoalToken(goal, 99, &other, &other, -1, -1, -1));
            ASSERT_EQ(ran.size(), 1u);
            EXPECT_EQ(ran[0].plan, plan);
            EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
        }
    }
}

TEST_F(ContactGoalsTest, ANewbornDropsThePaintedGoalAtOnce)
{
    ContactGoalsContactPet pet, painter(2);
    pet.newborn = true;
    // The empty list shows that the painted plan is not even started, which tells this case from
    // one where the plan starts and fails.
    EXPECT_TRUE(RunGoal(pet, GoalToken(eGoalPainted, 99, &painter, nullptr, -1, -1, -1), 5).empty());
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
}

TEST_F(ContactGoalsTest, TheRestAfterMatingEndsOnItsFirstUpdateInsteadOfBlockingTheSearch)
{
    ContactGoalsContactPet pet;
    int searches = 0;
    pet.generate = [&searches](GoalPet&) { ++searches; };
    RunGoal(pet, GoalToken(eGoalPostMating, 99, nullptr, nullptr, -1, -1, -1), 5);
    EXPECT_TRUE(runs.empty());
    // The bound is on the number of frames run, not on the frame number, as the run itself begins
    // at frame 11. Since this goal carries kBlocksSearch, each further frame on the stack would
    // keep the pet from finding something else to do.
    EXPECT_LE(ended, 2);
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
}

// The role is the goal's first parameter and must reach both plans unchanged. The meeting comes
// first, and the nip depends on its success.
TEST_F(ContactGoalsTest, TheNipMeetsFaceToFaceThenNipsWithTheGoalsRole)
{
    for (int role : {1, 0}) {
        SCOPED_TRACE(role);
        ContactGoalsContactPet dog(1), other(2);
        dog.Dog(true);
        const auto ran = RunGoal(dog, GoalToken(eGoalNipAtPet, 75, Get_EmptySprite(), &other, role, -1, -1));
        ASSERT_EQ(ran.size(), 2u);
        EXPECT_EQ(ran[0].plan, ePlanGetFaceToFace);
        EXPECT_EQ(ran[0].p1, role);
        EXPECT_EQ(ran[0].p2, 60);
        // The third parameter of the meeting is pinned down for role 1; for role 0 the test leaves
        // it open.
        if (role) {
            EXPECT_EQ(ran[0].p3, 20);
        }
        EXPECT_EQ(ran[1].plan, ePlanNipAtPet);
        EXPECT_EQ(ran[1].p1, role);
    }
    // No meeting, no nip.
    failing.insert(ePlanGetFaceToFace);
    ContactGoalsContactPet dog(1), other(2);
    const auto ran = RunGoal(dog, GoalToken(eGoalNipAtPet, 75, Get_EmptySprite(), &other, 1, -1, -1));
    // One run means that the failed meeting is not tried again and that no nip follows it.
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(dog.Goals().GetGoal(0).kind, -1);
}

} // namespace
} // namespace behaviourtest
