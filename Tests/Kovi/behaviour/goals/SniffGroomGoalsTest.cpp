// Sniffing and grooming goals: when a pet sniffs a toy or a spot of the room (and at what weight), which pets sniff
// and groom each other and with which actions, when a pet grooms itself, and grooming a newborn held in the mouth.
#include "../MeetingTestSupport.h"

#include "Engine/core/XRegion.h"
#include "Kovi/behaviour/goals/GroomGoals.h"
#include "Kovi/behaviour/goals/HairballGoals.h"
#include "Kovi/behaviour/goals/SniffGoals.h"
#include "Kovi/toys/Sprite_Util.h"
#include "Kovi/world/Area.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/Oberon.h"

#include <array>
#include <map>

namespace behaviourtest {
namespace {

// Pet with a settable sniffable toy, newborn state and trait 11. It also works out the attitudes
// that the expected weights are built from, through the same personality the goals consult. It
// starts as a dog; tests that need a cat set eAdjChrz to 0.
class SniffPet : public MeetPet {
public:
    explicit SniffPet(int16_t id) : MeetPet(id) { SetAdjValue(eAdjChrz, 1); }
    VrelSprite* FindSniffableToy() override { return sniffable; }
    // Only trait 11 asked about this very pet is replaced. A question about another character, or
    // another trait, goes to MeetPet.
    int GetTraitValue2(const CharacterSprite* character, BehaviorTrait trait) const override
    {
        return trait == 11 && character == this ? hairballTrait : MeetPet::GetTraitValue2(character, trait);
    }
    int hairballTrait = 0;
    bool GetIsNewborn() const override { return newborn; }
    // The attitude to one sprite, as used for the sniffing weight.
    int Attitude(VrelSprite* sprite) { return GetPersonality()->MatchAttitude(DataValue(100, 100), sprite); }
    // The attitude that self-grooming builds its weight on. It differs from the one above in its
    // second value, 75 for 100, and in matching number 9 instead of a sprite.
    int GroomAttitude() { return GetPersonality()->MatchAttitude(DataValue(100, 75), 9); }

    VrelSprite* sniffable = nullptr;
    bool newborn = false;
};

// The least room that can be entered: the overrides do nothing and make no holes, so what matters
// about it is the sniffing spots added from outside.
class SniffRoom : public Area {
public:
    SniffRoom() : Area("Sniff Room") {}
    void RealInitArea() override {}
    void AdjustNormalOrigin() const override {}
    Sprite_Hole* MakeHoleHere(const XPoint&) const override { return nullptr; }
};

class SniffGroomGoalsTest : public MeetingTest {
protected:
    void SetUp() override
    {
        MeetingTest::SetUp();
        cursor.InitCursorSprite(900);
    }
    // The room is taken out of g_Oberon before it is destroyed, so the world is not left holding a
    // dead area. Tests that never entered a room skip the removal.
    void TearDown() override
    {
        if (room) g_Oberon.RemArea(*room);
        room.reset();
        MeetingTest::TearDown();
    }
    // The pet stands in a scene with these sniffing spots.
    void EnterRoomWithSpots(std::initializer_list<XRect> spots)
    {
        // The spots go in before the room is handed over and opened. The change of scene is asked
        // for by the name given in SniffRoom's constructor, so the two strings must stay equal,
        // and it takes effect in RunTransitions.
        room = std::make_unique<SniffRoom>();
        for (const XRect& spot : spots) room->AddAdjRegionRect(5, spot);
        g_Oberon.AddArea(*room);
        room->InitHost(eOpenAll, false, 0);
        g_Oberon.SetNextArea("Sniff Room");
        g_Oberon.RunTransitions();
        // In a helper, ASSERT leaves only the helper: the test is marked failed but its body
        // carries on.
        ASSERT_EQ(g_Oberon.GetCurrentArea(), room.get());
    }
    // What a filter answered: the weight it returned, and the priority and targets as it left
    // them. A weight of 0 means the goal is not proposed, and the tests then do not look at the
    // other fields.
    struct Proposal {
        int weight;
        int priority;
        VrelSprite* target1;
        VrelSprite* target2;
    };
    // Puts one question to a goal's filter without starting the goal. The targets go in as smart
    // pointers that the filter may replace, which is how a test sees the toy or spot it picked.
    // The default event of -1 suits searches that no event set off.
    Proposal Ask(int goal, PetSprite& pet, VrelSprite* t1, VrelSprite* t2, GoalSearchContext context, int event = -1)
    {
        int priority = 0, p1 = -1, p2 = -1, p3 = -1;
        XTSmartPtr<VrelSprite> a = t1, b = t2;
        const int weight =
            SBehaviorRegistry::GetGoal(goal)->Filter(pet, context, EventName(event), priority, a, b, p1, p2, p3);
        return {weight, priority, a.get(), b.get()};
    }

    CursorSprite cursor;
    std::unique_ptr<SniffRoom> room;
};

// The first row is the plain accepted case, and each later one changes a single thing about it, so
// a refusal can be pinned on that change.
TEST_F(SniffGroomGoalsTest, AnIdlePetSniffsASniffableToyItDoesNotMind)
{
    GoalToy bone(300, "bone"), rug(301, "rug");
    struct Row {
        const char* what;
        std::function<void(SniffPet&)> setUp;
        GoalSearchContext context;
        VrelSprite* target1;
        VrelSprite* target2;
        int percent; // of the full weight; 0: not proposed
    };
    const auto none = [](SniffPet&) {};
    const Row rows[] = {
        {"idle, a toy found", none, eSearchIdling, nullptr, nullptr, 100},
        {"idle, the empty sprite as second target", none, eSearchIdling, nullptr, Get_EmptySprite(), 100},
        {"the hand on the pet: half the weight", none, eSearchIdling, nullptr, &cursor, 50},
        {"another second target", none, eSearchIdling, nullptr, &rug, 0},
        {"a first target of the caller's own", none, eSearchIdling, &rug, nullptr, 0},
        {"after an event", none, eSearchEvent, nullptr, nullptr, 0},
        {"from the biorhythms", none, eSearchBiorhythm, nullptr, nullptr, 0},
        {"from the personality", none, eSearchPersonality, nullptr, nullptr, 0},
        {"not a dog", [](SniffPet& p) { p.SetAdjValue(eAdjChrz, 0); }, eSearchIdling, nullptr, nullptr, 0},
        {"not OK to do stuff", [](SniffPet& p) { p.okToDoStuff = false; }, eSearchIdling, nullptr, nullptr, 0},
        {"does not feel OK about the toy", [](SniffPet& p) { p.feelOK = false; }, eSearchIdling, nullptr, nullptr, 0},
        {"finicky about the toy", [](SniffPet& p) { p.finicky = true; }, eSearchIdling, nullptr, nullptr, 0},
        {"no sniffable toy and no spots", [](SniffPet& p) { p.sniffable = nullptr; }, eSearchIdling, nullptr, nullptr,
         0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SniffPet pet(1);
        pet.sniffable = &bone;
        // The row's change comes after the toy is set, because one row takes the toy away again.
        r.setUp(pet);
        const Proposal p = Ask(eGoalSniffSprite, pet, r.target1, r.target2, r.context);
        if (r.percent == 0) {
            EXPECT_EQ(p.weight, 0);
            continue;
        }
        // The full weight is 75 plus a third of the attitude to the toy, rounded down. An attitude
        // of 90 would give 30 + 75 = 105, and with the hand on the pet 105 / 2 = 52.
        const int full = pet.Attitude(&bone) / 3 + 75;
        EXPECT_EQ(p.weight, r.percent == 100 ? full : full / 2);
        EXPECT_EQ(p.priority, 75);
        EXPECT_EQ(p.target1, &bone);
        // Also holds for the row that passed the cursor as second target: the filter must have
        // replaced it.
        EXPECT_EQ(p.target2, Get_EmptySprite()) << "the hand is no target of the sniffing";
    }
}

TEST_F(SniffGroomGoalsTest, ASniffingSpotOfTheRoomIsChosenSixtyFiveTimesInAHundredOverAToy)
{
    // The two spots have different first corners, so the marker's position tells which one was
    // drawn.
    EnterRoomWithSpots({XRect(100, 500, 140, 520), XRect(600, 550, 660, 600)});
    GoalToy bone(300, "bone");
    SniffPet pet(1);
    // The pet's own utility sprite stands at the chosen spot, so a spot can be a target like any
    // sprite. The filter moves it on each draw, and its place has to be read before the next
    // question.
    Sprite_Util* marker = pet.GetUtilitySprite(0);
    ASSERT_NE(marker, nullptr);
    {
        SCOPED_TRACE("no toy: always a spot, at a spot's first corner, weight 75");
        std::map<std::pair<int, int>, int> corners;
        // An even choice gives about 200 of the 400 draws to each spot. The bound of 150 lies five
        // standard deviations (of 10) below that.
        for (int i = 0; i < 400; ++i) {
            const Proposal p = Ask(eGoalSniffSprite, pet, nullptr, nullptr, eSearchIdling);
            ASSERT_EQ(p.target1, marker);
            ASSERT_EQ(p.weight, 75);
            ++corners[{marker->GetDrawPoint().x, marker->GetDrawPoint().y}];
        }
        // Checked before the lookups below, since indexing a map adds a missing key and would
        // change the count.
        EXPECT_EQ(corners.size(), 2u);
        EXPECT_GT((corners[{100, 500}]), 150);
        EXPECT_GT((corners[{600, 550}]), 150);
        // The same flag made the toy row of the previous test come to 0, yet without a toy the
        // spot keeps its weight of 75.
        pet.finicky = true;
        EXPECT_EQ(Ask(eGoalSniffSprite, pet, nullptr, nullptr, eSearchIdling).weight, 75)
            << "the finicky test is for toys only";
    }
    {
        SCOPED_TRACE("a toy too: the spot 65 times in 100");
        // Both flags are set for the second half: a finicky pet would refuse the toy, and the
        // split could not be measured.
        pet.finicky = false;
        pet.sniffable = &bone;
        int spots = 0, toys = 0;
        // 65 in 100 of 2000 draws is 1300, with a standard deviation of about 21, so the margin of
        // 80 leaves room for nearly four.
        for (int i = 0; i < 2000; ++i) {
            const Proposal p = Ask(eGoalSniffSprite, pet, nullptr, nullptr, eSearchIdling);
            if (p.target1 == marker) ++spots;
            else if (p.target1 == &bone) ++toys;
        }
        // A search that chose neither the marker nor the bone is counted nowhere and would show up
        // here as a sum below 2000.
        EXPECT_EQ(spots + toys, 2000);
        EXPECT_NEAR(spots, 1300, 80);
    }
}

// Drives the goal by hand instead of through the goal manager: the first dispatch, on a fresh
// token, picks the plan. The plan's outcome is then written into the status, and the second
// dispatch must finish the goal, for a failure as for a success.
TEST_F(SniffGroomGoalsTest, SniffingAToyRunsOnePlanAndEndsWithIt)
{
    for (const int outcome : {int(eGoalPlanSucceeded), int(eGoalPlanFailed)}) {
        GoalToken token(eGoalSniffSprite, 75, nullptr, nullptr, -1, -1, -1);
        SniffPet pet(1);
        SBehaviorRegistry::DispatchGoal(pet, token, eGoalSniffSprite);
        EXPECT_EQ(token.plan.kind, ePlanSniffSprite);
        token.status = GoalStatus(outcome);
        SBehaviorRegistry::DispatchGoal(pet, token, eGoalSniffSprite);
        EXPECT_EQ(token.status, eGoalFinished);
    }
}

// The second stage of a face-to-face goal: the pair of actions the leader plays.
TEST_F(SniffGroomGoalsTest, PetsSniffNoseToNoseAndGroomSideBySideWithTheirOwnPairs)
{
    // The meeting distance is parameter 2 of the face-to-face plan: 0 for sniffing, -2 for
    // grooming each other.
    struct Row {
        int goal;
        int first, second;
        int meetDistance;
    } const rows[] = {{eGoalSniffPet, 331, 332, 0}, {eGoalGroomOther, 341, 342, -2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.goal);
        MeetPet a(1), b(2);
        // The first parameter of 1 makes this pet the leader. A fresh token starts at the first
        // stage, the meeting.
        GoalToken meet(r.goal, 98, nullptr, &b, 1, -1, -1);
        SBehaviorRegistry::DispatchGoal(a, meet, r.goal);
        EXPECT_EQ(meet.plan.kind, ePlanGetFaceToFace);
        EXPECT_EQ(meet.plan.parameters[2], r.meetDistance);
        GoalToken pair(r.goal, 98, nullptr, &b, 1, -1, -1);
        // Setting goalValue1 puts a new token straight into the second stage, so the pair of
        // actions is checked without playing the meeting first.
        pair.goalValue1 = 1;
        SBehaviorRegistry::DispatchGoal(a, pair, r.goal);
        EXPECT_EQ(pair.plan.kind, ePlanMaltoscript);
        EXPECT_EQ(pair.plan.parameters[0], r.first);
        EXPECT_EQ(pair.plan.parameters[1], r.second);
    }
}

// Each pet's feeling is set separately, as a kind and a level. The refused rows show that kind 1
// is not enough for either goal, and that the level must fit too: 3 is too much for sniffing, 1
// too little for grooming each other.
TEST_F(SniffGroomGoalsTest, SniffingWantsAffinityKindTwoAndGroomingEachOtherCloserFriends)
{
    struct Row {
        const char* what;
        int goal;
        int mine, myLevel, theirs, theirLevel;
        bool proposed;
    } const rows[] = {
        {"sniff: kind 2, levels 1 and 2", eGoalSniffPet, 2, 1, 2, 2, true},
        {"sniff: kind 2, a level 3", eGoalSniffPet, 2, 3, 2, 1, false},
        {"sniff: kind 1", eGoalSniffPet, 1, 1, 1, 1, false},
        {"groom: kind 2, levels 2 and 3", eGoalGroomOther, 2, 2, 2, 3, true},
        {"groom: kind 2, a level 1", eGoalGroomOther, 2, 1, 2, 2, false},
        {"groom: kind 1", eGoalGroomOther, 1, 2, 1, 2, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        MeetPet a(1), b(2);
        b.Goals().SetGoalProcessingFlag(false);
        a.Know(b, r.mine, r.myLevel);
        b.Know(a, r.theirs, r.theirLevel);
        // The other pet is the second target and the question is asked as event 19, a pet being
        // near.
        const Proposal p = Ask(r.goal, a, nullptr, &b, eSearchEvent, 19);
        EXPECT_EQ(p.weight > 0, r.proposed);
        if (r.proposed) {
            // Looked at only for an accepted pair, since the priority is not part of what a
            // refusal promises.
            EXPECT_EQ(p.priority, 98);
        }
    }
}

// The need decides the priority and the base of the weight. The rows place 91 among the urgent
// needs (98) and 71 among the strong ones (75). A mild need of 40 keeps priority 75 but has a
// smaller base, 25 for a dog and 50 for a cat. A mild need from the biorhythms is left to the next
// test, as chance decides it.
TEST_F(SniffGroomGoalsTest, APetGroomsItselfAsItsCoatCallsForIt)
{
    struct Row {
        const char* what;
        int need;
        GoalSearchContext context;
        int chrz;
        int priority;
        int base; // 0: not proposed
    } const rows[] = {
        {"urgent need", 95, eSearchIdling, 1, 98, 100},
        {"need of 91: urgent", 91, eSearchBiorhythm, 1, 98, 100},
        {"strong need", 80, eSearchIdling, 1, 75, 100},
        {"need of 71: strong", 71, eSearchBiorhythm, 0, 75, 100},
        {"mild need, idle dog", 40, eSearchIdling, 1, 75, 25},
        {"mild need, idle cat", 40, eSearchIdling, 0, 75, 50},
        {"after an event", 95, eSearchEvent, 1, 0, 0},
        {"from the personality", 95, eSearchPersonality, 1, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SniffPet pet(1);
        pet.SetAdjValue(eAdjChrz, r.chrz);
        PetSprite::SetPetBiorhythm3(&pet, PetBiorhythm(5), r.need);
        // Makes sure the need was stored as given, so that a wrong weight below cannot come from a
        // changed need.
        ASSERT_EQ(PetSprite::GetPetBiorhythm2(&pet, PetBiorhythm(5)), r.need);
        const Proposal p = Ask(eGoalGroom, pet, nullptr, nullptr, r.context);
        if (r.base == 0) {
            EXPECT_EQ(p.weight, 0);
            continue;
        }
        // The base is added to the grooming attitude: with an attitude of 60, a strong need would
        // weigh 160 and an idle dog's mild need 85.
        EXPECT_EQ(p.weight, pet.GroomAttitude() + r.base);
        EXPECT_EQ(p.priority, r.priority);
        EXPECT_EQ(p.target1, Get_EmptySprite());
        EXPECT_EQ(p.target2, Get_EmptySprite());
    }
    // A new pet with its need left as built. A given target, first or second, must rule the goal
    // out.
    SniffPet pet(1);
    GoalToy bone(300, "bone");
    EXPECT_EQ(Ask(eGoalGroom, pet, &bone, nullptr, eSearchIdling).weight, 0) << "a target of the caller's";
    EXPECT_EQ(Ask(eGoalGroom, pet, nullptr, &bone, eSearchIdling).weight, 0) << "a second target of the caller's";
}

TEST_F(SniffGroomGoalsTest, AMildNeedFromTheBiorhythmsAsksForGroomingAboutOneTimeInTen)
{
    SniffPet pet(1);
    // The same mild need as in the table above, where an idle search always proposes the goal.
    PetSprite::SetPetBiorhythm3(&pet, PetBiorhythm(5), 40);
    int asked = 0;
    // Adds 1 for each search that proposed grooming. One in ten of 3000 is 300, with a standard
    // deviation of about 16, so a margin of 60 seldom fails by chance.
    for (int i = 0; i < 3000; ++i) asked += Ask(eGoalGroom, pet, nullptr, nullptr, eSearchBiorhythm).weight != 0;
    EXPECT_NEAR(asked, 300, 60);
}

// Grooming is a single stage: the first dispatch asks for action 404, and the next one ends the
// goal even though the plan failed.
TEST_F(SniffGroomGoalsTest, SelfGroomingPlaysTheGroomingActionAndEndsWithIt)
{
    SniffPet pet(1);
    GoalToken token(eGoalGroom, 75, nullptr, nullptr, -1, -1, -1);
    SBehaviorRegistry::DispatchGoal(pet, token, eGoalGroom);
    EXPECT_EQ(token.plan.kind, ePlanMetascript);
    EXPECT_EQ(token.plan.parameters[0], 404);
    EXPECT_TRUE(token.replace);
    token.status = eGoalPlanFailed;
    SBehaviorRegistry::DispatchGoal(pet, token, eGoalGroom);
    EXPECT_EQ(token.status, eGoalFinished);
}

// A pet's number is given when the pet is built from its file, so a partner on the stage is out of reach here:
// these are the refusals that come before the partner is looked at, and a partner that is not there.
TEST_F(SniffGroomGoalsTest, APetPairedWithNobodyOnTheStageGetsNoNewbornToGroom)
{
    // Each row must come to 0 for its own reason. In the last two the pairing is the same as in
    // the second, with the search context or the first target changed.
    struct Row {
        const char* what;
        int16_t paired;
        GoalSearchContext context;
        VrelSprite* target1;
    };
    GoalToy bone(300, "bone");
    const Row rows[] = {
        {"paired with nobody", -1, eSearchIdling, nullptr},
        {"paired with a pet that has left the stage", 77, eSearchIdling, nullptr},
        {"after an event", 77, eSearchEvent, nullptr},
        {"a first target of the caller's", 77, eSearchIdling, &bone},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SniffPet mother(1);
        // No pet in this test has the number 77, so a pairing with it leads to nobody, as it would
        // after the partner has gone.
        mother.SetDependentID(r.paired);
        EXPECT_EQ(Ask(eGoalGroomCapturedSprite, mother, r.target1, nullptr, r.context).weight, 0);
    }
}

// Runs the goal through the goal manager with recorders for the two plans. The pet is carried,
// groomed and carried again, and a failure must cut the list short at the stage that failed.
TEST_F(SniffGroomGoalsTest, GroomingANewbornPicksItUpGroomsItAndCarriesItOrLetsGoOnAFailure)
{
    struct Row {
        const char* what;
        int failAt; // the plan that fails, by its place in the three; -1 none
        std::vector<int> plans;
    } const rows[] = {
        {"all three stages", -1, {ePlanCarryPet, ePlanGroomCapturedSprite, ePlanCarryPet}},
        {"the pick-up fails", 0, {ePlanCarryPet}},
        {"the grooming fails", 1, {ePlanCarryPet, ePlanGroomCapturedSprite}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Counts how often the goal lets go of what is held, and still passes the call on, so the
        // pet behaves as before.
        class Mother : public SniffPet {
        public:
            using SniffPet::SniffPet;
            void DetachSprites(int speed, int angle) override
            {
                ++detached;
                SniffPet::DetachSprites(speed, angle);
            }
            int detached = 0;
        } mother(1);
        SniffPet baby(2);
        std::vector<int> plans;
        std::vector<std::array<int, 3>> parameters;
        // Installed anew for every row, because the recorder holds that row's mother, baby and
        // lists by reference.
        for (int plan : {ePlanCarryPet, ePlanGroomCapturedSprite})
            InstallPlan(plan, [&](CharacterSprite&, PlanToken& token) {
                // A plan may be called again after its start, and only the start is recorded.
                // Otherwise a stage could be listed twice and the places compared with failAt
                // would shift.
                if (token.status != ePlanStart) return;
                EXPECT_EQ(token.target2.get(), &baby);
                plans.push_back(token.kind);
                parameters.push_back({token.parameters[0], token.parameters[1], token.parameters[2]});
                // The plan was just added, so its place is the size less one: with failAt 1 the
                // second plan fails. A failAt of -1 matches no place, since the first is 0.
                if (int(plans.size()) - 1 == r.failAt) mother.Goals().PlanFailure();
                else mother.Goals().PlanSuccess();
            });
        ScriptedCommands commands;
        mother.Goals().SetGoalProcessingFlag(true);
        SetFrame(1);
        mother.Goals().AddGoal(GoalToken(eGoalGroomCapturedSprite, 98, nullptr, &baby, -1, -1, -1));
        // Stops as soon as slot 0 is empty. The limit of 20 frames keeps a goal that never ends
        // from hanging the test, and the check below then reports it.
        RunFrames({&mother}, commands, 20, 2, [&] { return mother.Goals().GetGoal(0).kind == -1; });
        EXPECT_EQ(mother.Goals().GetGoal(0).kind, -1);
        EXPECT_EQ(plans, r.plans);
        if (r.failAt == -1) {
            // The carrying plan comes twice and differs in its parameters: {0, 1, 1} for the
            // pick-up, {1, 0, 0} for the carrying afterwards. The grooming between them plays
            // action 405.
            const std::vector<std::array<int, 3>> expected = {{0, 1, 1}, {405, 1, 0}, {1, 0, 0}};
            EXPECT_EQ(parameters, expected);
        }
        // Let go before the pick-up and at the end, whether it ended well or not.
        EXPECT_EQ(mother.detached, 2);
    }
}

// The hairball is noted by the second dispatch, where the goal learns how its plan ended, so both
// dispatches are needed.
TEST_F(SniffGroomGoalsTest, AGoodGroomLeavesACatAHairballDueAndAFailedOneDoesNot)
{
    for (const bool ok : {true, false}) {
        SniffPet cat(1);
        cat.SetAdjValue(eAdjChrz, 0);
        GoalToken token(eGoalGroom, 75, nullptr, nullptr, -1, -1, -1);
        SBehaviorRegistry::DispatchGoal(cat, token, eGoalGroom);
        token.status = ok ? eGoalPlanSucceeded : eGoalPlanFailed;
        SBehaviorRegistry::DispatchGoal(cat, token, eGoalGroom);
        EXPECT_EQ(GoalHairball::IsDue(cat), ok);
    }
}

// The hairball is proposed by chance, so each row counts proposals over many searches. A recent
// groom gives two chances in turn: 5 in 100 at once, then a quarter of the other 95, which is 5 +
// 23.75 = 28.75, written as 29 in the rows.
TEST_F(SniffGroomGoalsTest, OnlyACatWithAHairballDueCoughsItUpMostOftenSoonAfterTheGroom)
{
    GoalToy bone(300, "bone");
    struct Row {
        const char* what;
        std::function<void(SniffPet&)> setUp;
        GoalSearchContext context;
        VrelSprite* target1;
        VrelSprite* target2;
        int percent; // of the searches that propose it: 0, 5 (any time) or 28.75 (5 + 95 x 25 %, recent)
    };
    const auto none = [](SniffPet&) {};
    const Row rows[] = {
        {"recent groom, idle", none, eSearchIdling, nullptr, nullptr, 29},
        {"recent groom, biorhythms", none, eSearchBiorhythm, nullptr, nullptr, 29},
        {"groom long ago", [](SniffPet& p) { p.SetFrameCounter(p.GetFrameCounter() + 1000); }, eSearchIdling, nullptr, nullptr, 5},
        {"no hairball due", [](SniffPet& p) { GoalHairball::CoughedUp(p); }, eSearchIdling, nullptr, nullptr, 0},
        {"a dog", [](SniffPet& p) { p.SetAdjValue(eAdjChrz, 1); }, eSearchIdling, nullptr, nullptr, 0},
        {"after an event", none, eSearchEvent, nullptr, nullptr, 0},
        {"from the personality", none, eSearchPersonality, nullptr, nullptr, 0},
        {"a target of the caller's", none, eSearchIdling, &bone, nullptr, 0},
        {"a second target of the caller's", none, eSearchIdling, nullptr, &bone, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SniffPet cat(1);
        cat.SetAdjValue(eAdjChrz, 0);
        // Every row starts just after a good groom. The row's own change has to follow, as it may
        // cough the hairball up again or move the pet's frame counter 1000 on to make the groom an
        // old one.
        GoalHairball::GroomedWell(cat);
        r.setUp(cat);
        int proposed = 0;
        const int searches = 4000;
        for (int i = 0; i < searches; ++i) {
            const Proposal p = Ask(eGoalHairball, cat, r.target1, r.target2, r.context);
            // Most searches may propose nothing; the values below are promised only when one does.
            if (p.weight == 0) continue;
            ++proposed;
            ASSERT_EQ(p.weight, 200) << "trait 11 below 1";
            ASSERT_EQ(p.priority, 99);
            ASSERT_EQ(p.target1, Get_EmptySprite());
            ASSERT_EQ(p.target2, Get_EmptySprite());
        }
        // Whole-number arithmetic: 4000 searches at 29 in 100 give 1160, at 5 in 100 they give
        // 200, and the margin is 120 either way.
        EXPECT_NEAR(proposed, searches * r.percent / 100, searches * 3 / 100);
    }
    SniffPet cat(1);
    cat.SetAdjValue(eAdjChrz, 0);
    // With trait 11 at 1 or more the fixed weight of 200 gives way to an attitude. The rows above
    // leave it at 0.
    cat.hairballTrait = 2;
    GoalHairball::GroomedWell(cat);
    int weight = 0;
    // The goal is proposed in only some searches, so it is asked until a weight comes back. At
    // nearly 29 in 100, 200 misses in a row are as good as impossible.
    for (int i = 0; i < 200 && weight == 0; ++i) weight = Ask(eGoalHairball, cat, nullptr, nullptr, eSearchIdling).weight;
    EXPECT_EQ(weight, cat.GetPersonality()->MatchAttitude(DataValue(100, 75), 11)) << "trait 11 of 1 or more";
}

} // namespace
} // namespace behaviourtest
