// Our dog, toy in its mouth, brings it back to the hand in a game of fetch: wherever the hand is held (in any
// corner of the room, on the floor or up above it, or in the middle) and whichever way the dog faces as it sets
// off, the walk ends with the dog wholly in view and within its reach of the hand, or of the nearest point to it
// where a dog can stand wholly in the room. A dog that walked right up to a hand in a corner stood half out of the
// room and never ended its walk.
#include "WalkTestSupport.h"

#include "Kovi/pet/KoviInternals.h"
#include "Kovi/toys/ToySprite.h"

#include <algorithm>
#include <string>

namespace walktest {
namespace {

int theFetchPlan = ePlanPlayFetch;

class FetchToTheHandWalkTest : public WalkTest {
protected:
    void SetUp() override
    {
        WalkTest::SetUp();
        if (HasFatalFailure()) return;
        fetchGoal =
            SBehaviorRegistry::RegisterGoal(scenariotest::RunPlanOnceGoal(30002, "TestFetchGoal", &theFetchPlan), nullptr);
        // The hand is in the world, as the program has it: the walk's steps aim at it by its number.
        g_Oberon.AddVrel(*cursor);
    }
    void TearDown() override
    {
        if (cursor) g_Oberon.RemVrel(*cursor);
        WalkTest::TearDown();
    }
    void RemoveDog(WalkDog& dog, VrelSprite& toy)
    {
        dog.DetachSprites(-1, 666);
        area->RemVrel(toy);
        scenariotest::RemovePet(dog);
        pets.clear();
        KoviInfo::s_AdoptedPetLoadInfo.Free();
        KoviInfo::s_AdoptedPetKoviInfo.Free();
    }
    int fetchGoal = -1;
};

TEST_F(FetchToTheHandWalkTest, TheDogBringsTheToyToTheHandInEveryCornerWhicheverWayItFaces)
{
    area->horizon = 300;
    const XRect play = Get_ShlGlobals()->mShlRect;
    struct Corner {
        const char* name;
        XPoint hand;
        XPoint start;
    };
    // The dog sets off from the floor, a little way out from the corner.
    const Corner corners[] = {
        {"top left", {play.left + 2, play.top + 2}, {play.left + 180, play.bottom - 60}},
        {"top right", {play.right - 3, play.top + 2}, {play.right - 180, play.bottom - 60}},
        {"bottom left", {play.left + 2, play.bottom - 3}, {play.left + 180, play.bottom - 60}},
        {"bottom right", {play.right - 3, play.bottom - 3}, {play.right - 180, play.bottom - 60}},
        {"middle", {(play.left + play.right) / 2, (play.top + play.bottom) / 2}, {play.left + 250, play.bottom - 150}},
    };
    int16_t toyID = 600;
    for (const Corner& corner : corners) {
        for (const int facing : {64, -64}) {
            SCOPED_TRACE(std::string(corner.name) + (facing > 0 ? ", facing left" : ", facing right"));
            platform::GlobalRandom().Seed(5);
            trace.clear();
            cursor->SetDrawPointForSpriteOnly(corner.hand);
            WalkDog& dog = MakeGrownDog(corner.start, facing);
            // Out of the pet door first: coming out, the dog lets go of what it holds.
            Frame();
            auto& toy = MakeSprite<ToySprite>("Ball", toyID++, XRect(0, 0, 16, 16));
            toy.SetDrawPoint(corner.start);
            area->AddVrel(toy, -1);
            dog.AttachSprite(&toy, dog.MapFromUBall(UBall(3)), 0, -1, nullptr, true, eStackModePlain);
            ASSERT_TRUE(dog.AmIAttachedToSprite1(&toy));
            // Fetch with the hand: the dog holds the toy, so it goes straight to bringing it back.
            dog.GetGoalManager()->AddGoal(GoalToken(fetchGoal, 90, &toy, cursor, -1, -1, -1));
            const auto walkEnded = [&] {
                const GoalToken* token = dog.GetGoalManager()->GetActiveGoalToken();
                const bool handedOver = token && token->plan.kind == ePlanPlayFetch && token->plan.stepIndex >= 24;
                return handedOver || dog.GetCurrentState() == eStateWaitBelowHorizon;
            };
            const int took = RunUntil(walkEnded, 600);
            EXPECT_LT(took, 600) << TraceText();

            // Where the walk may end for this hand: at the hand, or, for a hand above the floor, under it on the
            // floor; in either case no nearer the room's edge than half the dog's body.
            const int halfWidth = dog.GetInternals().edgeMarginX / 2, halfHeight = dog.GetInternals().edgeMarginY / 2;
            XPoint end = corner.hand;
            if (cursor->GetDrawRect().bottom < area->horizon) end.y = area->horizon;
            end.x = std::clamp(end.x, play.left + halfWidth, play.right - halfWidth - 1);
            end.y = std::clamp(end.y, play.top + halfHeight, play.bottom - halfHeight - 1);
            const XPoint at = dog.GetDrawPoint();
            const XRect body = dog.GetDrawRect();
            EXPECT_TRUE(body.left >= play.left && body.right <= play.right && body.bottom <= play.bottom)
                << "the dog wholly in view: " << body.left << "," << body.top << " - " << body.right << ","
                << body.bottom;
            // Within reach: the gap between the dog's body and the point is at most the fetch's reach.
            const int reach = dog.GetInternals().edgeMarginX;
            const int gap = CharacterSprite::GetRoundedDistance(at, end) - dog.GetDrawRect().Width() / 2;
            EXPECT_LE(gap, reach) << "ended at " << at.x << "," << at.y << " for " << end.x << "," << end.y;
            RemoveDog(dog, toy);
        }
    }
}

} // namespace
} // namespace walktest
