// From event to goal request: the reactions a pet has to what the user, toys and other pets do, read through a
// goal manager that records every request.
#include "PerceptionTestSupport.h"

#include "Kovi/behaviour/engine/XBrain.h"
#include "Kovi/heredity/VeterinaryHistory.h"
#include "Platform/Random.h"

#include <algorithm>
#include <functional>
#include <set>

namespace perceptiontest {
namespace {

// Fixture that turns one pushed event into the goal requests it caused. The tests mostly make a
// new pet for each case, so that goals, relations and recorded searches of one case can't colour
// the next.
class EventRulesTest : public PerceptionTest {
protected:
    // Pushes one event, handles the queue and answers the requests it made.
    std::vector<Request> Handle(OurPet& pet, EventName kind, VrelSprite* s1, VrelSprite* s2)
    {
        // Only the requests are cleared here. The recorded searches pile up over calls, so a test
        // that counts them needs a pet that has handled nothing yet.
        pet.goals->requests.clear();
        pet.PushEvent(kind, s1, s2);
        pet.HandleEvents();
        return pet.goals->requests;
    }
    // Reduces the requests to their goal kinds, in the order they were made, for comparison with a
    // table row.
    static std::vector<int> GoalsOf(const std::vector<Request>& requests)
    {
        std::vector<int> out;
        for (const Request& r : requests) out.push_back(r.goal);
        return out;
    }
    // Next free session id; counting up gives each pet and thing of a test an id of its own.
    int16_t mNextId = 400;
};

// The dogginess trait decides, not the species: at 100 both the dog and the cat ask for training,
// while a dog at 99 does not.
TEST_F(EventRulesTest, AHandHeldTreatMakesADogTrainAndACatNot)
{
    struct Case {
        const char* name;
        bool cat;
        int dogginess;
        std::vector<int> goals;
    } cases[] = {
        {"dog", false, 100, {eGoalTrainTricks}},
        {"cat", true, 0, {}},
        {"doggy cat", true, 100, {eGoalTrainTricks}},
        {"cattish dog", false, 99, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OurPet& pet = Pet(c.cat, mNextId++);
        pet.traits[eTraitDogginess] = c.dogginess;
        VrelSprite& treat = Thing(mNextId++, {{eAdjType, 6}, {eAdjTasty, 90}, {eAdjEdible, 100}, {eAdjToyz, 1}});
        const std::vector<Request> got = Handle(pet, eEventGrabbed, &treat, cursor);
        EXPECT_EQ(GoalsOf(got), c.goals);
        if (!got.empty()) {
            EXPECT_EQ(got[0].priority, 99);
            EXPECT_EQ(got[0].sprite1, &treat);
            EXPECT_EQ(got[0].sprite2, cursor);
        }
        // This holds for all four pets, so the search is made and forced even where no training is
        // requested.
        ASSERT_EQ(pet.goals->searches.size(), 1u);
        EXPECT_TRUE(pet.goals->searches[0].force) << "a trainable treat forces the goal search";
        EXPECT_GE(pet.played, 1);
    }
    // A treat that is a toy bone is no treat.
    OurPet& dog = Pet(false, mNextId++);
    dog.traits[eTraitDogginess] = 100;
    // The bone is tastier than the treat above, 95 against 90, and just as edible, so the eAdjToyz
    // value of 5 in place of 1 is what rules it out.
    VrelSprite& bone = Thing(mNextId++, {{eAdjType, 6}, {eAdjTasty, 95}, {eAdjEdible, 100}, {eAdjToyz, 5}});
    EXPECT_TRUE(GoalsOf(Handle(dog, eEventGrabbed, &bone, cursor)).empty());
}

// The treat in the hand is reported again every few seconds, and wiggled as a gesture: the training under way with
// it must go on, not be replaced by a fresh one back at its first wait.
TEST_F(EventRulesTest, ATreatHeldOutAgainLeavesTheTrainingWithItGoingOn)
{
    OurPet& dog = Pet(false, mNextId++);
    dog.traits[eTraitDogginess] = 100;
    // With passOn set, the recorder also hands requests to the real goal manager. The test needs
    // that, because the rule looks at the training already under way and the checks read slot 0
    // and the active goal.
    dog.goals->passOn = true;
    dog.goals->SetGoalProcessing(false);
    VrelSprite& treat = Thing(mNextId++, {{eAdjType, 6}, {eAdjTasty, 90}, {eAdjEdible, 100}, {eAdjToyz, 1}});
    VrelSprite& other = Thing(mNextId++, {{eAdjType, 6}, {eAdjTasty, 95}, {eAdjEdible, 100}, {eAdjToyz, 1}});
    // Counts training requests only, as the same event may ask for other goals too.
    const auto trainings = [](const std::vector<Request>& requests) {
        return std::count_if(requests.begin(), requests.end(),
                             [](const Request& r) { return r.goal == eGoalTrainTricks; });
    };
    ASSERT_EQ(trainings(Handle(dog, eEventGrabbed, &treat, cursor)), 1);
    // The kind alone could not show a restart, since a fresh training has the same kind; an
    // unchanged serial shows that it is still the same goal.
    const uint32_t training = dog.goals->GetActiveGoalSerial();
    for (EventName kind : {eEventPresented, eEventWiggledOver, eEventGrabbed, eEventTakenOut}) {
        SCOPED_TRACE(int(kind));
        EXPECT_EQ(trainings(Handle(dog, kind, &treat, cursor)), 0);
        EXPECT_EQ(dog.goals->GetGoal(0).kind, eGoalTrainTricks);
        EXPECT_EQ(dog.goals->GetActiveGoalSerial(), training);
    }
    EXPECT_EQ(trainings(Handle(dog, eEventPresented, &other, cursor)), 1) << "another treat";
    // Deleting beyond index -1 takes in slot 0 and so empties the stack. With no training left,
    // the first treat may start one again.
    dog.goals->DeleteAllGoalsBeyondIndex(-1, true);
    EXPECT_EQ(trainings(Handle(dog, eEventPresented, &treat, cursor)), 1) << "once the training is over";
}

// The same can and hand give different results by pet: the cat is sprayed and counts as
// disciplined, while a dog with confidence 100 gets an emotional goal and no discipline.
TEST_F(EventRulesTest, TheWateringCanSpraysACatAndGivesAConfidentDogWaterPlay)
{
    OurPet& cat = Pet(true, mNextId++);
    VrelSprite& can = Thing(mNextId++, {{eAdjToyz, 37}});
    std::vector<Request> got = Handle(cat, eEventApplied, &can, cursor);
    ASSERT_EQ(GoalsOf(got), std::vector<int>{eGoalSprayed});
    EXPECT_EQ(got[0].priority, 100);
    EXPECT_EQ(std::vector<int>(got[0].values, got[0].values + 3), (std::vector<int>{473, 1, -1}));
    EXPECT_EQ(cat.disciplined, 1);
    // Being sprayed also leaves this biorhythm at zero, a side effect beside the goal request.
    EXPECT_EQ(GetPetBiorhythm(cat, eBioHorniness), 0);

    // The first value of the emotional goal is drawn at random, so the test accepts membership in
    // this set over twelve seeds instead of one fixed number.
    const std::set<int> waterPlay = {180, 175, 176, 178, 179, 188, 181, 182, 183, 184, 187, 172, 194, 197, 200};
    for (int seed = 1; seed <= 12; ++seed) {
        platform::GlobalRandom().Seed(seed);
        OurPet& dog = Pet(false, mNextId++);
        dog.traits[eTraitConfidence] = 100;
        got = Handle(dog, eEventApplied, &can, cursor);
        ASSERT_EQ(GoalsOf(got), std::vector<int>{eGoalEmotional}) << "seed " << seed;
        EXPECT_EQ(got[0].priority, 99);
        EXPECT_TRUE(waterPlay.count(got[0].values[0])) << got[0].values[0];
        EXPECT_EQ(dog.disciplined, 0);
    }
    // Water on the can's way through the air is no spray.
    OurPet& other = Pet(true, mNextId++);
    // Can, hand and species are those of the sprayed cat above; only the event kind differs, so
    // the kind alone keeps this pet dry.
    EXPECT_TRUE(Handle(other, eEventThrown, &can, cursor).empty());
}

// Starting from fleas 70 and sickness 30, flavour 26 clears the fleas but raises sickness to 50,
// flavour 25 clears sickness and leaves the fleas, and flavour 24 changes neither. Only a
// biorhythm that was reset is written to the vet history.
TEST_F(EventRulesTest, MedicineByFlavourResetsItsBiorhythmAndRecordsIt)
{
    // Keys of the flea and sickness series in the vet history. FindDiagnosticInfo turns a key into
    // a series index, or -1 if nothing was recorded under it.
    constexpr uint32_t kFlea = 0x4D464C45, kSick = 0x4D53434B;
    struct Case {
        int flavour;
        int fleas, sickness; // after, from 70 and 30
        uint32_t code;       // 0 none
        std::vector<int> goals;
    } cases[] = {
        {26, 0, 50, kFlea, {eGoalEmotional}},
        {25, 70, 0, kSick, {}},
        {24, 70, 30, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flavour);
        OurPet& pet = Pet(false, mNextId++);
        // The two start values differ, so the recorded number also shows which biorhythm it was
        // taken from.
        pet.record.biorhythms[eBioFleas].SetVal(70);
        pet.record.biorhythms[eBioSickness].SetVal(30);
        VrelSprite& pill = Thing(mNextId++, {{eAdjMedicine, 100}, {eAdjFlavor, c.flavour}});
        EXPECT_EQ(GoalsOf(Handle(pet, eEventApplied, &pill, cursor)), c.goals);
        EXPECT_EQ(GetPetBiorhythm(pet, eBioFleas), c.fleas);
        EXPECT_EQ(GetPetBiorhythm(pet, eBioSickness), c.sickness);
        // Both keys are looked up for each pill, so a medicine that wrote to the other series as
        // well would be noticed.
        for (uint32_t code : {kFlea, kSick}) {
            const int series = pet.record.vetHistory->FindDiagnosticInfo(code);
            if (code != c.code) {
                EXPECT_EQ(series, -1);
                continue;
            }
            ASSERT_GE(series, 0);
            // The history must be written before the reset: for flea medicine it holds 70, though
            // the biorhythm already reads 0.
            EXPECT_EQ(pet.record.vetHistory->series[series]->values[0], code == kFlea ? 70 : 30)
                << "the value before the reset";
        }
    }
    // Flea medicine on a sick pet sprays it instead.
    OurPet& sick = Pet(false, mNextId++);
    // The pill is the same as in the first row; only the sickness before treatment differs, 70
    // instead of 30, and that turns the cure into a spraying.
    sick.record.biorhythms[eBioSickness].SetVal(70);
    VrelSprite& pill = Thing(mNextId++, {{eAdjMedicine, 100}, {eAdjFlavor, 26}});
    EXPECT_EQ(GoalsOf(Handle(sick, eEventApplied, &pill, cursor)), std::vector<int>{eGoalSprayed});
}

// The order of the rules shows in the rows. Insanity comes before nearness, but a dependant
// switches it off, so the insane cat with a dependant falls through to the near rule and is
// sprayed at 100. A far cat runs away unless it has a dependant, and then it does nothing.
TEST_F(EventRulesTest, ALoudNoiseTakesTheFirstRuleThatMatches)
{
    struct Case {
        const char* name;
        bool cat;
        int insanity;
        bool near, dependent;
        std::vector<int> goals;
        int priority;
    } cases[] = {
        {"insane", false, 100, true, false, {eGoalInsanity}, 99},
        {"insane with a dependant", true, 100, true, true, {eGoalSprayed}, 100},
        {"near", false, 0, true, false, {eGoalSprayed}, 100},
        {"far cat", true, 0, false, false, {eGoalRunAwayFromSprite}, 98},
        {"far cat with a dependant", true, 0, false, true, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OurPet& pet = Pet(c.cat, mNextId++);
        pet.traits[eTraitInsanity] = c.insanity;
        // No sprite here carries the id 999; for this rule it is enough that a dependent id is
        // set.
        if (c.dependent) pet.SetDependentID(999);
        VrelSprite& balloon = Thing(mNextId++, {}, c.near ? XPoint(330, 330) : XPoint(900, 900));
        const std::vector<Request> got = Handle(pet, eEventLoudNoise, &balloon, cursor);
        EXPECT_EQ(GoalsOf(got), c.goals);
        if (!got.empty()) {
            EXPECT_EQ(got[0].priority, c.priority);
        }
    }
    // A far dog reacts only now and then, and then emotionally.
    std::set<std::vector<int>> seen;
    // Forty seeds gather the distinct outcomes in a set. Both doing nothing and the emotional goal
    // must turn up, and no third outcome may.
    for (int seed = 1; seed <= 40; ++seed) {
        platform::GlobalRandom().Seed(seed);
        OurPet& dog = Pet(false, mNextId++);
        dog.traits[eTraitInsanity] = 0;
        VrelSprite& balloon = Thing(mNextId++, {}, {900, 900});
        const std::vector<Request> got = Handle(dog, eEventLoudNoise, &balloon, cursor);
        seen.insert(GoalsOf(got));
        if (!got.empty()) {
            EXPECT_EQ(got[0].values[0], 502);
        }
    }
    EXPECT_EQ(seen, (std::set<std::vector<int>>{{}, {eGoalEmotional}}));
}

// Each row starts from the normal shell mode with a hand that has just moved, and setUp changes
// only what the row is about. For example, 2401 still frames is one past the period of 2400, so
// that row expects no request.
TEST_F(EventRulesTest, TheCursorsEventsByKind)
{
    struct Case {
        const char* name;
        bool cat;
        EventName kind;
        // Runs after the shared state was reset and the pet was made, just before the event. It
        // may be empty, so the loop tests it before the call.
        std::function<void(OurPet&)> setUp;
        std::vector<int> goals;
        int priority;
    } cases[] = {
        {"update: a dog follows the hand", false, eEventCursorUpdate, {}, {eGoalFollowSprite}, 98},
        {"update: a cat eyes a hand above the horizon", true, eEventCursorUpdate,
         [this](OurPet&) { cursor->SetDrawRect(XRect(500, -30, 510, -20)); }, {eGoalBeOnLedge}, 99},
        {"update: the hand its command works with", false, eEventCursorUpdate,
         [this](OurPet& p) { p.Perception().partner = cursor; }, {}, 0},
        {"still hand in the adoption centre", false, eEventCursorWiggled,
         [](OurPet&) { Get_ShlGlobals()->mShlMode = EShlMode(0); }, {eGoalEnterPetDoor}, 99},
        {"still hand with a dependant", false, eEventCursorWiggled,
         [](OurPet& p) { Get_ShlGlobals()->mShlMode = EShlMode(0), p.SetDependentID(9); }, {}, 0},
        {"still hand past the period", false, eEventCursorWiggled,
         [this](OurPet&) { cursor->mStillFrames = 2401; }, {}, 0},
        {"full screen", true, eEventFullscreenEntered, {}, {eGoalEmotional}, 99},
        {"bedtime without a basket", false, eEventBedtime, {}, {}, 0},
        {"bedtime", false, eEventBedtime, [this](OurPet&) { Thing(mNextId++, {{eAdjToyz, 2}}); },
         {eGoalInBasket}, 98},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shell mode, cursor rectangle and still frames are shared and changed by some rows, so
        // they are put back first. Things are not reset, which is why the bedtime row without a
        // basket has to stand before the one that makes a basket.
        Get_ShlGlobals()->mShlMode = eShlNormal;
        cursor->SetDrawRect(XRect(500, 500, 510, 510));
        cursor->mStillFrames = 0;
        OurPet& pet = Pet(c.cat, mNextId++);
        // At independence 0 a hand still for 2400 frames already counts, so the rows don't depend
        // on the trait the pet would otherwise have.
        pet.traits[eTraitIndependence] = 0;
        if (c.setUp) c.setUp(pet);
        const std::vector<Request> got = Handle(pet, c.kind, Get_EmptySprite(), cursor);
        EXPECT_EQ(GoalsOf(got), c.goals);
        if (!got.empty()) {
            EXPECT_EQ(got[0].priority, c.priority);
        }
        if (c.kind == eEventFullscreenEntered && !got.empty()) {
            EXPECT_EQ(got[0].values[0], 515);
        }
        if (c.kind == eEventCursorUpdate && !got.empty() && got[0].goal == eGoalFollowSprite) {
            EXPECT_EQ(got[0].sprite2, cursor);
            // The distance to keep comes from the pet's own perception and is not a constant.
            EXPECT_EQ(got[0].values[0], pet.Perception().nearDistance);
            // No seed is set in this test, so both possible values are accepted.
            EXPECT_TRUE(got[0].values[1] == 1 || got[0].values[1] == 27);
        }
    }
}

// At independence 0 the period is 2400 frames: 2400 and 4800 are whole multiples and call for
// company, 1200 and 2401 are not. At independence 100 the pet ignores 2400 frames and reacts at
// 18000.
TEST_F(EventRulesTest, AHandLeftStillForWholePeriodsCallsForCompany)
{
    struct Case {
        int independence, still;
        std::vector<int> goals;
    } cases[] = {
        {0, 2400, {eGoalLonely}}, {0, 4800, {eGoalLonely}}, {0, 2401, {}}, {0, 1200, {}},
        {100, 2400, {}},          {100, 18000, {eGoalLonely}},
    };
    // In the nursery a pet never goes for the door.
    MakeArea("Nursery", true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.independence << " " << c.still);
        OurPet& pet = Pet(false, mNextId++);
        pet.traits[eTraitIndependence] = c.independence;
        // The still frames are written straight into the cursor, so no frames have to pass.
        cursor->mStillFrames = c.still;
        EXPECT_EQ(GoalsOf(Handle(pet, eEventCursorWiggled, Get_EmptySprite(), cursor)), c.goals);
    }
    // Elsewhere it goes for the door a quarter of the time.
    MakeArea("Porch", true);
    std::set<std::vector<int>> seen;
    for (int seed = 1; seed <= 30; ++seed) {
        platform::GlobalRandom().Seed(seed);
        OurPet& pet = Pet(false, mNextId++);
        pet.traits[eTraitIndependence] = 0;
        cursor->mStillFrames = 2400;
        seen.insert(GoalsOf(Handle(pet, eEventCursorWiggled, Get_EmptySprite(), cursor)));
    }
    // Only the presence of both outcomes over thirty seeds is checked, not how often each comes.
    EXPECT_EQ(seen, (std::set<std::vector<int>>{{eGoalLonely}, {eGoalEnterPetDoor}}));
}

// Who acts and how the pet feels about them choose the reaction. Taking out the other pet leads to
// a greeting for that pet, taking out the pet itself to a greeting for the user, and a bump in
// which the pet is its own actor is ignored.
TEST_F(EventRulesTest, AnotherPetsDoingsByKind)
{
    struct Case {
        EventName kind;
        // Relationship level towards the other pet. For eEventPutIn, level 0 gives an emotional
        // goal starting with 509, level 1 gives nothing and level 2 gives one starting with 501.
        int level;
        bool self;
        std::vector<int> goals;
        int priority;
        // First three goal values, compared only if a request was made; rows that expect no goal
        // leave them at zero.
        int values[3];
    } cases[] = {
        {eEventTakenOut, 0, false, {eGoalGreetPet}, 98, {-1, -1, -1}},
        {eEventTakenOut, 0, true, {eGoalGreetUser}, 98, {-1, -1, -1}},
        {eEventPutIn, 0, false, {eGoalEmotional}, 98, {509, 1, 0}},
        {eEventPutIn, 1, false, {}, 0, {}},
        {eEventPutIn, 2, false, {eGoalEmotional}, 98, {501, 0, 0}},
        {eEventBumped, 0, false, {eGoalNudged}, 100, {-1, -1, -1}},
        {eEventBumped, 0, true, {}, 0, {}},
        {eEventAmbushed, 0, false, {eGoalWrestlePet}, 100, {0, 0, -1}},
        {eEventWrestled, 0, false, {eGoalWrestlePet}, 100, {0, 1, -1}},
        {eEventCatFight, 0, false, {eGoalCatFight}, 100, {0, 1, -1}},
        {eEventPetted, 0, false, {}, 0, {}},
        {eEventDisciplined, 0, false, {eGoalEmotional}, 98, {508, 1, 0}},
        {eEventDisciplined, 3, false, {}, 0, {}},
        {EventName(45), 0, false, {}, 0, {}},
        {eEventBehindPetDoor, 0, false, {eGoalAdoptionKitFaceoff}, 98, {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " level " << c.level << " self " << c.self);
        OurPet& pet = Pet(false, mNextId++);
        OurPet& other = Pet(true, mNextId++);
        // The second member marks the other pet as known. With false, as in the tests for unknown
        // things, the event would go to the rule for unfamiliar sprites.
        pet.relations[&other] = {c.level, true};
        // The actor is passed as both sprites of the event, and self makes it the very pet that
        // handles the event.
        VrelSprite* actor = c.self ? static_cast<VrelSprite*>(&pet) : &other;
        const std::vector<Request> got = Handle(pet, c.kind, actor, actor);
        EXPECT_EQ(GoalsOf(got), c.goals);
        if (got.empty()) continue;
        EXPECT_EQ(got[0].priority, c.priority);
        EXPECT_EQ(std::vector<int>(got[0].values, got[0].values + 3), std::vector<int>(c.values, c.values + 3));
        // The goals for putting in and disciplining are emotions of the pet itself, and a greeting
        // for the user is not about the other pet, so sprite2 is checked only for the remaining
        // rows.
        const bool aboutTheOther = c.kind != eEventPutIn && c.kind != eEventDisciplined && !c.self;
        if (aboutTheOther) {
            EXPECT_EQ(got[0].sprite2, actor);
        }
    }
    // Petting another pet makes a pet that does not like it jealous of it.
    OurPet& pet = Pet(false, mNextId++);
    OurPet& other = Pet(true, mNextId++);
    // No relation is set up for this pair, so the pet meets the other with the default feelings of
    // the test pet.
    Handle(pet, eEventPetted, &other, &other);
    EXPECT_EQ(pet.GetEmotionManager()->GetEmotionValueTowardsSprite(eEmotionJealous, &other), 100);
    // A pet with a dependant comes out to carry it.
    OurPet& mother = Pet(true, mNextId++);
    OurPet& kitten = Pet(true, mNextId++);
    // Unlike in the noise test, the id must belong to a real pet, because the request has to name
    // the kitten as its second sprite. Without a dependant the same event gave eGoalGreetUser
    // above.
    mother.SetDependentID(kitten.GetSessionID());
    const std::vector<Request> got = Handle(mother, eEventTakenOut, &mother, &mother);
    ASSERT_EQ(GoalsOf(got), std::vector<int>{eGoalCarryPet});
    EXPECT_EQ(got[0].sprite2, &kitten);
}

// A character gets 99 even with no hand involved; other things get 98 if the hand is the second
// sprite and 75 if it is the empty sprite.
TEST_F(EventRulesTest, AnUnknownThingIsInvestigatedWithAPriorityByWhoBroughtIt)
{
    struct Case {
        const char* name;
        int chrz;
        bool byHand;
        int priority;
    } cases[] = {
        {"by hand", -1, true, 98},
        {"by itself", -1, false, 75},
        {"a character", 2, false, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OurPet& pet = Pet(false, mNextId++);
        // A pet with confidence 0 may run away instead, as the test of the timid pet shows, so the
        // trait is set to a middle value.
        pet.traits[eTraitConfidence] = 50;
        VrelSprite& thing = Thing(mNextId++, {{eAdjType, 6}, {eAdjChrz, c.chrz}});
        pet.relations[&thing] = {0, false};
        const std::vector<Request> got =
            Handle(pet, eEventDropped, &thing, c.byHand ? static_cast<VrelSprite*>(cursor) : Get_EmptySprite());
        ASSERT_EQ(GoalsOf(got), std::vector<int>{eGoalInvestigateSprite});
        EXPECT_EQ(got[0].priority, c.priority);
        EXPECT_EQ(got[0].sprite1, &thing);
        EXPECT_TRUE(pet.goals->searches.empty()) << "an unfamiliar sprite ends the event";
    }
    // A running investigation of a toy gives way only to something mouse-like.
    OurPet& pet = Pet(false, mNextId++);
    // The first investigation has to reach the real goal stack, or the later events would find
    // nothing running that they could give way to.
    pet.goals->passOn = true;
    pet.traits[eTraitConfidence] = 50;
    VrelSprite& toy = Thing(mNextId++, {{eAdjType, 6}});
    VrelSprite& other = Thing(mNextId++, {{eAdjType, 6}});
    VrelSprite& mouse = Thing(mNextId++, {{eAdjType, 6}, {eAdjMouselike, 80}});
    // All three are marked as not known, so each drop reaches the rule for unfamiliar sprites.
    for (VrelSprite* s : {&toy, &other, &mouse}) pet.relations[s] = {0, false};
    EXPECT_EQ(GoalsOf(Handle(pet, eEventDropped, &toy, Get_EmptySprite())), std::vector<int>{eGoalInvestigateSprite});
    // The investigation of the first toy is still under way, so a second ordinary toy is turned
    // down, and the mouse-like one that follows gets through.
    EXPECT_TRUE(Handle(pet, eEventDropped, &other, Get_EmptySprite()).empty());
    EXPECT_EQ(GoalsOf(Handle(pet, eEventDropped, &mouse, Get_EmptySprite())), std::vector<int>{eGoalInvestigateSprite});
}

// A thing the pet never comes to know is noticed again and again: a timid pet's flight from it goes on, not
// started over at every notice, while something else unknown still makes it flee.
TEST_F(EventRulesTest, ATimidPetRunningAwayFromAThingNoticedAgainKeepsTheFlightUnderWay)
{
    // Counts flights from one given sprite, so that a flight from the other thing is not mistaken
    // for a restart.
    const auto flights = [](const std::vector<Request>& requests, VrelSprite* from) {
        return std::count_if(requests.begin(), requests.end(), [&](const Request& r) {
            return r.goal == eGoalRunAwayFromSprite && r.sprite1 == from;
        });
    };
    OurPet& pet = Pet(false, mNextId++);
    pet.goals->passOn = true;
    pet.goals->SetGoalProcessing(false);
    pet.traits[eTraitConfidence] = 0;
    VrelSprite& thing = Thing(mNextId++, {{eAdjType, 6}});
    VrelSprite& other = Thing(mNextId++, {{eAdjType, 6}});
    pet.relations[&thing] = {0, false};
    pet.relations[&other] = {0, false};
    platform::GlobalRandom().Seed(5);
    int tries = 0;
    // The condition does all the work. It repeats the notice until a flight is requested, leaving
    // tries below 200, or gives up with tries at 200, which the assertion after it reports.
    while (flights(Handle(pet, eEventNoticedPet, &thing, cursor), &thing) == 0 && ++tries < 200) {
    }
    ASSERT_LT(tries, 200) << "a timid pet flees from an unknown thing now and then";
    // Confirms that the request became a goal on the stack, since the following checks are about a
    // flight under way and not just one asked for.
    ASSERT_NE(pet.goals->GetCurrentGoalOf(eGoalRunAwayFromSprite, &thing, nullptr, 98), nullptr);
    int again = 0;
    // Flight is a matter of chance, so one quiet notice would prove little; a hundred notices are
    // summed up.
    for (int i = 0; i < 100; ++i) again += int(flights(Handle(pet, eEventNoticedPet, &thing, cursor), &thing));
    EXPECT_EQ(again, 0) << "the flight under way is not offered again";
    int fromOther = 0;
    // Stops at the first flight from the other thing, so the sum ends at 1. The limit of 200 keeps
    // a pet that no longer flees from looping for ever.
    for (int i = 0; i < 200 && fromOther == 0; ++i)
        fromOther += int(flights(Handle(pet, eEventNoticedPet, &other, cursor), &other));
    EXPECT_EQ(fromOther, 1) << "another unknown thing";
}

TEST_F(EventRulesTest, LedgesRemovedDropAPetOnALedgeAndClearLedgeGoalsOfOthers)
{
    OurPet& onLedge = Pet(true, mNextId++);
    onLedge.goals->passOn = true;
    onLedge.NewState(eStateBeOnLedge);
    // The qualified call goes straight to the real goal manager, past the recorder, and so plants
    // a goal without any event.
    onLedge.goals->GoalManager::AddGoal(GoalToken(eGoalBeOnLedge, 99, Get_EmptySprite(), Get_EmptySprite(), 0, -1, -1));
    Handle(onLedge, eEventLedgesRemoved, Get_EmptySprite(), Get_EmptySprite());
    EXPECT_EQ(onLedge.states.back(), eStateDropped);
    EXPECT_FALSE(onLedge.goals->GetGoalProcessing());
    // A kind of -1 marks an empty slot, so in slot 0 it means that no goal is left.
    EXPECT_EQ(onLedge.goals->GetGoal(0).kind, -1);

    OurPet& below = Pet(false, mNextId++);
    below.goals->passOn = true;
    below.goals->SetGoalProcessing(false);
    // Ledge goals are added both before and after the sleep goal. Both must go, while sleep is
    // kept and stands in slot 0 with nothing behind it.
    below.goals->GoalManager::AddGoal(GoalToken(eGoalBeOnLedge, 90, Get_EmptySprite(), Get_EmptySprite(), 0, -1, -1));
    below.goals->GoalManager::AddGoal(GoalToken(eGoalSleep, 95, Get_EmptySprite(), Get_EmptySprite(), 1, 1, 0));
    below.goals->GoalManager::AddGoal(GoalToken(eGoalBeOnLedge, 80, Get_EmptySprite(), Get_EmptySprite(), 0, -1, -1));
    // Forgets the states the pet has been in so far, so that an entry found at the end could come
    // only from the event.
    below.states.clear();
    Handle(below, eEventLedgesRemoved, Get_EmptySprite(), Get_EmptySprite());
    EXPECT_EQ(below.goals->GetGoal(0).kind, eGoalSleep);
    EXPECT_EQ(below.goals->GetGoal(1).kind, -1);
    EXPECT_TRUE(below.states.empty());
}

// All three requests come from ordinary events, with priorities 98, 99 and 100. Awake, the pet
// stacks them with the highest first; asleep, it takes on only the nudge at 100.
TEST_F(EventRulesTest, ASleepingPetKeepsOnlyPriorityHundredOnTheRealGoalManager)
{
    for (bool asleep : {false, true}) {
        SCOPED_TRACE(asleep ? "asleep" : "awake");
        OurPet& pet = Pet(false, mNextId++);
        pet.asleep = asleep;
        pet.traits[eTraitIndependence] = 0;
        pet.goals->passOn = true;
        pet.goals->SetGoalProcessing(false);
        OurPet& other = Pet(true, mNextId++);
        pet.PushEvent(eEventCursorUpdate, Get_EmptySprite(), cursor);     // follow the hand, 98
        pet.PushEvent(eEventFullscreenEntered, Get_EmptySprite(), cursor); // emotional, 99
        pet.PushEvent(eEventBumped, &other, &other);                       // nudged, 100
        pet.HandleEvents();
        std::vector<int> stack;
        // Reads the stack and not the recorded requests, since a request can be recorded and still
        // be refused by the manager. The walk ends at the first empty slot, or at kSlots if the
        // stack is full.
        for (int i = 0; i < GoalManager::kSlots && pet.goals->GetGoal(i).kind != -1; ++i)
            stack.push_back(pet.goals->GetGoal(i).kind);
        if (asleep)
            EXPECT_EQ(stack, std::vector<int>{eGoalNudged});
        else
            EXPECT_EQ(stack, (std::vector<int>{eGoalNudged, eGoalEmotional, eGoalFollowSprite}));
    }
}

} // namespace
} // namespace perceptiontest
