// Bouts between two of our own pets on their real scripts in a world area, each pet running a test goal whose
// test plan (under a test owner tag) does what the bout plans will: set the flag, call the command, record the
// step's report and move on. Each bout ends with both pets' steps reported once and nothing left held, and the
// same seed gives the same run.
#include "ScenarioSupport.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/engine/Plan.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/toys/ToySprite.h"
#include "Kovi/world/Oberon.h"
#include "Kovi/world/CursorSprite.h"
#include "Platform/Clock.h"
#include "Platform/PathResolver.h"
#include "Support/ProgramResources.h"
#include "Support/TestBreed.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the test plan starts for a pet, and what it saw reported.
struct BoutOrder {
    std::function<void(PetSprite&)> start;
    std::vector<int> reports;
    bool tug = false;
    bool started = false;
};
std::map<const CharacterSprite*, BoutOrder>* theOrders = nullptr;

// The test plan's number, which the test goal runs.
int theBoutPlanNumber = -1;

// Step 0: the bout's flag and command. Its report ends the plan; a tug reports nothing, so the plan moves the
// pet on as soon as its goals are back on.
class TestBoutPlan : public Plan {
public:
    TestBoutPlan() : Plan(PetPlanName(-1), "testBoutPlan", scenariotest::kTestOwnerTag) {}
    Plan* Clone() const override { return new TestBoutPlan(*this); }
    void Execute(CharacterSprite& character, PlanToken& token) override
    {
        auto& pet = static_cast<PetSprite&>(character);
        BoutOrder& order = (*theOrders)[&character];
        GoalManager& goals = *pet.GetGoalManager();
        switch (token.stepIndex) {
        case 0:
            // Goals coming back on resume the step: the bout was started once already.
            if (!order.started) {
                order.started = true;
                order.start(pet);
            }
            token.status = ePlanRunning;
            [[fallthrough]];
        case 1:
            if (order.tug && goals.GetGoalProcessing() && pet.GetCurrentState() != 0 && !pet.mBouts.tugging) {
                order.reports.push_back(ePlanStepSucceeded);
                pet.NewState(0);
                goals.PlanSuccess();
            }
            break;
        case 2:
        case 3:
            order.reports.push_back(token.stepIndex == 2 ? ePlanStepSucceeded : ePlanStepFailed);
            scenariotest::EndPlanAtReport(pet, token.stepIndex);
            break;
        default: break;
        }
    }
};

template <class Species>
class BoutScenarioOurPet : public scenariotest::OurBreed<Species> {
public:
    void NewState(int state) override
    {
        if (trace) trace->push_back(std::to_string(frame ? *frame : 0) + " " + role + " " + std::to_string(state));
        PetSprite::NewState(state);
    }
    void PushUAction(int u) override
    {
        pushed.push_back(u);
        PetSprite::PushUAction(u);
    }
    // Without goal generation an idle pet stands.
    void GenerateNewGoal() override {}
    std::vector<std::string>* trace = nullptr;
    const uint32_t* frame = nullptr;
    char role = '?';
    std::vector<int> pushed;
};

class BoutScenarioTest : public scenariotest::ScenarioWorldTest {
protected:
    void SetUp() override
    {
        ScenarioWorldTest::SetUp();
        if (HasFatalFailure()) return;
        theBoutPlanNumber = SBehaviorRegistry::RegisterPlan(TestBoutPlan(), nullptr);
        mGoal = SBehaviorRegistry::RegisterGoal(scenariotest::RunPlanOnceGoal(30101, "testBout", &theBoutPlanNumber), nullptr);
        theOrders = &mOrders;
        MakeArea("Family Room", true);
        VrelSprite::s_CursorSprite = &MakeSprite<CursorSprite>("Cursor", 100, XRect(0, 0, 4, 4));
    }
    void TearDown() override
    {
        for (PetSprite* pet : mPets) scenariotest::RemovePet(*pet);
        mOwned.clear();
        mPets.clear();
        theOrders = nullptr;
        ScenarioWorldTest::TearDown();
    }

    template <class Species>
    BoutScenarioOurPet<Species>& Make(XPoint at, char role)
    {
        auto pet = std::make_unique<BoutScenarioOurPet<Species>>();
        BoutScenarioOurPet<Species>& p = *pet;
        LoadInfo info(int16_t(200 + mPets.size()), "Pet");
        info.guid.bytes[0] = uint8_t(mPets.size() + 1);
        p.SetUpBreed(info, false);
        p.SetDrawPoint(at);
        p.SetBehindPetDoor(false);
        p.trace = &trace;
        p.role = role;
        p.frame = &frame;
        p.NewState(0);
        // Out of its door and ready to take goals.
        p.GetGoalManager()->SetGoalProcessing(true);
        mPets.push_back(&p);
        mOwned.push_back(std::move(pet));
        return p;
    }
    // The pet's test goal starts the bout through its plan on the pet's next goal update.
    void Order(PetSprite& pet, std::function<void(PetSprite&)> start, bool tug = false)
    {
        mOrders[&pet] = BoutOrder{std::move(start), {}, tug, false};
        pet.GetGoalManager()->AddGoal(GoalToken(mGoal, 90, nullptr, nullptr, -1, -1, -1));
    }
    const std::vector<int>& Reports(PetSprite& pet) { return mOrders[&pet].reports; }

    // Frames of both pets (goals, then the state) until both have finished their test goals; answers the
    // frames it took (or -1).
    int RunUntilBothDone(PetSprite& a, PetSprite& b, int most)
    {
        for (int i = 1; i <= most; ++i) {
            Get_ShlGlobals()->mFrameCount = ++frame;
            for (PetSprite* p : {&a, &b}) {
                p->GetGoalManager()->UpdateGoals();
                p->UpdateState();
            }
            const bool aDone = a.GetGoalManager()->GetActiveGoalToken()->kind == -1;
            const bool bDone = b.GetGoalManager()->GetActiveGoalToken()->kind == -1;
            if (aDone && bDone) return i;
        }
        return -1;
    }
    // Both steps reported once, both pets back in state 0 with goals on, no bout flag left and no pet holding
    // another; a toy may stay with the pet that won it.
    void ExpectCleanEnd(PetSprite& a, PetSprite& b)
    {
        for (PetSprite* p : {&a, &b}) {
            EXPECT_EQ(Reports(*p), std::vector<int>{ePlanStepSucceeded}) << "pet " << p->GetSessionID();
            EXPECT_EQ(p->GetCurrentState(), 0);
            EXPECT_TRUE(p->GetGoalManager()->GetGoalProcessing());
            EXPECT_FALSE(p->IsThisAPet(p->GetControlSprite())) << "pet " << p->GetSessionID() << " still holds a pet";
            EXPECT_FALSE(p->mBouts.wrestling || p->mBouts.nipping || p->mBouts.catFighting || p->mBouts.tugging);
        }
        EXPECT_FALSE(a.GetControlSprite() && a.GetControlSprite() == b.GetControlSprite()) << "one holder at most";
    }

    std::vector<std::string> trace;
    uint32_t frame = 0;
    std::map<const CharacterSprite*, BoutOrder> mOrders;
    int mGoal = -1;
    std::vector<PetSprite*> mPets;
    std::vector<std::unique_ptr<PetSprite>> mOwned;
};

// The plans' steps: the bout's flag, then its command.
void Wrestle(PetSprite& pet, PetSprite& partner, bool master)
{
    pet.mBouts.wrestling = true;
    pet.WrestlePet2(&partner, master);
}
void Nip(PetSprite& pet, PetSprite& partner, bool master)
{
    pet.mBouts.nipping = true;
    pet.NipAtPet2(&partner, master);
}
void Fight(PetSprite& pet, PetSprite& partner, bool master)
{
    pet.mBouts.catFighting = true;
    pet.CatFight2(&partner, master);
}

TEST_F(BoutScenarioTest, TwoDogsWrestleOnTheirOwnScriptsUntilTheBoutEndsForBoth)
{
    std::vector<std::vector<std::string>> runs;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        platform::GlobalRandom().Seed(11);
        trace.clear();
        frame = 0;
        auto& a = Make<DogSprite>(XPoint(300, 300), 'a');
        auto& b = Make<DogSprite>(XPoint(360, 300), 'b');
        Order(a, [&b](PetSprite& pet) { Wrestle(pet, b, true); });
        Order(b, [&a](PetSprite& pet) { Wrestle(pet, a, false); });
        EXPECT_GT(RunUntilBothDone(a, b, 4000), 0);
        ExpectCleanEnd(a, b);
        const std::vector<int> masterActions = {230, 232, 236, 243, 241, 242, 238, 240, 253};
        int chosen = 0;
        for (auto* p : {&a, &b})
            for (int u : p->pushed) chosen += std::count(masterActions.begin(), masterActions.end(), u);
        EXPECT_GT(chosen, 0) << "the master picks actions from its real poses";
        runs.push_back(trace);
    }
    EXPECT_EQ(runs[0], runs[1]) << "same seed, same run";
}

// The wrestler stands at the front edge of the play area facing the user, so the pet it pins lies in front of it,
// towards the edge: held by the wrestler the other stands in no scene of its own, and still its feet stay inside.
TEST_F(BoutScenarioTest, APetHeldInAWrestleAtTheFrontEdgeKeepsItsFeetInsideThePlayArea)
{
    const XRect play(0, 0, 1024, 768);
    Get_ShlGlobals()->mShlRect = play;
    auto& a = Make<DogSprite>(XPoint(500, 700), 'a');
    auto& b = Make<DogSprite>(XPoint(560, 700), 'b');
    int heldFrames = 0;
    for (uint32_t seed : {11u, 12u, 13u}) {
        SCOPED_TRACE(seed);
        platform::GlobalRandom().Seed(seed);
        for (PetSprite* p : {static_cast<PetSprite*>(&a), static_cast<PetSprite*>(&b)}) {
            p->GetFudger(kFudgerRotation).SetFudgerNow(0);
            const XRect r = p->GetDrawRect();
            p->SetDrawPoint(XPoint(p->GetDrawPoint().x, p->GetDrawPoint().y + play.bottom - 2 - r.bottom));
        }
        Order(a, [&b](PetSprite& pet) { Wrestle(pet, b, true); });
        Order(b, [&a](PetSprite& pet) { Wrestle(pet, a, false); });
        int most = 0;
        for (int i = 0; i < 4000; ++i) {
            Get_ShlGlobals()->mFrameCount = ++frame;
            for (PetSprite* p : {static_cast<PetSprite*>(&a), static_cast<PetSprite*>(&b)}) {
                p->GetGoalManager()->UpdateGoals();
                p->UpdateState();
            }
            for (PetSprite* p : {static_cast<PetSprite*>(&a), static_cast<PetSprite*>(&b)}) {
                if (!p->GetShifter()) continue;
                ++heldFrames;
                most = std::max(most, p->GetDrawRect().bottom - play.bottom);
            }
            if (a.GetGoalManager()->GetActiveGoalToken()->kind == -1 &&
                b.GetGoalManager()->GetActiveGoalToken()->kind == -1)
                break;
        }
        EXPECT_LE(most, 0) << "px of the held pet below the play area";
        ExpectCleanEnd(a, b);
    }
    EXPECT_GT(heldFrames, 0) << "no pet was held";
}

TEST_F(BoutScenarioTest, NippingThatTurnsIntoWrestlingEndsForBoth)
{
    auto& a = Make<DogSprite>(XPoint(300, 300), 'a');
    auto& b = Make<DogSprite>(XPoint(360, 300), 'b');
    bool turned = false;
    for (uint32_t seed = 1; seed <= 40 && !turned; ++seed) {
        SCOPED_TRACE(seed);
        platform::GlobalRandom().Seed(seed);
        trace.clear();
        Order(a, [&b](PetSprite& pet) { Nip(pet, b, true); });
        Order(b, [&a](PetSprite& pet) { Nip(pet, a, false); });
        EXPECT_GT(RunUntilBothDone(a, b, 4000), 0);
        ExpectCleanEnd(a, b);
        for (const std::string& line : trace) turned |= line.ends_with(" 78");
    }
    EXPECT_TRUE(turned) << "no bout turned into wrestling";
}

TEST_F(BoutScenarioTest, TwoCatsFightUntilBothPlayTheEnd)
{
    auto& a = Make<CatSprite>(XPoint(300, 300), 'a');
    auto& b = Make<CatSprite>(XPoint(360, 300), 'b');
    for (uint32_t seed : {2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        platform::GlobalRandom().Seed(seed);
        Order(a, [&b](PetSprite& pet) { Fight(pet, b, true); });
        Order(b, [&a](PetSprite& pet) { Fight(pet, a, false); });
        EXPECT_GT(RunUntilBothDone(a, b, 4000), 0);
        ExpectCleanEnd(a, b);
    }
}

TEST_F(BoutScenarioTest, TwoDogsTossAToyUntilACatchEndsTheGame)
{
    auto& a = Make<DogSprite>(XPoint(300, 300), 'a');
    auto& b = Make<DogSprite>(XPoint(420, 300), 'b');
    auto& toy = MakeSprite<ToySprite>("Ball", 300, XRect(295, 295, 305, 305));
    g_Oberon.GetCurrentArea()->AddVrel(toy, -1);
    for (uint32_t seed : {5u, 6u}) {
        SCOPED_TRACE(seed);
        platform::GlobalRandom().Seed(seed);
        b.DetachSprites(-1, 666);
        a.AttachSprite(&toy, a.MapFromUBall(UBall(20)), 0, -1, nullptr, true, eStackModePlain);
        ASSERT_TRUE(a.AmIAttachedToSprite1(&toy));
        Order(a, [&](PetSprite& pet) { pet.TossSpriteWithPet2(&toy, &b); });
        Order(b, [&](PetSprite& pet) { pet.TossSpriteWithPet2(&toy, &a); });
        EXPECT_GT(RunUntilBothDone(a, b, 4000), 0);
        for (PetSprite* p : {static_cast<PetSprite*>(&a), static_cast<PetSprite*>(&b)})
            EXPECT_EQ(Reports(*p), std::vector<int>{ePlanStepSucceeded}) << "the game ends with a catch";
        // The catcher keeps the toy.
        EXPECT_TRUE((a.GetControlSprite() == &toy) != (b.GetControlSprite() == &toy));
    }
    g_Oberon.GetCurrentArea()->RemVrel(toy);
}

TEST_F(BoutScenarioTest, TwoDogsTugAToyUntilTheTugEndsWithGoalsBackOn)
{
    auto& a = Make<DogSprite>(XPoint(300, 300), 'a');
    auto& b = Make<DogSprite>(XPoint(380, 300), 'b');
    auto& toy = MakeSprite<ToySprite>("Rope", 301, XRect(335, 295, 345, 305));
    g_Oberon.GetCurrentArea()->AddVrel(toy, -1);
    for (uint32_t seed : {7u, 8u, 9u}) {
        SCOPED_TRACE(seed);
        platform::GlobalRandom().Seed(seed);
        b.DetachSprites(-1, 666);
        a.AttachSprite(&toy, a.MapFromUBall(UBall(3)), 1, -1, nullptr, true, eStackModePlain);
        Order(a, [&](PetSprite& pet) {
            pet.Perception().target = &b;
            pet.NewState(eStateTugger);
        }, true);
        Order(b, [&](PetSprite& pet) { pet.TugOfWarWithSprite1(&a); }, true);
        EXPECT_GT(RunUntilBothDone(a, b, 4000), 0);
        ExpectCleanEnd(a, b);
    }
    a.DetachSprites(-1, 666);
    b.DetachSprites(-1, 666);
    g_Oberon.GetCurrentArea()->RemVrel(toy);
}

// The user's hand holds the toy in the dog's mouth: pressed, pulled a little, released. Whether the dog gives up
// first or the hand lets go, the tug ends with the tugging flag clear and goals on, and the plan moves the dog on.
TEST_F(BoutScenarioTest, ADogTugsAgainstTheHandUntilTheButtonIsReleased)
{
    constexpr int kRelease = 30;
    auto& dog = Make<DogSprite>(XPoint(300, 300), 'a');
    auto& toy = MakeSprite<ToySprite>("Rope", 302, XRect(295, 295, 305, 305));
    g_Oberon.GetCurrentArea()->AddVrel(toy, -1);
    int endedByRelease = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        platform::GlobalRandom().Seed(seed);
        dog.AttachSprite(&toy, dog.MapFromUBall(UBall(3)), 1, -1, nullptr, true, eStackModePlain);
        // The tug comes straight from a goal decision, so the new goal keeps the toy in the mouth.
        dog.Perception().decisionCountdown = 200;
        scenariotest::PushHand(XPoint(310, 300), true);
        Order(dog, [](PetSprite& pet) { pet.TugOfWarWithSprite1(VrelSprite::s_CursorSprite.get()); }, true);
        int frames = 0;
        for (; frames < 400 && dog.GetGoalManager()->GetActiveGoalToken()->kind != -1; ++frames) {
            Get_ShlGlobals()->mFrameCount = ++frame;
            scenariotest::PushHand(XPoint(310 + std::min(frames, 20), 300), frames < kRelease);
            dog.GetGoalManager()->UpdateGoals();
            dog.UpdateState();
        }
        EXPECT_LT(frames, 400) << "the tug never ended";
        endedByRelease += frames > kRelease;
        EXPECT_EQ(Reports(dog), std::vector<int>{ePlanStepSucceeded});
        EXPECT_EQ(dog.GetCurrentState(), 0);
        EXPECT_FALSE(dog.mBouts.tugging);
        EXPECT_TRUE(dog.GetGoalManager()->GetGoalProcessing());
        dog.DetachSprites(-1, 666);
    }
    EXPECT_GT(endedByRelease, 0) << "no tug lasted until the hand let go";
    g_Oberon.GetCurrentArea()->RemVrel(toy);
}

// A mother cat nursing her newborn plays the nursing pair with it: she lies on her side, it suckles at her belly
// (frames 89 and 90). The newborn is a dependent, and a script finds its other pet among those that are none, so
// the mother's half found no partner: with the newborn updated first, each waited for the other, both showing the
// standing frame, until the pair failed out of step. Paired, they leave the wait together.
TEST_F(BoutScenarioTest, AMotherAndHerNewbornPlayTheNursingPairInStepAndTheNewbornSuckles)
{
    platform::GlobalRandom().Seed(11);
    auto& young = Make<CatSprite>(XPoint(300, 420), 'y');
    auto& mother = Make<CatSprite>(XPoint(300, 365), 'm');
    ASSERT_NE(young.GetKoviInfo(), nullptr);
    young.GetKoviInfo()->isDependent = 1;
    constexpr int kNurse = 357, kSuckle = 359;
    // The newborn comes to the pair's wait first, as in a Nursery run where both halves began in one frame and the
    // newborn was updated first; the mother joins it a frame later.
    Order(young, [&mother](PetSprite& pet) { pet.PlayMaltoUAction4(UAction(kSuckle), UAction(kNurse), false, &mother); });
    int suckling = 0, firstSuckle = -1, done = -1;
    for (int i = 1; i <= 600 && done < 0; ++i) {
        Get_ShlGlobals()->mFrameCount = ++frame;
        if (i == 2)
            Order(mother, [&young](PetSprite& pet) {
                pet.PlayMaltoUAction4(UAction(kNurse), UAction(kSuckle), false, &young);
            });
        for (PetSprite* p : {static_cast<PetSprite*>(&young), static_cast<PetSprite*>(&mother)}) {
            p->GetGoalManager()->UpdateGoals();
            p->UpdateState();
            // As each frame does: a state waiting for its partner does not step the script, the pet still plays.
            p->PopScript(nullptr);
        }
        const int shown = young.GetShownBallState().frame;
        if (shown == 89 || shown == 90) {
            ++suckling;
            if (firstSuckle < 0) firstSuckle = i;
        }
        if (young.GetGoalManager()->GetActiveGoalToken()->kind == -1 &&
            mother.GetGoalManager()->GetActiveGoalToken()->kind == -1)
            done = i;
    }
    EXPECT_EQ(young.pushed, std::vector<int>{kSuckle});
    EXPECT_EQ(mother.pushed, std::vector<int>{kNurse});
    EXPECT_GT(firstSuckle, 0) << "the newborn never suckled";
    EXPECT_LT(firstSuckle, 20) << "the pair waited before it began";
    EXPECT_GT(suckling, 60) << "the suckling lasts the nursing";
    EXPECT_GT(done, 0);
    EXPECT_EQ(Reports(young), std::vector<int>{ePlanStepSucceeded});
    EXPECT_EQ(Reports(mother), std::vector<int>{ePlanStepSucceeded});
}

} // namespace
