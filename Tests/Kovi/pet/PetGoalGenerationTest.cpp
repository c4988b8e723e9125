// What an idle pet does next: the goals its situation forces (screen-saver prop, neglect, the pet-door trip,
// carrying its young) before the weighted goal search, the priority filter, the already-involved and attitude
// tests, the relief of neglect by play, and the diagnostic dump that looks without changing anything.
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Support/BuiltGoalsAside.h"
#include "Kovi/heredity/GoalTokenLink.h"
#include "Kovi/heredity/VeterinaryHistory.h"
#include "Kovi/pet/MouseSprite.h"
#include "Kovi/toys/Sprite_Adpt.h"
#include "PerceptionTestSupport.h"
#include "Platform/Random.h"

#include <map>

namespace perceptiontest {
namespace {

// A pet of ours that counts its chance draws.
class CountingPet : public OurPet {
public:
    using OurPet::OurPet;
    using OurPet::percentChance;
    // Counts the draw and then defers to the base, so a test learns how many draws a decision took
    // without changing their outcome. The counter is mutable because the method is const.
    bool percentChance(int percent) const override
    {
        ++draws;
        return OurPet::percentChance(percent);
    }
    mutable int draws = 0;
};

// A goal of a test owner whose search desire the test sets; any context will do.
class WantedGoal : public Goal {
public:
    static constexpr unsigned long kTestOwner = 0x54455354; // 'TEST'
    WantedGoal(short classID, const char* name, int desire) : Goal(classID, name, false, kTestOwner), desire(desire) {}
    Goal* Clone() const override { return new WantedGoal(*this); }
    // The desire set in the constructor is returned as the search weight, and each such goal asks
    // for the same priority, 40. The sprite and value arguments are left as the caller passed
    // them.
    int Filter(CharacterSprite&, GoalSearchContext, EventName, int& priority, XTSmartPtr<VrelSprite>&,
               XTSmartPtr<VrelSprite>&, int&, int&, int&) override
    {
        priority = 40;
        return desire;
    }
    int desire;
};

// A mouse that stays in whatever state it is put.
class PetGoalGenerationStillMouse : public MouseSprite {
public:
    // The empty body keeps a dispatch from moving the mouse on to another state, so a state
    // compared before and after a diagnostic run can differ only if the run itself changed it.
    void Dispatch(bool, bool) override {}
};

// The tests set global flags (screen saver, mode, dialog count, user grab), so TearDown puts each
// of them back; a value left behind would alter the goals forced in the next test.
class GoalGenerationTest : public PerceptionTest {
protected:
    void SetUp() override
    {
        PerceptionTest::SetUp();
        // A fixed seed makes the measured shares repeat from run to run, so a tolerance that
        // passes once keeps passing until the drawing code changes.
        platform::GlobalRandom().Seed(2024);
        // What the search adds here comes from the tests' own goals: the built-in goals it may propose stand aside.
        SetBuiltGoalsAside();
    }
    void TearDown() override
    {
        Get_ShlGlobals()->mScreenSaverRunning = false;
        Get_ShlGlobals()->mShlMode = eShlNormal;
        Get_ShlGlobals()->mModalBoxCount = 0;
        VrelSprite::s_UserGrab = nullptr;
        // The pets leave g_Oberon before the vector destroys them, and both steps come before the
        // base TearDown; the other order would leave the global list with pointers to dead
        // sprites.
        for (auto& pet : counting) g_Oberon.RemVrel(*pet);
        counting.clear();
        PerceptionTest::TearDown();
    }
    // The fixture owns the pet through a unique_ptr, so the returned reference stays valid when a
    // later call makes the vector grow.
    CountingPet& Counting(bool cat, int16_t id)
    {
        counting.push_back(std::make_unique<CountingPet>(cat, id));
        CountingPet& pet = *counting.back();
        g_Oberon.AddVrel(pet);
        area->AddVrel(pet, -1);
        return pet;
    }
    // A pet neglected as the test says: threshold 30, neglect and days since its last attention.
    static void Neglect(OurPet& pet, int neglect, int days, int64_t now)
    {
        // The last attention lies 60 seconds beyond the whole days, which keeps a case off the
        // exact day boundary: 2 days gives now - 172860, and 0 days gives one minute ago.
        pet.record.header[5] = 30;
        pet.record.biorhythms[eBioNeglect].SetVal(neglect);
        pet.record.times[5] = int32_t(now - int64_t(days) * 86400 - 60);
    }
    // The forced goals (every goal request but what the search adds) of n calls, counted by goal.
    static std::map<int, int> Forced(OurPet& pet, int n)
    {
        // Requests are emptied before each call, so on return the pet still holds those of the
        // last call only, and callers that read requests[0] see that call. The search log is not
        // emptied here and grows over all n calls.
        std::map<int, int> counts;
        for (int i = 0; i < n; ++i) {
            pet.goals->requests.clear();
            pet.GenerateNewGoal();
            for (const Request& r : pet.goals->requests) ++counts[r.goal];
        }
        return counts;
    }
    std::vector<std::unique_ptr<CountingPet>> counting;
};

TEST_F(GoalGenerationTest, TheScreenSaverAsksForAPropUnlessOneIsBeingBrought)
{
    Get_ShlGlobals()->mScreenSaverRunning = true;
    OurPet& bare = Pet(false, 200);
    const auto none = Forced(bare, 200);
    EXPECT_EQ(none.size(), 1u);
    EXPECT_EQ(none.at(eGoalSSBringProp), 200) << "no prop: every call";
    // The first value tells the two situations apart: 1 when there is no prop, 0 further down when
    // one exists.
    EXPECT_EQ(bare.goals->requests[0].values[0], 1);

    Thing(300, {{eAdjType, 6}}, XPoint(600, 320));
    OurPet& pet = Pet(true, 201);
    // With a prop present the request becomes a matter of chance, 30 in 100. Over 2000 calls the
    // standard deviation of the share is about 0.01, so the tolerance of 0.03 allows roughly three
    // of them.
    const auto some = Forced(pet, 2000);
    EXPECT_NEAR(some.at(eGoalSSBringProp) / 2000.0, 0.30, 0.03);
    // The last of the 2000 calls may have asked for nothing, so calls are repeated until a request
    // exists to look at.
    pet.goals->requests.clear();
    while (pet.goals->requests.empty()) pet.GenerateNewGoal();
    EXPECT_EQ(pet.goals->requests[0].values[0], 0);
    EXPECT_EQ(pet.goals->requests[0].priority, 99);

    // While the prop is being brought no other is asked for.
    pet.goals->passOn = true;
    pet.goals->SetGoalProcessing(false);
    // The same goal now sits on the pet's own stack. At a 30 in 100 chance, 100 calls without a
    // request could hardly be luck, so an empty result shows that the stacked goal holds further
    // ones back.
    pet.goals->AddGoal(GoalToken(eGoalSSBringProp, 99, Get_EmptySprite(), Get_EmptySprite(), 0, -1, -1));
    EXPECT_TRUE(Forced(pet, 100).empty());
}

TEST_F(GoalGenerationTest, NeglectForcesActingNeglectedOrLeavingOnlyPastItsThresholdAndADay)
{
    // Each row gives the complete set of goals expected, so an empty map means that nothing may be
    // forced. The leaving share goes with the neglect, 0.2 at 100 and 0.1 at 50, and acting
    // neglected takes the rest. In the nursery nothing is left for leaving, and the host walks to
    // a sprite instead of using the pet door.
    struct Case {
        const char* name;
        const char* areaName;
        int neglect, days;
        bool host = false;
        int mode = eShlNormal;
        std::map<int, double> shares; // forced goal: share of calls
    } cases[] = {
        {"below the threshold", "Den", 29, 5, false, eShlNormal, {}},
        {"attention today", "Den", 100, 0, false, eShlNormal, {}},
        {"display mode 0", "Den", 100, 5, false, 0, {}},
        {"neglected", "Den", 100, 2, false, eShlNormal, {{eGoalActNeglected, 0.8}, {eGoalEnterPetDoor, 0.2}}},
        {"neglected at 50", "Den", 50, 2, false, eShlNormal, {{eGoalActNeglected, 0.9}, {eGoalEnterPetDoor, 0.1}}},
        {"in the nursery, any case", "NURSery", 100, 2, false, eShlNormal, {{eGoalActNeglected, 1.0}}},
        {"the host", "Den", 100, 2, true, eShlNormal, {{eGoalActNeglected, 0.8}, {eGoalGoToSprite, 0.2}}},
    };
    int16_t id = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        area = &MakeArea(c.areaName, true);
        Get_ShlGlobals()->mShlMode = EShlMode(c.mode);
        // A new pet for each case keeps goals and record values of the previous case out of the
        // count.
        OurPet& pet = Pet(false, id++);
        // The host's way of leaving is a walk to one of its utility sprites, so these have to
        // exist before any goal is generated.
        pet.InitPetSprite_SetUtilitySprites();
        pet.SetHostCharacter(c.host);
        Neglect(pet, c.neglect, c.days, clock.Seconds());
        constexpr int kCalls = 2000;
        auto forced = Forced(pet, kCalls);
        if (c.mode == 0) forced.erase(eGoalEnterPetDoor); // the random trip, counted elsewhere
        std::map<int, double> shares;
        for (auto [goal, n] : forced) shares[goal] = double(n) / kCalls;
        // The sizes are compared first, so an unexpected goal fails the case however rare it was;
        // the loop below looks only at the goals that the row names.
        ASSERT_EQ(shares.size(), c.shares.size());
        for (auto [goal, share] : c.shares) EXPECT_NEAR(shares[goal], share, 0.03) << goal;
        // These are the requests of the last call only. In mode 0 the pet-door request is passed
        // over, since there it comes from the random trip and not from neglect.
        for (const Request& r : pet.goals->requests)
            if (r.goal != eGoalEnterPetDoor || c.mode != 0) {
                EXPECT_EQ(r.priority, 99);
            }
    }

    // A fresh record sets no threshold and has never been attended to: it is not neglected for that.
    Get_ShlGlobals()->mShlMode = eShlNormal;
    OurPet& fresh = Pet(true, id++);
    // The zero threshold is asserted first, because the check below would prove nothing about
    // unset records if a fresh one came with a threshold.
    ASSERT_EQ(fresh.record.header[5], 0);
    EXPECT_TRUE(Forced(fresh, 500).empty());
}

TEST_F(GoalGenerationTest, TheHostWalkingOffEmptiesItsStackAndStillSearchesInTheSameCall)
{
    OurPet& host = Pet(false, 200);
    host.InitPetSprite_SetUtilitySprites();
    host.SetHostCharacter(true);
    Neglect(host, 100, 3, clock.Seconds());
    host.goals->passOn = true;
    host.goals->SetGoalProcessing(false);
    VrelSprite& toy = Thing(300, {{eAdjType, 6}});
    // The walk comes in about one call out of five, so the attempt is repeated. With 500 tries the
    // chance of never seeing it is 0.8 to the power 500, which is practically nil.
    for (int guard = 0; guard < 500; ++guard) {
        // Index -1 clears the whole stack, index 0 included. Stack and logs are rebuilt on each
        // try, so the checks below describe a single call.
        host.goals->DeleteAllGoalsBeyondIndex(-1, true);
        host.goals->AddGoal(GoalToken(eGoalChewOnSprite, 50, &toy, Get_EmptySprite(), -1, -1, -1));
        host.goals->requests.clear();
        host.goals->searches.clear();
        host.detaches.clear();
        host.GenerateNewGoal();
        // Only a call whose sole request was the walk is examined; acting neglected, the commoner
        // outcome, leads to another try.
        if (host.goals->Goals() != std::vector<int>{eGoalGoToSprite}) continue;
        EXPECT_EQ(host.goals->GetGoal(0).kind, eGoalGoToSprite);
        // The walk takes index 0. Had the old goal survived, it would have been pushed down to
        // index 1, which is why that place is checked.
        EXPECT_NE(host.goals->GetGoal(1).kind, eGoalChewOnSprite) << "the stack was emptied first";
        EXPECT_EQ(host.goals->GetGoal(0).target1.get(), host.GetUtilitySprite(0));
        EXPECT_EQ(host.goals->GetGoal(0).parameters[0], host.mBodySize);
        EXPECT_EQ(host.detaches, std::vector<int>{5});
        EXPECT_TRUE(host.mExitFlag);
        // Walking off does not end the call, unlike carrying the young, which returns before the
        // search.
        EXPECT_EQ(host.goals->searches.size(), 1u) << "the search still runs";
        return;
    }
    FAIL() << "the host never walked off";
}

TEST_F(GoalGenerationTest, ThePetDoorTripAndCarryingTheYoungAreForcedOnlyWhenAllowed)
{
    Get_ShlGlobals()->mShlMode = EShlMode(0);
    OurPet& pet = Pet(true, 200);
    const auto trips = Forced(pet, 4000);
    // The trip has a chance of 3 in 100 per call. With 4000 calls the standard deviation is about
    // 0.0027, so the tolerance of 0.012 is more than four of them.
    EXPECT_NEAR(trips.at(eGoalEnterPetDoor) / 4000.0, 0.03, 0.012);
    // One search per call, including the calls that forced a trip: the trip is requested in
    // addition to the search and does not replace it.
    EXPECT_EQ(pet.goals->searches.size(), 4000u);
    Get_ShlGlobals()->mModalBoxCount = 1;
    EXPECT_TRUE(Forced(pet, 1000).empty()) << "never while a dialog is open";
    Get_ShlGlobals()->mModalBoxCount = 0;
    // The trip would delete a candidate of the adoption counter before the user could adopt it.
    pet.GetLoadInfo().flags |= Sprite_Adpt::kCandidateFlag;
    EXPECT_EQ(Forced(pet, 1000).count(eGoalEnterPetDoor), 0u) << "a candidate stays";
    pet.GetLoadInfo().flags &= ~Sprite_Adpt::kCandidateFlag;
    Get_ShlGlobals()->mShlMode = eShlNormal;

    VrelSprite& carried = Thing(300, {});
    // All three conditions are needed: a dependent, something held, and a frame counter below 100.
    // The rows at 99 and 100 fix that limit, and the next two rows each drop one of the other
    // conditions.
    struct Case {
        bool dependent, holding;
        long frames;
        bool carries;
    } cases[] = {{true, true, 0, true},   {true, true, 99, true},   {true, true, 100, false},
                 {true, false, 10, false}, {false, true, 10, false}, {true, true, 5000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dependent << c.holding << " " << c.frames);
        // An id of -1 stands for no dependent. The 42 belongs to no sprite made in this test, and
        // the held one has id 300, so the goal is forced without the two matching.
        pet.SetDependentID(c.dependent ? 42 : -1);
        pet.held = c.holding ? &carried : nullptr;
        pet.SetFrameCounter(c.frames);
        pet.goals->searches.clear();
        // One call is enough because carrying involves no chance: it is forced whenever its
        // conditions hold.
        const auto forced = Forced(pet, 1);
        EXPECT_EQ(forced.count(eGoalCarryPet) == 1, c.carries);
        EXPECT_EQ(pet.goals->searches.empty(), c.carries) << "carrying ends the call";
        if (c.carries) {
            EXPECT_EQ(pet.goals->requests[0].priority, 99);
            EXPECT_EQ(pet.goals->requests[0].values[0], 1);
        }
    }
}

TEST_F(GoalGenerationTest, TheFilterActsOnlyAtSeventyFiveAndLetsEatingAndInvestigatingWait)
{
    VrelSprite& toy = Thing(300, {{eAdjType, 6}});
    VrelSprite& bone = Thing(301, {{eAdjType, 6}});
    // The last three columns are the priority handed back and what becomes of the stacked goals,
    // which start at 75 and 60. A new goal that keeps its 75 pushes them down to 60 and 50. Eating
    // and investigating drop to 50 themselves and leave the stack as it was, except when the food
    // is what the user holds.
    struct Case {
        const char* name;
        int goal, priority;
        VrelSprite* target;
        bool boneHeld;
        int newPriority, stacked75, stacked60;
    } cases[] = {
        {"74 is left alone", eGoalChewOnSprite, 74, &toy, false, 74, 75, 60},
        {"76 is left alone", eGoalChewOnSprite, 76, &toy, false, 76, 75, 60},
        {"another 75 goal demotes the stacked one", eGoalChewOnSprite, 75, &toy, false, 75, 60, 50},
        {"eating waits", eGoalEat, 75, &toy, false, 50, 75, 60},
        {"investigating waits", eGoalInvestigateSprite, 75, &toy, false, 50, 75, 60},
        {"eating what the user holds goes first", eGoalEat, 75, &bone, true, 75, 60, 50},
    };
    int16_t id = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OurPet& pet = Pet(false, id++);
        pet.goals->passOn = true;
        pet.goals->SetGoalProcessing(false);
        pet.goals->AddGoal(GoalToken(eGoalPlayWithSprite, 75, &bone, Get_EmptySprite(), -1, -1, -1));
        pet.goals->AddGoal(GoalToken(eGoalChewOnSprite, 60, &bone, Get_EmptySprite(), -1, -1, -1));
        // Set anew for each case, so the sprite grabbed in one row does not carry over to the
        // next.
        VrelSprite::s_UserGrab = c.boneHeld ? &bone : nullptr;
        // The priority goes in and comes back through the pointer, so a local copy is passed and
        // the table stays unchanged.
        int priority = c.priority;
        pet.FilterGoal(c.goal, &priority, c.target, Get_EmptySprite());
        EXPECT_EQ(priority, c.newPriority);
        EXPECT_EQ(pet.goals->GetGoal(0).priority, c.stacked75);
        EXPECT_EQ(pet.goals->GetGoal(1).priority, c.stacked60);
    }

    // A lower goal of the same kind about the same sprites counts one more request.
    OurPet& pet = Pet(true, id++);
    pet.goals->passOn = true;
    pet.goals->SetGoalProcessing(false);
    // The stacked goal at 40 is below the arriving 75. Two calls about the toy bring its
    // goalValue3 to 2; the third names the bone, so it is not the same request and the count stays
    // at 2.
    pet.goals->AddGoal(GoalToken(eGoalChewOnSprite, 40, &toy, Get_EmptySprite(), -1, -1, -1));
    int priority = 75;
    pet.FilterGoal(eGoalChewOnSprite, &priority, &toy, Get_EmptySprite());
    pet.FilterGoal(eGoalChewOnSprite, &priority, &toy, Get_EmptySprite());
    EXPECT_EQ(pet.goals->GetGoal(0).goalValue3, 2);
    // The priority is set again because the filter may write to it, and it acts only at exactly
    // 75.
    priority = 75;
    pet.FilterGoal(eGoalChewOnSprite, &priority, &bone, Get_EmptySprite());
    EXPECT_EQ(pet.goals->GetGoal(0).goalValue3, 2);
}

TEST_F(GoalGenerationTest, InvolvementChanceAndTheTraitTestsFollowTheirTables)
{
    OurPet& pet = Pet(false, 200);
    VrelSprite& toy = Thing(300, {{eAdjType, 6}});
    pet.goals->passOn = true;
    pet.goals->SetGoalProcessing(false);
    // Here the toy is the second target of the goal, while the loop further down puts it first;
    // either place counts as involvement.
    pet.goals->AddGoal(GoalToken(eGoalChewOnSprite, 98, Get_EmptySprite(), &toy, -1, -1, -1));
    for (int event = 20; event <= 40; ++event)
        EXPECT_EQ(pet.AlreadyInvolvedWith(&toy, EventName(event), false), event < 24 || event > 37) << event;
    // The stack is the same, but with the third argument true the pet no longer counts as
    // involved.
    EXPECT_FALSE(pet.AlreadyInvolvedWith(&toy, eEventNoticedPet, true));
    pet.goals->DeleteAllGoalsBeyondIndex(-1, true);
    // Together with the goal at 98 above, these rows place the limit: 97 is too low and 98 is
    // enough. A nudge does not count even at 100.
    for (auto [goal, priority, involved] :
         {std::tuple{eGoalChewOnSprite, 97, false}, {eGoalNudged, 100, false}, {eGoalChewOnSprite, 100, true}}) {
        pet.goals->AddGoal(GoalToken(goal, priority, &toy, Get_EmptySprite(), -1, -1, -1));
        EXPECT_EQ(pet.AlreadyInvolvedWith(&toy, eEventNoticedPet, false), involved) << goal << " " << priority;
        // The stack is emptied after each row, otherwise the goal at 100 or an earlier one could
        // answer for the next.
        pet.goals->DeleteAllGoalsBeyondIndex(-1, true);
    }

    // The pairs stand on both sides of each step: below 600 frames the chance is 90, from 600 it
    // is 70, and from 1200 it is 40.
    for (auto [frames, chance] : {std::pair{0L, 90}, {599L, 90}, {600L, 70}, {1199L, 70}, {1200L, 40}}) {
        pet.SetFrameCounter(frames);
        EXPECT_EQ(pet.ChanceOfInteractingWithNearbyPet(), chance) << frames;
    }

    // Finickiness: deterministic answers only.
    OurPet& fussy = Pet(true, 201);
    OurPet& easy = Pet(true, 202);
    // The two cats differ in this trait only where it matters: at 50 the toy is accepted without a
    // draw, while at 80 the kind of sprite decides. Null, suitable food and the cat itself never
    // put it off, but another pet does.
    fussy.traits[eTraitFinickiness] = 80;
    easy.traits[eTraitFinickiness] = 50;
    VrelSprite& food = Thing(301, {{eAdjEdible, 100}});
    EXPECT_FALSE(easy.IFeelFinickyAbout(&toy));
    EXPECT_FALSE(fussy.IFeelFinickyAbout(nullptr));
    EXPECT_FALSE(fussy.IFeelFinickyAbout(&food)) << "food that meets its requirement";
    EXPECT_TRUE(fussy.IFeelFinickyAbout(&easy));
    EXPECT_FALSE(fussy.IFeelFinickyAbout(&fussy));

    // Feeling OK: a neutral sprite is fine; a pet it fears or resents strongly is not.
    pet.relations[&toy] = {50, true};
    pet.relations[&easy] = {50, true};
    EXPECT_TRUE(pet.IFeelOKAbout(nullptr));
    EXPECT_TRUE(pet.IFeelOKAbout(&toy));
    EXPECT_TRUE(pet.IFeelOKAbout(&easy));
    // The same pet was fine a moment ago at attitude 50, so the fear of 51 alone turns the answer.
    pet.GetEmotionManager()->AddEmotion(EmotionToken(eEmotionFear, 51, &easy, cursor));
    EXPECT_FALSE(pet.IFeelOKAbout(&easy));
    pet.relations[&toy] = {0, true};
    int refused = 0;
    // An attitude can leave the answer to chance, so one refusal would prove little; here a single
    // acceptance in 1000 calls fails the test.
    for (int i = 0; i < 1000; ++i) refused += !pet.IFeelOKAbout(&toy);
    EXPECT_EQ(refused, 1000) << "attitude 0 refuses always";
}

TEST_F(GoalGenerationTest, FeelingOkToDoThingsDrawsOnlyWhereAThresholdFails)
{
    // Energy and fullness pass from 21 and fail at 20; sickness passes up to 49 and fails at 50.
    // Each failed threshold costs exactly one draw, so 20, 20, 60 takes three. The last row
    // refuses for certain and still takes three, which shows that a refusal does not cut the
    // remaining draws short.
    struct Case {
        int energy, fullness, sickness;
        int draws;
        int result; // -1: a matter of chance
    } cases[] = {
        {21, 21, 49, 0, 1}, {100, 100, 0, 0, 1}, {20, 50, 10, 1, -1}, {50, 20, 10, 1, -1},
        {50, 50, 50, 1, -1}, {20, 20, 60, 3, -1}, {0, 0, 100, 3, 0},
    };
    int16_t id = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.energy << " " << c.fullness << " " << c.sickness);
        CountingPet& pet = Counting(false, id++);
        pet.record.biorhythms[eBioEnergy].SetVal(c.energy);
        pet.record.biorhythms[eBioFullness].SetVal(c.fullness);
        pet.record.biorhythms[eBioSickness].SetVal(c.sickness);
        // Building the pet may already have drawn, so the count starts again just before the call
        // under test.
        pet.draws = 0;
        const bool ok = pet.AmIOKToDoStuff();
        EXPECT_EQ(pet.draws, c.draws);
        if (c.result != -1) {
            EXPECT_EQ(ok, c.result == 1);
        }
    }
}

TEST_F(GoalGenerationTest, PlayRelievesNeglectOnceADayAndIsRecorded)
{
    OurPet& pet = Pet(false, 200);
    // This is the amount one day's play takes off the neglect: 70 - 15 = 55, the value checked and
    // traced below.
    pet.record.header[4] = 15;
    pet.record.biorhythms[eBioNeglect].SetVal(70);
    const int64_t now = clock.Seconds();
    pet.record.times[0] = int32_t(now - 2 * 86400);
    // The qualified name calls the PetSprite version directly and bypasses any override in the
    // test's pet class.
    EXPECT_TRUE(pet.PetSprite::GotPlayedWith());
    EXPECT_EQ(pet.record.biorhythms[eBioNeglect].GetVal(), 55);
    EXPECT_TRUE(Traced("### Feel less neglected: 55"));
    EXPECT_EQ(pet.record.times[0], int32_t(now));
    EXPECT_EQ(pet.record.times[5], int32_t(now));
    const int series = pet.record.vetHistory->FindDiagnosticInfo(0x504C4159);
    // A negative index means that there is no such series, so the test stops here rather than
    // index the array with it.
    ASSERT_GE(series, 0);
    ASSERT_EQ(pet.record.vetHistory->series[series]->values.GetCount(), 1);
    // The recorded figure is the reverse of the neglect: 100 - 55 = 45.
    EXPECT_EQ(pet.record.vetHistory->series[series]->values[0], 45);

    // The clock advances in milliseconds while the record keeps seconds, so this is one hour, seen
    // as 3600 in the last check.
    clock.Advance(3600 * 1000);
    EXPECT_FALSE(pet.PetSprite::GotPlayedWith()) << "the same day";
    EXPECT_EQ(pet.record.biorhythms[eBioNeglect].GetVal(), 55);
    // The time of the last play moves on even when the play relieved nothing, so each session
    // counts as the latest one.
    EXPECT_EQ(pet.record.times[0], int32_t(now + 3600));
}

TEST_F(GoalGenerationTest, TheSearchDrawsByWeightWithAnExtraShareForTheFirstAndRepeatsWithItsSeed)
{
    // Goals may be registered already, so the three new ones are known by their offset from this
    // count and not by a fixed index.
    const int first = SBehaviorRegistry::GetGoalCount();
    SBehaviorRegistry::RegisterGoal(WantedGoal(30101, "WantedOnce", 1), nullptr);
    SBehaviorRegistry::RegisterGoal(WantedGoal(30102, "WantedTwice", 2), nullptr);
    SBehaviorRegistry::RegisterGoal(WantedGoal(30103, "WantedThrice", 3), nullptr);
    ASSERT_EQ(SBehaviorRegistry::GetGoalCount(), first + 3);
    OurPet& pet = Pet(false, 200);
    pet.goals->passOn = true;
    pet.goals->SetGoalProcessing(false);
    const auto draws = [&](int n, uint32_t seed) {
        // Seeding inside the helper makes each log depend on its seed alone, which is what lets
        // the last check compare two runs.
        platform::GlobalRandom().Seed(seed);
        std::vector<int> log;
        for (int i = 0; i < n; ++i) {
            // The stack has to be empty before each call, so that the goal read at index 0 is the
            // one this search has just chosen.
            pet.goals->DeleteAllGoalsBeyondIndex(-1, true);
            pet.GenerateNewGoal();
            log.push_back(pet.goals->GetGoal(0).kind);
        }
        return log;
    };
    const std::vector<int> log = draws(7000, 5);
    int counts[3] = {};
    for (int goal : log) {
        // These are assertions because the difference is used as an index into counts; a goal from
        // outside the three must stop the test first.
        ASSERT_GE(goal, first);
        ASSERT_LT(goal, first + 3);
        ++counts[goal - first];
    }
    // The weights 1, 2 and 3 add up to 6, and the first goal gets one share more, making 7. It
    // therefore comes up 2 times in 7, as often as the second goal with its weight of 2.
    const double expected[3] = {2.0 / 7, 2.0 / 7, 3.0 / 7};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(counts[i] / 7000.0, expected[i], 0.05 * expected[i]) << i;
    EXPECT_EQ(draws(300, 11), draws(300, 11));
}

TEST_F(GoalGenerationTest, DiagnosticsTraceEverySituationAndChangeNothing)
{
    OurPet& pet = Pet(false, 200);
    // This second pet gives the "other pet nearby" event something to work with. No basket is made
    // in this test, which is why the dump must report that event as one it cannot diagnose.
    Pet(true, 201);
    VrelSprite& frisbee = Thing(300, {{eAdjType, 6}, {eAdjToyz, 34}});
    VrelSprite& car = Thing(301, {{eAdjType, 6}, {eAdjRideable, 100}});
    // The dump plays out a throw and a drive-by with these sprites; uncommon speeds make it plain
    // afterwards whether the original values came back.
    frisbee.SetSpeed(0.25);
    car.SetSpeed(3.5);
    g_MouseSprite.SetSize(5);
    MouseSprite& mouse = MakeSprite<PetGoalGenerationStillMouse>("Mouse", 400, XRect(50, 50, 60, 60));
    g_MouseSprite[0] = &mouse;
    mouse.NewState(eMouseLocomote);
    const int mouseState = mouse.GetCurState();
    // The mask admits warnings only, yet the lines below must arrive, so the run has to widen the
    // mask itself and then restore it.
    platform::SetTraceSink([this](unsigned, const char* line) { traced.push_back(line); }, platform::kTraceWarning);

    platform::GlobalRandom().Seed(77);
    // A copy of the generator taken before the run. If the next number of both agrees afterwards,
    // whatever the dump drew has been undone.
    platform::Random expected = platform::GlobalRandom();
    pet.RunGoalDiagnostics();
    EXPECT_EQ(platform::GlobalRandom().Next(), expected.Next()) << "the generator is as it was";
    EXPECT_EQ(frisbee.GetSpeed(), 0.25);
    EXPECT_EQ(car.GetSpeed(), 3.5);
    EXPECT_EQ(mouse.GetCurState(), mouseState);
    EXPECT_EQ(platform::GetTraceMask(), unsigned(platform::kTraceWarning)) << "the trace mask is restored";
    for (const char* line :
         {"Running Goal Diagnostics for pet", "----- Idling:", "----- Personality:", "----- Biorhythm:",
          "----- Event: this other pet nearby", "----- Event: ball thrown by cursor",
          "----- Event: frisbee thrown by cursor", "----- Event: car drives by", "----- Event: mouse nearby",
          "----- Cannot diagnose event: basket nearby", "----- End of goal diagnostics"})
        EXPECT_TRUE(Traced(line)) << line;
    // Empties the global mouse list so that it does not keep pointing at this test's mouse. The
    // checks above are EXPECTs, which go on after a failure, so this line is still reached.
    g_MouseSprite.Free();
}

} // namespace
} // namespace perceptiontest
