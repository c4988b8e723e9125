// Eating: a pet at a bowl of our least food, drink and bowl sprites, its bites' effect on its drives, which food
// it accepts, the food it holds in its mouth and the food it takes from the hand. The pet's script is the
// test's: each frame it raises the cues the test asks for and finishes the action when told.
#include "Kovi/behaviour/BehaviourTestSupport.h"
#include "Kovi/behaviour/states/EatingStates.h"
#include "Kovi/heredity/BehaviorDescriptor.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/heredity/Personality.h"
#include "Kovi/toys/SpriteDrinkable.h"
#include "Kovi/toys/Sprite_Food.h"
#include "Kovi/world/HandWorld.h"
#include "Platform/Random.h"
#include "Platform/Trace.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace worldtest {
namespace {

using behaviourtest::RecordingGoalManager;

// Replaces what a real pet would take from its script, skeleton and age with plain fields the test
// writes, while the eating states and PetSprite's own bite handling still run. PushUAction and
// MapAndPlayPetSound only log their argument, so a test can check what was asked for.
class EatingPet : public TestBreed<PetSprite> {
public:
    EatingPet()
    {
        goals = new RecordingGoalManager(this);
        SetGoalManager(goals);
        // The history and the attitudes are in place before the record is handed over. The pet
        // works on this very record, so Drive and the tests read its changes straight from it.
        record.vetHistory = std::make_unique<VeterinaryHistory>();
        record.spriteAttitudes = std::make_unique<SpriteDescriptor>();
        SetKoviInfo(&record);
    }
    bool PopScript(int* result) override
    {
        // Both masks are overwritten on each call, so a cue lasts no longer than the test asks for
        // it. The result is kStepStackRanOut on a finished action and 0 on one still playing.
        mCueMask = cues;
        mLayerCueMask = layerCues;
        if (result) *result = ready ? kStepStackRanOut : 0;
        return false;
    }
    void PushUAction(int u) override { actions.push_back(u); }
    void MapAndPlayPetSound(PetSoundType s) override { sounds.push_back(s); }
    // The ball number is ignored: every ball lies at chin, so moving that one point moves the
    // mouth.
    XPoint GetBallPoint(int) override { return chin; }
    bool GetIsAtBreedableAge() const override { return breedable; }
    int GetTraitValue2(const CharacterSprite* who, BehaviorTrait trait) const override
    {
        // A trait not listed, or a question about another character, answers 50, so a test row
        // names only the traits it depends on.
        const auto it = traits.find(trait);
        return who == this && it != traits.end() ? it->second : 50;
    }
    void PetJustAteSomething(VrelSprite* food) override
    {
        // Counts the bite and then passes it on, since the base class makes the changes to the
        // drives that the tests measure.
        ++bites;
        PetSprite::PetJustAteSomething(food);
    }
    int Drive(PetBiorhythm which) const { return record.biorhythms[which].GetVal(); }
    void SetDrive(PetBiorhythm which, int value) { record.biorhythms[which].SetVal(value); }
    // One frame of the running state with these cues, the action finished or not.
    void Frame(uint32_t frameCues, bool finished)
    {
        // Cues and the finished flag must be stored before UpdateState, because PopScript copies
        // them from here during the update.
        cues = frameCues;
        ready = finished;
        ++Get_ShlGlobals()->mFrameCount;
        UpdateState();
    }
    bool Reported(int status) const
    {
        return std::find(goals->calls.begin(), goals->calls.end(), "step " + std::to_string(status)) !=
               goals->calls.end();
    }

    KoviInfo record;
    RecordingGoalManager* goals;
    // Bit masks with bit n standing for cue n. Frame sets only cues; a test that uses layerCues
    // has to set and clear it itself.
    uint32_t cues = 0, layerCues = 0;
    bool ready = false;
    bool breedable = false;
    // With the food placed by Food, this default lies 60 pixels left of it and halfway down its
    // height.
    XPoint chin{200, 380};
    std::map<int, int> traits;
    std::vector<int> actions, sounds;
    int bites = 0;
};

// Cue(4) | Cue(17) gives 0x20010. The number has to stay within 0 to 31 for the shift to be
// defined.
constexpr uint32_t Cue(int c) { return 1u << c; }

class EatingStatesTest : public HandWorldTest {
protected:
    void SetUp() override
    {
        HandWorldTest::SetUp();
        SBehaviorRegistry::Initialize();
        // Some outcomes depend on chance, so a fixed seed makes each run draw the same numbers.
        platform::GlobalRandom().Seed(4);
        m_pet = &Put<EatingPet>(XRect(100, 300, 300, 400), "Pet");
        m_pet->SetPhysical(false);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the registry goes first, then the world.
        SBehaviorRegistry::Finalize();
        HandWorldTest::TearDown();
    }

public:
    // Public, like Meal, because the table rows call both through an EatingStatesTest reference,
    // and a test class derived from the fixture may not reach protected members that way.
    template <class T>
    T& Food()
    {
        auto& food = Put<T>(XRect(260, 360, 300, 400), "Food");
        food.SetPhysical(false);
        food.SetGrabable(true);
        return food;
    }
    // Eats (or drinks) with the bite cue on every finished action until the state reports; answers the number
    // of finished actions.
    int Meal(VrelSprite& food, int most = 200)
    {
        m_pet->EatDrinkFromBowl1(&food);
        int actions = 0;
        // A report left over from an earlier meal would end this loop at once with 0 actions, so
        // callers clear goals->calls first. The limit keeps a state that does not report from
        // hanging the test.
        while (actions < most && m_pet->goals->calls.empty()) {
            m_pet->Frame(Cue(4) | Cue(17), true);
            ++actions;
        }
        return actions;
    }

protected:
    EatingPet* m_pet = nullptr;
};

TEST_F(EatingStatesTest, ABowlMealEndsOnceTheFoodIsUsedUpWhateverTheFullnessAndEachBiteFeeds)
{
    struct Row {
        const char* name;
        int fullness;
        int liveliness;
        int metabolism;
    };
    // Full at Liveliness 0 the chance of stopping is nil: only the food running out ends the meal.
    const Row rows[] = {
        {"full and listless", 100, 0, 50},
        {"hungry, slow metabolism", 10, 50, 0},
        {"hungry, fast metabolism", 10, 50, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The pet is shared by all rows, so the reports and the bite count start afresh for each.
        m_pet->goals->calls.clear();
        m_pet->bites = 0;
        m_pet->traits = {{eTraitLiveliness, row.liveliness}, {eTraitMetabolism, row.metabolism}};
        m_pet->SetDrive(eBioFullness, row.fullness);
        auto& bowl = Food<Sprite_Bowl>();
        bowl.SetFillSteps(5);
        // Bites and fill steps differ on purpose here: the six finished actions expected below
        // follow the 6 bites, not the 5 fill steps.
        bowl.SetBites(6);
        const int actions = Meal(bowl);
        EXPECT_EQ(m_pet->goals->calls, std::vector<std::string>{"step 3"});
        EXPECT_EQ(bowl.GetEatenSize(), 0);
        EXPECT_EQ(actions, 6);
        EXPECT_EQ(m_pet->Perception().action, 412);
        EXPECT_GT(m_pet->bites, 0);
        const int perBite = m_pet->MapTraitToRange(eTraitMetabolism, 3, 6);
        // Metabolism 0 and 100 give the ends of the range, 3 and 6. Halfway would be 4.5, and the
        // expected value is the whole number 4.
        EXPECT_EQ(perBite, row.metabolism == 0 ? 3 : row.metabolism == 100 ? 6 : 4);
        // Fullness stops at 100, so the full pet stays there. If all six bites counted, the fast
        // metabolism would bring 10 to 10 + 6 * 6 = 46.
        EXPECT_EQ(m_pet->Drive(eBioFullness), std::min(100, row.fullness + m_pet->bites * perBite));
        // The pet leaves the eating state before its bowl is marked for deletion, so no running
        // state is left working with a bowl that is about to go.
        m_pet->NewState(eState);
        bowl.SetShouldIBeDeleted(true);
    }
}

TEST_F(EatingStatesTest, TheBowlsEdgeCases)
{
    struct Row {
        const char* name;
        // Returns a reference, so each lambda spells out its return type; a deduced one would
        // return a copy instead of the sprite in the world.
        std::function<VrelSprite&(EatingStatesTest&)> make;
        // Runs the meal; answers whether what the row expects happened.
        std::function<void(EatingStatesTest&, EatingPet&, VrelSprite&)> check;
    };
    const Row rows[] = {
        {"a medicated bowl cures once",
         [](EatingStatesTest& t) -> VrelSprite& {
             auto& bowl = t.Food<Sprite_Bowl>();
             bowl.SetMedicated(true);
             return bowl;
         },
         [](EatingStatesTest& t, EatingPet& pet, VrelSprite& food) {
             pet.SetDrive(eBioSickness, 70);
             // A limit of one action gives exactly one frame with the bite cue, enough to use up
             // the medicine.
             t.Meal(food, 1);
             EXPECT_FALSE(static_cast<Sprite_Bowl&>(food).GetMedicated());
             EXPECT_EQ(pet.Drive(eBioSickness), 0);
             const int series = pet.record.vetHistory->FindDiagnosticInfo(0x4D53434B);
             ASSERT_GE(series, 0);
             // The history holds 70, the sickness before the cure, although the drive itself is
             // already 0 by now.
             EXPECT_EQ(pet.record.vetHistory->series[series]->values[0], 70);
             pet.SetDrive(eBioSickness, 40);
             pet.Frame(Cue(17), true);
             EXPECT_EQ(pet.Drive(eBioSickness), 40) << "the second bite cures nothing";
         }},
        {"catnip always reaches the pet and only raises Catnipped",
         [](EatingStatesTest& t) -> VrelSprite& {
             auto& food = t.Food<Sprite_Food>();
             food.SetAdjValue(eAdjFlavor, 6);
             // Plenty of fat, so that the unchanged fatness below shows catnip skipping the fat
             // rule and not merely lacking fat.
             food.SetAdjValue(eAdjFatty, 100);
             food.SetBites(8);
             return food;
         },
         [](EatingStatesTest& t, EatingPet& pet, VrelSprite& food) {
             pet.SetDrive(eBioFullness, 30);
             pet.SetDrive(eBioFatness, 30);
             // Starts at 0 so that a 0 after the meal proves catnip does not count as being fed.
             pet.record.times[KoviInfoPOD::kLastFedTime] = 0;
             const int before = pet.Drive(eBioCatnipped);
             t.Meal(food);
             EXPECT_EQ(pet.bites, 8);
             // Eight bites at 10 each make the 80, with the drive capped at 100.
             EXPECT_EQ(pet.Drive(eBioCatnipped), std::min(100, before + 80));
             EXPECT_EQ(pet.Drive(eBioFullness), 30);
             EXPECT_EQ(pet.Drive(eBioFatness), 30);
             EXPECT_EQ(pet.record.times[KoviInfoPOD::kLastFedTime], 0);
             EXPECT_EQ(pet.Perception().lastEaten.get(), &food);
         }},
        {"a bowl moved by 2 pixels is followed, by 3 ends the meal",
         [](EatingStatesTest& t) -> VrelSprite& { return t.Food<Sprite_Bowl>(); },
         [](EatingStatesTest&, EatingPet& pet, VrelSprite& food) {
             pet.EatDrinkFromBowl1(&food);
             food.SetDrawRect(XRect(262, 360, 302, 400));
             pet.Frame(0, false);
             EXPECT_TRUE(pet.goals->calls.empty());
             // This is 3 pixels from where the bowl stood in the last frame, and 5 from where the
             // meal began.
             food.SetDrawRect(XRect(265, 360, 305, 400));
             pet.Frame(0, false);
             EXPECT_EQ(pet.goals->calls, std::vector<std::string>{"step 4"});
         }},
        {"a chin below the bowl ends the meal",
         [](EatingStatesTest& t) -> VrelSprite& { return t.Food<Sprite_Bowl>(); },
         [](EatingStatesTest&, EatingPet& pet, VrelSprite& food) {
             // The bowl spans y 360 to 400, so this chin is level with its bottom edge; the other
             // rows keep it at 380.
             pet.chin = XPoint(200, 400);
             pet.EatDrinkFromBowl1(&food);
             pet.Frame(0, false);
             EXPECT_EQ(pet.goals->calls, std::vector<std::string>{"step 4"});
         }},
        {"water is drunk, and never stops before the fourth drink",
         [](EatingStatesTest& t) -> VrelSprite& { return t.Food<SpriteDrinkable>(); },
         [](EatingStatesTest& t, EatingPet& pet, VrelSprite& food) {
             // Set beforehand so that the check for false below shows that drinking clears it.
             pet.mEating.favouriteFood = true;
             // The number of drinks is not fixed, so the row checks only a minimum of four and
             // allows a long run.
             const int drinks = t.Meal(food, 1000);
             EXPECT_EQ(pet.Perception().action, 413);
             EXPECT_GE(drinks, 4);
             EXPECT_EQ(pet.goals->calls, std::vector<std::string>{"step 3"});
             EXPECT_FALSE(pet.mEating.favouriteFood);
             // Drinking does not go through PetJustAteSomething, so no bite is counted.
             EXPECT_EQ(pet.bites, 0);
         }},
        {"no food: the step fails",
         [](EatingStatesTest& t) -> VrelSprite& { return t.Food<Sprite_Bowl>(); },
         [](EatingStatesTest&, EatingPet& pet, VrelSprite&) {
             pet.EatDrinkFromBowl1(nullptr);
             pet.Frame(0, false);
             EXPECT_FALSE(pet.goals->calls.empty());
             // Only the last report is compared, so the row does not depend on how many times the
             // failure is reported. The bowl made for this row goes unused by the meal.
             EXPECT_EQ(pet.goals->calls.back(), "step 4");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Seeding again for each row keeps its draws independent of how many numbers the rows
        // before it used.
        platform::GlobalRandom().Seed(11);
        m_pet->goals->calls.clear();
        m_pet->bites = 0;
        // One row lowers the chin, so it is put back before every row.
        m_pet->chin = XPoint(200, 380);
        VrelSprite& food = row.make(*this);
        row.check(*this, *m_pet, food);
        m_pet->NewState(eState);
        food.SetShouldIBeDeleted(true);
    }
}

// A character that is no pet in the bowl state is left alone.
class NotAPet : public CharacterSprite {};

TEST_F(EatingStatesTest, TheBowlStateLeavesACharacterThatIsNoPetAlone)
{
    NotAPet other;
    StateEatDrinkFromBowl state;
    state.Execute(other, true, false);
    state.Execute(other, false, false);
    state.Execute(other, false, true);
    // There is no value to check: the test passes if all three calls return without touching pet
    // data the character does not have.
    SUCCEED();
}

// Calls PetJustAteSomething directly, with no state running, so each measured gain comes from a
// single bite.
TEST_F(EatingStatesTest, ABitesEffectOnTheDrives)
{
    struct Row {
        const char* name;
        int fatty;
        int aphrodisiac;
        bool breedable;
        int horniness;
        int metabolism;
        int fatnessGain; // -1: 0 or 1
        int horninessGain;
        bool sound;
    };
    // Metabolism 50 makes the fat divisor 35.
    const Row rows[] = {
        {"no fat adds no fatness", 0, 0, false, 0, 50, 0, 0, false},
        {"fat at the divisor adds one", 35, 0, false, 0, 50, 1, 0, false},
        {"fat twice the divisor adds two", 70, 0, false, 0, 50, 2, 0, false},
        {"fat below the divisor adds one at a quarter's chance", 10, 0, false, 0, 50, -1, 0, false},
        {"an aphrodisiac for a breedable pet", 0, 30, true, 20, 50, 0, 30, true},
        {"an aphrodisiac for a pet already at 50", 0, 30, true, 50, 50, 0, 0, true},
        {"an aphrodisiac for a pet too young", 0, 30, false, 20, 50, 0, 0, false},
    };
    auto& food = Food<Sprite_Food>();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        food.SetAdjValue(eAdjFatty, row.fatty);
        food.SetAdjValue(eAdjAphrodisiac, row.aphrodisiac);
        m_pet->breedable = row.breedable;
        m_pet->traits = {{eTraitMetabolism, row.metabolism}};
        // Collects the different gains seen in 40 bites. At a chance of one in four, all 40 would
        // miss about once in 100,000 runs, so both 0 and 1 are expected to turn up.
        std::set<int> gains;
        for (int i = 0; i < 40; ++i) {
            // The drives are reset before every bite; otherwise gains would add up and the
            // differences below would no longer be those of one bite.
            m_pet->SetDrive(eBioFatness, 20);
            m_pet->SetDrive(eBioHorniness, row.horniness);
            m_pet->SetDrive(eBioFullness, 20);
            m_pet->sounds.clear();
            m_pet->record.times[KoviInfoPOD::kLastFedTime] = 0;
            m_pet->PetJustAteSomething(&food);
            // Fat of 70 over the divisor 35 gives 2, and 35 gives 1. Fat of 10 is less than one
            // whole step, which leaves it to chance.
            gains.insert(m_pet->Drive(eBioFatness) - 20);
            EXPECT_EQ(m_pet->Drive(eBioHorniness) - row.horniness, row.horninessGain);
            // The sound must be played exactly once. It does not depend on a gain: the pet already
            // at 50 gains nothing and still makes it, while the pet too young does neither.
            EXPECT_EQ(m_pet->sounds == std::vector<int>{1}, row.sound);
            // Metabolism 50 feeds 4 a bite, so 20 becomes 24 in every row, whatever else the food
            // does.
            EXPECT_EQ(m_pet->Drive(eBioFullness), 24);
            EXPECT_NE(m_pet->record.times[KoviInfoPOD::kLastFedTime], 0);
        }
        if (row.fatnessGain == -1)
            EXPECT_EQ(gains, (std::set<int>{0, 1}));
        else
            EXPECT_EQ(gains, std::set<int>{row.fatnessGain});
    }
}

TEST_F(EatingStatesTest, WhichFoodAPetAccepts)
{
    struct Row {
        const char* name;
        int flavour;
        int toyz;
        std::map<int, int> traits;
        int likedState; // -1: likes everything
        int fullness;
        int hungerBelow;
        int attitude39;
        int liquid;
        bool accepts;
    };
    // The first three rows use a full pet whose mood is to refuse, so only the flavour can explain
    // the yes. The two rows for a cat with Independence 40 differ only in the liked flavour, which
    // turns the answer around.
    const Row rows[] = {
        {"water", 14, 0, {}, 0, 100, 0, 1, 0, true},
        {"catnip", 6, 0, {}, 0, 100, 0, 1, 0, true},
        {"a liked flavour", 3, 0, {}, 3, 100, 0, 1, 0, true},
        {"dog food in a bowl, a cat that is not independent", 1, 5, {{eTraitDogginess, 0}, {eTraitIndependence, 40}},
         0, 10, 50, 0, 0, false},
        {"dog food in a bowl, an independent cat that is not finicky", 1, 5,
         {{eTraitDogginess, 0}, {eTraitIndependence, 60}, {eTraitFinickiness, 0}}, 0, 10, 50, 0, 0, true},
        {"dog food in a bowl, liked", 1, 5, {{eTraitDogginess, 0}, {eTraitIndependence, 40}}, 1, 10, 50, 0, 0, true},
        {"flavour 7 for a clever pet", 7, 0, {{eTraitIntelligence, 95}}, 0, 10, 50, 0, 0, false},
        {"hungry enough", 2, 0, {}, 0, 40, 40, 1, 0, true},
        {"full, refusing", 2, 0, {}, 0, 90, 40, 1, 0, false},
        {"full, only liquids: a liquid", 2, 0, {}, 0, 90, 40, 2, 20, true},
        {"full, only liquids: a solid", 2, 0, {}, 0, 90, 40, 2, 0, false},
        {"full, only when catnipped: not catnipped", 2, 0, {}, 0, 90, 40, 4, 0, false},
    };
    auto& food = Food<Sprite_Food>();
    Personality* personality = m_pet->GetPersonality();
    // Every row writes to the personality, so the test stops here if there is none.
    ASSERT_NE(personality, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        food.SetAdjValue(eAdjFlavor, row.flavour);
        food.SetAdjValue(eAdjToyz, row.toyz);
        food.SetAdjValue(eAdjLiquid, row.liquid);
        m_pet->traits = row.traits;
        m_pet->SetDrive(eBioFullness, row.fullness);
        // Catnip must be out of the way, since the last row expects a refusal because the pet is
        // not catnipped.
        m_pet->SetDrive(eBioCatnipped, 0);
        DataValue likes(true);
        likes.AddState(row.likedState);
        // Attitude 7 holds the liked flavours: state 3 matches flavour 3 in the third row.
        personality->SetSpriteAttitude(7, likes);
        // Attitude 40 holds the fullness up to which the pet counts as hungry. The limit itself
        // still passes: 40 against 40 is accepted, 90 is not.
        personality->SetSpriteAttitude(40, DataValue(row.hungerBelow, 0));
        DataValue mood(true);
        mood.AddState(row.attitude39);
        // Attitude 39 decides what a full pet does: in these rows 1 refuses, 2 takes only liquids
        // and 4 eats only when catnipped.
        personality->SetSpriteAttitude(39, mood);
        EXPECT_EQ(m_pet->MeetFoodFinickinessRequirement(&food), row.accepts);
    }
    // With no food at all the answer is a plain refusal.
    EXPECT_FALSE(m_pet->MeetFoodFinickinessRequirement(nullptr));
}

TEST_F(EatingStatesTest, FoodInTheMouthIsSwallowedOnItsCueAndLostFoodFailsTheStep)
{
    auto& food = Food<Sprite_Food>();
    // Medicine makes the swallow raise a second event, counted as applied below, beside the
    // ingested one.
    food.SetAdjValue(eAdjMedicine, 100);
    m_pet->Perception().target = &food;
    m_pet->AttachSprite(&food, m_pet->MapFromUBall(UBall(3)), 0, -1, nullptr, true, eStackModePlain);
    m_pet->EatCapturedSprite0();
    // The action is asked for as soon as the state starts, before any frame has run.
    EXPECT_EQ(m_pet->actions.back(), 159);
    m_pet->Frame(0, false);
    EXPECT_TRUE(m_pet->goals->calls.empty());
    // The action is still unfinished in this frame, so it is the cue that swallows the food and
    // completes the step.
    m_pet->Frame(Cue(0), false);
    EXPECT_EQ(m_pet->goals->calls, std::vector<std::string>{"step 3"});
    EXPECT_TRUE(m_pet->mEating.swallowed);
    EXPECT_EQ(m_pet->bites, 1);
    int ingested = 0, applied = 0;
    for (const EventToken& e : m_pet->GetEventList().GetEntries()) {
        ingested += e.kind == eEventIngested;
        applied += e.kind == eEventApplied;
    }
    EXPECT_EQ(ingested, 1);
    EXPECT_EQ(applied, 1) << "medicine in the food";

    // The command captured food that has gone by the time the pet would take it.
    m_pet->DetachSprites(-1, 666);
    m_pet->goals->calls.clear();
    // The mouth is already empty, and with no target either the state has nothing left to eat.
    m_pet->Perception().target = nullptr;
    m_pet->EatCapturedSprite0();
    m_pet->Frame(Cue(2), false);
    EXPECT_EQ(m_pet->goals->calls, std::vector<std::string>{"step 4"});
    food.SetShouldIBeDeleted(true);
}

TEST_F(EatingStatesTest, FoodHeldOutOnTheHandIsTakenWithinReach)
{
    auto& food = Food<Sprite_Food>();
    food.SetGrabable(true);
    food.SetGrabbing(m_cursor, nullptr);
    // The test rests on this food being what the user holds, so it goes no further otherwise.
    ASSERT_EQ(VrelSprite::s_UserGrab.get(), &food);
    struct Row {
        XPoint chin;
        const char* step;
    };
    // The food was put at x 260 to 300 and y 360 to 400: the first chin is at its centre, the
    // second 80 pixels to the left and out of reach.
    const Row rows[] = {{XPoint(280, 380), "step 3"}, {XPoint(200, 380), "step 4"}};
    for (const Row& row : rows) {
        m_pet->goals->calls.clear();
        m_pet->chin = row.chin;
        m_pet->EatFromHand0();
        // The cue arrives through the layer mask alone, as the main cues passed to Frame are 0. It
        // is cleared afterwards so that the next row starts without it.
        m_pet->layerCues = Cue(2);
        m_pet->Frame(0, true);
        m_pet->layerCues = 0;
        EXPECT_EQ(m_pet->goals->calls, std::vector<std::string>{row.step}) << row.chin.x;
    }
    // Checked after the row that failed, so both flags stay set even when the food was not taken.
    EXPECT_TRUE(m_pet->mEating.fromHand[0] && m_pet->mEating.fromHand[1]);
}

} // namespace
} // namespace worldtest
