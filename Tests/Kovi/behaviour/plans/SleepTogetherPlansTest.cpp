// Sleeping together stepped in the harness with both pets in lockstep (the leader brings its partner along), and
// suckling from a bottle the hand holds out.
#include "../MeetingTestSupport.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/plans/SleepTogetherPlans.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/ToySprite3D.h"

#include <algorithm>
#include <cstdio>
#include <deque>

namespace behaviourtest {
namespace {

// Stands in for either pet in these tests: it is not an infant and counts any locomotion target as
// reached, so whether a walk has ended is left to the scripted commands. The two fields below
// switch the answers that differ between cases.
class SleepTogetherPlansRestPet : public MeetPet {
public:
    explicit SleepTogetherPlansRestPet(int16_t id) : MeetPet(id) { SetAdjValue(eAdjChrz, 1); }
    bool GetIsNewborn() const override { return newborn; }
    bool GetIsInfant() const override { return false; }
    bool IsLocomotionTargetReached(VrelSprite*) override { return true; }
    // Answers true only while `suckling` is set. The same pointer drives GetPetCurrentState1, so
    // the pet that is found here is also the one seen suckling.
    bool GetOtherSuitablePet(XTSmartPtr<CharacterSprite>& out, int) const override
    {
        out = suckling;
        return suckling != nullptr;
    }
    // The null check matters because `suckling` is null by default: without it a null sprite would
    // match and be reported as suckling.
    int GetPetCurrentState1(VrelSprite* sprite) override
    {
        return sprite && sprite == suckling ? eStateSucklingStand : MeetPet::GetPetCurrentState1(sprite);
    }
    bool newborn = false;
    CharacterSprite* suckling = nullptr;
};

// Named "bottle" because the command records print the sprite's name, as in
// "SucklingStand(bottle)". The mouth distance stays at 5 whichever pet asks, so the bottle counts
// as at the mouth throughout.
class SleepTogetherPlansBottle : public ToySprite3D {
public:
    SleepTogetherPlansBottle() { std::snprintf(GetLoadInfo().name, sizeof GetLoadInfo().name, "bottle"); }
    int GetToyDistFromPetMouth(PetSprite*) override { return distance; }
    int distance = 5;
};

class SleepTogetherPlansTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        // The leader test checks its walk target against this width of 1280, so the two must
        // change together.
        Get_ShlGlobals()->mShlRect = XRect(0, 0, 1280, 1024);
        // Each Act takes 3 frames and succeeds. A command without a script gets the default of
        // ScriptedCommands.
        commands.Script("Act", {3, ePlanStepSucceeded});
    }
    // Runs until every pet's goals are over or the frames run out; `each` runs after every frame.
    void Run(std::vector<GoalPet*> pets, int frames, const std::function<void(int)>& each = {})
    {
        for (GoalPet* p : pets) p->Goals().SetGoalProcessingFlag(true);
        SetFrame(mFrame);
        int frame = 0;
        // The callback's answer ends the run early: true once slot 0 of each pet reads kind -1,
        // meaning that no goal is left there.
        RunFrames(pets, commands, frames, mFrame + 1, [&] {
            if (each) each(++frame);
            return std::all_of(pets.begin(), pets.end(), [](GoalPet* p) { return p->Goals().GetGoal(0).kind == -1; });
        });
        // Moves on by the whole frame budget even when the run ended early, so a later run in the
        // same test never goes back in time: starting at 1 with 100 frames, the next run starts at
        // 103.
        mFrame += uint32_t(frames) + 2;
    }
    // Indexing by the pet's address creates an empty list for a pet that has issued nothing, so
    // callers can count or compare without a lookup first.
    std::vector<std::string>& Said(PetSprite& pet) { return commands.records[&pet]; }
    // Keeps only Act entries, leaves out `skip` and folds repeats. The comparison is with the last
    // entry kept, so with "Act(27)" skipped, 442, 27, 442, 445 comes out as 442, 445.
    std::vector<std::string> Acts(PetSprite& pet, const std::string& skip)
    {
        std::vector<std::string> acts;
        for (const std::string& s : Said(pet))
            if (s.rfind("Act(", 0) == 0 && s != skip && (acts.empty() || acts.back() != s)) acts.push_back(s);
        return acts;
    }
    // The goal manager's trace of how each plan ended.
    bool PlanEnded(const char* plan, const char* how)
    {
        return std::any_of(traced.begin(), traced.end(), [&](const std::string& line) {
            return line.find(plan) != std::string::npos && line.find(how) != std::string::npos;
        });
    }

    ScriptedCommands commands;
    uint32_t mFrame = 1;
};

// Only the leader is given the goal. The partner starts with none, so whatever it does here comes
// from the leader's plan.
TEST_F(SleepTogetherPlansTest, TheLeaderLiesDownAndThePartnerComesToSleepAtItsSide)
{
    SleepTogetherPlansRestPet leader(1), partner(2);
    leader.Goals().SetGoalProcessingFlag(true);
    leader.Goals().AddGoal(GoalToken(eGoalSleepTogether, 80, Get_EmptySprite(), &partner, 1, 0, -1));
    int partnerSettledAt = -1, leaderSleptAt = -1;
    Run({&leader, &partner}, 600, [&](int frame) {
        // The check for a negative value keeps the first frame at which the action shows up, since
        // the record only grows and the count stays positive afterwards.
        if (partnerSettledAt < 0 && std::count(Said(partner).begin(), Said(partner).end(), "Act(442)"))
            partnerSettledAt = frame;
        if (leaderSleptAt < 0 && std::count(Said(leader).begin(), Said(leader).end(), "Act(445)"))
            leaderSleptAt = frame;
    });
    const std::vector<std::string>& led = Said(leader);
    const std::vector<std::string>& followed = Said(partner);
    SCOPED_TRACE(::testing::PrintToString(led) + " / " + ::testing::PrintToString(followed));
    ASSERT_FALSE(led.empty());
    int x = -1, y = -1;
    // Parsing two numbers also proves that the leader walks to a point: a walk to a sprite is
    // recorded by name, as in "Loco(Bo)", and would parse none.
    ASSERT_EQ(std::sscanf(led[0].c_str(), "Loco(%d,%d)", &x, &y), 2);
    const int d = leader.GetInternals().edgeMarginX;
    // The target stays two edge margins clear of either side of the play area.
    EXPECT_GE(x, 2 * d);
    EXPECT_LE(x, 1280 - 2 * d);
    EXPECT_EQ(y, leader.GetSpriteLocation1(nullptr).y) << "on the floor where it stands";
    // Act(27) is left out for the leader and Act(1) for the partner, so how often those are
    // repeated is not checked. What remains must be the same three actions in the same order for
    // both.
    EXPECT_EQ(Acts(leader, "Act(27)"), (std::vector<std::string>{"Act(442)", "Act(445)", "Act(455)"}));
    EXPECT_EQ(Acts(partner, "Act(1)"), (std::vector<std::string>{"Act(442)", "Act(445)", "Act(455)"}));
    EXPECT_NE(std::find(followed.begin(), followed.end(), "Loco(Bo)"), followed.end()) << "walks up to the leader";
    EXPECT_TRUE(std::any_of(followed.begin(), followed.end(), [](const std::string& s) { return s.rfind("Dock(", 0) == 0; }));
    // Must come before the comparison below: if neither pet had acted, both values would be -1 and
    // the comparison would pass.
    ASSERT_GT(partnerSettledAt, 0);
    EXPECT_GE(leaderSleptAt, partnerSettledAt) << "the leader sleeps once the partner has lain down";
    EXPECT_EQ(leader.Goals().GetGoal(0).kind, -1);
    EXPECT_EQ(partner.Goals().GetGoal(0).kind, -1);
    EXPECT_FALSE(PlanEnded("sleepTogether", "fail"));
}

// On frame 5 each pet is marked as seeing the other in the hand, so both plans have a reason to
// stop. Neither may get as far as Act(445), while Act(442) is left open.
TEST_F(SleepTogetherPlansTest, EitherSideGivesUpWhenTheOtherIsPickedUp)
{
    SleepTogetherPlansRestPet leader(1), partner(2);
    leader.Goals().SetGoalProcessingFlag(true);
    leader.Goals().AddGoal(GoalToken(eGoalSleepTogether, 80, Get_EmptySprite(), &partner, 1, 0, -1));
    Run({&leader, &partner}, 600, [&](int frame) {
        if (frame == 5) {
            leader.held.insert(&partner);
            partner.held.insert(&leader);
        }
    });
    EXPECT_EQ(leader.Goals().GetGoal(0).kind, -1);
    EXPECT_EQ(partner.Goals().GetGoal(0).kind, -1);
    EXPECT_EQ(std::count(Said(leader).begin(), Said(leader).end(), "Act(445)"), 0);
    EXPECT_EQ(std::count(Said(partner).begin(), Said(partner).end(), "Act(445)"), 0);
}

// The partner's role is started directly, with 0 as first parameter where the leader has 1. The
// leader is not handed to Run, so it never acts, and 800 frames at 20 a second leave ten seconds
// beyond the wait.
TEST_F(SleepTogetherPlansTest, APartnerWhoseLeaderNeverLiesDownGivesUp)
{
    SleepTogetherPlansRestPet leader(1), partner(2);
    partner.Goals().AddGoal(GoalToken(eGoalSleepTogether, 80, &leader, &leader, 0, 0, 0));
    // The leader is not running the plan: the partner waits half a minute of updates.
    Run({&partner}, 40 * 20);
    EXPECT_EQ(partner.Goals().GetGoal(0).kind, -1);
    EXPECT_EQ(std::count(Said(partner).begin(), Said(partner).end(), "Act(442)"), 0);
}

// ---- Suckling ----

TEST_F(SleepTogetherPlansTest, AYoungPetSucklesWhenTheBottleIsAtItsMouthAndNobodyElseSuckles)
{
    struct Case {
        const char* what;
        bool newborn;
        int fullness;
        std::vector<std::string> said;
    } const cases[] = {
        {"hungry", false, 50, {"Loco(bottle)", "Act(1)", "SucklingStand(bottle)"}},
        {"full: a last action", false, 95, {"Loco(bottle)", "Act(1)", "SucklingStand(bottle)", "Act(404)"}},
        {"a newborn waits where it is", true, 100, {"Act(429)", "SucklingStand(bottle)"}},
    };
    // A deque keeps earlier pups alive and in place as it grows, so each case has a pup with an
    // address of its own, which matters where records are kept by address.
    std::deque<SleepTogetherPlansRestPet> pups;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        commands.records.clear();
        SleepTogetherPlansRestPet& pup = pups.emplace_back(1);
        pup.newborn = c.newborn;
        // Fullness alone does not bring on the closing Act(404): it is expected at 95 but not for
        // the newborn at 100.
        pup.record.biorhythms[eBioFullness].SetVal(c.fullness);
        SleepTogetherPlansBottle bottle;
        // Being in `held` stands for the hand holding the bottle out; the next test empties the
        // set to take it away.
        pup.held.insert(&bottle);
        pup.Goals().AddGoal(GoalToken(eGoalSuckleSprite, 98, &bottle, Get_EmptySprite(), -1, -1, -1));
        Run({&pup}, 100);
        EXPECT_EQ(Said(pup), c.said);
        EXPECT_EQ(pup.Goals().GetGoal(0).kind, -1);
    }
}

// The sibling counts as suckling for the whole run, so the pup's turn never comes and only the
// loss of the bottle on frame 40 can end the wait before the 60 frames are over.
TEST_F(SleepTogetherPlansTest, ASucklerWaitsItsTurnAndGivesUpWhenTheHandTakesTheBottleAway)
{
    SleepTogetherPlansRestPet pup(1), sibling(2);
    pup.suckling = &sibling;
    SleepTogetherPlansBottle bottle;
    pup.held.insert(&bottle);
    pup.Goals().AddGoal(GoalToken(eGoalSuckleSprite, 98, &bottle, Get_EmptySprite(), -1, -1, -1));
    Run({&pup}, 60, [&](int frame) {
        if (frame == 40) pup.held.clear();
    });
    EXPECT_EQ(std::count(Said(pup).begin(), Said(pup).end(), "SucklingStand(bottle)"), 0) << "the other pet suckles";
    // An Act lasts 3 frames here, so a wait of about 40 frames has to be made of repeated Acts;
    // two are enough to show that it repeats.
    EXPECT_GE(std::count(Said(pup).begin(), Said(pup).end(), "Act(1)"), 2);
    EXPECT_EQ(pup.Goals().GetGoal(0).kind, -1) << "the bottle was taken away";
}

} // namespace
} // namespace behaviourtest
