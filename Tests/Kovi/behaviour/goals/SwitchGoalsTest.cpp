// Toy switching: which dog proposes it and for which toy, and how the goal gets the toy into the dog's mouth
// before the swap. Plans are stood in for by recorders.
#include "../MeetingTestSupport.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/goals/AcquireObject.h"
#include "Kovi/behaviour/goals/SwitchGoals.h"
#include "Kovi/toys/Sprite_Case.h"

#include <map>
#include <set>

namespace behaviourtest {
namespace {

class SwitchPet : public MeetPet {
public:
    explicit SwitchPet(int16_t id) : MeetPet(id) { SetAdjValue(eAdjChrz, 1); }
    bool GetIsNewborn() const override { return false; }
    bool GetIsInfant() const override { return false; }
    // Only trait 10 asked about this very pet reads the playfulness field. Another trait, or the
    // same trait of another character, keeps the base answer.
    int GetTraitValue2(const CharacterSprite* character, BehaviorTrait trait) const override
    {
        return trait == 10 && character == this ? playfulness : MeetPet::GetTraitValue2(character, trait);
    }
    // A host selects caseToys and a null host selects roomToys. Unless append is set the list is
    // emptied first, so the returned count is the whole list, including entries that were there
    // before an append.
    int GetAllToys(bool, VrelSprite* host, tlvector<XTSmartPtr<VrelSprite>>& out, bool, bool append) override
    {
        if (!append) out.Clear();
        for (VrelSprite* toy : host ? caseToys : roomToys) out.Append(toy);
        return out.GetCount();
    }
    bool IsShelfHere0() const override { return shelf; }
    // Keeps the surviving sprites in their old order, which matters because the goal takes the
    // first disliked toy of the list. The result is built aside and assigned at the end, so the
    // list is not changed while it is walked.
    int RemoveSpritesWeDontKnowAbout(tlvector<XTSmartPtr<VrelSprite>>& sprites) override
    {
        tlvector<XTSmartPtr<VrelSprite>> kept;
        for (const auto& s : sprites)
            if (!unknown.count(s.get())) kept.Append(s);
        sprites = kept;
        return sprites.GetCount();
    }
    // A toy without an entry in liking counts as 50, which is not disliked: the rows below show 39
    // chosen and 40 refused. A test that wants a proposal must therefore enter a value under 40.
    int GetSpriteRelationship(VrelSprite* sprite, RelationshipType& known, bool) override
    {
        known = 1;
        const auto it = liking.find(sprite);
        return it == liking.end() ? 50 : it->second;
    }
    bool IsSpriteInContainer1(VrelSprite* sprite) const override { return boxed.count(sprite) != 0; }
    bool IsSpriteInStrongContainer1(VrelSprite* sprite) const override { return strongBoxed.count(sprite) != 0; }
    ScriptSprite* GetControlSprite() override { return carried ? carried : MeetPet::GetControlSprite(); }

    int playfulness = 100;
    bool shelf = false;
    std::vector<VrelSprite*> roomToys, caseToys;
    // The sets hold bare addresses and own nothing, so a toy has to outlive the pet that lists it.
    // The tests declare their toys before their pets for that order of destruction.
    std::set<const VrelSprite*> unknown, boxed, strongBoxed;
    std::map<const VrelSprite*, int> liking;
    VrelSprite* carried = nullptr;
};

class SwitchGoalsTest : public MeetingTest {
protected:
    void SetUp() override
    {
        MeetingTest::SetUp();
        // Some rows change these globals, so every test starts from a state in which the goal may
        // be proposed.
        Get_ShlGlobals()->mScreenSaverRunning = false;
        Get_ShlGlobals()->mShlMode = eShlNormal;
        for (int plan : {ePlanSwatSprite, ePlanSnagHangFromSprite, ePlanPickUpSprite, ePlanSwitchSprite})
            InstallPlan(plan, [this](CharacterSprite& character, PlanToken& token) {
                runs.push_back(token.kind);
                // The token is copied before onPlan gets it by reference, so plans keeps what the
                // goal asked for even if the hook alters the token.
                plans.push_back(token);
                // The hook runs before the outcome is reported, so whatever the goal chooses next
                // already sees the toy freed or carried.
                if (onPlan) onPlan(token);
                GoalManager* goals = dynamic_cast<PetSprite&>(character).GetGoalManager();
                if (failing.count(token.kind)) goals->PlanFailure();
                else goals->PlanSuccess();
            });
    }
    struct Proposal {
        int weight;
        int priority;
        VrelSprite* target1;
        VrelSprite* target2;
    };
    // Filter takes the targets by reference: a and b go in as the caller's offer and come out as
    // the proposal. A weight of 0 means that the goal is not proposed.
    Proposal Ask(PetSprite& pet, GoalSearchContext context = eSearchPersonality, VrelSprite* t1 = nullptr,
                 VrelSprite* t2 = nullptr)
    {
        int priority = 0, p1 = -1, p2 = -1, p3 = -1;
        XTSmartPtr<VrelSprite> a = t1, b = t2;
        const int weight = SBehaviorRegistry::GetGoal(eGoalSwitchSprite)
                               ->Filter(pet, context, EventName(-1), priority, a, b, p1, p2, p3);
        return {weight, priority, a.get(), b.get()};
    }
    // Steps until goal slot 0 is empty (kind -1) or the frames are used up. The clock then moves
    // on by the full budget plus 2, however early the goal ended: the first run of 60 starts at
    // frame 2 and leaves mFrame at 63, so the next starts at 64.
    void RunGoal(SwitchPet& pet, VrelSprite* toy, int frames = 60)
    {
        runs.clear();
        plans.clear();
        pet.Goals().SetGoalProcessingFlag(true);
        SetFrame(mFrame);
        pet.Goals().AddGoal(GoalToken(eGoalSwitchSprite, 75, toy, Get_EmptySprite(), -1, -1, -1));
        RunFrames({&pet}, commands, frames, mFrame + 1, [&pet] { return pet.Goals().GetGoal(0).kind == -1; });
        mFrame += uint32_t(frames) + 2;
    }

    ScriptedCommands commands;
    std::vector<int> runs;
    std::vector<PlanToken> plans;
    std::set<int> failing;
    std::function<void(PlanToken&)> onPlan;
    uint32_t mFrame = 1;
};

TEST_F(SwitchGoalsTest, OnlyAVeryPlayfulDogOutsideTheScreenSaverSwitchesAToyWhenItsPersonalitySpeaks)
{
    GoalToy toy(300, "toy");
    struct Row {
        const char* what;
        std::function<void(SwitchPet&)> setUp;
        GoalSearchContext context;
        bool wanted;
    };
    const auto none = [](SwitchPet&) {};
    const Row rows[] = {
        {"a playful dog", none, eSearchPersonality, true},
        {"playfulness 95", [](SwitchPet& p) { p.playfulness = 95; }, eSearchPersonality, true},
        {"playfulness 94", [](SwitchPet& p) { p.playfulness = 94; }, eSearchPersonality, false},
        {"a cat", [](SwitchPet& p) { p.SetAdjValue(eAdjChrz, 0); }, eSearchPersonality, false},
        {"idle search", none, eSearchIdling, false},
        {"after an event", none, eSearchEvent, false},
        {"not OK to do stuff", [](SwitchPet& p) { p.okToDoStuff = false; }, eSearchPersonality, false},
        {"the screen saver", [](SwitchPet&) { Get_ShlGlobals()->mScreenSaverRunning = true; }, eSearchPersonality,
         false},
        {"display mode 0", [](SwitchPet&) { Get_ShlGlobals()->mShlMode = EShlMode(0); }, eSearchPersonality, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Get_ShlGlobals()->mScreenSaverRunning = false;
        Get_ShlGlobals()->mShlMode = eShlNormal;
        SwitchPet pet(1);
        pet.roomToys = {&toy};
        // A liking of 10 is well under the limit, so the toy itself never causes a refusal and
        // each row tests only its own condition.
        pet.liking[&toy] = 10;
        r.setUp(pet);
        const Proposal p = Ask(pet, r.context);
        EXPECT_EQ(p.weight > 0, r.wanted) << p.weight;
        if (r.wanted) {
            // The expected weight comes from the pet's own personality, so it holds whatever
            // personality the pet is given.
            EXPECT_EQ(p.weight, pet.GetPersonality()->MatchAttitude(DataValue(100, 100), 10));
            EXPECT_EQ(p.priority, 98);
            EXPECT_EQ(p.target1, &toy);
            EXPECT_EQ(p.target2, Get_EmptySprite());
        }
    }
    // The last row leaves the display mode at 0. Without this reset the two asks below would give
    // 0 for that reason and prove nothing about offered targets.
    Get_ShlGlobals()->mScreenSaverRunning = false;
    Get_ShlGlobals()->mShlMode = eShlNormal;
    SwitchPet pet(1);
    pet.roomToys = {&toy};
    pet.liking[&toy] = 10;
    EXPECT_EQ(Ask(pet, eSearchPersonality, &toy).weight, 0) << "a first target of the caller's";
    EXPECT_EQ(Ask(pet, eSearchPersonality, nullptr, &toy).weight, 0) << "a second target";
}

TEST_F(SwitchGoalsTest, TheFirstKnownDislikedToyInListOrderIsTakenAndALikedOneNever)
{
    GoalToy a(300, "a"), b(301, "b"), c(302, "c"), inCase(303, "case toy");
    struct Row {
        const char* what;
        std::map<const VrelSprite*, int> liking;
        std::set<const VrelSprite*> unknown;
        VrelSprite* chosen;
    };
    // In the first row a at 60 is passed over and b at 39 is taken, although c at 0 is disliked
    // more: list order decides, not the strength of the dislike.
    const Row rows[] = {
        {"the first of two disliked", {{&a, 60}, {&b, 39}, {&c, 0}}, {}, &b},
        {"40 is not disliked", {{&a, 40}, {&b, 45}, {&c, 39}}, {}, &c},
        {"all liked", {{&a, 40}, {&b, 90}, {&c, 50}}, {}, nullptr},
        {"an unknown toy is passed over", {{&a, 10}, {&b, 20}, {&c, 90}}, {&a}, &b},
        {"none known", {{&a, 10}}, {&a, &b, &c}, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SwitchPet pet(1);
        pet.roomToys = {&a, &b, &c};
        pet.liking = r.liking;
        pet.unknown = r.unknown;
        const Proposal p = Ask(pet);
        EXPECT_EQ(p.weight > 0, r.chosen != nullptr);
        if (r.chosen) {
            EXPECT_EQ(p.target1, r.chosen);
        }
    }
    // With no toy in the room the carrying case's drawer is looked in, when its shelf is here.
    SwitchPet pet(1);
    // The room list stays empty, so only the drawer can supply a toy. The first ask, with the
    // shelf still away, shows that a disliked toy there is not enough.
    pet.caseToys = {&inCase};
    pet.liking[&inCase] = 5;
    EXPECT_EQ(Ask(pet).weight, 0) << "no shelf";
    pet.shelf = true;
    const Proposal p = Ask(pet);
    // The global case may be absent when the test runs, and then there is no host to look in, so
    // both outcomes are covered.
    if (Get_g_Case()) {
        EXPECT_EQ(p.target1, &inCase);
    } else {
        EXPECT_EQ(p.weight, 0) << "no carrying case in this test";
    }
}

TEST_F(SwitchGoalsTest, TheToyIsSwattedOutSnatchedFromTheHandOrPickedUpBeforeTheSwitch)
{
    GoalToy toy(300, "toy");
    struct Row {
        const char* what;
        std::function<void(SwitchPet&, MeetPet&)> setUp;
        std::vector<int> runs;
    };
    // After each way of getting it, the dog carries the toy: the goal chooses again and switches.
    const Row rows[] = {
        {"in a box: swat, then switch", [&](SwitchPet& p, MeetPet&) { p.boxed.insert(&toy); },
         {ePlanSwatSprite, ePlanSwitchSprite}},
        {"in the hand: snag, then switch", [&](SwitchPet& p, MeetPet&) { p.held.insert(&toy); },
         {ePlanSnagHangFromSprite, ePlanSwitchSprite}},
        {"on the floor: pick up, then switch", [](SwitchPet&, MeetPet&) {}, {ePlanPickUpSprite, ePlanSwitchSprite}},
        {"already carried: switch", [&](SwitchPet& p, MeetPet&) { p.carried = &toy; }, {ePlanSwitchSprite}},
        {"in a strong box: nothing", [&](SwitchPet& p, MeetPet&) { p.strongBoxed.insert(&toy); }, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SwitchPet pet(1);
        MeetPet other(2);
        r.setUp(pet, other);
        // Set anew in each row because it captures that row's pet by reference. In the box row the
        // swat is recorded, the box is emptied and the toy becomes the control sprite, so the
        // goal's next choice is the switch: two runs in all.
        onPlan = [&](PlanToken& token) {
            if (token.kind != ePlanSwitchSprite) {
                EXPECT_EQ(token.target1.get(), &toy);
                // The old place is cleared along with setting carried, so the toy does not lie in
                // two places at once.
                pet.boxed.clear(), pet.held.clear();
                pet.carried = &toy;
            }
            if (token.kind == ePlanSnagHangFromSprite || token.kind == ePlanPickUpSprite) {
                EXPECT_EQ(token.parameters[0], 0);
                EXPECT_EQ(token.parameters[1], 0);
            }
        };
        RunGoal(pet, &toy);
        EXPECT_EQ(runs, r.runs);
        EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
    }
}

TEST_F(SwitchGoalsTest, AToyThatNeverComesOutOfItsBoxIsSwattedOnlyAFewTimes)
{
    GoalToy toy(300, "toy");
    SwitchPet pet(1);
    // No onPlan is set, so each swat reports success while the toy stays boxed. Only the goal's
    // own count can end the run, and 200 frames leave room for it.
    pet.boxed.insert(&toy);
    RunGoal(pet, &toy, 200);
    // Parentheses matter here: they build kMostSwats copies of the plan number, while braces would
    // make a list of those two numbers.
    EXPECT_EQ(runs, std::vector<int>(acquire::kMostSwats, ePlanSwatSprite));
    EXPECT_EQ(pet.Goals().GetGoal(0).kind, -1);
    // A failed switch ends the goal as well.
    SwitchPet carrier(2);
    // Already carrying the toy, this pet goes straight to the switch, so the single recorded run
    // shows that a failed switch is not tried again.
    carrier.carried = &toy;
    failing.insert(ePlanSwitchSprite);
    RunGoal(carrier, &toy);
    EXPECT_EQ(runs, std::vector<int>{ePlanSwitchSprite});
}

} // namespace
} // namespace behaviourtest
