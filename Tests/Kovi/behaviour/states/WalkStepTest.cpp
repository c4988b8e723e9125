// The walk's choice of its next step, on a pet whose every step ends at once: the cascade from the turn on the
// spot to the plain walk, the adjustments after the choice and the young dog's own steps. Each case runs the
// choice many times on one seed and names what may come out and what must come out at least once.
#include "Kovi/behaviour/BehaviourTestSupport.h"
#include "Kovi/behaviour/states/LocomotionStates.h"
#include "Kovi/heredity/Genome.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/toys/ToySprite3D.h"
#include "Platform/Random.h"

#include <functional>
#include <map>
#include <set>

namespace behaviourtest {
namespace {

// What a walking frame ended in: a UAction pushed (its number), a dog action (kDog plus it), a state entered
// (kState plus it), or the catnip taking over (kCatnipped).
constexpr int kDog = 10000;
// The offsets keep the kinds apart in one list of ints: dog action 1354 is recorded as 11354,
// which no plain UAction number or state in these cases can be mistaken for.
constexpr int kState = 20000;
constexpr int kCatnipped = 30000;

// The pet under test. Its overrides record what the step choice asks for in outcomes, answer the
// choice's questions from fields a case can set, or do nothing. Nothing pushed is played, so a
// trial leaves no half-finished action behind for the next one.
class StepPet : public TestBreed<PetSprite> {
public:
    StepPet()
    {
        goals = new RecordingGoalManager(this);
        SetGoalManager(goals);
        record.vetHistory = std::make_unique<VeterinaryHistory>();
        // The cases go on writing to record after this call and rely on the choice reading those
        // values through the pet, so record has to stay a member that lives as long as the pet's
        // use of it.
        SetKoviInfo(&record);
        SetDrawRect(XRect(200, 400, 260, 440));
    }
    // Reports an empty script stack each time it is asked. That is what makes the step end at
    // once, so a single Execute goes on to choose the next one. The result pointer may be null.
    bool PopScript(int* result) override
    {
        if (result) *result = kStepStackRanOut;
        return false;
    }
    void PushUAction(int u) override { outcomes.push_back(u); }
    void PushDogAction(int a) override { outcomes.push_back(kDog + a); }
    void PushScriptElements(std::initializer_list<int32_t>) override {}
    void PushLayeredUAction(int, int, int) override {}
    // Records the request without entering the state, so a trip in one trial does not change where
    // the next trial starts.
    void NewState(int state) override { outcomes.push_back(kState + state); }
    void HandleCatnipped(bool) override { outcomes.push_back(kCatnipped); }
    void InfectOthers(bool) override { ++infections; }
    void PetGetsTiredAndHungry(int, int) override {}
    void StartLocomotionLayering(UAction) override {}
    void StopLocomotionLayering() override {}
    void DoLocomoteHeadTracking(int) override {}
    void BumpAnyToys() override {}
    bool IsLocomotionTargetReached(VrelSprite*) override { return false; }
    bool CheckForCustomLocomoteConditions() override { return false; }
    // The pet's own area comes from the case: 1 stands for the middle of the scene, 2 for the edge
    // and 3 for off the scene. Any other sprite, the toy included, counts as being in the middle.
    int GetSpriteScreenArea(VrelSprite* sprite) override { return sprite == this ? screenArea : 1; }
    int MapFromUNeutral(UNeutral n) override { return n; }
    // The shift by 100 pairs with GetSpriteAttachedToBall, which answers inMouth for ball 103,
    // that is UBall 3. Change one and the other must follow, or the row with something in its
    // mouth no longer tests anything.
    int MapFromUBall(UBall b) override { return b + 100; }
    bool AreWeAsleep() const override { return asleep; }
    bool GetIsInfant() const override { return infant; }
    int GetOverallEmotionValue(int kind) const override { return kind == 6 ? fear : 0; }
    // A trait the case has not set reads as 50, as does any trait of another sprite. An entry in
    // traits replaces that for this pet alone.
    int GetTraitValue2(const CharacterSprite* who, BehaviorTrait trait) const override
    {
        const auto it = traits.find(trait);
        return who == this && it != traits.end() ? it->second : 50;
    }
    int GetSpriteAttitudeState(int kind) override { return kind == 38 ? catnipAttitude : -1; }
    PetSprite* GetPetIAmCarrying() const override { return carrying; }
    VrelSprite* GetSpriteAttachedToBall(int ball) const override
    {
        return ball == 103 ? inMouth : nullptr;
    }
    // Writes the position directly. MapFromUNeutral returns its argument unchanged, so the number
    // given here is compared as it is with the neutral the walk asks about.
    void SetPosition(int neutral) { mCurPos = neutral; }

    RecordingGoalManager* goals;
    KoviInfo record;
    std::vector<int> outcomes;
    int infections = 0;
    int screenArea = 1;
    bool asleep = false, infant = false;
    int fear = 0;
    int catnipAttitude = -1;
    std::map<int, int> traits;
    PetSprite* carrying = nullptr;
    VrelSprite* inMouth = nullptr;
};

// What a case sets before each choice; the defaults are a grown cat standing in the middle of the scene,
// rested, fed and well, with a toy 400 px ahead.
struct Walker {
    int age = 40;
    int energy = 100, fullness = 50, fatness = 10, sickness = 0, catnip = 0, fleas = 0;
    // 5 is the standing position. Rows that want no flea scratch or stumble mixed into their
    // outcomes use 1 instead.
    int neutral = 5;
    // At 400 px a fit pet runs (19 or 20), so rows about other steps shorten the way to 280, where
    // the plain walk 12 is the fallback, or to 200 for the near variants.
    int distance = 400;
    int style = 0;
    bool dog = false;
    // Runs in every trial, after the values above are applied and before the toy is placed, so it
    // can override the walk's flags but not the target.
    std::function<void(StepPet&)> more;

    // Each setter assigns first and then yields *this through the comma operator, so calls chain
    // on a temporary Walker. Case copies the result before that temporary is gone.
    Walker& Age(int v) { return age = v, *this; }
    Walker& Energy(int v) { return energy = v, *this; }
    Walker& Fullness(int v) { return fullness = v, *this; }
    Walker& Fatness(int v) { return fatness = v, *this; }
    Walker& Sickness(int v) { return sickness = v, *this; }
    Walker& Catnip(int v) { return catnip = v, *this; }
    Walker& Fleas(int v) { return fleas = v, *this; }
    Walker& Neutral(int v) { return neutral = v, *this; }
    Walker& Distance(int v) { return distance = v, *this; }
    Walker& Style(int v) { return style = v, *this; }
    Walker& Dog() { return dog = true, *this; }
    Walker& More(std::function<void(StepPet&)> f) { return more = std::move(f), *this; }
};

// The two sets bound the outcomes from above and below. Where they are equal, as in {12}, {12},
// the walk must produce exactly that set over all trials.
struct Case {
    const char* name;
    Walker setup;
    std::set<int> allowed; // every outcome is one of these
    std::set<int> seen;    // each of these comes out at least once
};

class WalkStepTest : public BehaviourTest {
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        Get_ShlGlobals()->mShlRect = XRect(0, 0, 2000, 1000);
        // A fixed seed makes the chance outcomes repeatable. The rows of one test draw on the same
        // sequence in turn, so adding or moving a row changes the draws of the rows after it.
        platform::GlobalRandom().Seed(45);
    }

    // Runs the walk's step choice `trials` times and answers every outcome.
    std::vector<int> Choose(const Walker& s, int trials)
    {
        // One pet serves all trials of a case, which is why the loop sets its state again each
        // time. A new one per case keeps what more changed, such as screenArea, out of the next
        // row.
        StepPet pet;
        ToySprite3D toy;
        std::vector<int> all;
        for (int i = 0; i < trials; ++i) {
            tlvector<XBrain>& drives = pet.record.biorhythms;
            drives[eBioAge].SetVal(s.age);
            drives[eBioEnergy].SetVal(s.energy);
            drives[eBioFullness].SetVal(s.fullness);
            drives[eBioFatness].SetVal(s.fatness);
            drives[eBioSickness].SetVal(s.sickness);
            drives[eBioCatnipped].SetVal(s.catnip);
            drives[eBioFleas].SetVal(s.fleas);
            pet.SetAdjValue(eAdjChrz, s.dog ? 1 : 0);
            pet.SetPosition(s.neutral);
            // The reset comes before the style, flags and target are written, so that nothing it
            // clears can undo them.
            pet.ResetLocomoteVariables0();
            pet.Perception().locomotion.mode = s.style;
            pet.Perception().commandFlag = true;
            pet.mWalk.chosenStep = 0;
            if (s.more) s.more(pet);
            // The toy straight ahead at the given distance from the pet's location.
            const XPoint me = pet.GetSpriteLocation1(nullptr);
            // Placed at the origin first, the toy's location gives its offset from its own corner.
            // With the pet at (230, 420), an offset of (5, 5) and a distance of 400, the corner
            // becomes (625, 415) and the toy's location (630, 420), level with the pet.
            toy.SetDrawRect(XRect(0, 0, 10, 10));
            const XPoint at = pet.GetSpriteLocation1(&toy);
            const XPoint corner(me.x + s.distance - at.x, me.y - at.y);
            toy.SetDrawRect(XRect(corner.x, corner.y, corner.x + 10, corner.y + 10));
            pet.Perception().locomotionTarget = &toy;
            // Drops whatever the set-up itself may have recorded, so that only the outcomes of
            // Execute are counted.
            pet.outcomes.clear();
            SetFrame(uint32_t(i + 1));
            StatePerformLocomote().Execute(pet, false, false);
            all.insert(all.end(), pet.outcomes.begin(), pet.outcomes.end());
            // The pet is gone when Choose returns, so its count moves to the fixture. Zeroing it
            // keeps a trial from being added twice.
            infections += pet.infections;
            pet.infections = 0;
        }
        return all;
    }
    // Duplicates collapse into a set, so how often an outcome comes is not checked. An outcome
    // with a chance of 1 in 100 would be missed by 400 trials about 2 times in 100, so rarer ones
    // need more trials.
    void Check(const Case& c, int trials = 400)
    {
        SCOPED_TRACE(c.name);
        const std::vector<int> outcomes = Choose(c.setup, trials);
        std::set<int> got(outcomes.begin(), outcomes.end());
        for (int o : got) EXPECT_TRUE(c.allowed.count(o)) << "unexpected outcome " << o;
        for (int o : c.seen) EXPECT_TRUE(got.count(o)) << "never came out: " << o;
    }
    // Adds up over successive Check calls until a test sets it back to zero.
    int infections = 0;
};

TEST_F(WalkStepTest, TheCascadeTakesTheFirstStepThatApplies)
{
    const Case cases[] = {
        // The catnip chance is a quarter of the record's catnip value, in the middle of the scene only.
        {"catnip in the record, no attitude for it", Walker().Catnip(100).Distance(280), {303, 12}, {303, 12}},
        {"catnip in the record, an attitude that picks a state",
         Walker().Catnip(100).Distance(280).More([](StepPet& p) {
             // With the default of -1 the row above yields 303 but no kCatnipped; with 2 both turn
             // up, beside the walk 12 when the catnip chance fails.
             p.catnipAttitude = 2;
         }),
         {303, 12, kCatnipped}, {303, kCatnipped, 12}},
        {"no catnip", Walker().Catnip(0).Distance(280), {12}, {12}},
        {"catnip at the edge of the scene",
         Walker().Catnip(100).Distance(280).More([](StepPet& p) { p.screenArea = 2; }),
         {12}, {12}},
        // A run asked for: the grown run only above the adult age.
        {"fast at age 31", Walker().Age(31).Neutral(1).More([](StepPet& p) { p.mWalk.fast = true; }), {19}, {19}},
        {"fast at the adult age", Walker().Age(30).Neutral(1).More([](StepPet& p) { p.mWalk.fast = true; }), {20},
         {20}},
        {"fast but young", Walker().Neutral(1).More([](StepPet& p) {
             // Trait 5 moves the adult age. At the default 50 it lies at 30, while at 0 a pet aged
             // 40 still gets the young run 20. The fast rows need an age above it, whereas the
             // long-way rows already give 19 at 30 itself.
             p.mWalk.fast = true;
             p.traits[5] = 0;
         }),
         {20}, {20}},
        {"off the scene", Walker().More([](StepPet& p) { p.screenArea = 3; }), {12}, {12}},
        {"carrying a pet with no young of its own", Walker().More([](StepPet& p) { p.carrying = &p; }), {6}, {6}},
        {"style 4", Walker().Style(4), {8}, {8}},
        {"style 5", Walker().Style(5), {6}, {6}},
        {"style 6", Walker().Style(6), {6}, {6}},
        {"style 7", Walker().Style(7), {31}, {31}},
        {"style 8", Walker().Style(8), {21}, {21}},
        {"style 3", Walker().Style(3), {12}, {12}},
        // The free choice.
        {"fleas", Walker().Fleas(100).Distance(280), {407, 12}, {407, 12}},
        {"fleas below the half", Walker().Fleas(49).Distance(280), {12}, {12}},
        {"fleas but not standing", Walker().Fleas(100).Neutral(1).Distance(280), {12}, {12}},
        {"sick", Walker().Sickness(100).Distance(280), {408, 12}, {408, 12}},
        {"sick with something in its mouth",
         Walker().Sickness(100).Distance(280).More([](StepPet& p) { p.inMouth = &p; }), {12}, {12}},
        {"overfed", Walker().Fullness(100).Neutral(1), {512, 19}, {512, 19}},
        {"a long way at the adult age", Walker().Age(30).Neutral(1), {19}, {19}},
        {"a long way below the adult age", Walker().Age(29).Neutral(1), {20}, {20}},
        {"a long way, too fat to run", Walker().Fatness(91).Neutral(1).Distance(400), {15}, {15}},
        {"a long way at fatness 90", Walker().Fatness(90).Neutral(1).Distance(400), {12}, {12}},
        {"afraid", Walker().Distance(280).More([](StepPet& p) { p.fear = 60; }), {476, 12}, {476, 12}},
        {"tired, grown", Walker().Energy(5).Neutral(1), {4}, {4}},
        {"tired, juvenile", Walker().Age(20).Energy(5).Neutral(1), {4, 11}, {4, 11}},
        {"fat and near", Walker().Fatness(95).Neutral(1).Distance(200), {9}, {9}},
        {"fat and far", Walker().Fatness(95).Neutral(1).Distance(280), {15}, {15}},
        {"expecting young and near", Walker().Neutral(1).Distance(200).More([](StepPet& p) {
             // A default-made Genome is enough to count as expecting. The steps then match the fat
             // rows: 9 at 200 px and 15 at 280 px.
             p.record.litterGenome = std::make_unique<Genome>();
         }),
         {9}, {9}},
        {"expecting young and far", Walker().Neutral(1).Distance(280).More([](StepPet& p) {
             p.record.litterGenome = std::make_unique<Genome>();
         }),
         {15}, {15}},
        {"juvenile, nothing special", Walker().Age(20).Neutral(1).Distance(280), {17, 12}, {17, 12}},
        {"grown, nothing special", Walker().Neutral(1).Distance(280), {12}, {12}},
    };
    for (const Case& c : cases) Check(c);
}

TEST_F(WalkStepTest, FleasAndSicknessOnAWalkSpreadToAPetWalkedPast)
{
    // The plain walk 12 is allowed but not demanded here, since the row is about the infections
    // that come with the scratching.
    Check({"fleas", Walker().Fleas(100).Distance(280), {407, 12}, {407}});
    EXPECT_GT(infections, 0);
    // Without this the sick row would pass on the count the fleas left behind.
    infections = 0;
    Check({"sick", Walker().Sickness(100).Distance(280), {408, 12}, {408}});
    EXPECT_GT(infections, 0);
    infections = 0;
    Check({"well", Walker().Distance(280), {12}, {12}});
    EXPECT_EQ(infections, 0);
}

TEST_F(WalkStepTest, TheAdjustmentsAfterTheChoice)
{
    // These rows keep the default 400 px, so the cascade picks a run, and the extra outcomes show
    // what the later adjustments make of it.
    const Case cases[] = {
        // Standing, a young pet may stumble: a young run below 25 becomes a trip step; a grown run trips.
        {"a young run", Walker().Age(20).Neutral(5).More([](StepPet& p) { p.traits[5] = 0; }),
         {20, 23, 24}, {20, 23, 24}},
        {"a grown run", Walker().Age(40).Neutral(5), {19, kState + eStateTripAndSkid},
         {19, kState + eStateTripAndSkid}},
        {"a grown run, not standing", Walker().Age(40).Neutral(1), {19}, {19}},
        // A grown dog's run turns playful with its acrobatics.
        {"a juvenile dog's run", Walker().Age(20).Neutral(1).Dog().More([](StepPet& p) {
             // Same set-up as the cat row below apart from Dog(), so the 25 can be put down to the
             // dog alone.
             p.traits[5] = 100;
         }),
         {20, 25}, {20, 25}},
        {"a juvenile cat's run", Walker().Age(20).Neutral(1).More([](StepPet& p) { p.traits[5] = 100; }),
         {20}, {20}},
    };
    for (const Case& c : cases) Check(c);
}

TEST_F(WalkStepTest, AYoungDogWalksItsOwnWay)
{
    // The inner lambda captures asleep by value because it runs later, inside Choose, when the
    // outer call's parameter no longer exists.
    auto young = [](bool asleep) {
        return [asleep](StepPet& p) {
            // Keeps the pet young even at the default age of 40, as in the fast but young row.
            p.traits[5] = 0;
            p.asleep = asleep;
        };
    };
    // Distance separates the sleeping dog's two actions, 188 at 200 px and 1354 at 280 px. Awake,
    // the dog varies the step, 4 or 5 and 12 or 13, where the cat with the same tired set-up stays
    // at 4.
    const Case cases[] = {
        {"asleep and near", Walker().Energy(5).Neutral(1).Distance(200).Dog().More(young(true)),
         {kDog + 188}, {kDog + 188}},
        {"asleep and far", Walker().Neutral(1).Distance(280).Dog().More(young(true)), {kDog + 1354},
         {kDog + 1354}},
        {"awake, a slow step", Walker().Energy(5).Neutral(1).Distance(200).Dog().More(young(false)),
         {4, 5}, {4, 5}},
        {"awake, a walk", Walker().Age(40).Neutral(1).Distance(280).Dog().More(young(false)), {12, 13},
         {12, 13}},
        {"a young cat keeps its step", Walker().Energy(5).Neutral(1).Distance(200).More(young(false)), {4}, {4}},
    };
    for (const Case& c : cases) Check(c);
}

} // namespace
} // namespace behaviourtest
