// Our dog, adopted and out in a play scene with a horizon, driven by a goal and plan of the test's own owner tag:
// the walk and its side states run on the real world objects, one world frame at a time.
#pragma once
#include "ScenarioSupport.h"
#include "Kovi/behaviour/engine/BehaviorTrace.h"
#include "Kovi/behaviour/engine/Goal.h"
#include "Kovi/behaviour/engine/GoalManager.h"
#include "Kovi/behaviour/engine/InteractionToken.h"
#include "Kovi/behaviour/engine/Plan.h"
#include "Kovi/behaviour/engine/SBehaviorRegistry.h"
#include "Kovi/behaviour/engine/XBrain.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Kovi/pet/PetSprite.h"
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/Oberon.h"
#include "Platform/Clock.h"
#include "Platform/PathResolver.h"
#include "Platform/Random.h"
#include "Support/ProgramResources.h"
#include "Support/TestBreed.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace walktest {

// A scene whose horizon the test sets (everything below y = horizon is floor), with maybe a piece of furniture
// whose ground line lies lower over the columns it covers.
class HorizonArea : public worldtest::TestArea {
public:
    using TestArea::TestArea;
    int GetHorizonAt(const XPoint& p) const override
    {
        return p.x >= furnitureLeft && p.x < furnitureRight ? furnitureGround : horizon;
    }
    int horizon = 100;
    int furnitureLeft = 0, furnitureRight = 0, furnitureGround = 0;
};

template <class Species>
class Walker : public scenariotest::OurBreed<Species> {
public:
    void NewState(int state) override
    {
        states.push_back(state);
        PetSprite::NewState(state);
    }
    // Quiet, the pet proposes no goals of its own: only the test's goal runs.
    void GenerateNewGoal() override
    {
        if (!quiet) PetSprite::GenerateNewGoal();
    }
    std::vector<int> states;
    bool quiet = false;
};
using WalkDog = Walker<DogSprite>;
using WalkCat = Walker<CatSprite>;

// The test goal's plan, whose steps the test writes: step k's entry runs enter[k]; a step's success moves to the
// next one (the last succeeds the plan), a failure fails the plan.
class TestPlan : public Plan {
public:
    using Step = std::function<void(PetSprite&)>;
    TestPlan() : Plan(eNoPlan, "TestWalkPlan", scenariotest::kTestOwnerTag) {}
    Plan* Clone() const override { return new TestPlan(*this); }
    void Execute(CharacterSprite& character, PlanToken& token) override
    {
        auto& pet = dynamic_cast<PetSprite&>(character);
        GoalManager& goals = *pet.GetGoalManager();
        const int step = token.stepIndex / 4, phase = token.stepIndex % 4;
        if (phase == 0 && step < int(steps.size())) {
            token.status = ePlanRunning;
            steps[size_t(step)](pet);
        } else if (phase == 2) {
            if (step + 1 < int(steps.size()))
                goals.SetPlanStepStatus(ePlanAdvance);
            else
                goals.PlanSuccess();
        } else if (phase == 3) {
            goals.PlanFailure();
        }
    }
    inline static std::vector<Step> steps;
    inline static int number = -1;
};

class WalkTest : public scenariotest::ScenarioWorldTest {
protected:
    WalkTest() : ScenarioWorldTest(1000) {}
    void SetUp() override
    {
        ScenarioWorldTest::SetUp();
        if (HasFatalFailure()) return;
        goalNumber =
            SBehaviorRegistry::RegisterGoal(scenariotest::RunPlanOnceGoal(30001, "TestWalkGoal", &TestPlan::number), nullptr);
        TestPlan::number = SBehaviorRegistry::RegisterPlan(TestPlan(), nullptr);
        TestPlan::steps.clear();
        // The test pets' records are of age 0, so they are newborns, whose wriggle would cut into every walk.
        const Goal* wriggle = SBehaviorRegistry::GetGoal(eGoalNewbornWriggle);
        delete SBehaviorRegistry::ReplaceGoal(Goal(wriggle->GetClassID(), wriggle->GetName(),
                                                   wriggle->GetKeepWhenInterrupted(), wriggle->GetOwnerTag()),
                                              eGoalNewbornWriggle);
        m_areas.push_back(std::make_unique<HorizonArea>("Walk Room"));
        area = static_cast<HorizonArea*>(m_areas.back().get());
        g_Oberon.AddArea(*area);
        area->InitHost(eOpenAll, false, 0);
        g_Oberon.SetNextArea("Walk Room");
        g_Oberon.RunTransitions();
        cursor = &MakeSprite<CursorSprite>("Cursor", 100, XRect(0, 0, 4, 4));
        VrelSprite::s_CursorSprite = cursor;
        BehaviorTrace::SetSink([this](const std::string& line) { trace.push_back(line); });
    }
    void TearDown() override
    {
        BehaviorTrace::SetSink({});
        TestPlan::steps.clear();
        for (VrelSprite* toy : toys)
            if (toy->GetInHost()) area->RemVrel(*toy);
        for (auto& pet : pets) scenariotest::RemovePet(*pet);
        pets.clear();
        for (auto& cat : cats) scenariotest::RemovePet(*cat);
        cats.clear();
        KoviInfo::s_AdoptedPetKoviInfo.Free();
        ScenarioWorldTest::TearDown();
    }

    // An adopted dog (item 3001 on) standing at `at`, its goals on and nothing on its stack.
    WalkDog& MakeDog(XPoint at) { return MakePet(pets, "Rex", at); }
    // A grown, rested and half-fed dog at `at`, facing `facing`: it walks as an adult does, with no need pulling
    // it elsewhere.
    WalkDog& MakeGrownDog(XPoint at, int facing)
    {
        WalkDog& dog = MakeDog(at);
        tlvector<XBrain>& drives = *dog.GetBiorhythms();
        drives[eBioAge].SetVal(40);
        drives[eBioEnergy].SetVal(100);
        drives[eBioFullness].SetVal(50);
        drives[eBioFatness].SetVal(10);
        dog.GetFudger(kFudgerRotation).SetAimTarget(facing);
        dog.GetFudger(kFudgerRotation).SetFudgerNow(facing);
        return dog;
    }
    // An adopted cat the same way.
    WalkCat& MakeCat(XPoint at) { return MakePet(cats, "Tibby", at); }
    template <class Pet>
    Pet& MakePet(std::vector<std::unique_ptr<Pet>>& list, const char* name, XPoint at)
    {
        list.push_back(std::make_unique<Pet>());
        Pet& pet = *list.back();
        const int count = int(pets.size() + cats.size());
        LoadInfo info(int16_t(3000 + count), name);
        info.loadType = std::is_same_v<Pet, WalkDog> ? kLoadTypeDog : kLoadTypeCat; // its file must read back as a pet's
        info.guid.bytes[0] = uint8_t(count);
        info.guid.bytes[1] = 0x5B;
        pet.SetUpBreed(info, false);
        KoviInfo::s_AdoptedPetLoadInfo.Append(pet.GetLoadInfo());
        KoviInfo::s_AdoptedPetKoviInfo.Append(XTSmartPtr<KoviInfo>(pet.GetKoviInfo()));
        scenariotest::StandAt(pet, at);
        pet.GetGoalManager()->DeleteAllGoalsBeyondIndex(-1, true);
        pet.GetGoalManager()->SetGoalProcessing(true);
        return pet;
    }
    VrelSprite& MakeToy(int16_t id, XPoint at)
    {
        VrelSprite& toy = MakeSprite("Ball", id, XRect(at.x - 8, at.y - 16, at.x + 8, at.y));
        toy.SetAdjValue(eAdjToyz, 1);
        toy.SetAdjValue(eAdjSize, 10);
        area->AddVrel(toy, -1);
        toys.push_back(&toy);
        return toy;
    }
    // Starts the test goal on the pet with these plan steps.
    void Drive(PetSprite& pet, std::vector<TestPlan::Step> steps)
    {
        TestPlan::steps = std::move(steps);
        pet.GetGoalManager()->AddGoal(GoalToken(goalNumber, 90, nullptr, nullptr, -1, -1, -1));
    }
    // One world frame.
    void Frame()
    {
        Get_ShlGlobals()->mFrameCount = ++frame;
        mClock.Advance(50);
        g_Oberon.Run();
    }
    // Runs frames until done answers true or the bound is reached; answers the frames run.
    int RunUntil(const std::function<bool()>& done, int bound)
    {
        for (int i = 0; i < bound; ++i) {
            if (done()) return i;
            Frame();
        }
        return bound;
    }
    bool Traced(const std::string& part) const
    {
        for (const std::string& line : trace)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    // The trace lines of the pet's states and plan, without the frame numbers' width mattering.
    std::string TraceText() const
    {
        std::string all;
        for (const std::string& line : trace) all += line + "\n";
        return all;
    }

    HorizonArea* area = nullptr;
    CursorSprite* cursor = nullptr;
    int goalNumber = -1;
    uint32_t frame = 0;
    std::vector<std::unique_ptr<WalkDog>> pets;
    std::vector<std::unique_ptr<WalkCat>> cats;
    std::vector<VrelSprite*> toys;
    std::vector<std::string> trace;
};

} // namespace walktest
