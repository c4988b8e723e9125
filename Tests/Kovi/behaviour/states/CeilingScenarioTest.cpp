// Our cat and dog with their real scripts in a scene with a horizon, driven by a test goal and plan: the cat
// leaps up and hangs, is sprayed and painted, and curls up to be flicked by the hand, whose press, move and
// release come from a headless input file; the dog curls up and rolls. Each state ends with one step report.
#include "WalkTestSupport.h"
#include "Kovi/behaviour/engine/BehaviorChecker.h"
#include "Kovi/shell/HeadlessInput.h"
#include "Model/balls/XGlomz.h"
#include "Model/description/Zavev.h"
#include "Support/InputPlayer.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace walktest {
namespace {

// One step report: the state the pet was in when the report arrived, and the plan status it
// carried.
struct Report {
    int state;
    int status;
};

// Each recording override notes its arguments and then passes the call on to PetSprite, so the pet
// behaves as usual while the test can look back over what happened.
template <class Species>
class CeilingScenarioOurPet : public scenariotest::OurBreed<Species> {
public:
    void NewState(int state) override
    {
        // Noted before the switch, so a state entered from within it comes later in the list.
        states.push_back(state);
        PetSprite::NewState(state);
    }
    void PushUAction(int u) override
    {
        pushed.push_back(u);
        PetSprite::PushUAction(u);
    }
    void PushEvent(EventName event, VrelSprite* subject, VrelSprite* actor) override
    {
        // The subject is not kept; the actor is enough to tell who caused the event.
        events.emplace_back(int(event), actor);
        PetSprite::PushEvent(event, subject, actor);
    }
    // Only for the tests that watch a pet with no goal to run.
    void GenerateNewGoal() override
    {
        if (!quiet) PetSprite::GenerateNewGoal();
    }
    std::vector<int> states;
    std::vector<int> pushed;
    std::vector<std::pair<int, VrelSprite*>> events;
    bool quiet = false;
};

using CeilingScenarioOurCat = CeilingScenarioOurPet<CatSprite>;
using CeilingScenarioOurDog = CeilingScenarioOurPet<DogSprite>;

class CeilingScenarioTest : public WalkTest {
protected:
    void TearDown() override
    {
        // The pets are taken out of the world before they are destroyed, and the user's grab is
        // cleared before the base fixture tears down the rest.
        for (auto& pet : mOurPets) scenariotest::RemovePet(*pet);
        mOurPets.clear();
        VrelSprite::s_UserGrab = nullptr;
        WalkTest::TearDown();
    }

    // One of our pets, adopted and standing at `at` in the scene, its goals on and its reports recorded.
    template <class Pet>
    Pet& Make(XPoint at)
    {
        auto owned = std::make_unique<Pet>();
        Pet& pet = *owned;
        // The id and the first guid byte follow the number of pets made so far: the first gets
        // 3100 and 1, the second 3101 and 2. A dog and a cat in one test are thus told apart
        // although they share a name.
        LoadInfo info(int16_t(3100 + mOurPets.size()), "Pip");
        info.guid.bytes[0] = uint8_t(mOurPets.size() + 1);
        info.guid.bytes[1] = 0xC1;
        pet.SetUpBreed(info, false);
        KoviInfo::s_AdoptedPetLoadInfo.Append(pet.GetLoadInfo());
        // The callback keeps a reference to the pet. It stays valid when the owning pointer moves
        // into the list, because the pet itself does not move.
        KoviInfo::s_AdoptedPetKoviInfo.Append(XTSmartPtr<KoviInfo>(pet.GetKoviInfo()));
        // The state the pet was in at every step report.
        pet.SetGoalManager(new scenariotest::ReportingGoalManager(&pet, [this, &pet](PlanStatus status) {
            reports.push_back({pet.GetCurrentState(), status});
        }));
        scenariotest::StandAt(pet, at);
        pet.GetGoalManager()->SetGoalProcessing(true);
        // Tests count pushed actions, so those pushed during the setup are dropped. The recorded
        // states and events are not cleared.
        pet.pushed.clear();
        mOurPets.push_back(std::move(owned));
        return pet;
    }
    // A negative status counts reports of any status. Asking for one report in all and one that
    // succeeded therefore shows that the single report was a success.
    int Reports(int state, int status = -1) const
    {
        return int(std::count_if(reports.begin(), reports.end(), [&](const Report& r) {
            return r.state == state && (status < 0 || r.status == status);
        }));
    }
    // False both when no goal is active and when another goal has taken over, so waiting for it to
    // turn false covers either way the test goal can end.
    bool TestGoalRuns(PetSprite& pet) const
    {
        const GoalToken* goal = pet.GetGoalManager()->GetActiveGoalToken();
        return goal && goal->kind == goalNumber;
    }
    // One world frame with the hand where the input has it, recorded in the shell's history as the frame
    // driver does.
    void HandFrame(const InputFrame& now)
    {
        // The hand and the cursor are put in place before the frame runs, so the pets react to
        // this frame's input and not to the last one's.
        scenariotest::PushHand(now.at, now.left, now.right);
        cursor->SetDrawPointForSpriteOnly(now.at);
        Frame();
    }
    static int MostExtraFuzz(PetSprite& pet)
    {
        Zavev* body = pet.GetGlomz()->GetZavev();
        // Starting from 0 means that a body with no raised ball, or with negative values alone,
        // reads as 0.
        int most = 0;
        for (int ball = 0; ball < body->GetNumBallsInUse(); ++ball) most = std::max(most, int(body->mExtraFuzz[ball]));
        return most;
    }

    std::vector<Report> reports;
    std::vector<std::unique_ptr<PetSprite>> mOurPets;
};

TEST_F(CeilingScenarioTest, TheCatLeapsToTheTopHangsThereAndReportsItsStepOnce)
{
    platform::GlobalRandom().Seed(11);
    CeilingScenarioOurCat& cat = Make<CeilingScenarioOurCat>(XPoint(500, 400));
    const int top = Get_ShlGlobals()->mShlRect.top;
    Drive(cat, {[](PetSprite& p) { p.JumpToCeiling1(nullptr); }});
    // Screen y grows downwards, so the highest point is the smallest y, and the search starts from
    // a value far below the scene.
    int highest = 10000;
    const int frames = RunUntil(
        [&] {
            // The paw is sampled only during the jump state, so where the cat is before or after
            // it cannot count as reaching the top.
            if (cat.GetCurrentState() == eStateCatJumpToCeiling)
                highest = std::min(highest, cat.GetBallPoint(cat.MapFromUBall(UBall(6))).y);
            return !TestGoalRuns(cat);
        },
        2000);
    ASSERT_LT(frames, 2000);
    EXPECT_LE(highest, top + 2) << "the paw reached the top";
    // The goal has already ended; these extra frames give a second, late report the chance to show
    // up in the count.
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_EQ(Reports(eStateCatJumpToCeiling), 1);
    EXPECT_EQ(Reports(eStateCatJumpToCeiling, ePlanStepSucceeded), 1);
    const auto hangs = std::count_if(cat.pushed.begin(), cat.pushed.end(), [](int u) { return u == 151 || u == 152; });
    EXPECT_GE(hangs, 3) << "it hung on for at least three more scripts";
}

TEST_F(CeilingScenarioTest, TheSprayedCatReportsOnceWhenItsScriptEndsAndLeavesGoalsOn)
{
    platform::GlobalRandom().Seed(12);
    std::vector<std::string> broken;
    BehaviorChecker::Start([&](const std::string& line) { broken.push_back(line); });
    CeilingScenarioOurCat& cat = Make<CeilingScenarioOurCat>(XPoint(500, 400));
    bool goalsOffWhileSprayed = false;
    Drive(cat, {[&](PetSprite& p) { p.BeSprayedBySprite3(cursor, UAction(510), true); }});
    const int frames = RunUntil(
        [&] {
            // The condition is also where the checker is told that a frame is over, so it follows
            // the scene while the spray plays.
            BehaviorChecker::EndFrame();
            if (cat.GetCurrentState() == eStateSprayed && !cat.GetGoalManager()->GetGoalProcessing())
                goalsOffWhileSprayed = true;
            return !TestGoalRuns(cat);
        },
        2000);
    ASSERT_LT(frames, 2000);
    EXPECT_TRUE(goalsOffWhileSprayed);
    EXPECT_TRUE(cat.GetGoalManager()->GetGoalProcessing());
    // Past the checker's limit for goals left off after a state that turns them off.
    for (int i = 0; i <= BehaviorChecker::kGoalsOffLimit + 10; ++i) {
        Frame();
        BehaviorChecker::EndFrame();
    }
    BehaviorChecker::Stop();
    EXPECT_EQ(broken, std::vector<std::string>{});
    EXPECT_EQ(Reports(eStateSprayed), 1);
    EXPECT_EQ(Reports(eStateSprayed, ePlanStepSucceeded), 1);
}

TEST_F(CeilingScenarioTest, TheSprayedFurFluffsUpZeroThreeSixNineNineSevenSixFourTwoThenSettles)
{
    CeilingScenarioOurCat& cat = Make<CeilingScenarioOurCat>(XPoint(500, 400));
    // With no goals left and none generated, nothing else competes for the cat, and the state can
    // be watched frame by frame.
    cat.quiet = true;
    cat.GetGoalManager()->DeleteAllGoalsBeyondIndex(-1, true);
    VrelSprite& toy = MakeToy(3150, XPoint(500, 420));
    cat.AttachSprite(&toy, cat.MapFromUBall(UBall(3)), E3DToyAttach(0), -1, nullptr, true, eStackModePlain);
    ASSERT_EQ(cat.GetControlSprite(), &toy);
    // The state is entered directly, without the plan step that the test above uses, so the
    // perception it works from is filled in by hand first. The action is the same 510.
    cat.Perception().action = 510;
    cat.Perception().commandFlag = true;
    cat.NewState(eStateSprayed);
    std::vector<int> fuzz;
    int heldUntil = -1;
    for (int i = 0; i < 12; ++i) {
        Frame();
        ASSERT_EQ(cat.GetCurrentState(), eStateSprayed);
        fuzz.push_back(MostExtraFuzz(cat));
        // Keeps the index of the last frame in which the toy was still held. A result of 3 means
        // that it was held in frames 0 to 3 and gone by frame 4, where the fuzz is at its second
        // 9.
        if (cat.GetControlSprite() == &toy) heldUntil = i;
    }
    EXPECT_EQ(fuzz, (std::vector<int>{0, 3, 6, 9, 9, 7, 6, 4, 2, 0, 0, 0}));
    EXPECT_EQ(heldUntil, 3) << "the toy is shaken off as the fur stands up at step 5";
    // A toy that was merely let go on the spot would have no speed.
    EXPECT_GT(toy.GetSpeed(), 0.0);
}

TEST_F(CeilingScenarioTest, APaintedCatRepaintedOnceRestartsOnceAndReportsOnce)
{
    platform::GlobalRandom().Seed(13);
    CeilingScenarioOurCat& cat = Make<CeilingScenarioOurCat>(XPoint(500, 400));
    Drive(cat, {[&](PetSprite& p) { p.BePaintedBySprite1(cursor); }});
    int inState = 0;
    const int frames = RunUntil(
        [&] {
            // The counter moves only in frames spent in the painted state, and it equals 3 once,
            // so the cat is repainted a single time while the state is still running.
            if (cat.GetCurrentState() == eStatePainted && ++inState == 3) cat.Perception().painted = true;
            return !TestGoalRuns(cat);
        },
        2000);
    ASSERT_LT(frames, 2000);
    EXPECT_GE(inState, 3);
    EXPECT_EQ(std::count(cat.pushed.begin(), cat.pushed.end(), 377), 1) << "one restart for one repaint";
    EXPECT_EQ(std::count(cat.pushed.begin(), cat.pushed.end(), 378), 3);
    // The state has used up the repaint flag.
    EXPECT_FALSE(cat.Perception().painted);
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_EQ(Reports(eStatePainted), 1);
    EXPECT_EQ(Reports(eStatePainted, ePlanStepSucceeded), 1);
}

TEST_F(CeilingScenarioTest, TheHandPicksUpTheCurledCatAndFlicksItAndItRollsInsideTheScene)
{
    platform::GlobalRandom().Seed(14);
    CeilingScenarioOurCat& cat = Make<CeilingScenarioOurCat>(XPoint(500, 400));
    Drive(cat, {[](PetSprite& p) { p.PotatoBug2(487, 0); }});
    // The hand waits until the cat has lain down and curled up (its curl plays out first).
    InputFrame idle;
    idle.at = cat.GetDrawRect().GetCenter();
    int curling = 0;
    for (; curling < 200 && !(cat.GetCurrentState() == eStatePotatoBug && cat.mReactions.curled); ++curling)
        HandFrame(idle);
    ASSERT_LT(curling, 200) << "the cat never curled up";
    // Taken again, because lying down and curling up may have moved the cat since the idle
    // position was chosen.
    const XPoint at = cat.GetDrawRect().GetCenter();
    // Taken up in the hand, carried to the right and let go with a 30 pixel last move.
    std::ostringstream text;
    text << "0 move " << at.x << " " << at.y << "\n1 press left\n";
    // The offsets are measured from the grab point: for a cat at x 500 the hand is at 510, 530 and
    // 560. The last step is 60 - 30 = 30 pixels, and the release falls in that same frame.
    for (const auto& [frame, dx] : {std::pair{2, 10}, {3, 30}, {4, 60}})
        text << frame << " move " << at.x + dx << " " << at.y << "\n";
    text << "4 release left\n";
    HeadlessInput input;
    std::string error;
    ASSERT_TRUE(input.Parse(text.str(), &error)) << error;
    const XRect play = Get_ShlGlobals()->mShlRect;
    bool grabbed = false, flicked = false;
    int outside = 0, ended = -1;
    PlayInput(input, 1500, [&](int frame, const InputFrame& now) {
        // The playback goes on to its full length, so frames after the goal's end are passed over.
        if (ended >= 0) return;
        HandFrame(now);
        if (cat.GetCurrentState() == eStatePotatoBug) {
            grabbed = grabbed || VrelSprite::s_UserGrab.get() == &cat;
            // Frame 4 is the release frame: the cat must be out of the hand and already rolling by
            // the end of it.
            if (frame == 4) flicked = cat.mReactions.rollSpeed > 0 && !cat.GetGrabbing();
            const XRect r = cat.GetDrawRect();
            // The top edge is left out of this test; the horizon check below deals with height
            // while the cat is on the floor.
            if (r.left < play.left || r.right > play.right || r.bottom > play.bottom) ++outside;
            // In the hand or in the air the cat may be above the horizon, and before it is curled
            // its drawing may reach over it, so just the curled cat on the ground is held to this.
            if (!cat.GetGrabbing() && !cat.mReactions.airborne && cat.mReactions.curled && r.top < area->horizon)
                ++outside;
        }
        if (!TestGoalRuns(cat)) ended = frame;
    });

    ASSERT_GE(ended, 0) << "the curl never ended";
    EXPECT_TRUE(grabbed);
    EXPECT_TRUE(flicked);
    EXPECT_EQ(std::count(cat.states.begin(), cat.states.end(), int(eStateHeld)), 0)
        << "a curled cat stays curled in the hand";
    EXPECT_EQ(outside, 0);
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_EQ(Reports(eStatePotatoBug), 1);
    EXPECT_EQ(Reports(eStatePotatoBug, ePlanStepSucceeded), 1);
}

TEST_F(CeilingScenarioTest, ARollingCatKnocksTheToysInItsWayAndBumpsTheDogItRollsInto)
{
    platform::GlobalRandom().Seed(16);
    CeilingScenarioOurDog& dog = Make<CeilingScenarioOurDog>(XPoint(200, 420));
    // The dog has no goals of its own to follow, so it does not set off before the cat reaches it.
    dog.quiet = true;
    dog.GetGoalManager()->DeleteAllGoalsBeyondIndex(-1, true);
    CeilingScenarioOurCat& cat = Make<CeilingScenarioOurCat>(XPoint(600, 400));
    VrelSprite& toy = MakeToy(3160, XPoint(900, 600));
    toy.SetAdjValue(eAdjType, 6);
    Drive(cat, {[](PetSprite& p) { p.PotatoBug2(487, 0); }});
    bool rolling = false;
    double knocked = 0;
    const int frames = RunUntil(
        [&] {
            // Once curled up, the cat sets off slowly to the left with the dog against its side and the toy under it.
            if (!rolling && cat.GetCurrentState() == eStatePotatoBug && cat.mReactions.curled) {
                // Set once, so the dog and the toy are placed a single time and the roll is not
                // started afresh in later frames.
                rolling = true;
                dog.SetDrawPoint(cat.GetBallPoint(cat.MapFromUBall(UBall(15))) - XPoint(10, 0));
                toy.SetDrawPoint(cat.GetDrawRect().GetCenter() - XPoint(10, 0));
                // Speed and direction are given by hand instead of by a flick, so the cat is sure
                // to head for the dog and the toy just placed.
                cat.mReactions.rollSpeed = 14;
                cat.mReactions.rollDirection = 64;
            }
            // The greatest speed is kept, since the toy may have come to rest again by the time
            // the dog is bumped.
            knocked = std::max(knocked, toy.GetSpeed());
            return std::any_of(dog.events.begin(), dog.events.end(),
                               [&](const auto& e) { return e.first == 38 && e.second == &cat; });
        },
        300);
    EXPECT_TRUE(rolling);
    EXPECT_LT(frames, 300) << "the dog was never bumped";
    EXPECT_GT(knocked, 0.0) << "the toy in the way was knocked";
}

TEST_F(CeilingScenarioTest, OurDogCurlsUpRollsAndReportsOnce)
{
    platform::GlobalRandom().Seed(15);
    CeilingScenarioOurDog& dog = Make<CeilingScenarioOurDog>(XPoint(500, 400));
    dog.GetFudger(kFudgerRotation).SetFudgerNow(64);
    // Taken before the plan starts, so the distance covers the whole curl and roll.
    const XPoint start = dog.GetDrawPoint();
    // No hand flicks this dog and no line here sets its roll speed; the second argument is 50
    // where the cat tests pass 0.
    Drive(dog, {[](PetSprite& p) { p.PotatoBug2(487, 50); }});
    int farthest = 0;
    const int frames = RunUntil(
        [&] {
            if (dog.GetCurrentState() == eStatePotatoBug)
                farthest = std::max(farthest, CharacterSprite::GetRoundedDistance(start, dog.GetDrawPoint()));
            return !TestGoalRuns(dog);
        },
        3000);
    ASSERT_LT(frames, 3000);
    EXPECT_GT(farthest, 20) << "the dog rolled off";
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_EQ(Reports(eStatePotatoBug), 1);
    EXPECT_EQ(Reports(eStatePotatoBug, ePlanStepSucceeded), 1);
}

} // namespace
} // namespace walktest
