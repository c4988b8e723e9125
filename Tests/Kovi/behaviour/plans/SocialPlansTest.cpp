// The comfort, defend-toy, drop-zone, climbing, ceiling-jump and call-for-help plans stepped in the harness: the
// two sides of a comfort scene in lockstep, a partner picked up, a tug only against a pet that carries something,
// a drop after a long walk, a climb spoilt by a moved window, and a partner called by its pet number.
#include "../MeetingTestSupport.h"

#include "Engine/files/XPlatGlobals.h"
#include "Kovi/behaviour/plans/ClimbPlans.h"
#include "Kovi/behaviour/plans/SocialPlans.h"
#include "Kovi/pet/KoviInternals.h"
#include "Kovi/toys/EmptySprite.h"

#include <algorithm>
#include <map>

namespace behaviourtest {
namespace {

// Stands in for the pets of these scenes, with the surroundings a plan asks about kept in fields.
// It is neither newborn nor infant, even as the young pet of a comfort scene, so the role there
// comes from the plan's parameter and not from the pet's age.
class SocialPlansSocialPet : public MeetPet {
public:
    explicit SocialPlansSocialPet(int16_t id) : MeetPet(id) { SetAdjValue(eAdjChrz, 1); }
    bool GetIsNewborn() const override { return false; }
    bool GetIsInfant() const override { return false; }
    // Without the null check a null sprite would equal the default `boxed` and count as being in a
    // container.
    bool IsSpriteInContainer1(VrelSprite* sprite) const override { return sprite && sprite == boxed; }
    // The same distance is given for every sprite. The default of 1000 is far away; the comfort
    // test lowers it to bring the young pet close.
    int GetDistanceToSprite1(VrelSprite*) const override { return distance; }
    // Uses find because indexing would insert an entry, which a const method cannot do. A sprite
    // without an entry holds nothing.
    VrelSprite* GetWhatThisSpriteIsHolding1(VrelSprite* sprite) const override
    {
        const auto it = holding.find(sprite);
        return it == holding.end() ? nullptr : it->second;
    }
    VrelSprite* GetSpriteHoldingSprite1(VrelSprite* sprite) const override
    {
        const auto it = holders.find(sprite);
        return it == holders.end() ? nullptr : it->second;
    }
    // Follows from `holders`, so a test puts a toy in the pet's mouth, or takes it out, by
    // changing that map alone.
    bool AmIAttachedToSprite1(VrelSprite* sprite) const override { return GetSpriteHoldingSprite1(sprite) == this; }
    // Notes the opponent and reports success without starting any state. A plan that then waits
    // for the tug to finish keeps on running.
    bool TugOfWarWithSprite1(VrelSprite* sprite) override
    {
        tuggedWith = sprite;
        return true;
    }
    EdgeName TryToTargetAnEdge6(EdgeName edge, bool, XTPoint<int>* point, int* a, int* b,
                                XTSmartPtr<Ledge> const&) override
    {
        // Noted before the answer is decided, so an edge that turns out to be unreachable is
        // listed too.
        askedEdges.push_back(edge);
        *point = XTPoint<int>(40, 600);
        *a = 11, *b = 22;
        // Zero stands for no edge. The point and the two numbers are filled in either way, so a
        // plan has to go by the return value.
        return reachable ? edge : 0;
    }
    bool GetOtherPetSprites(tlvector<XTSmartPtr<CharacterSprite>>& out, int) const override
    {
        for (CharacterSprite* pet : others) out.Append(pet);
        return out.GetCount() > 0;
    }
    void HandleRewarded(VrelSprite* sprite, VrelSprite* by, bool a, bool b) override
    {
        ++rewards;
        MeetPet::HandleRewarded(sprite, by, a, b);
    }

    VrelSprite* boxed = nullptr;
    int distance = 1000;
    std::map<const VrelSprite*, VrelSprite*> holding, holders;
    VrelSprite* tuggedWith = nullptr;
    bool reachable = true;
    std::vector<int> askedEdges;
    std::vector<CharacterSprite*> others;
    int rewards = 0;
};

class SocialPlansTest : public GoalTest {
protected:
    void SetUp() override
    {
        GoalTest::SetUp();
        // The climbing test changes this rectangle during a run; setting it here gives the next
        // test the full area again.
        Get_ShlGlobals()->mShlRect = XRect(0, 0, 1024, 768);
        // The goal runs the plan in its second parameter with its first as the plan's first parameter, the
        // drop point in its third, and notes how the plan ended.
        InstallGoal(eGoalPlayFetch, [this](CharacterSprite& character, GoalToken& token) {
            // RunPlans packs its arguments into the goal's three parameters and this unpacks them.
            // The second variable is fixed at 500, so an `extra` of 321 leads to the walk
            // "Loco(321,500)".
            if (token.status == eGoalNew) {
                token.plan.kind = token.parameters[1];
                token.plan.parameters[0] = token.parameters[0];
                token.plan.variables[0] = token.parameters[2];
                token.plan.variables[1] = 500;
            } else {
                // The result is saved first, because the next line replaces it to take the goal
                // off the pet.
                ended[&character] = token.status;
                token.status = eGoalFinished;
            }
        });
    }
    void TearDown() override
    {
        commands.reset();
        GoalTest::TearDown();
    }
    // Each pet runs its plan (kind, role); the first pet's end ends the run unless `all`.
    struct Run {
        SocialPlansSocialPet* pet;
        int plan;
        int p1;
        VrelSprite* target1;
        VrelSprite* target2;
    };
    void RunPlans(std::vector<Run> runs, int frames = 400, bool all = false, int extra = -1)
    {
        // Results are kept by the pet's address, which a later pet in a loop may share, so old
        // ones must not remain.
        ended.clear();
        commands.reset();
        commands = std::make_unique<ScriptedCommands>();
        for (const auto& [command, outcome] : scripts) commands->Script(command, outcome);
        // The new commands are put on the current frame before any goal is added, so they and the
        // goals start from the same frame.
        commands->BeginFrame(mFrame);
        std::vector<GoalPet*> pets;
        SetFrame(mFrame);
        for (const Run& r : runs) {
            r.pet->Goals().SetGoalProcessingFlag(true);
            r.pet->Goals().AddGoal(GoalToken(eGoalPlayFetch, 80, r.target1, r.target2, r.p1, r.plan, extra));
            pets.push_back(r.pet);
        }
        int frame = 0;
        // Keeps the number of frames run, which the timing checks of the drop and climbing tests
        // read afterwards.
        took = RunFrames(pets, *commands, frames, mFrame + 1, [&] {
            ++frame;
            if (eachFrame) eachFrame(frame);
            // By default the first pet in the list decides when the run is over, so the order of
            // `runs` matters unless `all` is set.
            if (!all) return runs[0].pet->Goals().GetGoal(0).kind == -1;
            return std::all_of(pets.begin(), pets.end(), [](GoalPet* p) { return p->Goals().GetGoal(0).kind == -1; });
        });
        // The whole budget is added however early the run ended, so frame numbers keep rising over
        // the several runs of one test.
        mFrame += uint32_t(frames) + 2;
    }
    std::vector<std::string>& Said(PetSprite& pet) { return commands->records[&pet]; }
    // Answers -1 for a pet whose plan has not ended, and looks with count first so that asking
    // does not add an entry.
    int EndOf(PetSprite& pet) { return ended.count(&pet) ? ended[&pet] : -1; }

    std::map<std::string, ScriptedCommands::Outcome> scripts;
    std::unique_ptr<ScriptedCommands> commands;
    std::function<void(int)> eachFrame;
    std::map<const CharacterSprite*, int> ended;
    int took = 0;
    uint32_t mFrame = 1;
};

// ---- Comforting ----

TEST_F(SocialPlansTest, TheGrownUpWatchesAndWalksUpWhileTheYoungPetLooksSadAndComesClose)
{
    // Gathers the different lengths of the grown-up's part; more than two of them over 30 runs
    // show that the number of watches varies.
    std::set<size_t> adultLengths;
    scripts["Act"] = {3, ePlanStepSucceeded};
    for (int run = 0; run < 30; ++run) {
        SCOPED_TRACE(run);
        SocialPlansSocialPet adult(1), young(2);
        // The young pet gets close after a few approaches.
        eachFrame = [&](int frame) {
            // Up to this frame the young pet is 1000 away, so its plan has to go through the
            // approaches first.
            if (frame == 12) young.distance = 10;
        };
        // Parameter 0 is the young pet's role and 1 the grown-up's, and each has the other as
        // second target. Both plans must end, since either may finish first and cut the other
        // short.
        RunPlans({{&young, ePlanComfortPet, 0, Get_EmptySprite(), &adult},
                  {&adult, ePlanComfortPet, 1, Get_EmptySprite(), &young}},
                 400, true);
        // The scene ends with whichever pet is done first: the other sees its partner stop comforting and fails.
        EXPECT_NE(EndOf(adult), -1);
        EXPECT_NE(EndOf(young), -1);
        EXPECT_TRUE(EndOf(adult) == eGoalPlanSucceeded || EndOf(young) == eGoalPlanSucceeded);
        // The young pet called the grown-up.
        ASSERT_FALSE(adult.pushed.empty());
        EXPECT_EQ(adult.pushed[0].first, 31);
        const std::vector<std::string>& a = Said(adult);
        ASSERT_GE(a.size(), 1u);
        const auto walk = std::find(a.begin(), a.end(), "Loco(Cy)");
        // A grown-up cut short by the young pet's end may not have walked up yet.
        if (EndOf(adult) == eGoalPlanSucceeded) { ASSERT_NE(walk, a.end()); }
        // When there was no walk, `walk` is the end of the list and the whole record must be
        // watching.
        EXPECT_TRUE(std::all_of(a.begin(), walk, [](const std::string& s) { return s == "Act(1)"; }));
        // Stepping past `walk` is only allowed when it points at an entry, hence the check.
        if (walk != a.end()) {
            EXPECT_TRUE(std::all_of(walk + 1, a.end(), [](const std::string& s) { return s == "Act(1)"; }));
        }
        if (EndOf(adult) == eGoalPlanSucceeded) { EXPECT_NE(walk + 1, a.end()) << "it watches again once there"; }
        adultLengths.insert(a.size());
        const std::vector<std::string>& y = Said(young);
        ASSERT_GE(y.size(), 3u);
        EXPECT_EQ(y[0], "Act(1)");
        const auto watch = std::find(y.begin(), y.end(), "Act(504)");
        // Between the first Act(1) and Act(504) only Act(481) may appear. If the scene was cut
        // before Act(504), this covers the rest of the list; what follows Act(504) is not checked.
        EXPECT_TRUE(std::all_of(y.begin() + 1, watch, [](const std::string& s) { return s == "Act(481)"; }));
        // The reward goes with each pet's own success, so a pet cut short by the other's end gets
        // none.
        EXPECT_EQ(adult.rewards, EndOf(adult) == eGoalPlanSucceeded ? 1 : 0);
        EXPECT_EQ(young.rewards, EndOf(young) == eGoalPlanSucceeded ? 1 : 0);
    }
    // Watching again at even odds gives scenes of different lengths.
    EXPECT_GT(adultLengths.size(), 2u);
}

TEST_F(SocialPlansTest, PickingUpEitherPetEndsBothComfortPlans)
{
    // Acts of 20 frames make sure that frame 5 falls inside the first one, so the plans must
    // notice the hand before their action is over.
    scripts["Act"] = {20, ePlanStepSucceeded};
    for (int picked = 0; picked < 2; ++picked) {
        SCOPED_TRACE(picked);
        SocialPlansSocialPet adult(1), young(2);
        eachFrame = [&](int frame) {
            if (frame != 5) return;
            // Each pet sees the other in the hand.
            if (picked == 0) young.held.insert(&adult);
            else adult.held.insert(&young);
        };
        RunPlans({{&young, ePlanComfortPet, 0, Get_EmptySprite(), &adult},
                  {&adult, ePlanComfortPet, 1, Get_EmptySprite(), &young}},
                 200, true);
        EXPECT_EQ(EndOf(adult), eGoalPlanFailed);
        EXPECT_EQ(EndOf(young), eGoalPlanFailed);
    }
    // A partner gone from the start.
    SocialPlansSocialPet adult(1);
    // The empty sprite in place of the partner makes the plan fail before it issues any command.
    RunPlans({{&adult, ePlanComfortPet, 1, Get_EmptySprite(), Get_EmptySprite()}});
    EXPECT_EQ(EndOf(adult), eGoalPlanFailed);
    EXPECT_TRUE(Said(adult).empty());
}

// ---- Defending a toy ----

TEST_F(SocialPlansTest, ATugOfWarOnlyWithAPetThatCarriesSomething)
{
    GoalToy toy(300, "toy");
    for (bool carries : {false, true}) {
        SCOPED_TRACE(carries);
        SocialPlansSocialPet pet(1), rival(2);
        if (carries) pet.holding[&rival] = &toy;
        RunPlans({{&pet, ePlanDefendToy, -1, &toy, &rival}}, 50);
        // The tug never reports an end here, so after 50 frames that plan is still running and -1
        // is expected. Without a tug the plan succeeds and is rewarded.
        EXPECT_EQ(EndOf(pet), carries ? -1 : eGoalPlanSucceeded) << "a tug ends when its states report";
        EXPECT_EQ(pet.tuggedWith, carries ? &rival : nullptr);
        EXPECT_EQ(pet.rewards, carries ? 0 : 1);
        // In the tug case the goal is still on the pet and refers to `rival`, so it is cleared
        // before both go out of scope.
        pet.Goals().DeleteAllGoalsBeyondIndex(-1, true);
    }
}

// ---- The drop zone ----

TEST_F(SocialPlansTest, TheDropZoneWalkDropsAtThePointAfterTenSecondsWhereItStandsOrAtOnceWhenAsked)
{
    GoalToy bone(300, "bone");
    struct Row {
        const char* what;
        int p1;
        int walkFrames;
        std::vector<std::string> said;
        int ended;
        bool takenAway;
    };
    // A walk of 100000 frames cannot finish within the 2000 of the run, so in those rows the drop,
    // or the failure, has to come from something other than arriving.
    const Row rows[] = {
        {"a short walk", 0, 20, {"Loco(321,500)", "DropSprite(-)"}, eGoalPlanSucceeded, false},
        {"a walk that does not arrive", 0, 100000, {"Loco(321,500)", "DropSprite(-)"}, eGoalPlanSucceeded, false},
        {"dropped at once", 1, 20, {"DropSprite(-)"}, eGoalPlanSucceeded, false},
        {"taken away on the walk", 0, 100000, {"Loco(321,500)"}, eGoalPlanFailed, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SocialPlansSocialPet pet(1);
        // Makes AmIAttachedToSprite1 true for the bone. Emptying the map on frame 30 is what takes
        // it away.
        pet.holders[&bone] = &pet;
        scripts["Loco"] = {r.walkFrames, ePlanStepSucceeded};
        eachFrame = [&](int frame) {
            if (r.takenAway && frame == 30) pet.holders.clear();
        };
        RunPlans({{&pet, ePlanDropZone, r.p1, &bone, Get_EmptySprite()}}, 2000, false, 321);
        // Stops on a different number of commands, so the loop below cannot index past the end.
        ASSERT_EQ(Said(pet).size(), r.said.size());
        // Leaves the last character out of the comparison: "DropSprite(-)" is compared as
        // "DropSprite(-", so further arguments after the first are accepted.
        for (size_t i = 0; i < r.said.size(); ++i) EXPECT_EQ(Said(pet)[i].substr(0, r.said[i].size() - 1),
                                                              r.said[i].substr(0, r.said[i].size() - 1));
        EXPECT_EQ(EndOf(pet), r.ended);
        if (r.walkFrames > 1000 && !r.takenAway) {
            // Ten seconds of a walk at 20 frames a second.
            EXPECT_GE(took, 10 * 20);
            EXPECT_LE(took, 12 * 20);
        }
    }
}

// ---- Climbing and the ceiling ----

TEST_F(SocialPlansTest, TheClimbWalksBelowAChosenEdgeThenJumpsUpAndFailsWhenThePlayAreaMoves)
{
    std::set<int> edges;
    for (int run = 0; run < 60; ++run) {
        SocialPlansSocialPet cat(1);
        // Overrides the value of 1 that the constructor sets; the later pets in this test keep it.
        cat.SetAdjValue(eAdjChrz, 0);
        RunPlans({{&cat, ePlanClimbWall, 0, Get_EmptySprite(), Get_EmptySprite()}});
        ASSERT_EQ(EndOf(cat), eGoalPlanSucceeded);
        ASSERT_EQ(Said(cat).size(), 2u);
        // This is the point TryToTargetAnEdge6 hands out, so the walk goes where the edge search
        // says.
        EXPECT_EQ(Said(cat)[0], "Loco(40,600)");
        EXPECT_EQ(Said(cat)[1].rfind("PrepareForJump", 0), 0u) << Said(cat)[1];
        // One question per climb: the plan picks an edge and does not try others.
        ASSERT_EQ(cat.askedEdges.size(), 1u);
        edges.insert(cat.askedEdges[0]);
        // The two numbers from the edge search have to be stored in the pet's perception, in the
        // order they were given.
        EXPECT_EQ(cat.Perception().locomotion.words[0], 11);
        EXPECT_EQ(cat.Perception().locomotion.words[1], 22);
        EXPECT_EQ(cat.rewards, 1);
    }
    // An exact match, so over 60 runs each of the three edges must turn up at least once and no
    // other may.
    EXPECT_EQ(edges, (std::set<int>{1, 2, 5}));

    SocialPlansSocialPet cat(1);
    // The search now answers 0, and the plan must give up before it walks anywhere.
    cat.reachable = false;
    RunPlans({{&cat, ePlanClimbWall, 0, Get_EmptySprite(), Get_EmptySprite()}});
    EXPECT_EQ(EndOf(cat), eGoalPlanFailed) << "no edge to reach";
    EXPECT_TRUE(Said(cat).empty());

    SocialPlansSocialPet jumper(2);
    // Parameter 1 leaves out both the search for an edge and the walk, so the single command is
    // the jump itself.
    RunPlans({{&jumper, ePlanClimbWall, 1, Get_EmptySprite(), Get_EmptySprite()}});
    EXPECT_EQ(EndOf(jumper), eGoalPlanSucceeded);
    ASSERT_EQ(Said(jumper).size(), 1u) << "the closest edge at once, without the walk";
    EXPECT_TRUE(jumper.askedEdges.empty());

    SocialPlansSocialPet walker(3);
    // The walk would last 100 frames and the area shrinks on frame 10. Ending before frame 15
    // shows that the plan watches the area while walking and does not wait to arrive.
    scripts["Loco"] = {100, ePlanStepSucceeded};
    eachFrame = [&](int frame) {
        if (frame == 10) Get_ShlGlobals()->mShlRect = XRect(0, 0, 800, 600);
    };
    RunPlans({{&walker, ePlanClimbWall, 0, Get_EmptySprite(), Get_EmptySprite()}});
    EXPECT_EQ(EndOf(walker), eGoalPlanFailed);
    EXPECT_LT(took, 15);
}

// The command is the same whether the jump works or not; only its result decides between success
// with a reward and failure without one.
TEST_F(SocialPlansTest, AFailedCeilingJumpEndsWithoutAReward)
{
    GoalToy lamp(300, "lamp");
    for (PlanStatus outcome : {ePlanStepSucceeded, ePlanStepFailed}) {
        SCOPED_TRACE(outcome);
        SocialPlansSocialPet cat(1);
        scripts["CatJumpToCeiling"] = {5, outcome};
        RunPlans({{&cat, ePlanJumpToCeiling, -1, &lamp, Get_EmptySprite()}});
        EXPECT_EQ(Said(cat), std::vector<std::string>{"CatJumpToCeiling(lamp)"});
        EXPECT_EQ(EndOf(cat), outcome == ePlanStepSucceeded ? eGoalPlanSucceeded : eGoalPlanFailed);
        EXPECT_EQ(cat.rewards, outcome == ePlanStepSucceeded ? 1 : 0);
    }
}

// ---- Calling the partner ----

TEST_F(SocialPlansTest, ThePartnerFoundByItsPetNumberIsCalledOverAndAnswers)
{
    PlanDefendMe plan;
    // Puts PlanDefendMe under this plan kind, which is why the runs below ask for it by that name.
    // The plan that was registered before is handed back and deleted here.
    delete SBehaviorRegistry::ReplacePlan(plan, ePlanGoToOpenFullscreenArea);
    SocialPlansSocialPet pet(1), stranger(2), partner(3);
    KoviInfo strangerRecord, partnerRecord;
    strangerRecord.petNumber = 11;
    partnerRecord.petNumber = 12;
    stranger.SetKoviInfo(&strangerRecord);
    partner.SetKoviInfo(&partnerRecord);
    // The stranger comes first in the list, so a plan that simply took the first pet would call
    // the wrong one.
    pet.others = {&stranger, &partner};
    // With processing off, the goals the partner receives stay queued unchanged and can be
    // examined afterwards.
    partner.Goals().SetGoalProcessingFlag(false);
    // The 12 is the partner's pet number; the stranger has 11.
    RunPlans({{&pet, ePlanGoToOpenFullscreenArea, 12, Get_EmptySprite(), Get_EmptySprite()}});
    EXPECT_EQ(EndOf(pet), eGoalPlanSucceeded);
    EXPECT_EQ(Said(pet), (std::vector<std::string>{"Act(427)", "Act(427)"}));
    EXPECT_EQ(pet.rewards, 1);
    // The partner gets two goals, one to come over and one to answer. Both have priority 99, above
    // the 80 of the caller's own goal, and both point back at the caller.
    const GoalToken* come = partner.Goals().GetCurrentGoalOf(eGoalGoToSprite, nullptr, nullptr, 0);
    ASSERT_NE(come, nullptr);
    EXPECT_EQ(come->priority, 99);
    EXPECT_EQ(come->target1.get(), &pet);
    const GoalToken* answer = partner.Goals().GetCurrentGoalOf(eGoalMetascript, nullptr, nullptr, 0);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->priority, 99);
    EXPECT_EQ(answer->target1.get(), &pet);
    EXPECT_EQ(answer->parameters[0], 497);
    EXPECT_TRUE(stranger.Goals().GetGoal(0).kind == -1) << "the other pet is left alone";

    // A number nobody has: the pet calls nobody.
    SocialPlansSocialPet lonely(4);
    // Only the stranger with number 11 is around, so looking for 12 finds nobody and the plan
    // fails without a call.
    lonely.others = {&stranger};
    RunPlans({{&lonely, ePlanGoToOpenFullscreenArea, 12, Get_EmptySprite(), Get_EmptySprite()}});
    EXPECT_EQ(EndOf(lonely), eGoalPlanFailed);
    EXPECT_TRUE(Said(lonely).empty());
    // The records were declared after the pets and are destroyed before them, so the pets must let
    // go of them first.
    stranger.SetKoviInfo(nullptr);
    partner.SetKoviInfo(nullptr);
}

} // namespace
} // namespace behaviourtest
