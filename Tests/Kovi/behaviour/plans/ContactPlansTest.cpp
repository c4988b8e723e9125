// The contact plans stepped in the harness: the nudge reaction by the nudger's heading, the painted turn and its
// bounded retries, the nip in both roles and resumed after the bout ended, and the curled roll near an edge.
#include "../PlanHarness.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/behaviour/plans/ContactPlans.h"
#include "Kovi/toys/EmptySprite.h"

#include <map>

namespace behaviourtest {
namespace {

// Runs the nudge, painted, nip and curled roll plans and compares the commands given, the outcome
// and what the pet noted about itself. The pet answers questions about headings, its position and
// the hand from fields that the test sets, and records its looks, rewards and curl actions.
// RunPlan wraps the plan in a substitute goal, steps the frames until the goal list is empty and
// returns the command texts. The during callback can change the pet at a chosen frame. Frame
// numbers keep rising from one run to the next, so reports from an earlier pet do not reach a
// later one.
class ContactPlansContactPet : public GoalPet {
public:
    explicit ContactPlansContactPet(int16_t id = 7, const char* name = "pet") : GoalPet(id)
    {
        // The name appears in the command texts, which is why the tests expect "Nipper(other)" and
        // "Painted(painter)".
        SetLoadInfo(LoadInfo(-1, name));
    }
    int GetSpriteRotation1(VrelSprite* sprite) const override
    {
        // A sprite without an entry has heading 0. The pet's own heading is looked up here too,
        // under its own address.
        const auto it = rotations.find(sprite);
        return it == rotations.end() ? 0 : it->second;
    }
    bool IsSpriteBeingHeldByCursor1(VrelSprite* sprite) const override { return sprite == heldByHand; }
    bool LookAtSprite1(VrelSprite* sprite) override
    {
        looked.push_back(sprite);
        return true;
    }
    void HandleRewarded(VrelSprite*, VrelSprite*, bool, bool) override { ++rewards; }
    XPoint GetDrawPoint() override { return at; }
    bool PotatoBug2(int action, int roll) override
    {
        // Notes the action and then passes it on to the base, so the curl still counts as a
        // command and its step can end.
        curled.push_back(action);
        return GoalPet::PotatoBug2(action, roll);
    }
    void Dog(bool dog) { SetAdjValue(eAdjChrz, dog ? 1 : 0); }

    std::map<const VrelSprite*, int> rotations;
    VrelSprite* heldByHand = nullptr;
    std::vector<VrelSprite*> looked;
    int rewards = 0;
    XPoint at{400, 300};
    std::vector<int> curled;
};

class ContactPlansTest : public GoalTest {
protected:
    // Goal 44 stood in by one that runs the plan and notes how it ended; answers what the pet was told to do.
    std::vector<std::string> RunPlan(ContactPlansContactPet& pet, int plan, VrelSprite* t1, VrelSprite* t2, int p1,
                                     int frames = 400, const std::function<void(int)>& during = {})
    {
        // Stays -1 when the plan does not end within the given frames, so such a run matches
        // neither success nor failure.
        outcome = -1;
        InstallGoal(eGoalIdleWithPet, [this, plan, p1](CharacterSprite&, GoalToken& token) {
            if (token.status == eGoalNew) {
                token.plan.kind = plan;
                token.plan.parameters[0] = p1;
            } else {
                outcome = token.status;
                token.status = eGoalFinished;
            }
        });
        // The commands object serves every run of a test, so old records are dropped to keep them
        // out of this run's answer.
        commands.records.clear();
        pet.Goals().SetGoalProcessingFlag(true);
        pet.Goals().AddGoal(GoalToken(eGoalIdleWithPet, 80, t1, t2, -1, -1, -1));
        int frame = 0;
        RunFrames({&pet}, commands, frames, mFrame + 1, [&] {
            // Frames are counted from 1 for the callback, and it runs before the check for the
            // end, so it may see an empty goal list.
            if (during) during(++frame);
            return pet.Goals().GetGoal(0).kind == -1;
        });
        mFrame += uint32_t(frames) + 2;
        // Reports still due go to this pet while it lives.
        mFrame += 100000;
        // The jump is far longer than the longest scripted step of 120 frames, so whatever is
        // still due is reported now and not to a pet that the caller has since destroyed.
        commands.BeginFrame(mFrame);
        return commands.records[&pet];
    }

    ScriptedCommands commands;
    int outcome = -1;
    uint32_t mFrame = 10;
};

TEST_F(ContactPlansTest, TheNudgeReactionFollowsTheNudgersHeadingAndTheSpecies)
{
    struct Case {
        int nudger, pet;
        int action;
    };
    // The action follows from nudger minus pet, wrapped into one turn of 256. Up to 31 either way
    // gives 492, 33 to 95 gives 495, -33 to -95 gives 494, and exactly 32 or anything from 96 on
    // gives 493. Across the seam, -120 - 120 = -240 wraps to 16 and gives 492, while 100 + 100 =
    // 200 wraps to -56 and gives 494.
    const Case cases[] = {
        {0, 0, 492},    {31, 0, 492},   {-31, 0, 492},  {32, 0, 493},  {-32, 0, 493}, {33, 0, 495},
        {95, 0, 495},   {-33, 0, 494},  {-95, 0, 494},  {96, 0, 493},  {-96, 0, 493}, {128, 0, 493},
        // Headings either side of the turn's seam are close.
        {100, 90, 492}, {-120, 120, 492}, {100, -100, 494}, {-100, 100, 495},
    };
    for (bool dog : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.nudger) + " - " + std::to_string(c.pet) + (dog ? " dog" : " cat"));
            ContactPlansContactPet pet(1), nudger(2, "nudger");
            pet.Dog(dog);
            pet.rotations[&nudger] = c.nudger;
            pet.rotations[&pet] = c.pet;
            const auto said = RunPlan(pet, ePlanNudged, nullptr, &nudger, 0);
            EXPECT_EQ(outcome, eGoalPlanSucceeded);
            EXPECT_EQ(pet.rewards, 1);
            if (dog) {
                // A dog follows the reaction with Act(496), a cat stops after the first act.
                EXPECT_EQ(said, (std::vector<std::string>{"Act(" + std::to_string(c.action) + ")", "Act(496)"}));
            } else {
                EXPECT_EQ(said, std::vector<std::string>{"Act(" + std::to_string(c.action) + ")"});
            }
            EXPECT_EQ(pet.looked, std::vector<VrelSprite*>{&nudger});
        }
    }
}

TEST_F(ContactPlansTest, APaintedPetTurnsSideOnUnlessItAlreadyStandsSo)
{
    struct Case {
        int rotation;
        bool turns;
    };
    // The turn aims at 50 to 70 on the pet's side; within 25 of any such aim it stays.
    for (const Case& c : {Case{0, true}, Case{-10, true}, Case{100, true}, Case{-128, true}, Case{60, false},
                          Case{-60, false}, Case{74, false}, Case{-46, false}}) {
        // The aim is random, so the headings are chosen to give one answer for all of it. 74 is 24
        // from 50 and 4 from 70, so it stays; 100 is 30 from the nearest aim, 70, so it turns. -46
        // and -10 do the same on the other side.
        SCOPED_TRACE(c.rotation);
        ContactPlansContactPet pet(1), painter(2, "painter");
        pet.rotations[&pet] = c.rotation;
        const auto said = RunPlan(pet, ePlanPainted, &painter, nullptr, 0);
        EXPECT_EQ(outcome, eGoalPlanSucceeded);
        if (c.turns) EXPECT_EQ(said, (std::vector<std::string>{"BounceToRotation(-)", "Painted(painter)"}));
        else EXPECT_EQ(said, std::vector<std::string>{"Painted(painter)"});
    }
}

TEST_F(ContactPlansTest, APaintedPetThatCannotTurnGivesUpAfterFiveRetriesOrElevenSeconds)
{
    {
        SCOPED_TRACE("quick failures");
        commands.Script("BounceToRotation", {1, ePlanStepFailed});
        ContactPlansContactPet pet(1), painter(2, "painter");
        const auto said = RunPlan(pet, ePlanPainted, &painter, nullptr, 0);
        EXPECT_EQ(outcome, eGoalPlanFailed);
        // The first turn is not a retry, so five retries make six commands. Painted is missing
        // because the plan fails before that step.
        EXPECT_EQ(said, std::vector<std::string>(1 + PlanPainted::kMostTurnRetries, "BounceToRotation(-)"));
    }
    {
        SCOPED_TRACE("slow failures");
        // Each turn fails after a while: retries go on only while the step is younger than eleven seconds.
        commands.Script("BounceToRotation", {120, ePlanStepFailed});
        ContactPlansContactPet pet(1), painter(2, "painter");
        int lastSeconds = 0;
        // At 20 frames a second a turn takes six seconds. The first failure comes at about six
        // seconds and is tried again; the second comes at about twelve, past the limit, and ends
        // the plan after two turns.
        const auto said = RunPlan(pet, ePlanPainted, &painter, nullptr, 0, 4000, [&](int) {
            const GoalToken& top = pet.Goals().GetGoal(0);
            // Read while the goal is still listed, so the last value kept comes from just before
            // the end. That is why the check below allows one second less than the limit.
            if (top.kind != -1) lastSeconds = top.plan.stepSeconds;
        });
        EXPECT_EQ(outcome, eGoalPlanFailed);
        EXPECT_LT(int(said.size()), 1 + PlanPainted::kMostTurnRetries);
        EXPECT_GE(said.size(), 2u);
        EXPECT_GE(lastSeconds, PlanPainted::kMostTurnSeconds - 1);
    }
}

TEST_F(ContactPlansTest, TheNipperAndTheNippedEnterTheirBoutAndSucceedWhenItEnds)
{
    // The parameter is the role: 1 nips, 0 is nipped.
    for (const auto& [role, command] : {std::pair{1, "Nipper(other)"}, {0, "Nippee(other)"}}) {
        SCOPED_TRACE(role);
        ContactPlansContactPet dog(1), other(2, "other");
        const auto said = RunPlan(dog, ePlanNipAtPet, Get_EmptySprite(), &other, role);
        EXPECT_EQ(outcome, eGoalPlanSucceeded);
        EXPECT_EQ(said, std::vector<std::string>{command});
        EXPECT_TRUE(dog.mBouts.nipping);
        EXPECT_EQ(dog.rewards, 1);
    }
}

TEST_F(ContactPlansTest, TheNipFailsWhenThePartnerIsTakenUpByTheHand)
{
    commands.Script("Nipper", {100, ePlanStepSucceeded});
    ContactPlansContactPet dog(1), other(2, "other");
    RunPlan(dog, ePlanNipAtPet, Get_EmptySprite(), &other, 1, 400, [&](int frame) {
        // Frame 10 lies well inside the 100 frames of the bout, so the failure comes from the hand
        // and not from the bout's end.
        if (frame == 10) dog.heldByHand = &other;
    });
    EXPECT_EQ(outcome, eGoalPlanFailed);
}

TEST_F(ContactPlansTest, ANipResumedAfterTheBoutEndedSucceedsAtOnce)
{
    commands.Script("Nipper", {100, ePlanStepSucceeded});
    ContactPlansContactPet dog(1), other(2, "other");
    bool interrupted = false;
    const auto said = RunPlan(dog, ePlanNipAtPet, Get_EmptySprite(), &other, 1, 400, [&](int frame) {
        if (frame != 5) return;
        // The bout ends while a higher goal holds the pet; the nip is then resumed where it left off.
        interrupted = true;
        // Clearing the flag and marking the goal interrupted together imitate a bout that ended in
        // the meantime. The single Nipper command expected below shows that the resumed plan does
        // not start a new one.
        dog.mBouts.nipping = false;
        dog.Goals().GetGoal(0).status = eGoalInterrupted;
    });
    ASSERT_TRUE(interrupted);
    EXPECT_EQ(outcome, eGoalPlanSucceeded);
    EXPECT_EQ(said, std::vector<std::string>{"Nipper(other)"});
}

TEST_F(ContactPlansTest, ACurledPetRollsUnlessTheRollWouldLeaveThePlayArea)
{
    // The play area the edge cases are measured against. The default position, 400,300, is more
    // than 110 from each side, so the pet in the middle may roll in any direction.
    Get_ShlGlobals()->mShlRect = XRect(0, 0, 800, 600);
    {
        SCOPED_TRACE("in the middle");
        int rolled = 0;
        const int runs = 200;
        for (int i = 0; i < runs; ++i) {
            ContactPlansContactPet pet(1);
            pet.GetInternals().edgeMarginX = 50;
            const auto said = RunPlan(pet, ePlanPotatoBug, nullptr, nullptr, 0);
            ASSERT_EQ(outcome, eGoalPlanSucceeded);
            ASSERT_EQ(said.size(), 2u);
            EXPECT_EQ(said[0], "Act(482)");
            ASSERT_EQ(pet.curled.size(), 1u);
            EXPECT_TRUE(pet.curled[0] == 487 || pet.curled[0] == 488);
            rolled += pet.curled[0] == 487;
        }
        // One roll in five is skipped.
        EXPECT_NEAR(rolled, runs * 4 / 5, 20);
    }
    // 110 ahead (2.2 close distances) leaves the area: heading 0 is down the screen, 64 to the left.
    struct Case {
        XPoint at;
        int rotation;
    };
    // Each pet stands so that 110 ahead is 5 outside: 495 + 110 = 605 is below the bottom at 600,
    // 105 - 110 = -5 is past the top or left, and 695 + 110 = 805 is past the right at 800.
    for (const Case& c : {Case{{400, 495}, 0}, Case{{400, 105}, -128}, Case{{105, 300}, 64}, Case{{695, 300}, -64}}) {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        // A single 488 could be the one roll in five that is skipped anyway. Twenty in a row by
        // chance are next to impossible, so they show that the edge decides.
        for (int i = 0; i < 20; ++i) {
            ContactPlansContactPet pet(1);
            pet.GetInternals().edgeMarginX = 50;
            pet.at = c.at;
            pet.rotations[&pet] = c.rotation;
            RunPlan(pet, ePlanPotatoBug, nullptr, nullptr, 0);
            EXPECT_EQ(outcome, eGoalPlanSucceeded);
            EXPECT_EQ(pet.curled, std::vector<int>{488});
        }
    }
}

} // namespace
} // namespace behaviourtest
