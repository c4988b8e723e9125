// Our dog, made by the content tool and on its real scripts, left to its own goal search with one probe goal of the
// test's own registered beside the built-in ones: the search proposes the probe, its plan plays an action and
// closes, and a pause or a look-around follows. The behaviour trace shows it all, and the same seed gives the same
// trace.
#include "../GoalTestSupport.h"

#include "ProbeGoal.h"
#include "Kovi/heredity/PetFixtures.h"
#include "Platform/PathResolver.h"

#include <algorithm>
#include <sstream>

namespace behaviourtest {
namespace {

using probegoal::kProbeAction;
using probegoal::ProbeGoal;
using probegoal::ProbePlan;

// A dog wired to its real scripts, ready to be stepped frame by frame. The constructor attaches
// the scripts and the record before it turns goal processing on, so no goal search can begin on a
// half-built pet.
class ScenarioDog : public TestBreed<> {
public:
    explicit ScenarioDog(KoviInfo* record)
    {
        SetSessionID(11);
        SetAdjValue(eAdjChrz, 1);
        InitScriptSprite(nullptr, 0, eScriptSpriteFull);
        LoadScripts("\\KviFiles\\Dog\\Dog.scp", nullptr);
        SetKoviInfo(record);
        InitPetSprite_SetUtilitySprites();
        GetGoalManager()->SetGoalProcessing(true);
        SetDrawRect(XRect(300, 200, 400, 280));
    }
};

bool ProbeGoalScenarioHas(const std::vector<std::string>& lines, const std::string& part)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&part](const std::string& line) { return line.find(part) != std::string::npos; });
}

class ProbeGoalScenarioTest : public BehaviourTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first and the base tear-down last, so the roots and clock changed
        // here are put back while the base fixture still stands.
        BehaviourTest::SetUp();
        platform::PathResolver& resolver = platform::ThePathResolver();
        mSavedContent = resolver.ContentRoot();
        mSavedUser = resolver.UserRoot();
        // Only the content root moves to the build tree; the user root is passed back unchanged.
        resolver.SetRoots(KOVI_BUILD_ROOT, mSavedUser);
        mPreviousClock = platform::SetClockSource(&mClock);
    }
    void TearDown() override
    {
        // Run already does both on its normal way out. Repeating them here covers a run left early
        // by an exception, whose sinks would still point at its dead local vector.
        BehaviorTrace::Close();
        BehaviorChecker::Stop();
        platform::SetClockSource(mPreviousClock);
        platform::ThePathResolver().SetRoots(mSavedContent, mSavedUser);
        BehaviourTest::TearDown();
    }

    // A seeded run of the dog for so many frames; the behaviour trace it wrote.
    std::vector<std::string> Run(int frames)
    {
        // Starting from a fresh registry gives the probe goal and plan the same numbers in each
        // run, which the comparison of two traces depends on.
        SBehaviorRegistry::Initialize();
        const int plan = SBehaviorRegistry::RegisterPlan(ProbePlan(), nullptr);
        // The goal receives the address of mPlanNumber rather than a number. The value is stored
        // on the next line, before the dog exists and can search for goals.
        mGoal = SBehaviorRegistry::RegisterGoal(ProbeGoal(&mPlanNumber), nullptr);
        mPlanNumber = plan;
        // Seeded before the pet is read and built, so random draws made during construction repeat
        // as well.
        platform::GlobalRandom().Seed(11);
        pet_test::Read read = pet_test::ReadBytes(pet_test::Fixture("adult"));
        // An ASSERT cannot be used here, because it returns void and this function returns the
        // trace.
        EXPECT_EQ(read.status, PetFileStatus::Ok);
        std::vector<std::string> lines;
        BehaviorTrace::SetSink([&lines](const std::string& line) { lines.push_back(line); });
        // Checker failures go into the same vector as the trace, so the test can look for the
        // FAILED prefix and see where in the run each one fell.
        BehaviorChecker::Start([&lines](const std::string& failure) { lines.push_back("FAILED " + failure); });
        SetFrame(0);
        {
            // The inner scope destroys the dog while the checker, the trace and the registry are
            // still up, and before the record it was given goes away.
            ScenarioDog dog(read.record.get());
            for (int frame = 1; frame <= frames; ++frame) {
                SetFrame(uint32_t(frame));
                // Goals are updated before the state, and the checker closes the frame after both;
                // changing this order changes the trace.
                dog.GetGoalManager()->UpdateGoals();
                dog.UpdateState();
                BehaviorChecker::EndFrame();
            }
            dog.mPetFlags |= PetSprite::kDontSaveInDestructor;
        }
        BehaviorChecker::Stop();
        BehaviorTrace::Close();
        SBehaviorRegistry::Finalize();
        return lines;
    }

    int mGoal = -1;
    // A field and not a local of Run, since the registered goal is handed its address.
    int mPlanNumber = -1;
    platform::VirtualClock mClock{0, 1'700'000'000};

private:
    std::filesystem::path mSavedContent, mSavedUser;
    platform::ClockSource* mPreviousClock = nullptr;
};

TEST_F(ProbeGoalScenarioTest, TheSearchRunsTheProbeThroughItsPlanAndAPauseOrLookAroundFollows)
{
    const std::vector<std::string> first = Run(1200);
    // The spaces on both sides keep a number from matching inside a longer one: goal 80 is sought
    // as " 80 ", which 180 does not contain.
    const std::string goal = " " + std::to_string(mGoal) + " ";
    EXPECT_TRUE(ProbeGoalScenarioHas(first, "goal add 0" + goal + "75 # probe"));
    EXPECT_TRUE(ProbeGoalScenarioHas(first, "goal start 0" + goal + "75 # probe"));
    EXPECT_TRUE(ProbeGoalScenarioHas(first, "cmd Act " + std::to_string(kProbeAction)));
    EXPECT_TRUE(ProbeGoalScenarioHas(first, "plan " + std::to_string(mPlanNumber) + " 4 1 # probe")) << "step 1 entered";
    EXPECT_TRUE(ProbeGoalScenarioHas(first, "goal finish 0" + goal + "75 # probe"));
    // These goal numbers are literals, so renumbering the built-in goals breaks this line and the
    // next.
    EXPECT_TRUE(ProbeGoalScenarioHas(first, "goal add 0 68 99 # pause"));
    EXPECT_TRUE(ProbeGoalScenarioHas(first, "goal add 0 51 75 # lookAroundAtToys"));
    EXPECT_FALSE(ProbeGoalScenarioHas(first, "FAILED"));
    // The whole trace is compared, line by line and in order, not just the lines sought above.
    EXPECT_EQ(Run(1200), first);
    std::ostringstream excerpt;
    for (size_t i = 0; i < first.size() && i < 24; ++i) excerpt << first[i] << "\n";
    RecordProperty("trace_excerpt", excerpt.str());
}

} // namespace
} // namespace behaviourtest
