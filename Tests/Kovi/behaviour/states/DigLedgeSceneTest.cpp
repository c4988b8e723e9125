// Our dog and cat, built from our content as their breed modules build them, in a yard of this test's own (no run
// of the program shows it): a patch of earth where dogs may dig and a marked shelf with a toy on it. With no patch
// the dig ends before it starts; with one the dog digs a hole there to full depth and fills it again. A dog old
// enough reaches the toy on the shelf by standing beside it, jumping up and leaning on the shelf; a cat leaves it.
#include "ScenarioSupport.h"
#include "Kovi/behaviour/GoalTestSupport.h"
#include "Kovi/behaviour/engine/BehaviorTrace.h"
#include "Kovi/behaviour/plans/DigPlans.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/toys/EmptySprite.h"
#include "Kovi/toys/Sprite_Hole.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/Ledge.h"
#include "Platform/Random.h"
#include "Support/AudioBackendChoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using behaviourtest::InstallGoal;

constexpr int kHorizon = 430;

// The yard: a floor under a horizon, holes dug where it is asked for them, and whatever patches and shelves the
// test gives it.
class DigLedgeSceneYard : public worldtest::TestArea {
public:
    explicit DigLedgeSceneYard(const char* name) : TestArea(name) {}
    int GetHorizonAt(const XPoint&) const override { return kHorizon; }
    Sprite_Hole* MakeHoleHere(const XPoint& p) const override
    {
        holes.push_back(p);
        return dig ? dig(p) : nullptr;
    }
    std::function<Sprite_Hole*(const XPoint&)> dig;
};

// A toy that can be set down on a shelf.
class ShelfToy : public VrelSprite {
public:
    void PutOnLedge(Ledge& ledge) { mCurrentLedge = &ledge; }
};

template <class Species>
class YardPet : public scenariotest::OurBreed<Species> {
public:
    // Only the test's goal runs.
    void GenerateNewGoal() override {}
};

// The plan steps a pet entered, read from the behaviour trace ("frame pet plan kind stepIndex status").
std::vector<int> StepsEntered(const std::vector<std::string>& trace, int plan)
{
    std::vector<int> steps;
    for (const std::string& line : trace) {
        std::istringstream in(line);
        long frame;
        int pet, kind, index, status;
        std::string word;
        if (!(in >> frame >> pet >> word) || word != "plan" || !(in >> kind >> index >> status)) continue;
        // Status 0 is the plan's start, before any step.
        if (kind == plan && status != 0 && index % 4 == 0 && (steps.empty() || steps.back() != index / 4)) steps.push_back(index / 4);
    }
    return steps;
}

class DigLedgeSceneTest : public scenariotest::ScenarioWorldTest {
protected:
    void SetUp() override
    {
        ScenarioWorldTest::SetUp();
        if (HasFatalFailure()) return;
        m_areas.push_back(std::make_unique<DigLedgeSceneYard>("Dig Yard"));
        yard = static_cast<DigLedgeSceneYard*>(m_areas.back().get());
        g_Oberon.AddArea(*yard);
        yard->InitHost(eOpenAll, false, 0);
        g_Oberon.SetNextArea("Dig Yard");
        g_Oberon.RunTransitions();
        VrelSprite::s_CursorSprite = &MakeSprite<CursorSprite>("Cursor", 100, XRect(0, 0, 4, 4));
        yard->dig = [this](const XPoint& p) {
            auto& hole = MakeSprite<Sprite_Hole>("Dirt", 500);
            hole.InitHole(500, p, "Dirt");
            g_Oberon.MoveVrelToHere(hole, -1);
            dug = &hole;
            return &hole;
        };
        BehaviorTrace::SetSink([this](const std::string& line) { trace.push_back(line); });
    }
    void TearDown() override
    {
        if (HasFailure())
            for (const std::string& line : trace) std::printf("%s\n", line.c_str());
        BehaviorTrace::Close();
        TearDownPet();
        if (yard) yard->dig = nullptr;
        ScenarioWorldTest::TearDown();
    }

    void TearDownPet()
    {
        if (!pet) return;
        pet->mPetFlags |= PetSprite::kDontSaveInDestructor;
        pet->NewState(eState);
        pet->DetachSprites(-1, 666);
        if (Host* host = pet->GetInHost()) host->RemVrel(*pet);
        pet.reset();
    }

    // Our dog or cat of that age standing on the yard's floor, its goals on.
    template <class Species>
    void MakePet(const char* name, int age, XPoint at)
    {
        pet = std::make_unique<YardPet<Species>>();
        LoadInfo info(int16_t(201), name);
        info.guid.bytes[0] = 1;
        pet->SetUpBreed(info, false);
        scenariotest::StandAt(*pet, at);
        g_Oberon.MoveVrelToHere(*pet, -1);
        (*pet->GetBiorhythms())[eBioAge].SetVal(age);
        pet->GetGoalManager()->SetGoalProcessing(true);
    }

    // A goal runs the plan on these targets with that first parameter; frames run until it ends (at most `most`).
    // Returns how the plan ended.
    int RunPlan(int plan, VrelSprite* target1, VrelSprite* target2, int parameter1, int most,
                const std::function<void()>& eachFrame = {})
    {
        int ended = -1;
        InstallGoal(eGoalPlayFetch, [&ended, plan, parameter1](CharacterSprite&, GoalToken& token) {
            if (token.status == eGoalNew) {
                token.plan.kind = plan;
                token.plan.parameters[0] = parameter1;
            } else {
                ended = token.status;
                token.status = eGoalFinished;
            }
        });
        platform::GlobalRandom().Seed(5);
        GoalManager& goals = *pet->GetGoalManager();
        goals.AddGoal(GoalToken(eGoalPlayFetch, 80, target1, target2, -1, -1, -1));
        for (int frame = 0; frame < most && ended == -1; ++frame) {
            ++Get_ShlGlobals()->mFrameCount;
            goals.UpdateGoals();
            pet->UpdateState();
            if (eachFrame) eachFrame();
        }
        return ended;
    }
    // How many times the pet was told to play that action.
    int Acted(int action) const
    {
        const std::string said = " cmd Act " + std::to_string(action);
        return int(std::count_if(trace.begin(), trace.end(), [&](const std::string& line) {
            const size_t at = line.find(said);
            return at != std::string::npos && (at + said.size() == line.size() || line[at + said.size()] == ' ');
        }));
    }

    DigLedgeSceneYard* yard = nullptr;
    Sprite_Hole* dug = nullptr;
    std::unique_ptr<PetSprite> pet;
    std::vector<std::string> trace;

private:
    // The pets' voices play into memory.
    AudioBackendChoice mAudio;
};

TEST_F(DigLedgeSceneTest, WithNoPatchToDigInTheDigEndsBeforeTheDogTakesAStep)
{
    MakePet<DogSprite>("Rex", KoviInfo::GetAdultAge() + 1, XPoint(300, 500));
    const XRect before = pet->GetDrawRect();
    EXPECT_EQ(RunPlan(ePlanDig, Get_EmptySprite(), nullptr, 0, 50), eGoalPlanFailed);
    EXPECT_TRUE(yard->holes.empty()) << "no hole is asked for without a patch";
    EXPECT_EQ(StepsEntered(trace, ePlanDig), std::vector<int>{}) << "no step entered";
    EXPECT_EQ(pet->GetDrawRect(), before);
}

TEST_F(DigLedgeSceneTest, OnThePatchTheDogDigsAHoleToFullDepthAndFillsItAgain)
{
    const XRect patch(560, 520, 720, 600);
    yard->AddAdjRegionRect(0, patch);
    MakePet<DogSprite>("Rex", KoviInfo::GetAdultAge() + 1, XPoint(300, 500));
    int deepest = 0;
    const int ended = RunPlan(ePlanDig, Get_EmptySprite(), nullptr, 0, 12000, [&] {
        if (dug) deepest = std::max(deepest, dug->GetAdjValue(eAdjSize));
    });
    ASSERT_EQ(yard->holes.size(), 1u);
    const XPoint at = yard->holes[0];
    EXPECT_TRUE(at.x >= patch.left && at.x <= patch.right && at.y >= patch.top && at.y <= patch.bottom)
        << at.x << "," << at.y << " lies in the patch";
    ASSERT_NE(dug, nullptr);
    EXPECT_EQ(ended, eGoalPlanSucceeded);
    EXPECT_EQ(deepest, PlanDig::kFullDepth);
    EXPECT_EQ(dug->GetAdjValue(eAdjSize), 0) << "filled again";
    // Each finished dig deepens the hole a step and each finished fill takes a step back.
    EXPECT_GE(Acted(274), PlanDig::kFullDepth / PlanDig::kDepthStep);
    EXPECT_GE(Acted(275), PlanDig::kFullDepth / PlanDig::kDepthStep);
    const std::vector<int> steps = StepsEntered(trace, ePlanDig);
    for (int step : {1, 2, 3, 4, 7, 8, 9})
        EXPECT_NE(std::find(steps.begin(), steps.end(), step), steps.end()) << "step " << step;
}

TEST_F(DigLedgeSceneTest, ADogOldEnoughReachesTheToyOnAMarkedShelfByLeaningOnItACatLeavesIt)
{
    struct Case {
        const char* what;
        bool cat;
        int age;
        bool reaches;
    } const cases[] = {
        {"a grown dog", false, KoviInfo::GetAdultAge() + 1, true},
        {"a juvenile dog", false, KoviInfo::GetJuvenileAge(), true},
        {"a dog too young", false, KoviInfo::GetJuvenileAge() - 1, false},
        {"a grown cat", true, KoviInfo::GetAdultAge() + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        trace.clear();
        Ledge shelf(XRect(500, 420, 760, 436), true, true);
        yard->AddLedge(&shelf);
        auto& toy = MakeSprite<ShelfToy>("Ball", 300, XRect(590, 372, 638, 420));
        g_Oberon.MoveVrelToHere(toy, -1);
        toy.PutOnLedge(shelf);
        if (c.cat)
            MakePet<CatSprite>("Tansy", c.age, XPoint(300, 500));
        else
            MakePet<DogSprite>("Rex", c.age, XPoint(300, 500));

        bool took = false;
        const int ended =
            RunPlan(ePlanCaptureSprite, &toy, nullptr, -1, 3000, [&] { took = took || pet->AmIAttachedToSprite1(&toy); });
        const std::vector<int> steps = StepsEntered(trace, ePlanCaptureSprite);
        std::ostringstream seen;
        for (int step : steps) seen << step << " ";
        if (c.reaches) {
            EXPECT_EQ(ended, eGoalPlanSucceeded);
            EXPECT_EQ(steps, (std::vector<int>{9, 10, 11, 12})) << seen.str();
            EXPECT_TRUE(took) << "taken from the shelf";
        } else {
            EXPECT_EQ(ended, eGoalPlanFailed);
            EXPECT_EQ(steps, std::vector<int>{}) << seen.str();
            EXPECT_FALSE(took);
        }
        TearDownPet();
        toy.SetShouldIBeDeleted(true);
        yard->RemoveLedge(&shelf);
        g_Oberon.RemVrel(toy);
    }
}

} // namespace
