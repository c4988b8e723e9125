// The gift, hoard and hiding plans stepped in the harness: two pets giving each other toys in lockstep (no toy
// given twice, no toys at all, a partner that leaves, a toy that cannot be taken), carrying a toy to the hoard,
// and hiding behind the case for a while.
#include "../MeetingTestSupport.h"

#include "Kovi/behaviour/plans/GiftPlans.h"
#include "Kovi/behaviour/plans/HoardPlans.h"
#include "Kovi/pet/GiftRecord.h"
#include "Kovi/toys/Sprite_Case.h"

#include <algorithm>
#include <map>

namespace behaviourtest {
namespace {

class GiftPet : public MeetPet {
public:
    explicit GiftPet(int16_t id, int kind = 1) : MeetPet(id) { SetAdjValue(eAdjChrz, kind); }
    // Appends to whatever the caller's list already holds and returns the list's full length, not
    // just the number added. The filter arguments are ignored, so a toy is on offer for as long as
    // it stands in the field.
    int GetAllToys(bool, VrelSprite*, tlvector<XTSmartPtr<VrelSprite>>& out, bool, bool) override
    {
        for (VrelSprite* toy : toys) out.Append() = toy;
        return int(out.GetCount());
    }
    // Knows about one toy only: for another sprite the answer is null, that is, held by nobody.
    // Changing the holder while a plan runs is how a test takes the toy away.
    VrelSprite* GetSpriteHoldingSprite1(VrelSprite* sprite) const override
    {
        return sprite == heldToy ? holder : nullptr;
    }
    bool IsSpriteInContainer1(VrelSprite* sprite) const override { return boxed.count(sprite) != 0; }
    // The sprite asked about is ignored, so the flag alone decides whether the pet counts as
    // having arrived behind the case.
    bool AmIOverlappingWithSprite1(VrelSprite*) const override { return overlapping; }
    // Counts the reward, then passes it on so that the pet's normal handling still takes place.
    void HandleRewarded(VrelSprite* sprite, VrelSprite* by, bool a, bool b) override
    {
        ++rewards;
        MeetPet::HandleRewarded(sprite, by, a, b);
    }

    std::vector<VrelSprite*> toys;
    VrelSprite* heldToy = nullptr;
    VrelSprite* holder = nullptr;
    std::set<const VrelSprite*> boxed;
    bool overlapping = true;
    int rewards = 0;
};

class GiftHoardPlansTest : public MeetingTest {
protected:
    void TearDown() override
    {
        commands.reset();
        // The tests point the global at a case that is local to the test body and is gone by now,
        // so it is cleared before the base class tears down.
        Set_g_Case(nullptr);
        MeetingTest::TearDown();
    }
    // Each pet runs the plan from a stand-in goal with its own first parameter; `during` is called after every
    // frame with the frame's number. Runs until every pet's goal has ended; answers the frames run.
    int RunPlans(std::vector<std::pair<GiftPet*, int>> pets, int plan, VrelSprite* t1, int frames = 4000,
                 const std::function<void(int)>& during = {})
    {
        // Pets made inside a loop can land at the same address as the one before, so a status left
        // from the last run could pass for the new pet's.
        ended.clear();
        commands.reset();
        commands = std::make_unique<MeetCommands>();
        commands->contactUntilPairPlays = false;
        for (const auto& [command, outcome] : scripts) commands->Script(command, outcome);
        InstallGoal(eGoalIdleWithPet, [this, plan](CharacterSprite& character, GoalToken& token) {
            if (token.status == eGoalNew) {
                token.plan.kind = plan;
                token.plan.parameters[0] = token.parameters[0];
            } else {
                ended[&character] = token.status;
                token.status = eGoalFinished;
            }
        });
        SetFrame(1);
        std::vector<GoalPet*> all;
        for (auto& [pet, p1] : pets) {
            pet->Goals().SetGoalProcessingFlag(true);
            // Of two pets each gets the other as its second sprite; a pet on its own gets null.
            GiftPet* other = pets.size() > 1 ? (pet == pets[0].first ? pets[1].first : pets[0].first) : nullptr;
            pet->Goals().AddGoal(GoalToken(eGoalIdleWithPet, 80, t1, other, p1, -1, -1));
            all.push_back(pet);
        }
        int frame = 0;
        return RunMeeting(all, *commands, frames, 2, [&] {
            // The callback comes before the end check, so it also runs on the frame where the last
            // goal has just gone. A callback that reads the current goal must allow for kind -1.
            // Numbering starts at 1.
            if (during) during(++frame);
            return std::all_of(pets.begin(), pets.end(),
                               [](const auto& p) { return p.first->Goals().GetGoal(0).kind == -1; });
        });
    }
    // The pet's commands with runs of the same command told once.
    std::vector<std::string> Said(GiftPet& pet)
    {
        // Works on a copy, so the raw record stays whole for Count. Only neighbours are merged: A,
        // A, B, A becomes A, B, A.
        std::vector<std::string> said = commands->records[&pet];
        said.erase(std::unique(said.begin(), said.end()), said.end());
        return said;
    }
    // Counts in the raw record, where a command repeated back to back counts each time; retries
    // would vanish in Said.
    int Count(GiftPet& pet, const std::string& command)
    {
        const auto& said = commands->records[&pet];
        return int(std::count(said.begin(), said.end(), command));
    }

    std::unique_ptr<MeetCommands> commands;
    // Copied into new commands at each run and kept between runs, so an entry set in a loop stays
    // in force until it is overwritten.
    std::map<std::string, MeetCommands::Outcome> scripts;
    std::map<const CharacterSprite*, int> ended;
};

TEST_F(GiftHoardPlansTest, TwoPetsTakeTurnsAndNoToyChangesHandsTwice)
{
    GoalToy a(300, "a"), b(301, "b"), c(302, "c");
    // Watching and acting take a few frames, so that each pet sees the other's steps as they go.
    scripts["Act"] = {3, ePlanStepSucceeded};
    int swapped = 0;
    const int runs = 60;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(run);
        GiftPet giver(1), receiver(2);
        giver.toys = receiver.toys = {&a, &b, &c};
        const int frames = RunPlans({{&giver, 1}, {&receiver, 0}}, ePlanGivingGifts, nullptr);
        // RunPlans stops at 4000 frames by default, so a smaller number shows that the goals ended
        // by themselves.
        ASSERT_LT(frames, 4000) << "both pets end";
        // The exchange is ended by a pet that answered a gift without giving one back: it succeeds.
        EXPECT_TRUE(ended[&giver] == eGoalPlanSucceeded || ended[&receiver] == eGoalPlanSucceeded);
        // Counts pick-ups over both pets together: if the giver takes a and the receiver later
        // takes a too, the count is 2 and the check fails.
        std::map<std::string, int> taken;
        for (GiftPet* pet : {&giver, &receiver})
            for (const std::string& said : commands->records[pet])
                if (said.rfind("PickUpSprite(", 0) == 0) ++taken[said];
        ASSERT_FALSE(taken.empty());
        for (const auto& [toy, times] : taken) EXPECT_EQ(times, 1) << toy;
        // A second toy in the map means that a gift was given back in this run.
        if (taken.size() > 1) ++swapped;

        // One gift and its answer, as each pet went through it.
        const std::vector<std::string> gave = Said(giver);
        ASSERT_GE(gave.size(), 8u);
        // The fifth entry is compared with itself because its target is not fixed; the next check
        // looks only at its start. Toy a is expected first in every run, as it heads the list.
        EXPECT_EQ(std::vector<std::string>(gave.begin(), gave.begin() + 5),
                  (std::vector<std::string>{"Act(1)", "Loco(a)", "Pouncing(a)", "PickUpSprite(a)", gave[4]}));
        EXPECT_EQ(gave[4].rfind("Loco(", 0), 0u);
        EXPECT_EQ(gave[5].rfind("Dock(", 0), 0u);
        EXPECT_EQ(gave[6].rfind("DropSprite(", 0), 0u);
        EXPECT_EQ(gave[7], "Act(507)");
        const std::vector<std::string> got = Said(receiver);
        ASSERT_GE(got.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 4),
                  (std::vector<std::string>{"Act(1)", "Act(505)", "Act(27)", "Act(504)"}));
    }
    // Half the answers give a toy back.
    EXPECT_GT(swapped, runs / 4);
    // With 60 runs the accepted range is 16 to 44 around an expected 30, wide enough that chance
    // rarely breaks it.
    EXPECT_LT(swapped, runs * 3 / 4);
}

TEST_F(GiftHoardPlansTest, WithNoToysTheGiverEndsWellAtOnce)
{
    GiftPet giver(1), receiver(2);
    RunPlans({{&giver, 1}, {&receiver, 0}}, ePlanGivingGifts, nullptr);
    EXPECT_EQ(ended[&giver], eGoalPlanSucceeded);
    EXPECT_EQ(Said(giver), std::vector<std::string>{"Act(1)"});
    // The reward comes even though nothing was given.
    EXPECT_EQ(giver.rewards, 1);
}

TEST_F(GiftHoardPlansTest, APetWhosePartnerLeavesTheExchangeFails)
{
    GoalToy a(300, "a");
    struct Row {
        const char* what;
        std::function<void(GiftPet& giver, GiftPet& receiver)> leave;
    };
    // The ways of leaving act on different objects: the first and last change the giver itself,
    // while the second only enters it in the receiver's own set of held sprites.
    const Row rows[] = {
        {"the giver's goal ends", [](GiftPet& g, GiftPet&) { g.Goals().DeleteAllGoalsBeyondIndex(-1, true); }},
        {"the giver is taken up by the hand", [](GiftPet& g, GiftPet& r) { r.held.insert(&g); }},
        {"the giver goes out", [](GiftPet& g, GiftPet&) { g.mExitFlag = true; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        GiftPet giver(1), receiver(2);
        giver.toys = receiver.toys = {&a};
        // The giver takes its time walking to the toy.
        scripts["Loco"] = {200, ePlanStepSucceeded};
        scripts["Act"] = {3, ePlanStepSucceeded};
        // By frame 20 the opening action of 3 frames is over and the walk of 200 is under way, so
        // the giver leaves before it has reached the toy. The receiver must notice this by itself,
        // and the zero count shows that it never went on to its answer.
        RunPlans({{&giver, 1}, {&receiver, 0}}, ePlanGivingGifts, nullptr, 4000, [&](int frame) {
            if (frame == 20) r.leave(giver, receiver);
        });
        EXPECT_EQ(ended[&receiver], eGoalPlanFailed);
        EXPECT_EQ(Count(receiver, "Act(505)"), 0);
    }
}

TEST_F(GiftHoardPlansTest, AToyThatCannotBeTakenIsTriedAFewTimesThenTheNextOne)
{
    GoalToy a(300, "a"), b(301, "b");
    scripts["Pouncing"] = {1, ePlanStepFailed};
    scripts["Act"] = {3, ePlanStepSucceeded};
    GiftPet giver(1), receiver(2);
    giver.toys = receiver.toys = {&a, &b};
    const int frames = RunPlans({{&giver, 1}, {&receiver, 0}}, ePlanGivingGifts, nullptr);
    ASSERT_LT(frames, 4000);
    // One first try plus the allowed retries. The same total for b shows that the tries are
    // counted afresh for each toy.
    EXPECT_EQ(Count(giver, "Pouncing(a)"), 1 + PlanGivingGifts::kMostTriesPerToy);
    EXPECT_EQ(Count(giver, "Pouncing(b)"), 1 + PlanGivingGifts::kMostTriesPerToy);
    EXPECT_EQ(ended[&giver], eGoalPlanSucceeded) << "no toy left to give";
}

TEST_F(GiftHoardPlansTest, AToyIsCarriedToTheHoardAndDroppedUnlessItIsTakenOnTheWay)
{
    GoalToy bone(300, "bone"), other(301, "other");
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "taken on the way" : "carried");
        GiftPet pet(1);
        pet.mHoardPoint = XPoint(120, 640);
        pet.heldToy = &bone;
        pet.holder = &pet;
        scripts["Loco"] = {20, ePlanStepSucceeded};
        // The walk lasts 20 frames, so a change of holder at frame 5 falls in the middle of it.
        // The plan then has to fail without a drop, leaving the walk as the sole command.
        RunPlans({{&pet, 0}}, ePlanHoardSprites, &bone, 200, [&](int frame) {
            if (taken && frame == 5) pet.holder = &other;
        });
        if (taken) {
            EXPECT_EQ(ended[&pet], eGoalPlanFailed);
            EXPECT_EQ(Said(pet), std::vector<std::string>{"Loco(120,640)"});
            continue;
        }
        EXPECT_EQ(ended[&pet], eGoalPlanSucceeded);
        const std::vector<std::string> said = Said(pet);
        ASSERT_EQ(said.size(), 2u);
        EXPECT_EQ(said[0], "Loco(120,640)");
        EXPECT_EQ(said[1].rfind("DropSprite(", 0), 0u);
        EXPECT_EQ(pet.rewards, 1);
    }
}

TEST_F(GiftHoardPlansTest, APetHidesBehindTheCaseForFifteenToThirtySeconds)
{
    Sprite_Case carryingCase;
    Set_g_Case(&carryingCase);
    scripts["Act"] = {5, ePlanStepSucceeded};
    GoalToy toy(300, "toy");
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        GiftPet pet(1);
        int seconds = 0;
        bool markedWhileHiding = false;
        // Both values are overwritten on each frame and left alone once the goal is gone, so they
        // end up as they were on the last frame with a live goal. The marker must therefore still
        // be set at the end of the hiding, not just at some moment during it.
        RunPlans({{&pet, 0}}, ePlanHideBehindSprite, &toy, 4000, [&](int) {
            const GoalToken& top = pet.Goals().GetGoal(0);
            if (top.kind == -1) return;
            seconds = top.plan.planSeconds;
            markedWhileHiding = HidingMarkerOf(pet) == GiftRecord::kHiding;
        });
        EXPECT_EQ(ended[&pet], eGoalPlanSucceeded);
        // The last reading can be one whole second short of the time at which the plan stops,
        // hence the allowance of one.
        EXPECT_GE(seconds, PlanHideBehindSprite::kLeastHidingSeconds - 1);
        EXPECT_LE(seconds, PlanHideBehindSprite::kMostHidingSeconds);
        EXPECT_TRUE(markedWhileHiding);
        EXPECT_EQ(pet.Perception().hideBehind.get(), &carryingCase);
        // The marker goes with the link when the next goal cleans up.
        pet.PetSprite::CleanUpAfterPreviousGoal();
        EXPECT_EQ(HidingMarkerOf(pet), 0);
    }
}

TEST_F(GiftHoardPlansTest, HidingEndsEarlyWhenTheWatchedSpriteIsPutAwayOrHidesItselfAndFailsWithoutACase)
{
    Sprite_Case carryingCase;
    GiftPet other(3);
    GoalToy toy(300, "toy");
    scripts["Act"] = {5, ePlanStepSucceeded};
    struct Row {
        const char* what;
        bool withCase;
        VrelSprite* watched;
        std::function<void(GiftPet&)> change;
        int outcome;
    };
    // A watched sprite that is put away ends the hiding well, whereas one that hides too makes it
    // fail. The last row changes nothing, since the missing case alone must end the plan.
    const Row rows[] = {
        {"put in a box", true, &toy, [&](GiftPet& p) { p.boxed.insert(&toy); }, eGoalPlanSucceeded},
        {"the other pet hides too", true, &other,
         [&](GiftPet&) { GiftRecordOf(other).hidingMarker = GiftRecord::kHiding; }, eGoalPlanFailed},
        {"no case in the scene", false, &toy, [](GiftPet&) {}, eGoalPlanFailed},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Set_g_Case(r.withCase ? &carryingCase : nullptr);
        // The other pet is shared by all rows, so the marker set in the second would otherwise
        // carry over into the third.
        GiftRecordOf(other).hidingMarker = 0;
        GiftPet pet(1);
        int frames = RunPlans({{&pet, 0}}, ePlanHideBehindSprite, r.watched, 4000, [&](int frame) {
            if (frame == 30) r.change(pet);
        });
        EXPECT_EQ(ended[&pet], r.outcome);
        // At 20 frames a second, 200 frames are 10 seconds.
        EXPECT_LT(frames, 200) << "well before the hiding time is up";
    }
}

TEST_F(GiftHoardPlansTest, APetPushedOutFromBehindTheCaseGoesBackBeforeWatchingAgain)
{
    Sprite_Case carryingCase;
    Set_g_Case(&carryingCase);
    scripts["Act"] = {5, ePlanStepSucceeded};
    GoalToy toy(300, "toy");
    GiftPet pet(1);
    RunPlans({{&pet, 0}}, ePlanHideBehindSprite, &toy, 4000, [&](int frame) {
        // The pet is out of place for frames 100 to 103 only. Being pushed out must cost it one
        // more walk and not the plan, so the run still ends in success.
        pet.overlapping = frame < 100 || frame > 103;
    });
    const auto& said = commands->records[&pet];
    // Walk behind, watch; pushed out: walk behind again, watch again.
    const auto walks = std::count_if(said.begin(), said.end(), [](const std::string& s) { return s.rfind("Loco", 0) == 0; });
    EXPECT_GE(walks, 2);
    EXPECT_EQ(said.back().rfind("Act(", 0), 0u) << "it watches again from behind the case";
    EXPECT_EQ(ended[&pet], eGoalPlanSucceeded);
}

TEST_F(GiftHoardPlansTest, APetThatCannotGetBehindTheCaseGivesUpInsteadOfWalkingThereForEver)
{
    Sprite_Case carryingCase;
    Set_g_Case(&carryingCase);
    scripts["Act"] = {5, ePlanStepSucceeded};
    GoalToy toy(300, "toy");
    struct Row {
        const char* what;
        // The scripted outcome of each walk: how many frames it takes and how it ends.
        MeetCommands::Outcome walk;
        int walks;
        int mostFrames;
    };
    // Two separate limits are tried. Short walks that succeed but leave the pet in the wrong place
    // use up the allowed returns. A walk of 100000 frames outlasts the 4000 of the run, so only
    // the plan's own time limit can end it, after a single walk; that bound is the limit in
    // seconds times 20 frames, plus 5 to spare.
    const Row rows[] = {
        // Each walk ends beside the case, never behind it.
        {"sent back every time", {3, ePlanStepSucceeded}, 1 + PlanHideBehindSprite::kMostWalksBack, 100},
        {"the walk never arrives", {100000, ePlanStepSucceeded}, 1, 20 * PlanHideBehindSprite::kMostWalkSeconds + 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        scripts["Loco"] = r.walk;
        GiftPet pet(1);
        // Stays false for the whole run, so no walk ever counts as an arrival.
        pet.overlapping = false;
        const int frames = RunPlans({{&pet, 0}}, ePlanHideBehindSprite, &toy);
        EXPECT_EQ(ended[&pet], eGoalPlanFailed);
        const auto& said = commands->records[&pet];
        EXPECT_EQ(std::count_if(said.begin(), said.end(), [](const std::string& s) { return s.rfind("Loco", 0) == 0; }),
                  r.walks);
        EXPECT_LE(frames, r.mostFrames);
    }
}

} // namespace
} // namespace behaviourtest
