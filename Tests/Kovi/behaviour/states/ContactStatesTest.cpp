// Contact between pets (mounting, sniffing, being contacted) and the toss game: what each side waits for, when
// it gives up and how a game ends for both pets.
#include "BoutTestSupport.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/toys/ToySprite.h"

namespace behaviourtest {
namespace {

using ContactStatesTest = BoutTest;

// The contactee a waits for b.
void BeContacted(BoutPet& contactee, BoutPet& contactor, int kind, bool byPlan)
{
    // Action 1 is the reaction the contactee plays, so the entries of 1 counted in `pushed` by a
    // later test are these reactions.
    contactee.BeContactedBySprite4(&contactor, kind, UAction(1), byPlan);
}

TEST_F(ContactStatesTest, AContacteeByPlanSucceedsOnSeeingThePlanUnlessItIsTheMount)
{
    struct Row {
        int plan;
        std::vector<std::string> firstFrame, afterTheChange;
    } const rows[] = {
        {20, {"step 3"}, {"step 4"}},
        {55, {}, {"step 4"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.plan);
        // The same two pets serve every row, so the contactee goes back to state 0 and its records
        // are emptied, or the last row's reports would be counted again.
        a->NewState(0);
        a->ClearRecords();
        // 99 matches neither row, so the contactee has not yet seen the plan it waits for and must
        // not report, even though its script has ended.
        b->goals->GetActiveGoalToken()->plan.kind = 99;
        BeContacted(*a, *b, r.plan, true);
        a->finished = true;
        a->UpdateState();
        EXPECT_TRUE(a->goals->calls.empty()) << "not seen yet: keeps waiting";
        b->goals->GetActiveGoalToken()->plan.kind = r.plan;
        a->UpdateState();
        EXPECT_EQ(a->goals->calls, r.firstFrame);
        a->goals->calls.clear();
        // Once the expected plan has been seen, a change to another kind ends the wait as a
        // failure. Plan 20 had already reported success, while plan 55 reports nothing until this
        // point.
        b->goals->GetActiveGoalToken()->plan.kind = 3;
        a->UpdateState();
        EXPECT_EQ(a->goals->calls, r.afterTheChange) << "the contactor's plan changed";
    }
}

TEST_F(ContactStatesTest, AContacteeGivesUpWhenItsSituationChanges)
{
    struct Row {
        const char* name;
        // The contactor is passed as its owning pointer so that one row can destroy it while the
        // contactee is still waiting for it.
        std::function<void(BoutPet& contactee, std::unique_ptr<BoutPet>& contactor)> change;
    } const rows[] = {
        {"the contactor leaves the state", [](BoutPet&, std::unique_ptr<BoutPet>& c) { c->NewState(0); }},
        {"the contactor is contacted itself", [](BoutPet&, std::unique_ptr<BoutPet>& c) { c->NewState(71); }},
        {"the contactor is gone", [](BoutPet&, std::unique_ptr<BoutPet>& c) { c.reset(); }},
        {"the contactee is turned", [](BoutPet& p, std::unique_ptr<BoutPet>&) { p.rotation += 1; }},
        {"the contactee is off the screen", [](BoutPet& p, std::unique_ptr<BoutPet>&) {
             p.drawn = XRect(-300, 0, -200, 100);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // One row destroys its contactor and others change its state, so each row gets its own.
        // The contactee's place and rotation are set again below for the same reason.
        auto contactor = std::make_unique<BoutPet>(20);
        contactor->Perception().target = a.get();
        a->NewState(0);
        a->ClearRecords();
        a->drawn = XRect(250, 250, 350, 350);
        a->rotation = 0;
        contactor->NewState(eStateMounter);
        BeContacted(*a, *contactor, eStateMounter, false);
        a->finished = true;
        // Three quiet frames show that nothing in the set-up ends the wait, so the failure after
        // the change must come from the change.
        for (int i = 0; i < 3; ++i) a->UpdateState();
        EXPECT_TRUE(a->goals->calls.empty());
        r.change(*a, contactor);
        a->UpdateState();
        EXPECT_EQ(a->goals->calls, std::vector<std::string>{"step 4"});
    }
}

TEST_F(ContactStatesTest, AContacteeReactsAtMostTenTimes)
{
    b->NewState(eStateMounter);
    BeContacted(*a, *b, eStateMounter, false);
    a->finished = true;
    int frames = 0;
    // The bound of 50 stops the loop if the contactee never gives up, and the count below then
    // fails instead of the test hanging.
    while (a->goals->calls.empty() && frames < 50) {
        ++frames;
        a->UpdateState();
    }
    // Frames 1 to 10 each start the reaction again and frame 11 gives up. With the one pushed on
    // entry that makes 11 reactions in all.
    EXPECT_EQ(frames, 11);
    EXPECT_EQ(a->goals->calls, std::vector<std::string>{"step 4"});
    EXPECT_EQ(a->pushed, std::vector<int>(11, 1)) << "the reaction again after each of the first ten";
}

TEST_F(ContactStatesTest, AMounterHoldsByTheTargetsKindOfBallAndFailsWhenTheTargetMovesAway)
{
    struct Row {
        int chrz;
        int moved;
        // The ball follows the target's kind, 3 when eAdjChrz is 0 and 49 when it is 1. The rows
        // also fix the distance allowed: a target that moved 15 pixels still gives success, one
        // that moved 16 gives failure.
        int ball;
        const char* report;
    } const rows[] = {{0, 0, 3, "step 3"}, {1, 0, 49, "step 3"}, {1, 15, 49, "step 3"}, {0, 16, 3, "step 4"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "chrz " << r.chrz << " moved " << r.moved);
        a->NewState(0);
        a->ClearRecords();
        b->location = XPoint(300, 300);
        b->SetAdjValue(eAdjChrz, r.chrz);
        a->mBouts.mounting = true;
        a->MountSprite1(b.get());
        EXPECT_EQ(a->pushed, std::vector<int>{372});
        // Three frames with the script still running must attach the pet only once, and with no
        // report yet.
        a->finished = false;
        for (int i = 0; i < 3; ++i) a->UpdateState();
        ASSERT_EQ(a->attaches.size(), 1u);
        EXPECT_EQ(a->attaches[0].sprite, b.get());
        EXPECT_EQ(a->attaches[0].ball, 120);
        EXPECT_EQ(a->attaches[0].secondBall, r.ball);
        // The target moves while the script is open, and the result is reported on the update
        // after the script ends.
        b->location.y += r.moved;
        a->finished = true;
        a->UpdateState();
        EXPECT_EQ(a->goals->calls, std::vector<std::string>{r.report});
        a->NewState(0);
        // The test set this flag before mounting, and leaving the state clears it and lets go of
        // the target.
        EXPECT_FALSE(a->mBouts.mounting);
        EXPECT_EQ(a->held.get(), nullptr);
    }
}

class TossTest : public BoutTest {
protected:
    void SetUp() override
    {
        BoutTest::SetUp();
        toy.SetDrawRect(XRect(295, 295, 305, 305));
    }
    // a holds the toy and tosses; b waits for it.
    void StartGame(int tosserPosition)
    {
        for (BoutPet* p : {a.get(), b.get()}) {
            p->Perception().target = &toy;
            p->Perception().partner = p == a.get() ? b.get() : a.get();
        }
        // The toy is in hand and both pets know their partner before either state is entered. The
        // tosser enters first, so the tossee finds its partner already tossing when it starts to
        // wait.
        a->held = &toy;
        a->SetPosition(tosserPosition);
        a->NewState(eStateTosser);
        b->NewState(eStateTossee);
    }
    ToySprite toy;
};

TEST_F(TossTest, ATosserOutOfTheReadyPoseFirstTakesTheToyAndThenTosses)
{
    struct Row {
        int position;
        // Position 26 is the ready pose and goes straight to the toss, action 518. Position 1
        // first plays 516 to take the toy and so needs one more finished script. Action 27 follows
        // when the tosser becomes the tossee.
        std::vector<int> pushed;
        int actionsBeforeTheToss;
    } const rows[] = {{26, {518}, 1}, {1, {516, 518}, 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.position);
        a->NewState(0);
        b->NewState(0);
        a->ClearRecords();
        StartGame(r.position);
        a->finished = true;
        b->finished = false;
        int actions = 0;
        // Only the tosser is updated, so the count is of its own finished scripts. The bound of 5
        // ends the loop if it never tosses.
        while (a->GetCurrentState() == eStateTosser && actions < 5) {
            ++actions;
            a->UpdateState();
        }
        EXPECT_EQ(actions, r.actionsBeforeTheToss);
        EXPECT_EQ(a->GetCurrentState(), eStateTossee);
        EXPECT_EQ(a->held.get(), nullptr) << "let go";
        if (r.position == 26) {
            EXPECT_EQ(a->pushed, (std::vector<int>{518, 27}));
        } else {
            ASSERT_EQ(a->attaches.size(), 1u);
            EXPECT_EQ(a->attaches[0].sprite, &toy);
            EXPECT_EQ(a->attaches[0].ball, 120) << "in the mouth";
            EXPECT_EQ(a->pushed, (std::vector<int>{516, 518, 27}));
        }
    }
}

TEST_F(TossTest, AGameEndsForBothPetsWithEachStepReportedOnce)
{
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        platform::GlobalRandom().Seed(seed);
        a->NewState(0);
        b->NewState(0);
        a->ClearRecords();
        b->ClearRecords();
        // The game ends by reported steps, and the loop below stops only when both pets are back
        // in state 0, so the recorded goals must move on once a step is reported.
        a->goals->moveOnWhenReported = b->goals->moveOnWhenReported = true;
        StartGame(26);
        int catches = 0;
        for (int i = 0; i < 2000 && (a->GetCurrentState() != 0 || b->GetCurrentState() != 0); ++i) {
            // Waiting to catch is short; a toss or a catch takes a few frames.
            for (BoutPet* p : {a.get(), b.get()})
                p->finished = p->GetCurrentState() == eStateTossee || i % 4 == 3;
            Frame();
            for (BoutPet* p : {a.get(), b.get()})
                if (!p->switches.empty() && p->switches.back() == eStateTosseeCatch) ++catches;
            a->switches.clear();
            b->switches.clear();
        }
        EXPECT_GT(catches, 0);
        EXPECT_EQ(a->GetCurrentState(), 0);
        EXPECT_EQ(b->GetCurrentState(), 0);
        ASSERT_EQ(a->goals->calls.size(), 1u);
        ASSERT_EQ(b->goals->calls.size(), 1u);
        EXPECT_EQ(a->goals->calls[0], "step 3");
        EXPECT_EQ(b->goals->calls[0], "step 3") << "the partner ended the game with its catch";
    }
}

TEST_F(TossTest, ATosseeWhosePartnerLeavesOrNeverTossesGivesUp)
{
    StartGame(1);
    b->finished = true;
    // With its script held open the tosser has not thrown when it leaves, so the tossee sees its
    // partner go without a catch and fails on its next update.
    a->finished = false;
    a->NewState(0);
    b->UpdateState();
    EXPECT_EQ(b->goals->calls, std::vector<std::string>{"step 4"}) << "the partner left without a catch";

    b->ClearRecords();
    a->NewState(0);
    b->NewState(0);
    StartGame(1);
    // The tosser stays in its state but never finishes, so nothing is thrown and only the tossee's
    // own limit can end the wait.
    a->finished = false;
    int frames = 0;
    while (b->goals->calls.empty() && frames < 1000) {
        ++frames;
        Frame();
    }
    // 200 frames are allowed and the next one gives up. Ten seconds over 200 frames means 50
    // milliseconds a frame.
    EXPECT_EQ(frames, 201) << "ten seconds of waiting";
    EXPECT_EQ(b->goals->calls, std::vector<std::string>{"step 4"});
}

} // namespace
} // namespace behaviourtest
