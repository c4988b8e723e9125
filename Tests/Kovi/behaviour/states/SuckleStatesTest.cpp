// Suckling from the bottle in the user's hand: how far the hand may pull the bottle away, who may keep drinking
// when the hand lets go, when the pet has eaten and when it is full, and a bottle that is deleted mid-drink.
#include "BoutTestSupport.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/toys/ToySprite3D.h"

#include <algorithm>
#include <memory>

namespace behaviourtest {
namespace {

// Action numbers as the pet pushes them. A newborn drinks with kNewborn in place of kSuckle and
// never gets kPull.
constexpr int kSuckle = 280, kPull = 281, kOnBack = 282, kNewborn = 431;

// Derived from ToySprite3D because a plain ToySprite is refused as a bottle. Its sounds are
// recorded instead of played.
class SuckleStatesBottle : public ToySprite3D {
public:
    void PlayFoleySound(EFoleySound sound, EFlavor) override { foley.push_back(sound); }
    std::vector<int> foley;
};

// A pet whose fullness, age and liveliness the test sets, and which records its meals and eye
// changes. These two lists are its own, so ClearRecords leaves them alone.
class SucklePet : public BoutPet {
public:
    explicit SucklePet(int16_t id) : BoutPet(id)
    {
        // The list needs its size before SetFullness writes into it at the end of this
        // constructor.
        record.biorhythms.SetSize(eBioCount);
        // The pet reads its fullness through this record, so a later SetFullness takes effect on
        // it at once.
        SetKoviInfo(&record);
        SetFullness(50);
    }
    bool GetIsNewborn() const override { return newborn; }
    void EyesClosed() override { eyes.push_back('c'); }
    void EyesNormal() override { eyes.push_back('o'); }
    void PetJustAteSomething(VrelSprite* food) override { meals.push_back(food); }
    int GetTraitValue2(const CharacterSprite* who, BehaviorTrait trait) const override
    {
        // Only the pet's own liveliness can be set; other traits and other characters answer 50.
        return who == this && trait == eTraitLiveliness ? liveliness : 50;
    }
    void SetFullness(int value) { record.biorhythms[eBioFullness].SetVal(value); }

    KoviInfo record;
    bool newborn = false;
    int liveliness = 50;
    std::vector<char> eyes;
    std::vector<VrelSprite*> meals;
};

class SuckleStatesTest : public BehaviourTest {
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        // Fixes the random choices made while drinking.
        platform::GlobalRandom().Seed(7);
        pet = std::make_unique<SucklePet>(11);
        // As the plan would: a reported step moves the pet on.
        pet->goals->moveOnWhenReported = true;
        bottle = std::make_unique<SuckleStatesBottle>();
        bottle->SetDrawRect(XRect(395, 290, 405, 310));
        // The hand starts exactly at the mouth, so no test begins with the bottle pulled away.
        Hand(0);
    }
    void TearDown() override
    {
        // The pet may still be drinking, and ending that touches the bottle, so the pet goes
        // first.
        pet.reset();
        bottle.reset();
        BehaviourTest::TearDown();
    }
    // The hand this far to the right of the mouth (the test pet's ball for UBall 3 is 103 pixels right of it).
    void Hand(int distance) { Get_ShlGlobals()->mCursorHistory[0] = XPoint(pet->location.x + 103 + distance, 300); }
    // Species and age are set before the command because entering the state already chooses the
    // first action. The records are cleared afterwards: tests count only what later frames do and
    // read the first action from Perception().
    void Start(bool dog = false, bool newborn = false)
    {
        pet->SetAdjValue(eAdjChrz, dog ? 1 : 0);
        pet->newborn = newborn;
        pet->SuckleSprite1(bottle.get());
        pet->ClearRecords();
        bottle->foley.clear();
    }
    void Frame()
    {
        SetFrame(++frame);
        pet->UpdateState();
    }
    std::vector<std::string> Steps() const
    {
        // The goal manager records other calls too; only entries that begin with "step" are
        // reports.
        std::vector<std::string> steps;
        for (const std::string& c : pet->goals->calls)
            if (c.rfind("step", 0) == 0) steps.push_back(c);
        return steps;
    }
    int Pushed(int u) const { return int(std::count(pet->pushed.begin(), pet->pushed.end(), u)); }

    std::unique_ptr<SucklePet> pet;
    std::unique_ptr<SuckleStatesBottle> bottle;
    uint32_t frame = 0;
};

TEST_F(SuckleStatesTest, TheBottlePulledAwayIsFollowedOnceAndTooFarEndsTheStep)
{
    struct Row {
        int distance;
        bool newborn;
        int pulls;
        std::vector<std::string> steps;
    } const rows[] = {
        {75, false, 0, {}},          {76, false, 1, {}},           {100, false, 1, {}},
        {101, false, 1, {"step 4"}}, {90, true, 0, {}},            {101, true, 0, {"step 4"}},
    };
    // Up to 75 the pet drinks on, from 76 it pulls, and past 100 the step fails. At 101 a grown
    // pet both pulls once and fails, while a newborn only fails.
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.distance << (r.newborn ? " newborn" : ""));
        pet->NewState(0);
        Start(false, r.newborn);
        // The script stays unfinished, so an action is pushed only because the hand moved. Five
        // frames with a single pull show that it is not repeated each frame.
        pet->finished = false;
        Hand(r.distance);
        // Stops early when the reported failure has moved the pet on, as later frames would no
        // longer be suckling.
        for (int i = 0; i < 5 && pet->GetCurrentState() == eStateSucklingStand; ++i) Frame();
        EXPECT_EQ(Pushed(kPull), r.pulls);
        EXPECT_EQ(Steps(), r.steps);
        if (r.pulls) {
            // The pull breaks off the sip under way, so the soft reset has to come first.
            EXPECT_EQ(pet->resets.front(), eResetSoft);
            ASSERT_FALSE(bottle->foley.empty());
            EXPECT_EQ(bottle->foley[0], 0) << "the bottle squeaks as it is pulled";
        }
    }
}

TEST_F(SuckleStatesTest, LettingGoOfTheBottleEndsTheStepUnlessAGrownCatTakesIt)
{
    struct Row {
        const char* name;
        bool dog, newborn;
        int state; // 0: the step failed and the plan moved the pet on
        std::vector<std::string> steps;
    } const rows[] = {
        {"dog", true, false, 0, {"step 4"}},
        {"newborn cat", false, true, 0, {"step 4"}},
        {"newborn dog", true, true, 0, {"step 4"}},
        {"grown cat", false, false, eStateSucklingOnBack, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        pet->NewState(0);
        pet->held = nullptr;
        // The hand must hold the bottle on entry, or there would be nothing to let go of below.
        pet->cursorHolds = true;
        Start(r.dog, r.newborn);
        pet->cursorHolds = false;
        // The release has to act in the middle of a sip, without waiting for the action to end.
        pet->finished = false;
        Frame();
        EXPECT_EQ(pet->GetCurrentState(), r.state);
        EXPECT_EQ(Steps(), r.steps);
        // The rows that failed are done; what follows concerns the cat that took the bottle.
        if (r.state != eStateSucklingOnBack) continue;
        ASSERT_EQ(pet->attaches.size(), 1u);
        EXPECT_EQ(pet->attaches[0].sprite, bottle.get());
        EXPECT_EQ(pet->attaches[0].ball, 119) << "the pet's ball for UBall 19";
        EXPECT_EQ(pet->pushed.back(), kOnBack);
        EXPECT_EQ(bottle->GetTuggingPet(), pet.get());
        EXPECT_EQ(bottle->GetTugMode(), 3);
        // It drinks on while nobody takes the bottle back.
        pet->finished = true;
        for (int i = 0; i < 3; ++i) Frame();
        EXPECT_EQ(pet->GetCurrentState(), eStateSucklingOnBack);
        EXPECT_TRUE(Steps().empty());
        // One push came when the cat took the bottle and one with each of the three finished
        // frames.
        EXPECT_EQ(Pushed(kOnBack), 4);
        pet->cursorHolds = true;
        // Leaves only the next frame's report and reset to be compared. The bottle's sounds are
        // kept.
        pet->ClearRecords();
        Frame();
        EXPECT_EQ(Steps(), std::vector<std::string>{"step 4"}) << "the hand took the bottle back";
        EXPECT_EQ(pet->resets, std::vector<int>{eResetSoft});
        pet->NewState(0);
        EXPECT_EQ(pet->held.get(), nullptr) << "let go when the state ends";
        EXPECT_EQ(bottle->GetTuggingPet(), nullptr);
        EXPECT_EQ(bottle->GetTugMode(), 0);
        // Sound 5 is the last one played, as the bottle is let go.
        EXPECT_EQ(bottle->foley.back(), 5);
    }
}

TEST_F(SuckleStatesTest, TheFirstSipFeedsThePetAndEveryTenthAfterIt)
{
    for (int state : {eStateSucklingStand, eStateSucklingOnBack}) {
        SCOPED_TRACE(state);
        pet->NewState(0);
        pet->meals.clear();
        // Standing, the pet needs the hand to hold the bottle; on its back, a hand that holds it
        // would end the step.
        pet->cursorHolds = state == eStateSucklingStand;
        Start();
        // The lying state is entered directly, without letting go first. Start has already given
        // the pet its bottle.
        if (state == eStateSucklingOnBack) pet->NewState(state);
        pet->finished = true;
        Frame();
        ASSERT_EQ(pet->meals.size(), 1u);
        EXPECT_EQ(pet->meals[0], bottle.get());
        // Nine more frames make ten sips with still one meal. The next one is the eleventh, ten
        // after the first, and feeds again.
        for (int i = 1; i < 10; ++i) Frame();
        EXPECT_EQ(pet->meals.size(), 1u);
        Frame();
        EXPECT_EQ(pet->meals.size(), 2u) << "the eleventh sip";
        EXPECT_EQ(pet->mSuckle.sips, 11);
        EXPECT_TRUE(Steps().empty()) << "not full";
    }
}

TEST_F(SuckleStatesTest, AFullPetStopsOnlyAfterMoreThanTenSips)
{
    struct Row {
        int fullness, liveliness;
        // Fullness decides: 95 never ends the step even at liveliness 100, while 96 ends it even
        // at liveliness 0.
        bool ends;
    } const rows[] = {{95, 100, false}, {96, 100, true}, {96, 0, true}, {100, 29, true}};
    for (bool onBack : {false, true})
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << (onBack ? "on its back" : "standing") << " fullness " << r.fullness
                                            << " liveliness " << r.liveliness);
            pet->NewState(0);
            pet->SetFullness(r.fullness);
            pet->liveliness = r.liveliness;
            pet->cursorHolds = !onBack;
            Start();
            if (onBack) pet->NewState(eStateSucklingOnBack);
            pet->finished = true;
            int sips = 0;
            // Each frame finishes one sip, so this counter equals the frames run. The bound of 400
            // ends the loop for a pet that never gets full.
            for (; sips < 400 && Steps().empty(); ++sips) Frame();
            if (!r.ends) {
                EXPECT_TRUE(Steps().empty());
                continue;
            }
            EXPECT_EQ(Steps(), std::vector<std::string>{"step 3"});
            // However full the pet is at the start, the first ten sips bring no report, so the
            // earliest end is the eleventh.
            EXPECT_GT(sips, 10);
            // The pet's own count can still be read after the report has moved it on.
            EXPECT_EQ(pet->mSuckle.sips, sips);
        }
}

TEST_F(SuckleStatesTest, ANewbornKeepsItsEyesClosedWhileItDrinksAndAfter)
{
    Start(false, true);
    EXPECT_EQ(pet->Perception().action, kNewborn);
    pet->finished = true;
    for (int i = 0; i < 20; ++i) Frame();
    // Start cleared the push made on entry, so these 20 are one for each finished frame.
    EXPECT_EQ(Pushed(kNewborn), 20);
    EXPECT_EQ(Pushed(kSuckle), 0);
    // The eye record is not cleared by Start, so this covers the entry into the state as well.
    EXPECT_EQ(std::count(pet->eyes.begin(), pet->eyes.end(), 'o'), 0);
    pet->eyes.clear();
    pet->NewState(0);
    // Leaving the state closes the eyes once more and does not open them.
    EXPECT_EQ(pet->eyes, std::vector<char>{'c'});
}

TEST_F(SuckleStatesTest, TheBottleKnowsItsDrinkerUntilTheDrinkingEnds)
{
    Start();
    EXPECT_EQ(pet->Perception().action, kSuckle);
    EXPECT_EQ(bottle->GetTuggingPet(), pet.get());
    EXPECT_EQ(bottle->GetTugMode(), 3);
    EXPECT_EQ(bottle->GetTarget(), pet.get());
    EXPECT_EQ(bottle->GetTargetRelation(), 2) << "drawn in front of the pet";
    // Starting to drink makes no sound; the only one expected comes when the state ends.
    EXPECT_TRUE(bottle->foley.empty());
    pet->NewState(0);
    EXPECT_EQ(bottle->GetTuggingPet(), nullptr);
    EXPECT_EQ(bottle->GetTugMode(), 0);
    EXPECT_EQ(bottle->GetTarget(), nullptr);
    EXPECT_EQ(bottle->GetTargetRelation(), -1);
    EXPECT_EQ(bottle->foley, std::vector<int>{5});
    // The pet must drop its own reference too, or it would keep a bottle it no longer drinks from.
    EXPECT_EQ(pet->mSuckle.bottle.get(), nullptr);
}

// The bottle may be deleted (its toy module unloaded, the scene torn down) while the pet drinks from it.
TEST_F(SuckleStatesTest, ABottleThatIsGoneFailsTheStepAndIsNotTouchedAgain)
{
    for (int state : {eStateSucklingStand, eStateSucklingOnBack}) {
        SCOPED_TRACE(state);
        // The first pass deleted the bottle, so the second needs a new one before the pet can
        // start.
        bottle = std::make_unique<SuckleStatesBottle>();
        pet->NewState(0);
        pet->cursorHolds = true;
        Start();
        if (state == eStateSucklingOnBack) {
            pet->cursorHolds = false;
            pet->NewState(state);
        }
        // Deleted while the state is active: from here the pet may find out only through its own
        // reference that the bottle is gone.
        bottle.reset();
        pet->finished = true;
        Frame();
        EXPECT_EQ(Steps(), std::vector<std::string>{"step 4"});
        // The action finished in this very frame, yet no meal may be counted from a missing
        // bottle. The list is not cleared between the passes.
        EXPECT_TRUE(pet->meals.empty());
        // Leaving the state normally resets the bottle's drinker and plays a sound; with the
        // bottle gone it must do neither.
        pet->NewState(0);
    }
}

// Something that is no ball-built toy cannot be drunk from.
TEST_F(SuckleStatesTest, ASpriteThatIsNoBottleFailsTheStep)
{
    ToySprite plain;
    pet->SuckleSprite1(&plain);
    // The command itself is accepted, and the failure is expected from the first frame after it.
    pet->ClearRecords();
    Frame();
    EXPECT_EQ(Steps(), std::vector<std::string>{"step 4"});
    // The pet leaves the state while the local sprite still exists, as it is destroyed before
    // TearDown removes the pet.
    pet->NewState(0);
}

} // namespace
} // namespace behaviourtest
